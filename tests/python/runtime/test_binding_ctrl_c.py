"""Ctrl-C while the main thread waits for the library lock that another
thread's call holds: the wait ends with KeyboardInterrupt, the main thread's
call never runs, and the other thread's call goes on to its end."""

import os
import signal
import subprocess
import sys
import textwrap

import pytest

from conftest import LineReader, main_thread_blocked, script_env, wait_until

WAIT_LIMIT = 30.0
HOLD_MS = 4000  # how long the other thread's call holds the library lock


def run_interrupted(tmp_path, call):
    """Runs `call` in the main thread of a script while another thread's
    call holds the library lock, sends SIGINT to the script's process group
    (as a terminal does) once the main thread waits, and returns the
    script's standard output lines."""
    code = f"""
        import signal
        import threading
        import time
        import _kestrix_selftest as st
        signal.signal(signal.SIGINT, signal.default_int_handler)
        lst = st.new_StLongList([1, 2])
        worker = threading.Thread(target=st.st_wait, args=({HOLD_MS},))
        worker.start()
        while st.st_inside() != 1:
            time.sleep(0.01)
        print("calling", flush=True)
        try:
            {call}
            print("returned", st.st_inside(), flush=True)
        except KeyboardInterrupt:
            print("interrupted", st.st_inside(), flush=True)
        worker.join()
        print("after", st.st_inside(), st.StLongList___getitem__(lst, 0), flush=True)
        st.delete_StLongList(lst)
        """
    script = tmp_path / "interrupted.py"
    script.write_text(textwrap.dedent(code))
    process = subprocess.Popen([sys.executable, str(script)], env=script_env(), start_new_session=True,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    out, err = LineReader(process.stdout, WAIT_LIMIT), LineReader(process.stderr, WAIT_LIMIT)
    try:
        lines = [out.next()]
        assert lines == ["calling"], err.rest()
        assert wait_until(lambda: main_thread_blocked(process.pid))
        os.killpg(process.pid, signal.SIGINT)
        lines += out.rest()
        process.wait(timeout=WAIT_LIMIT)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    assert (process.returncode, err.rest()) == (0, [])
    return lines


@pytest.mark.parametrize(
    "call",
    [
        "st.st_int_released(5)",  # releases the interpreter lock for the call
        "st.st_int(5)",  # keeps the interpreter lock when the library is free
        "st.StLongList___setitem__(lst, 0, 7)",  # holds both locks for the call
    ],
)
def test_ctrl_c_ends_the_wait_for_the_library_lock(tmp_path, call):
    # Interrupted while the other call is still inside; the list stays as it was.
    assert run_interrupted(tmp_path, call) == ["calling", "interrupted 1", "after 0 1"]
