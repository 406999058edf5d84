"""TCP tunnels of a port from a script: local programs (Python sockets)
talk through the simulated server's TCP sockets to echo services on
127.0.0.1. Also the argument texts of the tunnel and telnet functions."""

import logging
import os
import queue
import socket
import threading

import pytest

import _kestrix as kx
from conftest import requests_since, wait_until
from loopback_services import LoopbackService, echo as echo_bytes, read_exactly, read_to_end, reset
from kestrixll import kestrix


@pytest.fixture
def echo():
    services = []

    def make():
        services.append(LoopbackService(echo_bytes))
        return services[-1]

    yield make
    for service in services:
        service.close()


def free_port():
    with socket.create_server(("127.0.0.1", 0)) as probe:
        return probe.getsockname()[1]


@pytest.fixture
def port(root, testserver_factory):
    def make(scenario=None):
        ts = testserver_factory(scenario)
        server = root.ServerAdd(ts.host, ts.port)
        return server.PortCreate("trunk-1-1"), ts

    return make


def started_tunnel(p, remote_port, local_port=None):
    tunnel = p.TunnelTcpAdd()
    tunnel.LocalPortSet(local_port or free_port())
    tunnel.RemotePortSet(remote_port)
    tunnel.RemoteAddressSet("127.0.0.1")
    tunnel.Start()
    return tunnel


def local_port_of(tunnel):
    return int(tunnel.DescriptionGet().split("LocalPort: ")[1].split("\n")[0])


def echo_through(local_port, payload):
    """Sends `payload` on a new connection to the local port while reading the echo; returns what came back."""
    with socket.create_connection(("127.0.0.1", local_port), timeout=60) as conn:
        sender = threading.Thread(target=lambda: (conn.sendall(payload), conn.shutdown(socket.SHUT_WR)))
        sender.start()
        received = bytearray()
        while chunk := conn.recv(1 << 20):
            received += chunk
        sender.join()
    return bytes(received)


def test_a_new_tunnel_describes_itself_empty_and_stopped(port):
    p, ts = port()
    start = len(ts.journal())
    tunnel = p.TunnelTcpAdd()
    assert type(tunnel) is kestrix.TCPTunnel and not tunnel.this.own()
    assert tunnel.DescriptionGet() == (
        "TCPTunnel: {\n  LocalPort: (empty)\n  RemoteAddress: (empty)\n  RemotePort: (empty)\n  Status: Stopped\n}\n")
    tunnel.LocalPortSet(4000)
    tunnel.RemotePortSet(80)
    tunnel.RemoteAddressSet("not an address")
    assert tunnel.DescriptionGet() == (
        "TCPTunnel: {\n  LocalPort: 4000\n  RemoteAddress: not an address\n  RemotePort: 80\n  Status: Stopped\n}\n")
    listed = p.TunnelTcpGet()
    assert type(listed).__name__ == "TCPTunnelList"
    assert [t.this for t in listed] == [tunnel.this]
    p.TunnelTcpRemove(tunnel)
    assert len(p.TunnelTcpGet()) == 0
    p.MDLGet()  # answered after anything sent before it
    assert [c for c, _ in requests_since(ts, start)] == ["Port.GetMDL"]


# (settings made before Start, class raised, its text, its information)
START_CHECKS = [
    ({}, kestrix.ConfigError, "Incomplete config: LocalPort", "LocalPort"),
    ({"LocalPortSet": 4001}, kestrix.ConfigError, "Incomplete config: RemotePort", "RemotePort"),
    ({"RemotePortSet": 80, "RemoteAddressSet": "10.0.0.1"}, kestrix.ConfigError, "Incomplete config: LocalPort",
     "LocalPort"),
    ({"LocalPortSet": 4001, "RemotePortSet": 80}, kestrix.ConfigError, "Incomplete config: RemoteAddress",
     "RemoteAddress"),
    ({"LocalPortSet": 4001, "RemotePortSet": 80, "RemoteAddressSet": ""}, kestrix.ConfigError,
     "Incomplete config: RemoteAddress", "RemoteAddress"),
]


@pytest.mark.parametrize("settings, cls, text, info", START_CHECKS)
def test_start_names_the_first_missing_setting(port, settings, cls, text, info):
    p, _ = port()
    tunnel = p.TunnelTcpAdd()
    for setter, value in settings.items():
        getattr(tunnel, setter)(value)
    with pytest.raises(kestrix.KestrixAPIException) as error:
        tunnel.Start()
    assert (type(error.value), str(error.value), error.value.getInfo()) == (cls, text, info)
    assert tunnel.DescriptionGet().endswith("  Status: Stopped\n}\n")


@pytest.mark.parametrize("value", [-1, 0, 65536, 70000, -2**31, 2**31 - 1])
def test_ports_outside_the_tcp_range_are_refused_and_not_kept(port, value):
    p, _ = port()
    tunnel = p.TunnelTcpAdd()
    for setter in ("LocalPortSet", "RemotePortSet"):
        with pytest.raises(kestrix.ConfigError) as error:
            getattr(tunnel, setter)(value)
        assert str(error.value) == f"Invalid port number {value}"
    assert "LocalPort: (empty)" in tunnel.DescriptionGet()
    assert "RemotePort: (empty)" in tunnel.DescriptionGet()


def test_a_started_tunnel_refuses_changes_and_a_second_start(port, echo):
    p, _ = port()
    service = echo()
    tunnel = started_tunnel(p, service.port)
    before = tunnel.DescriptionGet()
    assert before.endswith("  Status: Started\n}\n")
    for call in (lambda: tunnel.LocalPortSet(5000), lambda: tunnel.RemotePortSet(5000),
                 lambda: tunnel.RemoteAddressSet("127.0.0.2"), tunnel.Start):
        with pytest.raises(kestrix.InProgressError) as error:
            call()
        assert (str(error.value), error.value.getInfo()) == ("Config attempted during run. Info: AlreadyStarted", "AlreadyStarted")
    assert tunnel.DescriptionGet() == before
    tunnel.Stop()
    tunnel.Stop()  # stopped: nothing happens
    assert tunnel.DescriptionGet().endswith("  Status: Stopped\n}\n")


def test_ten_megabytes_echo_back_intact(port, echo):
    p, _ = port()
    tunnel = started_tunnel(p, echo().port)
    payload = os.urandom(10 * 1000 * 1000)
    assert echo_through(local_port_of(tunnel), payload) == payload


def test_several_local_connections_at_once(port, echo):
    p, _ = port()
    tunnel = started_tunnel(p, echo().port)
    local = local_port_of(tunnel)
    payloads = [bytes([n]) * (300000 + n) for n in range(4)]
    results = [None] * len(payloads)

    def run(i):
        results[i] = echo_through(local, payloads[i])

    threads = [threading.Thread(target=run, args=(i,)) for i in range(len(payloads))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == payloads


def test_one_connection_sets_up_shuts_down_and_destroys_its_socket(port, echo):
    p, ts = port()
    service = echo()
    tunnel = started_tunnel(p, service.port)
    start = len(ts.journal())
    assert echo_through(local_port_of(tunnel), b"hello") == b"hello"
    assert wait_until(lambda: ts.journal("TCP.Socket.Destroy"))
    requests = requests_since(ts, start)
    made = [(c, v) for c, v in requests if c not in ("TCP.Socket.Receive", "TCP.Socket.Send")]
    port_id, socket_id = made[0][1], made[1][1][0]
    assert made == [
        ("TCP.Socket.Create", port_id),
        ("TCP.Socket.SetRemotePort", [socket_id, [service.port]]),
        ("TCP.Socket.SetRemoteAddress", [socket_id, ["127.0.0.1"]]),
        ("TCP.Socket.Open", [socket_id]),
        ("TCP.Socket.Shutdown", [socket_id]),
        ("TCP.Socket.Destroy", [socket_id]),
    ]
    assert [v for c, v in requests if c == "TCP.Socket.Send"] == [[socket_id, ["hello"]]]


def telling_echo(told):
    """A remote end that echoes, then tells what it read and how its stream ended."""
    def serve(conn):
        data = b""
        try:
            while chunk := conn.recv(1 << 16):
                data += chunk
                conn.sendall(chunk)
        except ConnectionResetError:
            told.put((data, "reset"))
            return
        told.put((data, "end of stream"))
    return serve


def resetting_after_hello(told):
    """A remote end that sends b"hello", reads the answer, then resets."""
    def serve(conn):
        conn.sendall(b"hello")
        answer = read_exactly(conn, 2)
        reset(conn)
        told.put((answer, "reset sent"))
    return serve


def close_after_hello(conn):
    conn.sendall(b"hello")
    conn.shutdown(socket.SHUT_WR)
    return read_to_end(conn)


def reset_after_hello(conn):
    conn.sendall(b"hello")
    data = read_exactly(conn, 5)
    reset(conn)
    return data, "reset sent"


def answer_hello(conn):
    """Answers the remote end's b"hello", so that it resets only after the hello came through."""
    data = read_exactly(conn, 5)
    conn.sendall(b"ok")
    rest, ending = read_to_end(conn)
    return data + rest, ending


# (case, remote end, local program, what the local program read and how its
# stream ended, the same of the remote end, the socket's commands after Open
# but Receive and Send, the bytes sent): only the local program's clean end
# is passed on as a Shutdown, and each end reads a reset when the other one
# reset.
CONNECTION_ENDS = [
    ("local closes", telling_echo, close_after_hello, (b"hello", "end of stream"), (b"hello", "end of stream"),
     ["TCP.Socket.Shutdown", "TCP.Socket.Destroy"], [b"hello"]),
    ("local resets", telling_echo, reset_after_hello, (b"hello", "reset sent"), (b"hello", "reset"),
     ["TCP.Socket.Destroy"], [b"hello"]),
    ("remote resets", resetting_after_hello, answer_hello, (b"hello", "reset"), (b"ok", "reset sent"),
     ["TCP.Socket.Destroy"], [b"ok"]),
]


@pytest.mark.parametrize("case, remote, local, local_saw, remote_saw, closing, sent", CONNECTION_ENDS,
                         ids=[c[0] for c in CONNECTION_ENDS])
def test_each_end_reads_a_reset_when_the_other_one_reset(port, case, remote, local, local_saw, remote_saw,
                                                         closing, sent):
    p, ts = port()
    told = queue.Queue()
    service = LoopbackService(remote(told))
    try:
        tunnel = started_tunnel(p, service.port)
        start = len(ts.journal())
        with socket.create_connection(("127.0.0.1", local_port_of(tunnel)), timeout=30) as conn:
            assert local(conn) == local_saw
        assert told.get(timeout=30) == remote_saw
        assert wait_until(lambda: ts.journal("TCP.Socket.Destroy"))
    finally:
        service.close()
    requests = requests_since(ts, start)
    socket_id = next(v for c, v in requests if c == "TCP.Socket.Open")[0]
    assert [(c, v) for c, v in requests if c not in ("TCP.Socket.Receive", "TCP.Socket.Send")] == [
        ("TCP.Socket.Create", requests[0][1]),
        ("TCP.Socket.SetRemotePort", [socket_id, [service.port]]),
        ("TCP.Socket.SetRemoteAddress", [socket_id, ["127.0.0.1"]]),
        ("TCP.Socket.Open", [socket_id]),
    ] + [(c, [socket_id]) for c in closing]
    assert [v for c, v in requests if c == "TCP.Socket.Send"] == [[socket_id, [b.decode()]] for b in sent]


def test_a_local_port_in_use_fails_the_start_and_leaves_the_first_tunnel_running(port, echo):
    p, _ = port()
    service = echo()
    first = started_tunnel(p, service.port)
    local = local_port_of(first)
    second = p.TunnelTcpAdd()
    second.LocalPortSet(local)
    second.RemotePortSet(service.port)
    second.RemoteAddressSet("127.0.0.1")
    with pytest.raises(kestrix.ConfigError) as error:
        second.Start()
    assert str(error.value) == "System error: bind: Address already in use"
    assert second.DescriptionGet().endswith("  Status: Stopped\n}\n")
    assert first.DescriptionGet().endswith("  Status: Started\n}\n")
    assert echo_through(local, b"still here") == b"still here"


def test_stop_closes_the_listener_and_a_restart_takes_the_new_settings(port, echo):
    p, _ = port()
    one, two = echo(), echo()
    tunnel = started_tunnel(p, one.port)
    local = local_port_of(tunnel)
    statuses = [tunnel.DescriptionGet().split("Status: ")[1].split("\n")[0]]
    held = socket.create_connection(("127.0.0.1", local), timeout=30)
    held.sendall(b"x")
    assert held.recv(1) == b"x"
    tunnel.Stop()
    statuses.append(tunnel.DescriptionGet().split("Status: ")[1].split("\n")[0])
    with pytest.raises(ConnectionResetError):  # reset by the stop
        held.recv(1)
    held.close()
    with pytest.raises(ConnectionRefusedError):
        socket.create_connection(("127.0.0.1", local), timeout=30)
    tunnel.RemotePortSet(two.port)
    tunnel.Start()
    statuses.append(tunnel.DescriptionGet().split("Status: ")[1].split("\n")[0])
    assert statuses == ["Started", "Stopped", "Started"]
    assert echo_through(local, b"second") == b"second"


def test_removing_a_started_tunnel_stops_it_and_destroys_its_sockets(port, echo):
    p, ts = port()
    tunnel = started_tunnel(p, echo().port)
    local = local_port_of(tunnel)
    held = socket.create_connection(("127.0.0.1", local), timeout=30)
    held.sendall(b"y")
    assert held.recv(1) == b"y"
    p.TunnelTcpRemove(tunnel)
    with pytest.raises(ConnectionResetError):
        held.recv(1)
    held.close()
    assert wait_until(lambda: ts.journal("TCP.Socket.Destroy"))
    assert [e["command"] for e in ts.journal() if e["command"] == "TCP.Socket.Shutdown"] == []
    with pytest.raises(ConnectionRefusedError):
        socket.create_connection(("127.0.0.1", local), timeout=30)


def ends_in_reset(local):
    """Whether a local connection to the tunnel ends in a reset. On a busy
    machine the reset can arrive before the connect has returned."""
    try:
        with socket.create_connection(("127.0.0.1", local), timeout=30) as conn:
            conn.recv(1)
    except ConnectionResetError:
        return True
    return False


def test_an_unreachable_remote_end_resets_each_local_connection(port, caplog):
    p, ts = port()
    tunnel = started_tunnel(p, 80)
    tunnel.Stop()
    tunnel.RemoteAddressSet("10.0.0.1")
    tunnel.Start()
    local = local_port_of(tunnel)
    assert [ends_in_reset(local) for _ in range(2)] == [True, True]
    assert wait_until(lambda: len(ts.journal("TCP.Socket.Destroy")) == 2)
    assert tunnel.DescriptionGet().endswith("  Status: Started\n}\n")
    assert [e["command"] for e in ts.journal() if e["command"].startswith("TCP.Socket.")] == [
        "TCP.Socket.Create", "TCP.Socket.SetRemotePort", "TCP.Socket.SetRemoteAddress", "TCP.Socket.Open",
        "TCP.Socket.Destroy"] * 2
    # The tunnel's thread logs each reset (after it); the lines reach the
    # script's logging while it waits in Python.
    reason = "TCP connection refused. Info: 10.0.0.1:80 is not reachable from the simulated network"
    assert wait_until(lambda: len(caplog.records) == 2)
    assert [(r.name, r.levelno, r.getMessage()) for r in caplog.records] == [
        ("kestrix", logging.WARNING, f"TCP Tunnel: failed to create a connection to 10.0.0.1:80. Reason: {reason}")] * 2


# (function, arguments after the object, exception class, text); the
# function's prefix names the object's class.
ARGUMENT_ERRORS = [
    ("TCPTunnel_LocalPortSet", ("x",), TypeError, "in method 'TCPTunnel_LocalPortSet', argument 2 of type 'int32_t'"),
    ("TCPTunnel_LocalPortSet", (2**31,), OverflowError,
     "in method 'TCPTunnel_LocalPortSet', argument 2 of type 'int32_t'"),
    ("TCPTunnel_RemotePortSet", (1.5,), TypeError,
     "in method 'TCPTunnel_RemotePortSet', argument 2 of type 'int32_t'"),
    ("TCPTunnel_RemotePortSet", (-2**31 - 1,), OverflowError,
     "in method 'TCPTunnel_RemotePortSet', argument 2 of type 'int32_t'"),
    ("TCPTunnel_RemoteAddressSet", (5,), TypeError,
     "in method 'TCPTunnel_RemoteAddressSet', argument 2 of type 'std::string const &'"),
    ("TCPTunnel_RemoteAddressSet", (None,), TypeError,
     "invalid null reference in method 'TCPTunnel_RemoteAddressSet', argument 2 of type 'std::string const &'"),
    ("TelnetClient_RemotePortSet", ("x",), TypeError,
     "in method 'TelnetClient_RemotePortSet', argument 2 of type 'int32_t'"),
    ("TelnetClient_LocalPortSet", (2**31,), OverflowError,
     "in method 'TelnetClient_LocalPortSet', argument 2 of type 'int32_t'"),
    ("TelnetClient_RemoteAddressSet", (7,), TypeError,
     "in method 'TelnetClient_RemoteAddressSet', argument 2 of type 'std::string const &'"),
    ("TelnetClient_Send", (None,), TypeError,
     "invalid null reference in method 'TelnetClient_Send', argument 2 of type 'std::string const &'"),
]


@pytest.mark.parametrize("function, args, cls, text", ARGUMENT_ERRORS)
def test_argument_errors_name_the_function_and_the_type(port, function, args, cls, text):
    p, _ = port()
    if function.startswith("TCPTunnel_"):
        target = p.TunnelTcpAdd()
    else:
        p.Layer2EthIISet()
        p.Layer3IPv4Set()
        target = p.ProtocolTelnetClientAdd()
    with pytest.raises(cls) as error:
        getattr(kx, function)(target, *args)
    assert type(error.value) is cls and str(error.value) == text


def test_the_port_functions_name_their_types(port):
    p, _ = port()
    with pytest.raises(TypeError) as error:
        kx.KestrixPort_TunnelTcpRemove(p, None)
    assert str(error.value) == (
        "invalid null reference in method 'KestrixPort_TunnelTcpRemove', argument 2 of type 'API::TCPTunnel &'")
    with pytest.raises(TypeError) as error:
        kx.TCPTunnel_Start(p)
    assert str(error.value) == "in method 'TCPTunnel_Start', argument 1 of type 'API::TCPTunnel *'"
    with pytest.raises(TypeError) as error:
        kx.TCPTunnel_LocalPortSet(p.TunnelTcpAdd())
    assert str(error.value) == "TCPTunnel_LocalPortSet expected 2 arguments, got 1"
