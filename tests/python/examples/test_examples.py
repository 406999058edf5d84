"""The example scripts run as scripts, as the README's first command runs them."""

import os
import subprocess
import sys

from conftest import REPO_ROOT, build_dir

EXAMPLES = REPO_ROOT / "examples"


def run(*args, example="quickstart.py"):
    env = dict(os.environ, PYTHONPATH=str(build_dir() / "python"))
    return subprocess.run([sys.executable, str(EXAMPLES / example), *args], env=env, capture_output=True, text=True,
                          timeout=60)


def test_against_its_own_simulated_server():
    done = run()
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0].startswith("Server 127.0.0.1:")
    assert "  version  2.24.0" in lines
    assert any(l.split()[:2] == ["trunk-1", "trunk"] and l.endswith("link Online") for l in lines)
    assert "    trunk-1-4      1000 Mbit/s" in lines


def test_against_a_given_server(testserver_factory):
    server = testserver_factory(scenario={"inventory": [{"type": "nontrunk", "link_status": "Unplugged"}]})
    done = run(server.host, str(server.port))
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines()[0] == f"Server {server.host}:{server.port}"
    assert done.stdout.rstrip().splitlines()[-2].endswith("link Unplugged")


def test_unreachable_server_is_a_clear_message(testserver):
    testserver.stop()
    done = run(testserver.host, str(testserver.port))
    assert done.returncode == 2 and done.stdout == ""
    assert done.stderr.strip() == f"Cannot reach a traffic server at {testserver.host}:{testserver.port}: is it running, and is the port right?"


def test_port_counters_and_schedule_group():
    done = run(example="port_counters.py")
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    counts = {line.split()[0]: (int(line.split()[1]), int(line.split()[3])) for line in lines[1:4]}
    assert counts["unicast"][0] > 0 and counts["broadcast"][0] > 0
    assert counts["all"] == tuple(u + b for u, b in zip(counts["unicast"], counts["broadcast"]))
    assert lines[-3:] == ["  group prepared", "  group started", "  group stopped"]
