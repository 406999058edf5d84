"""Pytest fixtures that run the simulated traffic and rendezvous server.

The tests are laid out like the binding: runtime/ holds the tests of the
binding runtime (calls, conversions, exceptions, lists, the module and its
census, kestrixll), one folder per area of api/ holds that area's tests
(server/, port/, port/results/, schedule/, ...), testserver/ and examples/
the tests of the simulated server and of the example scripts, fixtures/
those of this file's fixtures. Run them all
with ``python3 -m pytest -q tests/python``. The folders are not packages
(pytest's default import mode), so every test file's name must be unique
across them; this file is importable from any of them as ``conftest``.

The server is the executable ``kestrix-testserver`` that the normal build
places in ``<build dir>/bin/``. The build directory is taken from the
environment variable ``KESTRIX_BUILD_DIR``; without it, ``build/release``
under the repository root is used (the directory ``scripts/test.sh`` builds).

Each server runs as a subprocess on 127.0.0.1 with a port of the system's
choice, so it is independent of the interpreter and of the module under
test. Fixtures:

``testserver``
    A traffic server with the default scenario, started for one test.

``testserver_factory``
    ``testserver_factory(scenario=None, rendezvous=False, both=False)`` starts
    another server (``both``: one world behind a rendezvous listener at
    ``.port`` and a traffic listener at ``.traffic_port``); ``scenario`` is a dict in the scenario-file format (documented at
    the top of tests/testserver/core/Scenario.h). Every server it started is
    stopped when the test ends.

A started server offers ``.host``, ``.port``, ``.journal(command=None)``
(the parsed journal lines, optionally only those of one command),
``.wait_journal(command, count=1, timeout=10)`` (waits until the journal
holds that many requests of the command and returns them) and ``.stop()``.
Journal lines are dicts ``{"id": n, "command": name, "args": tree}``: ``n``
is the message id of the request's frame, the argument tree is written as
``{"LIST": [...]}``, ``{"INT32": [...]}``, ``{"INT64": [...]}``,
``{"DOUBLE": [...]}`` or ``{"STRING": [...]}`` (a text as
``raw.decode("utf-8", "surrogateescape")`` gives it: each byte that is not
UTF-8 is the lone surrogate ``\\udcXX``, and a scenario's payload written
with it sends that byte), and a body that is no request has ``"command": None``.

Stopping sends SIGTERM and waits (at most 10 s, then kills); a server that
does not exit with status 0 fails the test.

``http_get``
    An HTTP client's GET against an HTTP server of a new simulated server,
    run to its end by ``run_http_request(client)`` (import it from here).

``port_9001``
    Port 9001 of 127.0.0.1, where a server of the older generation listens,
    held by this test alone: a socket bound to it, which refuses connections
    until the test calls ``listen()`` on it. The tests that need the port
    take turns through a file lock in the temporary directory
    (``kestrix-test-port-9001.lock``), which the C++ test programs take too
    (tests/support/FixedPortLock.h). By hand the test waits at most a
    minute for the others and is skipped when another program holds the
    port. With ``KESTRIX_REQUIRE_FIXED_PORTS=1`` in the environment, as
    scripts/test.sh sets it, it waits (see ``PORT_LOCK_WAIT``) and fails
    instead: a green run has run it.
"""

import fcntl
import json
import os
import queue
import re
import selectors
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

import pytest

REPO_ROOT = Path(__file__).resolve().parents[2]
START_TIMEOUT = 10.0
STOP_TIMEOUT = 10.0


def build_dir():
    return Path(os.environ.get("KESTRIX_BUILD_DIR", REPO_ROOT / "build" / "release"))


def server_executable():
    return build_dir() / "bin" / "kestrix-testserver"


class TestServer:
    """One running kestrix-testserver subprocess."""

    __test__ = False  # not a test class

    def __init__(self, workdir, scenario=None, rendezvous=False, both=False):
        exe = server_executable()
        if not exe.is_file():
            pytest.fail(f"{exe} not found: build the project or set KESTRIX_BUILD_DIR")
        workdir.mkdir(parents=True, exist_ok=True)
        self.journal_path = workdir / "journal.jsonl"
        self._stderr_path = workdir / "stderr.txt"
        args = [str(exe), "--host", "127.0.0.1", "--port", "0", "--journal", str(self.journal_path)]
        if both:
            args.append("--both")
        elif rendezvous:
            args.append("--rendezvous")
        if scenario is not None:
            scenario_path = workdir / "scenario.json"
            scenario_path.write_text(json.dumps(scenario))
            args += ["--scenario", str(scenario_path)]
        self._stderr = open(self._stderr_path, "wb")
        # A session of its own, as a script starts it: a Ctrl-C sent to the
        # tests' process group leaves it to stop().
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=self._stderr, start_new_session=True)
        self.exit_code = None
        try:
            (self.host, self.port), self.traffic_port = self._read_address()
        except BaseException:
            self._kill()
            raise

    def _read_address(self):
        line = b""
        deadline = time.monotonic() + START_TIMEOUT
        with selectors.DefaultSelector() as sel:
            sel.register(self.process.stdout, selectors.EVENT_READ)
            while not line.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not sel.select(left):
                    raise RuntimeError(f"kestrix-testserver did not report its address: {self.stderr_text()}")
                chunk = os.read(self.process.stdout.fileno(), 256)
                if not chunk:
                    raise RuntimeError(f"kestrix-testserver exited at start: {self.stderr_text()}")
                line += chunk
        text = line.decode().strip()
        prefix = "listening on "
        if not text.startswith(prefix):
            raise RuntimeError(f"unexpected first line from kestrix-testserver: {text!r}")
        # With --both: "listening on ADDR:PORT, traffic on ADDR:PORT".
        first, _, traffic = text[len(prefix):].partition(", traffic on ")
        host, _, port = first.rpartition(":")
        return (host, int(port)), int(traffic.rpartition(":")[2]) if traffic else None

    def stderr_text(self):
        if not self._stderr.closed:
            self._stderr.flush()
        return self._stderr_path.read_text(errors="replace")

    def journal(self, command=None):
        """The requests received so far, oldest first."""
        if not self.journal_path.exists():
            return []
        entries = []
        with open(self.journal_path, "rb") as f:
            for raw in f:
                if not raw.endswith(b"\n"):
                    break  # a line still being written
                entry = json.loads(raw)
                if command is None or entry.get("command") == command:
                    entries.append(entry)
        return entries

    def wait_journal(self, command, count=1, timeout=10.0):
        """Waits until `count` requests of `command` are journaled; returns them."""
        deadline = time.monotonic() + timeout
        while True:
            entries = self.journal(command)
            if len(entries) >= count:
                return entries
            if time.monotonic() > deadline:
                raise TimeoutError(f"{len(entries)} of {count} {command!r} requests after {timeout} s")
            time.sleep(0.01)

    def stop(self):
        """Stops the server; returns its exit status. Repeatable."""
        if self.exit_code is None:
            if self.process.poll() is None:
                self.process.send_signal(signal.SIGTERM)
            try:
                self.exit_code = self.process.wait(timeout=STOP_TIMEOUT)
            except subprocess.TimeoutExpired:
                self._kill()
                self.exit_code = "killed after SIGTERM timed out"
            self.process.stdout.close()
            self._stderr.close()
        return self.exit_code

    def _kill(self):
        self.process.kill()
        self.process.wait(timeout=STOP_TIMEOUT)
        self.process.stdout.close()
        self._stderr.close()


def proc_entries(path):
    """The number of entries of a /proc folder (threads, descriptors)."""
    return len(os.listdir(path))


def wait_until(condition, limit=30.0):
    """Polls `condition` until it holds (True) or `limit` seconds passed (False)."""
    deadline = time.monotonic() + limit
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


def main_thread_blocked(pid):
    """Whether the main thread of process `pid` is blocked in the kernel
    (state S): a script that printed that it calls next now waits in it."""
    with open(f"/proc/{pid}/task/{pid}/stat") as f:
        return f.read().rpartition(")")[2].split()[0] == "S"


def requests_since(ts, since=0):
    """(command, [argument values]) of the requests `ts` journaled after the
    first `since`: one list per argument node, its elements as sent."""
    out = []
    for entry in ts.journal()[since:]:
        values = []
        for node in entry["args"]["LIST"]:
            (_, items), = node.items()
            values.append(items)
        out.append((entry["command"], values))
    return out


def commands_sent(ts, call, barrier, barrier_command):
    """The commands of the requests that `call()` sends, oldest first. The
    server answers a connection's requests in order, so once `barrier()`
    (one request of `barrier_command`) has its reply, the journal holds
    every request sent before it, awaited or not."""
    since = len(ts.journal())
    call()
    barrier()
    sent = [entry["command"] for entry in ts.journal()[since:]]
    assert sent[-1:] == [barrier_command]
    return sent[:-1]


def commands_named(text):
    """The command names a documentation text quotes ("Port.Start"), in order."""
    return re.findall(r'"((?:[A-Z][A-Za-z0-9]*\.)+[A-Za-z0-9/]+)"', text or "")


def doc_journal_tests(quoted, silent, sent_by):
    """The two tests of a table of documented calls, held against the
    journal: the commands a text quotes are exactly those its call sends, in
    order, and a call whose text says it sends nothing sends nothing. A row
    is (flat function, *args); sent_by(world, *args) gives what the call
    sent. Assign the pair to two test_ names in the test module."""
    import _kestrix

    def doc(function):
        return getattr(_kestrix, function).__doc__

    @pytest.mark.parametrize("row", quoted, ids=[row[0] for row in quoted])
    def test_the_text_quotes_the_commands_sent(world, row):
        function, *args = row
        assert commands_named(doc(function)) == sent_by(world, *args)

    @pytest.mark.parametrize("row", silent, ids=[row[0] for row in silent])
    def test_a_call_said_to_send_nothing_sends_nothing(world, row):
        function, *args = row
        assert "sends nothing" in doc(function).lower()
        assert sent_by(world, *args) == []

    return test_the_text_quotes_the_commands_sent, test_a_call_said_to_send_nothing_sends_nothing


def script_env():
    """The environment of a child Python script that imports what the tests import."""
    return dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))


class LineReader:
    """The lines of a stream, read on a thread of their own so that each wait is bounded."""

    def __init__(self, stream, timeout):
        self._timeout = timeout
        self._lines = queue.Queue()
        self._thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self._thread.start()

    def _read(self, stream):
        for line in stream:
            self._lines.put(line.rstrip("\n"))
        self._lines.put(None)

    def next(self, timeout=None):
        """The next line; None at the end of the stream or after the timeout (by default the reader's)."""
        try:
            return self._lines.get(timeout=self._timeout if timeout is None else timeout)
        except queue.Empty:
            return None

    def rest(self):
        lines = []
        while (line := self.next()) is not None:
            lines.append(line)
        return lines


@pytest.fixture
def testserver_factory(tmp_path):
    servers = []

    def start(scenario=None, rendezvous=False, both=False):
        server = TestServer(tmp_path / f"server{len(servers)}", scenario=scenario, rendezvous=rendezvous, both=both)
        servers.append(server)
        return server

    yield start
    failures = []
    for server in servers:
        code = server.stop()
        if code != 0:
            failures.append(f"port {server.port}: exit status {code}: {server.stderr_text()}")
    if failures:
        pytest.fail("kestrix-testserver did not stop cleanly:\n" + "\n".join(failures))


def fixed_ports_required():
    """Whether KESTRIX_REQUIRE_FIXED_PORTS is set (to anything but "" or
    "0"), as scripts/test.sh sets it: a test that needs a fixed port then
    runs or fails, it is never skipped."""
    return os.environ.get("KESTRIX_REQUIRE_FIXED_PORTS", "") not in ("", "0")


# How long port_9001 waits for the lock, in seconds: by hand a minute, then
# the test is skipped. When required, an hour, longer than all of
# scripts/test.sh takes: every holder keeps the port for a few seconds, so
# a run never gives up on tests that merely take turns, and only a holder
# stuck for good (a hung run elsewhere on this machine) runs the wait out,
# failing the test instead of holding the stage for ever (pytest has no
# time-out of its own here).
PORT_LOCK_WAIT = {False: 60, True: 3600}


@pytest.fixture
def port_9001():
    # One test at a time, among the parallel workers, the C++ test programs
    # and other runs on this machine.
    required = fixed_ports_required()
    unavailable = pytest.fail if required else pytest.skip
    path = os.path.join(tempfile.gettempdir(), "kestrix-test-port-9001.lock")
    with open(path, "w") as lock:
        deadline = time.monotonic() + PORT_LOCK_WAIT[required]
        while True:
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except BlockingIOError:
                if time.monotonic() > deadline:
                    unavailable(f"port 9001 stayed in use by other tests ({path})")
                time.sleep(0.05)
        with socket.socket() as older:
            older.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                older.bind(("127.0.0.1", 9001))
            except OSError as error:
                unavailable(f"port 9001 of 127.0.0.1 is held by another program ({error.strerror})")
            yield older


@pytest.fixture
def testserver(testserver_factory):
    return testserver_factory()


@pytest.fixture
def root():
    """The process-wide root object; the test's connections go at its end."""
    from kestrixll import kestrix

    root = kestrix.KX()
    yield root
    root.ServerRemoveAll()
    root.RallexRemoveAll()


# The extension modules and the kestrixll package are built into <build dir>/python.
def _add_python_build_dir():
    import sys

    python_dir = str(build_dir() / "python")
    if python_dir not in sys.path:
        sys.path.insert(0, python_dir)


_add_python_build_dir()


@pytest.fixture
def http_get(root, testserver_factory):
    """An HTTP client's GET of 4000 bytes at 200000 B/s (20 ms) from an HTTP server on another
    port of a new simulated server, not started: (client, server, simulated server, client
    port). run_http_request(client) runs it to its end."""
    import _kestrix as kx

    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)
    web_port = server.PortCreate("trunk-1-1")
    web_port.Layer2EthIISet().MacSet("02:00:00:00:02:01")
    web_port.Layer3IPv4Set().IpSet("10.0.0.10")
    web = web_port.ProtocolHttpServerAdd()
    client_port = server.PortCreate("trunk-1-1")
    client_port.Layer2EthIISet().MacSet("02:00:00:00:02:02")
    client = client_port.ProtocolHttpClientAdd()
    client.RemoteAddressSet("10.0.0.10")
    client.RequestSizeSet(4000)
    client.RequestRateLimitSet(200000)
    client.RequestStartTypeSet(kx.HTTPClient_RequestStartType_Scheduled)
    return client, web, ts, client_port


def run_http_request(client):
    """Starts the client's page-request schedule and waits (at most 5 s) until its request finished."""
    import _kestrix as kx

    client.ScheduleGet()[0].Start()
    for _ in range(500):
        if client.RequestStatusGet() == kx.HTTPRequestStatus_Finished:
            break
        time.sleep(0.01)
    assert client.RequestStatusGet() == kx.HTTPRequestStatus_Finished


@pytest.fixture
def check_interval_fallback(root, testserver_factory):
    """What every counter-result family's sample rows share, run for one
    family: a history sample without its interval duration counter takes the
    history's sampling interval, asked of the server while the history does
    not hold it yet (so its row waits: builds that check refuse a wait to a
    row that keeps the interpreter lock). An area's test calls it with its
    command prefix and the history of a new owner on a port."""

    def check(prefix, history_of):
        # One cumulative sample with a time stamp (120) and a packet count (100), no interval duration.
        counters = {"LIST": [{"INT32": [120, 100]}, {"INT64": [100, 3]}]}
        reply = {"LIST": [{"INT64": [5]}, {"LIST": []}, {"LIST": [counters]}]}
        ts = testserver_factory({"replies": {prefix + ".GetHistoryCounters": {"payload": reply, "once": True}}})
        port = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1")
        history = history_of(port)
        sample = history.CumulativeLatestGet()
        assert (sample.TimestampGet(), sample.PacketCountGet()) == (100, 3)
        assert ts.journal(prefix + ".GetIntervalDuration") == []
        assert sample.IntervalDurationGet() == 1000000000
        assert sample.IntervalDurationGet() == history.SamplingIntervalDurationGet() == 1000000000
        assert len(ts.journal(prefix + ".GetIntervalDuration")) == 1

    return check



def check_examples(module, classes, count, exempt):
    """Checks the documentation of the `count` functions of `module` that
    belong to `classes` (registration hooks left out): the functions named
    in `exempt` have exactly the text given there (None for none), every
    other one a one-line example of the form "Example::", a blank line, one
    line of Python indented by four spaces that calls the function's method
    (``history.Clear()``, ``n = result.PacketCountGet()``), then a blank
    line or the end of the text."""
    names = [n for n in dir(module) if n.split("_")[0] in classes and callable(getattr(module, n))
             and not n.endswith("_register")]
    assert len(names) == count
    assert {n: getattr(module, n).__doc__ for n in exempt} == exempt
    missing = []
    for name in names:
        if name in exempt:
            continue
        method = name.split("_", 1)[1]
        parts = (getattr(module, name).__doc__ or "").split("\n\nExample::\n\n    ")
        code, _, after = parts[-1].partition("\n")
        try:
            compile(code, name, "exec")
            well_formed = len(parts) == 2 and (after in ("", "\n") or after.startswith("\n:"))
        except SyntaxError:
            well_formed = False
        if not (well_formed and re.fullmatch(r"(\w+ = )?\w+\.%s\(.*\)" % method, code)):
            missing.append(name)
    assert missing == []
