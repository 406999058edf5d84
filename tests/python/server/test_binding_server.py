"""A traffic-server connection from a script: identity, inventory,
interfaces, users and the server-wide operations, against the simulated
server."""

import pytest

import _kestrix as kx
from kestrixll import kestrix

INVENTORY = [
    {"type": "trunk", "interfaces": 2, "mac": "02:00:00:00:00:0a", "vendor": "Acme", "product": "Quad",
     "speed": 10_000_000_000, "switch_id": 3, "users": [["alice@host"], []]},
    {"type": "nontrunk", "link_status": "Unplugged", "users": [["bob@host", "carol@host"]]},
]


@pytest.fixture
def server(root, testserver_factory):
    ts = testserver_factory(scenario={"inventory": INVENTORY})
    return root.ServerAdd(ts.host, ts.port), ts


def test_service_information(server):
    server, ts = server
    info = server.ServiceInfoGet()
    assert type(info) is kestrix.KestrixServerServiceInfo and isinstance(info, kestrix.ServiceInfo)
    assert info.ConnectionPortNumberGet() == ts.port
    assert info.ConnectionHostGet() == ts.host
    assert info.ConnectionIPAddressGet() == "127.0.0.1"
    assert info.VersionGet() and info.TypeGet()
    addresses = info.ManagementIPAddressGet()
    assert type(addresses) is kestrix.StringList and addresses.this.own()


def test_physical_interfaces(server):
    server, _ = server
    physical = server.PhysicalInterfacesGet()
    assert type(physical) is kestrix.PhysicalInterfaceList and len(physical) == 2
    trunk, plain = physical[0], physical[1]
    assert type(trunk) is kestrix.PhysicalInterface and not trunk.this.own()
    assert trunk.TypeGet() == kx.PhysicalInterfaceType_Trunk
    assert plain.TypeGet() == kx.PhysicalInterfaceType_NonTrunk
    assert trunk.MacAddressGet() == "02:00:00:00:00:0a"
    assert (trunk.VendorNameGet(), trunk.ProductNameGet()) == ("Acme", "Quad")
    assert trunk.LinkStatusGet() == kx.LinkStatus_Online and plain.LinkStatusGet() == kx.LinkStatus_Unplugged
    assert kx.ConvertLinkTypeToString(trunk.LinkTypeGet()) == "Ethernet"
    assert trunk.KestrixInterfaceCountGet() == 2
    logical = trunk.KestrixInterfaceGet()
    assert type(logical) is kestrix.KestrixInterfaceList and len(logical) == 2
    assert logical[1].GetPhysicalInterface().this == trunk.this
    assert isinstance(trunk.IdGet(), int) and trunk.NameGet()


def test_physical_interfaces_by_type(server):
    server, _ = server
    trunks = server.PhysicalInterfacesGetByType(kx.PhysicalInterfaceType_Trunk)
    assert [p.TypeGet() for p in trunks] == [kx.PhysicalInterfaceType_Trunk]
    assert len(server.PhysicalInterfacesGetByType(99)) == 0


def test_logical_interfaces_by_name(server):
    server, _ = server
    names = server.InterfaceNamesGet()
    assert type(names) is kestrix.StringList
    assert list(names) == ["trunk-1-1", "trunk-1-2", "nontrunk-1"]
    interface = server.InterfaceGetByName("trunk-1-2")
    assert type(interface) is kestrix.KestrixInterface and interface.NameGet() == "trunk-1-2"
    assert interface.SpeedGet() == 10_000_000_000 and interface.SwitchIdGet() == 3
    assert interface.PortCountGet() == 0 and len(interface.PortGet()) == 0
    assert isinstance(interface.PortIdGet(), int)


def test_unknown_interface_name(server):
    server, _ = server
    with pytest.raises(kestrix.KestrixAPIException):
        server.InterfaceGetByName("trunk-9-9")
    with pytest.raises(TypeError, match="argument 2"):
        server.InterfaceGetByName(None)


def test_users(server):
    server, _ = server
    users = server.UsersGet()
    assert type(users) is kestrix.UserList and users.size() == 3 and not users.empty()
    assert sorted(u.NameGet() for u in users) == ["alice@host", "bob@host", "carol@host"]
    by_name = {u.NameGet(): u.InterfaceGet().NameGet() for u in users}
    assert by_name["alice@host"] == "trunk-1-1" and by_name["bob@host"] == "nontrunk-1"


def test_server_wide_operations(server):
    server, ts = server
    assert server.TimestampGet() > 10**18
    assert server.PortsStartAll() is None and server.PortsStopAll() is None
    server.PortsStart(kestrix.KestrixPortList())
    ts.wait_journal("Server.StartPorts")
    with pytest.raises(TypeError, match="in method 'KestrixServer_PortsStart', argument 2"):
        server.PortsStart([])
    assert len(server.PortGet()) == 0
    server.Update()
    assert len(server.PhysicalInterfacesGet()) == 2


def test_port_create_overloads_refuse_other_arguments(server):
    server, _ = server
    with pytest.raises(TypeError) as error:
        server.PortCreate(1)
    assert "Wrong number or type of arguments for overloaded function 'KestrixServer_PortCreate'" in str(error.value)


def test_unreachable_server_is_its_own_class(root, testserver):
    testserver.stop()
    with pytest.raises(kestrix.KestrixServerUnreachable):
        root.ServerAdd(testserver.host, testserver.port, 2_000_000_000)


def test_borrowed_interface_dies_with_its_server(root, server):
    server, _ = server
    interface = server.InterfaceGetByName("nontrunk-1")
    root.ServerRemove(server)
    with pytest.raises(ReferenceError):
        interface.NameGet()


def test_destroying_a_library_owned_capability_only_disowns(server):
    server, _ = server
    port = server.PortCreate("trunk-1-1")
    capability = port.CapabilityGetByName("IPv4")
    with pytest.raises(ValueError) as error:
        capability.this.acquire()  # a script claiming the object must not free the library's
    assert str(error.value) == (
        "Attempt to take ownership of the Capability object behind a borrowed kestrix handle: the library owns it.")
    assert kx.delete_Capability(capability) is None
    assert not capability.this.own()
    assert capability.NameGet() == "IPv4" and port.CapabilityGetByName("IPv4").NameGet() == "IPv4"
    assert kx.delete_Capability(None) is None
