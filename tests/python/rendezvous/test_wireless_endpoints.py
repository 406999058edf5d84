"""Wireless endpoints from a script, against the simulated rendezvous server:
the connection's directory, scenario commands with pending replies, settings,
log levels, capabilities, the common start and the release of endpoints."""

import time

import pytest

from kestrixll import kestrix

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
