"""The latency distribution from a script: creation with its range, the
range and bucket settings, a new snapshot per ResultGet (the previous one
raising ReferenceError), bucket counts of what streams sent, the history
with its completed intervals, the receiver's own FrameTagSet, argument
errors and batched refreshes, against the simulated server."""

import pytest

import _kestrix as kx
from conftest import check_examples
from kestrixll import kestrix


@pytest.fixture
def setup(root, testserver_factory):
    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)
    return server.PortCreate("trunk-1-1"), root, ts


def sent_stream(port):
    """Frames 0, 2, 4 carry the time tag (latencies 10, 12, 14 us)."""
    stream = port.TxStreamAdd()
    tagged = stream.FrameAdd()
    tagged.BytesSet("11" * 60)
    tagged.FrameTagTimeGet().Enable(True)
    stream.FrameAdd().BytesSet("22" * 100)
    stream.NumberOfFramesSet(5)
    stream.InterFrameGapSet(0)
    stream.Start()
    return stream


def test_add_reads_the_range_and_remove_destroys(setup):
    port, _, ts = setup
    mark = len(ts.journal())
    rx = port.RxLatencyDistributionAdd()
    assert type(rx) is kestrix.LatencyDistribution and isinstance(rx, kestrix.TaggedRx)
    assert [e["command"] for e in ts.journal()[mark:]] == [
        "Latency.Tracker.Create", "Latency.Tracker.GetRange", "Latency.Tracker.SetFilter"]
    pair = rx.RangeGet()
    assert type(pair) is kestrix.Int64Pair and (pair.first_get(), pair.second_get()) == (0, 1000000000)
    pair.first_set(7)
    assert rx.RangeMinimumGet() == 0 and rx.RangeGet().first_get() == 0
    assert kx.Rx_FilterGet(rx.this) == ""
    listed = port.RxLatencyDistributionGet()
    assert type(listed) is kestrix.LatencyDistributionList and [r.this for r in listed] == [rx.this]
    history = rx.ResultHistoryGet()
    port.RxLatencyDistributionRemove(rx)
    assert len(ts.wait_journal("Latency.Tracker.Destroy")) == 1
    for call in (rx.RangeMinimumGet, history.IntervalLengthGet):
        with pytest.raises(ReferenceError):
            call()


def test_failed_range_query_destroys_the_new_receiver(root, testserver_factory):
    ts = testserver_factory({"replies": {"Latency.Tracker.GetRange": {"error": "InvalidConfig", "message": "x"}}})
    port = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1")
    with pytest.raises(kestrix.ConfigError) as error:
        port.RxLatencyDistributionAdd()
    assert str(error.value) == "Invalid config: x"
    destroyed = ts.wait_journal("Latency.Tracker.Destroy")
    assert destroyed[0]["args"] == ts.journal("Latency.Tracker.GetRange")[0]["args"]
    assert len(port.RxLatencyDistributionGet()) == 0


@pytest.mark.parametrize("minimum, maximum, refused, width, count", [
    (0, 1500, None, 2, 750),
    (100, 600, None, 1, 500),
    (5, 5, "Invalid config: 5", 1000000, 1000),
    (10, 0, "Invalid config: 0", 1000000, 1000),
])
def test_range_and_buckets(setup, minimum, maximum, refused, width, count):
    port, _, ts = setup
    rx = port.RxLatencyDistributionAdd()
    if refused:
        with pytest.raises(kestrix.ConfigError) as error:
            rx.RangeSet(minimum, maximum)
        assert str(error.value) == refused
        expected = (0, 1000000000)
    else:
        rx.RangeSet(minimum, maximum)
        expected = (minimum, maximum)
    assert ts.journal("Latency.Tracker.SetRange")[0]["args"]["LIST"][1:] == [{"INT64": [minimum]},
                                                                            {"INT64": [maximum]}]
    assert (rx.RangeMinimumGet(), rx.RangeMaximumGet()) == expected
    assert (rx.BucketWidthGet(), rx.BucketCountGet()) == (width, count)


@pytest.mark.parametrize("args, error, text", [
    ((5,), TypeError, "LatencyDistribution_RangeSet expected 3 arguments, got 2"),
    ((1.5, 10), TypeError, "in method 'LatencyDistribution_RangeSet', argument 2 of type 'int64_t'"),
    ((1, "x"), TypeError, "in method 'LatencyDistribution_RangeSet', argument 3 of type 'int64_t'"),
    ((2 ** 63, 10), OverflowError, "in method 'LatencyDistribution_RangeSet', argument 2 of type 'int64_t'"),
])
def test_range_argument_errors_send_nothing(setup, args, error, text):
    port, _, ts = setup
    rx = port.RxLatencyDistributionAdd()
    with pytest.raises(error) as raised:
        kx.LatencyDistribution_RangeSet(rx.this, *args)
    assert type(raised.value) is error and str(raised.value) == text
    assert ts.journal("Latency.Tracker.SetRange") == []


def test_every_result_get_replaces_the_snapshot(setup):
    port, _, ts = setup
    rx = port.RxLatencyDistributionAdd()
    rx.RangeSet(11000, 13000)
    sent_stream(port)
    first = rx.ResultGet()
    assert type(first) is kestrix.LatencyDistributionResultSnapshot
    assert (first.PacketCountGet(), first.PacketCountValidGet(), first.PacketCountInvalidGet()) == (5, 3, 2)
    assert (first.LatencyMinimumGet(), first.LatencyAverageGet(), first.LatencyMaximumGet()) == (10000, 12000, 14000)
    assert first.LatencyMinimumGet() <= first.LatencyAverageGet() <= first.LatencyMaximumGet()
    buckets = first.PacketCountBucketsGet()
    assert type(buckets) is kestrix.Int64List and len(buckets) == first.BucketCountGet() == 1000
    assert buckets[500] == 1
    assert (first.PacketCountBelowMinimumGet(), first.PacketCountAboveMaximumGet()) == (1, 1)
    assert sum(buckets) + first.PacketCountBelowMinimumGet() + first.PacketCountAboveMaximumGet() == \
        first.PacketCountValidGet()
    buckets[500] = 9
    assert first.PacketCountBucketsGet()[500] == 1
    second = rx.ResultGet()
    assert second.this != first.this
    assert len(ts.journal("Latency.Tracker.GetCounters")) == 2
    with pytest.raises(ReferenceError):
        first.PacketCountGet()
    assert second.PacketCountGet() == 5


def test_filter_and_reset_leave_the_local_results(setup):
    port, _, ts = setup
    rx = port.RxLatencyDistributionAdd()
    sent_stream(port)
    snapshot = rx.ResultGet()
    history = rx.ResultHistoryGet()
    assert rx.ResultHistoryGet().this == history.this
    samples = history.CumulativeLengthGet()
    kx.Rx_FilterSet(rx.this, "udp")
    rx.ResultClear()
    assert rx.FilterGet() == "udp"
    assert snapshot.PacketCountGet() == 5 and history.CumulativeLengthGet() == samples
    assert [e["command"] for e in ts.journal()[-2:]] == ["Latency.Tracker.SetFilter", "Latency.Tracker.Reset"]
    assert rx.ResultGet().PacketCountGet() == 0


def test_history_samples_and_completed_intervals(setup):
    port, _, ts = setup
    rx = port.RxLatencyDistributionAdd()
    sent_stream(port)
    history = rx.ResultHistoryGet()
    intervals = history.IntervalGet()
    assert type(intervals) is tuple and len(intervals) == history.IntervalLengthGet() >= 1
    assert [s.this for s in history.IntervalCompletedGet()] == [s.this for s in intervals[:-1]]
    assert [s.this for s in history.CumulativeCompletedGet()] == [s.this for s in history.CumulativeGet()[:-1]]
    newest = history.CumulativeLatestGet()
    assert type(newest) is kestrix.LatencyDistributionResultData
    assert (newest.PacketCountValidGet(), newest.BucketWidthGet(), newest.BucketCountGet()) == (3, 1000000, 1000)
    assert list(newest.PacketCountBucketsGet())[:2] == [3, 0]
    assert newest.IntervalDurationGet() == 1000000000
    history.SamplingIntervalDurationSet(100000000)
    with pytest.raises(ReferenceError):
        newest.PacketCountGet()
    assert history.IntervalGet() == () and history.IntervalCompletedGet() == ()
    assert history.SamplingIntervalDurationGet() == 100000000


def test_one_interval_sample_has_no_completed_one(root, testserver_factory):
    sample = {"LIST": [{"INT32": [120, 100]}, {"INT64": [5, 1]}]}
    reply = {"LIST": [{"INT64": [1]}, {"LIST": [sample]}, {"LIST": []}, {"LIST": [{"INT64": [4, 0]}]},
                      {"LIST": []}]}
    ts = testserver_factory({"replies": {"Latency.Tracker.GetHistoryCounters": {"payload": reply}}})
    history = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1").RxLatencyDistributionAdd().ResultHistoryGet()
    assert history.IntervalCompletedGet() == ()
    (only,) = history.IntervalGet()
    assert history.IntervalLatestGet().this == only.this
    with pytest.raises(kestrix.DomainError) as error:
        only.IntervalDurationGet()
    assert str(error.value) == "The counter IntervalDuration is unavailable"


def test_frame_tag_set_sends_the_transmit_settings(setup):
    port, _, ts = setup
    rx = port.RxLatencyDistributionAdd()
    tag = port.TxStreamAdd().FrameAdd().FrameTagTimeGet()
    tag.PositionSet(30)
    rx.FrameTagSet(tag)
    assert [e["command"] for e in ts.journal() if e["command"].startswith("Latency.Tracker.SetTag")] == [
        "Latency.Tracker.SetTagFormat", "Latency.Tracker.SetTagMetrics", "Latency.Tracker.SetTagPosition"]
    assert kx.TaggedRx_FrameTagGet(rx.this).PositionGet() == 30
    mark = len(ts.journal())
    for value, text in [(None, "invalid null reference in method 'LatencyDistribution_FrameTagSet', argument 2 of "
                               "type 'API::FrameTagTx &'"),
                        (rx, "in method 'LatencyDistribution_FrameTagSet', argument 2 of type 'API::FrameTagTx &'")]:
        with pytest.raises(TypeError) as error:
            rx.FrameTagSet(value)
        assert str(error.value) == text
    assert ts.journal()[mark:] == []


@pytest.mark.parametrize("offered", [True, False])
def test_batched_refresh_through_the_root(root, testserver_factory, offered):
    commands = ["Latency.Tracker.GetCounters", "Latency.Tracker.GetHistoryCounters"]
    ts = testserver_factory(None if offered else {"remove_commands": [c + "/Batch" for c in commands]})
    port = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1")
    results = kestrix.AbstractRefreshableResultList()
    for _ in range(3):
        rx = port.RxLatencyDistributionAdd()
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


LATENCY_CLASSES = ["LatencyBasic", "LatencyBasicResultSnapshot", "LatencyBasicResultHistory", "LatencyBasicResultData",
                   "LatencyDistribution", "LatencyDistributionResultSnapshot", "LatencyDistributionResultHistory",
                   "LatencyDistributionResultData"]


def test_every_documented_latency_function_has_a_one_line_example():
    check_examples(kx, LATENCY_CLASSES, 122, {"LatencyDistributionResultHistory_CumulativeCompletedGet": None,
                                              "LatencyDistributionResultHistory_IntervalCompletedGet": None})


LATENCY_DOCS = dict([
    ("LatencyDistribution_RangeSet",
     "\n\nSets the range of latencies measured, the maximum excluded. Default value: [0, 1s[\n\n"
     "Example::\n\n    receiver.RangeSet(0, 1000000)\n\n"
     ":param minimum: nanoseconds\n:type minimum: int\n:param maximum: nanoseconds\n:type maximum: int\n"
     ":raises ConfigError: LAT001, for an invalid range\n"),
    ("LatencyBasic_ResultGet",
     "\n\nReturns the current counters.\n\nExample::\n\n    snapshot = receiver.ResultGet()\n\n"
     ":rtype: LatencyBasicResultSnapshot\n"),
    ("LatencyDistributionResultData_JitterGet",
     "\n\nReturns the jitter, the standard deviation of the measured latency, in nanoseconds.\n\n"
     "Example::\n\n    jitter = result.JitterGet()\n\n:rtype: int\n"
     ":raises DomainError: when the counter is unavailable (no valid frame received)\n"),
    ("LatencyBasicResultSnapshot_TimestampFirstGet",
     "\n\nReturns the time of the first frame received, in nanoseconds since the epoch.\n\n"
     "Example::\n\n    t = result.TimestampFirstGet()\n\n:rtype: int\n"
     ":raises DomainError: when the counter is unavailable (no frame received)\n"),
    ("LatencyBasicResultHistory_SamplingIntervalDurationSet",
     "\n\nSets the duration of one sampling interval. The samples held are released: sample objects obtained "
     "before become unusable.\n\nExample::\n\n    history.SamplingIntervalDurationSet(500000000)\n\n"
     ":param duration: nanoseconds\n:type duration: int\n"),
    ("LatencyDistributionResultHistory_Clear",
     "\n\nRemoves every sample held, cumulative and interval; sends nothing. Sample objects obtained before "
     "become unusable.\n\nExample::\n\n    history.Clear()\n"),
    # The rows the latency results share with families whose documentation has no examples.
    ("StreamResultHistory_SamplingIntervalDurationSet",
     "\n\nSets the duration of one sampling interval. The samples held are released: sample objects obtained "
     "before become unusable.\n\n:param duration: nanoseconds\n:type duration: int\n"),
    ("OutOfSequenceResultSnapshot_TimestampFirstGet",
     "\n\nReturns the time of the first frame received, in nanoseconds since the epoch.\n\n:rtype: int\n"
     ":raises DomainError: when the counter is unavailable (no frame received)\n"),
])


@pytest.mark.parametrize("function", LATENCY_DOCS)
def test_latency_documentation(function):
    assert getattr(kx, function).__doc__ == LATENCY_DOCS[function]
