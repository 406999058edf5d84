"""Interface monitors from a script, against the simulated server with
scripted replies: the settings and their argument checks, the results as
borrowed objects (the history's lists as tuples), the handles a script
keeps after the samples behind them were released, and the documentation
of every flat function."""

import pytest

import _kestrix as kx
from conftest import check_examples
from kestrixll import kestrix

SENT_WITHOUT_WAITING = ["Start", "Stop", "ClearCounters", "SetFilter", "SetRxFilter", "SetTxFilter", "SetRxEnabled",
                        "SetTxEnabled", "SetIntervalDuration", "SetIntervalBufferLength"]


def counters(ids, values):
    return {"LIST": [{"INT32": ids}, {"INT64": values}]}


def history_reply(refresh, interval, cumulative):
    return {"payload": {"LIST": [{"INT64": [refresh]}, {"LIST": interval}, {"LIST": cumulative}]}}


@pytest.fixture
def monitor(root, testserver_factory):
    """A monitor on a server that lists its commands and answers as `replies` script."""
    def make(replies=None, removed=()):
        scripted = {"InterfaceMonitor." + name: {"payload": {"LIST": []}} for name in SENT_WITHOUT_WAITING}
        scripted["InterfaceMonitor.Create"] = {"payload": {"INT64": [40]}}
        scripted.update(replies or {})
        ts = testserver_factory({"replies": scripted, "remove_commands": list(removed)})
        server = root.ServerAdd(ts.host, ts.port)
        return server.InterfaceMonitorCreate("trunk-1-1"), ts
    return make


def test_settings_are_held_and_sent(monitor):
    m, ts = monitor({"InterfaceMonitor.GetIntervalDuration": {"payload": {"INT64": [1000000000]}}})
    assert type(m) is kestrix.InterfaceMonitor
    assert (m.RxEnabledGet(), m.TxEnabledGet(), m.RxFilterGet(), m.TxFilterGet()) == (True, True, "", "")
    m.FilterSet("udp")
    m.TxFilterSet("tcp")
    m.RxEnabledSet(False)
    m.SamplingBufferLengthSet(7)
    assert (m.RxFilterGet(), m.TxFilterGet(), m.RxEnabledGet(), m.SamplingBufferLengthGet()) == ("udp", "tcp", False, 7)
    assert m.SamplingIntervalDurationGet() == 1000000000
    assert m.SamplingIntervalDurationGet() == 1000000000
    ts.wait_journal("InterfaceMonitor.SetIntervalBufferLength")
    assert [e["command"] for e in ts.journal() if e["command"].startswith("InterfaceMonitor.")] == [
        "InterfaceMonitor.Create", "InterfaceMonitor.SetFilter", "InterfaceMonitor.SetTxFilter",
        "InterfaceMonitor.SetRxEnabled", "InterfaceMonitor.SetIntervalBufferLength",
        "InterfaceMonitor.GetIntervalDuration"]


@pytest.mark.parametrize("call, error, text", [
    (lambda m: m.RxEnabledSet(1), TypeError, "in method 'InterfaceMonitor_RxEnabledSet', argument 2 of type 'bool'"),
    (lambda m: m.TxEnabledSet(None), TypeError, "in method 'InterfaceMonitor_TxEnabledSet', argument 2 of type 'bool'"),
    (lambda m: m.SamplingIntervalDurationSet(1.5), TypeError,
     "in method 'InterfaceMonitor_SamplingIntervalDurationSet', argument 2 of type 'int64_t'"),
    (lambda m: m.ResultHistoryGet().IntervalGetByIndex(-1), OverflowError,
     "in method 'InterfaceMonitorResultHistory_IntervalGetByIndex', argument 2 of type 'size_t'"),
    (lambda m: m.ResultHistoryGet().CumulativeGetByTime(1.0), TypeError,
     "in method 'InterfaceMonitorResultHistory_CumulativeGetByTime', argument 2 of type 'std::int64_t'"),
    (lambda m: m.ResultHistoryGet().IntervalGetByIndex(5), kestrix.ConfigError, "Value outside of allowed range"),
])
def test_argument_errors(monitor, call, error, text):
    m, _ = monitor({"InterfaceMonitor.GetHistoryCounters": history_reply(1, [], [])})
    with pytest.raises(error) as raised:
        call(m)
    assert str(raised.value) == text


def test_an_unoffered_setter_raises_and_holds_nothing(monitor):
    m, _ = monitor(removed=["InterfaceMonitor.SetRxFilter"])
    with pytest.raises(kestrix.UnsupportedFeature) as raised:
        m.RxFilterSet("udp")
    assert str(raised.value) == ("Feature not supported by Kestrix server: InterfaceMonitor.SetRxFilter. "
                                 "Please update your server.")
    assert m.RxFilterGet() == ""


def test_results_and_the_handles_kept(monitor):
    sample = counters([100, 200, 250], [5, 3, 4294967296 + 1518])
    m, _ = monitor({
        "InterfaceMonitor.GetCounters": {"payload": {"LIST": [{"INT64": [9]}, sample]}},
        "InterfaceMonitor.GetHistoryCounters": history_reply(11, [sample, sample], [sample]),
    })
    snapshot = m.ResultGet()
    assert type(snapshot) is kestrix.InterfaceMonitorResultSnapshot
    assert (snapshot.RxPacketCountGet(), snapshot.RxFramesizeMaximumGet(), snapshot.TxByteCountGet(),
            snapshot.RefreshTimestampGet()) == (3, 1518, 0, 9)
    history = m.ResultHistoryGet()
    intervals = history.IntervalGet()
    assert type(intervals) is tuple and len(intervals) == 2
    assert [type(s) for s in intervals] == [kestrix.InterfaceMonitorResultData] * 2
    assert history.IntervalLatestGet().this == intervals[1].this
    assert history.CumulativeGetByTime(5).RxPacketCountGet() == 3
    kept = history.CumulativeGetByIndex(0)
    m.Start()
    assert history.IntervalGet() == ()
    with pytest.raises(ReferenceError):
        kept.RxPacketCountGet()
    assert snapshot.RxPacketCountGet() == 0  # emptied, the object stays
    history.Refresh()
    kept = history.IntervalGetByIndex(1)
    history.Clear()
    with pytest.raises(ReferenceError):
        kept.TimestampGet()


def test_removing_the_monitor_ends_its_results(root, monitor):
    m, ts = monitor({"InterfaceMonitor.GetCounters": {"payload": {"LIST": [{"INT64": [9]}, counters([], [])]}}})
    snapshot = m.ResultGet()
    server = root.ServerGet()[0]
    mark = len(ts.journal())
    server.InterfaceMonitorDestroy(m)
    with pytest.raises(ReferenceError):
        snapshot.RxPacketCountGet()
    assert ts.journal()[mark:] == []


def test_documentation():
    check_examples(kx, {"InterfaceMonitor", "InterfaceMonitorResultSnapshot", "InterfaceMonitorResultHistory",
                        "InterfaceMonitorResultData"}, 63, {})


def test_counters_follow_the_interfaces_traffic(root, testserver_factory):
    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)
    port = server.PortCreate("trunk-1-1")
    m = server.InterfaceMonitorCreate("trunk-1-1")
    m.TxFilterSet("len == 100")
    m.Start()
    stream = port.TxStreamAdd()
    stream.FrameAdd().BytesSet("11" * 60)
    stream.FrameAdd().BytesSet("22" * 100)
    stream.NumberOfFramesSet(6)
    stream.InterFrameGapSet(0)
    stream.Start()
    snapshot = m.ResultGet()
    snapshot.Refresh()
    assert (snapshot.RxPacketCountGet(), snapshot.RxByteCountGet(), snapshot.TxPacketCountGet(),
            snapshot.TxByteCountGet(), snapshot.TxFramesizeMinimumGet()) == (6, 480, 3, 300, 100)
    port.TxStreamGet()[0].Start()
    results = kestrix.AbstractRefreshableResultList()
    results.append(snapshot)
    results.append(m.ResultHistoryGet())
    mark = len(ts.journal())
    root.ResultsRefresh(results)
    assert [e["command"] for e in ts.journal()[mark:]] == ["InterfaceMonitor.GetCounters/Batch",
                                                          "InterfaceMonitor.GetHistoryCounters/Batch"]
    assert snapshot.TxPacketCountGet() == 6
    m.ResultClear()
    snapshot.Refresh()
    assert snapshot.RxPacketCountGet() == 0


def test_a_short_batched_reply_leaves_the_results_without_a_record_unchanged(root, monitor):
    """Two snapshots and two histories refreshed in one batch each, answered
    with one record: the first of each is updated, the second keeps what it
    held, and no single request follows."""
    sample = counters([200], [7])
    m, ts = monitor({
        "InterfaceMonitor.GetCounters/Batch": {"payload": {"LIST": [{"LIST": [{"INT64": [9]}, sample]}]}},
        "InterfaceMonitor.GetHistoryCounters/Batch": {
            "payload": {"LIST": [history_reply(11, [sample], [sample])["payload"]]}},
        # What each monitor's results fetch when made, and what a single
        # request would bring after that.
        "InterfaceMonitor.GetCounters": [
            {"payload": {"LIST": [{"INT64": [4]}, counters([200], [2])]}, "once": True},
            {"payload": {"LIST": [{"INT64": [6]}, counters([200], [8])]}, "once": True},
            {"payload": {"LIST": [{"INT64": [60]}, counters([200], [80])]}}],
        "InterfaceMonitor.GetHistoryCounters": [dict(history_reply(3, [], []), once=True),
                                                dict(history_reply(5, [], []), once=True),
                                                history_reply(50, [sample], [sample])],
    })
    other = root.ServerGet()[0].InterfaceMonitorCreate("trunk-1-1")
    monitors = (m, other)
    results = kestrix.AbstractRefreshableResultList()
    for r in [x.ResultGet() for x in monitors] + [x.ResultHistoryGet() for x in monitors]:
        results.append(r)
    mark = len(ts.journal())
    root.ResultsRefresh(results)
    assert [e["command"] for e in ts.journal()[mark:]] == ["InterfaceMonitor.GetCounters/Batch",
                                                          "InterfaceMonitor.GetHistoryCounters/Batch"]
    assert [(x.ResultGet().RefreshTimestampGet(), x.ResultGet().RxPacketCountGet()) for x in monitors] == [
        (9, 7), (6, 8)]
    assert [(x.ResultHistoryGet().RefreshTimestampGet(), x.ResultHistoryGet().IntervalLengthGet())
            for x in monitors] == [(11, 1), (5, 0)]
