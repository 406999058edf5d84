"""The DHCP clients of a port from a script, against the simulated server:
the Perform / PerformAsync state machine, the retransmission settings with
their wire types and range checks, the policy, and the session
information of both clients."""

import contextlib

import pytest

import _kestrix as kx
from kestrixll import kestrix

EXCHANGES = ["Solicit", "Request", "Confirm", "Renew", "Inform"]
# parameter, wire kind
PARAMETERS = [("InitialTimeout", "INT64"), ("MaxTimeout", "INT64"), ("MaxRetries", "INT32"), ("MaxDuration", "INT64")]
# function, wire command, wire kind, declared type
TIMING_ROWS = [
    ("DHCPv6Protocol_%s%s" % (exchange, parameter), "DHCPv6.%%s%s%s" % (exchange, parameter), kind,
     "int64_t" if kind == "INT64" else "int32_t")
    for exchange in EXCHANGES
    for parameter, kind in PARAMETERS
] + [
    ("DHCPv4Protocol_DiscoverInitialTimeout", "DHCPv4.%sInitialDiscoverTimeout", "INT64", "int64_t"),
    ("DHCPv4Protocol_DiscoverMaxRetries", "DHCPv4.%sMaximumDiscoverRetries", "INT32", "int32_t"),
    ("DHCPv4Protocol_RequestInitialTimeout", "DHCPv4.%sInitialRequestTimeout", "INT64", "int64_t"),
    ("DHCPv4Protocol_RequestMaxRetries", "DHCPv4.%sMaximumRequestRetries", "INT32", "int"),
]


def sent_since(ts, mark):
    return [(e["command"], [list(node.items())[0] for node in e["args"]["LIST"]]) for e in ts.journal()[mark:]]


@pytest.fixture
def site(root, testserver_factory):
    def start(scenario=None):
        ts = testserver_factory(scenario)
        server = root.ServerAdd(ts.host, ts.port)
        counter = iter(range(0x10, 0x100))

        def port():
            p = server.PortCreate("trunk-1-1")
            p.Layer2EthIISet().MacSet("00:11:22:33:44:%02x" % next(counter))
            return p

        return port, ts

    return start


def dhcpv4(port):
    return port().Layer3IPv4Set().ProtocolDhcpGet()


def dhcpv6(port):
    return port().Layer3IPv6Set().ProtocolDhcpGet()


# ---- Perform and PerformAsync -----------------------------------------------------


def test_dhcpv4_keeps_one_start_that_perform_collects(site):
    port, ts = site()
    config = port().Layer3IPv4Set()
    client = config.ProtocolDhcpGet()
    assert client.PerformAsync() is None
    assert client.PerformAsync() is None
    assert ts.wait_journal("DHCPv4.Perform", 1)
    assert client.Perform() is None
    assert len(ts.journal("DHCPv4.Perform")) == 1
    client.Perform()
    assert len(ts.journal("DHCPv4.Perform")) == 2
    assert config.IpGet() == "10.20.0.10"


@pytest.mark.parametrize(
    "scenario, make, message",
    [
        ({"replies": {"DHCPv4.Perform": {"error": "DHCPFailed", "message": "no offer", "once": True}}},
         dhcpv4, "DHCP failed: no offer"),
        ({"dhcp_silent": True}, dhcpv4, "DHCP failed: no offer after 4 discover messages"),
        ({"dhcp_silent": True}, dhcpv6, "DHCP failed: no advertise after 1 solicit messages"),
        # The second of two starts fails: the collecting Perform reports it.
        ({"replies": {"DHCPv6.Perform": [{"once": True},
                                         {"error": "DHCPFailed", "message": "second", "once": True}]}},
         dhcpv6, "DHCP failed: second"),
    ],
)
def test_a_failed_start_is_raised_by_the_collecting_perform(site, scenario, make, message):
    port, ts = site(scenario)
    client = make(port)
    client.PerformAsync()
    if make is dhcpv6:
        client.PerformAsync()
    with pytest.raises(kestrix.DHCPFailed) as error:
        client.Perform()
    assert str(error.value) == message
    # Nothing is left pending: the next Perform asks anew.
    name = "DHCPv4.Perform" if make is dhcpv4 else "DHCPv6.Perform"
    before = len(ts.journal(name))
    with pytest.raises(kestrix.DHCPFailed) if "dhcp_silent" in scenario else contextlib.nullcontext():
        client.Perform()
    assert len(ts.journal(name)) == before + 1


def test_dhcpv6_perform_reports_the_last_start_and_not_the_failure_of_a_dropped_one(site):
    port, ts = site({"replies": {"DHCPv6.Perform": {"error": "DHCPFailed", "message": "first", "once": True}}})
    client = dhcpv6(port)
    client.PerformAsync()
    client.PerformAsync()
    assert client.Perform() is None
    assert len(ts.journal("DHCPv6.Perform")) == 2


TRANSPORT_ERROR = "Orvanta::RPC::MessageProtocol::MessageClient::ConnectionError: ConnectionError"


def outcome(call):
    with pytest.raises(Exception) as error:
        call()
    return type(error.value), str(error.value)


def lose_connection(ts, probe):
    """Stops the server, then calls `probe` until a call finds the connection gone."""
    ts.stop()
    for _ in range(100):
        failure = outcome(probe)
        if failure[0] is kestrix.KestrixServerUnreachable:
            return
        assert failure == (RuntimeError, TRANSPORT_ERROR)  # lost while the probe waited
    pytest.fail("the connection was never found gone")


@pytest.mark.parametrize("make, command", [(dhcpv4, "DHCPv4.Perform"), (dhcpv6, "DHCPv6.Perform")])
def test_a_start_fails_at_the_call_once_the_connection_is_gone(site, make, command):
    port, ts = site({"delays": {command: 600000}})
    client = make(port)
    client.PerformAsync()
    assert ts.wait_journal(command, 1)
    lose_connection(ts, client.ReleaseIsEnabled)
    unreachable = (kestrix.KestrixServerUnreachable, f"Failed to connect with the Kestrix server: {ts.host}:{ts.port}")
    assert [outcome(client.PerformAsync), outcome(client.PerformAsync)] == [unreachable] * 2
    # Perform collects the start that was in flight when the connection went.
    assert outcome(client.Perform) == (RuntimeError, TRANSPORT_ERROR)
    # Nothing is left pending.
    assert [outcome(client.PerformAsync), outcome(client.PerformAsync), outcome(client.Perform)] == [unreachable] * 3
    assert len(ts.journal(command)) == 1


# ---- Retransmission settings ---------------------------------------------------------


@pytest.mark.parametrize("function, command, kind, declared", TIMING_ROWS)
def test_timing_settings_travel_in_their_wire_type(site, function, command, kind, declared):
    port, ts = site()
    client = dhcpv4(port) if function.startswith("DHCPv4") else dhcpv6(port)
    value = 2**40 + 3 if kind == "INT64" else 2**31 - 1
    mark = len(ts.journal())
    assert getattr(kx, function + "Set")(client, value) is None
    assert getattr(kx, function + "Get")(client) == value
    client_id = ts.journal()[mark]["args"]["LIST"][0]
    assert sent_since(ts, mark) == [
        (command % "Set", [list(client_id.items())[0], (kind, [value])]),
        (command % "Get", [list(client_id.items())[0]]),
    ]
    # Values that do not fit the wire field are refused before anything is sent.
    too_big = 2**63 if kind == "INT64" else 2**31
    for wrong in (too_big, -too_big - 1):
        with pytest.raises(OverflowError) as error:
            getattr(kx, function + "Set")(client, wrong)
        assert str(error.value) == "in method '%sSet', argument 2 of type '%s'" % (function, declared)
    with pytest.raises(TypeError) as error:
        getattr(kx, function + "Set")(client, 1.5)
    assert str(error.value) == "in method '%sSet', argument 2 of type '%s'" % (function, declared)
    assert len(ts.journal()) == mark + 2


# parameter: what its setter's value is, and how its getter's sentence ends.
TIMING_UNITS = {
    "InitialTimeout": ("the first time-out, in nanoseconds", ", in nanoseconds."),
    "MaxTimeout": ("the longest time-out, in nanoseconds", ", in nanoseconds."),
    "MaxRetries": ("the largest count of retransmissions", ": a count of retransmissions."),
    "MaxDuration": ("the longest duration of the exchange, in nanoseconds", ", in nanoseconds."),
}


def test_each_dhcpv6_timing_text_gives_its_own_unit():
    expected, found = {}, {}
    for exchange in EXCHANGES:
        for parameter, _ in PARAMETERS:
            value, unit = TIMING_UNITS[parameter]
            name = f"DHCPv6Protocol_{exchange}{parameter}"
            expected[name + "Set"] = (f"\n\nSets the {parameter} retransmission parameter of the {exchange} exchange."
                                      f"\n\n:param value: {value}\n:type value: int\n"
                                      ":raises ConfigError: when the server refuses the value\n")
            expected[name + "Get"] = (f"\n\nThe {parameter} retransmission parameter of the {exchange} exchange{unit}"
                                      "\n\n:rtype: int\n")
            for suffix in ("Set", "Get"):
                found[name + suffix] = getattr(kx, name + suffix).__doc__
    assert found == expected


def test_the_server_judges_the_values_the_client_passes_on(site):
    port, ts = site()
    client = dhcpv6(port)
    with pytest.raises(kestrix.ConfigError) as error:
        client.SolicitMaxRetriesSet(-1)
    assert str(error.value) == "Invalid config: -1"
    with pytest.raises(kestrix.ConfigError) as error:
        client.SolicitInitialTimeoutSet(0)
    assert str(error.value) == "Invalid config: 0"
    assert [e["args"]["LIST"][1] for e in ts.journal()[-2:]] == [{"INT32": [-1]}, {"INT64": [0]}]


# ---- Policy and flags -----------------------------------------------------------------


def test_policy_constants_and_codes(site):
    port, ts = site()
    v4, v6 = dhcpv4(port), dhcpv6(port)
    assert (kx.RetransmissionPolicy_Unknown, kx.RetransmissionPolicy_RfcSuggested,
            kx.RetransmissionPolicy_FixedTiming) == (0, 1, 2)
    assert (v4.RetransmissionPolicyGet(), v6.RetransmissionPolicyGet()) == (2, 1)
    v4.RetransmissionPolicySet(kx.RetransmissionPolicy_RfcSuggested)
    v6.RetransmissionPolicySet(kx.RetransmissionPolicy_FixedTiming)
    assert (v4.RetransmissionPolicyGet(), v6.RetransmissionPolicyGet()) == (1, 2)
    assert [e["args"]["LIST"][1] for e in ts.journal("DHCPv4.SetRetransmissionPolicy")] == [{"INT32": [110]}]
    assert [e["args"]["LIST"][1] for e in ts.journal("DHCPv6.SetRetransmissionPolicy")] == [{"INT32": [120]}]

    mark = len(ts.journal())
    for value, message in [(0, "Invalid argument: Unknown policy cannot be set"), (7, "Invalid argument: Unknown policy!")]:
        with pytest.raises(kestrix.ConfigError) as error:
            v4.RetransmissionPolicySet(value)
        assert str(error.value) == message
    assert v6.RetransmissionPolicySet(7) is None
    assert v6.RetransmissionPolicySet(0) is None
    assert len(ts.journal()) == mark
    for function in ("DHCPv4Protocol_RetransmissionPolicySet", "DHCPv6Protocol_RetransmissionPolicySet"):
        client = v4 if function.startswith("DHCPv4") else v6
        with pytest.raises(TypeError) as error:
            getattr(kx, function)(client, "FixedTiming")
        assert str(error.value) == "in method '%s', argument 2 of type 'API::RetransmissionPolicy'" % function


def test_flags_take_only_booleans(site):
    port, ts = site()
    v4, v6 = dhcpv4(port), dhcpv6(port)
    assert (v4.ReleaseIsEnabled(), v6.ReleaseIsEnabled(), v4.BroadcastFlagIsEnabled()) == (True, True, False)
    v4.ReleaseEnable(False)
    v6.ReleaseEnable(False)
    v4.BroadcastFlagEnable(True)
    assert (v4.ReleaseIsEnabled(), v6.ReleaseIsEnabled(), v4.BroadcastFlagIsEnabled()) == (False, False, True)
    with pytest.raises(TypeError) as error:
        v4.ReleaseEnable(1)
    assert str(error.value) == "in method 'DHCPv4Protocol_ReleaseEnable', argument 2 of type 'bool'"


def test_broadcast_flag_on_a_server_without_its_commands(site):
    port, ts = site({"remove_commands": ["DHCPv4.SetBroadcastFlag", "DHCPv4.GetBroadcastFlag"]})
    client = dhcpv4(port)
    mark = len(ts.journal())
    assert client.BroadcastFlagIsEnabled() is True
    with pytest.raises(kestrix.UnsupportedFeature) as error:
        client.BroadcastFlagEnable(False)
    assert str(error.value) == ("Feature not supported by Kestrix server: Unable to configure the Broadcast flag in "
                                "DHCP.  Please update your server.")
    assert len(ts.journal()) == mark


# ---- Session information -------------------------------------------------------------


def test_dhcpv4_session_information(site):
    port, ts = site()
    client = dhcpv4(port)
    info = client.DHCPv4SessionInfoGet()
    assert type(info) is kestrix.DHCPv4SessionInfo and not info.this.own()
    assert client.DHCPv4SessionInfoGet().this == info.this
    assert (info.TxGet(), info.RxGet()) == (0, 0)
    with pytest.raises(kestrix.DomainError) as error:
        info.AckTimestampLastGet()
    assert str(error.value) == "The counter Ack.Timestamp.Last is unavailable"

    before = info.RefreshTimestampGet()
    client.Perform()
    assert info.TxGet() == 0  # until the next refresh
    info.Refresh()
    after = info.RefreshTimestampGet()
    assert (info.TxGet(), info.RxGet()) == (2, 2)
    times = [info.DiscoverTimestampLastGet(), info.OfferTimestampLastGet(), info.RequestTimestampLastGet(),
             info.AckTimestampLastGet()]
    assert [before <= t <= after for t in times] == [True] * 4
    assert info.LeaseTimeGet() == 3600 * 10**9
    assert info.TransactionIDGet() == -1059192832
    assert (info.DHCPServerAddrGet(), info.GiAddrGet(), info.SiAddrGet()) == ("10.20.0.1", "0.0.0.0", "0.0.0.0")
    options = info.DHCPOptionGet()
    assert type(options) is kestrix.Int64StringMap and options.this.own()
    assert dict(options.items()) == {1: "255.255.255.0", 3: "10.20.0.1", 51: "3600", 54: "10.20.0.1"}


def test_dhcpv6_session_information_and_description(site):
    port, ts = site({"replies": {"DHCPv6.SessionInfo.GetCurrentStats": {"payload": {"LIST": [
        {"INT64": [5000000000]},
        {"LIST": [{"STRING": ["Rx", "Tx", "Solicit.Timestamp.Last"]}, {"INT64": [1, 2, 2**40]}]}]}}}})
    info = dhcpv6(port).DHCPv6SessionInfoGet()
    assert [info.RxGet(), info.TxGet(), info.SolicitTimestampLastGet(), info.RefreshTimestampGet()] == [
        1, 2, 2**40, 5000000000]
    with pytest.raises(kestrix.DomainError) as error:
        info.ReplyTimestampLastGet()
    assert str(error.value) == "The counter Reply.Timestamp.Last is unavailable"
    assert info.DescriptionGet() == (
        "DHCPv6SessionInfo: {\n  Advertise.Timestamp.Last: (unavailable)\n  Refresh timestamp: 5000000000\n"
        "  Reply.Timestamp.Last: (unavailable)\n  Request.Timestamp.Last: (unavailable)\n  Rx: 1\n"
        "  Solicit.Timestamp.Last: 1099511627776\n  Tx: 2\n}\n")


def test_handles_of_a_destroyed_port_are_refused(site):
    port, ts = site()
    p = port()
    client = p.Layer3IPv4Set().ProtocolDhcpGet()
    info = client.DHCPv4SessionInfoGet()
    p.ServerGet().PortDestroy(p)
    for call in (client.Perform, client.PerformAsync, info.TxGet, info.LeaseTimeGet):
        with pytest.raises(ReferenceError):
            call()
    assert len(ts.wait_journal("Port.Destroy")) == 1
    assert [e["command"] for e in ts.journal()][-1] == "Port.Destroy"
