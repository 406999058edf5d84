"""The installed library and module: where the install puts the module for
each prefix, and, given an install (scripts/test.sh makes one), the module
imported from its prefix alone and the C++ example built against it.

KESTRIX_INSTALL_PREFIX names the prefix `cmake --install` wrote;
KESTRIX_INSTALLED_EXAMPLE the rtp_session program of examples/installed/
built against that prefix."""

import importlib.util
import os
import site
import socket
import subprocess
import sys
import sysconfig
import textwrap
from pathlib import Path

import pytest

from conftest import REPO_ROOT

PREFIX = os.environ.get("KESTRIX_INSTALL_PREFIX")
EXAMPLE = os.environ.get("KESTRIX_INSTALLED_EXAMPLE")
needs_install = pytest.mark.skipif(not PREFIX, reason="KESTRIX_INSTALL_PREFIX not set")
needs_example = pytest.mark.skipif(not EXAMPLE, reason="KESTRIX_INSTALLED_EXAMPLE not set")
PY = f"{sys.version_info.major}.{sys.version_info.minor}"


def load_site_dir():
    spec = importlib.util.spec_from_file_location("python_site_dir", REPO_ROOT / "cmake" / "python_site_dir.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.site_dir


@pytest.mark.parametrize("prefix", ["/usr/local", "/usr/local/", sys.prefix])
def test_a_prefix_the_interpreter_searches_gets_a_folder_it_searches(prefix):
    folder = os.path.join(prefix, load_site_dir()(prefix))
    assert os.path.normpath(folder) in site.getsitepackages()


@pytest.mark.parametrize("prefix", ["/opt/kestrix", "/tmp/k/", "/usr/local/kestrix"])
def test_another_prefix_gets_the_plain_layout(prefix):
    assert load_site_dir()(prefix) == f"lib/python{PY}/site-packages"


def installed_files(root):
    """The files under root, without the byte code an import leaves."""
    return sorted(str(p.relative_to(root)) for p in Path(root).rglob("*")
                  if p.is_file() and "__pycache__" not in p.parts)


@needs_install
def test_the_install_holds_the_library_its_headers_package_and_module():
    files = installed_files(PREFIX)
    headers = [f for f in files if f.startswith("include/")]
    rest = [f for f in files if not f.startswith("include/")]
    # lib/, or lib/<arch>/ when configured for the prefix /usr
    libdir = next((f.rsplit("/", 1)[0] for f in rest if f.endswith("/libkestrix_api.a")), "lib")
    cmake_dir = f"{libdir}/cmake/Kestrix"
    site_dir = f"lib/python{PY}/site-packages"
    assert rest == sorted([
        f"{cmake_dir}/KestrixConfig.cmake",
        f"{cmake_dir}/KestrixConfigVersion.cmake",
        f"{cmake_dir}/KestrixTargets-relwithdebinfo.cmake",
        f"{cmake_dir}/KestrixTargets.cmake",
        f"{libdir}/libkestrix_api.a",
        f"{libdir}/libkestrix_communication.a",
        f"{libdir}/libkestrix_rpc.a",
        f"{site_dir}/_kestrix{sysconfig.get_config_var('EXT_SUFFIX')}",
        f"{site_dir}/kestrixll/__init__.py",
        f"{site_dir}/kestrixll/kestrix.py",
    ])
    assert headers == sorted(f"include/kestrix/{p.relative_to(REPO_ROOT)}"
                             for layer in ("rpc", "communication", "api") for p in (REPO_ROOT / layer).rglob("*.h"))


@needs_install
def test_the_module_imports_from_the_prefix_alone(testserver, tmp_path):
    """A clean interpreter (no build tree, no user site, started elsewhere)
    with only the prefix's site folder on PYTHONPATH, as a user adds it."""
    site_dir = Path(PREFIX) / f"lib/python{PY}/site-packages"
    script = textwrap.dedent(f"""\
        import os, sys
        import _kestrix
        from kestrixll import kestrix
        site = {str(site_dir)!r}
        print(os.path.relpath(_kestrix.__file__, site), os.path.relpath(kestrix.__file__, site))
        root = kestrix.KX()
        server = root.ServerAdd({testserver.host!r}, {testserver.port})
        print(server.PortCreate("trunk-1-1").InterfaceNameGet())
        root.ServerRemoveAll()
        """)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "PYTHONPATH": str(site_dir), "PYTHONNOUSERSITE": "1",
           "PYTHONDONTWRITEBYTECODE": "1"}
    done = subprocess.run([sys.executable, "-c", script], cwd=tmp_path, env=env, capture_output=True, text=True,
                          timeout=60)
    assert (done.returncode, done.stderr) == (0, "")
    assert done.stdout == (f"_kestrix{sysconfig.get_config_var('EXT_SUFFIX')} kestrixll/kestrix.py\n"
                           "trunk-1-1\n")


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run_example(*args):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    return subprocess.run([EXAMPLE, *args], env=env, capture_output=True, text=True, timeout=60)


@needs_example
def test_the_cpp_example_runs_an_rtp_session_on_the_simulated_server(testserver):
    done = run_example(testserver.host, str(testserver.port))
    assert (done.returncode, done.stderr) == (0, "")
    assert done.stdout == ("received: hello world\n"
                           "Outbound: {\n"
                           "  OctetsSent: 10\n"
                           "  PacketsLost: 0\n"
                           "  PacketsSent: 2\n"
                           "  SequenceNumberWrapArounds: 0\n"
                           "  TimestampWrapArounds: 0\n"
                           "}\n")


@needs_example
def test_the_cpp_example_without_a_server_is_one_line():
    port = closed_port()
    done = run_example("127.0.0.1", str(port))
    assert (done.returncode, done.stdout) == (2, "")
    assert done.stderr == f"KestrixServerUnreachable: Failed to connect with the Kestrix server: 127.0.0.1:{port}\n"
