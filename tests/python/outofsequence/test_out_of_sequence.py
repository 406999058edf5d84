"""Sequence-number checking from a script: the receiver's creation sequence,
filter and tag functions (its own and those of Rx and TaggedRx), the counts
of the simulated server's loss and reordering rule, the snapshot's getters,
the history's merge and lookups, batched and single refreshes, argument
errors and the handles kept after their objects were released."""

import pytest

import _kestrix as kx
from kestrixll import kestrix


def i64(*values):
    return {"INT64": list(values)}


def counters(ids, values):
    return {"LIST": [{"INT32": list(ids)}, {"INT64": list(values)}]}


def sample(t, packets):
    return counters([120, 100, 190], [t, packets, 1000])


def history_reply(stamp, interval, cumulative):
    return {"LIST": [i64(stamp), {"LIST": interval}, {"LIST": cumulative}]}


def once(payload):
    return {"payload": payload, "once": True}


@pytest.fixture
def start(root, testserver_factory):
    def run(scenario=None):
        ts = testserver_factory(scenario)
        port = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1")
        return port, ts
    return run


def args(entry):
    """The argument values of a journal entry, one list per argument."""
    return [next(iter(node.values())) for node in entry["args"]["LIST"]]


def commands(ts, since=0):
    return [entry["command"] for entry in ts.journal()[since:]]


def test_creation_sequence_and_list(start):
    port, ts = start()
    mark = len(ts.journal())
    rx = port.RxOutOfSequenceBasicAdd()
    journal = ts.journal()[mark:]
    receiver_id = args(journal[1])[0]
    assert [(e["command"], args(e)) for e in journal] == [
        ("OutOfSequence.Create", args(journal[0])),
        ("OutOfSequence.SetFilter", [receiver_id, [""]]),
        ("OutOfSequence.ClearCounters", [receiver_id]),
    ]
    port.TxStreamAdd()
    assert args(journal[0]) == args(ts.journal("Stream.Create")[0])  # the port's id
    assert type(rx) is kestrix.OutOfSequence
    assert rx.FilterGet() == "" and kx.Rx_FilterGet(rx.this) == ""
    assert rx.DescriptionGet() == "OutOfSequence: {\n  Filter: (empty)\n}\n"
    other = port.RxOutOfSequenceBasicAdd()
    listed = port.RxOutOfSequenceBasicGet()
    assert type(listed) is kestrix.OutOfSequenceList and len(listed) == 2
    assert [r.this for r in listed] == [rx.this, other.this]
    port.RxOutOfSequenceBasicRemove(rx)
    assert [r.this for r in port.RxOutOfSequenceBasicGet()] == [other.this]
    other.ResultClear()
    assert commands(ts)[-2:] == ["OutOfSequence.Destroy", "OutOfSequence.ClearCounters"]


def test_filter_through_the_receiver_and_rx(start):
    port, ts = start()
    rx = port.RxOutOfSequenceBasicAdd()
    mark = len(ts.journal())
    kx.Rx_FilterSet(rx.this, "udp")
    assert commands(ts, mark) == ["OutOfSequence.SetFilter", "OutOfSequence.ClearCounters"]
    assert rx.FilterGet() == "udp"
    mark = len(ts.journal())
    with pytest.raises(kestrix.ConfigError) as error:
        rx.FilterSet("(ip")
    assert str(error.value) == "Bad filter: (ip"
    assert commands(ts, mark) == ["OutOfSequence.SetFilter"]
    assert kx.Rx_FilterGet(rx.this) == "udp"


@pytest.mark.parametrize("call, error, text", [
    (lambda rx: kx.OutOfSequence_FilterSet(rx.this, b"ip"), TypeError,
     "in method 'OutOfSequence_FilterSet', argument 2 of type 'std::string const &'"),
    (lambda rx: kx.OutOfSequence_FilterSet(rx.this, None), TypeError,
     "invalid null reference in method 'OutOfSequence_FilterSet', argument 2 of type 'std::string const &'"),
    (lambda rx: kx.OutOfSequence_FilterSet(rx.this, "a", "b"), TypeError,
     "OutOfSequence_FilterSet expected 2 arguments, got 3"),
    (lambda rx: kx.OutOfSequence_FilterSet(rx.this), TypeError,
     "OutOfSequence_FilterSet expected 2 arguments, got 1"),
    (lambda rx: kx.OutOfSequenceResultSnapshot_TimestampGet(rx.ResultHistoryGet().this), TypeError,
     "in method 'OutOfSequenceResultSnapshot_TimestampGet', argument 1 of type "
     "'API::OutOfSequenceResultSnapshot const *'"),
    (lambda rx: kx.OutOfSequence_ResultClear(None), TypeError,
     "invalid null reference in method 'OutOfSequence_ResultClear', argument 1 of type 'API::OutOfSequence *'"),
    (lambda rx: kx.OutOfSequenceResultHistory_Clear(rx.ResultGet().this), TypeError,
     "in method 'OutOfSequenceResultHistory_Clear', argument 1 of type 'API::OutOfSequenceResultHistory *'"),
])
def test_argument_errors_send_nothing(start, call, error, text):
    port, ts = start()
    rx = port.RxOutOfSequenceBasicAdd()
    rx.ResultGet(), rx.ResultHistoryGet()
    mark = len(ts.journal())
    with pytest.raises(error) as raised:
        call(rx)
    assert type(raised.value) is error and str(raised.value) == text
    assert commands(ts, mark) == []
    assert rx.FilterGet() == ""


def test_frame_tag_functions_of_tagged_rx(start):
    port, ts = start()
    rx = port.RxOutOfSequenceBasicAdd()
    frame = port.TxStreamAdd().FrameAdd()
    tag = kx.TaggedRx_FrameTagGet(rx.this)
    assert type(tag) is kestrix.FrameTagRx and rx.FrameTagGet().this == tag.this
    mark = len(ts.journal())
    kx.TaggedRx_FrameTagDefaultSet(rx.this)
    assert commands(ts, mark) == ["OutOfSequence.SetDefaultTagFormat", "OutOfSequence.SetDefaultTagMetrics",
                                  "OutOfSequence.SetDefaultTagPosition"]
    mark = len(ts.journal())
    kx.TaggedRx_FrameTagSet(rx.this, frame.FrameTagSequenceGet())
    assert commands(ts, mark)[-3:] == ["OutOfSequence.GetTagFormat", "OutOfSequence.SetTagMetrics",
                                       "OutOfSequence.SetTagPosition"]
    assert tag.PositionGet() == 16
    with pytest.raises(kestrix.ConfigError) as error:
        kx.TaggedRx_FrameTagSet(rx.this, frame.FrameTagTimeGet())
    assert str(error.value) == "Invalid argument: FrameTag is of incorrect Type"


@pytest.mark.parametrize("frames, tagged, expected", [
    # (received, out of sequence, missing, biggest gap, invalid)
    (10, True, (8, 1, 3, 2, 0)),
    (5, True, (5, 1, 1, 1, 0)),
    (10, False, (8, 0, 0, 0, 8)),
])
def test_snapshot_counts_the_servers_rule(start, frames, tagged, expected):
    port, ts = start()
    rx = port.RxOutOfSequenceBasicAdd()
    stream = port.TxStreamAdd()
    frame = stream.FrameAdd()
    frame.BytesSet("ab" * 70)
    if tagged:
        frame.FrameTagSequenceGet().Enable(True)
    stream.NumberOfFramesSet(frames)
    stream.InterFrameGapSet(1000)
    stream.Start()
    snapshot = rx.ResultGet()
    assert kx.OutOfSequence_ResultGet(rx.this).this == snapshot.this
    assert len(ts.journal("OutOfSequence.GetCounters")) == 1
    assert (snapshot.PacketCountGet(), snapshot.PacketCountOutOfSequenceGet(), snapshot.PacketCountMissingGet(),
            snapshot.BiggestSequenceNumberGapGet(), snapshot.PacketCountInvalidGet()) == expected
    assert snapshot.PacketCountValidGet() == expected[0] - expected[4]
    assert (snapshot.ByteCountGet(), snapshot.FramesizeMinimumGet(), snapshot.FramesizeMaximumGet()) == (
        70 * expected[0], 70, 70)
    assert snapshot.TimestampLastGet() - snapshot.TimestampFirstGet() == (frames - 1) * 1000
    history = rx.ResultHistoryGet()
    assert sum(s.PacketCountGet() for s in history.IntervalGet()) == expected[0]
    assert history.CumulativeLatestGet().PacketCountMissingGet() == expected[2]


def test_snapshot_getters_and_unavailable_counters(start):
    full = counters([100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210],
                    [1000, 2048, 3000000000, 1, 2, 64, 1518, 7, 3, 5000000, 11, 4])
    port, ts = start({"replies": {"OutOfSequence.GetCounters": [
        once({"LIST": [i64(42), full]}), once({"LIST": [i64(43), counters([190], [1])]})]}})
    snapshot = port.RxOutOfSequenceBasicAdd().ResultGet()
    getters = ["PacketCountGet", "ByteCountGet", "TimestampGet", "TimestampFirstGet", "TimestampLastGet",
               "FramesizeMinimumGet", "FramesizeMaximumGet", "PacketCountOutOfSequenceGet",
               "PacketCountInvalidGet", "IntervalDurationGet", "PacketCountMissingGet",
               "BiggestSequenceNumberGapGet", "PacketCountValidGet", "RefreshTimestampGet"]
    assert [getattr(kx, "OutOfSequenceResultSnapshot_" + g)(snapshot.this) for g in getters] == [
        1000, 2048, 3000000000, 1, 2, 64, 1518, 7, 3, 5000000, 11, 4, 997, 42]
    snapshot.Refresh()
    names = ["PacketCount", "ByteCount", "Timestamp", "TimestampFirst", "TimestampLast", "FramesizeMinimum",
             "FramesizeMaximum", "OutOfSequenceCount", "InvalidSequenceCount", None, "MissingPacketCount",
             "BiggestSequenceGap", "PacketCount"]
    for getter, name in zip(getters, names):
        if name is None:
            assert getattr(snapshot, getter)() == 1
            continue
        with pytest.raises(kestrix.DomainError) as error:
            getattr(snapshot, getter)()
        assert str(error.value) == "The counter %s is unavailable" % name, getter
    assert snapshot.RefreshTimestampGet() == 43


def test_history_merge_and_lookups(start):
    port, ts = start({"replies": {"OutOfSequence.GetHistoryCounters": [
        once(history_reply(1000, [sample(100, 1), sample(200, 2)], [sample(100, 10)])),
        once(history_reply(2000, [sample(200, 5), sample(50, 6), counters([100], [4]), sample(300, 7)],
                           [sample(100, 11), sample(100, 12), sample(100, 13)])),
        once(history_reply(3000, [], [])),
    ]}})
    rx = port.RxOutOfSequenceBasicAdd()
    history = rx.ResultHistoryGet()
    assert kx.OutOfSequence_ResultHistoryGet(rx.this).this == history.this
    held = history.IntervalGetByTime(200)
    history.Refresh()
    assert history.RefreshTimestampGet() == 2000
    intervals = history.IntervalGet()
    assert type(intervals) is tuple and [type(s) for s in intervals] == [kestrix.OutOfSequenceResultData] * 4
    assert [s.TimestampGet() for s in intervals] == [100, 200, 50, 300]
    assert held.PacketCountGet() == 5
    assert [s.TimestampGet() for s in history.CumulativeGet()] == [100]
    assert history.CumulativeLatestGet().PacketCountGet() == 13
    assert history.IntervalLatestGet().TimestampGet() == 50
    assert history.IntervalGetByIndex(3).PacketCountGet() == 7
    assert history.IntervalGetByTime(50).PacketCountGet() == 6
    assert (history.IntervalLengthGet(), history.CumulativeLengthGet()) == (4, 1)
    for call in (lambda: history.IntervalGetByIndex(history.IntervalLengthGet()),
                 lambda: history.CumulativeGetByTime(200), lambda: history.IntervalGetByTime(301)):
        with pytest.raises(kestrix.ConfigError) as error:
            call()
        assert str(error.value) == "Value outside of allowed range"
    history.Refresh()
    assert history.RefreshTimestampGet() == 3000 and history.IntervalLengthGet() == 4
    history.Clear()
    assert history.IntervalGet() == () and history.CumulativeGet() == ()
    with pytest.raises(kestrix.ConfigError):
        history.IntervalLatestGet()
    with pytest.raises(kestrix.ConfigError):
        history.CumulativeLatestGet()


@pytest.mark.parametrize("function, value, error, text", [
    ("IntervalGetByIndex", -1, OverflowError,
     "in method 'OutOfSequenceResultHistory_IntervalGetByIndex', argument 2 of type 'std::size_t'"),
    ("CumulativeGetByIndex", 2 ** 32, OverflowError,
     "in method 'OutOfSequenceResultHistory_CumulativeGetByIndex', argument 2 of type 'std::size_t'"),
    ("IntervalGetByIndex", 1.5, TypeError,
     "in method 'OutOfSequenceResultHistory_IntervalGetByIndex', argument 2 of type 'std::size_t'"),
    ("CumulativeGetByTime", 2 ** 63, OverflowError,
     "in method 'OutOfSequenceResultHistory_CumulativeGetByTime', argument 2 of type 'std::int64_t'"),
    ("SamplingBufferLengthSet", "x", TypeError,
     "in method 'OutOfSequenceResultHistory_SamplingBufferLengthSet', argument 2 of type 'int64_t'"),
    ("SamplingIntervalDurationSet", 2 ** 63, OverflowError,
     "in method 'OutOfSequenceResultHistory_SamplingIntervalDurationSet', argument 2 of type 'int64_t'"),
])
def test_history_argument_errors(start, function, value, error, text):
    port, _ = start()
    history = port.RxOutOfSequenceBasicAdd().ResultHistoryGet()
    with pytest.raises(error) as raised:
        getattr(kx, "OutOfSequenceResultHistory_" + function)(history.this, value)
    assert type(raised.value) is error and str(raised.value) == text


def test_sampling_settings(start):
    port, ts = start({"replies": {"OutOfSequence.GetHistoryCounters": [
        once(history_reply(1, [], [])), once(history_reply(2, [sample(10, 1)], [sample(10, 1)]))]}})
    history = port.RxOutOfSequenceBasicAdd().ResultHistoryGet()
    mark = len(ts.journal())
    assert kx.AbstractObject_DescriptionGet(history.this) == (
        "OutOfSequenceBasicResultHistory: {\n"
        "  Refresh.Timestamp: 2.00ns\n"
        "  Sampling.BufferLength: 60\n"
        "  Sampling.Duration: 1.00s\n"
        "}\n")
    assert commands(ts, mark) == ["OutOfSequence.GetHistoryCounters", "OutOfSequence.GetIntervalBufferLength",
                                  "OutOfSequence.GetIntervalDuration"]
    history.SamplingBufferLengthSet(True)
    assert args(ts.journal("OutOfSequence.SetIntervalBufferLength")[-1])[1] == [1]
    assert history.SamplingBufferLengthGet() == 1
    assert history.SamplingIntervalDurationGet() == 1000000000
    assert (history.IntervalLengthGet(), history.CumulativeLengthGet()) == (1, 1)
    history.SamplingIntervalDurationSet(20000000)
    assert history.SamplingIntervalDurationGet() == 20000000
    assert len(ts.journal("OutOfSequence.GetIntervalDuration")) == 1
    assert len(ts.journal("OutOfSequence.GetIntervalBufferLength")) == 1
    assert (history.IntervalLengthGet(), history.CumulativeLengthGet()) == (0, 0)
    with pytest.raises(kestrix.ConfigError) as error:
        history.SamplingIntervalDurationSet(5)
    assert str(error.value) == "Invalid config: 5"
    assert history.SamplingIntervalDurationGet() == 20000000


@pytest.mark.parametrize("offered", [True, False])
def test_batched_and_fallback_refresh(root, testserver_factory, offered):
    commands_ = ["OutOfSequence.GetCounters", "OutOfSequence.GetHistoryCounters"]
    scenario = None if offered else {"remove_commands": [c + "/Batch" for c in commands_]}
    ts = testserver_factory(scenario)
    port = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1")
    results = kestrix.AbstractRefreshableResultList()
    for _ in range(3):
        rx = port.RxOutOfSequenceBasicAdd()
        results.append(rx.ResultGet())
        results.append(rx.ResultHistoryGet())
    root.ResultsRefresh(results)
    for command in commands_:
        batches = ts.journal(command + "/Batch")
        singles = ts.journal(command)
        if offered:
            assert (len(batches), len(singles)) == (1, 3), command
            assert args(batches[0])[0] == [args(s)[0][0] for s in singles]
        else:
            assert (len(batches), len(singles)) == (0, 6), command
            assert [args(s) for s in singles[3:]] == [args(s) for s in singles[:3]]


@pytest.mark.parametrize("release", ["history_clear", "result_clear", "interval_set", "receiver_removed"])
def test_handles_kept_across_a_release_raise_reference_error(start, release):
    port, _ = start({"replies": {"OutOfSequence.GetHistoryCounters": [
        once(history_reply(1, [sample(10, 1)], [sample(10, 1)]))]}})
    rx = port.RxOutOfSequenceBasicAdd()
    snapshot, history = rx.ResultGet(), rx.ResultHistoryGet()
    sample_ = history.CumulativeLatestGet()
    assert sample_.PacketCountGet() == 1
    if release == "history_clear":
        history.Clear()
    elif release == "result_clear":
        rx.ResultClear()
    elif release == "interval_set":
        history.SamplingIntervalDurationSet(500000000)
    else:
        port.RxOutOfSequenceBasicRemove(rx)
    with pytest.raises(ReferenceError):
        sample_.PacketCountGet()
    if release == "receiver_removed":
        for call in (snapshot.PacketCountGet, history.IntervalLengthGet, rx.FilterGet):
            with pytest.raises(ReferenceError):
                call()
    else:
        assert history.IntervalLengthGet() == 0
