"""IGMP from a script against the simulated server: sessions of each version
with the commands they send, the version-3 source-filter cache, schedules
owned by the script (alone and in schedule groups, and after their session
is gone), the protocol and session statistics with their single and batched
refresh, the order of the finalisation, the conversion functions and the
exact texts of the argument errors."""

import pytest

import _kestrix as kx
from kestrixll import kestrix


def text(node):
    (kind, items), = node.items()
    if kind == "LIST":
        return [text(child) for child in items]
    return items[0] if len(items) == 1 else items


def calls(ts, mark, prefixes=("IGMP.", "Schedule")):
    return [(e["command"], [text(n) for n in e["args"]["LIST"]]) for e in ts.journal()[mark:]
            if e["command"].startswith(prefixes)]


@pytest.fixture
def site(root, testserver_factory):
    def make(scenario=None):
        ts = testserver_factory(scenario)
        server = root.ServerAdd(ts.host, ts.port)
        macs = iter("02:00:00:00:00:%02x" % n for n in range(1, 100))

        def protocol():
            port = server.PortCreate("trunk-1-1")
            port.Layer2EthIISet().MacSet(next(macs))
            return port, port.Layer3IPv4Set().ProtocolIgmpGet()

        return server, ts, protocol

    return make


def string_list(*texts):
    sources = kestrix.StringList()
    for t in texts:
        sources.append(t)
    return sources


def test_sessions_of_each_version_send_their_commands(site):
    server, ts, protocol = site()
    _, p = protocol()
    mark = len(ts.journal())
    v1 = p.SessionV1Add("235.0.0.1")
    v2 = p.SessionV2Add("239.000.1.2")
    v3 = p.SessionV3Add("235.0.0.1")
    assert [type(s).__name__ for s in (v1, v2, v3)] == ["IGMPv1MemberSession", "IGMPv2MemberSession",
                                                         "IGMPv3MemberSession"]
    assert [s.VersionGet() for s in (v1, v2, v3)] == [kx.IGMPVersion_IGMPv1, kx.IGMPVersion_IGMPv2,
                                                       kx.IGMPVersion_IGMPv3]
    assert [s.MulticastAddressGet() for s in (v1, v2, v3)] == ["235.0.0.1", "239.0.1.2", "235.0.0.1"]
    created = calls(ts, mark)
    protocol_id = created[0][1][0]
    assert created == [("IGMP.CreateSession", [protocol_id, 1, "235.0.0.1"]),
                       ("IGMP.CreateSession", [protocol_id, 2, "239.0.1.2"]),
                       ("IGMP.CreateSession", [protocol_id, 3, "235.0.0.1"])]

    mark = len(ts.journal())
    v1.Join()
    v2.Leave()
    v2.Join()
    v1.Leave()
    sent = calls(ts, mark)
    id1, id2 = sent[0][1][0], sent[1][1][0]
    assert sent == [("IGMP.Join", [id1]), ("IGMP.Leave", [id2]), ("IGMP.Join", [id2]), ("IGMP.Leave", [id1])]

    # Texts that are no IPv4 address send nothing; the server refuses a
    # group that is no multicast group.
    mark = len(ts.journal())
    with pytest.raises(RuntimeError) as error:
        p.SessionV2Add("ff02::1")
    assert str(error.value) == "Orvanta::IPv4Address::ParseError: IPv4Address.ParseError"
    assert calls(ts, mark) == []
    with pytest.raises(kestrix.ConfigError) as error:
        p.SessionV1Add("10.0.0.1")
    assert error.value.getMessage() == "Invalid config: 10.0.0.1 is not a multicast group"

    # Destroying: the middle session goes; a session of another protocol
    # and a session already gone are left alone.
    _, other = protocol()
    foreign = other.SessionV1Add("239.0.0.9")
    mark = len(ts.journal())
    p.SessionDestroy(v2)
    p.SessionDestroy(foreign)
    p.SessionDestroy(v2)
    assert calls(ts, mark) == [("IGMP.DestroySession", [id2])]
    assert foreign.MulticastAddressGet() == "239.0.0.9"
    with pytest.raises(ReferenceError):
        v2.MulticastAddressGet()
    assert p.DescriptionGet() == (
        "IGMPProtocol: {\n"
        "  IGMPMemberSession: {\n    MulticastAddress: 235.0.0.1\n    Version: 1\n  }\n"
        "  IGMPMemberSession: {\n    MulticastAddress: 235.0.0.1\n    SourceFilterMode: include\n"
        "    SourceList: (empty)\n    Version: 3\n  }\n"
        "}\n")


def test_the_source_filter_is_cached_only_when_the_server_accepts_it(site):
    server, ts, protocol = site({"replies": {"IGMP.IPMulticastListen": [
        {"once": True}, {"error": "InvalidConfig", "message": "no", "once": True}]}})
    _, p = protocol()
    v3 = p.SessionV3Add("239.0.0.3")
    assert v3.SourceFilterModeGet() == kx.MulticastSourceFilter_Include
    assert list(v3.SourceListGet()) == []
    mark = len(ts.journal())
    v3.MulticastListen(kx.MulticastSourceFilter_Exclude, string_list("10.0.0.1", "010.0.0.2"))
    sent = calls(ts, mark)
    assert sent == [("IGMP.IPMulticastListen", [sent[0][1][0], 0, ["10.0.0.1", "10.0.0.2"]])]
    cached = v3.SourceListGet()
    assert type(cached) is kestrix.StringList
    assert list(cached) == ["10.0.0.1", "010.0.0.2"]
    cached.append("10.0.0.3")  # a copy
    assert list(v3.SourceListGet()) == ["10.0.0.1", "010.0.0.2"]

    mark = len(ts.journal())
    with pytest.raises(kestrix.ConfigError) as error:
        v3.MulticastListen(2, string_list("host"))  # the filter is checked first
    assert error.value.getMessage() == "Failed to parse enum string: 2"
    with pytest.raises(RuntimeError) as error:
        v3.MulticastListen(kx.MulticastSourceFilter_Include, string_list("10.0.0.1", "host"))
    assert str(error.value) == "Orvanta::IPv4Address::ParseError: IPv4Address.ParseError"
    assert calls(ts, mark) == []
    with pytest.raises(kestrix.ConfigError) as error:
        v3.MulticastListen(kx.MulticastSourceFilter_Include, string_list())
    assert error.value.getMessage() == "Invalid config: no"
    assert v3.SourceFilterModeGet() == kx.MulticastSourceFilter_Exclude
    assert list(v3.SourceListGet()) == ["10.0.0.1", "010.0.0.2"]
    assert v3.DescriptionGet() == ("IGMPMemberSession: {\n  MulticastAddress: 239.0.0.3\n"
                                   "  SourceFilterMode: exclude\n  SourceList: 10.0.0.1, 010.0.0.2\n  Version: 3\n}\n")
    # Only the low 8 bits of the filter are passed on: 256 is Exclude.
    v3.MulticastListen(256, string_list())
    assert v3.SourceFilterModeGet() == kx.MulticastSourceFilter_Exclude


def test_argument_errors_name_the_function_and_the_declared_type(site):
    server, ts, protocol = site()
    _, p = protocol()
    v1 = p.SessionV1Add("239.0.0.1")
    v3 = p.SessionV3Add("239.0.0.3")
    vector = "std::vector< std::string,std::allocator< std::string > >"
    cases = [
        (lambda: kx.IGMPv3MemberSession_MulticastListen(v3, 0, ["10.0.0.1"]), TypeError,
         f"in method 'IGMPv3MemberSession_MulticastListen', argument 3 of type '{vector} const &'"),
        (lambda: kx.IGMPv3MemberSession_MulticastListen(v3, 0, None), TypeError,
         f"invalid null reference in method 'IGMPv3MemberSession_MulticastListen', argument 3 of type "
         f"'{vector} const &'"),
        (lambda: kx.IGMPv3MemberSession_MulticastListen(v3, "include", string_list()), TypeError,
         "in method 'IGMPv3MemberSession_MulticastListen', argument 2 of type 'API::MulticastSourceFilter'"),
        (lambda: kx.IGMPv3MemberSession_MulticastListen(v3, 2 ** 70, string_list()), OverflowError,
         "in method 'IGMPv3MemberSession_MulticastListen', argument 2 of type 'API::MulticastSourceFilter'"),
        (lambda: kx.IGMPv3MemberSession_MulticastListen(v3, 0), TypeError,
         "IGMPv3MemberSession_MulticastListen expected 3 arguments, got 2"),
        (lambda: kx.IGMPv1MemberSession_Join(v3), TypeError,
         "in method 'IGMPv1MemberSession_Join', argument 1 of type 'API::IGMPv1MemberSession *'"),
        (lambda: kx.IGMPProtocol_SessionV1Add(p, 7), TypeError,
         "in method 'IGMPProtocol_SessionV1Add', argument 2 of type 'std::string const &'"),
        (lambda: kx.IGMPMemberSession_MulticastAddressGet(p), TypeError,
         "in method 'IGMPMemberSession_MulticastAddressGet', argument 1 of type 'API::IGMPMemberSession const *'"),
        (lambda: kx.IGMPMemberSession_SessionInfoDestroy(v1, None), TypeError,
         "invalid null reference in method 'IGMPMemberSession_SessionInfoDestroy', argument 2 of type "
         "'API::IGMPMemberSessionInfo &'"),
        (lambda: kx.IGMPProtocol_ProtocolInfoDestroy(p, v1), TypeError,
         "in method 'IGMPProtocol_ProtocolInfoDestroy', argument 2 of type 'API::IGMPProtocolInfo &'"),
        (lambda: kx.IGMPProtocolInfo_RxGet(v1), TypeError,
         "in method 'IGMPProtocolInfo_RxGet', argument 1 of type 'API::IGMPProtocolInfo const *'"),
        (lambda: kx.IGMPMemberSessionInfo_TxGet(p), TypeError,
         "in method 'IGMPMemberSessionInfo_TxGet', argument 1 of type 'API::IGMPMemberSessionInfo const *'"),
    ]
    destroy = ("Wrong number or type of arguments for overloaded function 'IGMPProtocol_SessionDestroy'.\n"
               "  Possible C/C++ prototypes are:\n"
               "    API::IGMPProtocol::SessionDestroy(API::IGMPv1MemberSession &)\n"
               "    API::IGMPProtocol::SessionDestroy(API::IGMPv2MemberSession &)\n"
               "    API::IGMPProtocol::SessionDestroy(API::IGMPv3MemberSession &)\n")
    cases += [
        (lambda: kx.IGMPProtocol_SessionDestroy(p, None), TypeError, destroy),
        (lambda: kx.IGMPProtocol_SessionDestroy(p), TypeError, destroy),
        (lambda: kx.IGMPProtocol_SessionDestroy(v1, v1), TypeError, destroy),
    ]
    mark = len(ts.journal())
    for call, kind, message in cases:
        with pytest.raises(kind) as error:
            call()
        assert str(error.value) == message
    assert calls(ts, mark) == []


def test_schedules_belong_to_the_script_and_act_on_their_session(site, root):
    server, ts, protocol = site()
    _, p = protocol()
    v1 = p.SessionV1Add("239.0.0.1")
    v2 = p.SessionV2Add("239.0.0.2")
    v3 = p.SessionV3Add("239.0.0.3")
    mark = len(ts.journal())
    join1 = kestrix.IGMPJoin(v1)
    join2 = kestrix.IGMPJoin(v2)
    leave2 = kestrix.IGMPLeave(v2)
    listen = kestrix.IGMPIPMulticastListen(v3)
    sent = calls(ts, mark)
    assert [c[0] for c in sent] == ["IGMP.CreateJoinSchedule", "IGMP.CreateJoinSchedule",
                                    "IGMP.CreateLeaveSchedule", "IGMP.CreateIPMulticastListenSchedule",
                                    "IGMP.Schedule.SetFilterMode"]
    assert sent[1][1] == sent[2][1] and sent[0][1] != sent[1][1]
    listen_id = sent[4][1][0]
    assert sent[4][1] == [listen_id, 0]
    assert len(v2.ScheduleGet()) == 0
    assert join2.InitialTimeToWaitGet() == 0
    assert v2.DescriptionGet() == ("IGMPMemberSession: {\n  MulticastAddress: 239.0.0.2\n  Version: 2\n"
                                   "  IgmpJoin: {\n  }\n  IGMPLeave: {\n  }\n}\n")

    # The listen schedule's filter and sources.
    assert listen.SourceFilterGet() == kx.MulticastSourceFilter_Exclude
    mark = len(ts.journal())
    listen.SourceFilterSet(kx.MulticastSourceFilter_Include)
    listen.MulticastSourcesSet(string_list("10.0.0.1", "10.0.0.01"))
    with pytest.raises(kestrix.ConfigError) as error:
        listen.SourceFilterSet(2)
    assert error.value.getMessage() == "Failed to parse enum string: 2"
    with pytest.raises(RuntimeError) as error:
        listen.MulticastSourcesSet(string_list("host"))
    assert str(error.value) == "Orvanta::IPv4Address::ParseError: IPv4Address.ParseError"
    with pytest.raises(TypeError) as error:
        listen.MulticastSourcesSet(["10.0.0.1"])
    assert str(error.value) == ("in method 'IGMPIPMulticastListen_MulticastSourcesSet', argument 2 of type "
                                "'std::vector< std::string,std::allocator< std::string > >'")
    assert calls(ts, mark) == [("IGMP.Schedule.SetFilterMode", [listen_id, 1]),
                               ("IGMP.Schedule.SetSourceList", [listen_id, ["10.0.0.1", "10.0.0.1"]])]
    assert listen.SourceFilterGet() == kx.MulticastSourceFilter_Include
    sources = listen.MulticastSourcesGet()
    assert list(sources) == ["10.0.0.1", "10.0.0.01"]
    sources.append("10.0.0.9")
    assert list(listen.MulticastSourcesGet()) == ["10.0.0.1", "10.0.0.01"]

    # In a schedule group; the server's schedules act on their sessions.
    group = root.ScheduleGroupCreate()
    group.MembersAdd(join2)
    group.MembersAdd(listen)
    mark = len(ts.journal())
    group.Prepare()
    group.Start()
    group.Stop()
    assert [c[0] for c in calls(ts, mark)] == ["ScheduleGroup.Prepare", "ScheduleGroup.Start", "ScheduleGroup.Stop"]
    info = p.ProtocolInfoGet()
    assert [info.TxVersion2ReportsGet(), info.TxVersion3ReportsGet()] == [1, 1]
    group.MembersRemove(join2)

    # Deleting sends nothing.
    mark = len(ts.journal())
    join1.__destroy__(join1)
    kx.delete_IGMPLeave(leave2)
    kx.delete_IGMPJoin(None)
    assert calls(ts, mark) == []
    assert "IGMPLeave" not in v2.DescriptionGet()


def test_schedule_constructors_take_only_their_session_versions(site):
    server, ts, protocol = site()
    _, p = protocol()
    v3 = p.SessionV3Add("239.0.0.3")
    v1 = p.SessionV1Add("239.0.0.1")
    mark = len(ts.journal())
    for cls in ("IGMPJoin", "IGMPLeave"):
        expected = (f"Wrong number or type of arguments for overloaded function 'new_{cls}'.\n"
                    f"  Possible C/C++ prototypes are:\n"
                    f"    API::{cls}::{cls}(API::IGMPv1MemberSession &)\n"
                    f"    API::{cls}::{cls}(API::IGMPv2MemberSession &)\n")
        for args in [(v3,), (None,), ()]:
            with pytest.raises(TypeError) as error:
                getattr(kx, "new_" + cls)(*args)
            assert str(error.value) == expected
        with pytest.raises(TypeError) as error:
            getattr(kx, "new_" + cls)(v1, v1)
        assert str(error.value) == (f"new_{cls} expected at most 1 arguments, got 2\nAdditional information:\n"
                                    + expected)
    with pytest.raises(TypeError) as error:
        kx.new_IGMPIPMulticastListen(None)
    assert str(error.value) == ("invalid null reference in method 'new_IGMPIPMulticastListen', argument 1 of type "
                                "'API::IGMPv3MemberSession &'")
    with pytest.raises(TypeError) as error:
        kx.new_IGMPIPMulticastListen(v1)
    assert str(error.value) == ("in method 'new_IGMPIPMulticastListen', argument 1 of type "
                                "'API::IGMPv3MemberSession &'")
    assert calls(ts, mark) == []


def test_objects_of_a_destroyed_session_or_port_raise_reference_error(site):
    server, ts, protocol = site()
    port, p = protocol()
    v1 = p.SessionV1Add("239.0.0.1")
    v3 = p.SessionV3Add("239.0.0.3")
    info1 = v1.SessionInfoGet()
    join = kestrix.IGMPJoin(v1)
    listen = kestrix.IGMPIPMulticastListen(v3)
    protocol_info = p.ProtocolInfoGet()

    mark = len(ts.journal())
    p.SessionDestroy(v1)
    for call in (join.Start, join.InitialTimeToWaitGet, v1.Join, info1.TxGet):
        with pytest.raises(ReferenceError):
            call()
    assert listen.SourceFilterGet() == kx.MulticastSourceFilter_Exclude
    server.PortDestroy(port)
    for call in (listen.SourceFilterGet, lambda: listen.MulticastSourcesSet(string_list()), v3.SourceListGet,
                 protocol_info.RxGet, p.ProtocolInfoGet):
        with pytest.raises(ReferenceError):
            call()
    # Deleting them now sends nothing and touches nothing.
    kx.delete_IGMPJoin(join)
    del listen
    server.PortCreate("trunk-1-1")  # a waited request: the ones before it have arrived
    assert [c[0] for c in calls(ts, mark)] == ["IGMP.SessionInfo.Destroy", "IGMP.DestroySession",
                                               "IGMP.DestroySession", "IGMP.ProtocolInfo.Destroy", "IGMP.Destroy"]


def test_finalising_the_protocol_sends_its_commands_in_order(site):
    server, ts, protocol = site({"replies": {"IGMP.DestroySession": {"error": "InvalidConfig", "message": "busy",
                                                                     "once": True}}})
    port, p = protocol()
    a = p.SessionV1Add("239.0.0.1")
    a_info = a.SessionInfoGet()
    b = p.SessionV2Add("239.0.0.2")
    info = p.ProtocolInfoGet()
    mark = len(ts.journal())
    a.Join()
    b.Join()
    made = calls(ts, mark)
    a_id, b_id = made[0][1][0], made[1][1][0]
    mark = len(ts.journal())
    server.PortDestroy(port)
    server.PortCreate("trunk-1-1")
    sent = calls(ts, mark, ("IGMP.",))
    assert [c[0] for c in sent] == ["IGMP.SessionInfo.Destroy", "IGMP.DestroySession", "IGMP.DestroySession",
                                    "IGMP.ProtocolInfo.Destroy", "IGMP.Destroy"]
    assert [sent[1][1], sent[2][1]] == [[a_id], [b_id]]
    for obj in (a, a_info, b, info, p):
        with pytest.raises(ReferenceError):
            obj.DescriptionGet()


PARTIAL = {"payload": {"LIST": [{"INT64": [77]}, {"LIST": [{"INT32": [100, 200]}, {"INT64": [3000000000, 4]}]}]}}


def test_statistics_read_the_last_snapshot_and_name_missing_counters(site):
    server, ts, protocol = site({"replies": {"IGMP.ProtocolInfo.GetCumulativeSnapshot": PARTIAL,
                                             "IGMP.SessionInfo.GetCumulativeSnapshot": PARTIAL}})
    _, p = protocol()
    v2 = p.SessionV2Add("239.0.0.2")
    info = p.ProtocolInfoGet()
    assert p.ProtocolInfoGet().this == info.this
    session_info = v2.SessionInfoGet()
    assert info.RefreshTimestampGet() == 77
    assert [info.RxGet(), info.TxGet(), session_info.RxGet(), session_info.TxGet()] == [3000000000, 4, 3000000000, 4]
    protocol_getters = {"RxQueriesGet": 101, "RxReportsGet": 102, "RxVersion1QueriesGet": 103,
                        "RxVersion1ReportsGet": 104, "RxVersion2QueriesGet": 105, "RxVersion2ReportsGet": 106,
                        "RxVersion2LeavesGet": 107, "RxVersion3QueriesGet": 108, "RxVersion3ReportsGet": 109,
                        "TxReportsGet": 201, "TxVersion1ReportsGet": 202, "TxVersion2ReportsGet": 203,
                        "TxVersion2LeavesGet": 204, "TxVersion3ReportsGet": 205}
    session_getters = {"RxQueriesGet": 101, "RxVersion1ReportsGet": 102, "RxVersion2ReportsGet": 103,
                       "TxVersion1ReportsGet": 201, "TxVersion2ReportsGet": 202, "TxVersion2LeavesGet": 203,
                       "TxVersion3ReportsGet": 204}
    for obj, getters in ((info, protocol_getters), (session_info, session_getters)):
        for name, code in getters.items():
            with pytest.raises(RuntimeError) as error:
                getattr(obj, name)()
            assert str(error.value) == f"std::runtime_error: Key not found in stats: {code}"
    assert session_info.DescriptionGet() == (
        "IGMPMemberSessionInfo: {\n  Refresh timestamp: 77\n  Rx: 3000000000\n"
        "  RxQueries: (Caught exception: Key not found in stats: 101)\n"
        "  RxVersion1Reports: (Caught exception: Key not found in stats: 102)\n"
        "  RxVersion2Reports: (Caught exception: Key not found in stats: 103)\n  Tx: 4\n"
        "  TxVersion1Reports: (Caught exception: Key not found in stats: 201)\n"
        "  TxVersion2Leaves: (Caught exception: Key not found in stats: 203)\n"
        "  TxVersion2Reports: (Caught exception: Key not found in stats: 202)\n"
        "  TxVersion3Reports: (Caught exception: Key not found in stats: 204)\n}\n")

    # Destroying: with another object, then for real; a later Get makes a
    # new one.
    _, other = protocol()
    with pytest.raises(RuntimeError) as error:
        p.ProtocolInfoDestroy(other.ProtocolInfoGet())
    assert str(error.value) == "std::runtime_error: IGMPProtocol: IGMPProtocolInfo not registered."
    p.ProtocolInfoDestroy(info)
    with pytest.raises(RuntimeError) as error:
        p.ProtocolInfoDestroy(other.ProtocolInfoGet())
    assert str(error.value) == "std::runtime_error: API::ChildObject<API::IGMPProtocolInfo>*: value not set."
    with pytest.raises(ReferenceError):
        info.RxGet()
    v2.SessionInfoDestroy(session_info)
    with pytest.raises(RuntimeError) as error:
        v2.SessionInfoDestroy(other.SessionV1Add("239.0.0.1").SessionInfoGet())
    assert str(error.value) == "std::runtime_error: API::ChildObject<API::IGMPMemberSessionInfo>*: value not set."
    assert v2.SessionInfoGet().this != session_info.this


@pytest.mark.parametrize("batched", [True, False])
def test_statistics_refresh_together(site, root, batched):
    scenario = None if batched else {"remove_commands": ["IGMP.SessionInfo.GetCumulativeSnapshot/Batch",
                                                         "IGMP.ProtocolInfo.GetCumulativeSnapshot/Batch"]}
    server, ts, protocol = site(scenario)
    _, p = protocol()
    a = p.SessionV1Add("239.0.0.1")
    b = p.SessionV2Add("239.0.0.2")
    a_info, b_info, info = a.SessionInfoGet(), b.SessionInfoGet(), p.ProtocolInfoGet()
    b.Join()
    b.Join()
    b.Leave()
    a.Join()
    assert [b_info.TxGet(), info.TxGet()] == [0, 0]
    mark = len(ts.journal())
    results = kestrix.AbstractRefreshableResultList()
    for result in (b_info, a_info, info):
        results.append(result)
    root.ResultsRefresh(results)
    sent = calls(ts, mark)
    if batched:
        assert [c[0] for c in sent] == ["IGMP.SessionInfo.GetCumulativeSnapshot/Batch",
                                        "IGMP.ProtocolInfo.GetCumulativeSnapshot/Batch"]
        assert len(sent[0][1][0]) == 2
    else:
        assert [c[0] for c in sent] == ["IGMP.SessionInfo.GetCumulativeSnapshot"] * 2 + [
            "IGMP.ProtocolInfo.GetCumulativeSnapshot"]
    assert [b_info.TxGet(), b_info.TxVersion2ReportsGet(), b_info.TxVersion2LeavesGet()] == [3, 2, 1]
    assert [a_info.TxGet(), a_info.TxVersion1ReportsGet()] == [1, 1]
    assert [info.TxGet(), info.TxReportsGet(), info.TxVersion2LeavesGet()] == [4, 3, 1]
    mark = len(ts.journal())
    kx.AbstractObject_Refresh(info)
    assert [c[0] for c in calls(ts, mark)] == ["IGMP.ProtocolInfo.GetCumulativeSnapshot"]


def test_conversion_functions_and_constants():
    constants = [kx.IGMPVersion_IGMPv1, kx.IGMPVersion_IGMPv2, kx.IGMPVersion_IGMPv3,
                 kx.MulticastSourceFilter_Exclude, kx.MulticastSourceFilter_Include]
    assert constants == [1, 2, 3, 0, 1]
    table = [
        (kx.ParseIGMPVersion, "1", 1), (kx.ParseIGMPVersion, "3", 3),
        (kx.ParseMulticastFilter, "INCLUDE", 1), (kx.ParseMulticastFilter, "Exclude", 0),
        (kx.IGMPVersionToString, 2, "2"), (kx.IGMPVersionToString, 258, "2"),
        (kx.MulticastFilterToString, 0, "exclude"), (kx.MulticastFilterToString, 257, "include"),
    ]
    assert [f(x) for f, x, _ in table] == [y for _, _, y in table]
    errors = [
        (kx.ParseIGMPVersion, " 2", kestrix.ConfigError, "Failed to parse enum string: Not a valid IGMP version:  2"),
        (kx.ParseIGMPVersion, "v2", kestrix.ConfigError, "Failed to parse enum string: Not a valid IGMP version: v2"),
        (kx.ParseMulticastFilter, "Include ", kestrix.ConfigError,
         "Failed to parse enum string: Not a valid Multicast filter: Include "),
        (kx.IGMPVersionToString, 0, RuntimeError,
         "API::InvalidEnumException<API::IGMPVersion>: localhost\tInvalidEnumException\tAPI::IGMPVersion: 0"),
        (kx.MulticastFilterToString, 2, RuntimeError,
         "API::InvalidEnumException<API::MulticastSourceFilter>: "
         "localhost\tInvalidEnumException\tAPI::MulticastSourceFilter: 2"),
    ]
    for f, x, kind, message in errors:
        with pytest.raises(kind) as error:
            f(x)
        got = error.value.getMessage() if kind is kestrix.ConfigError else str(error.value)
        assert got == message
