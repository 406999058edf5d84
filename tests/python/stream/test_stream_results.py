"""What streams and frames transmitted, from a script: snapshots, histories
and samples, the runtime status, their flat functions, batched refreshes and
the handles a script keeps after the objects behind them were released,
against the simulated server."""

import pytest

import _kestrix as kx
from kestrixll import kestrix


@pytest.fixture
def setup(root, testserver_factory):
    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)
    return server.PortCreate("trunk-1-1"), root, server, ts


def sent_stream(port):
    """Two frames of 60 and 100 bytes; the five frames sent at once."""
    stream = port.TxStreamAdd()
    stream.FrameAdd().BytesSet("11" * 60)
    stream.FrameAdd().BytesSet("22" * 100)
    stream.NumberOfFramesSet(5)
    stream.InterFrameGapSet(0)
    stream.Start()
    return stream


def first_ids(entry):
    (kind, items), = entry["args"]["LIST"][0].items()
    return items


def test_snapshots_count_what_was_sent(setup):
    port, _, _, ts = setup
    stream = sent_stream(port)
    first, second = stream.FrameGet()
    snapshot = stream.ResultGet()
    assert stream.ResultGet().this == snapshot.this
    assert len(ts.journal("Stream.GetCounters")) == 1
    rows = [(snapshot, 5, 380, 60, 100), (first.ResultGet(), 3, 180, 60, 60), (second.ResultGet(), 2, 200, 100, 100)]
    assert [(r.PacketCountGet(), r.ByteCountGet(), r.FramesizeMinimumGet(), r.FramesizeMaximumGet())
            for r, *_ in rows] == [tuple(expected) for _, *expected in rows]
    assert snapshot.IntervalDurationGet() == 1000000000
    assert snapshot.TimestampGet() == snapshot.RefreshTimestampGet()
    assert first.ResultGet().TimestampFirstGet() == snapshot.TimestampFirstGet() <= snapshot.TimestampLastGet()


@pytest.mark.parametrize("getter, name", [
    ("TimestampFirstGet", "TimestampFirst"), ("TimestampLastGet", "TimestampLast"),
    ("FramesizeMinimumGet", "FramesizeMinimum"), ("FramesizeMaximumGet", "FramesizeMaximum"),
])
def test_counters_of_nothing_sent_are_domain_errors(setup, getter, name):
    port, _, _, _ = setup
    stream = port.TxStreamAdd()
    for result in (stream.ResultGet(), stream.FrameAdd().ResultGet()):
        assert result.PacketCountGet() == 0
        with pytest.raises(kestrix.DomainError) as error:
            getattr(result, getter)()
        assert str(error.value) == "The counter %s is unavailable" % name


def test_history_and_its_samples(setup):
    port, _, _, ts = setup
    stream = sent_stream(port)
    history = stream.ResultHistoryGet()
    assert stream.ResultHistoryGet().this == history.this
    n = history.CumulativeLengthGet()
    assert n >= 1 and history.IntervalLengthGet() == n
    samples = history.CumulativeGet()
    assert type(samples) is tuple and [type(s) for s in samples] == [kestrix.StreamResultData] * n
    newest = history.CumulativeLatestGet()
    assert newest.PacketCountGet() == 5 and newest.ByteCountGet() == 380
    assert history.CumulativeGetByTime(newest.TimestampGet()).this == newest.this
    assert history.CumulativeGetByIndex(n - 1).this == newest.this
    assert newest.IntervalDurationGet() == 1000000000
    with pytest.raises(kestrix.ConfigError):
        history.IntervalGetByIndex(n)
    assert history.SamplingIntervalDurationGet() == history.SamplingIntervalDurationGet() == 1000000000
    assert len(ts.journal("Stream.GetIntervalDuration")) == 1
    history.SamplingBufferLengthSet(5)
    assert history.SamplingBufferLengthGet() == 5
    assert len(ts.journal("Stream.GetIntervalBufferLength")) == 0
    history.Clear()
    assert history.IntervalGet() == () and history.CumulativeGet() == ()
    with pytest.raises(kestrix.ConfigError):
        history.IntervalLatestGet()
    frame_history = stream.FrameGet()[0].ResultHistoryGet()
    assert type(frame_history.CumulativeLatestGet()) is kestrix.FrameResultData
    assert frame_history.CumulativeLatestGet().PacketCountGet() == 3


@pytest.mark.parametrize("function, args, error, text", [
    ("FrameResultHistory_IntervalGetByTime", ("x",), TypeError,
     "in method 'FrameResultHistory_IntervalGetByTime', argument 2 of type 'std::int64_t'"),
    ("FrameResultHistory_IntervalGetByTime", (2 ** 64,), OverflowError,
     "in method 'FrameResultHistory_IntervalGetByTime', argument 2 of type 'std::int64_t'"),
    ("StreamResultHistory_IntervalGetByIndex", (-1,), OverflowError,
     "in method 'StreamResultHistory_IntervalGetByIndex', argument 2 of type 'size_t'"),
    ("StreamResultHistory_SamplingIntervalDurationSet", ("x",), TypeError,
     "in method 'StreamResultHistory_SamplingIntervalDurationSet', argument 2 of type 'int64_t'"),
    ("StreamResultHistory_SamplingBufferLengthSet", (), TypeError,
     "StreamResultHistory_SamplingBufferLengthSet expected 2 arguments, got 1"),
])
def test_history_argument_errors(setup, function, args, error, text):
    port, _, _, _ = setup
    stream = port.TxStreamAdd()
    frame = stream.FrameAdd()
    history = (frame if function.startswith("Frame") else stream).ResultHistoryGet()
    with pytest.raises(error) as raised:
        getattr(kx, function)(history.this, *args)
    assert type(raised.value) is error and str(raised.value) == text


def test_wrong_instance_names_the_declared_type(setup):
    port, _, _, _ = setup
    stream = port.TxStreamAdd()
    with pytest.raises(TypeError) as error:
        kx.FrameResultHistory_RefreshTimestampGet(stream.ResultGet().this)
    assert str(error.value) == (
        "in method 'FrameResultHistory_RefreshTimestampGet', argument 1 of type 'API::FrameResultHistory const *'")
    with pytest.raises(TypeError) as error:
        kx.StreamResultHistory_Clear(stream.this)
    assert str(error.value) == "in method 'StreamResultHistory_Clear', argument 1 of type 'API::StreamResultHistory *'"


# Handles a script keeps after the objects behind them were released raise
# ReferenceError instead of reading freed memory.
@pytest.mark.parametrize("release", ["history_clear", "interval_set", "result_clear", "stream_removed"])
def test_results_held_across_a_release_raise_reference_error(setup, release):
    port, _, _, _ = setup
    stream = sent_stream(port)
    history = stream.ResultHistoryGet()
    sample = history.CumulativeLatestGet()
    snapshot = stream.ResultGet()
    frame_snapshot = stream.FrameGet()[0].ResultGet()
    status = stream.StatusGet()
    assert sample.PacketCountGet() == 5
    if release == "history_clear":
        history.Clear()
    elif release == "interval_set":
        history.SamplingIntervalDurationSet(500000000)
    elif release == "result_clear":
        stream.ResultClear()
    else:
        port.TxStreamRemove(stream)
    with pytest.raises(ReferenceError):
        sample.PacketCountGet()
    if release == "stream_removed":
        for call in (snapshot.PacketCountGet, history.IntervalLengthGet, frame_snapshot.ByteCountGet,
                     status.StatusGet):
            with pytest.raises(ReferenceError):
                call()
    else:
        history.Refresh()
        assert history.CumulativeLatestGet().TimestampGet() > 0


def test_runtime_status(setup):
    port, _, _, ts = setup
    stream = port.TxStreamAdd()
    stream.FrameAdd()
    stream.NumberOfFramesSet(-1)
    status = stream.StatusGet()
    assert status.StatusGet() == kx.StreamRuntimeStatus_transmit_status_INACTIVE
    stream.Start()
    status.Refresh()
    assert (status.StatusGet(), status.ErrorStatusGet(), status.ErrorSourceGet()) == (
        kx.StreamRuntimeStatus_transmit_status_ACTIVE, kx.StreamRuntimeStatus_transmit_error_status_NONE,
        kx.StreamRuntimeStatus_transmit_error_source_NONE)
    assert status.RefreshTimestampGet() > 0
    assert len(ts.journal("Stream.GetRuntimeStatus")) == 2
    assert [kx.ConvertRuntimeTransmitStatus(v) for v in (-1, 0, 1)] == ["UnknownTransmitStatus", "Inactive", "Active"]
    assert [kx.ConvertRuntimeTransmitErrorSource(v) for v in (1, 3)] == ["Interface", "TxUser"]
    stream.Stop()


@pytest.mark.parametrize("offered", [True, False])
def test_batched_refresh_through_the_root(root, testserver_factory, offered):
    commands = ["Stream.GetCounters", "Stream.GetHistoryCounters", "Stream.GetRuntimeStatus",
                "Frame.GetCumulativeSnapshot", "Frame.GetHistoryCounters"]
    scenario = None if offered else {"remove_commands": [c + "/Batch" for c in commands]}
    ts = testserver_factory(scenario)
    port = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1")
    results = kestrix.AbstractRefreshableResultList()
    streams = [port.TxStreamAdd() for _ in range(3)]
    for stream in streams:
        frame = stream.FrameAdd()
        for result in (stream.ResultGet(), stream.ResultHistoryGet(), stream.StatusGet(), frame.ResultGet(),
                       frame.ResultHistoryGet()):
            results.append(result)
    root.ResultsRefresh(results)
    for command in commands:
        batches = ts.journal(command + "/Batch")
        singles = ts.journal(command)
        if offered:
            assert (len(batches), len(singles)) == (1, 3), command
            assert len(first_ids(batches[0])) == 3
            assert first_ids(batches[0]) == [first_ids(s)[0] for s in singles]
        else:
            assert (len(batches), len(singles)) == (0, 6), command
            assert [first_ids(s) for s in singles[3:]] == [first_ids(s) for s in singles[:3]]


def test_size_modifier_counts_per_frame_size(setup):
    port, _, _, ts = setup
    stream = sent_stream(port)
    first = stream.FrameGet()[0]
    modifier = first.ModifierSizeRandomSet()
    sizes = modifier.ResultGet()
    assert modifier.ResultGet().this == sizes.this
    assert len(ts.journal("Frame.GetFrameSizeModifierResult")) == 1
    assert (sizes.PacketCountGet(), sizes.PacketCountGet(60), sizes.PacketCountGet(100)) == (3, 3, 0)
    first.ResultClear()
    assert (sizes.RefreshTimestampGet(), sizes.PacketCountGet(60)) == (0, 0)
    with pytest.raises(TypeError) as wrong:
        kx.FrameSizeModifierResultSnapshot_PacketCountGet(sizes.this, "60")
    assert str(wrong.value) == (
        "Wrong number or type of arguments for overloaded function 'FrameSizeModifierResultSnapshot_PacketCountGet'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    API::FrameSizeModifierResultSnapshot::PacketCountGet() const\n"
        "    API::FrameSizeModifierResultSnapshot::PacketCountGet(int32_t) const\n")


def test_size_modifier_result_description(root, testserver_factory):
    record = {"LIST": [{"INT64": [3000000000]},
                       {"LIST": [{"INT32": [100, 160, 170, 120, 110]},
                                 {"INT64": [7, 4294967297, 2000, 1000000000, 2048]}]},
                       {"LIST": [{"INT32": [60]}, {"INT64": [7]}]}]}
    ts = testserver_factory({"replies": {"Frame.GetFrameSizeModifierResult": [{"payload": record}]}})
    port = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1")
    sizes = port.TxStreamAdd().FrameAdd().ModifierSizeGrowingSet().ResultGet()
    assert sizes.DescriptionGet() == (
        "FrameSizeModifierResult: {\n"
        "  ByteCount: 2.00 KiB\n"
        "  Framesize.Maximum: 1 B\n"
        "  Framesize.Minimum: (unavailable)\n"
        "  Interval.Duration: 2.00us\n"
        "  PacketCount: 7\n"
        "  Refresh.Timestamp: 3.00s\n"
        "  Timestamp: 1.00s\n"
        "  Timestamp.First: (unavailable)\n"
        "  Timestamp.Last: (unavailable)\n"
        "}\n")
