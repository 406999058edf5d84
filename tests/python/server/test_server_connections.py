"""Connections that end badly: silent servers, Ctrl-C, dead connections, bad arguments."""

import os
import signal
import subprocess
import sys
import textwrap
import threading

import pytest

from conftest import LineReader, main_thread_blocked, proc_entries, script_env, wait_until
from kestrixll import kestrix

WAIT_LIMIT = 30.0
ONE_SECOND = 1_000_000_000
SET_UP_REQUESTS = 2  # the command list and the interface listing


def test_ctrl_c_ends_a_wait_on_a_silent_server(testserver_factory, tmp_path):
    """SIGINT raises KeyboardInterrupt in a call that waits on a server, in set-up and after it."""
    silent = testserver_factory(scenario={"silent_after": SET_UP_REQUESTS})
    mute = testserver_factory(scenario={"silent_after": 0})
    other = testserver_factory()
    # Python's own Ctrl-C handler, even when the tests run with SIGINT
    # ignored (started in the background by a shell without job control).
    code = f"""
        import signal
        import traceback
        from kestrixll import kestrix
        signal.signal(signal.SIGINT, signal.default_int_handler)
        root = kestrix.KX()
        silent = root.ServerAdd("{silent.host}", {silent.port})
        other = root.ServerAdd("{other.host}", {other.port})
        print("calling", flush=True)
        try:
            silent.TimestampGet()
        except KeyboardInterrupt:
            traceback.print_exc()
        print("other answers", other.TimestampGet() > 10**18, flush=True)
        print("adding", flush=True)
        try:
            root.ServerAdd("{mute.host}", {mute.port}, 600 * 10**9)
        except KeyboardInterrupt:
            print("set-up interrupted", root.ServerCount(), flush=True)
        print("other answers", other.TimestampGet() > 10**18, flush=True)
        """
    script = tmp_path / "interrupted.py"
    script.write_text(textwrap.dedent(code))
    process = subprocess.Popen([sys.executable, str(script)], env=script_env(),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    out, err = LineReader(process.stdout, WAIT_LIMIT), LineReader(process.stderr, WAIT_LIMIT)
    try:
        assert out.next() == "calling"
        silent.wait_journal("Server.GetCurrentTimestamp", timeout=WAIT_LIMIT)
        process.send_signal(signal.SIGINT)
        assert out.next() == "other answers True"
        assert out.next() == "adding"
        mute.wait_journal("RPC.Server.GetCommands", timeout=WAIT_LIMIT)
        process.send_signal(signal.SIGINT)
        assert out.rest() == ["set-up interrupted 2", "other answers True"]
        process.wait(timeout=WAIT_LIMIT)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    lines = err.rest()
    assert process.returncode == 0, lines
    assert (lines[0], lines[-1]) == ("Traceback (most recent call last):", "KeyboardInterrupt")
    assert "    silent.TimestampGet()" in lines


class InterruptedScript:
    """A script run in a process group of its own, as a terminal runs it,
    with its output read line by line."""

    def __init__(self, tmp_path, code):
        script = tmp_path / "interrupted.py"
        script.write_text(textwrap.dedent(code))
        self.process = subprocess.Popen([sys.executable, str(script)], env=script_env(), start_new_session=True,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True)
        self.out = LineReader(self.process.stdout, WAIT_LIMIT)
        self.err = LineReader(self.process.stderr, WAIT_LIMIT)

    def tell(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def ctrl_c_once_waiting(self):
        """SIGINT to the process group once the main thread waits in the kernel."""
        assert wait_until(lambda: main_thread_blocked(self.process.pid))
        os.killpg(self.process.pid, signal.SIGINT)

    def finish(self):
        """The rest of the output; the script must end with status 0 and nothing on standard error."""
        try:
            lines = self.out.rest()
            self.process.wait(timeout=WAIT_LIMIT)
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
        assert (self.process.returncode, self.err.rest()) == (0, [])
        return lines


def test_ctrl_c_ends_a_wait_for_the_library_lock(testserver_factory, tmp_path):
    """Another thread's call waits on a slow reply and holds the library lock:
    SIGINT ends the main thread's wait for the lock before its request is
    sent; the other thread's call gets its reply."""
    slow = testserver_factory(scenario={"delays": {"Server.GetCurrentTimestamp": 4000}})
    other = testserver_factory()
    script = InterruptedScript(tmp_path, f"""
        import signal
        import threading
        from kestrixll import kestrix
        signal.signal(signal.SIGINT, signal.default_int_handler)
        root = kestrix.KX()
        slow = root.ServerAdd("{slow.host}", {slow.port})
        other = root.ServerAdd("{other.host}", {other.port})
        answers = []
        worker = threading.Thread(target=lambda: answers.append(slow.TimestampGet() > 10**18))
        worker.start()
        input()
        print("calling", flush=True)
        try:
            other.TimestampGet()
            print("returned", flush=True)
        except KeyboardInterrupt:
            print("interrupted, the other call still waits:", worker.is_alive(), flush=True)
        worker.join()
        print("the other call answered:", answers, flush=True)
        print("other answers", other.TimestampGet() > 10**18, flush=True)
        """)
    slow.wait_journal("Server.GetCurrentTimestamp", timeout=WAIT_LIMIT)
    script.tell("go")
    assert script.out.next() == "calling"
    script.ctrl_c_once_waiting()
    assert script.finish() == ["interrupted, the other call still waits: True",
                               "the other call answered: [True]", "other answers True"]
    # Only the last call reached the other server.
    assert len(other.journal("Server.GetCurrentTimestamp")) == 1


def test_ctrl_c_ends_the_wait_of_a_removal(testserver_factory, tmp_path):
    """A removal waits at most 4 s for the replies still due on the
    connection; SIGINT ends that wait: the connection closes at once, the
    removal completes, and KeyboardInterrupt follows it."""
    ts = testserver_factory(scenario={"delays": {"Port.Destroy": 60000}})
    script = InterruptedScript(tmp_path, f"""
        import signal
        import time
        from kestrixll import kestrix
        signal.signal(signal.SIGINT, signal.default_int_handler)
        root = kestrix.KX()
        server = root.ServerAdd("{ts.host}", {ts.port})
        server.PortDestroy(server.PortCreate("trunk-1-1"))  # sent without waiting for its reply
        input()
        print("removing", flush=True)
        started = time.monotonic()
        try:
            root.ServerRemove(server)
            print("removed", flush=True)
        except KeyboardInterrupt:
            print("interrupted before the 4 s passed:", time.monotonic() - started < 4, flush=True)
        print("servers", root.ServerCount(), flush=True)
        try:
            server.TimestampGet()
        except ReferenceError as error:
            print(error, flush=True)
        """)
    ts.wait_journal("Port.Destroy", timeout=WAIT_LIMIT)
    script.tell("go")
    assert script.out.next() == "removing"
    script.ctrl_c_once_waiting()
    assert script.finish() == [
        "interrupted before the 4 s passed: True",
        "servers 0",
        "in method 'KestrixServer_TimestampGet', argument 1: the KestrixServer object behind this handle no longer exists",
    ]


@pytest.mark.parametrize(
    "answered, add, unreachable, text",
    [
        (0, "ServerAdd", kestrix.KestrixServerUnreachable, "Failed to connect with the Kestrix server: {}"),
        (1, "ServerAdd", kestrix.KestrixServerUnreachable, "Failed to connect with the Kestrix server: {}"),
        (0, "RallexAdd", kestrix.RallexUnreachable, "Failed to connect with the Rallex: {}"),
    ],
)
def test_set_up_time_out_covers_every_request(root, testserver_factory, answered, add, unreachable, text):
    """A server that accepts but stops answering fails the set-up once its time-out has passed."""
    silent = testserver_factory(scenario={"silent_after": answered})
    errors = []

    def connect():
        try:
            getattr(root, add)(silent.host, silent.port, ONE_SECOND)
        except kestrix.KestrixAPIException as error:
            errors.append(error)

    worker = threading.Thread(target=connect)
    worker.start()
    worker.join(60.0)
    waited_on = worker.is_alive()
    if waited_on:
        silent.stop()  # ends the wait, so the test fails rather than hangs
        worker.join(WAIT_LIMIT)
    assert not waited_on, "the set-up waited past its time-out"
    assert len(errors) == 1
    error = errors[0]
    assert type(error) is unreachable
    assert str(error) == text.format(f"{silent.host}:{silent.port}")
    assert (root.ServerCount(), len(root.RallexGet())) == (0, 0)


def test_dead_connections_release_their_threads_and_descriptors(root, testserver_factory):
    threads, descriptors = proc_entries("/proc/self/task"), proc_entries("/proc/self/fd")
    server = testserver_factory()
    connections = [root.ServerAdd(server.host, server.port) for _ in range(20)]
    assert proc_entries("/proc/self/task") == threads + 20
    server.stop()  # closes every connection; the server's pipe and log file go too
    assert wait_until(lambda: proc_entries("/proc/self/task") == threads), proc_entries("/proc/self/task")
    assert wait_until(lambda: proc_entries("/proc/self/fd") == descriptors), proc_entries("/proc/self/fd")
    # The objects stay; each call fails at once with the connection error.
    assert root.ServerCount() == 20
    for connection in connections:
        with pytest.raises(kestrix.KestrixAPIException) as error:
            connection.TimestampGet()
        assert type(error.value) is kestrix.KestrixServerUnreachable
        assert str(error.value) == f"Failed to connect with the Kestrix server: {server.host}:{server.port}"


@pytest.mark.parametrize("add", ["ServerAdd", "RallexAdd"])
@pytest.mark.parametrize(
    "host, port, text",
    [
        ("127.0.0.1", None, "Invalid port number {}"),
        ("127.0.0.1", 65536, "Invalid port number 65536"),
        ("127.0.0.1", -1, "Invalid port number -1"),
        ("127.0.0.1\0other", 0, "Invalid argument: 127.0.0.1"),
    ],
)
def test_bad_connection_arguments_are_refused_before_connecting(root, testserver, add, host, port, text):
    if port is None:  # the server's own port, wrapped
        port = testserver.port + 65536
        text = text.format(port)
    elif port == 0:
        port = testserver.port
    with pytest.raises(kestrix.KestrixAPIException) as error:
        getattr(root, add)(host, port, ONE_SECOND)
    assert type(error.value) is kestrix.ConfigError
    assert str(error.value) == text
    assert (root.ServerCount(), len(root.RallexGet())) == (0, 0)
    assert testserver.journal() == []
