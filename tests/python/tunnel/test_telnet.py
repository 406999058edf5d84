"""Telnet clients of a port from a script, against the simulated server,
whose telnet sessions reach a line service on 127.0.0.1."""

import pytest

import _kestrix as kx
from conftest import requests_since, wait_until
from loopback_services import LoopbackService, answer_lines
from kestrixll import kestrix


@pytest.fixture
def service():
    line_service = LoopbackService(answer_lines)
    yield line_service
    line_service.listener.close()


@pytest.fixture
def port(root, testserver_factory):
    def make(layer3="IPv4", scenario=None):
        ts = testserver_factory(scenario)
        p = root.ServerAdd(ts.host, ts.port).PortCreate("trunk-1-1")
        p.Layer2EthIISet()
        if layer3:
            getattr(p, f"Layer3{layer3}Set")()
        return p, ts

    return make


def commands(ts, start):
    return [c for c, _ in requests_since(ts, start)]


def receive_until(client, expected):
    """Collects Receive results until they make `expected` (or a wait limit passes); returns what came."""
    parts = []
    wait_until(lambda: parts.append(client.Receive()) or "".join(parts) == expected)
    return "".join(parts)


def client_id(ts):
    """The remote id of the telnet client the first "Telnet.Client.Open" named."""
    (_, (value,)), = ts.journal("Telnet.Client.Open")[0]["args"]["LIST"][0].items()
    return value


def test_a_session_sends_receives_counts_and_closes(port, service):
    p, ts = port()
    client = p.ProtocolTelnetClientAdd()
    assert type(client) is kestrix.TelnetClient and client.PortGet().this == p.this
    client.RemoteAddressSet("127.0.0.1")
    client.RemotePortSet(service.port)
    states = [client.ConnectionStateGet()]
    client.Open()
    client.Send("show counters\n")  # queued while the connection comes up
    assert wait_until(lambda: client.ConnectionStateGet() == kx.TCPConnectionState_ESTABLISHED)
    states.append(client.ConnectionStateGet())
    assert receive_until(client, "echo: show counters\n") == "echo: show counters\n"
    client.Send("\u00e4\n")
    assert receive_until(client, "echo: \u00e4\n") == "echo: \u00e4\n"
    assert client.DescriptionGet() == (
        f"TelnetClient: {{\n  LocalPort: 49152\n  RemoteAddress: 127.0.0.1\n  RemotePort: {service.port}\n"
        f"  RxBytes: 29\n  TxBytes: 17\n}}\n")
    client.Close()
    assert wait_until(lambda: client.ConnectionStateGet() == kx.TCPConnectionState_CLOSED)
    client.Open()  # a new session restarts the counters
    assert wait_until(lambda: client.ConnectionStateGet() == kx.TCPConnectionState_ESTABLISHED)
    assert client.DescriptionGet() == (
        f"TelnetClient: {{\n  LocalPort: 49152\n  RemoteAddress: 127.0.0.1\n  RemotePort: {service.port}\n"
        f"  RxBytes: 0\n  TxBytes: 0\n}}\n")
    client.Close()
    assert wait_until(lambda: client.ConnectionStateGet() == kx.TCPConnectionState_CLOSED)
    states.append(client.ConnectionStateGet())
    assert states == [kx.TCPConnectionState_CLOSED, kx.TCPConnectionState_ESTABLISHED, kx.TCPConnectionState_CLOSED]


# (address, layer 3 of the port, class, message)
BAD_ADDRESSES = [
    ("fe80::1", "IPv4", kestrix.ConfigError, "Bad IPv4 address: fe80::1"),
    ("router.example", "IPv4", kestrix.ConfigError, "Bad IPv4 address: router.example"),
    ("10.1.1.1", "IPv6", kestrix.ConfigError, "Bad IPv6 address: 10.1.1.1"),
    ("router.example", "IPv6", kestrix.ConfigError, "Bad IPv6 address: router.example"),
]


@pytest.mark.parametrize("address, layer3, cls, text", BAD_ADDRESSES)
def test_an_address_of_the_other_family_is_refused_before_sending(port, address, layer3, cls, text):
    p, ts = port(layer3)
    client = p.ProtocolTelnetClientAdd()
    start = len(ts.journal())
    with pytest.raises(kestrix.KestrixAPIException) as error:
        client.RemoteAddressSet(address)
    assert (type(error.value), str(error.value)) == (cls, text)
    p.MDLGet()  # answered after anything sent before it
    assert commands(ts, start) == ["Port.GetMDL"]


def test_port_setters_check_the_lower_bound_and_send_the_rest_unchanged(port):
    p, ts = port()
    client = p.ProtocolTelnetClientAdd()
    start = len(ts.journal())
    refused = []
    for setter, value in (("RemotePortSet", 0), ("LocalPortSet", -5)):
        with pytest.raises(kestrix.ConfigError) as error:
            getattr(client, setter)(value)
        refused.append(str(error.value))
    assert refused == ["Invalid config: 0", "Invalid config: -5"]
    client.RemotePortSet(70000)
    assert client.RemotePortGet() == 70000
    assert [(c, v[1]) for c, v in requests_since(ts, start)] == [("Telnet.Client.SetRemotePort", [70000])]


def test_port_getters_ask_once_and_keep_the_answer(port):
    p, ts = port()
    client = p.ProtocolTelnetClientAdd()
    start = len(ts.journal())
    assert [client.RemotePortGet(), client.RemotePortGet(), client.LocalPortGet(), client.LocalPortGet()] == [
        23, 23, 49152, 49152]
    client.RemotePortSet(2323)
    assert client.RemotePortGet() == 2323
    assert commands(ts, start) == ["Telnet.Client.GetRemotePort", "Telnet.Client.GetLocalPort",
                                   "Telnet.Client.SetRemotePort"]


def test_a_fresh_client_describes_itself_after_asking_the_server(port):
    p, ts = port()
    client = p.ProtocolTelnetClientAdd()
    start = len(ts.journal())
    assert client.DescriptionGet() == (
        "TelnetClient: {\n  LocalPort: 49152\n  RemoteAddress: (Error: Incomplete config: RemoteAddress)\n"
        "  RemotePort: 23\n  RxBytes: 0\n  TxBytes: 0\n}\n")
    assert commands(ts, start) == ["Telnet.Client.GetByteCounters", "Telnet.Client.GetLocalPort",
                                   "Telnet.Client.GetRemoteAddress", "Telnet.Client.GetRemotePort"]


def test_without_a_layer_3_the_created_client_is_destroyed_again(port):
    p, ts = port(layer3=None)
    start = len(ts.journal())
    with pytest.raises(kestrix.ConfigError) as error:
        p.ProtocolTelnetClientAdd()
    assert str(error.value) == "Layer 3 not set"
    assert len(p.ProtocolTelnetClientGet()) == 0
    p.MDLGet()  # answered after anything sent before it
    assert commands(ts, start) == ["Telnet.Client.Create", "Telnet.Client.Destroy", "Port.GetMDL"]


def test_remove_destroys_the_client_and_close_never_fails(port):
    p, ts = port(scenario={"replies": {"Telnet.Client.Close": {"error": "SessionUnavailable", "message": "m"}}})
    a, b = p.ProtocolTelnetClientAdd(), p.ProtocolTelnetClientAdd()
    listed = p.ProtocolTelnetClientGet()
    assert type(listed).__name__ == "TelnetClientList" and [c.this for c in listed] == [a.this, b.this]
    start = len(ts.journal())
    a.Close()
    p.ProtocolTelnetClientRemove(a)
    assert [c.this for c in p.ProtocolTelnetClientGet()] == [b.this]
    p.MDLGet()
    assert commands(ts, start) == ["Telnet.Client.Close", "Telnet.Client.Destroy", "Port.GetMDL"]


def test_the_servers_refusals_reach_the_script(port, service):
    p, ts = port()
    client = p.ProtocolTelnetClientAdd()
    received = []
    for call in (client.Open, lambda: client.Send("x"), client.Receive):
        with pytest.raises(kestrix.KestrixAPIException) as error:
            call()
        received.append((type(error.value), str(error.value)))
    client.RemoteAddressSet("127.0.0.1")
    client.RemotePortSet(service.port)
    client.Open()
    with pytest.raises(kestrix.InProgressError) as error:
        client.RemotePortSet(24)
    received.append((type(error.value), str(error.value)))
    assert client.RemotePortGet() == service.port
    assert received == [
        (kestrix.ConfigError, "Incomplete config: RemoteAddress"),
        (kestrix.ConfigError, f"Session is not available: telnet client {client_id(ts)} has no session open"),
        (kestrix.ConfigError, f"Session is not available: telnet client {client_id(ts)} has no session open"),
        (kestrix.InProgressError, f"Config attempted during run. Info: telnet client {client_id(ts)} has a "
                                  "session open"),
    ]


@pytest.mark.parametrize("function, receiver", [
    ("TelnetClient_RemotePortGet", "API::TelnetClient const *"),
    ("TelnetClient_Receive", "API::TelnetClient const *"),
    ("TelnetClient_Open", "API::TelnetClient *"),
    ("TelnetClient_PortGet", "API::TelnetClient *"),
])
def test_the_receiver_type_in_argument_errors(port, function, receiver):
    p, _ = port()
    with pytest.raises(TypeError) as error:
        getattr(kx, function)(p)
    assert str(error.value) == f"in method '{function}', argument 1 of type '{receiver}'"
