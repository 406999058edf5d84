"""Device information, network information, network interfaces, Wi-Fi links
and network-information monitors from a script, against the simulated
rendezvous server: the values of the simulated agent's interfaces and links,
the read each command list chooses, list and tuple results, argument
checks, objects released by an update, a Clear or a removal, and the
refusal to delete a link the library owns."""

import time

import pytest

import _kestrix
from kestrixll import kestrix

PHONE = {"endpoints": [{"device_id": "phone", "os": "Linux", "battery": -3, "os_version": "6.1",
                        "type": "Laptop", "name": "desk"}]}


@pytest.fixture
def phone(root, testserver_factory):
    """Starts a rendezvous server with the scenario keys given and returns
    (server, the device information of its endpoint "phone")."""

    def start(**keys):
        server = testserver_factory(dict(PHONE, **keys), rendezvous=True)
        rallex = root.RallexAdd("localhost", server.port)
        return server, rallex.DeviceGet("phone").DeviceInfoGet()

    return start


def commands(server, since=0):
    return [entry["command"] for entry in server.journal()[since:]]


def test_device_facts_are_asked_each_time(phone):
    server, info = phone()
    mark = len(server.journal())
    assert (info.TypeGet(), info.OsTypeGet(), info.OsVersionGet(), info.BatteryLevelGet(), info.GivenNameGet()) == (
        "Laptop", kestrix.DeviceOsType_Linux, "6.1", -3, "desk")
    assert info.OsTypeGet() == 3
    assert commands(server, mark) == [
        "MobileDevice.DeviceTypeGet", "MobileDevice.DeviceOsTypeGet", "MobileDevice.DeviceOsVersionGet",
        "MobileDevice.DeviceBatteryLevelGet", "MobileDevice.DeviceGivenNameGet", "MobileDevice.DeviceOsTypeGet"]
    assert info.NetworkInfoGet().this == info.NetworkInfoGet().this


# (interface, getter, value) of the simulated agent at position 1; the Wi-Fi
# readings that move with the clock are left out.
INTERFACE_VALUES = [
    ("lo", "TypeGet", kestrix.NetworkInterfaceType_Loopback),
    ("lo", "DisplayNameGet", "Loopback"),
    ("lo", "MacGet", "00:00:00:00:00:00"),
    ("lo", "IPv4Get", ["127.0.0.1"]),
    ("lo", "IPv6GlobalGet", ["::1"]),
    ("lo", "IPv6LinkLocalGet", []),
    ("lo", "WiFiSsidGet", ""),
    ("lo", "WiFiBssidGet", "00:00:00:00:00:00"),
    ("lo", "WiFiRssiGet", -1),
    ("lo", "WiFiChannelGet", -1),
    ("lo", "SpeedGet", -1),
    ("lo", "WiFiLinkGet", []),
    ("eth0", "TypeGet", kestrix.NetworkInterfaceType_Ethernet),
    ("eth0", "MacGet", "02:00:00:00:01:01"),
    ("eth0", "IPv4Get", ["192.168.1.10"]),
    ("eth0", "IPv6LinkLocalGet", ["fe80::1:1"]),
    ("eth0", "WiFiTxRateGet", 1000000000),
    ("eth0", "SpeedGet", 1000000000),
    ("eth0", "WiFiRxRateGet", -1),
    ("wlan0", "TypeGet", kestrix.NetworkInterfaceType_WiFi),
    ("wlan0", "DisplayNameGet", "Wi-Fi"),
    ("wlan0", "IPv6GlobalGet", ["2001:db8:1::20"]),
    ("wlan0", "WiFiSsidGet", "Simulated-1"),
    ("wlan0", "WiFiBssidGet", "02:00:00:aa:01:01"),
    ("wlan0", "WiFiChannelGet", 36),
]


def test_interfaces_of_the_extended_read(phone):
    _, info = phone()
    network = info.NetworkInfoGet()
    interfaces = network.InterfaceGet()
    assert type(interfaces).__name__ == "NetworkInterfaceList"
    by_name = {i.NameGet(): i for i in interfaces}
    assert [i.NameGet() for i in interfaces] == ["lo", "eth0", "wlan0"]
    got = []
    for name, getter, _ in INTERFACE_VALUES:
        value = getattr(by_name[name], getter)()
        got.append((name, getter, list(value) if not isinstance(value, (int, str)) else value))
    assert got == INTERFACE_VALUES
    wifi = by_name["wlan0"]
    assert wifi.SpeedGet() == wifi.WiFiTxRateGet()
    assert (network.SSIDGet(), network.BSSIDGet()) == ("Simulated-1", "02:00:00:aa:01:01")
    global_addresses = network.IPv6GlobalGet()
    assert (type(global_addresses).__name__, list(global_addresses)) == (
        "StringList", ["::1", "2001:db8:1::10", "2001:db8:1::20"])
    assert list(network.IPv6LinkLocalGet()) == ["fe80::1:1", "fe80::1:2"]
    assert network.IPv4Get() == "10.0.1.20"


def test_links_of_the_wifi_interface(phone):
    _, info = phone()
    wifi = info.NetworkInfoGet().InterfaceGet()[2]
    links = wifi.WiFiLinkGet()
    assert type(links).__name__ == "WiFiLinkList"
    assert [(l.LinkIdGet(), l.StaMacGet(), l.ApMacGet(), l.ChannelGet(), l.FrequencyGet(), l.FrequencyBandGet(),
             l.StateGet(), l.RssiGet() - wifi.WiFiRssiGet()) for l in links] == [
        (1, "02:00:00:00:01:02", "02:00:00:aa:01:01", 36, 5180000000, kestrix.WiFiBand_Band_5_GHz,
         kestrix.WiFiLinkState_Active, 0),
        (2, "02:00:00:00:01:03", "02:00:00:aa:01:02", 37, 6135000000, kestrix.WiFiBand_Band_6_GHz,
         kestrix.WiFiLinkState_Idle, -15)]
    assert links[0].TxLinkSpeedGet() == wifi.WiFiTxRateGet()
    assert links[0].RxLinkSpeedGet() == wifi.WiFiRxRateGet()
    assert (links[1].TxLinkSpeedGet(), links[1].RxLinkSpeedGet()) == (1200000000, 1100000000)


@pytest.mark.parametrize("removed, read, names", [
    ([], "MobileDevice.NetworkInfoExtendGet", ["lo", "eth0", "wlan0"]),
    (["MobileDevice.NetworkInfoExtendGet"], "MobileDevice.NetworkInfoGet", ["lo", "eth0", "wlan0"]),
    (["MobileDevice.NetworkInfoExtendGet", "MobileDevice.NetworkInfoGet"], "MobileDevice.DeviceIPv4Get", [""]),
])
def test_the_read_follows_the_command_list(phone, removed, read, names):
    server, info = phone(remove_commands=removed)
    network = info.NetworkInfoGet()
    assert [i.NameGet() for i in network.InterfaceGet()] == names
    mark = len(server.journal())
    network.Refresh()
    assert commands(server, mark) == [read]
    mark = len(server.journal())
    network.DescriptionGet()
    assert commands(server, mark) == [read]


def test_legacy_interfaces_keep_their_defaults(phone):
    _, info = phone(remove_commands=["MobileDevice.NetworkInfoExtendGet"])
    eth = info.NetworkInfoGet().InterfaceGet()[1]
    assert (eth.NameGet(), eth.TypeGet(), eth.WiFiSsidGet(), eth.WiFiBssidGet(), eth.WiFiRssiGet(),
            eth.WiFiTxRateGet(), eth.WiFiRxRateGet(), eth.WiFiChannelGet(), eth.SpeedGet(), list(eth.WiFiLinkGet())) == (
        "eth0", kestrix.NetworkInterfaceType_Unknown, "", "00:00:00:00:00:00", -127, -1, -1, -1, -1, [])


def test_links_die_with_the_update_that_replaced_them(phone):
    _, info = phone()
    network = info.NetworkInfoGet()
    wifi = network.InterfaceGet()[2]
    link = wifi.WiFiLinkGet()[0]
    network.Refresh()
    assert network.InterfaceGet()[2].this == wifi.this
    with pytest.raises(ReferenceError):
        link.LinkIdGet()
    assert wifi.WiFiLinkGet()[0].LinkIdGet() == 1


def test_a_link_the_library_owns_is_not_deleted(phone):
    _, info = phone()
    link = info.NetworkInfoGet().InterfaceGet()[2].WiFiLinkGet()[0]
    with pytest.raises(RuntimeError) as error:
        _kestrix.delete_WiFiLink(link)
    assert str(error.value) == (
        "std::logic_error: in method 'delete_WiFiLink': the WiFiLink belongs to its NetworkInterface, which "
        "releases it")
    assert link.LinkIdGet() == 1
    with pytest.raises(TypeError) as error:
        _kestrix.delete_WiFiLink(info)
    assert str(error.value) == "in method 'delete_WiFiLink', argument 1 of type 'API::WiFiLink *'"


def test_monitor_history_over_the_changing_agent(phone):
    server, info = phone()
    monitor = info.NetworkInfoMonitorAdd()
    history = monitor.ResultHistoryGet()
    assert history.this == monitor.ResultHistoryGet().this
    with pytest.raises(kestrix.ConfigError):
        history.IntervalLatestGet()
    history.SamplingIntervalDurationSet(10000000)
    mark = len(server.journal())
    assert history.SamplingIntervalDurationGet() == 10000000
    assert commands(server, mark) == []
    for _ in range(200):
        time.sleep(0.01)
        history.Refresh()
        if history.IntervalLengthGet() >= 3:
            break
    samples = history.IntervalGet()
    assert type(samples) is tuple
    assert len(samples) == history.IntervalLengthGet() >= 3
    stamps = [s.TimestampGet() for s in samples]
    assert [b - a for a, b in zip(stamps, stamps[1:])] == [10000000] * (len(stamps) - 1)
    assert history.IntervalLatestGet().this == samples[-2].this
    assert history.IntervalGetByTime(stamps[1]).this == samples[1].this
    assert history.IntervalGetByIndex(0).this == samples[0].this
    interfaces = samples[0].InterfaceGet()
    assert type(interfaces).__name__ == "NetworkInterfaceList"
    rssi = -45 - (stamps[0] // 1000000000) % 10
    assert [(i.NameGet(), i.WiFiRssiGet() if i.TypeGet() == kestrix.NetworkInterfaceType_WiFi else None)
            for i in interfaces] == [("lo", None), ("eth0", None), ("wlan0", rssi)]
    assert samples[0].IntervalDurationGet() == 10000000
    history.Clear()
    with pytest.raises(ReferenceError):
        samples[0].TimestampGet()
    with pytest.raises(OverflowError) as error:
        history.IntervalGetByIndex(-1)
    assert str(error.value) == "in method 'NetworkInfoMonitorResultHistory_IntervalGetByIndex', argument 2 of type 'size_t'"
    with pytest.raises(TypeError) as error:
        history.SamplingIntervalDurationSet("x")
    assert str(error.value) == (
        "in method 'NetworkInfoMonitorResultHistory_SamplingIntervalDurationSet', argument 2 of type 'int64_t'")


def test_monitors_are_listed_and_removed(phone):
    server, info = phone()
    first = info.NetworkInfoMonitorAdd()
    second = info.NetworkInfoMonitorAdd()
    listed = info.NetworkInfoMonitorGet()
    assert type(listed).__name__ == "NetworkInfoMonitorList"
    assert [m.this for m in listed] == [first.this, second.this]
    history = first.ResultHistoryGet()
    info.NetworkInfoMonitorRemove(first)
    server.wait_journal("MobileDevice.NetworkInfoMonitorDestroy")
    assert [m.this for m in info.NetworkInfoMonitorGet()] == [second.this]
    with pytest.raises(ReferenceError):
        history.RefreshTimestampGet()
    with pytest.raises(ReferenceError):
        first.ResultHistoryGet()
    with pytest.raises(TypeError) as error:
        info.NetworkInfoMonitorRemove(None)
    assert str(error.value) == (
        "invalid null reference in method 'DeviceInfo_NetworkInfoMonitorRemove', argument 2 of type "
        "'API::NetworkInfoMonitor &'")
    with pytest.raises(TypeError) as error:
        _kestrix.DeviceInfo_NetworkInfoMonitorRemove(info)
    assert str(error.value) == "DeviceInfo_NetworkInfoMonitorRemove expected 2 arguments, got 1"
