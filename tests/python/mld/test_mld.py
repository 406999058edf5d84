"""MLD from a script against the simulated server: listener sessions of both
versions with the commands they send, the schedules made for them, the
destroy order when the port goes, and the exact texts of the argument
errors."""

import pytest

import _kestrix as kx
from kestrixll import kestrix

GROUP = "ff02:0000:0000:0000:0000:0000:0001:0003"
VECTOR = "std::vector< std::string,std::allocator< std::string > >"


def render(node):
    (kind, items), = node.items()
    if kind == "LIST":
        return [render(child) for child in items]
    return items[0] if len(items) == 1 else items


def sent_since(ts, mark):
    return [(e["command"], [render(node) for node in e["args"]["LIST"]]) for e in ts.journal()[mark:]]


@pytest.fixture
def site(root, testserver_factory):
    macs = iter("02:00:00:00:00:%02x" % n for n in range(1, 100))
    state = {}

    def mld(scenario=None):
        if scenario is not None or "ts" not in state:
            state["ts"] = testserver_factory(scenario)
            state["server"] = root.ServerAdd(state["ts"].host, state["ts"].port)
        port = state["server"].PortCreate("trunk-1-1")
        port.Layer2EthIISet().MacSet(next(macs))
        return port.Layer3IPv6Set().ProtocolMldGet(), state["ts"], state["server"], port

    return mld


def strings(*texts):
    values = kestrix.StringList()
    for text in texts:
        values.append(text)
    return values


def test_sessions_of_both_versions_and_their_commands(site):
    protocol, ts, _, _ = site()
    mark = len(ts.journal())
    v1 = protocol.SessionV1Add("ff02::1:3")
    v2 = protocol.SessionV2Add("FF02:0:0:0:0:0:1:3")
    assert type(v1) is kestrix.MLDv1MulticastListenerSession
    assert type(v2) is kestrix.MLDv2MulticastListenerSession
    assert [v1.MulticastAddressGet(), v2.MulticastAddressGet()] == [GROUP, GROUP]
    assert [v1.VersionGet(), v2.VersionGet()] == [kx.MLDVersion_MLDv1, kx.MLDVersion_MLDv2] == [1, 2]
    v1.ListeningStart()
    v1.ListeningStop()
    assert v2.SourceFilterModeGet() == kx.MulticastSourceFilter_Include
    assert list(v2.SourceListGet()) == []
    v2.MulticastListen(kx.MulticastSourceFilter_Exclude, strings("FF05::1", "ff05::1"))
    sources = v2.SourceListGet()
    assert type(sources) is kestrix.StringList and list(sources) == ["FF05::1", "ff05::1"]
    sources.append("x")
    assert list(v2.SourceListGet()) == ["FF05::1", "ff05::1"]
    # 257 keeps its low 8 bits: include.
    v2.MulticastListen(257, strings())
    assert v2.SourceFilterModeGet() == kx.MulticastSourceFilter_Include
    source = "ff05:0000:0000:0000:0000:0000:0000:0001"
    sent = sent_since(ts, mark)
    made_on, first, second = sent[0][1][0], sent[2][1][0], sent[4][1][0]
    assert sent == [
        ("MLD.CreateSession", [made_on, 1, GROUP]),
        ("MLD.CreateSession", [made_on, 2, GROUP]),
        ("MLD.StartListening", [first]),
        ("MLD.StopListening", [first]),
        ("MLD.IPv6MulticastListen", [second, 0, [source, source]]),
        ("MLD.IPv6MulticastListen", [second, 1, []]),
    ]
    assert first != second and made_on not in (first, second)


def test_schedules_made_by_a_script(site):
    protocol, ts, _, _ = site()
    v1 = protocol.SessionV1Add("ff02::1:3")
    v2 = protocol.SessionV2Add("ff02::1:4")
    mark = len(ts.journal())
    start = kestrix.MLDv1StartListening(v1)
    stop = kestrix.MLDv1StopListening(v1)
    listen = kestrix.MLDv2IPMulticastListen(v2)
    sent = sent_since(ts, mark)
    first, second, made = sent[0][1][0], sent[2][1][0], sent[3][1][0]
    assert sent == [("MLD.CreateStartSchedule", [first]), ("MLD.CreateStopSchedule", [first]),
                    ("MLD.CreateIPMulticastListenSchedule", [second]), ("MLD.Schedule.SetFilterMode", [made, 0])]
    assert first != second
    assert listen.SourceFilterGet() == kx.MulticastSourceFilter_Exclude
    assert list(listen.MulticastSourcesGet()) == []
    listen.SourceFilterSet(kx.MulticastSourceFilter_Include)
    listen.MulticastSourcesSet(strings("FF05::1"))
    assert [listen.SourceFilterGet(), list(listen.MulticastSourcesGet())] == [1, ["FF05::1"]]
    assert len(v1.ScheduleGet()) == 0
    start.InitialTimeToWaitSet(5)
    start.Start()
    mark = len(ts.journal())
    kx.delete_MLDv1StopListening(stop)
    del start
    assert sent_since(ts, mark) == []


def test_the_destroy_order_and_handles_that_outlive_their_objects(site):
    protocol, ts, server, port = site({"replies": {"MLD.Destroy": {"error": "SessionUnavailable", "message": "gone"}}})
    v1 = protocol.SessionV1Add("ff02::1")
    v2 = protocol.SessionV2Add("ff02::2")
    listen = kestrix.MLDv2IPMulticastListen(v2)
    info, total = v1.SessionInfoGet(), protocol.ProtocolInfoGet()
    mark = len(ts.journal())
    server.PortDestroy(port)
    ts.wait_journal("Port.Destroy")
    assert [command for command, _ in sent_since(ts, mark)] == [
        "MLD.Destroy", "MLD.SessionInfo.Destroy", "MLD.DestroySession", "MLD.DestroySession",
        "MLD.ProtocolInfo.Destroy", "Port.Destroy"]
    for dead_call in (info.TxGet, total.RxGet, v2.SourceListGet):
        with pytest.raises(ReferenceError):
            dead_call()
    with pytest.raises(ReferenceError) as dead:
        v1.MulticastAddressGet()
    assert str(dead.value) == ("in method 'MLDMulticastListenerSession_MulticastAddressGet', argument 1: "
                               "the MLDv1MulticastListenerSession object behind this handle no longer exists")
    with pytest.raises(ReferenceError) as dead:
        listen.SourceFilterGet()
    assert str(dead.value) == ("in method 'MLDv2IPMulticastListen_SourceFilterGet', argument 1: "
                               "the MLDv2IPMulticastListen object behind this handle no longer exists")
    with pytest.raises(ReferenceError):
        listen.Start()
    with pytest.raises(ReferenceError):
        protocol.SessionV1Add("ff02::1")
    kx.delete_MLDv2IPMulticastListen(listen)  # the library deleted it: nothing happens
    del listen


def test_session_destroy_keeps_the_others_and_skips_dead_or_foreign_sessions(site):
    protocol, ts, _, _ = site()
    other, _, _, _ = site()
    a, b, c = protocol.SessionV1Add("ff02::1"), protocol.SessionV2Add("ff02::2"), protocol.SessionV1Add("ff02::3")
    foreign = other.SessionV2Add("ff02::4")
    protocol.SessionDestroy(foreign)
    protocol.SessionDestroy(b)
    protocol.SessionDestroy(b)  # dead: skipped
    assert len(ts.journal("MLD.DestroySession")) == 1
    assert a.MulticastAddressGet() == "ff02:0000:0000:0000:0000:0000:0000:0001"
    assert c.VersionGet() == 1 and foreign.VersionGet() == 2


def overloads():
    return ("Wrong number or type of arguments for overloaded function 'MLDProtocol_SessionDestroy'.\n"
            "  Possible C/C++ prototypes are:\n"
            "    API::MLDProtocol::SessionDestroy(API::MLDv1MulticastListenerSession &)\n"
            "    API::MLDProtocol::SessionDestroy(API::MLDv2MulticastListenerSession &)\n")


def test_error_texts(site):
    protocol, ts, _, _ = site()
    v1 = protocol.SessionV1Add("ff02::1")
    v2 = protocol.SessionV2Add("ff02::2")
    listen = kestrix.MLDv2IPMulticastListen(v2)
    base = kx.MLDProtocol_SessionV1Add
    mark = len(ts.journal())
    cases = [
        (lambda: base(protocol, "ff02::12345"), RuntimeError,
         "Orvanta::IPv6Address::ParseError: IPv6Address.ParseError"),
        (lambda: base(protocol, 7), TypeError, "in method 'MLDProtocol_SessionV1Add', argument 2 of type 'std::string const &'"),
        (lambda: kx.MLDProtocol_SessionDestroy(protocol, None), TypeError, overloads()),
        (lambda: kx.MLDProtocol_SessionDestroy(protocol, listen), TypeError, overloads()),
        (lambda: kx.MLDProtocol_SessionDestroy(protocol), TypeError, overloads()),
        (lambda: kx.MLDProtocol_SessionDestroy(protocol, v1, v2), TypeError,
         "MLDProtocol_SessionDestroy expected at most 2 arguments, got 3\nAdditional information:\n" + overloads()),
        (lambda: kx.MLDv1MulticastListenerSession_ListeningStart(v2), TypeError,
         "in method 'MLDv1MulticastListenerSession_ListeningStart', argument 1 of type "
         "'API::MLDv1MulticastListenerSession *'"),
        (lambda: kx.new_MLDv1StartListening(None), TypeError,
         "invalid null reference in method 'new_MLDv1StartListening', argument 1 of type "
         "'API::MLDv1MulticastListenerSession &'"),
        (lambda: kx.new_MLDv1StopListening(v2), TypeError,
         "in method 'new_MLDv1StopListening', argument 1 of type 'API::MLDv1MulticastListenerSession &'"),
        (lambda: kx.delete_MLDv1StartListening(v1), TypeError,
         "in method 'delete_MLDv1StartListening', argument 1 of type 'API::MLDv1StartListening *'"),
        (lambda: v2.MulticastListen(0, ["ff02::1"]), TypeError,
         "in method 'MLDv2MulticastListenerSession_MulticastListen', argument 3 of type '%s const &'" % VECTOR),
        (lambda: v2.MulticastListen(2, strings()), kestrix.ConfigError, "Failed to parse enum string: 2"),
        (lambda: v2.MulticastListen(1, strings("ff02::1", "nope")), RuntimeError,
         "Orvanta::IPv6Address::ParseError: IPv6Address.ParseError"),
        (lambda: listen.SourceFilterSet("include"), TypeError,
         "in method 'MLDv2IPMulticastListen_SourceFilterSet', argument 2 of type 'API::MulticastSourceFilter'"),
        (lambda: listen.MulticastSourcesSet(None), TypeError,
         "invalid null reference in method 'MLDv2IPMulticastListen_MulticastSourcesSet', argument 2 of type '%s'"
         % VECTOR),
        (lambda: kx.MLDMulticastListenerSession_VersionGet(listen), TypeError,
         "in method 'MLDMulticastListenerSession_VersionGet', argument 1 of type 'API::MLDMulticastListenerSession const *'"),
    ]
    for call, error, text in cases:
        with pytest.raises(error) as raised:
            call()
        assert str(raised.value) == text
    assert sent_since(ts, mark) == []
    assert list(v2.SourceListGet()) == [] and v2.SourceFilterModeGet() == 1


def session_counts(info):
    return [info.RxGet(), info.RxListenerQueriesGet(), info.RxVersion1ListenerReportsGet(), info.TxGet(),
            info.TxVersion1ListenerReportsGet(), info.TxVersion1ListenerDonesGet(),
            info.TxVersion2ListenerReportsGet()]


def test_statistics_single_and_batched(site, root):
    protocol, ts, _, _ = site()
    v1 = protocol.SessionV1Add("ff02::1")
    v2 = protocol.SessionV2Add("ff02::2")
    v1.ListeningStart()
    v2.MulticastListen(kx.MulticastSourceFilter_Exclude, strings())
    info1, info2 = v1.SessionInfoGet(), v2.SessionInfoGet()
    assert type(info1) is kestrix.MLDMulticastListenerSessionInfo
    assert v1.SessionInfoGet().this == info1.this
    assert session_counts(info1) == [0, 0, 0, 1, 1, 0, 0]
    assert session_counts(info2) == [0, 0, 0, 1, 0, 0, 1]
    assert info1.RefreshTimestampGet() > 0
    total = protocol.ProtocolInfoGet()
    assert type(total) is kestrix.MLDProtocolInfo
    assert [total.TxGet(), total.TxListenerReportsGet(), total.TxVersion1ListenerReportsGet(),
            total.TxVersion1ListenerDonesGet(), total.TxVersion2ListenerReportsGet()] == [2, 2, 1, 0, 1]
    v1.ListeningStop()
    assert info1.TxVersion1ListenerDonesGet() == 0  # not refreshed yet
    mark = len(ts.journal())
    results = kestrix.AbstractRefreshableResultList()
    for result in (info1, total, info2):
        results.append(result)
    root.ResultsRefresh(results)
    assert [command for command, _ in sent_since(ts, mark)] == [
        "MLD.SessionInfo.GetCumulativeSnapshot/Batch", "MLD.ProtocolInfo.GetCumulativeSnapshot/Batch"]
    assert len(sent_since(ts, mark)[0][1][0]) == 2
    assert session_counts(info1) == [0, 0, 0, 2, 1, 1, 0]
    assert total.TxVersion1ListenerDonesGet() == 1
    mark = len(ts.journal())
    info2.Refresh()
    assert [command for command, _ in sent_since(ts, mark)] == ["MLD.SessionInfo.GetCumulativeSnapshot"]
    v1.SessionInfoDestroy(info1)
    protocol.ProtocolInfoDestroy(total)
    assert [command for command, _ in sent_since(ts, mark)[1:]] == ["MLD.SessionInfo.Destroy",
                                                                    "MLD.ProtocolInfo.Destroy"]
    with pytest.raises(ReferenceError):
        info1.TxGet()
    assert v1.SessionInfoGet().this != info2.this


def test_statistics_error_texts(site):
    protocol, ts, _, _ = site({"replies": {"MLD.ProtocolInfo.GetCumulativeSnapshot": {
        "payload": {"LIST": [{"INT64": [7]}, {"LIST": [{"INT32": [100, 200]}, {"INT64": [-1, 2 ** 40]}]}]}}}})
    other, _, _, _ = site()
    v1 = protocol.SessionV1Add("ff02::1")
    total = protocol.ProtocolInfoGet()
    assert [total.RefreshTimestampGet(), total.RxGet(), total.TxGet()] == [7, -1, 2 ** 40]
    cases = [
        (lambda: total.RxVersion1ListenerDonesGet(), RuntimeError, "std::runtime_error: Key not found in stats: 105"),
        (lambda: kx.MLDProtocolInfo_TxGet(v1), TypeError,
         "in method 'MLDProtocolInfo_TxGet', argument 1 of type 'API::MLDProtocolInfo const *'"),
        (lambda: kx.MLDMulticastListenerSessionInfo_RxGet(total), TypeError,
         "in method 'MLDMulticastListenerSessionInfo_RxGet', argument 1 of type "
         "'API::MLDMulticastListenerSessionInfo const *'"),
        (lambda: protocol.ProtocolInfoDestroy(None), TypeError,
         "invalid null reference in method 'MLDProtocol_ProtocolInfoDestroy', argument 2 of type "
         "'API::MLDProtocolInfo &'"),
        (lambda: protocol.ProtocolInfoDestroy(other.ProtocolInfoGet()), RuntimeError,
         "std::runtime_error: MLDProtocol: MLDProtocolInfo not registered."),
        (lambda: v1.SessionInfoDestroy(other.SessionV1Add("ff02::9").SessionInfoGet()), RuntimeError,
         "std::runtime_error: API::ChildObject<API::MLDMulticastListenerSessionInfo>*: value not set."),
        (lambda: v1.SessionInfoDestroy(None), TypeError,
         "invalid null reference in method 'MLDMulticastListenerSession_SessionInfoDestroy', argument 2 of type "
         "'API::MLDMulticastListenerSessionInfo &'"),
    ]
    for call, error, text in cases:
        with pytest.raises(error) as raised:
            call()
        assert str(raised.value) == text
    missing = "(Caught exception: Key not found in stats: %d)"
    assert total.DescriptionGet() == (
        "MLDProtocolInfo: {\n"
        "  Refresh timestamp: 7\n"
        "  Rx: -1\n"
        "  RxListenerQueries: " + missing % 101 + "\n"
        "  RxListenerReports: " + missing % 102 + "\n"
        "  RxVersion1ListenerDones: " + missing % 105 + "\n"
        "  RxVersion1ListenerQueries: " + missing % 103 + "\n"
        "  RxVersion1ListenerReports: " + missing % 104 + "\n"
        "  RxVersion2ListenerQueries: " + missing % 106 + "\n"
        "  RxVersion2ListenerReports: " + missing % 107 + "\n"
        "  Tx: 1099511627776\n"
        "  TxListenerReports: " + missing % 201 + "\n"
        "  TxVersion1ListenerDones: " + missing % 203 + "\n"
        "  TxVersion1ListenerReports: " + missing % 202 + "\n"
        "  TxVersion2ListenerReports: " + missing % 204 + "\n"
        "}\n")
