"""Wireless endpoints from a script, against the simulated rendezvous server:
the connection's directory, scenario commands with pending replies, settings,
log levels, capabilities, the common start and the release of endpoints."""

import signal
import subprocess
import sys
import textwrap
import time

import pytest

from conftest import LineReader, script_env
from kestrixll import kestrix

WAIT_LIMIT = 30.0

ENDPOINTS = {"endpoints": [{"device_id": "abc"}, {"device_id": "ABC"}, {"device_id": "ab"}]}


def lines(server, since=0):
    """The journaled requests from position `since` on, as "Cmd [arg] [arg]"."""
    out = []
    for entry in server.journal()[since:]:
        text = entry["command"]
        for node in entry.get("args", {}).get("LIST", []):
            values = []
            for kind in ("INT64", "INT32", "STRING"):
                values += [str(v) for v in node.get(kind, [])]
            text += " [" + ",".join(values) + "]"
        out.append(text)
    return out


def identifiers(endpoints):
    return [e.DeviceIdentifierGet() for e in endpoints]


@pytest.fixture
def rendezvous(testserver_factory):
    def start(**keys):
        return testserver_factory(dict(ENDPOINTS, **keys), rendezvous=True)

    return start


def connect(root, server):
    return root.RallexAdd("localhost", server.port)


def test_directory_creates_once_and_lists_by_identifier(root, rendezvous):
    server = rendezvous()
    rallex = connect(root, server)
    abc = rallex.DeviceGet("abc")
    assert rallex.DeviceGet("abc").this == abc.this
    assert [e["command"] for e in server.journal("MobileDevice.Create")] == ["MobileDevice.Create"]
    listed = rallex.DeviceListGet()
    assert type(listed).__name__ == "WirelessEndpointList"
    assert identifiers(listed) == ["ABC", "ab", "abc"]
    mark = len(server.journal())
    assert identifiers(rallex.DeviceListGet()) == ["ABC", "ab", "abc"]
    assert [line.split()[0] for line in lines(server, mark)] == ["RLDaemon.GetDevices"]
    ids = rallex.DeviceIdentifiersGet()
    assert (type(ids).__name__, list(ids)) == ("StringList", ["abc", "ABC", "ab"])
    assert rallex.DeviceListLengthGet() == 3
    assert abc.RallexGet().this == rallex.this


def test_destroyed_and_removed_endpoints_raise_reference_error(root, rendezvous):
    server = rendezvous()
    rallex = connect(root, server)
    first = rallex.DeviceGet("abc")
    second = rallex.DeviceGet("ab")
    rallex.DeviceDestroy(first)
    server.wait_journal("MobileDevice.Destroy")
    with pytest.raises(ReferenceError):
        first.DeviceIdentifierGet()
    assert second.DeviceIdentifierGet() == "ab"
    with pytest.raises(TypeError) as error:
        rallex.DeviceDestroy(None)
    assert str(error.value) == (
        "invalid null reference in method 'Rallex_DeviceDestroy', argument 2 of type 'API::WirelessEndpoint &'")
    root.RallexRemove(rallex)
    server.wait_journal("MobileDevice.Destroy", 2)
    with pytest.raises(ReferenceError):
        second.DeviceIdentifierGet()


def test_destroy_releases_an_endpoint_of_another_connection_on_that_connection(root, rendezvous):
    server, other = rendezvous(), rendezvous()
    rallex, rallex2 = connect(root, server), connect(root, other)
    mine = rallex.DeviceGet("abc")
    foreign = rallex2.DeviceGet("abc")
    foreign_id = id_of(other)
    mark, other_mark = len(server.journal()), len(other.journal())
    rallex.DeviceDestroy(foreign)
    assert rallex2.DeviceListLengthGet() == 3  # journaled after what the destroy sent there
    assert lines(other, other_mark) == [f"MobileDevice.Destroy {foreign_id}", "RLDaemon.GetDeviceListSize"]
    with pytest.raises(ReferenceError):
        foreign.DeviceIdentifierGet()
    assert rallex.DeviceGet("abc").this == mine.this
    assert mine.DeviceIdentifierGet() == "abc"
    assert lines(server, mark) == []
    other_mark = len(other.journal())
    again = rallex2.DeviceGet("abc")
    again_id = id_of(other)
    (create,) = [line for line in lines(server) if line.startswith("MobileDevice.Create ")]  # same identity
    assert again_id != foreign_id
    assert lines(other, other_mark) == [create, f"MobileDevice.NetworkInfoExtendGet {again_id}",
                                        f"MobileDevice.CapabilitiesGet {again_id}"]
    assert again.RallexGet().this == rallex2.this


def test_set_operations_take_endpoint_lists_of_their_own_connection(root, rendezvous):
    server = rendezvous()
    other = rendezvous()
    rallex = connect(root, server)
    mine = rallex.DeviceGet("abc")
    foreign = connect(root, other).DeviceGet("ab")
    with pytest.raises(TypeError):
        rallex.DevicesStart([mine])
    endpoints = kestrix.WirelessEndpointList()
    endpoints.append(mine)
    endpoints.append(foreign)
    mark = len(server.journal())
    for call in (rallex.DevicesStart, rallex.DevicesPrepare, rallex.DevicesPrepareAsync):
        with pytest.raises(kestrix.ConfigError):
            call(endpoints)
    assert lines(server, mark) == []


def test_common_start_of_prepared_endpoints(root, rendezvous):
    server = rendezvous()
    rallex = connect(root, server)
    endpoints = kestrix.WirelessEndpointList()
    for device in ("ab", "abc", "ABC"):
        endpoint = rallex.DeviceGet(device)
        endpoint.Lock(True)
        endpoints.append(endpoint)
    rallex.DevicesPrepareAsync(endpoints)
    rallex.DevicesPrepareAsync(endpoints)
    rallex.DevicesPrepare(endpoints)
    assert len(server.journal("MobileDevice.Prepare")) == 3
    assert [e.StatusGet() for e in endpoints] == [kestrix.DeviceStatus_Reserved] * 3
    start = rallex.DevicesStartAll()
    assert start > 0
    assert len(server.journal("RLDaemon.StartMobileDevices")) == 1
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and any(e.StatusGet() != kestrix.DeviceStatus_Running for e in endpoints):
        time.sleep(0.02)
    assert [e.StatusGet() for e in endpoints] == [kestrix.DeviceStatus_Running] * 3


def test_a_held_reply_times_out_and_the_next_call_collects_it(root, rendezvous):
    server = rendezvous(delays={"MobileDevice.Prepare": 10800})
    endpoint = connect(root, server).DeviceGet("abc")
    endpoint.Lock(True)
    with pytest.raises(kestrix.ResponseTimeout) as error:
        endpoint.Prepare()
    assert str(error.value) == "Timeout exceeded while waiting for client response: WirelessEndpoint::Prepare"
    endpoint.PrepareAsync()
    endpoint.Prepare()
    assert len(server.journal("MobileDevice.Prepare")) == 1
    assert endpoint.StatusGet() == kestrix.DeviceStatus_Reserved


def test_stop_without_the_servers_command(root, rendezvous):
    server = rendezvous(remove_commands=["MobileDevice.Stop"])
    endpoint = connect(root, server).DeviceGet("abc")
    for call in (endpoint.StopAsync, endpoint.Stop):
        with pytest.raises(kestrix.UnsupportedFeature):
            call()
    assert server.journal("MobileDevice.Stop") == []


def test_settings_and_log_levels(root, rendezvous):
    server = rendezvous()
    endpoint = connect(root, server).DeviceGet("abc")
    endpoint.HeartbeatIntervalSet(2_000_000_000)
    endpoint.HeartbeatMaxFailcountSet(5)
    endpoint.ScenarioDurationSet(30_000_000_000)
    assert (endpoint.HeartbeatIntervalGet(), endpoint.HeartbeatMaxFailcountGet(), endpoint.ScenarioDurationGet()) == (
        2_000_000_000, 5, 30_000_000_000)
    assert endpoint.LockOwnerGet() == ""
    assert endpoint.LockTry(True, False) is True
    assert endpoint.LockIsOwner() is True
    assert endpoint.LogGet() == f"Info: locked by {endpoint.LockOwnerGet()}\n"
    endpoint.LogClear()
    assert endpoint.LogGet() == ""

    for name in ("Debug", "Info", "Warning", "Error", "Critical"):
        level = getattr(kestrix, "LogLevel_" + name)
        endpoint.LogLevelSet(level)
        assert endpoint.LogLevelGet() == level
        assert kestrix.ConvertToString(endpoint.LogLevelGet()) == name
    codes = [line.split()[-1] for line in lines(server) if line.startswith("MobileDevice.LogLevelSet")]
    assert codes == ["[100]", "[200]", "[300]", "[400]", "[500]"]
    with pytest.raises(kestrix.ConfigError) as error:
        endpoint.LogLevelSet(7)
    assert str(error.value) == "Config error: LogLevel 7 is not one of Debug (0) to Critical (4)"
    assert len(server.journal("MobileDevice.LogLevelSet")) == 5
    with pytest.raises(TypeError):
        endpoint.HeartbeatIntervalSet("1")


def capability_names(endpoint):
    return [c.NameGet() for c in endpoint.CapabilityListGet()]


DEFAULT_NAMES = ["IPv4", "IPv6", "Vlan.Stacking", "Tx.Latency", "Rx.Latency.Basic", "Rx.Latency.Distribution",
                 "Rx.Latency.Distribution.OverTime", "Tx.OutOfSequence", "Rx.OutOfSequence.Basic", "Scenario.Stop",
                 "Scenario.LiveResultUpdates", "Http.Request.Duration", "Http.Request.Size", "Http.Request.Uri",
                 "Tcp.L4S"]


def test_capabilities_without_and_with_the_servers_list(root, rendezvous, testserver_factory):
    plain = connect(root, rendezvous(remove_commands=["MobileDevice.CapabilitiesGet"])).DeviceGet("abc")
    caps = plain.CapabilityListGet()
    assert type(caps).__name__ == "CapabilityList"
    assert capability_names(plain) == DEFAULT_NAMES
    assert [plain.CapabilityIsSupported(n) for n in ("IPv4", "IPv6", "Vlan.Stacking", "ipv4")] == [
        True, False, False, False]

    reported = testserver_factory({"endpoints": [{"device_id": "abc", "capabilities": [
        {"type": 3, "value": 2}, {"type": 140, "value": True}]}]}, rendezvous=True)
    endpoint = connect(root, reported).DeviceGet("abc")
    assert capability_names(endpoint) == DEFAULT_NAMES + ["Monitor.NetworkInfo"]
    assert endpoint.CapabilityGetByName("Vlan.Stacking").ValueGet().IntegerGet() == 2
    assert endpoint.CapabilityIsSupported("Vlan.Stacking") is True



def id_of(server):
    """The remote id, bracketed as lines() writes it, of the endpoint made last."""
    for line in reversed(lines(server)):
        if line.startswith("MobileDevice.CapabilitiesGet"):
            return line.split(" ", 1)[1]
    raise AssertionError("no endpoint made")


def interval_queries(eid):
    return [f"MobileDevice.GetHeartbeatInterval {eid}", f"MobileDevice.GetScenarioHeartbeatInterval {eid}"]


def test_every_blocking_scenario_call_asks_the_heartbeat_interval_then_the_scenario_one(root, rendezvous):
    """Both intervals, in that order, also when the reply is in before the call."""
    answered = {"MobileDevice.Prepare": {"code": 100}}
    server = rendezvous(replies=answered)
    endpoint = connect(root, server).DeviceGet("abc")
    eid = id_of(server)
    mark = len(server.journal())
    endpoint.Prepare()
    assert lines(server, mark) == [f"MobileDevice.Prepare {eid}"] + interval_queries(eid)
    mark = len(server.journal())
    endpoint.PrepareAsync()
    endpoint.StatusGet()  # answered after the prepare, so that reply is in
    endpoint.Prepare()
    assert lines(server, mark) == [f"MobileDevice.Prepare {eid}", f"MobileDevice.StateGet {eid}"] + interval_queries(eid)

    # Without the server's scenario interval command only the first is asked.
    server = rendezvous(replies=answered, remove_commands=["MobileDevice.GetScenarioHeartbeatInterval"])
    endpoint = connect(root, server).DeviceGet("abc")
    eid = id_of(server)
    mark = len(server.journal())
    endpoint.Prepare()
    assert lines(server, mark) == [f"MobileDevice.Prepare {eid}", f"MobileDevice.GetHeartbeatInterval {eid}"]

    # A failing first query ends the call before the second; the reply stays
    # pending for the next call.
    failing = {"error": "InvalidConfig", "message": "no interval", "once": True}
    server = rendezvous(replies=dict(answered, **{"MobileDevice.GetHeartbeatInterval": failing}))
    endpoint = connect(root, server).DeviceGet("abc")
    eid = id_of(server)
    mark = len(server.journal())
    with pytest.raises(kestrix.ConfigError) as error:
        endpoint.Prepare()
    assert error.value.getMessage() == "Invalid config: no interval"
    assert lines(server, mark) == [f"MobileDevice.Prepare {eid}", f"MobileDevice.GetHeartbeatInterval {eid}"]
    mark = len(server.journal())
    endpoint.Prepare()
    assert lines(server, mark) == interval_queries(eid)


# The child takes Python's own Ctrl-C handler even when the tests run with
# SIGINT ignored (started in the background by a shell without job control).
SCENARIO_CHILD = """
    import os
    import signal
    signal.signal(signal.SIGINT, signal.default_int_handler)
    from kestrixll import kestrix

    root = kestrix.KX()
    rallex = root.RallexAdd("localhost", {port})
    endpoint = rallex.DeviceGet("abc")

    def one(device):
        endpoints = kestrix.WirelessEndpointList()
        endpoints.append(rallex.DeviceGet(device))
        return endpoints

    for device in ("abc", "ABC", "ab"):
        rallex.DeviceGet(device).Lock(True)
    calls = [("Prepare", endpoint.Prepare), ("Start", endpoint.Start), ("Stop", endpoint.Stop),
             ("ResultGet", endpoint.ResultGet), ("DevicesPrepare", lambda: rallex.DevicesPrepare(one("ABC"))),
             ("WirelessEndpointsPrepare", lambda: root.WirelessEndpointsPrepare(one("ab")))]
    for name, call in calls:
        print("calling", name, flush=True)
        try:
            call()
        except KeyboardInterrupt:
            print("interrupted", flush=True)
        except BaseException as error:
            print("raised", type(error).__name__, error, flush=True)
        else:
            print("returned", flush=True)
    print("usable", endpoint.StatusGet(), rallex.DeviceListLengthGet(), flush=True)
    os._exit(0)  # without waiting for the replies the server holds
    """

# Per call: the scenario command it sends, and how many of them the
# journal holds once it is sent.
HELD_SCENARIO = [("Prepare", "MobileDevice.Prepare", 1), ("Start", "MobileDevice.Start", 1),
                 ("Stop", "MobileDevice.Stop", 1), ("ResultGet", "MobileDevice.GetResult", 1),
                 ("DevicesPrepare", "MobileDevice.Prepare", 2), ("WirelessEndpointsPrepare", "MobileDevice.Prepare", 3)]


def test_ctrl_c_ends_each_wait_for_a_held_scenario_reply(rendezvous, tmp_path):
    """The agent holds every scenario reply for an hour; SIGINT during each
    wait raises KeyboardInterrupt there (not the bound's ResponseTimeout),
    and the connection answers afterwards."""
    server = rendezvous(delays={command: 3_600_000 for _, command, _ in HELD_SCENARIO})
    script = tmp_path / "scenario_waits.py"
    script.write_text(textwrap.dedent(SCENARIO_CHILD.format(port=server.port)))
    process = subprocess.Popen([sys.executable, str(script)], env=script_env(),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    out, err = LineReader(process.stdout, WAIT_LIMIT), LineReader(process.stderr, WAIT_LIMIT)
    outcomes = []
    try:
        for step, (name, command, count) in enumerate(HELD_SCENARIO, start=1):
            assert out.next() == f"calling {name}", err.rest()
            # Signalled once the command and both interval queries that
            # precede the wait are in.
            server.wait_journal(command, count, timeout=WAIT_LIMIT)
            server.wait_journal("MobileDevice.GetHeartbeatInterval", step, timeout=WAIT_LIMIT)
            server.wait_journal("MobileDevice.GetScenarioHeartbeatInterval", step, timeout=WAIT_LIMIT)
            process.send_signal(signal.SIGINT)
            outcomes.append((name, out.next() or f"no outcome, the child ended: {err.rest()[-1:]}"))
            if outcomes[-1][1] != "interrupted":
                break
        assert outcomes == [(name, "interrupted") for name, _, _ in HELD_SCENARIO]
        assert out.rest() == [f"usable {kestrix.DeviceStatus_Available} 3"]
        process.wait(timeout=WAIT_LIMIT)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    assert (process.returncode, err.rest()) == (0, [])


def test_a_listing_leaves_the_endpoint_of_another_connection_alone(root, rendezvous):
    """Two connections of one caller identity: the second one's listing
    names the first one's remote endpoint, and drops its proxy of it
    without destroying it."""
    server = rendezvous()
    first, second = connect(root, server), connect(root, server)
    mine = first.DeviceGet("abc")
    mine_id = id_of(server)
    theirs = second.DeviceGet("abc")
    mark = len(server.journal())
    listed = second.DeviceListGet()
    assert second.DeviceListLengthGet() == 3  # every request the listing sent is in before this
    assert identifiers(listed) == ["ABC", "ab", "abc"]
    assert listed[2].this == theirs.this
    made = ["MobileDevice.DeviceIdGet", "MobileDevice.NetworkInfoExtendGet", "MobileDevice.CapabilitiesGet"]
    journal = lines(server, mark)
    assert [line.split()[0] for line in journal] == ["RLDaemon.GetDevices"] + made * 3 + ["RLDaemon.GetDeviceListSize"]
    assert journal[1] == f"MobileDevice.DeviceIdGet {mine_id}"
    assert mine.StatusGet() == kestrix.DeviceStatus_Available
    mine.Lock(True)
    assert mine.LockIsOwner() is True


def test_a_failed_capability_read_destroys_the_endpoint_it_made(root, rendezvous):
    server = rendezvous(replies={"MobileDevice.CapabilitiesGet": {
        "error": "InvalidConfig", "message": "agent gone", "once": True}})
    rallex = connect(root, server)
    mark = len(server.journal())
    with pytest.raises(kestrix.ConfigError) as error:
        rallex.DeviceGet("abc")
    assert error.value.getMessage() == "Invalid config: agent gone"
    server.wait_journal("MobileDevice.Destroy")
    journal = lines(server, mark)
    other = rallex.DeviceGet("ab")
    other.Lock(True)
    me = other.LockOwnerGet()
    eid = journal[1].split(" ", 1)[1]
    assert journal == [f"MobileDevice.Create [{me}] [abc]", f"MobileDevice.NetworkInfoExtendGet {eid}",
                       f"MobileDevice.CapabilitiesGet {eid}", f"MobileDevice.Destroy {eid}"]
    assert identifiers(rallex.DeviceListGet()) == ["ABC", "ab", "abc"]
