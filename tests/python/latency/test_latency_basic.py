"""The basic latency receiver from a script: its command sequences, the
filter and tag functions of the receiver bases on it, the latencies of what
streams sent, its snapshot, history and samples, batched refreshes, argument
errors and the handles a script keeps after the objects behind them were
released, against the simulated server."""

import pytest

import _kestrix as kx
from kestrixll import kestrix


@pytest.fixture
def setup(root, testserver_factory):
    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)
    return server.PortCreate("trunk-1-1"), root, ts


def sent_stream(port):
    """Two frames of 60 and 100 bytes, the first with its time tag; the five
    frames sent at once (frames 0, 2, 4 valid, latencies 10, 12, 14 us)."""
    stream = port.TxStreamAdd()
    tagged = stream.FrameAdd()
    tagged.BytesSet("11" * 60)
    tagged.FrameTagTimeGet().Enable(True)
    stream.FrameAdd().BytesSet("22" * 100)
    stream.NumberOfFramesSet(5)
    stream.InterFrameGapSet(0)
    stream.Start()
    return stream


def requests(ts, since):
    return [(e["command"], e["args"]["LIST"]) for e in ts.journal()[since:]]


def test_add_get_remove_and_the_command_sequence(setup):
    port, _, ts = setup
    mark = len(ts.journal())
    rx = port.RxLatencyBasicAdd()
    assert type(rx) is kestrix.LatencyBasic
    assert isinstance(rx, kestrix.Latency) and isinstance(rx, kestrix.TaggedRx) and isinstance(rx, kestrix.Rx)
    sent = requests(ts, mark)
    assert [c for c, _ in sent] == ["Latency.Basic.Create", "Latency.Basic.SetFilter", "Latency.Basic.ClearCounters"]
    receiver_id = sent[1][1][0]
    assert sent[1][1] == [receiver_id, {"STRING": [""]}]
    assert sent[2][1] == [receiver_id]
    assert rx.FilterGet() == "" and kx.Rx_FilterGet(rx.this) == ""
    listed = port.RxLatencyBasicGet()
    assert type(listed) is kestrix.LatencyBasicList and len(listed) == 1 and listed[0].this == rx.this
    assert rx.DescriptionGet() == "LatencyBasic: {\n  Filter: (empty)\n}\n"

    snapshot = rx.ResultGet()
    port.RxLatencyBasicRemove(rx)
    assert ts.wait_journal("Latency.Basic.Destroy")[0]["args"]["LIST"] == [receiver_id]
    assert len(port.RxLatencyBasicGet()) == 0
    for call in (rx.FilterGet, snapshot.RefreshTimestampGet):
        with pytest.raises(ReferenceError):
            call()


def test_filter_through_the_receiver_and_the_rx_base(setup):
    port, _, ts = setup
    rx = port.RxLatencyBasicAdd()
    snapshot = rx.ResultGet()
    mark = len(ts.journal())
    rx.FilterSet("udp port 5000")
    kx.Rx_FilterSet(rx.this, "udp port 5000")
    assert [c for c, _ in requests(ts, mark)] == ["Latency.Basic.SetFilter", "Latency.Basic.ClearCounters"] * 2
    assert kx.Rx_FilterGet(rx.this) == rx.FilterGet() == "udp port 5000"
    assert snapshot.RefreshTimestampGet() == 0
    with pytest.raises(kestrix.ConfigError) as error:
        rx.FilterSet("(udp")
    assert str(error.value) == "Bad filter: Invalid filter: (udp"
    assert rx.FilterGet() == "udp port 5000"


@pytest.mark.parametrize("value, error, text", [
    (b"udp", TypeError, "in method 'LatencyBasic_FilterSet', argument 2 of type 'std::string const &'"),
    (None, TypeError, "invalid null reference in method 'LatencyBasic_FilterSet', argument 2 of type "
                      "'std::string const &'"),
])
def test_filter_argument_errors_send_nothing(setup, value, error, text):
    port, _, ts = setup
    rx = port.RxLatencyBasicAdd()
    mark = len(ts.journal())
    with pytest.raises(error) as raised:
        kx.LatencyBasic_FilterSet(rx.this, value)
    assert str(raised.value) == text
    assert requests(ts, mark) == []


def test_frame_tag_functions_of_the_tagged_base(setup):
    port, _, ts = setup
    rx = port.RxLatencyBasicAdd()
    tag = kx.TaggedRx_FrameTagGet(rx.this)
    assert type(tag) is kestrix.FrameTagRx
    mark = len(ts.journal())
    kx.TaggedRx_FrameTagDefaultSet(rx.this)
    assert [c for c, _ in requests(ts, mark)] == [
        "Latency.Basic.SetDefaultTagFormat", "Latency.Basic.SetDefaultTagMetrics", "Latency.Basic.SetDefaultTagPosition"]
    sent = port.TxStreamAdd().FrameAdd().FrameTagTimeGet()
    sent.PositionSet(24)
    kx.TaggedRx_FrameTagSet(rx.this, sent.this)
    assert tag.PositionGet() == 24
    assert ts.journal("Latency.Basic.SetTagPosition")[-1]["args"]["LIST"][1] == {"INT32": [24]}
    sequence = port.TxStreamAdd().FrameAdd().FrameTagSequenceGet()
    with pytest.raises(kestrix.ConfigError) as error:
        rx.FrameTagSet(sequence)
    assert str(error.value) == "Invalid argument: FrameTag is of incorrect Type"


def test_latencies_of_what_the_streams_sent(setup):
    port, _, ts = setup
    rx = port.RxLatencyBasicAdd()
    sent_stream(port)
    snapshot = rx.ResultGet()
    assert rx.ResultGet().this == snapshot.this
    assert len(ts.journal("Latency.Basic.GetCounters")) == 1
    assert type(snapshot) is kestrix.LatencyBasicResultSnapshot
    counts = (snapshot.PacketCountGet(), snapshot.PacketCountValidGet(), snapshot.PacketCountInvalidGet(),
              snapshot.ByteCountGet(), snapshot.FramesizeMinimumGet(), snapshot.FramesizeMaximumGet())
    assert counts == (5, 3, 2, 380, 60, 100)
    latencies = (snapshot.LatencyMinimumGet(), snapshot.LatencyAverageGet(), snapshot.LatencyMaximumGet(),
                 snapshot.JitterGet())
    assert latencies == (10000, 12000, 14000, 1632)
    assert snapshot.IntervalDurationGet() == 1000000000
    assert snapshot.TimestampGet() == snapshot.RefreshTimestampGet()

    rx.ResultClear()
    with pytest.raises(kestrix.DomainError) as error:
        snapshot.LatencyMinimumGet()
    assert str(error.value) == "The counter MinimumLatency is unavailable"
    snapshot.Refresh()
    assert snapshot.PacketCountGet() == 0
    with pytest.raises(kestrix.DomainError) as error:
        snapshot.JitterGet()
    assert str(error.value) == "The counter Jitter is unavailable"


def test_history_samples_and_their_release(setup):
    port, _, ts = setup
    rx = port.RxLatencyBasicAdd()
    sent_stream(port)
    history = rx.ResultHistoryGet()
    assert rx.ResultHistoryGet().this == history.this
    samples = history.CumulativeGet()
    n = history.CumulativeLengthGet()
    assert type(samples) is tuple and [type(s) for s in samples] == [kestrix.LatencyBasicResultData] * n
    newest = history.CumulativeLatestGet()
    assert (newest.PacketCountGet(), newest.PacketCountValidGet(), newest.LatencyMaximumGet()) == (5, 3, 14000)
    assert history.CumulativeGetByTime(newest.TimestampGet()).this == newest.this
    assert history.CumulativeGetByIndex(n - 1).this == newest.this
    assert newest.IntervalDurationGet() == 1000000000
    with pytest.raises(kestrix.ConfigError) as error:
        history.IntervalGetByIndex(n)
    assert str(error.value) == "Value outside of allowed range"
    assert history.SamplingIntervalDurationGet() == history.SamplingIntervalDurationGet() == 1000000000
    assert len(ts.journal("Latency.Basic.GetIntervalDuration")) == 1

    history.SamplingIntervalDurationSet(500000000)
    assert history.CumulativeGet() == () and history.IntervalGet() == ()
    with pytest.raises(ReferenceError):
        newest.PacketCountGet()
    history.Refresh()
    held = history.CumulativeLatestGet()
    rx.ResultClear()
    with pytest.raises(ReferenceError):
        held.PacketCountGet()
    history.Refresh()
    held = history.CumulativeLatestGet()
    history.Clear()
    with pytest.raises(ReferenceError):
        held.TimestampGet()


@pytest.mark.parametrize("function, args, error, text", [
    ("LatencyBasicResultHistory_IntervalGetByTime", ("x",), TypeError,
     "in method 'LatencyBasicResultHistory_IntervalGetByTime', argument 2 of type 'std::int64_t'"),
    ("LatencyBasicResultHistory_CumulativeGetByTime", (2 ** 63,), OverflowError,
     "in method 'LatencyBasicResultHistory_CumulativeGetByTime', argument 2 of type 'std::int64_t'"),
    ("LatencyBasicResultHistory_IntervalGetByIndex", (-1,), OverflowError,
     "in method 'LatencyBasicResultHistory_IntervalGetByIndex', argument 2 of type 'std::size_t'"),
    ("LatencyBasicResultHistory_SamplingIntervalDurationSet", (1.5,), TypeError,
     "in method 'LatencyBasicResultHistory_SamplingIntervalDurationSet', argument 2 of type 'int64_t'"),
    ("LatencyBasicResultHistory_SamplingBufferLengthSet", (), TypeError,
     "LatencyBasicResultHistory_SamplingBufferLengthSet expected 2 arguments, got 1"),
])
def test_history_argument_errors(setup, function, args, error, text):
    port, _, _ = setup
    history = port.RxLatencyBasicAdd().ResultHistoryGet()
    with pytest.raises(error) as raised:
        getattr(kx, function)(history.this, *args)
    assert type(raised.value) is error and str(raised.value) == text


def test_wrong_instance_names_the_declared_type(setup):
    port, _, _ = setup
    rx = port.RxLatencyBasicAdd()
    with pytest.raises(TypeError) as error:
        kx.LatencyBasicResultSnapshot_JitterGet(rx.this)
    assert str(error.value) == (
        "in method 'LatencyBasicResultSnapshot_JitterGet', argument 1 of type 'API::LatencyBasicResultSnapshot const *'")
    with pytest.raises(TypeError) as error:
        kx.LatencyBasic_ResultClear(rx.ResultGet().this)
    assert str(error.value) == "in method 'LatencyBasic_ResultClear', argument 1 of type 'API::LatencyBasic *'"


def test_snapshot_description_shows_unavailable_counters(root, testserver_factory):
    record = {"LIST": [{"INT64": [3000000000]},
                       {"LIST": [{"INT32": [100, 210, 110, 120, 160]}, {"INT64": [10, 3, 2048, 1000000000, 4294967297]}]}]}
    ts = testserver_factory({"replies": {"Latency.Basic.GetCounters": {"payload": record}}})
    snapshot = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1").RxLatencyBasicAdd().ResultGet()
    assert snapshot.FramesizeMaximumGet() == 1
    assert snapshot.DescriptionGet() == (
        "LatencyBasicResultSnapshot: {\n"
        "  ByteCount: 2.00 KiB\n"
        "  Framesize.Maximum: 1 B\n"
        "  Framesize.Minimum: (unavailable)\n"
        "  Interval.Duration: (unavailable)\n"
        "  Jitter: (unavailable)\n"
        "  Latency.Average: (unavailable)\n"
        "  Latency.Maximum: (unavailable)\n"
        "  Latency.Minimum: (unavailable)\n"
        "  PacketCount: 10\n"
        "  PacketCount.Invalid: 3\n"
        "  PacketCount.Valid: 7\n"
        "  Refresh.Timestamp: 3.00s\n"
        "  Timestamp: 1.00s\n"
        "  Timestamp.First: (unavailable)\n"
        "  Timestamp.Last: (unavailable)\n"
        "}\n")


@pytest.mark.parametrize("offered", [True, False])
def test_batched_refresh_through_the_root(root, testserver_factory, offered):
    commands = ["Latency.Basic.GetCounters", "Latency.Basic.GetHistoryCounters"]
    ts = testserver_factory(None if offered else {"remove_commands": [c + "/Batch" for c in commands]})
    port = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1")
    results = kestrix.AbstractRefreshableResultList()
    for _ in range(3):
        rx = port.RxLatencyBasicAdd()
        results.append(rx.ResultGet())
        results.append(rx.ResultHistoryGet())
    root.ResultsRefresh(results)
    for command in commands:
        batches = ts.journal(command + "/Batch")
        singles = ts.journal(command)
        if offered:
            assert (len(batches), len(singles)) == (1, 3), command
            (ids,) = batches[0]["args"]["LIST"][0].values()
            assert ids == [s["args"]["LIST"][0]["INT64"][0] for s in singles]
        else:
            assert (len(batches), len(singles)) == (0, 6), command
