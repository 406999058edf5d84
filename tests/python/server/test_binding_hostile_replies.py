"""A server answering with crafted replies, tiny on the wire and huge once
inflated or decoded, cannot exhaust the script's memory. Each case runs a
fresh interpreter that connects and reports the error it got, how much its
peak resident size (VmHWM) grew over the connection attempt, and how much
more than before it still holds (VmRSS) once the server is removed."""

import os
import subprocess
import sys
import textwrap

import pytest

PEAK_GROWTH_BOUND_MB = 150
KEPT_AFTER_REMOVE_BOUND_MB = 25

CLIENT = textwrap.dedent(
    """
    import sys
    from kestrixll import kestrix

    def status_mb(key):
        for line in open("/proc/self/status"):
            if line.startswith(key + ":"):
                return int(line.split()[1]) / 1024

    root = kestrix.KX()
    peak_before, resident_before = status_mb("VmHWM"), status_mb("VmRSS")
    try:
        # A set-up time-out far beyond what the crafted reply takes to make
        # and refuse on a loaded machine: the refusal is what is measured.
        root.ServerAdd(sys.argv[1], int(sys.argv[2]), 240 * 10**9)
        print("connected")
    except Exception as error:
        print(type(error).__name__ + ": " + str(error))
    print(round(status_mb("VmHWM") - peak_before))
    root.ServerRemoveAll()
    print(round(status_mb("VmRSS") - resident_before))
    """
)


def run_client(server):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    # Under AddressSanitizer freed blocks wait in a quarantine (256 MB by
    # default) before they are reused or returned; measure live memory.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=0"
    done = subprocess.run(
        [sys.executable, "-c", CLIENT, server.host, str(server.port)],
        env=env, capture_output=True, text=True, timeout=300,
    )
    assert done.returncode == 0, done.stderr
    error, peak_growth, kept = done.stdout.splitlines()
    return error, int(peak_growth), int(kept)


# The server answers the command list, the first request of ServerAdd.
# Inflating past the largest frame body fails the connection, which ServerAdd
# reports as a server it cannot reach (nothing takes connections on port
# 9001, where an older server would); the decodable shapes are read and then
# refused as a command list of the wrong kind.
CASES = [
    ("inflation past the limit", "empty_lists", 110_000_000,
     "KestrixServerUnreachable: Failed to connect with the Kestrix server: {host}:{port}"),
    ("wide list of empty children", "empty_lists", 20_000_000, "RuntimeError: std::bad_cast: std::bad_cast"),
    ("long run of unpacked integers", "unpacked_ints", 24_000_000, "RuntimeError: std::bad_cast: std::bad_cast"),
]


@pytest.mark.parametrize("shape, size, expected", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_hostile_reply_is_refused_within_bounded_memory(request, testserver_factory, shape, size, expected):
    if "Unreachable" in expected:
        request.getfixturevalue("port_9001")
    server = testserver_factory(
        {"hostile_replies": {"RPC.Server.GetCommands": {"shape": shape, "bytes": size}}}
    )
    error, peak_growth_mb, kept_mb = run_client(server)
    assert error == expected.format(host=server.host, port=server.port)
    assert peak_growth_mb < PEAK_GROWTH_BOUND_MB
    assert kept_mb < KEPT_AFTER_REMOVE_BOUND_MB
    assert len(server.journal("RPC.Server.GetCommands")) == 1
