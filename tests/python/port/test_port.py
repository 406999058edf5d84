"""A traffic port from a script: creation, MDL, layer slots, Ethernet
address, VLAN tags and capabilities, against the simulated server."""

import pytest

import _kestrix as kx
from kestrixll import kestrix


def connect(root, factory, scenario=None):
    ts = factory(scenario=scenario)
    return root.ServerAdd(ts.host, ts.port), ts


def args(entry):
    values = []
    for node in entry["args"]["LIST"]:
        (kind, items), = node.items()
        values.append(items[0] if len(items) == 1 else items)
    return values


@pytest.fixture
def port(root, testserver_factory):
    server, ts = connect(root, testserver_factory)
    return server.PortCreate("trunk-1-1"), server, ts


def test_creation_identity_and_destruction(port):
    p, server, ts = port
    create = ts.journal("Port.Create")
    assert len(create) == 1 and "@" in args(create[0])[1]
    assert p.InterfaceNameGet() == "trunk-1-1"
    assert p.ServerGet().this == server.this
    assert p.InterfaceSpeedGet() == 1000000000 and p.InterfaceSwitchIdGet() == 1
    assert kx.KestrixPort_ServerGet.__doc__ == ":meta private:"
    server.PortDestroy(p)
    assert len(ts.wait_journal("Port.Destroy")) == 1


def test_mdl(port):
    p, _, ts = port
    p.MDLSet(1350)
    assert p.MDLGet() == 1350
    assert p.MDLMaximumGet() >= 1350
    sent = len(ts.journal("Port.SetMDL"))
    for bad, error in ((-1, OverflowError), (4294967296, OverflowError), ("1500", TypeError)):
        with pytest.raises(error) as raised:
            p.MDLSet(bad)
        assert str(raised.value) == "in method 'KestrixPort_MDLSet', argument 2 of type 'u_int32'"
    assert len(ts.journal("Port.SetMDL")) == sent
    with pytest.raises(kestrix.ConfigError):
        p.MDLSet(10)  # refused by the server


def test_layer_slots(port):
    p, _, _ = port
    with pytest.raises(kestrix.ConfigError, match="Layer 2 not set"):
        p.Layer3IPv4Set()
    with pytest.raises(kestrix.ConfigError, match="Layer 2 not set"):
        p.Layer25VlanAdd()
    eth = p.Layer2EthIISet()
    assert type(eth) is kestrix.EthernetConfiguration and not eth.this.own()
    with pytest.raises(kestrix.ConfigError, match="Layer 2 already set"):
        p.Layer2EthIISet()
    assert p.Layer2EthIIGet().this == eth.this
    with pytest.raises(kestrix.ConfigError, match="Layer 3 not set"):
        p.Layer3IPv6Get()
    ipv4 = p.Layer3IPv4Set()
    assert type(ipv4) is kestrix.IPv4Configuration
    with pytest.raises(kestrix.ConfigError, match="Layer 3 already set"):
        p.Layer3IPv6Set()
    assert p.Layer3IPv6Get() is None
    assert p.Layer3IPv4Get().this == ipv4.this
    p.Start()
    p.Stop()


def test_ethernet(port):
    p, _, ts = port
    eth = p.Layer2EthIISet()
    assert eth.MacGet() == "" and eth.TypeGet() == kx.EthernetEncoding_DIX
    eth.MacSet("0a1b.2c3d.4e5f")
    assert args(ts.journal("Port.SetMAC")[0])[1] == "0a1b.2c3d.4e5f"
    with pytest.raises(kestrix.ConfigError, match="Bad MAC address"):
        eth.MacSet("01:00:5e:00:00:01")
    assert eth.MacGet() == "0a1b.2c3d.4e5f"
    eth.TypeSet(kx.EthernetEncoding_SNAP)
    assert eth.TypeGet() == kx.EthernetEncoding_SNAP
    assert kx.EthernetConfiguration_IsValidMacAddress("0a1b2c3d4e5f")
    assert not kx.EthernetConfiguration_IsValidMacAddress("00:11:22:33:44")
    assert kx.ConvertEthernetEncodingToString(0) == "SNAP"
    eth.TypeSet(7)  # kept without a range check
    assert eth.TypeGet() == 7
    with pytest.raises(RuntimeError, match="InvalidEnumException.*: 7"):
        kx.ConvertEthernetEncodingToString(eth.TypeGet())
    assert kx.ParseEthernetEncoding("dix") == kx.EthernetEncoding_DIX
    with pytest.raises(kestrix.ConfigError, match="Failed to parse enum string: EthernetEncoding: DIX "):
        kx.ParseEthernetEncoding("DIX ")


def test_vlan_stack(port):
    p, _, ts = port
    p.Layer2EthIISet()
    tags = [p.Layer25VlanAdd() for _ in range(3)]
    assert [t.this for t in p.Layer25VlanGet()] == [t.this for t in tags]
    tags[2].IDSet(107)
    assert tags[2].IDGet() == 107
    assert args(ts.journal("VLAN.SetIdByIndex")[0])[1:] == [2, 107]
    assert not ts.journal("VLAN.GetIdByIndex")
    with pytest.raises(kestrix.ConfigError):
        tags[0].IDSet(4096)
    assert tags[0].IDGet() == 0
    tags[1].DropEligibleSet(True)
    assert tags[1].DropEligibleGet() is True
    assert tags[2].ProtocolIDGet() == 0x8100
    with pytest.raises(TypeError) as raised:
        tags[0].DropEligibleSet(1)
    assert str(raised.value) == "in method 'VLANTag_DropEligibleSet', argument 2 of type 'bool'"
    with pytest.raises(OverflowError) as raised:
        tags[0].IDSet(2147483648)
    assert str(raised.value) == "in method 'VLANTag_IDSet', argument 2 of type 'int32_t'"
    with pytest.raises(TypeError):
        kx.VLANTag_IDSet(tags[0])


def test_vlan_without_stacking(root, testserver_factory):
    server, ts = connect(root, testserver_factory, {"remove_commands": ["VLAN.GetCount"]})
    p = server.PortCreate("nontrunk-1")
    p.Layer2EthIISet()
    tag = p.Layer25VlanAdd()
    before = len(ts.journal())
    assert tag.ProtocolIDGet() == 33024
    tag.ProtocolIDSet(34984)
    assert tag.ProtocolIDGet() == 34984
    assert len(ts.journal()) == before


def test_capabilities(root, testserver_factory):
    server, ts = connect(root, testserver_factory, {"remove_commands": ["Port.CapabilitiesGet"]})
    p = server.PortCreate("trunk-1-1")
    first, second = p.CapabilityListGet(), p.CapabilityListGet()
    assert type(first) is kestrix.CapabilityList and len(first) == 17
    assert [c.this for c in first] == [c.this for c in second]
    assert first[0].NameGet() == "IPv4" and first[16].NameGet() == "Vlan.Stacking"
    assert p.CapabilityIsSupported("IPv4") is True
    assert p.CapabilityIsSupported("ipv4") is False
    with pytest.raises(kestrix.ConfigError, match="Capability ipv4 is not available!"):
        p.CapabilityGetByName("ipv4")
    assert p.CapabilityGetByName("Tcp.L4S").NameGet() == "Tcp.L4S"
    with pytest.raises(TypeError, match="invalid null reference in method 'KestrixPort_CapabilityGetByName'"):
        p.CapabilityGetByName(None)
