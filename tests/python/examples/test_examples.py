"""The example scripts run as scripts, as the README's first command runs them."""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import textwrap

import pytest

from conftest import REPO_ROOT, LineReader, build_dir, server_executable, wait_until

EXAMPLES = REPO_ROOT / "examples"


def run(*args, example="quickstart.py", cwd=None):
    env = dict(os.environ, PYTHONPATH=str(build_dir() / "python"))
    return subprocess.run([sys.executable, str(EXAMPLES / example), *args], env=env, capture_output=True, text=True,
                          timeout=60, cwd=cwd)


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


# Each example's first call that sends a request after the connection's
# set-up; made here too, to learn the error of a connection the server closed.
FIRST_REQUEST = {
    "quickstart.py": lambda server: server.ServiceInfoGet().TypeGet(),
    "port_counters.py": lambda server: server.PortCreate("trunk-1-1"),
    "frames_received.py": lambda server: server.PortCreate("trunk-1-1"),
    "triggers.py": lambda server: server.PortCreate("trunk-1-1"),
    "http_request.py": lambda server: server.PortCreate("trunk-1-1"),
    "capture_pcap.py": lambda server: server.PortCreate("trunk-1-2"),
    "tunnel.py": lambda server: server.PortCreate("trunk-1-1"),
}


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@pytest.mark.parametrize("example", sorted(FIRST_REQUEST))
def test_unreachable_server_is_one_line(example):
    port = closed_port()
    done = run("127.0.0.1", str(port), example=example)
    assert (done.returncode, done.stdout, done.stderr) == (
        2, "", f"Failed to connect with the Kestrix server: 127.0.0.1:{port} (is it running, and is the port right?)\n")


@pytest.mark.parametrize("example", sorted(FIRST_REQUEST))
def test_lost_connection_is_one_line(example, root, testserver_factory):
    probe = testserver_factory()
    connected = root.ServerAdd(probe.host, probe.port)
    set_up = len(probe.journal())
    root.ServerRemove(connected)
    closing = testserver_factory(scenario={"close_after": set_up})  # closes at the first request after set-up
    with pytest.raises(RuntimeError) as lost:
        FIRST_REQUEST[example](root.ServerAdd(closing.host, closing.port))
    done = run(closing.host, str(closing.port), example=example)
    assert (done.returncode, done.stderr) == (
        2, f"The connection to the traffic server at {closing.host}:{closing.port} failed: {lost.value}\n")


@pytest.mark.parametrize("close_after", [0, 1], ids=["at the command list", "at the interface listing"])
@pytest.mark.parametrize("older_server", [False, True], ids=["nothing on port 9001", "older server on port 9001"])
def test_a_server_closing_during_set_up_is_one_line(close_after, older_server, testserver_factory, port_9001):
    closing = testserver_factory(scenario={"close_after": close_after})
    if older_server:
        port_9001.listen()
    done = run(closing.host, str(closing.port))
    expected = (
        f"The server at {closing.host}:{closing.port} is too old for this library: Kestrix server 1.x is not "
        "compatible with 2.x client. Please update your server to 2.x.. Info: 127.0.0.1\n" if older_server else
        f"Failed to connect with the Kestrix server: {closing.host}:{closing.port} (is it running, and is the port "
        "right?)\n")
    assert (done.returncode, done.stdout, done.stderr) == (2, "", expected)
    assert [entry["command"] for entry in closing.journal()] == ["RPC.Server.GetCommands", "Server.GetInterfaces"][
        :close_after + 1]


def test_port_counters_and_schedule_group():
    done = run(example="port_counters.py")
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    counts = {line.split()[0]: (int(line.split()[1]), int(line.split()[3])) for line in lines[1:4]}
    assert counts["unicast"][0] > 0 and counts["broadcast"][0] > 0
    assert counts["all"] == tuple(u + b for u, b in zip(counts["unicast"], counts["broadcast"]))
    assert lines[-3:] == ["  group prepared", "  group started", "  group stopped"]


def test_frames_received_compares_a_stream_with_the_receiving_port():
    done = run(example="frames_received.py")
    assert (done.returncode, done.stderr) == (0, "")
    # What the port received besides depends on the run's timing: the form only.
    text, received = masked(done.stdout, r"received +\d+ frames +\d+ bytes", "received N frames M bytes")
    assert text.splitlines() == [
        "Stream of 1000 frames from trunk-1-1 to trunk-1-2, both ports running:",
        "  sent       1000 frames    100000 bytes",
        "  received N frames M bytes (unicast, with the port's other traffic)",
        "  every frame sent was received: yes",
    ]
    frames, bytes_ = (int(n) for n in re.findall(r"\d+", received[0]))
    assert frames >= 1000 and bytes_ >= 100000


def test_triggers_count_what_the_stream_sent():
    done = run(example="triggers.py")
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "Stream on trunk-1-1, triggers on trunk-1-2:"
    sent, counted = (line.split() for line in lines[1:3])
    assert (sent[0], counted[0]) == ("sent", "counted")
    assert sent[1:] == counted[1:] and int(sent[1]) > 0
    buckets = [line.split() for line in lines[3:7]]
    assert [int(b[0]) for b in buckets] == [64, 128, 512, 1518]
    frames = [int(b[2]) for b in buckets]
    assert sum(frames) == int(counted[1]) and max(frames) - min(frames) <= 1  # the frames take turns
    assert sum(int(b[0]) * int(b[2]) for b in buckets) == int(counted[3])
    assert lines[7:] == ["  below the size range 0, above it 0"]


def masked(text, pattern, mask):
    """The text with every match of the pattern replaced by the mask, and the matches."""
    found = re.findall(pattern, text)
    return re.sub(pattern, mask, text), found


def test_http_request_and_its_session_results():
    done = run(example="http_request.py")
    assert (done.returncode, done.stderr) == (0, "")
    # The average speeds depend on the request's timing: their form only.
    text, rates = masked(done.stdout, r"average .*", "average RATE")
    assert text.splitlines() == [
        "GET of 100000 bytes at most 1000000 bytes/s: client 10.0.0.20 on trunk-1-2, server 10.0.0.10 on trunk-1-1",
        "  status  Finished",
        "  request GET, 100000 bytes asked",
        "  client  received    180 header + 100000 payload bytes, sent    120 header +      0 payload bytes, average RATE",
        "  server  received    120 header +      0 payload bytes, sent    180 header + 100000 payload bytes, average RATE",
    ]
    assert all(re.fullmatch(r"average \d+\.\d+ (B|KiB|MiB|GiB)/s", rate) for rate in rates), rates


def test_capture_saved_as_pcap(tmp_path):
    done = run(example="capture_pcap.py", cwd=tmp_path)
    assert (done.returncode, done.stderr) == (0, "")
    text, offsets = masked(done.stdout, r"\+ *\d+\.\d+ ms", "+T ms")
    assert text.splitlines() == [
        'Capture on trunk-1-1 with filter "udp and dst port 9000", 6 datagrams sent from trunk-1-2:',
        "  +T ms  60 bytes  10.0.0.20:4000 > 10.0.0.10:9000",
        "  +T ms  60 bytes  10.0.0.20:4000 > 10.0.0.10:9000",
        "  +T ms  60 bytes  10.0.0.20:4000 > 10.0.0.10:9000",
        "  3 frames, 180 bytes",
        "Saved to capture.pcap; read it back with: tcpdump -r capture.pcap -nn",
    ]
    times = [float(offset[1:-3]) for offset in offsets]
    assert times[0] == 0 and times == sorted(times)
    if shutil.which("tcpdump") is None:
        pytest.skip("tcpdump is not installed: the PCAP file was not read back")
    read = subprocess.run(["tcpdump", "-r", str(tmp_path / "capture.pcap"), "-nn", "-t", "-e"], capture_output=True,
                          text=True, timeout=30)
    assert read.returncode == 0, read.stderr
    assert read.stdout.splitlines() == [
        "02:00:00:00:01:02 > 02:00:00:00:01:01, ethertype IPv4 (0x0800), length 60: "
        "10.0.0.20.4000 > 10.0.0.10.9000: UDP, length 15"] * 3


def test_an_endpoint_stream_counted_by_a_port_trigger():
    done = run(example="endpoint_trigger.py")
    assert (done.returncode, done.stderr) == (0, "")
    assert done.stdout.splitlines() == [
        "Endpoint 5d0c7a2e-1f3b-4c8e-9a61-0b2d4e6f8a01 sends UDP datagrams to 10.0.0.10: 4 to port 6000 and 2 to "
        "port 7000",
        "Triggers of the port on trunk-1-1:",
        '  filter "udp and dst port 6000"     4 frames    568 bytes',
        "  no filter                          6 frames    852 bytes",
    ]


def test_endpoint_example_with_an_unreachable_rendezvous_server_is_one_line():
    port = closed_port()
    done = run("127.0.0.1", str(port), str(closed_port()), example="endpoint_trigger.py")
    assert (done.returncode, done.stdout, done.stderr) == (
        2, "", f"Failed to connect with the Rallex: 127.0.0.1:{port} (is it running, and is the port right?)\n")


def test_a_connection_through_a_tunnel():
    done = run(example="tunnel.py")
    assert (done.returncode, done.stderr) == (0, "")
    text, ports = masked(done.stdout, r"127\.0\.0\.1:\d+", "127.0.0.1:PORT")
    assert text.splitlines() == [
        "Tunnel of the port on trunk-1-1: 127.0.0.1:PORT to the service at 127.0.0.1:PORT",
        "  sent     hello through the tunnel",
        "  received HELLO THROUGH THE TUNNEL",
        "  sent     and back again",
        "  received AND BACK AGAIN",
    ]
    assert len(set(ports)) == 2  # the tunnel's own port, not the service's


# A script that runs the examples' run() against the simulated server it
# starts (through a wrapper that passes a scenario whose Port.Create is
# answered ten minutes late), waits on that reply and then ends as
# `ending` says.
CTRL_C_SCRIPT = """
    import signal
    import sys

    sys.path.insert(0, {examples!r})
    from simulated import run

    # Python's own Ctrl-C handler, even when the tests run with SIGINT
    # ignored (started in the background by a shell without job control).
    signal.signal(signal.SIGINT, signal.default_int_handler)

    def body(root, server):
        print("waiting on Port.Create", flush=True)
        try:
            server.PortCreate("trunk-1-1")
        except KeyboardInterrupt:
            print("interrupted")
            if {ending!r} == "interrupt":
                raise
        if {ending!r} == "exception":
            raise ValueError("the script failed")
        print("the next call answers:", server.TimestampGet() > 10**18)

    try:
        status = run("Ctrl-C in a terminal", body)
    except BaseException as error:
        print("run() ended by", type(error).__name__)
        sys.exit(3)
    print("run() returned", status)
    """

SERVER_WRAPPER = """#!/bin/sh
echo $$ > {pid}
exec {exe} --scenario {scenario} --journal {journal} "$@"
"""


@pytest.mark.parametrize("ending, output, status", [
    ("return", ["interrupted", "the next call answers: True", "run() returned 0"], 0),
    ("interrupt", ["interrupted", "run() ended by KeyboardInterrupt"], 3),
    ("exception", ["interrupted", "run() ended by ValueError"], 3),
])
def test_ctrl_c_in_a_terminal_ends_the_wait_not_the_simulated_server(tmp_path, ending, output, status):
    """SIGINT to the script's whole process group, as a Ctrl-C typed in its
    terminal: the wait ends with KeyboardInterrupt, the server the script
    started goes on, and the script's end stops it however the script ends."""
    (tmp_path / "scenario.json").write_text('{"delays": {"Port.Create": 600000}}')
    journal, pid_file = tmp_path / "journal.jsonl", tmp_path / "server.pid"
    wrapper = tmp_path / "kestrix-testserver"
    wrapper.write_text(SERVER_WRAPPER.format(pid=pid_file, exe=server_executable(), scenario=tmp_path / "scenario.json",
                                             journal=journal))
    wrapper.chmod(0o755)
    script = tmp_path / "script.py"
    script.write_text(textwrap.dedent(CTRL_C_SCRIPT.format(examples=str(EXAMPLES), ending=ending)))
    env = dict(os.environ, PYTHONPATH=str(build_dir() / "python"), KESTRIX_TESTSERVER=str(wrapper))
    # A session of its own, as a terminal's foreground job: the group's SIGINT does not reach the tests.
    process = subprocess.Popen([sys.executable, str(script)], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, start_new_session=True)
    out, err = LineReader(process.stdout, 30.0), LineReader(process.stderr, 30.0)
    try:
        assert out.next() == "waiting on Port.Create"
        assert wait_until(lambda: '"Port.Create"' in (journal.read_text() if journal.exists() else ""))
        os.killpg(process.pid, signal.SIGINT)
        lines = out.rest()
        process.wait(timeout=30)
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    server = int(pid_file.read_text())
    try:
        assert (lines, err.rest(), process.returncode) == (output, [], status)
        assert wait_until(lambda: not os.path.exists(f"/proc/{server}"), 10.0), "the simulated server still runs"
    finally:
        if os.path.exists(f"/proc/{server}"):
            os.kill(server, signal.SIGKILL)  # a stray server of a failed run
