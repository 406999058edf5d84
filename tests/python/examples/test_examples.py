"""The example scripts run as scripts, as the README's first command runs them."""

import os
import socket
import subprocess
import sys

import pytest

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


# Each example's first call that sends a request after the connection's
# set-up; made here too, to learn the error of a connection the server closed.
FIRST_REQUEST = {
    "quickstart.py": lambda server: server.ServiceInfoGet().TypeGet(),
    "port_counters.py": lambda server: server.PortCreate("trunk-1-1"),
    "triggers.py": lambda server: server.PortCreate("trunk-1-1"),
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


def test_port_counters_and_schedule_group():
    done = run(example="port_counters.py")
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    counts = {line.split()[0]: (int(line.split()[1]), int(line.split()[3])) for line in lines[1:4]}
    assert counts["unicast"][0] > 0 and counts["broadcast"][0] > 0
    assert counts["all"] == tuple(u + b for u, b in zip(counts["unicast"], counts["broadcast"]))
    assert lines[-3:] == ["  group prepared", "  group started", "  group stopped"]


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
