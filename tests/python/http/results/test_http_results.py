"""HTTP session results from a script against the simulated server: the
session information of a finished session from its client and from its
server, snapshot and history samples with their bytes, the fallback
arguments, and the handles a script keeps after the objects behind them
were released."""

import time

import pytest

import _kestrix as kx
from conftest import run_http_request
from kestrixll import kestrix


def test_a_finished_session_from_both_sides(http_get):
    client, web, ts, _ = http_get
    run_http_request(client)
    mark = len(ts.journal())
    info = client.HttpSessionInfoGet()
    assert [e["command"] for e in ts.journal()[mark:]] == [
        "HTTP.SessionInfo.CreateClientInfo", "HTTP.SessionInfo.GetRequestType", "HTTP.SessionInfo.GetRequestValue",
        "HTTP.SessionInfo.GetMethod", "HTTP.SessionInfo.GetCumulativeSnapshot"]
    assert client.HttpSessionInfoGet().this == info.this
    assert (info.RoleGet(), info.RequestTypeGet(), info.RequestValueGet(), info.RequestSizeGet(),
            info.RequestDurationGet(), info.RequestMethodGet(), info.ServerClientIdGet()) == (
        kx.HTTPSessionInfo_Role_Client, kx.HTTPRequestType_Size, 4000, 4000, 0, kx.HTTPRequestMethod_Get, "")
    mine = client.ResultGet()
    theirs = web.ResultGet(client.ServerClientIdGet())
    assert web.HttpSessionInfoGet(client.ServerClientIdGet()).RoleGet() == kx.HTTPSessionInfo_Role_Server
    assert [(s.RxByteCountHeaderGet(), s.RxByteCountPayloadGet(), s.TxByteCountHeaderGet(), s.TxByteCountPayloadGet())
            for s in (mine, theirs)] == [(180, 4000, 120, 0), (120, 0, 180, 4000)]
    assert mine.AverageDataSpeedGet().ByteRateGet() == pytest.approx(4180 / 0.02)
    assert theirs.AverageDataSpeedGet().ByteRateGet() == pytest.approx(4180 / 0.02)
    assert mine.LatencyAverageGet(-1) == -1
    with pytest.raises(TypeError):
        kx.HTTPResultSnapshot_JitterGet(mine.this)
    with pytest.raises(TypeError, match="in method 'HTTPResultSnapshot_JitterGet', argument 2 of type 'int64_t'"):
        kx.HTTPResultSnapshot_JitterGet(mine.this, "x")
    # The server knows the client by its server-client id, not by its id alone.
    assert client.ServerClientIdGet() == client.ServerIdGet() + "/" + client.ClientIdGet()
    with pytest.raises(kestrix.ConfigError) as raised:
        web.HttpSessionInfoGet(client.ClientIdGet())
    assert raised.value.getMessage() == "Session is not available: client " + client.ClientIdGet()


def test_history_samples_add_up_to_the_session(http_get):
    client, _, _, _ = http_get
    history = client.ResultHistoryGet()
    assert history.SamplingIntervalDurationGet() == 1000000000
    history.SamplingIntervalDurationSet(10000000)
    run_http_request(client)
    time.sleep(0.02)
    history.Refresh()
    latest = history.CumulativeLatestGet()
    assert (latest.RxByteCountPayloadGet(), latest.RxByteCountTotalGet()) == (4000, 4180)
    assert sum(s.RxByteCountPayloadGet() for s in history.IntervalGet()) == 4000
    assert history.CumulativeGetByTime(latest.TimestampGet()).this == latest.this
    with pytest.raises(kestrix.ConfigError):
        history.CumulativeGetByIndex(history.CumulativeLengthGet())


def test_handles_of_released_objects_raise_reference_error(http_get):
    client, _, _, port = http_get
    run_http_request(client)
    history = client.ResultHistoryGet()
    sample = history.CumulativeLatestGet()
    history.Clear()
    with pytest.raises(ReferenceError):
        sample.TimestampGet()
    history.Refresh()
    sample = history.CumulativeLatestGet()
    history.SamplingIntervalDurationSet(500000000)
    with pytest.raises(ReferenceError):
        sample.TimestampGet()
    info, snapshot = client.HttpSessionInfoGet(), client.ResultGet()
    client.HttpSessionInfoDestroy()
    for call in (info.RoleGet, snapshot.TimestampGet, history.CumulativeLengthGet):
        with pytest.raises(ReferenceError):
            call()
    snapshot = client.ResultGet()
    port.ProtocolHttpClientRemove(client)
    with pytest.raises(ReferenceError):
        snapshot.TimestampGet()


def test_session_texts_of_a_port_client(root, testserver_factory):
    """The description of a port client's session shows its request status;
    a request type code without meaning names the wire type of request
    types, and the session asked for is destroyed again."""
    ts = testserver_factory(scenario={"replies": {
        "HTTP.SessionInfo.GetRequestType": {"payload": {"INT32": [3]}, "once": True}}})
    port = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1")
    port.Layer2EthIISet().MacSet("02:00:00:00:02:02")
    client = port.ProtocolHttpClientAdd()
    with pytest.raises(RuntimeError) as raised:
        client.HttpSessionInfoGet()
    assert str(raised.value) == (
        "API::InvalidEnumException<Orvanta::Communication::HTTP::RequestType>: "
        "localhost\tInvalidEnumException\tOrvanta::Communication::HTTP::RequestType: 3")
    ts.wait_journal("HTTP.SessionInfo.Destroy")
    assert [e["command"] for e in ts.journal()][-4:] == [
        "HTTP.SessionInfo.GetRequestType", "HTTP.SessionInfo.GetRequestValue", "HTTP.SessionInfo.GetMethod",
        "HTTP.SessionInfo.Destroy"]
    session = client.HttpSessionInfoGet()
    text = session.DescriptionGet()
    assert text[:text.index("  HTTPResultSnapshot: {")] == (
        "HTTPSessionInfo: {\n  Request.Duration: 0.00ns\n  Request.Method: GET\n  Request.Status: Configuration\n"
        "  Role: Client\n")


def test_a_request_without_a_rate_limit_takes_the_time_of_its_bytes_at_line_rate(http_get):
    """1,000,000 bytes at the port's 1 Gbit/s take 8 ms, after a round trip
    of 2 ms: the time stamps, rates and latencies read as such a run's."""
    client, web, _, _ = http_get
    client.RequestSizeSet(1000000)
    client.RequestRateLimitSet(0)
    client.LatencyEnable(True)
    run_http_request(client)
    mine, theirs = client.ResultGet(), web.ResultGet(client.ServerClientIdGet())
    mine.Refresh()
    span = mine.RxTimestampLastGet() - mine.RxTimestampFirstGet()
    assert span == 10000000
    assert (theirs.TxTimestampLastGet() - theirs.TxTimestampFirstGet()) == span
    assert mine.AverageDataSpeedGet().ByteRateGet() == pytest.approx(1000180 / 0.010)
    assert mine.RxByteCountRateGet().ByteRateGet() == pytest.approx(1000180 / 0.010)
    assert (mine.LatencyAverageGet(-1), mine.LatencyMinimumGet(-1), mine.LatencyMaximumGet(-1), mine.JitterGet(-1)) == (
        2000000, 1000000, 3000000, 500000)
