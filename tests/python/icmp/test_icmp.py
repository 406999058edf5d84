"""ICMP echo from a script against the simulated server: sessions on both
IP versions, their settings, pings between two ports with the statistics,
and the exact texts of the argument errors."""

import re

import pytest

import _kestrix as kx
from kestrixll import kestrix

MAX_INT64 = 9223372036854775807


def args(entry):
    values = []
    for node in entry["args"]["LIST"]:
        (kind, items), = node.items()
        values.append(items[0] if len(items) == 1 else items)
    return values


def sent_since(ts, mark):
    return [(e["command"], args(e)) for e in ts.journal()[mark:]]


@pytest.fixture
def site(root, testserver_factory):
    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)
    macs = iter("02:00:00:00:00:%02x" % n for n in range(1, 100))

    def v4(ip=None):
        port = server.PortCreate("trunk-1-1")
        port.Layer2EthIISet().MacSet(next(macs))
        config = port.Layer3IPv4Set()
        if ip:
            config.IpSet(ip)
        return config.ProtocolIcmpGet()

    def v6(ip=None):
        port = server.PortCreate("trunk-1-1")
        port.Layer2EthIISet().MacSet(next(macs))
        config = port.Layer3IPv6Set()
        if ip:
            config.IpManualAdd(ip)
        return config.ProtocolIcmpGet()

    return v4, v6, ts


def counters(info):
    return [info.TxEchoRequestsGet(), info.TxEchoRepliesGet(), info.RxEchoRequestsGet(), info.RxEchoRepliesGet()]


@pytest.mark.parametrize("family", ["v4", "v6"])
def test_a_script_pings_another_port_and_reads_the_statistics(site, root, family):
    v4, v6, ts = site
    make, target, other = (v4, "10.0.0.2", "10.0.0.1") if family == "v4" else (v6, "2001:db8::2", "2001:db8::1")
    answering = make(target + ("/24" if family == "v4" else "/64"))
    protocol = make(other + ("/24" if family == "v4" else "/64"))
    echo = protocol.SessionAdd(1234)
    assert type(echo).__name__ == ("ICMPEchoSession" if family == "v4" else "ICMPv6EchoSession")
    assert echo.IdentifierGet() == 1234
    answerer = answering.SessionAdd(1234)
    echo.RemoteAddressSet(target)
    assert echo.RemoteAddressGet() == target
    echo.EchoRequestSend()
    echo.EchoLoopIntervalSet(1)
    echo.EchoLoopCountSet(2)
    echo.EchoLoopStart()
    echo.EchoLoopStop()
    info = echo.SessionInfoGet()
    assert echo.SessionInfoGet().this == info.this
    assert counters(info) == [3, 0, 0, 3]
    assert info.RefreshTimestampGet() > 0
    peer = answerer.SessionInfoGet()
    assert counters(peer) == [0, 3, 3, 0]

    echo.EchoRequestSend()
    assert counters(info) == [3, 0, 0, 3]  # not refreshed
    mark = len(ts.journal())
    results = kestrix.AbstractRefreshableResultList()
    results.append(info)
    results.append(peer)
    root.ResultsRefresh(results)
    area = "ICMPv4" if family == "v4" else "ICMPv6"
    assert [command for command, _ in sent_since(ts, mark)] == [area + ".SessionInfo.GetCumulativeSnapshot/Batch"]
    assert counters(info) == [4, 0, 0, 4]
    assert counters(peer) == [0, 4, 4, 0]
    (echo.EchoStatsClear if family == "v4" else echo.EchoStatisticsClear)()
    info.Refresh()
    assert counters(info) == [0, 0, 0, 0]


def test_settings_defaults_and_what_they_send(site):
    v4, v6, ts = site
    protocol4, protocol6 = v4(), v6()
    s4, s6 = protocol4.SessionAdd(), protocol6.SessionAdd()
    assert [s4.DataSizeGet(), s4.TtlGet(), s4.TypeOfServiceGet(), s4.EchoLoopIntervalGet(), s4.EchoLoopCountGet()] == [
        56, 255, 0, 1000000000, MAX_INT64]
    assert [s6.DataSizeGet(), s6.HopLimitGet(), s6.TrafficClassGet(), s6.EchoLoopIntervalGet(),
            s6.EchoLoopCountGet()] == [56, 128, 0, 1000000000, MAX_INT64]
    assert s4.RemoteAddressGet() == "" and s6.RemoteAddressGet() == ""
    s4.TtlSet(64)
    s4.TypeOfServiceSet(16)
    s4.DataSizeSet(100)
    s4.EchoLoopIntervalSet(2 ** 40)
    s4.EchoLoopCountSet(5)
    s6.HopLimitSet(3)
    s6.TrafficClassSet(7)
    s6.DataSizeSet(0)
    assert [s4.TtlGet(), s4.TypeOfServiceGet(), s4.DataSizeGet(), s4.EchoLoopIntervalGet(),
            s4.EchoLoopCountGet()] == [64, 16, 100, 2 ** 40, 5]
    assert [s6.HopLimitGet(), s6.TrafficClassGet(), s6.DataSizeGet()] == [3, 7, 0]
    # A value the server refuses keeps the cached one, on both families.
    for session in (s4, s6):
        with pytest.raises(kestrix.ConfigError) as refused:
            session.DataSizeSet(5000)
        assert str(refused.value) == "Invalid config: 5000"
    assert [s4.DataSizeGet(), s6.DataSizeGet()] == [100, 0]
    mark = len(ts.journal())
    for session, text in ((s4, "2001:db8::1"), (s6, "10.0.0.1")):
        with pytest.raises(kestrix.ConfigError) as bad:
            session.RemoteAddressSet(text)
        assert str(bad.value) == "Bad IP address: " + text
    assert sent_since(ts, mark) == []
    assert not hasattr(s6, "TtlSet") and not hasattr(s4, "HopLimitSet")
    assert hasattr(kx, "ICMPEchoSession_EchoStatsClear") and not hasattr(kx, "ICMPEchoSession_EchoStatisticsClear")
    assert hasattr(kx, "ICMPv6EchoSession_EchoStatisticsClear") and not hasattr(kx, "ICMPv6EchoSession_EchoStatsClear")


# (family, text, the class raised, its message): a remote address the family
# refuses is refused before anything is sent, as the setter's text says.
REFUSED_ADDRESSES = [
    ("v4", "not-an-address", kestrix.ConfigError, "Bad IP address: not-an-address"),
    ("v4", "10.0.0.256", kestrix.ConfigError, "Bad IP address: 10.0.0.256"),
    ("v4", "", kestrix.ConfigError, "Bad IP address"),
    ("v6", "2001:db8::g", kestrix.ConfigError, "Bad IP address: 2001:db8::g"),
    ("v6", "", RuntimeError, "Orvanta::IPv6Address::ParseError: IPv6Address.ParseError"),
]
RAISED_FOR_ADDRESSES = {"v4": ["ConfigError"], "v6": ["ConfigError", "RuntimeError"]}


@pytest.mark.parametrize("family, text, cls, message", REFUSED_ADDRESSES)
def test_a_refused_remote_address_raises_as_the_text_says(site, family, text, cls, message):
    v4, v6, ts = site
    session = (v4 if family == "v4" else v6)().SessionAdd()
    session.RemoteAddressSet("10.0.0.9" if family == "v4" else "2001:db8::9")
    mark = len(ts.journal())
    with pytest.raises(cls) as refused:
        session.RemoteAddressSet(text)
    assert (type(refused.value), str(refused.value)) == (cls, message)
    assert sent_since(ts, mark) == []
    assert session.RemoteAddressGet() == ("10.0.0.9" if family == "v4" else "2001:db8::9")
    raised = re.findall(r"^:raises (\w+):", type(session).RemoteAddressSet.__doc__, re.M)
    assert raised == RAISED_FOR_ADDRESSES[family] and cls.__name__ in raised


@pytest.mark.parametrize("family", ["v4", "v6"])
def test_session_lists_and_destroy(site, family):
    v4, v6, ts = site
    make = v4 if family == "v4" else v6
    protocol, other = make(), make()
    assert len(protocol.SessionGet()) == 0
    a, b, c = protocol.SessionAdd(1), protocol.SessionAdd(2), protocol.SessionAdd(3)
    foreign = other.SessionAdd(4)
    first, second = protocol.SessionGet(), protocol.SessionGet()
    assert type(first).__name__ == ("ICMPEchoSessionList" if family == "v4" else "ICMPv6EchoSessionList")
    assert first.this != second.this
    assert [s.this for s in first] == [a.this, b.this, c.this]
    protocol.SessionDestroy(foreign)  # another port's: nothing happens
    protocol.SessionDestroy(b)
    assert [s.this for s in protocol.SessionGet()] == [a.this, c.this]
    assert [s.this for s in other.SessionGet()] == [foreign.this]
    assert len(first) == 3
    with pytest.raises(ReferenceError):
        b.IdentifierGet()
    protocol.SessionDestroy(b)  # a dead session is skipped
    area = "ICMPv4" if family == "v4" else "ICMPv6"
    assert len(ts.wait_journal(area + ".DestroySession")) == 1


def overloads(cls):
    return ("Wrong number or type of arguments for overloaded function '%s_SessionAdd'.\n"
            "  Possible C/C++ prototypes are:\n"
            "    API::%s::SessionAdd()\n"
            "    API::%s::SessionAdd(int32_t)\n") % (cls, cls, cls)


@pytest.mark.parametrize("family", ["v4", "v6"])
def test_argument_errors_name_the_function_and_send_nothing(site, family):
    v4, v6, ts = site
    protocol = (v4 if family == "v4" else v6)()
    cls = "ICMPProtocol" if family == "v4" else "ICMPv6Protocol"
    session_cls = "ICMPEchoSession" if family == "v4" else "ICMPv6EchoSession"
    add = getattr(kx, cls + "_SessionAdd")
    mark = len(ts.journal())
    for call in (lambda: add(protocol, "7"), lambda: add(protocol, 2 ** 31), lambda: add(), lambda: add(ts, 1)):
        with pytest.raises(TypeError) as wrong:
            call()
        assert str(wrong.value) == overloads(cls)
    with pytest.raises(TypeError) as wrong:
        add(protocol, 1, 2)
    assert str(wrong.value) == "%s_SessionAdd expected at most 2 arguments, got 3\nAdditional information:\n%s" % (
        cls, overloads(cls))
    assert sent_since(ts, mark) == []

    destroy = getattr(kx, cls + "_SessionDestroy")
    with pytest.raises(TypeError) as wrong:
        destroy(protocol, None)
    assert str(wrong.value) == (
        "invalid null reference in method '%s_SessionDestroy', argument 2 of type 'API::%s &'" % (cls, session_cls))

    session = protocol.SessionAdd()
    interval = getattr(kx, session_cls + "_EchoLoopIntervalSet")
    hops = getattr(kx, session_cls + ("_TtlSet" if family == "v4" else "_HopLimitSet"))
    interval(session, 2 ** 40)
    mark = len(ts.journal())
    with pytest.raises(OverflowError) as wrong:
        hops(session, 2 ** 40)
    name = session_cls + ("_TtlSet" if family == "v4" else "_HopLimitSet")
    assert str(wrong.value) == "in method '%s', argument 2 of type 'int32_t'" % name
    with pytest.raises(TypeError) as wrong:
        hops(session, "1")
    assert str(wrong.value) == "in method '%s', argument 2 of type 'int32_t'" % name
    with pytest.raises(TypeError) as wrong:
        hops(session)
    assert str(wrong.value) == "%s expected 2 arguments, got 1" % name
    with pytest.raises(TypeError) as wrong:
        hops(protocol, 1)
    assert str(wrong.value) == "in method '%s', argument 1 of type 'API::%s *'" % (name, session_cls)
    getter = session_cls + "_DataSizeGet"
    with pytest.raises(TypeError) as wrong:
        getattr(kx, getter)(protocol)
    assert str(wrong.value) == "in method '%s', argument 1 of type 'API::%s const *'" % (getter, session_cls)
    assert sent_since(ts, mark) == []


def test_type_of_service_names_a_const_session(site):
    v4, _, _ = site
    with pytest.raises(TypeError) as wrong:
        kx.ICMPEchoSession_TypeOfServiceSet(v4(), 1)
    assert str(wrong.value) == (
        "in method 'ICMPEchoSession_TypeOfServiceSet', argument 1 of type 'API::ICMPEchoSession const *'")
