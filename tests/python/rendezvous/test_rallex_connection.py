"""The rendezvous connection from a script: clock, users, service information, lost connections."""

import pytest

import _kestrix as kx
from conftest import proc_entries, wait_until
from kestrixll import kestrix


def users_reply(entries):
    """A "RLDaemon.GetUsers" payload of {device id: [names]} in the given key order."""
    keys = list(entries)
    return {"LIST": [{"STRING": keys}, {"LIST": [{"STRING": entries[k]} for k in keys]}]}


def test_clock_results_and_service_information(root, testserver_factory):
    server = testserver_factory(
        scenario={
            "replies": {"RLDaemon.GetCurrentTimestamp": {"payload": {"INT64": [-(2**63)]}}},
            "remove_commands": ["RLDaemon.GetSeries", "RLDaemon.GetServiceID"],
            "identity": {"series": "S7", "type": "Hub"},
        },
        rendezvous=True,
    )
    rallex = root.RallexAdd(server.host, server.port)
    assert rallex.TimestampGet() == -(2**63)
    assert rallex.ResultsRefreshAll() is None
    info = rallex.ServiceInfoGet()
    assert type(info) is kestrix.RallexServiceInfo and isinstance(info, kestrix.ServiceInfo)
    assert not info.this.own()
    assert (info.TypeGet(), info.SeriesGet(), info.ServiceIDGet()) == ("Hub", "4000", "Hub:127.0.0.1")
    assert (info.ConnectionHostGet(), info.ConnectionIPAddressGet(), info.ConnectionPortNumberGet()) == (
        server.host, "127.0.0.1", server.port)
    addresses = info.ManagementIPAddressGet()
    assert type(addresses) is kestrix.StringList and addresses.this.own()
    assert list(addresses) == ["127.0.0.1"]
    assert [e["command"] for e in server.journal() if e["command"].startswith("RLDaemon.")] == [
        "RLDaemon.GetCurrentTimestamp", "RLDaemon.GetType", "RLDaemon.GetManagementIPAddresses"]


def test_users_are_replaced_only_when_the_reply_is_in(root, testserver_factory):
    server = testserver_factory(
        scenario={"replies": {"RLDaemon.GetUsers": [
            {"payload": users_reply({"dev-b": ["x@h", "y@h"], "dev-a": ["z@h"]}), "once": True},
            {"error": "SystemError", "message": "busy", "once": True},
            {"payload": users_reply({"dev-c": ["\u00e9@h"]}), "once": True},
        ]}},
        rendezvous=True,
    )
    rallex = root.RallexAdd(server.host, server.port)
    first = rallex.UsersGet()
    assert type(first) is kestrix.UserMobileList and first.this.own()
    assert all(type(u) is kestrix.UserMobile and not u.this.own() for u in first)
    assert [(u.UUIDGet(), u.NameGet()) for u in first] == [("dev-a", "z@h"), ("dev-b", "x@h"), ("dev-b", "y@h")]

    with pytest.raises(kestrix.ConfigError) as error:
        rallex.UsersGet()
    assert str(error.value) == "System error: busy"
    assert [(u.UUIDGet(), u.NameGet()) for u in first] == [("dev-a", "z@h"), ("dev-b", "x@h"), ("dev-b", "y@h")]

    held = first[0]
    second = rallex.UsersGet()
    assert [(u.UUIDGet(), u.NameGet()) for u in second] == [("dev-c", "\u00e9@h")]
    assert len(first) == 3  # the script's list stays, its users are gone
    with pytest.raises(ReferenceError) as error:
        held.NameGet()
    assert str(error.value) == (
        "in method 'UserMobile_NameGet', argument 1: the UserMobile object behind this handle no longer exists"
    )
    with pytest.raises(ReferenceError) as error:
        first[0]
    assert str(error.value) == "the list element's object no longer exists"
    root.RallexRemove(rallex)
    with pytest.raises(ReferenceError):
        second[0].UUIDGet()


def test_the_rows_document_themselves():
    assert kx.Rallex_UsersGet.__doc__ == (
        "\n\nReturns the clients that use wireless endpoints of this rendezvous server, one entry per client and "
        "endpoint. The entries of an earlier call are no longer valid.\n\nExample::\n\n    users = rallex.UsersGet()"
        "\n\n:rtype: UserMobileList\n")
    assert kx.UserMobile_UUIDGet.__doc__ == (
        "\n\nReturns the device identifier of the wireless endpoint this client uses.\n\nExample::\n\n"
        "    device = user.UUIDGet()\n\n:rtype: str\n")


def test_a_lost_connection_fails_every_call_at_once_and_holds_no_thread(root, testserver_factory):
    threads, descriptors = proc_entries("/proc/self/task"), proc_entries("/proc/self/fd")
    server = testserver_factory(rendezvous=True)
    connections = [root.RallexAdd(server.host, server.port) for _ in range(5)]
    infos = [c.ServiceInfoGet() for c in connections]
    assert proc_entries("/proc/self/task") == threads + 5
    server.stop()
    assert wait_until(lambda: proc_entries("/proc/self/task") == threads), proc_entries("/proc/self/task")
    assert wait_until(lambda: proc_entries("/proc/self/fd") == descriptors), proc_entries("/proc/self/fd")
    text = f"Failed to connect with the Rallex: {server.host}:{server.port}"
    for connection, info in zip(connections, infos):
        for call in (connection.TimestampGet, connection.UsersGet, info.ManagementIPAddressGet, info.VersionGet):
            with pytest.raises(kestrix.KestrixAPIException) as error:
                call()
            assert type(error.value) is kestrix.RallexUnreachable
            assert str(error.value) == text
    assert len(root.RallexGet()) == 5


def test_a_rendezvous_port_outside_the_range_is_refused(root, testserver_factory):
    server = testserver_factory(rendezvous=True)
    for port, text in ((0, "Invalid port number 0"), (65536, "Invalid port number 65536")):
        with pytest.raises(kestrix.ConfigError) as error:
            root.RallexAdd(server.host, port)
        assert str(error.value) == text
    assert len(root.RallexGet()) == 0
    assert server.journal() == []
