"""Packet dumps from a script with fixed replies: the settings read back and
set, a download into a local file part by part, and the argument errors of
the flat functions as whole texts."""

import time

import pytest

import _kestrix as kx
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
