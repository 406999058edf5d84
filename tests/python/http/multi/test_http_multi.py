"""Multi-session HTTP clients and servers from a script, the replies fixed
by a scenario: the port's lists of them, what each setting and reading
sends and returns as Python values, the aggregate counters of snapshots
and history samples (ints, bools, DataRate objects, lists of samples), and
the handles a script keeps after the objects behind them were released."""

import time

import pytest

import _kestrix as kx
from kestrixll import kestrix

CLIENT_ID, SERVER_ID = 9101, 9201


def tree(node):
    (kind, items), = node.items()
    if kind == "LIST":
        return [tree(child) for child in items]
    return items[0] if len(items) == 1 else items


def sent(ts, mark):
    return [(e["command"], [tree(n) for n in e["args"]["LIST"]]) for e in ts.journal()[mark:]]


def counter_map(pairs):
    ids, values = zip(*pairs) if pairs else ((), ())
    return {"LIST": [{"INT32": list(ids)}, {"INT64": list(values)}]}


def history_payload(timestamp, interval, cumulative):
    return {"LIST": [{"INT64": [timestamp]}, {"LIST": [counter_map(p) for p in interval]},
                     {"LIST": [counter_map(p) for p in cumulative]}]}


def what(error):
    return kx.KestrixAPIException_what(error)


def int32(value):
    return {"payload": {"INT32": [value]}}


# Counter ids: Timestamp 100, SnapshotInterval 110, Finished 120, RxBytes 200,
# RxDuration 210, RxTimeFirst 220, RxTimeLast 230, TxBytes 250, TxDuration 260,
# TxTimeFirst 270, TxTimeLast 280, RxBytesTCP 300, RxSegmentsTCP 310,
# RxDurationTCP 320, RxTimeFirstTCP 330, RxTimeLastTCP 340, TxBytesTCP 350,
# TxSegmentsTCP 360, TxDurationTCP 370, round-trip times 400/410/420,
# Retransmissions 430, connections 510-540, sessions 560-580.
CLIENT_COUNTERS = [
    (100, 5_000_000_000), (110, 1_000_000_000), (120, -3), (200, 8000), (210, 2_000_000_000), (220, 11),
    (230, 12), (250, 0), (260, 1_000_000_000), (300, 9000), (310, 0), (320, 4_000_000_000), (350, 700),
    (360, 9), (370, 500_000_000), (380, 31), (390, 32), (400, 0), (410, -5), (430, 4), (510, 20), (520, 18),
    (530, 1), (540, 1), (550, 3), (560, 15), (570, 2), (580, 1), (999, 5),
]
SERVER_COUNTERS = [(100, 6_000_000_000), (120, 0), (200, 300), (250, 8000)]

CLIENT_HISTORY = history_payload(
    77,
    interval=[[(100, 2000), (200, 40)], [(100, 1000), (200, 10)]],
    cumulative=[[(100, 1000), (200, 10)], [(100, 3000), (200, 60)], [(100, 2000), (200, 50)]],
)

OK = {"code": 100}
REPLIES = {
    "HTTP.MultiClient.Create": {"payload": {"INT64": [CLIENT_ID]}},
    "HTTP.MultiServer.Create": {"payload": {"INT64": [SERVER_ID]}},
    "HTTP.MultiClient.GetCumulativeSnapshot": {"payload": counter_map(CLIENT_COUNTERS)},
    "HTTP.MultiServer.GetCumulativeSnapshot": {"payload": counter_map(SERVER_COUNTERS)},
    "HTTP.MultiClient.GetHistory": {"payload": CLIENT_HISTORY},
    "HTTP.MultiServer.GetHistory": {"payload": history_payload(5, [], [])},
    "HTTP.MultiClient.GetStatus": int32(120),
    "HTTP.MultiClient.IsFinished": int32(0),
    "HTTP.MultiClient.GetMaximumSegmentSize": int32(1460),
    "HTTP.MultiClient.GetMaximumConcurrentConnectionAttempts": int32(6),
    "HTTP.MultiClient.GetReceiveWindowScale": int32(7),
    "HTTP.MultiClient.GetSnapshotInterval": {"payload": {"INT64": [2_000_000_000]}},
    "HTTP.MultiClient.GetSnapshotBufferLength": {"payload": {"INT64": [12]}},
    "HTTP.MultiClient.GetHTTPMethod": {"payload": {"STRING": ["post"]}},
    "HTTP.MultiClient.GetLocalPortRange": {"payload": {"INT32": [1024, 2047]}},
    "HTTP.MultiClient.IsPragueEnabled": int32(1),
    "HTTP.MultiClient.GetInitialWindowSize": int32(65535),
    "HTTP.MultiClient.IsWindowScaleEnabled": int32(0),
    "HTTP.MultiClient.GetSlowStartThreshold": int32(4096),
    "HTTP.MultiClient.GetCongestionAvoidanceAlgorithm": {"payload": {"STRING": ["NewReno-With-Cubic"]}},
    "HTTP.MultiServer.GetPort": int32(80),
    "HTTP.MultiServer.GetMaximumSegmentSize": int32(1400),
    "HTTP.MultiServer.GetInitialWindowSize": int32(32768),
    "HTTP.MultiServer.IsWindowScaleEnabled": int32(2),
    "HTTP.MultiServer.GetWindowScaleFactor": int32(3),
    "HTTP.MultiServer.GetSlowStartThreshold": int32(8192),
    "HTTP.MultiServer.GetCongestionAvoidanceAlgorithm": {"payload": {"STRING": ["sack"]}},
    "HTTP.MultiServer.IsPragueEnabled": int32(0),
    "HTTP.MultiServer.GetSnapshotInterval": {"payload": {"INT64": [500_000_000]}},
    "HTTP.MultiServer.GetSnapshotBufferLength": {"payload": {"INT64": [30]}},
}
for family in ("MultiClient", "MultiServer"):
    for name in ("Destroy", "Start", "Stop", "SetMaximumSegmentSize", "SetInitialWindowSize", "SetWindowScaleEnabled",
                 "SetSlowStartThreshold", "SetCongestionAvoidanceAlgorithm", "SetPragueEnabled",
                 "SetSnapshotInterval", "SetSnapshotBufferLength"):
        REPLIES[f"HTTP.{family}.{name}"] = OK
for name in ("SetTotalDuration", "SetTotalSize", "SetSessionDuration", "SetSessionSize", "SetSessionRateLimit",
             "SetInitialTimeToWait", "SetMaximumConcurrentRequests", "SetCumulativeConnectionLimit",
             "SetRemoteAddress", "SetRemotePort", "SetTypeOfService", "SetFlowLabel",
             "SetMaximumConcurrentConnectionAttempts", "SetReceiveWindowScale", "SetHTTPMethod", "SetLocalPortRange"):
    REPLIES[f"HTTP.MultiClient.{name}"] = OK
for name in ("SetPort", "SetWindowScaleFactor"):
    REPLIES[f"HTTP.MultiServer.{name}"] = OK


@pytest.fixture
def site(root, testserver_factory):
    """(port, its remote id, simulated server) with the multi-session commands
    answered by fixed replies."""
    ts = testserver_factory(scenario={"replies": REPLIES})
    server = root.ServerAdd(ts.host, ts.port)
    port = server.PortCreate("trunk-1-1")
    port.Layer2EthIISet().MacSet("02:00:00:00:03:01")
    (port_id, _), = [args for command, args in sent(ts, 0) if command == "Port.SetMAC"]
    return port, port_id, ts


@pytest.fixture
def client(site):
    port, _, ts = site
    return port.ProtocolHttpMultiClientAdd(), ts


@pytest.fixture
def server(site):
    port, _, ts = site
    return port.ProtocolHttpMultiServerAdd(), ts


def test_the_port_lists_its_clients_and_servers_and_removes_them(site):
    port, port_id, ts = site
    mark = len(ts.journal())
    first, second = port.ProtocolHttpMultiClientAdd(), port.ProtocolHttpMultiClientAdd()
    web = port.ProtocolHttpMultiServerAdd()
    clients, servers = port.ProtocolHttpMultiClientGet(), port.ProtocolHttpMultiServerGet()
    assert (type(clients), type(servers)) == (kestrix.HTTPMultiClientList, kestrix.HTTPMultiServerList)
    assert [c.this for c in clients] == [first.this, second.this]
    assert [s.this for s in servers] == [web.this]
    assert [type(c) for c in clients] == [kestrix.HTTPMultiClient] * 2
    port.ProtocolHttpMultiClientRemove(first)
    port.ProtocolHttpMultiServerRemove(web)
    port.ProtocolHttpMultiClientRemove(first)  # no longer there: nothing happens
    assert [c.this for c in port.ProtocolHttpMultiClientGet()] == [second.this]
    assert len(port.ProtocolHttpMultiServerGet()) == 0
    ts.wait_journal("HTTP.MultiServer.Destroy")  # not awaited by the removal
    assert sent(ts, mark) == [
        ("HTTP.MultiClient.Create", [port_id]), ("HTTP.MultiClient.Create", [port_id]),
        ("HTTP.MultiServer.Create", [port_id]),
        ("HTTP.MultiClient.Destroy", [CLIENT_ID]), ("HTTP.MultiServer.Destroy", [SERVER_ID])]
    for call in (first.StatusGet, web.StatusGet):
        with pytest.raises(ReferenceError):
            call()


# (family, setter, its arguments, the command it sends with the values after
# the id, getter, what the getter returns then, the command the getter sends
# or None)
SETTINGS = [
    ("MultiClient", "DurationSet", (10**10,), ("SetTotalDuration", 10**10), "DurationGet", 10**10, None),
    ("MultiClient", "SizeSet", (2**40,), ("SetTotalSize", 2**40), "SizeGet", 2**40, None),
    ("MultiClient", "SessionDurationSet", (10**9,), ("SetSessionDuration", 10**9), "SessionDurationGet", 10**9,
     None),
    ("MultiClient", "SessionSizeSet", (10**6,), ("SetSessionSize", 10**6), "SessionSizeGet", 10**6, None),
    ("MultiClient", "SessionRateLimitSet", (125000,), ("SetSessionRateLimit", 125000), "SessionRateLimitGet",
     125000, None),
    ("MultiClient", "InitialTimeToWaitSet", (5 * 10**8,), ("SetInitialTimeToWait", 5 * 10**8),
     "InitialTimeToWaitGet", 5 * 10**8, None),
    ("MultiClient", "MaximumConcurrentRequestsSet", (10,), ("SetMaximumConcurrentRequests", 10),
     "MaximumConcurrentRequestsGet", 10, None),
    ("MultiClient", "CumulativeConnectionLimitSet", (1000,), ("SetCumulativeConnectionLimit", 1000),
     "CumulativeConnectionLimitGet", 1000, None),
    ("MultiClient", "RemoteAddressSet", ("10.0.0.10\0x",), ("SetRemoteAddress", "10.0.0.10\0x"), "RemoteAddressGet",
     "10.0.0.10\0x", None),
    ("MultiClient", "RemotePortSet", (True,), ("SetRemotePort", 1), "RemotePortGet", 1, None),
    ("MultiClient", "TypeOfServiceSet", (32,), ("SetTypeOfService", 32), "TypeOfServiceGet", 32, None),
    ("MultiClient", "FlowLabelSet", (-1,), ("SetFlowLabel", -1), "FlowLabelGet", -1, None),
    ("MultiClient", "MaximumConcurrentConnectionAttemptsSet", (5,), ("SetMaximumConcurrentConnectionAttempts", 5),
     "MaximumConcurrentConnectionAttemptsGet", 5, None),
    ("MultiClient", "MaximumSegmentSizeSet", (1400,), ("SetMaximumSegmentSize", 1400), "MaximumSegmentSizeGet", 1400,
     None),
    ("MultiClient", "ReceiveWindowScalingValueSet", (8,), ("SetReceiveWindowScale", 8),
     "ReceiveWindowScalingValueGet", 8, None),
    ("MultiClient", "SamplingIntervalDurationSet", (2**40,), ("SetSnapshotInterval", 2**40),
     "SamplingIntervalDurationGet", 2**40, None),
    ("MultiClient", "SamplingBufferLengthSet", (100,), ("SetSnapshotBufferLength", 100), "SamplingBufferLengthGet",
     100, None),
    ("MultiClient", "HttpMethodSet", (kx.HTTPRequestMethod_Put,), ("SetHTTPMethod", "PUT"), "HttpMethodGet",
     kx.HTTPRequestMethod_Put, None),
    ("MultiClient", "HttpMethodSet", ("delete",), ("SetHTTPMethod", "DELETE"), "HttpMethodGet",
     kx.HTTPRequestMethod_Delete, None),
    ("MultiClient", "LocalPortRangeSet", (30000, 20000), ("SetLocalPortRange", 30000, 20000), "LocalPortRangeGet",
     [30000, 20000], None),
    ("MultiClient", "TcpPragueEnable", (False,), ("SetPragueEnabled", 0), "TcpPragueIsEnabled", False, None),
    ("MultiClient", "ReceiveWindowInitialSizeSet", (1000,), ("SetInitialWindowSize", 1000),
     "ReceiveWindowInitialSizeGet", 65535, "GetInitialWindowSize"),
    ("MultiClient", "ReceiveWindowScalingEnable", (True,), ("SetWindowScaleEnabled", 1),
     "ReceiveWindowScalingIsEnabled", False, "IsWindowScaleEnabled"),
    ("MultiClient", "SlowStartThresholdSet", (100,), ("SetSlowStartThreshold", 100), "SlowStartThresholdGet", 4096,
     "GetSlowStartThreshold"),
    ("MultiClient", "TcpCongestionAvoidanceAlgorithmSet", (kx.TCPCongestionAvoidanceAlgorithm_SackWithCubic,),
     ("SetCongestionAvoidanceAlgorithm", "sack-with-cubic"), "TcpCongestionAvoidanceAlgorithmGet",
     kx.TCPCongestionAvoidanceAlgorithm_NewRenoWithCubic, "GetCongestionAvoidanceAlgorithm"),
    ("MultiServer", "PortSet", (70000,), ("SetPort", 70000), "PortGet", 70000, None),
    ("MultiServer", "MaximumSegmentSizeSet", (1200,), ("SetMaximumSegmentSize", 1200), "MaximumSegmentSizeGet", 1200,
     None),
    ("MultiServer", "ReceiveWindowInitialSizeSet", (1000,), ("SetInitialWindowSize", 1000),
     "ReceiveWindowInitialSizeGet", 1000, None),
    ("MultiServer", "ReceiveWindowScalingEnable", (False,), ("SetWindowScaleEnabled", 0),
     "ReceiveWindowScalingIsEnabled", False, None),
    ("MultiServer", "ReceiveWindowScalingValueSet", (2,), ("SetWindowScaleFactor", 2), "ReceiveWindowScalingValueGet",
     2, None),
    ("MultiServer", "SlowStartThresholdSet", (100,), ("SetSlowStartThreshold", 100), "SlowStartThresholdGet", 100,
     None),
    ("MultiServer", "TcpCongestionAvoidanceAlgorithmSet", (kx.TCPCongestionAvoidanceAlgorithm_NewReno,),
     ("SetCongestionAvoidanceAlgorithm", "newreno"), "TcpCongestionAvoidanceAlgorithmGet",
     kx.TCPCongestionAvoidanceAlgorithm_NewReno, None),
    ("MultiServer", "TcpPragueEnable", (True,), ("SetPragueEnabled", 1), "TcpPragueIsEnabled", True, None),
    ("MultiServer", "SamplingIntervalDurationSet", (2**40,), ("SetSnapshotInterval", 2**40),
     "SamplingIntervalDurationGet", 2**40, None),
    ("MultiServer", "SamplingBufferLengthSet", (7,), ("SetSnapshotBufferLength", 7), "SamplingBufferLengthGet", 7,
     None),
]

# (family, getter of a new object, what it returns, the command it sends or None)
NEW_READINGS = [
    ("MultiClient", "DurationGet", 0, None), ("MultiClient", "SizeGet", 0, None),
    ("MultiClient", "MaximumConcurrentRequestsGet", 1, None), ("MultiClient", "RemoteAddressGet", "", None),
    ("MultiClient", "RemotePortGet", 0, None),
    ("MultiClient", "StatusGet", kx.HTTPMultiClientStatus_Running, "GetStatus"),
    ("MultiClient", "FinishedGet", False, "IsFinished"),
    ("MultiClient", "MaximumSegmentSizeGet", 1460, "GetMaximumSegmentSize"),
    ("MultiClient", "MaximumConcurrentConnectionAttemptsGet", 6, "GetMaximumConcurrentConnectionAttempts"),
    ("MultiClient", "ReceiveWindowScalingValueGet", 7, "GetReceiveWindowScale"),
    ("MultiClient", "SamplingIntervalDurationGet", 2_000_000_000, "GetSnapshotInterval"),
    ("MultiClient", "SamplingBufferLengthGet", 12, "GetSnapshotBufferLength"),
    ("MultiClient", "HttpMethodGet", kx.HTTPRequestMethod_Post, "GetHTTPMethod"),
    ("MultiClient", "LocalPortRangeGet", [1024, 2047], "GetLocalPortRange"),
    ("MultiClient", "TcpPragueIsEnabled", True, "IsPragueEnabled"),
    ("MultiServer", "StatusGet", kx.HTTPMultiServerStatus_Stopped, None),
    ("MultiServer", "PortGet", 80, "GetPort"),
    ("MultiServer", "MaximumSegmentSizeGet", 1400, "GetMaximumSegmentSize"),
    ("MultiServer", "ReceiveWindowInitialSizeGet", 32768, "GetInitialWindowSize"),
    ("MultiServer", "ReceiveWindowScalingIsEnabled", True, "IsWindowScaleEnabled"),
    ("MultiServer", "ReceiveWindowScalingValueGet", 3, "GetWindowScaleFactor"),
    ("MultiServer", "SlowStartThresholdGet", 8192, "GetSlowStartThreshold"),
    ("MultiServer", "TcpCongestionAvoidanceAlgorithmGet", kx.TCPCongestionAvoidanceAlgorithm_Sack,
     "GetCongestionAvoidanceAlgorithm"),
    ("MultiServer", "TcpPragueIsEnabled", False, "IsPragueEnabled"),
    ("MultiServer", "SamplingIntervalDurationGet", 500_000_000, "GetSnapshotInterval"),
    ("MultiServer", "SamplingBufferLengthGet", 30, "GetSnapshotBufferLength"),
]


def reading(result):
    """A result as (type, value); an IntegerList as its class and a list."""
    return (type(result), list(result) if type(result) is kestrix.IntegerList else result)


def expected(value):
    return (kestrix.IntegerList if type(value) is list else type(value), value)


def one_command(family, name, object_id, *values):
    return [(f"HTTP.{family}.{name}", [object_id, *values])] if name else []


@pytest.fixture
def owners(site):
    """{family: (a new object of it, its remote id)}."""
    port, _, _ = site
    return {"MultiClient": (port.ProtocolHttpMultiClientAdd(), CLIENT_ID),
            "MultiServer": (port.ProtocolHttpMultiServerAdd(), SERVER_ID)}


@pytest.mark.parametrize("family, setter, args, command, getter, value, asks", SETTINGS,
                         ids=[f"{row[0]}-{row[1]}{row[2]!r}" for row in SETTINGS])
def test_a_setting_is_sent_and_read_back(site, owners, family, setter, args, command, getter, value, asks):
    ts = site[2]
    owner, owner_id = owners[family]
    mark = len(ts.journal())
    assert getattr(owner, setter)(*args) is None
    assert sent(ts, mark) == one_command(family, command[0], owner_id, *command[1:])
    mark = len(ts.journal())
    assert reading(getattr(owner, getter)()) == expected(value)
    assert sent(ts, mark) == one_command(family, asks, owner_id)


@pytest.mark.parametrize("family, getter, value, asks", NEW_READINGS,
                         ids=[f"{row[0]}-{row[1]}" for row in NEW_READINGS])
def test_a_new_object_reads(site, owners, family, getter, value, asks):
    ts = site[2]
    owner, owner_id = owners[family]
    mark = len(ts.journal())
    assert reading(getattr(owner, getter)()) == expected(value)
    assert sent(ts, mark) == one_command(family, asks, owner_id)


def test_the_client_flow_and_an_unknown_status(site, testserver_factory, root):
    port, _, ts = site
    c = port.ProtocolHttpMultiClientAdd()
    mark = len(ts.journal())
    c.Start()
    c.Stop()
    assert sent(ts, mark) == [("HTTP.MultiClient.Start", [CLIENT_ID]), ("HTTP.MultiClient.Stop", [CLIENT_ID])]
    other = testserver_factory(scenario={"replies": {**REPLIES, "HTTP.MultiClient.GetStatus": int32(125)}})
    p = root.ServerAdd(other.host, other.port).PortCreate("trunk-1-1")
    with pytest.raises(RuntimeError) as raised:
        p.ProtocolHttpMultiClientAdd().StatusGet()
    status = "Orvanta::Communication::HTTP::MultiClient::Status"
    assert (type(raised.value), str(raised.value)) == (
        RuntimeError, f"API::InvalidEnumException<{status}>: localhost\tInvalidEnumException\t{status}: 125")


def test_the_status_constants():
    assert {n: v for n, v in vars(kx).items() if n.startswith(("HTTPMultiClientStatus_", "HTTPMultiServerStatus_"))} == {
        "HTTPMultiClientStatus_Configuration": 0, "HTTPMultiClientStatus_Scheduled": 1,
        "HTTPMultiClientStatus_Running": 2, "HTTPMultiClientStatus_Finished": 3, "HTTPMultiClientStatus_Stopped": 4,
        "HTTPMultiServerStatus_Stopped": 0, "HTTPMultiServerStatus_Started": 1}


def test_the_server_status_follows_start_and_stop_and_a_port_below_one_is_refused(server):
    s, ts = server
    mark = len(ts.journal())
    s.Start()
    assert s.StatusGet() == kx.HTTPMultiServerStatus_Started
    s.Stop()
    assert s.StatusGet() == kx.HTTPMultiServerStatus_Stopped
    with pytest.raises(kestrix.ConfigError) as raised:
        s.PortSet(0)
    assert what(raised.value) == "Invalid config: 0"
    assert sent(ts, mark) == [("HTTP.MultiServer.Start", [SERVER_ID]), ("HTTP.MultiServer.Stop", [SERVER_ID])]


def test_client_snapshot_counters_arrive_as_python_values(client):
    c, ts = client
    mark = len(ts.journal())
    before = time.time_ns()
    snapshot = c.ResultGet()
    after = time.time_ns()
    again = c.ResultGet()
    assert (again is not snapshot, again.this == snapshot.this) == (True, True)
    assert sent(ts, mark) == [("HTTP.MultiClient.GetCumulativeSnapshot", [CLIENT_ID])]
    assert before <= snapshot.RefreshTimestampGet() <= after
    assert (snapshot.TimestampGet(), snapshot.IntervalDurationGet(), snapshot.FinishedGet(), snapshot.RxByteCountGet(),
            snapshot.TxByteCountGet(), snapshot.TcpRxByteCountGet(), snapshot.TcpTxByteCountGet(),
            snapshot.TcpRxSegmentCountGet(), snapshot.TcpTxSegmentCountGet(), snapshot.RetransmissionsGet(),
            snapshot.ConnectionsAttemptedGet(), snapshot.ConnectionsEstablishedGet(),
            snapshot.ConnectionsAbortedGet(), snapshot.ConnectionsRefusedGet(), snapshot.SessionsFinishedGet(),
            snapshot.SessionsAbortedGet(), snapshot.SessionsResetByPeerGet()) == (
        5_000_000_000, 1_000_000_000, True, 8000, 0, 9000, 700, 0, 9, 4, 20, 18, 1, 1, 15, 2, 1)
    # First and last times stand only while their bytes or segments are not 0;
    # a round-trip time of 0 is no sample.
    assert (snapshot.RxTimestampFirstGet(-1), snapshot.RxTimestampLastGet(-1), snapshot.TxTimestampFirstGet(-1),
            snapshot.TxTimestampLastGet(-2), snapshot.TcpRxTimestampFirstGet(-3), snapshot.TcpRxTimestampLastGet(-4),
            snapshot.TcpTxTimestampFirstGet(-1), snapshot.TcpTxTimestampLastGet(-1),
            snapshot.RoundTripTimeAverageGet(42), snapshot.RoundTripTimeMinimumGet(42)) == (
        11, 12, -1, -2, -3, -4, 31, 32, 42, -5)
    with pytest.raises(kestrix.DomainError) as raised:
        snapshot.RoundTripTimeMaximumGet(42)
    assert what(raised.value) == "The counter MaximumRoundTripTime is unavailable"
    # The speeds: HTTP bytes over the HTTP or the TCP duration.
    rates = [snapshot.RxSpeedGet(), snapshot.TxSpeedGet(), snapshot.TcpRxSpeedGet(), snapshot.TcpTxSpeedGet()]
    assert [(type(r), r.ByteRateGet()) for r in rates] == [(kestrix.DataRate, 4000.0), (kestrix.DataRate, 0.0),
                                                           (kestrix.DataRate, 2000.0), (kestrix.DataRate, 0.0)]
    assert snapshot.RxSpeedGet().this != rates[0].this
    names = snapshot.DebugCountersNamesGet()
    assert (type(names), list(names)) == (kestrix.StringList, [
        "Timestamp", "SnapshotInterval", "Finished", "RxBytes", "RxDuration", "RxTimeFirst", "RxTimeLast", "TxBytes",
        "TxDuration", "RxBytesTCP", "RxSegmentsTCP", "RxDurationTCP", "TxBytesTCP", "TxSegmentsTCP", "TxDurationTCP",
        "TxTimeFirstTCP", "TxTimeLastTCP", "AverageRoundTripTime", "MinimumRoundTripTime", "Retransmissions",
        "ConnectionAttemptsStarted", "ConnectionAttemptsSucceeded", "ConnectionAttemptsAborted",
        "ConnectionAttemptsRefused", "SessionsActive", "SessionsFinished", "SessionsAborted", "SessionsResetByPeer",
        "CounterId(999)"])
    assert (snapshot.DebugCountersGetByName("CounterId(999)"), snapshot.DebugCountersGetByName("SessionsActive")) == (
        5, 3)
    with pytest.raises(kestrix.DomainError) as raised:
        snapshot.DebugCountersGetByName("sessionsactive")
    assert what(raised.value) == "The counter sessionsactive is unavailable"


def test_server_snapshot_counters(server):
    s, ts = server
    mark = len(ts.journal())
    snapshot = s.ResultGet()
    assert sent(ts, mark) == [("HTTP.MultiServer.GetCumulativeSnapshot", [SERVER_ID])]
    assert (snapshot.TimestampGet(), snapshot.FinishedGet(), snapshot.RxByteCountGet(), snapshot.TxByteCountGet()) == (
        6_000_000_000, False, 300, 8000)
    # Missing counters raise when read, naming the one read first.
    for read, counter in [(snapshot.RxSpeedGet, "RxDuration"), (lambda: snapshot.RxTimestampFirstGet(-1), "RxTimeFirst"),
                          (lambda: snapshot.TcpRxTimestampLastGet(-1), "RxSegmentsTCP")]:
        with pytest.raises(kestrix.DomainError) as raised:
            read()
        assert what(raised.value) == f"The counter {counter} is unavailable"


def test_the_history_keeps_its_samples_in_the_order_received(client):
    c, ts = client
    mark = len(ts.journal())
    history = c.ResultHistoryGet()
    assert c.ResultHistoryGet().this == history.this
    assert sent(ts, mark) == [("HTTP.MultiClient.GetHistory", [CLIENT_ID])]
    cumulative, interval = history.CumulativeGet(), history.IntervalGet()
    assert (type(cumulative), type(interval)) == (kestrix.HTTPMultiDataList, kestrix.HTTPMultiDataList)
    assert [(type(s), s.TimestampGet(), s.RxByteCountGet()) for s in cumulative] == [
        (kestrix.HTTPMultiResultData, 1000, 10), (kestrix.HTTPMultiResultData, 3000, 60),
        (kestrix.HTTPMultiResultData, 2000, 50)]
    assert [s.TimestampGet() for s in interval] == [2000, 1000]
    assert (history.CumulativeLengthGet(), history.IntervalLengthGet(), history.RefreshTimestampGet()) == (3, 2, 77)
    # Latest is the one received last; a lookup by time matches exactly.
    assert [history.CumulativeLatestGet().this, history.IntervalLatestGet().this] == [cumulative[2].this,
                                                                                     interval[1].this]
    assert [history.CumulativeGetByTime(3000).this, history.IntervalGetByIndex(0).this] == [cumulative[1].this,
                                                                                           interval[0].this]
    for lookup in (lambda: history.CumulativeGetByTime(2500), lambda: history.IntervalGetByIndex(2)):
        with pytest.raises(kestrix.ConfigError) as raised:
            lookup()
        assert what(raised.value) == "Value outside of allowed range"
    # A refresh appends what arrives, the same samples again included.
    history.Refresh()
    assert [s.TimestampGet() for s in history.CumulativeGet()] == [1000, 3000, 2000, 1000, 3000, 2000]
    assert history.CumulativeGetByTime(1000).this == cumulative[0].this
    assert history.IntervalGetByIndex(3).TimestampGet() == 1000


def test_an_empty_history(server):
    s, _ = server
    history = s.ResultHistoryGet()
    samples = history.IntervalGet()
    assert (type(samples), len(samples), history.CumulativeLengthGet(), history.RefreshTimestampGet()) == (
        kestrix.HTTPMultiDataList, 0, 0, 5)
    for latest in (history.CumulativeLatestGet, history.IntervalLatestGet):
        with pytest.raises(kestrix.ConfigError):
            latest()


def test_handles_of_released_objects_raise_reference_error(site):
    port, _, ts = site
    c = port.ProtocolHttpMultiClientAdd()
    history = c.ResultHistoryGet()
    held, listed = history.CumulativeLatestGet(), history.IntervalGet()
    history.Clear()
    assert (history.CumulativeLengthGet(), history.IntervalLengthGet(), history.RefreshTimestampGet()) == (0, 0, 77)
    for call in (held.TimestampGet, lambda: listed[0].TimestampGet()):
        with pytest.raises(ReferenceError):
            call()
    history.Refresh()
    sample, snapshot = history.IntervalLatestGet(), c.ResultGet()
    port.ProtocolHttpMultiClientRemove(c)
    for call in (sample.TimestampGet, snapshot.TimestampGet, history.CumulativeLengthGet, c.DurationGet):
        with pytest.raises(ReferenceError):
            call()
