"""Packet dumps from a script with fixed replies: the settings read back and
set, a download into a local file part by part, a part request the server
never answers given up on Ctrl-C and at the interpreter's exit, and the
argument errors of the flat functions as whole texts."""

import signal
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


# A child script whose dump holds "abc" while the server holds the part
# after it back for an hour. It takes Python's own Ctrl-C handler even when
# the tests run with SIGINT ignored.
HELD_CHILD = """
    import signal
    import time
    signal.signal(signal.SIGINT, signal.default_int_handler)
    from kestrixll import kestrix
    root = kestrix.KX()
    d = root.ServerAdd({host!r}, {port}).PacketDumpCreate("trunk-1-1")
    d.Start({target!r})
    while d.FileSizeGet() < 3:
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
HELD_REPLIES = {**REPLIES, "PacketDump.DownloadPart": [{"payload": {"STRING": ["abc"]}, "once": True},
                                                       {"payload": {"STRING": [""]}, "delay_ms": 3_600_000}]}
WAIT_LIMIT = 60


@pytest.mark.parametrize("stop", [True, False], ids=["Ctrl-C ends the stop", "the interpreter's exit"])
def test_a_part_the_server_never_answers_is_given_up(testserver_factory, tmp_path, stop):
    ts = testserver_factory(scenario={"replies": HELD_REPLIES})
    target = tmp_path / "held.pcap"
    script = tmp_path / "held.py"
    script.write_text(textwrap.dedent(HELD_CHILD.format(host=ts.host, port=ts.port, target=str(target), stop=stop)))
    process = subprocess.Popen([sys.executable, str(script)], env=script_env(),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    out, err = LineReader(process.stdout, WAIT_LIMIT), LineReader(process.stderr, WAIT_LIMIT)
    try:
        assert out.next() == "stopping", err.rest()
        ts.wait_journal("PacketDump.DownloadPart", 2)
        if stop:
            ts.wait_journal("PacketDump.Stop")
            process.send_signal(signal.SIGINT)
            assert out.next() == "interrupted 3", err.rest()
        assert process.wait(timeout=WAIT_LIMIT) == 0, err.rest()
        ts.wait_journal("PacketDump.Destroy")
    finally:
        process.kill()
        process.wait()
    assert target.read_bytes() == b"abc"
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
