"""A port's IPv4 and IPv6 configuration from a script, against the simulated
server: address forms, gateway checks, address resolution, gratuitous ARP,
stateless autoconfiguration, the protocol objects and the descriptions."""

import pytest

import _kestrix as kx
from kestrixll import kestrix

ZERO_V6 = "0000:0000:0000:0000:0000:0000:0000:0000"


def args(entry):
    values = []
    for node in entry["args"]["LIST"]:
        (kind, items), = node.items()
        values.append(items[0] if len(items) == 1 else items)
    return values


def bad_address(text):
    """The message of BadIPAddress; an empty text is left out with its separator."""
    return "Bad IP address: " + text if text else "Bad IP address"


def sent_since(ts, mark):
    return [(e["command"], args(e)) for e in ts.journal()[mark:]]


@pytest.fixture
def site(root, testserver_factory):
    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)

    def make_port(mac, interface="trunk-1-1"):
        port = server.PortCreate(interface)
        port.Layer2EthIISet().MacSet(mac)
        return port

    return make_port, ts


def ipv4(site, mac="00:11:22:33:44:55", ip=None):
    make_port, _ = site
    config = make_port(mac).Layer3IPv4Set()
    if ip is not None:
        config.IpSet(ip)
    return config


def ipv6(site, mac="00:11:22:33:44:55"):
    make_port, _ = site
    return make_port(mac).Layer3IPv6Set()


# ---- IPv4 ----------------------------------------------------------------------


@pytest.mark.parametrize(
    "text, address, netmask",
    [
        ("10.1.1.2/24", "10.1.1.2", "255.255.255.0"),
        ("10.1.1.2/0", "10.1.1.2", "0.0.0.0"),
        ("10.1.1.2/9", "10.1.1.2", "255.128.0.0"),
        ("10.1.1.2/08", "10.1.1.2", "255.0.0.0"),
        ("10.1.1.2/32", "10.1.1.2", "255.255.255.255"),
        ("10.1.1.2", "10.1.1.2", None),
        ("10.1.1.02", "10.1.1.02", None),
    ],
)
def test_ipset_forms(site, text, address, netmask):
    _, ts = site
    config = ipv4(site)
    mark = len(ts.journal())
    config.IpSet(text)
    sent = sent_since(ts, mark)
    assert [command for command, _ in sent] == ["IPv4.SetIP"] + (["IPv4.SetNetmask"] if netmask else [])
    assert sent[0][1][1] == address
    if netmask:
        assert sent[1][1][1] == netmask
    assert config.NetmaskGet() == (netmask or "0.0.0.0")
    assert config.IpGet() == "10.1.1.2"


@pytest.mark.parametrize(
    "text",
    ["10.1.1.2/33", "10.1.1.2/024", "10.1.1.2/", "10.1.1.02/24", "010.0.0.1/8", "fe80::1", "",
     "0" * 60 + "1.2.3.4"],
)
def test_ipv4_texts_refused_before_sending(site, text):
    _, ts = site
    config = ipv4(site)
    mark = len(ts.journal())
    for call in (config.IpSet, config.GatewaySet, config.Resolve, config.ResolveAsync, config.ProtocolArp,
                 config.ProtocolArpAsync):
        with pytest.raises(kestrix.ConfigError) as error:
            call(text)
        assert str(error.value) == bad_address(text)
    assert sent_since(ts, mark) == []


def test_ipv4_gateway_netmask_and_description(site):
    _, ts = site
    config = ipv4(site, ip="10.1.1.2/24")
    assert config.GatewayGet() == "0.0.0.0"
    config.GatewaySet("10.1.1.1")
    with pytest.raises(kestrix.ConfigError) as error:
        config.GatewaySet("10.1.1.2")
    assert str(error.value) == "Config error: 10.1.1.2 is the port's own address"
    with pytest.raises(kestrix.ConfigError) as error:
        config.NetmaskSet("24")  # sent unchanged; the server refuses it
    assert str(error.value) == "Bad IP address: 24"
    assert args(ts.journal("IPv4.SetNetmask")[-1])[1] == "24"
    assert config.DescriptionGet() == (
        "IPv4Configuration: {\n  Gateway: 10.1.1.1\n  IP: 10.1.1.2\n  Netmask: 255.255.255.0\n}\n"
    )


def test_resolve_arp_and_deferred_starts(site):
    _, ts = site
    a = ipv4(site, "00:11:22:33:44:55", "10.1.1.2/24")
    ipv4(site, "00:11:22:33:44:66", "10.1.1.3/24")
    assert a.Resolve("10.1.1.3") == "00:11:22:33:44:66"
    assert a.ProtocolArp("10.1.1.3") == "00:11:22:33:44:66"
    for text, message in (
        ("10.1.1.9", "Address resolution failed: 10.1.1.9"),
        ("10.9.0.1", "Address resolution failed: 10.9.0.1 is off the port's subnet"),
    ):
        for call in (a.Resolve, a.ProtocolArp):
            with pytest.raises(kestrix.AddressResolutionFailed) as error:
                call(text)
            assert str(error.value) == message

    mark = len(ts.journal())
    a.ResolveAsync("10.1.1.3")
    a.ResolveAsync("10.1.1.3")
    a.ProtocolArpAsync("10.1.1.3")
    assert a.Resolve("10.1.1.3") == "00:11:22:33:44:66"
    assert a.ProtocolArp("10.1.1.3") == "00:11:22:33:44:66"
    # Collecting sent nothing: the two starts are all that was sent.
    assert [(c, v[1:]) for c, v in sent_since(ts, mark)] == [
        ("IPv4.ResolveIP", ["10.1.1.3", 1]),
        ("IPv4.ResolveIP", ["10.1.1.3", 0]),
    ]
    a.ResolveAsync("10.1.1.9")
    with pytest.raises(kestrix.AddressResolutionFailed):
        a.Resolve("10.1.1.9")
    mark = len(ts.journal())
    with pytest.raises(kestrix.AddressResolutionFailed):
        a.Resolve("10.1.1.9")
    assert len(sent_since(ts, mark)) == 1


def test_gratuitous_arp(site):
    _, ts = site
    bare = ipv4(site, "00:11:22:33:44:55")
    for call in (bare.ProtocolGratuitousArpRequest, bare.ProtocolGratuitousArpReply):
        with pytest.raises(kestrix.ConfigError) as error:
            call()
        assert str(error.value) == "Incomplete config: the port has no IPv4 address"
    config = ipv4(site, "00:11:22:33:44:66", "10.1.1.3/24")
    assert config.ProtocolGratuitousArpRequest() is None
    assert config.ProtocolGratuitousArpReply() is None
    assert len(ts.journal("IPv4.SendGratuitousARPRequest")) == 2


def test_ipv4_protocol_objects_are_made_once(site):
    _, ts = site
    config = ipv4(site)
    dhcp = config.ProtocolDhcpGet()
    assert type(dhcp) is kestrix.DHCPv4Protocol and not dhcp.this.own()
    assert config.ProtocolDhcpGet().this == dhcp.this
    icmp = config.ProtocolIcmpGet()
    assert type(icmp) is kestrix.ICMPProtocol and config.ProtocolIcmpGet().this == icmp.this
    igmp = config.ProtocolIgmpGet()
    assert type(igmp) is kestrix.IGMPProtocol and config.ProtocolIgmpGet().this == igmp.this
    assert len(ts.journal("DHCPv4.Create")) == 1 and len(ts.journal("IGMP.Create")) == 1
    assert args(ts.journal("DHCPv4.Create")[0]) == [args(ts.journal("IPv4.AddIPv4Protocol")[-1])[0]]


def test_ipv4_argument_errors(site):
    config = ipv4(site)
    with pytest.raises(TypeError) as error:
        config.IpSet(10)
    assert str(error.value) == "in method 'IPv4Configuration_IpSet', argument 2 of type 'std::string const &'"
    with pytest.raises(TypeError) as error:
        kx.IPv4Configuration_IpGet(7)
    assert str(error.value) == "in method 'IPv4Configuration_IpGet', argument 1 of type 'API::IPv4Configuration const *'"
    with pytest.raises(TypeError) as error:
        kx.IPv4Configuration_Resolve(7, "10.1.1.1")
    assert str(error.value) == "in method 'IPv4Configuration_Resolve', argument 1 of type 'API::IPv4Configuration *'"
    with pytest.raises(TypeError) as error:
        kx.IPv4Configuration_Resolve(config)
    assert str(error.value) == "IPv4Configuration_Resolve expected 2 arguments, got 1"


# ---- IPv6 ----------------------------------------------------------------------


@pytest.mark.parametrize(
    "text, address, prefix, error",
    [
        ("2001:db8::5", "2001:db8::5", 64, None),
        ("2001:db8::5/48", "2001:db8::5", 48, None),
        ("2001:DB8::5/064", "2001:DB8::5", 64, None),
        ("2001:db8::5/200", "2001:db8::5", 200, "Invalid config: 200"),
        ("2001:db8::5/1280", "2001:db8::5/1280", 64, "Bad IP address: 2001:db8::5/1280"),
        ("::ffff:10.0.0.1/96", "::ffff:10.0.0.1/96", 64, "Bad IP address: ::ffff:10.0.0.1/96"),
        ("/64", "", 64, "Bad IP address"),
    ],
)
def test_manual_address_split(site, text, address, prefix, error):
    _, ts = site
    config = ipv6(site)
    mark = len(ts.journal())
    if error is None:
        config.IpManualAdd(text)
    else:
        with pytest.raises(kestrix.ConfigError) as raised:
            config.IpManualAdd(text)
        assert str(raised.value) == error
    assert [(c, v[1:]) for c, v in sent_since(ts, mark)] == [("IPv6.AddManualIP", [address, prefix])]


def test_overlong_ipv6_text_is_refused_before_sending(site):
    _, ts = site
    config = ipv6(site)
    text = "1:" * 40 + "/64"
    mark = len(ts.journal())
    with pytest.raises(kestrix.ConfigError) as error:
        config.IpManualAdd(text)
    assert str(error.value) == "Bad IP address: " + text
    assert sent_since(ts, mark) == []


def test_ipv6_addresses_gateway_and_description(site):
    _, ts = site
    config = ipv6(site)
    assert config.DescriptionGet() == (
        "IPv6Configuration: {\n"
        "  AdvertisedGateways: ::\n"
        "  DHCPIP: (empty)\n"
        "  LinkLocalIP: fe80:0000:0000:0000:0211:22ff:fe33:4455\n"
        f"  ManualGateway: {ZERO_V6}\n"
        "  ManualIP: (empty)\n"
        "  StatelessIP: (empty)\n"
        "}\n"
    )
    config.IpManualAdd("2001:db8::5")
    config.IpManualAdd("2001:db8::6/56")
    manual = config.IpManualGet()
    assert type(manual) is kestrix.StringList
    assert list(manual) == ["2001:0db8:0000:0000:0000:0000:0000:0005/64", "2001:0db8:0000:0000:0000:0000:0000:0006/56"]
    config.IpManualRemove("2001:db8::6/56")
    assert list(config.IpManualGet()) == ["2001:0db8:0000:0000:0000:0000:0000:0005/64"]
    mark = len(ts.journal())
    for bad in ("", "10.1.1.1", "fe80::1/64"):
        for call in (config.GatewayManualSet, config.GatewaySet):
            with pytest.raises(kestrix.ConfigError) as error:
                call(bad)
            assert str(error.value) == bad_address(bad)
    assert sent_since(ts, mark) == []
    with pytest.raises(kestrix.ConfigError) as error:
        config.GatewayManualSet("2001:db8::5")
    assert str(error.value) == "Config error: 2001:db8::5 is an address of the port"
    assert config.GatewayManualGet() == ZERO_V6 and config.GatewayGet() == ZERO_V6
    config.GatewayManualSet("2001:db8::1")
    assert config.GatewayGet() == "2001:0db8:0000:0000:0000:0000:0000:0001"
    assert list(config.GatewayAdvertisedGet()) == ["2001:0db8:0000:0000:0000:0000:0000:0001"]
    config.IpManualClear()
    assert list(config.IpManualGet()) == []


def test_stateless_autoconfiguration_neighbours_and_source(site):
    _, ts = site
    a = ipv6(site, "00:11:22:33:44:55")
    router = ipv6(site, "00:11:22:33:44:66")
    with pytest.raises(kestrix.RouterSolicitationFailed) as error:
        a.StatelessAutoconfiguration()
    assert str(error.value) == "Router solicitation failed. Info: no router advertisement"
    assert list(a.IpStatelessGet()) == []

    router.IpManualAdd("2001:db8:1::1")
    mark = len(ts.journal())
    a.StatelessAutoconfigurationAsync()
    a.StatelessAutoconfigurationAsync()
    a.StatelessAutoconfiguration()
    assert [c for c, _ in sent_since(ts, mark)] == ["IPv6.StatelessAutoconfiguration"]
    assert list(a.IpStatelessGet()) == ["2001:0db8:0001:0000:0211:22ff:fe33:4455/64"]
    assert list(a.GatewayAdvertisedGet()) == ["fe80:0000:0000:0000:0211:22ff:fe33:4466"]
    assert list(a.IpDhcpGet()) == []

    assert a.NeighborDiscovery("2001:db8:1::1") == "00:11:22:33:44:66"
    assert a.Resolve("fe80::211:22ff:fe33:4466") == "00:11:22:33:44:66"
    with pytest.raises(kestrix.AddressResolutionFailed) as error:
        a.NeighborDiscovery("2001:db8:1::9")
    assert str(error.value) == "Address resolution failed: 2001:db8:1::9"
    assert a.SelectSourceAddressFor("2001:db8:1::77") == "2001:0db8:0001:0000:0211:22ff:fe33:4455"
    assert a.SelectSourceAddressFor("fe80::1") == "fe80:0000:0000:0000:0211:22ff:fe33:4455"


TRANSPORT_ERROR = "Orvanta::RPC::MessageProtocol::MessageClient::ConnectionError: ConnectionError"


def outcome(call, *arguments):
    with pytest.raises(Exception) as error:
        call(*arguments)
    return type(error.value), str(error.value)


@pytest.mark.parametrize(
    "layer, deferred, collect, arguments, command",
    [
        ("Layer3IPv4Set", "ResolveAsync", "Resolve", ("10.1.1.3",), "IPv4.ResolveIP"),
        ("Layer3IPv4Set", "ProtocolArpAsync", "ProtocolArp", ("10.1.1.3",), "IPv4.ResolveIP"),
        ("Layer3IPv6Set", "StatelessAutoconfigurationAsync", "StatelessAutoconfiguration", (),
         "IPv6.StatelessAutoconfiguration"),
    ],
)
def test_a_deferred_start_fails_at_the_call_once_the_connection_is_gone(
        root, testserver_factory, layer, deferred, collect, arguments, command):
    ts = testserver_factory({"delays": {command: 600000}})
    port = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1")
    port.Layer2EthIISet().MacSet("00:11:22:33:44:55")
    config = getattr(port, layer)()
    start, finish = getattr(config, deferred), getattr(config, collect)
    start(*arguments)
    assert ts.wait_journal(command, 1)
    ts.stop()
    for _ in range(100):  # until a call finds the connection gone
        failure = outcome(config.IpGet if layer == "Layer3IPv4Set" else config.IpLinkLocalGet)
        if failure[0] is kestrix.KestrixServerUnreachable:
            break
        assert failure == (RuntimeError, TRANSPORT_ERROR)  # lost while the call waited
    else:
        pytest.fail("the connection was never found gone")
    unreachable = (kestrix.KestrixServerUnreachable, f"Failed to connect with the Kestrix server: {ts.host}:{ts.port}")
    assert [outcome(start, *arguments), outcome(start, *arguments)] == [unreachable] * 2
    # The blocking twin collects the start that was in flight when the connection went.
    assert outcome(finish, *arguments) == (RuntimeError, TRANSPORT_ERROR)
    # Nothing is left pending.
    assert [outcome(start, *arguments), outcome(start, *arguments), outcome(finish, *arguments)] == [unreachable] * 3
    assert len(ts.journal(command)) == 1


def test_ipv6_protocol_objects_are_made_once(site):
    _, ts = site
    config = ipv6(site)
    for get, kind in ((config.ProtocolDhcpGet, kestrix.DHCPv6Protocol), (config.ProtocolIcmpGet, kestrix.ICMPv6Protocol),
                      (config.ProtocolMldGet, kestrix.MLDProtocol)):
        first = get()
        assert type(first) is kind and get().this == first.this
    assert len(ts.journal("DHCPv6.Create")) == 1 and len(ts.journal("MLD.Create")) == 1
    assert args(ts.journal("DHCPv6.Create")[0]) == [args(ts.journal("IPv6.AddIPv6Protocol")[-1])[0]]


def test_ipv6_argument_errors(site):
    config = ipv6(site)
    with pytest.raises(TypeError) as error:
        config.IpManualAdd(b"fe80::1")
    assert str(error.value) == "in method 'IPv6Configuration_IpManualAdd', argument 2 of type 'std::string const &'"
    with pytest.raises(TypeError) as error:
        config.NeighborDiscovery(None)
    assert str(error.value) == (
        "invalid null reference in method 'IPv6Configuration_NeighborDiscovery', argument 2 of type 'std::string const &'"
    )
    with pytest.raises(TypeError) as error:
        kx.IPv6Configuration_IpManualGet(7)
    assert str(error.value) == "in method 'IPv6Configuration_IpManualGet', argument 1 of type 'API::IPv6Configuration const *'"
