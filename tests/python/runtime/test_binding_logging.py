"""The library's log lines in Python's logging: the logger "kestrix" takes
the lines of both library loggers at their level, from the calling thread,
from a thread of the library's own while the script sleeps, and at the
interpreter's exit; a script sees them on standard error by Python's
defaults and silences them the usual way."""

import logging
import subprocess
import sys
import textwrap
import time

import pytest

import _kestrix_selftest as st
from conftest import script_env

WAIT_LIMIT = 30.0
DROPPED = "{} lines of the library's log were dropped: more than 1000 waited for delivery"

# RPC logger levels: TRACE 0, INFO 1, WARNING 2, ERROR 3, CRITICAL 4.
# API logger levels: DEPRECATED 0, ERROR 1, WARNING 2, INFO 3, DEBUG 4, TRACE 5.
RPC_WARNING = 2
RPC_ERROR = 3


class Records(logging.Handler):
    def __init__(self):
        super().__init__(logging.NOTSET)
        self.seen = []

    def emit(self, record):
        self.seen.append((record.name, record.levelno, record.getMessage()))


@pytest.fixture
def kestrix_log():
    """(logger name, level, message) of every record of the logger "kestrix", at any level."""
    st.st_int(0)  # delivers what earlier tests left
    logger = logging.getLogger("kestrix")
    handler, level = Records(), logger.level
    logger.addHandler(handler)
    logger.setLevel(logging.DEBUG)
    yield handler.seen
    logger.removeHandler(handler)
    logger.setLevel(level)


def wait_until(predicate):
    """Polls without calling the library, so that only a pending call can deliver."""
    deadline = time.monotonic() + WAIT_LIMIT
    while not predicate():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


@pytest.mark.parametrize(
    "source, level, text, records",
    [
        # The RPC logger's threshold (WARNING) keeps the lower levels out.
        ("rpc", 0, "a trace line", []),
        ("rpc", 1, "an info line", []),
        ("rpc", 2, "no reply within 5 s", [("kestrix", logging.WARNING, "no reply within 5 s")]),
        ("rpc", 3, "100% of %s, kept as written", [("kestrix", logging.ERROR, "100% of %s, kept as written")]),
        ("rpc", 4, "decompression failed", [("kestrix", logging.CRITICAL, "decompression failed")]),
        ("rpc", 2, "", [("kestrix", logging.WARNING, "")]),
        ("rpc", 2, "two\nlines, \u00e9", [("kestrix", logging.WARNING, "two\nlines, \u00e9")]),
        # The API logger's lines come whole, at the level they name.
        ("api", 0, "old call", [("kestrix", logging.WARNING, "[DEPRECATED] old call")]),
        ("api", 1, "disk full", [("kestrix", logging.ERROR, "[ERROR] disk full")]),
        ("api", 2, "slow", [("kestrix", logging.WARNING, "[WARNING] slow")]),
        ("api", 3, "started", [("kestrix", logging.INFO, "[INFO] started")]),
        ("api", 4, "state", [("kestrix", logging.DEBUG, "[DEBUG] state")]),
        ("api", 5, "step", [("kestrix", logging.DEBUG, "[TRACE] step")]),
    ],
)
def test_each_line_reaches_the_kestrix_logger_at_its_level(kestrix_log, source, level, text, records):
    st.st_log(source, level, text, 1)
    assert kestrix_log == records


def test_lines_beyond_the_queue_bound_are_counted(kestrix_log):
    # Logged while the call holds no interpreter lock, so nothing is delivered before it returns.
    st.st_log("rpc", RPC_WARNING, "many", 1003)
    assert kestrix_log == [("kestrix", logging.WARNING, "many")] * 1000 + [("kestrix", logging.WARNING, DROPPED.format(3))]
    st.st_log("rpc", RPC_WARNING, "after", 1)
    assert kestrix_log[1001:] == [("kestrix", logging.WARNING, "after")]


def test_a_handler_may_call_the_library(kestrix_log):
    class Calling(logging.Handler):
        def emit(self, record):
            if record.getMessage() == "first":
                st.st_log("rpc", RPC_ERROR, "from the handler", 1)

    logger = logging.getLogger("kestrix")
    handler = Calling()
    logger.addHandler(handler)
    try:
        st.st_log("rpc", RPC_WARNING, "first", 1)
        assert wait_until(lambda: len(kestrix_log) == 2)
    finally:
        logger.removeHandler(handler)
    assert kestrix_log == [("kestrix", logging.WARNING, "first"), ("kestrix", logging.ERROR, "from the handler")]


def test_a_line_from_a_library_thread_arrives_while_the_script_sleeps(kestrix_log):
    st.st_log_later(RPC_WARNING, "logged in the background", 200)
    try:
        assert kestrix_log == []
        time.sleep(0.5)
        assert wait_until(lambda: kestrix_log != [])
        assert kestrix_log == [("kestrix", logging.WARNING, "logged in the background")]
    finally:
        st.st_log_join()


@pytest.mark.parametrize(
    "configuration, stderr",
    [
        # Python's last resort: the message alone on standard error, WARNING and worse.
        ("", "now\nan error now\nat exit\nan error at exit\n"),
        ('logging.getLogger("kestrix").setLevel(logging.ERROR)', "an error now\nan error at exit\n"),
        ('logging.getLogger("kestrix").setLevel(logging.CRITICAL)', ""),
        ('logging.basicConfig(format="%(name)s %(levelname)s %(message)s")',
         "kestrix WARNING now\nkestrix ERROR an error now\nat exit\nan error at exit\n"),
    ],
)
def test_a_script_sees_the_lines_on_standard_error_unless_it_silences_them(tmp_path, configuration, stderr):
    # The exit lines are logged after the interpreter has ended, by a thread
    # of their own: they go to standard error at the levels the "kestrix"
    # logger admitted at the interpreter's exit.
    code = f"""
        import logging
        import _kestrix_selftest as st
        {configuration}
        st.st_log_at_exit({RPC_WARNING}, "at exit")
        st.st_log_at_exit({RPC_ERROR}, "an error at exit")
        st.st_log("rpc", {RPC_WARNING}, "now", 1)
        st.st_log("rpc", {RPC_ERROR}, "an error now", 1)
        print("done", flush=True)
        """
    script = tmp_path / "logs.py"
    script.write_text(textwrap.dedent(code))
    done = subprocess.run([sys.executable, str(script)], env=script_env(), capture_output=True, text=True,
                          timeout=WAIT_LIMIT)
    assert (done.returncode, done.stdout, done.stderr) == (0, "done\n", stderr)
