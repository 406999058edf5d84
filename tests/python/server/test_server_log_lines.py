"""A WARNING the library logs about a server's answer reaches the script
through Python's logging: a handler of the logger "kestrix" gets it, a
script without logging set up shows it on standard error, and a level set
on the logger silences it."""

import logging
import subprocess
import sys
import textwrap

import pytest

from conftest import script_env

WAIT_LIMIT = 30.0
# A server whose type text has no series, and no command to ask the series apart.
ONE_WORD_TYPE = {"remove_commands": ["Server.GetSeries"], "identity": {"type_text": "Solo"}}
WARNING_TEXT = "Unable to parse Server type and series 'Solo'"


def test_the_warning_reaches_the_kestrix_logger(root, testserver_factory, caplog):
    ts = testserver_factory(ONE_WORD_TYPE)
    info = root.ServerAdd(ts.host, ts.port).ServiceInfoGet()
    caplog.clear()
    assert (info.TypeGet(), info.SeriesGet()) == ("Solo", "Solo")
    assert [(r.name, r.levelno, r.getMessage()) for r in caplog.records] == [("kestrix", logging.WARNING, WARNING_TEXT)]
    assert len(ts.journal("Server.GetType")) == 1


@pytest.mark.parametrize(
    "configuration, stderr",
    [
        ("", WARNING_TEXT + "\n"),
        ('logging.getLogger("kestrix").setLevel(logging.ERROR)', ""),
        ('logging.getLogger("kestrix").addHandler(logging.NullHandler())\n'
         'logging.getLogger("kestrix").propagate = False', ""),
    ],
)
def test_a_script_sees_the_warning_on_standard_error_unless_it_silences_it(tmp_path, testserver_factory,
                                                                            configuration, stderr):
    ts = testserver_factory(ONE_WORD_TYPE)
    code = f"""
        import logging
        from kestrixll import kestrix
        {{}}
        root = kestrix.KX()
        info = root.ServerAdd("{ts.host}", {ts.port}).ServiceInfoGet()
        print(info.TypeGet(), flush=True)
        """
    code = textwrap.dedent(code).format(configuration)
    script = tmp_path / "warned.py"
    script.write_text(code)
    done = subprocess.run([sys.executable, str(script)], env=script_env(), capture_output=True, text=True,
                          timeout=WAIT_LIMIT)
    assert (done.returncode, done.stdout, done.stderr) == (0, "Solo\n", stderr)
