"""What the documentation of the root's, the server's and the core classes'
functions says each call sends, held against the requests the simulated
server receives: the commands a text quotes are the ones sent, in order,
and a text that says the call sends nothing is right about it."""

from types import SimpleNamespace

import pytest

import _kestrix as kx
from conftest import commands_sent, doc_journal_tests
from kestrixll import kestrix


@pytest.fixture
def world(root, testserver_factory):
    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)
    port = server.PortCreate("trunk-1-1")
    return SimpleNamespace(ts=ts, root=root, server=server, port=port)


def capability(w):
    return w.port.CapabilityGetByName("Vlan.Stacking")


def user(w):
    return w.server.UsersGet()[0]


def nothing(w):
    return None


# (function, what to make before the call, the call given the world and
# what was made): the text quotes exactly the commands the call sends.
QUOTED = [
    ("Kestrix_PortsStart", nothing, lambda w, _: w.root.PortsStart(kestrix.KestrixPortList([w.port]))),
    ("Kestrix_PortsStop", nothing, lambda w, _: w.root.PortsStop(kestrix.KestrixPortList([w.port]))),
    ("Kestrix_PortsStartAll", nothing, lambda w, _: w.root.PortsStartAll()),
    ("Kestrix_PortsStopAll", nothing, lambda w, _: w.root.PortsStopAll()),
    ("KestrixServer_PortCreate", nothing, lambda w, _: w.server.PortCreate("trunk-1-2")),
    ("KestrixServer_PortsStart", nothing, lambda w, _: w.server.PortsStart(kestrix.KestrixPortList([w.port]))),
    ("KestrixServer_PortsStop", nothing, lambda w, _: w.server.PortsStop(kestrix.KestrixPortList([w.port]))),
    ("KestrixServer_PortsStart", nothing, lambda w, _: w.server.PortsStart(kestrix.KestrixPortList())),
]

# The calls whose text says that they send nothing.
SILENT = [
    ("Kestrix_APIVersionGet", nothing, lambda w, _: w.root.APIVersionGet()),
    ("Kestrix_ServerGet", nothing, lambda w, _: w.root.ServerGet()),
    ("Kestrix_ServerCount", nothing, lambda w, _: w.root.ServerCount()),
    ("Kestrix_RallexGet", nothing, lambda w, _: w.root.RallexGet()),
    ("User_NameGet", user, lambda w, u: u.NameGet()),
    ("User_InterfaceGet", user, lambda w, u: u.InterfaceGet()),
    ("Capability_NameGet", capability, lambda w, c: c.NameGet()),
    ("Capability_CapabilityDescriptionGet", capability, lambda w, c: c.CapabilityDescriptionGet()),
    ("Capability_VersionAddedGet", capability, lambda w, c: c.VersionAddedGet()),
    ("Capability_ValueGet", capability, lambda w, c: c.ValueGet()),
]


def sent_by(w, prepare, call):
    made = prepare(w)
    return commands_sent(w.ts, lambda: call(w, made), w.server.TimestampGet, "Server.GetCurrentTimestamp")


test_the_text_quotes_the_commands_sent, test_a_call_said_to_send_nothing_sends_nothing = doc_journal_tests(
    QUOTED, SILENT, sent_by)


def test_a_service_fact_is_kept_as_its_text_says(world):
    info = world.server.ServiceInfoGet()
    for name in ("TypeGet", "SeriesGet", "VersionGet", "MachineIDGet", "ServiceIDGet"):
        text = getattr(kx, "ServiceInfo_" + name).__doc__
        assert "Asked of the server until a call succeeds, then answered from the text kept." in text
        getattr(info, name)()
        assert sent_by(world, nothing, lambda w, _: getattr(info, name)()) == []


@pytest.mark.parametrize("method", ["PortsStart", "PortsStop"])
def test_a_port_of_another_connection_is_refused_as_the_text_says(world, testserver_factory, method):
    other_ts = testserver_factory()
    other = world.root.ServerAdd(other_ts.host, other_ts.port)
    foreign = other.PortCreate("trunk-1-1")
    # The foreign port's id, as its own server receives it.
    getattr(other, method)(kestrix.KestrixPortList([foreign]))
    (entry,) = other_ts.journal("Server." + method.replace("Ports", "") + "Ports")
    assert entry["args"]["LIST"][0].keys() == {"INT64"}
    (foreign_id,) = entry["args"]["LIST"][0]["INT64"]
    marks = len(world.ts.journal()), len(other_ts.journal())
    with pytest.raises(kestrix.ConfigError) as refused:
        getattr(world.server, method)(kestrix.KestrixPortList([world.port, foreign]))
    assert str(refused.value) == (f"Config error: KestrixServer::{method}: port {foreign_id} on interface trunk-1-1 "
                                  "belongs to another server connection")
    assert (len(world.ts.journal()), len(other_ts.journal())) == marks
    raises = [line for line in getattr(kx, "KestrixServer_" + method).__doc__.split("\n") if line.startswith(":raises")]
    assert raises == [":raises ConfigError: for a port of another server connection (nothing is sent)"]
