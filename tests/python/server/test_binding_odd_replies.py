"""What a script sees when a server answers oddly, drops the connection while
connecting, or is named by host name rather than by address."""

import pytest

from kestrixll import kestrix

TRANSPORT_ERROR = "Orvanta::RPC::MessageProtocol::MessageClient::ConnectionError: ConnectionError"
RANGE_CHECK = "std::out_of_range: vector::_M_range_check: __n (which is {0}) >= this->size() (which is {0})"

# One fixed reply of "Server.GetCurrentTimestamp" (TimestampGet), answered
# once; the exception class and its full text.
ODD_REPLIES = [
    ("code 102", {"code": 102}, kestrix.TechnicalError, "Technical error: BadResultCode (102)"),
    ("code -1", {"code": -1, "payload": {"INT64": [5]}}, kestrix.TechnicalError,
     "Technical error: BadResultCode (4294967295)"),
    ("missing payload", {"code": 100, "payload": None}, RuntimeError, RANGE_CHECK.format(1)),
    ("payload of another kind", {"code": 100, "payload": {"STRING": ["7"]}}, RuntimeError,
     "std::bad_cast: std::bad_cast"),
    ("list payload", {"code": 100, "payload": {"LIST": [{"INT64": [7]}]}}, RuntimeError,
     "std::bad_cast: std::bad_cast"),
    ("payload without elements", {"code": 100, "payload": {"INT64": []}}, RuntimeError, RANGE_CHECK.format(0)),
    ("error payload of another kind", {"code": 101, "payload": {"INT32": [1]}}, RuntimeError,
     "std::bad_cast: std::bad_cast"),
    ("error names of another kind", {"code": 101, "payload": {"LIST": [{"INT32": [1]}, {"STRING": ["m"]}]}},
     RuntimeError, "std::bad_cast: std::bad_cast"),
    ("101 with an empty name list", {"error": [], "message": "m"}, kestrix.TechnicalError,
     "Technical error: Exception (m)"),
    ("101 with unknown names", {"error": ["Alien"], "message": "m"}, kestrix.TechnicalError,
     "Technical error: Alien (m)"),
]


@pytest.mark.parametrize("reply, cls, text", [c[1:] for c in ODD_REPLIES], ids=[c[0] for c in ODD_REPLIES])
def test_odd_reply_fails_its_call_and_the_connection_stays_usable(root, testserver_factory, reply, cls, text):
    ts = testserver_factory(scenario={"replies": {"Server.GetCurrentTimestamp": dict(reply, once=True)}})
    server = root.ServerAdd(ts.host, ts.port)
    with pytest.raises(Exception) as error:
        server.TimestampGet()
    assert (type(error.value), str(error.value)) == (cls, text)
    assert server.TimestampGet() > 0
    assert len(ts.journal("Server.GetCurrentTimestamp")) == 2


# Set-up failures: (scenario, RallexAdd rather than ServerAdd, class, text).
SET_UP_FAILURES = [
    ("command list with code 102", {"replies": {"RPC.Server.GetCommands": {"code": 102}}}, False, RuntimeError,
     "Orvanta::RPC::Client::BadResultCode: BadResultCode"),
    ("inventory with code 102", {"replies": {"Server.GetInterfaces": {"code": 102}}}, False, RuntimeError,
     "Orvanta::RPC::Client::BadResultCode: BadResultCode"),
    ("rendezvous command list with code 102", {"replies": {"RPC.Server.GetCommands": {"code": 102}}}, True,
     RuntimeError, "Orvanta::RPC::Client::BadResultCode: BadResultCode"),
    ("inventory with a remote error", {"replies": {"Server.GetInterfaces": {"error": "BadFilter", "message": "no"}}},
     False, RuntimeError, "Orvanta::RPC::Exception: BadFilter"),
]


@pytest.mark.parametrize("scenario, rendezvous, cls, text", [c[1:] for c in SET_UP_FAILURES],
                         ids=[c[0] for c in SET_UP_FAILURES])
def test_set_up_failure_reaches_the_script_as_raised(root, testserver_factory, scenario, rendezvous, cls, text):
    ts = testserver_factory(scenario=scenario, rendezvous=rendezvous)
    add = root.RallexAdd if rendezvous else root.ServerAdd
    with pytest.raises(Exception) as error:
        add(ts.host, ts.port, 2_000_000_000)
    assert (type(error.value), str(error.value)) == (cls, text)
    assert (root.ServerCount(), len(root.RallexGet())) == (0, 0)


OLDER_SERVER = "Kestrix server 1.x is not compatible with 2.x client. Please update your server to 2.x.. Info: 127.0.0.1"

# A server that closes the connection while connecting: (scenario, RallexAdd
# rather than ServerAdd, a server of the older generation on port 9001,
# class, text with ADDRESS for host:port).
DROPPED = [
    ("at the command list", {"close_after": 0}, False, False, kestrix.KestrixServerUnreachable,
     "Failed to connect with the Kestrix server: ADDRESS"),
    ("at the inventory", {"close_after": 1}, False, False, kestrix.KestrixServerUnreachable,
     "Failed to connect with the Kestrix server: ADDRESS"),
    ("at the command list, older server", {"close_after": 0}, False, True, kestrix.KestrixServerIncompatible,
     OLDER_SERVER),
    ("at the inventory, older server", {"close_after": 1}, False, True, kestrix.KestrixServerIncompatible,
     OLDER_SERVER),
    ("rendezvous at the command list", {"close_after": 0}, True, False, kestrix.RallexUnreachable,
     "Failed to connect with the Rallex: ADDRESS"),
    ("rendezvous at the command list, older server", {"close_after": 0}, True, True, kestrix.RallexUnreachable,
     "Failed to connect with the Rallex: ADDRESS"),
]


@pytest.mark.parametrize("scenario, rendezvous, older_server, cls, text", [c[1:] for c in DROPPED],
                         ids=[c[0] for c in DROPPED])
def test_a_connection_dropped_while_connecting_is_unreachable_or_an_older_server(
        root, testserver_factory, port_9001, scenario, rendezvous, older_server, cls, text):
    ts = testserver_factory(scenario=scenario, rendezvous=rendezvous)
    if older_server:
        port_9001.listen()
    add = root.RallexAdd if rendezvous else root.ServerAdd
    with pytest.raises(Exception) as error:
        add(ts.host, ts.port, 2_000_000_000)
    assert (type(error.value), str(error.value)) == (cls, text.replace("ADDRESS", f"{ts.host}:{ts.port}"))
    assert (root.ServerCount(), len(root.RallexGet())) == (0, 0)


def test_connects_by_host_name(root, testserver_factory):
    ts = testserver_factory()
    server = root.ServerAdd("localhost", ts.port)
    assert server.TimestampGet() > 0
    assert list(server.InterfaceNamesGet()) == ["trunk-1-1", "trunk-1-2", "trunk-1-3", "trunk-1-4", "nontrunk-1"]
    info = server.ServiceInfoGet()
    assert (info.ConnectionHostGet(), info.ConnectionIPAddressGet(), info.ConnectionPortNumberGet()) == (
        "localhost", "127.0.0.1", ts.port)

    rendezvous = testserver_factory(rendezvous=True)
    rallex = root.RallexAdd("localhost", rendezvous.port)
    assert [r.this for r in root.RallexGet()] == [rallex.this]
    assert [e["command"] for e in rendezvous.journal()] == ["RPC.Server.GetCommands"]


def test_connection_lost_during_a_call(root, testserver_factory):
    """The call in flight gets the transport's error; later calls find the connection ended."""
    ts = testserver_factory(scenario={"close_after": 2})  # after the command list and the inventory
    server = root.ServerAdd(ts.host, ts.port)
    with pytest.raises(Exception) as error:
        server.TimestampGet()
    assert (type(error.value), str(error.value)) == (RuntimeError, TRANSPORT_ERROR)
    with pytest.raises(Exception) as error:
        server.TimestampGet()
    assert (type(error.value), str(error.value)) == (
        kestrix.KestrixServerUnreachable, f"Failed to connect with the Kestrix server: {ts.host}:{ts.port}")
    assert root.ServerCount() == 1
