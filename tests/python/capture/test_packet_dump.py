"""Packet dumps from a script with fixed replies: the settings read back and
set, a download into a local file part by part, a part request the server
never answers given up on Ctrl-C and at the interpreter's exit (the file
holding the PCAP file header alone when nothing arrived), a write into a
pipe nobody reads given up on Ctrl-C and at the exit, a write error raised
by the removal, the WARNING of a silent server on a script's standard
error, and the argument errors of the flat functions as whole
texts."""

import fcntl
import os
import shutil
import signal
import struct
import subprocess
import sys
import textwrap
import time

import pytest

import _kestrix as kx
from conftest import LineReader, script_env
from kestrixll import kestrix

REPLIES = {
    "PacketDump.Create": {"payload": {"INT64": [700]}},
    "PacketDump.GetFilter": {"payload": {"STRING": ["tcp"]}},
    "PacketDump.GetSnapshotLength": {"payload": {"INT32": [96]}},
    "PacketDump.SetFilter": {},
    "PacketDump.SetSnapshotLength": {},
    "PacketDump.Start": {},
    "PacketDump.Stop": {},
    "PacketDump.Destroy": {},
    "PacketDump.DownloadPart": [{"payload": {"STRING": ["abc"]}, "once": True},
                                {"payload": {"STRING": ["defg"]}, "once": True},
                                {"payload": {"STRING": [""]}}],
}


@pytest.fixture
def dump(root, testserver_factory):
    ts = testserver_factory(scenario={"replies": REPLIES})
    server = root.ServerAdd(ts.host, ts.port)
    return server.PacketDumpCreate("trunk-1-1"), ts


def test_settings_and_a_download_into_a_file(dump, tmp_path):
    d, ts = dump
    assert (d.FilterGet(), d.SnapshotLengthGet(), d.FileNameGet(), d.FileSizeGet()) == ("tcp", 96, "", 0)
    d.FilterSet("udp")
    d.SnapshotLengthSet(128)
    assert (d.FilterGet(), d.SnapshotLengthGet()) == ("udp", 128)
    target = tmp_path / "trunk.pcap"
    d.Start(str(target))
    for _ in range(500):
        if d.FileSizeGet() == 7:
            break
        time.sleep(0.01)
    d.Stop()
    assert (d.FileSizeGet(), d.FileNameGet(), target.read_bytes()) == (7, str(target), b"abcdefg")
    assert [e["args"]["LIST"][1:] for e in ts.journal("PacketDump.DownloadPart")[:3]] == [
        [{"INT64": [0]}, {"INT32": [1048576]}], [{"INT64": [3]}, {"INT32": [1048576]}],
        [{"INT64": [7]}, {"INT32": [1048576]}]]


def test_an_unopenable_file_is_a_config_error(dump, tmp_path):
    d, _ = dump
    target = tmp_path / "missing" / "trunk.pcap"
    with pytest.raises(kestrix.ConfigError) as raised:
        d.Start(str(target))
    assert kx.KestrixAPIException_what(raised.value) == "Invalid argument: Could not open " + str(target)
    assert d.FileNameGet() == ""


# A child script whose dump holds what arrived before the server held a part
# back for an hour. It takes Python's own Ctrl-C handler even when the
# tests run with SIGINT ignored.
HELD_CHILD = """
    import signal
    import time
    signal.signal(signal.SIGINT, signal.default_int_handler)
    from kestrixll import kestrix
    root = kestrix.KX()
    d = root.ServerAdd({host!r}, {port}).PacketDumpCreate("trunk-1-1")
    d.Start({target!r})
    while d.FileSizeGet() < {arrived}:
        time.sleep(0.01)
    print("stopping", flush=True)
    if {stop}:
        try:
            d.Stop()
        except KeyboardInterrupt:
            print("interrupted", d.FileSizeGet(), flush=True)
        else:
            print("returned", flush=True)
    """
HELD_PART = {"payload": {"STRING": [""]}, "delay_ms": 3_600_000}
WAIT_LIMIT = 60
# The file header of the server's stream for the dump's snapshot length 96:
# microseconds, version 2.4, Ethernet.
HEADER_ALONE = struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 96, 1)


@pytest.mark.parametrize("stop", [True, False], ids=["Ctrl-C ends the stop", "the interpreter's exit"])
@pytest.mark.parametrize("first, kept", [(True, b"abc"), (False, HEADER_ALONE)],
                         ids=["after a part", "before the first part"])
def test_a_part_the_server_never_answers_is_given_up(testserver_factory, tmp_path, stop, first, kept):
    parts = ([{"payload": {"STRING": ["abc"]}, "once": True}] if first else []) + [HELD_PART]
    ts = testserver_factory(scenario={"replies": {**REPLIES, "PacketDump.DownloadPart": parts}})
    target = tmp_path / "held.pcap"
    script = tmp_path / "held.py"
    script.write_text(textwrap.dedent(HELD_CHILD.format(host=ts.host, port=ts.port, target=str(target), stop=stop,
                                                        arrived=3 if first else 0)))
    process = subprocess.Popen([sys.executable, str(script)], env=script_env(),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    out, err = LineReader(process.stdout, WAIT_LIMIT), LineReader(process.stderr, WAIT_LIMIT)
    try:
        assert out.next() == "stopping", err.rest()
        ts.wait_journal("PacketDump.DownloadPart", 2 if first else 1)
        if stop:
            ts.wait_journal("PacketDump.Stop")
            process.send_signal(signal.SIGINT)
            assert out.next() == f"interrupted {len(kept)}", err.rest()
        assert process.wait(timeout=WAIT_LIMIT) == 0, err.rest()
        ts.wait_journal("PacketDump.Destroy")
    finally:
        process.kill()
        process.wait()
    assert target.read_bytes() == kept
    assert [e["command"] for e in ts.journal() if e["command"].startswith("PacketDump.")
            and e["command"] != "PacketDump.DownloadPart"] == [
        "PacketDump.Create", "PacketDump.GetFilter", "PacketDump.GetSnapshotLength", "PacketDump.Start",
        "PacketDump.Stop", "PacketDump.Destroy"]
    if not first and shutil.which("tcpdump"):
        read = subprocess.run(["tcpdump", "-nn", "-r", str(target)], capture_output=True, text=True, timeout=30)
        assert (read.returncode, read.stdout, read.stderr) == (
            0, "", f"reading from file {target}, link-type EN10MB (Ethernet), snapshot length 96\n")


# A child script whose dump writes into a FIFO that nobody reads until the
# child has ended.
FIFO_CHILD = """
    import signal
    import time
    signal.signal(signal.SIGINT, signal.default_int_handler)
    from kestrixll import kestrix
    root = kestrix.KX()
    d = root.ServerAdd({host!r}, {port}).PacketDumpCreate("trunk-1-1")
    d.Start({target!r})
    while d.FileSizeGet() < {capacity}:
        time.sleep(0.01)
    print("stopping", flush=True)
    if {stop}:
        try:
            d.Stop()
        except KeyboardInterrupt:
            print("interrupted", d.FileSizeGet(), flush=True)
        else:
            print("returned", flush=True)
    """
F_SETPIPE_SZ = 1031


@pytest.mark.parametrize("stop", [True, False], ids=["Ctrl-C ends the stop", "the interpreter's exit"])
def test_a_write_to_a_pipe_nobody_reads_is_given_up(testserver_factory, tmp_path, stop):
    stream = "0123456789" * 10_000
    ts = testserver_factory(scenario={"replies": {**REPLIES, "PacketDump.DownloadPart": [
        {"payload": {"STRING": [stream]}, "once": True}, {"payload": {"STRING": [""]}}]}})
    target = tmp_path / "dump.fifo"
    os.mkfifo(target)
    reader = os.open(target, os.O_RDONLY | os.O_NONBLOCK)
    try:
        capacity = fcntl.fcntl(reader, F_SETPIPE_SZ, 65536)
        script = tmp_path / "fifo.py"
        script.write_text(textwrap.dedent(FIFO_CHILD.format(host=ts.host, port=ts.port, target=str(target),
                                                            capacity=capacity, stop=stop)))
        process = subprocess.Popen([sys.executable, str(script)], env=script_env(),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        out, err = LineReader(process.stdout, WAIT_LIMIT), LineReader(process.stderr, WAIT_LIMIT)
        try:
            assert out.next() == "stopping", err.rest()
            if stop:
                ts.wait_journal("PacketDump.Stop")
                sent = time.monotonic()
                process.send_signal(signal.SIGINT)
                # At once, well before the 5 s bound of the write after the stop.
                assert out.next(timeout=3) == f"interrupted {capacity}", err.rest()
                assert time.monotonic() - sent < 3
            # The exit gives the write up after 5 s.
            assert process.wait(timeout=WAIT_LIMIT) == 0, err.rest()
        finally:
            process.kill()
            process.wait()
        held = b""
        while chunk := os.read(reader, 1 << 16):
            held += chunk
    finally:
        os.close(reader)
    assert held == stream[:capacity].encode()
    assert [e["command"] for e in ts.journal() if e["command"].startswith("PacketDump.")] == [
        "PacketDump.Create", "PacketDump.GetFilter", "PacketDump.GetSnapshotLength", "PacketDump.Start",
        "PacketDump.DownloadPart", "PacketDump.Stop", "PacketDump.Destroy"]


@pytest.mark.parametrize("remove", [
    lambda server, d: server.PacketDumpDestroy(d),
    lambda server, d: server.InterfaceGetByName("trunk-1-1").PacketDumpDestroy(d),
], ids=["the server's", "the interface's"])
def test_the_removal_raises_a_write_error_no_call_raised(root, testserver_factory, remove):
    ts = testserver_factory(scenario={"replies": REPLIES})
    server = root.ServerAdd(ts.host, ts.port)
    d = server.PacketDumpCreate("trunk-1-1")
    d.Start("/dev/full")
    ts.wait_journal("PacketDump.DownloadPart")
    with pytest.raises(kestrix.ConfigError) as raised:
        remove(server, d)
    assert kx.KestrixAPIException_what(raised.value) == "System error: Could not write /dev/full"
    ts.wait_journal("PacketDump.Destroy")
    assert [e["command"] for e in ts.journal() if e["command"].startswith("PacketDump.")
            and e["command"] != "PacketDump.DownloadPart"] == [
        "PacketDump.Create", "PacketDump.GetFilter", "PacketDump.GetSnapshotLength", "PacketDump.Start",
        "PacketDump.Stop", "PacketDump.Destroy"]


@pytest.mark.parametrize("call, message", [
    (lambda d: kx.PacketDump_Start(d.this, None),
     "invalid null reference in method 'PacketDump_Start', argument 2 of type 'std::string const &'"),
    (lambda d: kx.PacketDump_SnapshotLengthSet(d.this, "x"),
     "in method 'PacketDump_SnapshotLengthSet', argument 2 of type 'int32_t'"),
    (lambda d: kx.PacketDump_Stop(None),
     "invalid null reference in method 'PacketDump_Stop', argument 1 of type 'API::PacketDump *'"),
    (lambda d: kx.PacketDump_FilterGet(5),
     "in method 'PacketDump_FilterGet', argument 1 of type 'API::PacketDump const *'"),
])
def test_argument_errors(dump, call, message):
    d, ts = dump
    before = len(ts.journal())
    with pytest.raises(TypeError) as raised:
        call(d)
    assert str(raised.value) == message
    assert len(ts.journal()) == before


# A child script with logging left as Python sets it up: its dump's server
# falls silent after the first part, so the stop gives the rest up.
SILENT_CHILD = """
    import logging
    import time
    from kestrixll import kestrix
    if {quiet}:
        logging.getLogger("kestrix").setLevel(logging.ERROR)
    root = kestrix.KX()
    d = root.ServerAdd({host!r}, {port}).PacketDumpCreate("trunk-1-1")
    d.Start({target!r})
    while d.FileSizeGet() < 3:
        time.sleep(0.01)
    d.Stop()
    print("stopped", d.FileSizeGet(), flush=True)
    """


SILENT_WARNING = "PacketDump: no answer to the part at 3 within 5 s of the stop; given up\n"


@pytest.mark.parametrize("quiet", [False, True], ids=["shown", "silenced"])
def test_a_silent_server_is_reported_on_standard_error(testserver_factory, tmp_path, quiet):
    parts = [{"payload": {"STRING": ["abc"]}, "once": True}, HELD_PART]
    ts = testserver_factory(scenario={"replies": {**REPLIES, "PacketDump.DownloadPart": parts}})
    target = tmp_path / "silent.pcap"
    script = tmp_path / "silent.py"
    script.write_text(textwrap.dedent(SILENT_CHILD.format(host=ts.host, port=ts.port, target=str(target),
                                                          quiet=quiet)))
    run = subprocess.run([sys.executable, str(script)], env=script_env(), capture_output=True, text=True,
                         timeout=WAIT_LIMIT)
    assert (run.returncode, run.stdout) == (0, "stopped 3\n"), run.stderr
    assert run.stderr == ("" if quiet else SILENT_WARNING)
