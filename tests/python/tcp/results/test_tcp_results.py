"""The TCP connection beneath an HTTP session from a script: what reaching it
sends, its facts and counters as Python values, the errors of missing
counters, the history's samples, and the handles a script keeps after the
objects behind them were released. Replies are fixed by scenarios, so the
values are known."""

import time

import pytest

import _kestrix as kx
from conftest import run_http_request
from kestrixll import kestrix


def counter_map(pairs):
    ids, values = zip(*pairs) if pairs else ((), ())
    return {"LIST": [{"INT32": list(ids)}, {"INT64": list(values)}]}


def snapshot_payload(timestamp, pairs):
    return {"LIST": [{"INT64": [timestamp]}, counter_map(pairs)]}


def history_payload(timestamp, interval, cumulative):
    return {"LIST": [{"INT64": [timestamp]}, {"LIST": [counter_map(p) for p in interval]},
                     {"LIST": [counter_map(p) for p in cumulative]}]}


SNAPSHOT = [(100, 50), (130, 13), (150, 11), (160, 260), (170, 4000), (290, 2), (300, 1), (410, 12)]


@pytest.fixture
def tcp(root, testserver_factory):
    """(TCP session information, HTTP client, simulated server) with fixed replies."""
    replies = {
        "TCP.SessionInfo.Create": {"payload": {"INT64": [9001]}},
        "TCP.SessionInfo.GetCumulativeSnapshot": {"payload": snapshot_payload(77, SNAPSHOT)},
        "TCP.SessionInfo.GetCombinedSnapshotHistory": {"payload": history_payload(
            10, [[(100, 1), (130, 1)], [(100, 2), (130, 2)]], [[(100, 1), (130, 1)], [(100, 2), (130, 3)]])},
        "TCP.SessionInfo.GetConnectionState": {"payload": {"INT32": [5]}},
        "TCP.SessionInfo.GetCongestionAvoidanceAlgorithm": {"payload": {"STRING": ["sack-with-cubic"]}},
        "TCP.SessionInfo.GetMaximumSegmentSize": {"payload": {"INT32": [1460]}},
        "TCP.SessionInfo.IsPragueEnabled": {"payload": {"INT32": [2]}},
        "TCP.SessionInfo.SetIntervalDuration": {"code": 100},
    }
    ts = testserver_factory(scenario={"replies": replies})
    server = root.ServerAdd(ts.host, ts.port)
    port = server.PortCreate("trunk-1-1")
    port.Layer2EthIISet().MacSet("02:00:00:00:02:02")
    client = port.ProtocolHttpClientAdd()
    return client.HttpSessionInfoGet().TcpSessionInfoGet(), client, ts


def test_reaching_the_connection_sends_the_create_and_the_first_snapshot_once(root, testserver_factory):
    ts = testserver_factory(scenario={"replies": {
        "TCP.SessionInfo.Create": {"payload": {"INT64": [9001]}},
        "TCP.SessionInfo.GetCumulativeSnapshot": {"payload": snapshot_payload(77, SNAPSHOT)}}})
    server = root.ServerAdd(ts.host, ts.port)
    port = server.PortCreate("trunk-1-1")
    port.Layer2EthIISet().MacSet("02:00:00:00:02:02")
    session = port.ProtocolHttpClientAdd().HttpSessionInfoGet()
    mark = len(ts.journal())
    tcp = session.TcpSessionInfoGet()
    assert session.TcpSessionInfoGet().this == tcp.this
    assert tcp.ResultGet().this == tcp.ResultGet().this
    assert [e["command"] for e in ts.journal()[mark:]] == [
        "TCP.SessionInfo.Create", "TCP.SessionInfo.GetCumulativeSnapshot"]


def test_facts_and_counters_arrive_as_python_values(tcp):
    info, _, _ = tcp
    assert (info.ConnectionStateGet(), info.CongestionAvoidanceAlgorithmGet(), info.MaximumSegmentSizeGet(),
            info.PragueIsEnabled()) == (kx.TCPConnectionState_ESTABLISHED,
                                        kx.TCPCongestionAvoidanceAlgorithm_SackWithCubic, 1460, True)
    snapshot = info.ResultGet()
    assert (snapshot.RefreshTimestampGet(), snapshot.TimestampGet(), snapshot.RxSegmentCountTotalGet(),
            snapshot.TxSegmentCountTotalGet(), snapshot.RxByteCountTotalGet(),
            snapshot.RetransmissionCountTotalGet(), snapshot.ConnectionStateGet()) == (77, 50, 13, 11, 4260, 3, 12)
    with pytest.raises(kestrix.DomainError) as raised:
        snapshot.TxByteCountTotalGet()
    assert kx.KestrixAPIException_what(raised.value) == "The counter TxHeaderBytes is unavailable"


def test_the_history_hands_out_its_samples(tcp):
    info, _, _ = tcp
    history = info.ResultHistoryGet()
    assert info.ResultHistoryGet().this == history.this
    cumulative = history.CumulativeGet()
    assert type(cumulative) is tuple
    assert [s.RxSegmentCountTotalGet() for s in cumulative] == [1, 3]
    assert [s.TimestampGet() for s in history.IntervalGet()] == [1, 2]
    assert history.IntervalLatestGet().this == history.IntervalGetByIndex(0).this
    assert history.CumulativeGetByTime(2).this == cumulative[1].this
    assert (history.CumulativeLengthGet(), history.IntervalLengthGet(), history.RefreshTimestampGet()) == (2, 2, 10)
    with pytest.raises(kestrix.ConfigError):
        history.CumulativeGetByIndex(2)
    with pytest.raises(kestrix.DomainError):
        cumulative[0].RxByteCountHeaderGet()


def test_handles_of_released_objects_raise_reference_error(tcp):
    info, client, _ = tcp
    history = info.ResultHistoryGet()
    sample = history.CumulativeLatestGet()
    history.Clear()
    with pytest.raises(ReferenceError):
        sample.TimestampGet()
    history.Refresh()
    sample = history.IntervalLatestGet()
    history.SamplingIntervalDurationSet(500000000)
    with pytest.raises(ReferenceError):
        sample.TimestampGet()
    snapshot = info.ResultGet()
    client.HttpSessionInfoDestroy()
    for call in (info.MaximumSegmentSizeGet, snapshot.TimestampGet, history.CumulativeLengthGet):
        with pytest.raises(ReferenceError):
            call()


def test_the_readings_document_their_unit_and_error():
    assert kx.TCPResultData_RoundTripTimeAverageGet.__doc__ == (
        "\n\nReturns the average round-trip time, in nanoseconds.\n\n"
        ":rtype: int\n:raises DomainError: when the counter is unavailable\n")
    assert kx.TCPResultSnapshot_RxByteCountTotalGet.__doc__ == (
        "\n\nReturns the bytes received: header plus payload bytes.\n\n"
        ":rtype: int\n:raises DomainError: when the counter is unavailable\n")


def test_a_finished_sessions_connection_against_the_simulation(http_get):
    client, web, _, _ = http_get
    mine = client.HttpSessionInfoGet().TcpSessionInfoGet()
    assert mine.ConnectionStateGet() == kx.TCPConnectionState_SYN_SENT
    run_http_request(client)
    theirs = web.HttpSessionInfoGet(client.ServerClientIdGet()).TcpSessionInfoGet()
    for tcp in (mine, theirs):
        for _ in range(200):
            if tcp.ConnectionStateGet() == kx.TCPConnectionState_CLOSED:
                break
            time.sleep(0.01)
    snapshots = [mine.ResultGet(), theirs.ResultGet()]
    for snapshot in snapshots:
        snapshot.Refresh()
    assert [(s.RxByteCountPayloadGet(), s.TxByteCountPayloadGet(), s.NumberOfFinSentGet(),
             s.NumberOfFinReceivedGet(), s.ConnectionStateGet()) for s in snapshots] == [
        (4180, 120, 1, 1, kx.TCPConnectionState_CLOSED), (120, 4180, 1, 1, kx.TCPConnectionState_CLOSED)]
