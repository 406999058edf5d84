"""Raw packet captures from a script against the simulated server: a stream
of another port captured and downloaded in chunks, the snapshot's frames,
counters and state, PCAP files read back by tcpdump, frames a script makes
and their bytes, captured HTTP data, the argument errors of the flat
functions as whole texts, the handles a script keeps after the objects
behind them were released, and Ctrl-C during a refresh of fast replies."""

import gc
import signal
import subprocess
import sys
import textwrap

import pytest

import _kestrix as kx
from conftest import LineReader, check_examples, run_http_request, requests_since as commands, script_env
from kestrixll import kestrix


@pytest.fixture
def site(root, testserver_factory):
    """A capture on trunk-1-1 and a port on trunk-1-2 that sends to it."""
    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)
    receiver = server.PortCreate("trunk-1-1")
    sender = server.PortCreate("trunk-1-2")
    return receiver.RxCaptureBasicAdd(), sender, receiver, ts


def send(port, count):
    """A stream that sends `count` frames at once, cycling through a frame
    of 60 bytes 0x22 and one of 61 bytes 0x33."""
    stream = port.TxStreamAdd()
    stream.FrameAdd().BytesSet("22" * 60)
    stream.FrameAdd().BytesSet("33" * 61)
    stream.NumberOfFramesSet(count)
    stream.InterFrameGapSet(0)
    stream.Start()
    return stream


def frame_of(i):
    """(length, hexadecimal bytes) of frame i of a stream made by send()."""
    return (60, "22" * 60) if i % 2 == 0 else (61, "33" * 61)


def capture_id(ts):
    return ts.journal("Capture.SetFilter")[-1]["args"]["LIST"][0]["INT64"]


def test_a_stream_of_another_port_is_downloaded_in_chunks(site):
    capture, sender, receiver, ts = site
    cid = capture_id(ts)
    assert [c.this for c in receiver.RxCaptureBasicGet()] == [capture.this]
    capture.Start()
    stream = send(sender, 2500)
    mark = len(ts.journal())
    snapshot = capture.ResultGet()
    assert commands(ts, mark) == [
        ("Capture.GetStatus", [cid]),
        ("Capture.GetFrames", [cid, [0], [1000]]),
        ("Capture.GetFrames", [cid, [1000], [1000]]),
        ("Capture.GetFrames", [cid, [2000], [500]]),
        ("Capture.GetStatus", [cid]),
    ]
    frames = snapshot.FramesGet()
    assert [(f.LengthGet(), f.BytesGet()) for f in frames] == [frame_of(i) for i in range(2500)]
    stamps = [f.TimestampGet() for f in frames]
    assert stamps == sorted(stamps) and stamps[0] > 0
    assert snapshot.FramesGetByIndex(2499).this == frames[2499].this
    assert (snapshot.PacketCountGet(), snapshot.ByteCountGet(), snapshot.ErrorCountGet(), snapshot.StateNameGet()) == (
        2500, 1250 * (60 + 61), 0, "active")
    assert snapshot.CaptureDurationGet() > 0
    assert snapshot.RefreshTimestampGet() > 0
    assert capture.ResultGet().this == snapshot.this

    stream.NumberOfFramesSet(100)
    stream.Start()
    mark = len(ts.journal())
    snapshot.Refresh()
    assert commands(ts, mark) == [
        ("Capture.GetStatus", [cid]),
        ("Capture.GetFrames", [cid, [2500], [100]]),
        ("Capture.GetStatus", [cid]),
    ]
    assert len(snapshot.FramesGet()) == 2600
    assert snapshot.FramesGet()[0].this == frames[0].this
    capture.Stop()
    snapshot.Refresh()
    assert snapshot.StateNameGet() == "inactive"


def test_the_capture_base_and_the_receiver_reach_the_raw_capture(site):
    capture, sender, _, ts = site
    cid = capture_id(ts)
    mark = len(ts.journal())
    kx.Rx_FilterSet(capture.this, "len >= 61")
    kx.Capture_Start(capture.this)
    send(sender, 4)
    snapshot = kx.Capture_ResultGet(capture.this)
    assert type(snapshot) is kestrix.CaptureResultSnapshot and snapshot.this == capture.ResultGet().this
    kx.Capture_Stop(capture)
    assert [(c, a) for c, a in commands(ts, mark) if c.startswith("Capture.")] == [
        ("Capture.SetFilter", [cid, ["len >= 61"]]), ("Capture.Start", [cid]), ("Capture.GetStatus", [cid]),
        ("Capture.GetFrames", [cid, [0], [2]]), ("Capture.GetStatus", [cid]), ("Capture.Stop", [cid])]
    assert [f.LengthGet() for f in snapshot.FramesGet()] == [61, 61]
    assert (kx.Capture_FileNameRemoteGet(capture), kx.Rx_FilterGet(capture), capture.FilterGet()) == (
        "Capture_%d.out" % cid[0], "len >= 61", "len >= 61")
    assert isinstance(capture, kestrix.Capture) and isinstance(capture, kestrix.Rx)


def test_a_refused_filter_is_a_config_error_and_keeps_the_former(site):
    capture, _, _, _ = site
    capture.FilterSet("len >= 100")
    with pytest.raises(kestrix.ConfigError) as raised:
        capture.FilterSet("tcp port")
    assert kx.KestrixAPIException_what(raised.value) == "Bad filter: tcp port"
    assert capture.FilterGet() == "len >= 100"


def read_pcap(path, *options):
    """The lines tcpdump prints for a file: one per frame, link level included."""
    run = subprocess.run(["tcpdump", "-r", str(path), "-tt", "-nn", "-e", "-q", *options],
                         capture_output=True, text=True, timeout=30)
    assert run.returncode == 0, run.stderr
    return run.stdout.splitlines()


def pcap_line(stamp, length, fill):
    mac = ":".join([fill] * 6)
    return f"{stamp} {mac} > {mac}, Unknown Ethertype (0x{fill * 2}), length {length}: "


def test_pcap_files_are_read_by_tcpdump(site, tmp_path):
    capture, sender, _, _ = site
    capture.Start()
    send(sender, 5)
    snapshot = capture.ResultGet()
    micro, nano = tmp_path / "micro.pcap", tmp_path / "nano.pcap"
    snapshot.PcapSave(str(micro))
    assert snapshot.PcapLastFileNameGet() == str(micro)
    snapshot.PcapNanoSave(str(nano))
    assert snapshot.PcapLastFileNameGet() == str(nano)
    frames = [(f.TimestampGet(), f.LengthGet(), f.BytesGet()[:2]) for f in snapshot.FramesGet()]
    assert [(length, fill) for _, length, fill in frames] == [(60, "22"), (61, "33"), (60, "22"), (61, "33"),
                                                             (60, "22")]
    assert read_pcap(micro) == [
        pcap_line("%d.%06d" % (t // 10**9, t % 10**9 // 1000), length, fill) for t, length, fill in frames]
    assert read_pcap(nano, "--nano") == [
        pcap_line("%d.%09d" % (t // 10**9, t % 10**9), length, fill) for t, length, fill in frames]


def test_a_pcap_file_that_cannot_be_written_keeps_the_last_name(site, tmp_path):
    capture, _, _, _ = site
    snapshot = capture.ResultGet()
    snapshot.PcapSave(str(tmp_path / "empty.pcap"))
    target = tmp_path / "missing" / "x.pcap"
    with pytest.raises(kestrix.ConfigError):
        snapshot.PcapNanoSave(str(target))
    assert snapshot.PcapLastFileNameGet() == str(tmp_path / "empty.pcap")
    assert read_pcap(tmp_path / "empty.pcap") == []
    # A name the system would see only up to its NUL is refused whole.
    for save in (snapshot.PcapSave, snapshot.PcapNanoSave):
        with pytest.raises(kestrix.ConfigError) as raised:
            save(str(tmp_path / "cut") + "\0.pcap")
        assert kx.KestrixAPIException_what(raised.value) == "Invalid argument: File name with a NUL character"
    assert not (tmp_path / "cut").exists()
    assert snapshot.PcapLastFileNameGet() == str(tmp_path / "empty.pcap")


def test_two_frame_lists_are_distinct_with_the_same_frames(site):
    capture, sender, _, _ = site
    capture.Start()
    send(sender, 3)
    snapshot = capture.ResultGet()
    first, second = snapshot.FramesGet(), snapshot.FramesGet()
    assert first is not second and int(first.this) != int(second.this)
    assert [f.this for f in first] == [f.this for f in second] == [snapshot.FramesGetByIndex(i).this for i in range(3)]
    del first[0]
    assert (len(first), len(second), len(snapshot.FramesGet())) == (2, 3, 3)


# ---- frames a script makes, and the bytes of a frame ----

def test_a_frame_made_by_a_script_copies_its_buffer_and_is_freed_when_dropped(site, capfd):
    capture, _, _, _ = site
    gc.collect()
    capfd.readouterr()
    data = kestrix.Buffer(60, 0x5a)
    frame = kestrix.CapturedFrame(capture, 1700000000123456789, data)
    assert (frame.LengthGet(), frame.TimestampGet(), frame.BytesGet()) == (60, 1700000000123456789, "5a" * 60)
    assert frame.this.own()
    data[0] = 0x01
    del data[1:]
    assert (frame.LengthGet(), frame.BytesGet(), list(data)) == (60, "5a" * 60, [0x01])
    assert capture.DescriptionGet() == (
        "CaptureRawPacket: {\n  Filter: (empty)\n  CapturedFrame: {\n  }\n}\n")
    own = frame.BufferGet()
    bytes_left = iter(own)
    del frame
    assert capture.DescriptionGet() == "CaptureRawPacket: {\n  Filter: (empty)\n}\n"
    with pytest.raises(ReferenceError) as raised:
        own[0]
    assert str(raised.value) == ("in method 'Buffer___getitem__', argument 1: "
                                 "the Buffer object behind this handle no longer exists")
    with pytest.raises(ReferenceError) as raised:
        next(bytes_left)
    assert str(raised.value) == "the list behind this iterator no longer exists"
    assert "memory leak" not in capfd.readouterr().out


def test_the_buffer_of_a_frame_is_its_own_bytes(site):
    capture, _, _, _ = site
    frame = kestrix.CapturedFrame(capture, 5, kestrix.Buffer([0x00, 0x01, 0xfe, 0xff]))
    own = frame.BufferGet()
    assert list(own) == [0x00, 0x01, 0xfe, 0xff] and not own.this.own()
    own[1] = 0xab
    own[-1] = 0x10
    assert (frame.BytesGet(), frame.LengthGet(), list(frame.BufferGet())) == ("00abfe10", 4, [0, 0xab, 0xfe, 0x10])


def test_a_frame_made_under_a_snapshot_is_none_of_its_frames(site, tmp_path):
    # The snapshot's list, its file and its Clear know only the frames it
    # downloaded; the script's frame stays the script's.
    capture, sender, _, _ = site
    capture.Start()
    send(sender, 1)
    snapshot = capture.ResultGet()
    frame = kestrix.CapturedFrame(snapshot, 7, kestrix.Buffer(64, 0x44))
    snapshot.PcapSave(str(tmp_path / "f.pcap"))
    assert [f.LengthGet() for f in snapshot.FramesGet()] == [60]
    assert [line.split(", length ")[1] for line in read_pcap(tmp_path / "f.pcap")] == ["60: "]
    snapshot.Clear()
    assert (len(snapshot.FramesGet()), frame.LengthGet(), frame.BytesGet()) == (0, 64, "44" * 64)
    del frame
    gc.collect()


# ---- argument errors ----

BYTES = "std::vector< uint8_t,std::allocator< uint8_t > >"


@pytest.mark.parametrize("call, error, text", [
    (lambda c, s, b: kx.CaptureResultSnapshot_FramesGetByIndex(s, -1), OverflowError,
     "in method 'CaptureResultSnapshot_FramesGetByIndex', argument 2 of type 'size_t'"),
    (lambda c, s, b: kx.CaptureResultSnapshot_FramesGetByIndex(s, 1.0), TypeError,
     "in method 'CaptureResultSnapshot_FramesGetByIndex', argument 2 of type 'size_t'"),
    (lambda c, s, b: kx.CaptureResultSnapshot_PcapSave(s, None), TypeError,
     "in method 'CaptureResultSnapshot_PcapSave', argument 2 of type 'std::string'"),
    (lambda c, s, b: kx.CaptureResultSnapshot_PcapNanoSave(s, None), TypeError,
     "in method 'CaptureResultSnapshot_PcapNanoSave', argument 2 of type 'std::string'"),
    (lambda c, s, b: kx.CaptureResultSnapshot_PcapSave(s, 3), TypeError,
     "in method 'CaptureResultSnapshot_PcapSave', argument 2 of type 'std::string'"),
    (lambda c, s, b: kx.CaptureRawPacket_FilterSet(c, None), TypeError,
     "invalid null reference in method 'CaptureRawPacket_FilterSet', argument 2 of type 'std::string const &'"),
    (lambda c, s, b: kx.new_CapturedFrame(c, 1), TypeError, "new_CapturedFrame expected 3 arguments, got 2"),
    (lambda c, s, b: kx.new_CapturedFrame(c, 1, b, b), TypeError, "new_CapturedFrame expected 3 arguments, got 4"),
    (lambda c, s, b: kx.new_CapturedFrame(None, 1, b), TypeError,
     "invalid null reference in method 'new_CapturedFrame', argument 1 of type 'API::AbstractObject &'"),
    (lambda c, s, b: kx.new_CapturedFrame(b, 1, b), TypeError,
     "in method 'new_CapturedFrame', argument 1 of type 'API::AbstractObject &'"),
    (lambda c, s, b: kx.new_CapturedFrame(c, "1", b), TypeError,
     "in method 'new_CapturedFrame', argument 2 of type 'int64_t'"),
    (lambda c, s, b: kx.new_CapturedFrame(c, 2**63, b), OverflowError,
     "in method 'new_CapturedFrame', argument 2 of type 'int64_t'"),
    (lambda c, s, b: kx.new_CapturedFrame(c, 1, b"\x00\x01"), TypeError,
     f"in method 'new_CapturedFrame', argument 3 of type '{BYTES}'"),
    (lambda c, s, b: kx.new_CapturedFrame(c, 1, [0, 1]), TypeError,
     f"in method 'new_CapturedFrame', argument 3 of type '{BYTES}'"),
    (lambda c, s, b: kx.new_CapturedFrame(c, 1, s), TypeError,
     f"in method 'new_CapturedFrame', argument 3 of type '{BYTES}'"),
    (lambda c, s, b: kx.new_CapturedFrame(c, 1, None), TypeError,
     f"invalid null reference in method 'new_CapturedFrame', argument 3 of type '{BYTES}'"),
    (lambda c, s, b: kx.Capture_Start(None), TypeError,
     "invalid null reference in method 'Capture_Start', argument 1 of type 'API::Capture *'"),
    (lambda c, s, b: kx.Capture_ResultGet(s), TypeError,
     "in method 'Capture_ResultGet', argument 1 of type 'API::Capture *'"),
    (lambda c, s, b: kx.CaptureRawPacket_FilterGet(s), TypeError,
     "in method 'CaptureRawPacket_FilterGet', argument 1 of type 'API::CaptureRawPacket const *'"),
    (lambda c, s, b: kx.CaptureRawPacket_Start(s), TypeError,
     "in method 'CaptureRawPacket_Start', argument 1 of type 'API::CaptureRawPacket *'"),
    (lambda c, s, b: kx.CaptureResultSnapshot_Clear(c), TypeError,
     "in method 'CaptureResultSnapshot_Clear', argument 1 of type 'API::CaptureResultSnapshot *'"),
    (lambda c, s, b: kx.CaptureResultSnapshot_StateNameGet(c), TypeError,
     "in method 'CaptureResultSnapshot_StateNameGet', argument 1 of type 'API::CaptureResultSnapshot const *'"),
    (lambda c, s, b: kx.CapturedFrame_BufferGet(s), TypeError,
     "in method 'CapturedFrame_BufferGet', argument 1 of type 'API::CapturedFrame const *'"),
    (lambda c, s, b: kx.CapturedHTTPData_HttpBytesSave(c, "x"), TypeError,
     "in method 'CapturedHTTPData_HttpBytesSave', argument 1 of type 'API::CapturedHTTPData *'"),
    (lambda c, s, b: kx.CapturedHTTPData_HttpSizeGet(c), TypeError,
     "in method 'CapturedHTTPData_HttpSizeGet', argument 1 of type 'API::CapturedHTTPData const *'"),
])
def test_argument_errors(site, call, error, text):
    capture, _, _, ts = site
    snapshot = capture.ResultGet()
    before = len(ts.journal())
    with pytest.raises(error) as raised:
        call(capture, snapshot, kestrix.Buffer(60, 0))
    assert type(raised.value) is error and str(raised.value) == text
    assert len(ts.journal()) == before


def test_an_index_beyond_the_frames_held_is_a_config_error(site):
    capture, _, _, _ = site
    with pytest.raises(kestrix.ConfigError) as raised:
        capture.ResultGet().FramesGetByIndex(0)
    assert kx.KestrixAPIException_what(raised.value) == "Value outside of allowed range"


# ---- handles kept across a release ----

@pytest.mark.parametrize("release", ["clear", "start", "filter_set", "removed"])
def test_frames_held_across_a_release_raise_reference_error(site, release):
    capture, sender, receiver, _ = site
    capture.Start()
    send(sender, 2)
    snapshot = capture.ResultGet()
    frames = snapshot.FramesGet()
    frame = snapshot.FramesGetByIndex(0)
    own = frame.BufferGet()
    assert (frame.LengthGet(), len(frames), own[0]) == (60, 2, 0x22)
    if release == "clear":
        snapshot.Clear()
    elif release == "start":
        capture.Start()
    elif release == "filter_set":
        capture.FilterSet("len >= 61")
    else:
        receiver.RxCaptureBasicRemove(capture)
    cases = [
        (frame.BytesGet, "in method 'CapturedFrame_BytesGet', argument 1: "
                         "the CapturedFrame object behind this handle no longer exists"),
        (lambda: frames[0], "the list element's object no longer exists"),
        (lambda: own[0], "in method 'Buffer___getitem__', argument 1: "
                         "the Buffer object behind this handle no longer exists"),
    ]
    if release == "removed":
        cases += [
            (snapshot.FramesGet, "in method 'CaptureResultSnapshot_FramesGet', argument 1: "
                                 "the CaptureResultSnapshot object behind this handle no longer exists"),
            (capture.FilterGet, "in method 'CaptureRawPacket_FilterGet', argument 1: "
                                "the CaptureRawPacket object behind this handle no longer exists"),
        ]
    for call, text in cases:
        with pytest.raises(ReferenceError) as raised:
            call()
        assert str(raised.value) == text
    if release == "removed":
        assert len(receiver.RxCaptureBasicGet()) == 0
    else:
        assert len(snapshot.FramesGet()) == 0
        send(sender, 2)
        snapshot.Refresh()
        assert [f.LengthGet() for f in snapshot.FramesGet()] == ([61] if release == "filter_set" else [60, 61])


# ---- captured HTTP data ----

def test_captured_http_bytes_come_back_unchanged(http_get, tmp_path):
    client, _, ts, _ = http_get
    client.CaptureEnable(True)
    run_http_request(client)
    data = client.CaptureGet()
    # The simulated server's 180-byte header, then payload byte i = i % 256 (not UTF-8 from 0x80 on).
    header = b"HTTP/1.1 200 OK\r\nServer: kestrix-testserver\r\nContent-Type: application/octet-stream\r\nX-Padding: "
    header += b"x" * (176 - len(header)) + b"\r\n\r\n"
    payload = bytes(i % 256 for i in range(4000))
    text = data.HttpBytesGet()
    raw = text.encode("utf-8", "surrogateescape")
    assert data.HttpSizeGet() == 180 + 4000
    assert raw == header + payload
    # Each byte from 0x80 on is one lone surrogate (ascii(): the failure report must be UTF-8).
    assert ascii(text[-4000 + 128:-4000 + 256]) == ascii("".join(chr(0xdc00 + b) for b in range(128, 256)))
    target = tmp_path / "page.http"
    data.HttpBytesSave(str(target))
    assert target.read_bytes() == raw
    with pytest.raises(kestrix.ConfigError):
        data.HttpBytesSave(str(tmp_path / "missing" / "page.http"))
    with pytest.raises(kestrix.ConfigError) as raised:
        data.HttpBytesSave(str(tmp_path / "cut") + "\0.http")
    assert kx.KestrixAPIException_what(raised.value) == "Invalid argument: File name with a NUL character"
    assert not (tmp_path / "cut").exists()
    assert len(ts.journal("HTTP.Client.GetCapture")) == 1

    fresh = client.CaptureGet()
    assert fresh.HttpSizeGet() == 4180
    for release, held in [(None, data), (client.CaptureClear, fresh)]:
        if release:
            release()
        with pytest.raises(ReferenceError) as raised:
            held.HttpBytesGet()
        assert str(raised.value) == ("in method 'CapturedHTTPData_HttpBytesGet', argument 1: "
                                     "the CapturedHTTPData object behind this handle no longer exists")


# ---- documentation ----

CAPTURE_CLASSES = ["Capture", "CaptureRawPacket", "CaptureResultSnapshot", "CapturedFrame", "CapturedHTTPData",
                   "PacketDump"]


def test_every_documented_capture_function_has_a_one_line_example():
    check_examples(kx, CAPTURE_CLASSES, 38, {
        "Capture_Start": None, "Capture_Stop": None, "Capture_FileNameRemoteGet": None, "Capture_ResultGet": None,
        "CapturedFrame_init": None})
    assert kx.new_CapturedFrame.__doc__ is None


CAPTURE_DOCS = dict([
    ("CaptureResultSnapshot_CaptureDurationGet",
     "\n\nReturns how long the capture has been active, in nanoseconds.\n\n"
     "Example::\n\n    duration = snapshot.CaptureDurationGet()\n\n"
     ":rtype: int\n:raises DomainError: when the counter is unavailable\n"),
    ("CaptureResultSnapshot_ErrorCountGet",
     "\n\nReturns the number of frames captured with an incorrect CRC.\n\n"
     "Example::\n\n    n = snapshot.ErrorCountGet()\n\n"
     ":rtype: int\n:raises DomainError: when the counter is unavailable\n"),
    ("CapturedFrame_TimestampGet",
     "\n\nReturns when the server captured the frame, in nanoseconds since the epoch.\n\n"
     "Example::\n\n    t = frame.TimestampGet()\n\n:rtype: int\n"),
    ("CapturedFrame_LengthGet",
     "\n\nReturns the frame length in bytes, without CRC.\n\nExample::\n\n    n = frame.LengthGet()\n\n:rtype: int\n"),
    ("CapturedHTTPData_HttpSizeGet",
     "\n\nReturns the number of captured bytes, header and payload. It reads the locally cached copy that "
     "HTTPClient.CaptureGet fetched, which raises UnsupportedFeature when the server does not support HTTP client "
     "captures.\n\nExample::\n\n    n = data.HttpSizeGet()\n\n:rtype: int\n"),
    ("CaptureRawPacket_FilterSet",
     "\n\nSets the capture's BPF filter. A new filter resets the counters and invalidates the earlier history: the "
     "frames downloaded are dropped, and frame objects obtained before become unusable.\n\n"
     "Example::\n\n    capture.FilterSet('udp and dst port 9000')\n\n"
     ":param filter: a BPF filter text; the empty text matches every frame\n:type filter: str\n"
     ":raises ConfigError: when the filter is invalid\n"),
    ("CaptureRawPacket_Start",
     "\n\nStarts capturing on the server; raises nothing while the capture runs. The frames the snapshot downloaded "
     "are dropped, and frame objects obtained before become unusable.\n\nExample::\n\n    capture.Start()\n"),
    ("CaptureRawPacket_Stop",
     "\n\nStops capturing on the server; raises nothing while the capture is stopped. The frames downloaded stay."
     "\n\nExample::\n\n    capture.Stop()\n"),
])


@pytest.mark.parametrize("function", CAPTURE_DOCS)
def test_capture_documentation(function):
    assert getattr(kx, function).__doc__ == CAPTURE_DOCS[function]


# A child script that refreshes a capture whose server reports 10^12 frames
# and answers each chunk at once with one frame. It takes Python's own
# Ctrl-C handler even when the tests run with SIGINT ignored.
ENDLESS_CHILD = """
    import signal
    signal.signal(signal.SIGINT, signal.default_int_handler)
    from kestrixll import kestrix
    root = kestrix.KX()
    capture = root.ServerAdd({host!r}, {port}).PortCreate("trunk-1-1").RxCaptureBasicAdd()
    print("refreshing", flush=True)
    try:
        capture.ResultGet()
    except KeyboardInterrupt:
        print("interrupted", flush=True)
    else:
        print("returned", flush=True)
    """
ENDLESS_REPLIES = {
    "Capture.GetStatus": {"payload": {"LIST": [{"INT32": [100]}, {"INT64": [10**12]}]}},
    "Capture.GetFrames": {"payload": {"LIST": [{"INT64": [50]},
                                               {"LIST": [{"LIST": [{"INT64": [51]}, {"STRING": ["x" * 60]}]}]}]}},
}


def test_ctrl_c_ends_a_refresh_of_fast_replies(testserver_factory, tmp_path):
    ts = testserver_factory(scenario={"replies": ENDLESS_REPLIES})
    script = tmp_path / "endless.py"
    script.write_text(textwrap.dedent(ENDLESS_CHILD.format(host=ts.host, port=ts.port)))
    process = subprocess.Popen([sys.executable, str(script)], env=script_env(),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    out, err = LineReader(process.stdout, 60), LineReader(process.stderr, 60)
    try:
        assert out.next() == "refreshing", err.rest()
        ts.wait_journal("Capture.GetFrames", 20)
        process.send_signal(signal.SIGINT)
        assert out.next() == "interrupted", err.rest()
        assert process.wait(timeout=60) == 0, err.rest()
    finally:
        process.kill()
        process.wait()
