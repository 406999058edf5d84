"""The traffic objects of wireless endpoints from a script, against the
simulated rendezvous server: defaults, caches and what each call sends,
ports refused before sending, the HTTP client's overloads and status map,
the receivers' filters and tags, traffic counted between two endpoints, an
HTTP client's session results, replaced and released objects, removals."""

import time

import pytest

import _kestrix as kx
from kestrixll import kestrix

ENDPOINTS = {"endpoints": [{"device_id": "sender"}, {"device_id": "receiver"}]}


def value(node):
    (kind, items), = node.items()
    if kind == "LIST":
        return [value(child) for child in items]
    return items[0] if len(items) == 1 else items


def sent(server, mark):
    return [(e["command"], [value(n) for n in e["args"]["LIST"]]) for e in server.journal()[mark:]]


def last_id(server, command):
    """The id the last request of `command` named first."""
    return value(server.journal(command)[-1]["args"]["LIST"][0])


@pytest.fixture
def site(root, testserver_factory):
    def make(scenario=None):
        server = testserver_factory(dict(ENDPOINTS, **(scenario or {})), rendezvous=True)
        rallex = root.RallexAdd("localhost", server.port)
        return server, rallex
    return make


def test_each_kind_sends_only_its_create_command_and_starts_from_its_defaults(site):
    server, rallex = site()
    endpoint = rallex.DeviceGet("sender")
    eid = last_id(server, "MobileDevice.CapabilitiesGet")
    mark = len(server.journal())
    stream = endpoint.TxStreamAdd()
    frame = stream.FrameAdd()
    client = endpoint.ProtocolHttpClientAdd()
    trigger = endpoint.RxTriggerBasicAdd()
    latency = endpoint.RxLatencyBasicAdd()
    tracker = endpoint.RxLatencyDistributionAdd()
    names = [c for c, _ in sent(server, mark)]
    assert names == ["Stream.Create", "Frame.Create", "HTTP.Client.Create", "Trigger.CreateBasic",
                     "Latency.Basic.Create", "Latency.Tracker.Create", "Latency.Tracker.GetRange"]
    assert [(c, args) for c, args in sent(server, mark) if c not in ("Frame.Create", "Latency.Tracker.GetRange")] == [
        (c, [eid]) for c in ("Stream.Create", "HTTP.Client.Create", "Trigger.CreateBasic", "Latency.Basic.Create",
                             "Latency.Tracker.Create")]
    mark = len(server.journal())
    assert (stream.NumberOfFramesGet(), stream.InterFrameGapGet(), stream.InitialTimeToWaitGet(),
            stream.TypeOfServiceGet()) == (100, 10000000, 0, 0)
    assert frame.PayloadGet() == "0" * 120
    assert frame.StreamGet().this == stream.this
    assert (client.RequestDurationGet(), client.RequestSizeGet(), client.HttpMethodGet(), client.RequestRateLimitGet(),
            client.RequestInitialTimeToWaitGet(), client.TypeOfServiceGet(), client.RestartIsEnabled(),
            client.ErrorMessageGet()) == (0, 0, kx.HTTPRequestMethod_Get, 0, 0, 0, False, "")
    pair = tracker.RangeGet()
    assert (type(pair).__name__, pair.first_get(), pair.second_get(), tracker.RangeMinimumGet(),
            tracker.RangeMaximumGet()) == ("Int64Pair", 0, 1000000000, 0, 1000000000)
    assert sent(server, mark) == []
    lists = [(endpoint.TxStreamGet(), "StreamMobileList", stream), (stream.FrameGet(), "FrameMobileList", frame),
             (endpoint.ProtocolHttpClientGet(), "HTTPClientMobileList", client),
             (endpoint.RxTriggerBasicGet(), "TriggerBasicMobileList", trigger),
             (endpoint.RxLatencyBasicGet(), "LatencyBasicMobileList", latency),
             (endpoint.RxLatencyDistributionGet(), "LatencyDistributionMobileList", tracker)]
    for listed, name, only in lists:
        assert (type(listed).__name__, [x.this for x in listed]) == (name, [only.this])


def test_stream_setters_cache_and_lazy_getters_ask_until_they_know(site):
    server, rallex = site()
    stream = rallex.DeviceGet("sender").TxStreamAdd()
    stream.SourcePortGet()
    sid = last_id(server, "Stream.GetLocalPort")
    cases = [
        (stream.DestinationPortGet, lambda: stream.DestinationPortSet(6000), "Stream.GetRemotePort", 6000),
        (stream.DestinationAddressGet, lambda: stream.DestinationAddressSet("10.200.0.2"), "Stream.GetRemoteAddress",
         "10.200.0.2"),
    ]
    for get, set_, command, after in cases:
        mark = len(server.journal())
        get()
        assert sent(server, mark) == [(command, [sid])]
        set_()
        mark = len(server.journal())
        assert get() == after
        assert sent(server, mark) == []
    stream.SourcePortSet(5000)
    mark = len(server.journal())
    assert stream.SourcePortGet() == 5000
    assert sent(server, mark) == []
    with pytest.raises(kestrix.KestrixAPIException) as raised:
        stream.TypeOfServiceSet(300)
    assert raised.value.getMessage() == "Invalid config: 300"
    assert stream.TypeOfServiceGet() == 0


def test_ports_and_durations_below_one_are_refused_with_nothing_sent(site):
    server, rallex = site()
    endpoint = rallex.DeviceGet("sender")
    stream = endpoint.TxStreamAdd()
    client = endpoint.ProtocolHttpClientAdd()
    trigger = endpoint.RxTriggerBasicAdd()
    latency = endpoint.RxLatencyBasicAdd()
    tracker = endpoint.RxLatencyDistributionAdd()
    calls = [lambda: stream.SourcePortSet(0), lambda: stream.DestinationPortSet(-1),
             lambda: client.LocalPortSet(0), lambda: client.RemotePortSet(-5),
             lambda: trigger.FilterUdpSourcePortSet(0), lambda: trigger.FilterUdpDestinationPortSet(-1),
             lambda: trigger.DurationSet(0), lambda: latency.FilterUdpSourcePortSet(-5),
             lambda: latency.DurationSet(0), lambda: tracker.FilterUdpDestinationPortSet(-5),
             lambda: tracker.DurationSet(-1)]
    mark = len(server.journal())
    for call in calls:
        with pytest.raises(RuntimeError) as raised:
            call()
        assert str(raised.value) == "Orvanta::Communication::InvalidConfig: InvalidConfig"
    assert sent(server, mark) == []


def test_http_client_getter_kinds_overloads_and_status_map(site):
    server, rallex = site({"replies": {"HTTP.Client.GetRequestStatus": [
        {"payload": {"INT32": [code]}, "once": True} for code in (100, 110, 120, 130, 140, 150, 160, 105)]}})
    client = rallex.DeviceGet("sender").ProtocolHttpClientAdd()
    client.LocalPortGet()
    cid = last_id(server, "HTTP.Client.GetLocalPort")
    mark = len(server.journal())
    client.LocalPortSet(40000)
    client.LocalPortGet()
    client.LocalPortGet()
    client.RemotePortSet(80)
    client.RemotePortGet()
    client.RemotePortGet()
    client.HttpMethodSet("put")
    client.HttpMethodSet(kx.HTTPRequestMethod_Put)
    client.LatencyEnable()
    client.LatencyEnable(False)
    client.RequestSizeSet(1000)
    assert (client.RequestSizeGet(), client.RequestDurationGet()) == (1000, 0)
    client.RequestDurationSet(3000000000)
    assert (client.RequestSizeGet(), client.RequestDurationGet()) == (0, 3000000000)
    assert sent(server, mark) == [
        ("HTTP.Client.SetLocalPort", [cid, 40000]), ("HTTP.Client.GetLocalPort", [cid]),
        ("HTTP.Client.GetLocalPort", [cid]), ("HTTP.Client.SetRemotePort", [cid, 80]),
        ("HTTP.Client.SetMethod", [cid, "PUT"]), ("HTTP.Client.SetMethod", [cid, "PUT"]),
        ("HTTP.Client.SetLatencyEnabled", [cid, 1]), ("HTTP.Client.SetLatencyEnabled", [cid, 0]),
        ("HTTP.Client.SetRequestSize", [cid, 1000]), ("HTTP.Client.SetRequestDuration", [cid, 3000000000])]
    with pytest.raises(TypeError) as raised:
        client.HttpMethodSet(1.5)
    assert str(raised.value) == (
        "Wrong number or type of arguments for overloaded function 'HTTPClientMobile_HttpMethodSet'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    API::HTTPClientMobile::HttpMethodSet(API::HTTPRequestMethod)\n"
        "    API::HTTPClientMobile::HttpMethodSet(std::string const &)\n")
    with pytest.raises(TypeError) as raised:
        kx.HTTPClientMobile_LatencyEnable(client, "yes")
    assert str(raised.value) == (
        "Wrong number or type of arguments for overloaded function 'HTTPClientMobile_LatencyEnable'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    API::HTTPClientMobile::LatencyEnable(bool)\n"
        "    API::HTTPClientMobile::LatencyEnable()\n")
    with pytest.raises(kestrix.KestrixAPIException) as raised:
        client.HttpMethodSet("patch")
    assert raised.value.getMessage() == "Failed to parse enum string: patch"
    assert client.HttpMethodGet() == kx.HTTPRequestMethod_Put
    statuses = [client.RequestStatusGet() for _ in range(7)]
    assert statuses == [kx.HTTPRequestStatus_Configuration, kx.HTTPRequestStatus_Scheduled,
                        kx.HTTPRequestStatus_Connecting, kx.HTTPRequestStatus_Running,
                        kx.HTTPRequestStatus_Finished, kx.HTTPRequestStatus_Stopped, kx.HTTPRequestStatus_Error]
    with pytest.raises(RuntimeError) as raised:
        client.RequestStatusGet()
    assert str(raised.value) == (
        "API::InvalidEnumException<Orvanta::Communication::HTTP::RequestStatus>: "
        "localhost\tInvalidEnumException\tOrvanta::Communication::HTTP::RequestStatus: 105")


def test_endpoint_snapshots_ask_for_their_counters_only(site):
    """No history is made or asked: a snapshot fetches its counters, a
    stream's refresh fetches them twice, and an endpoint snapshot without
    IntervalDuration leaves it unavailable, on a server without the history
    commands too."""
    # Kind, the id of its IntervalDuration counter, its fetch, a new owner,
    # whether its snapshot shows the interval (the distribution's does not).
    kinds = [("Stream", 170, "Stream.GetCounters", lambda e: e.TxStreamAdd(), True),
             ("Frame", 170, "Frame.GetCumulativeSnapshot", lambda e: e.TxStreamAdd().FrameAdd(), True),
             ("Latency.Basic", 220, "Latency.Basic.GetCounters", lambda e: e.RxLatencyBasicAdd(), True),
             ("Latency.Tracker", 290, "Latency.Tracker.GetCounters", lambda e: e.RxLatencyDistributionAdd(), False)]
    history_commands = [kind[0] + command for kind in kinds
                        for command in (".GetHistoryCounters", ".GetIntervalDuration")]
    server, rallex = site({"omit_counters": {kind[0]: [kind[1]] for kind in kinds},
                           "remove_commands": history_commands})
    endpoint = rallex.DeviceGet("sender")
    for prefix, _, fetch, add, shows_interval in kinds:
        owner = add(endpoint)
        mark = len(server.journal())
        snapshot = owner.ResultGet()
        oid = last_id(server, fetch)
        assert sent(server, mark) == [(fetch, [oid])], prefix
        assert snapshot.PacketCountGet() == 0, prefix
        if shows_interval:
            with pytest.raises(kestrix.DomainError) as raised:
                snapshot.IntervalDurationGet()
            assert str(raised.value) == "The counter IntervalDuration is unavailable", prefix
    stream = endpoint.TxStreamAdd()
    mark = len(server.journal())
    stream.Refresh()
    sid = last_id(server, "Stream.GetCounters")
    assert sent(server, mark) == [("Stream.GetCounters", [sid]), ("Stream.GetCounters", [sid])]


def test_texts_of_the_stream_setters_the_private_http_rows_and_the_rssi(site):
    server, rallex = site()
    stream = rallex.DeviceGet("sender").TxStreamAdd()
    for name in ("NumberOfFramesSet", "InterFrameGapSet", "InitialTimeToWaitSet"):
        with pytest.raises(TypeError) as raised:
            getattr(stream, name)("1")
        assert str(raised.value) == f"in method 'StreamMobile_{name}', argument 2 of type 'int64'"
    docs = {name: getattr(kx, "HTTPClientMobile_" + name).__doc__ for name in (
        "RequestStatusGet", "ErrorMessageGet", "HttpSessionInfoGet", "HttpSessionInfoDestroy", "LatencyEnable",
        "ResultGet", "ResultHistoryGet", "HistorySamplingIntervalDurationSet", "HistorySamplingIntervalDurationGet")}
    assert docs == {
        "RequestStatusGet": "\n\n:rtype: int\n:meta private:\n",
        "ErrorMessageGet": "\n\n:rtype: str\n:meta private:\n",
        "HttpSessionInfoGet": "\n\n:rtype: HTTPSessionInfo\n:meta private:\n",
        "HttpSessionInfoDestroy": "\n\n:rtype: None\n:meta private:\n",
        "LatencyEnable": "\n\n:param enable: True (the default when omitted) to measure the latency, False not to\n"
                         ":type enable: bool\n:rtype: None\n:meta private:\n",
        "ResultGet": "\n\n:rtype: HTTPResultSnapshot\n:meta private:\n",
        "ResultHistoryGet": "\n\n:rtype: HTTPResultHistory\n:meta private:\n",
        "HistorySamplingIntervalDurationSet": "\n\n:param duration: nanoseconds\n:type duration: int\n:rtype: None\n"
                                              ":meta private:\n",
        "HistorySamplingIntervalDurationGet": "\n\n:rtype: int\n:meta private:\n",
    }
    assert kx.NetworkInterface_WiFiRssiGet.__doc__ == (
        "\n\nReturns the Wi-Fi RSSI in dBm. Without a reading: -1 as the interface is first read, -127 once a "
        "later read updated it or when the server reports the older record.\n\nExample::\n\n"
        "    value = item.WiFiRssiGet()\n\n:rtype: int\n")


def test_receiver_filters_are_read_once_and_filter_texts_change_nothing(site):
    server, rallex = site()
    endpoint = rallex.DeviceGet("receiver")
    for add, prefix in ((endpoint.RxTriggerBasicAdd, "Trigger"), (endpoint.RxLatencyBasicAdd, "Latency.Basic"),
                        (endpoint.RxLatencyDistributionAdd, "Latency.Tracker")):
        receiver = add()
        receiver.DurationGet()
        rx = last_id(server, prefix + ".GetDuration")
        mark = len(server.journal())
        kx.Rx_FilterSet(receiver, "udp port 9")
        text = " ip src 0.0.0.0 && udp src 5000 && udp dst 5000"
        assert (kx.Rx_FilterGet(receiver), receiver.FilterGet()) == (text, text)
        assert sent(server, mark) == [(prefix + ".GetFilterSourceAddress", [rx]),
                                      (prefix + ".GetFilterSourceUdpPort", [rx]),
                                      (prefix + ".GetFilterDestinationUdpPort", [rx])]
        receiver.FilterSourceAddressSet("10.200.0.1")
        receiver.FilterUdpSourcePortSet(4000)
        mark = len(server.journal())
        assert receiver.FilterGet() == " ip src 10.200.0.1 && udp src 4000 && udp dst 5000"
        assert receiver.DurationGet() == 10000000000
        assert sent(server, mark) == []


def test_tag_operations_of_an_endpoint_latency_receiver(site):
    server, rallex = site()
    endpoint = rallex.DeviceGet("receiver")
    receiver = endpoint.RxLatencyDistributionAdd()
    tag = endpoint.TxStreamAdd().FrameAdd().FrameTagTimeGet()
    receiver.DurationGet()
    rx = last_id(server, "Latency.Tracker.GetDuration")
    mark = len(server.journal())
    rx_tag = kx.TaggedRx_FrameTagGet(receiver)
    rx_tag.PositionGet()
    rx_tag.PositionGet()
    kx.TaggedRx_FrameTagDefaultSet(receiver)
    assert sent(server, mark) == [("Latency.Tracker.GetTagPosition", [rx]), ("Latency.Tracker.GetTagPosition", [rx]),
                                  ("Latency.Tracker.SetDefaultTagFormat", [rx]),
                                  ("Latency.Tracker.SetDefaultTagMetrics", [rx]),
                                  ("Latency.Tracker.SetDefaultTagPosition", [rx])]
    mark = len(server.journal())
    kx.TaggedRx_FrameTagSet(receiver, tag)
    assert [c for c, _ in sent(server, mark)] == [
        "Frame.GetTagFormat", "Frame.GetTagMetrics", "Frame.GetTagPosition", "Latency.Tracker.GetTagFormat",
        "Latency.Tracker.SetTagMetrics", "Latency.Tracker.SetTagPosition"]


def test_a_stream_of_one_endpoint_is_counted_by_a_trigger_and_a_latency_receiver_on_another(root, site):
    server, rallex = site()
    sender = rallex.DeviceGet("sender")
    receiver = rallex.DeviceGet("receiver")
    stream = sender.TxStreamAdd()
    stream.FrameAdd().PayloadSet("ab" * 100)
    stream.NumberOfFramesSet(4)
    stream.InterFrameGapSet(1000000)
    stream.SourcePortSet(4000)
    stream.DestinationPortSet(6000)
    stream.DestinationAddressSet("10.0.2.20")  # the receiver's Wi-Fi address
    trigger = receiver.RxTriggerBasicAdd()
    tracker = receiver.RxLatencyDistributionAdd()
    for rx in (trigger, tracker):
        rx.FilterSourceAddressSet("10.0.1.20")  # the sender's
        rx.FilterUdpSourcePortSet(4000)
        rx.FilterUdpDestinationPortSet(6000)
    tracker.RangeSet(0, 10000000)
    both = kestrix.WirelessEndpointList()
    for endpoint in (sender, receiver):
        endpoint.Lock(True)
        both.append(endpoint)
    rallex.DevicesPrepare(both)
    rallex.DevicesStart(both)
    for _ in range(250):  # bounded wait for the four datagrams
        trigger.ResultGet().Refresh()
        if trigger.ResultGet().PacketCountGet() == 4:
            break
        time.sleep(0.02)
    first = tracker.ResultGet()
    second = tracker.ResultGet()
    with pytest.raises(ReferenceError):
        first.PacketCountGet()
    results = kestrix.AbstractRefreshableResultList()
    for result in (trigger.ResultGet(), second, stream.ResultGet()):
        results.append(result)
    root.ResultsRefresh(results)
    assert (trigger.ResultGet().PacketCountGet(), trigger.ResultGet().ByteCountGet()) == (4, 4 * 142)
    assert second.PacketCountGet() == 4
    # Latencies of 2.0, 2.1, 2.2 and 2.3 ms in buckets of 10 us.
    assert {i: n for i, n in enumerate(second.PacketCountBucketsGet()) if n} == {200: 1, 210: 1, 220: 1, 230: 1}
    assert stream.ResultGet().PacketCountGet() == 4
    snapshot = stream.ResultGet()
    stream.Refresh()
    with pytest.raises(ReferenceError):
        snapshot.PacketCountGet()
    assert stream.ResultGet().PacketCountGet() == 4


def reported(endpoint):
    """The IPv4 addresses the endpoint reports, by interface name."""
    return {i.NameGet(): list(i.IPv4Get()) for i in endpoint.DeviceInfoGet().NetworkInfoGet().InterfaceGet()}


def sender_stream(sender, address, frames):
    """A stream of `frames` datagrams of 142 bytes, 1 ms apart, from UDP port 4000 to `address` port 6000."""
    stream = sender.TxStreamAdd()
    stream.FrameAdd().PayloadSet("ab" * 100)
    stream.NumberOfFramesSet(frames)
    stream.InterFrameGapSet(1000000)
    stream.SourcePortSet(4000)
    stream.DestinationPortSet(6000)
    stream.DestinationAddressSet(address)
    return stream


def receiver_trigger(receiver, source):
    """A basic trigger counting what comes from `source` port 4000 to port 6000."""
    trigger = receiver.RxTriggerBasicAdd()
    trigger.FilterSourceAddressSet(source)
    trigger.FilterUdpSourcePortSet(4000)
    trigger.FilterUdpDestinationPortSet(6000)
    return trigger


def locked(*endpoints):
    listed = kestrix.WirelessEndpointList()
    for endpoint in endpoints:
        endpoint.Lock(True)
        listed.append(endpoint)
    return listed


def test_a_stream_to_an_address_another_endpoint_reports_is_counted_there(site):
    """Datagrams leave from the sender's reported (Wi-Fi) address and reach
    the endpoint that reports their destination, on either interface; an
    address nobody reports loses them."""
    server, rallex = site()
    sender, receiver = rallex.DeviceGet("sender"), rallex.DeviceGet("receiver")
    source = sender.DeviceInfoGet().NetworkInfoGet().IPv4Get()
    addresses = reported(receiver)
    assert (source, addresses) == ("10.0.1.20", {"lo": ["127.0.0.1"], "eth0": ["192.168.2.10"], "wlan0": ["10.0.2.20"]})
    streams = [sender_stream(sender, "10.0.2.20", 3), sender_stream(sender, "192.168.2.10", 2),
               sender_stream(sender, "10.200.0.2", 5)]
    counting = receiver_trigger(receiver, source)
    elsewhere = receiver_trigger(receiver, "10.200.0.1")
    both = locked(sender, receiver)
    rallex.DevicesPrepare(both)
    rallex.DevicesStart(both)
    for _ in range(250):  # bounded wait for the five datagrams
        counting.ResultGet().Refresh()
        if counting.ResultGet().PacketCountGet() == 5:
            break
        time.sleep(0.02)
    elsewhere.ResultGet().Refresh()
    assert [(t.ResultGet().PacketCountGet(), t.ResultGet().ByteCountGet()) for t in (counting, elsewhere)] == [
        (5, 5 * 142), (0, 0)]
    for stream in streams:
        stream.ResultGet().Refresh()
    assert [s.ResultGet().PacketCountGet() for s in streams] == [3, 2, 5]


def test_results_read_after_the_scenario_ended_are_what_it_did(site):
    """Nothing of the traffic is asked while the one-second scenarios run:
    the stream, the receiver's trigger and the HTTP request read afterwards
    report what happened."""
    server, rallex = site()
    sender, receiver = rallex.DeviceGet("sender"), rallex.DeviceGet("receiver")
    source = sender.DeviceInfoGet().NetworkInfoGet().IPv4Get()
    destination = receiver.DeviceInfoGet().NetworkInfoGet().IPv4Get()
    stream = sender_stream(sender, destination, 4)
    trigger = receiver_trigger(receiver, source)
    client = sender.ProtocolHttpClientAdd()
    client.RemoteAddressSet(destination)
    client.RequestSizeSet(250000)
    both = locked(sender, receiver)
    for endpoint in both:
        endpoint.ScenarioDurationSet(1000000000)
    rallex.DevicesPrepare(both)
    rallex.DevicesStart(both)
    mark = len(server.journal())
    for _ in range(500):  # bounded wait until both scenarios ended, asking the agents only
        if [e.StatusGet() for e in both] == [kestrix.DeviceStatus_Available] * 2:
            break
        time.sleep(0.01)
    assert {e["command"] for e in server.journal()[mark:]} == {"MobileDevice.StateGet"}
    assert [e.StatusGet() for e in both] == [kestrix.DeviceStatus_Available] * 2
    assert (stream.ResultGet().PacketCountGet(), trigger.ResultGet().PacketCountGet(), client.RequestStatusGet()) == (
        4, 4, kx.HTTPRequestStatus_Finished)
    result = client.ResultGet()
    result.Refresh()
    assert (result.RxByteCountHeaderGet(), result.RxByteCountPayloadGet(), result.TxByteCountHeaderGet(),
            result.TxByteCountPayloadGet()) == (180, 250000, 120, 0)


def test_an_endpoint_http_client_reads_its_session_results(site):
    server, rallex = site()
    endpoint = rallex.DeviceGet("sender")
    client = endpoint.ProtocolHttpClientAdd()
    client.RemoteAddressSet("10.200.0.2")
    client.HttpMethodSet("PUT")
    client.RequestSizeSet(250000)
    session = client.HttpSessionInfoGet()
    assert client.HttpSessionInfoGet().this == session.this
    endpoint.Lock(True)
    endpoint.Prepare()
    endpoint.Start()
    for _ in range(250):  # bounded wait for the request's end
        if client.RequestStatusGet() == kx.HTTPRequestStatus_Finished:
            break
        time.sleep(0.02)
    result = client.ResultGet()
    result.Refresh()
    assert (result.TxByteCountPayloadGet(), result.RxByteCountPayloadGet(), result.TxByteCountHeaderGet(),
            result.RxByteCountHeaderGet()) == (250000, 0, 120, 180)
    client.HttpSessionInfoDestroy()
    with pytest.raises(ReferenceError):
        session.RequestSizeGet()
    assert client.HttpSessionInfoGet().RequestSizeGet() == 250000


def test_removals_send_destroy_commands_in_release_order_and_release_the_handles(site):
    server, rallex = site()
    endpoint = rallex.DeviceGet("sender")
    stream = endpoint.TxStreamAdd()
    frames = [stream.FrameAdd() for _ in range(3)]
    other = endpoint.TxStreamAdd()
    stream.FrameDestroy(other.FrameAdd())
    stream.FrameDestroy(frames[1])
    server.wait_journal("Frame.Destroy")
    assert [f.this for f in stream.FrameGet()] == [frames[0].this, frames[2].this]
    with pytest.raises(TypeError) as raised:
        endpoint.TxStreamRemove(None)
    assert str(raised.value) == ("invalid null reference in method 'WirelessEndpoint_TxStreamRemove', "
                                 "argument 2 of type 'API::StreamMobile &'")
    mark = len(server.journal())
    endpoint.TxStreamRemove(stream)
    server.wait_journal("Stream.Destroy")
    assert [c for c, _ in sent(server, mark)] == ["Frame.Destroy", "Frame.Destroy", "Stream.Destroy"]
    with pytest.raises(ReferenceError):
        frames[0].PayloadGet()
    client = endpoint.ProtocolHttpClientAdd()
    client.HttpSessionInfoGet()
    trigger = endpoint.RxTriggerBasicAdd()
    endpoint.RxLatencyBasicAdd()
    endpoint.RxLatencyDistributionAdd()
    mark = len(server.journal())
    rallex.DeviceDestroy(endpoint)
    server.wait_journal("MobileDevice.Destroy")
    assert [c for c, _ in sent(server, mark)] == [
        "Frame.Destroy", "Stream.Destroy", "Latency.Tracker.Destroy", "Latency.Basic.Destroy", "Trigger.Destroy",
        "HTTP.Client.Destroy", "HTTP.SessionInfo.Destroy", "MobileDevice.Destroy"]
    for gone in (other, client, trigger):
        with pytest.raises(ReferenceError):
            kx.AbstractObject_DescriptionGet(gone)


@pytest.fixture
def world(root, testserver_factory):
    """One simulated world behind a rendezvous and a traffic listener: (rallex, server, world)."""
    ts = testserver_factory(ENDPOINTS, both=True)
    return root.RallexAdd("localhost", ts.port), root.ServerAdd(ts.host, ts.traffic_port), ts


def port_at(server, address):
    """A new port of `server` holding `address`."""
    port = server.PortCreate("trunk-1-1")
    port.Layer2EthIISet().MacSet("02:00:00:00:00:" + address.rpartition(".")[2])
    port.Layer3IPv4Set().IpSet(address)
    return port


def run_scenario(rallex, until, tries=250):
    """Starts the sender's scenario and waits (bounded) until `until()` holds."""
    sender = rallex.DeviceGet("sender")
    sender.Lock(True)
    sender.Prepare()
    sender.Start()
    for _ in range(tries):
        if until():
            return
        time.sleep(0.02)


def test_endpoint_datagrams_for_a_port_address_reach_the_port_receivers(world):
    rallex, server, _ = world
    port = port_at(server, "10.0.0.10")
    sender = rallex.DeviceGet("sender")
    for address, port_number, frames in (("10.0.0.10", 6000, 4), ("10.0.0.10", 7000, 2), ("10.0.0.99", 6000, 3)):
        stream = sender.TxStreamAdd()
        stream.FrameAdd().PayloadSet("ab" * 100)
        stream.NumberOfFramesSet(frames)
        stream.InterFrameGapSet(1000000)
        stream.SourcePortSet(4000)
        stream.DestinationPortSet(port_number)
        stream.DestinationAddressSet(address)
    # UDP (IPv4 protocol 17) from the sender's Wi-Fi address 10.0.1.20 port 4000 to 10.0.0.10 port 6000 (0x1770).
    filters = {"": 6, "ether[23] == 17 and ether[28] == 1 and ether[29] == 20 and ether[33] == 10": 6,
               "ether[34] == 0x0f and ether[35] == 0xa0 and ether[36] == 0x17 and ether[37] == 0x70": 4,
               "ether[37] == 0x71": 0, "len == 142": 6, "len != 142": 0}
    triggers = []
    for text in filters:
        trigger = port.RxTriggerBasicAdd()
        trigger.FilterSet(text)
        triggers.append(trigger)
    latency = port.RxLatencyBasicAdd()

    def counted():
        triggers[0].Refresh()
        return triggers[0].ResultGet().PacketCountGet() == 6
    run_scenario(rallex, counted)
    for trigger in triggers:
        trigger.Refresh()
    assert {text: (t.ResultGet().PacketCountGet(), t.ResultGet().ByteCountGet())
            for text, t in zip(filters, triggers)} == {text: (n, n * 142) for text, n in filters.items()}
    latency.Refresh()
    assert latency.ResultGet().PacketCountGet() == 6
    # The port does not run: its counters show what was delivered to it alone.
    received = port.ResultGet()
    received.Refresh()
    assert [(rx.PacketCountGet(), rx.ByteCountGet())
            for rx in (received.RxUnicastGet(), received.RxBroadcastGet())] == [(6, 6 * 142), (0, 0)]


def test_an_endpoint_http_client_is_served_by_the_http_server_of_a_port(world):
    rallex, server, _ = world
    web_port = port_at(server, "10.0.0.10")
    web = web_port.ProtocolHttpServerAdd()
    port_at(server, "10.0.0.11")  # no HTTP server there
    sender = rallex.DeviceGet("sender")
    served = sender.ProtocolHttpClientAdd()
    served.RemoteAddressSet("10.0.0.10")
    served.RequestSizeSet(250000)
    refused = sender.ProtocolHttpClientAdd()
    refused.RemoteAddressSet("10.0.0.11")
    refused.RequestSizeSet(250000)
    with pytest.raises(kestrix.KestrixAPIException) as raised:
        web.HttpSessionInfoGet(served.ServerClientIdGet())
    assert (type(raised.value).__name__, raised.value.getMessage()) == (
        "ConfigError", "Session is not available: client " + served.ServerClientIdGet())
    run_scenario(rallex, lambda: served.RequestStatusGet() == kx.HTTPRequestStatus_Finished)
    assert (served.RequestStatusGet(), refused.RequestStatusGet()) == (
        kx.HTTPRequestStatus_Finished, kx.HTTPRequestStatus_Error)
    info = web.HttpSessionInfoGet(served.ServerClientIdGet())
    assert (info.RoleGet(), info.RequestTypeGet(), info.RequestSizeGet(), info.RequestMethodGet()) == (
        kx.HTTPSessionInfo_Role_Server, kx.HTTPRequestType_Size, 250000, kx.HTTPRequestMethod_Get)
    mine, theirs = served.ResultGet(), web.ResultGet(served.ServerClientIdGet())
    mine.Refresh()
    assert [(s.RxByteCountHeaderGet(), s.RxByteCountPayloadGet(), s.TxByteCountHeaderGet(), s.TxByteCountPayloadGet())
            for s in (mine, theirs)] == [(180, 250000, 120, 0), (120, 0, 180, 250000)]
    with pytest.raises(kestrix.KestrixAPIException):
        web.HttpSessionInfoGet(refused.ServerClientIdGet())
    # The web port (not running) received the SYN, the ACK, the 120-byte request header in a frame of 174 bytes
    # and, once the close is over (4 ms after the end), the client's FIN and the last ACK: 60 bytes each.
    time.sleep(0.05)
    received = web_port.ResultGet().RxUnicastGet()
    assert (received.PacketCountGet(), received.ByteCountGet()) == (5, 4 * 60 + 174)


def test_an_endpoint_client_session_shows_no_status_and_has_no_tcp_connection(site):
    """Its description leaves out "Request.Status"; asking for the TCP
    connection beneath is refused as an unsupported config and sends
    nothing, each time."""
    server, rallex = site()
    session = rallex.DeviceGet("sender").ProtocolHttpClientAdd().HttpSessionInfoGet()
    text = session.DescriptionGet()  # refreshes the snapshot
    stamp = session.ResultGet().RefreshTimestampGet()
    assert text == (
        "HTTPSessionInfo: {\n  Request.Duration: 0.00ns\n  Request.Method: GET\n  Role: Client\n"
        "  HTTPResultSnapshot: {\n    Cumulative/Interval: Cumulative\n    Jitter: 0.00ns\n"
        "    Latency.Average: 0.00ns\n    Latency.Maximum: 0.00ns\n    Latency.Minimum: 0.00ns\n"
        f"    RefreshTimestamp: {stamp}\n    Rx.ByteCount.Header: 0 B\n    Rx.ByteCount.Payload: 0 B\n"
        "    Rx.ByteCount.Rate: (unknown)\n    Rx.ByteCount.Total: 0 B\n    Rx.Time.First: (unavailable)\n"
        "    Rx.Time.Last: (unavailable)\n    Tx.ByteCount.Header: 0 B\n    Tx.ByteCount.Payload: 0 B\n"
        "    Tx.ByteCount.Rate: (unknown)\n    Tx.ByteCount.Total: 0 B\n    Tx.Time.First: (unavailable)\n"
        "    Tx.Time.Last: (unavailable)\n  }\n}\n")
    mark = len(server.journal())
    for _ in range(2):
        with pytest.raises(kestrix.ConfigError) as raised:
            session.TcpSessionInfoGet()
        assert (type(raised.value), kx.KestrixAPIException_what(raised.value)) == (
            kestrix.ConfigError, "Unsupported config")
    assert sent(server, mark) == []


@pytest.mark.parametrize("value", [None, 1.5])
def test_a_method_that_is_neither_a_number_nor_a_text_is_refused_with_the_overloads(site, value):
    server, rallex = site()
    client = rallex.DeviceGet("sender").ProtocolHttpClientAdd()
    mark = len(server.journal())
    with pytest.raises(TypeError) as raised:
        kx.HTTPClientMobile_HttpMethodSet(client, value)
    assert str(raised.value) == (
        "Wrong number or type of arguments for overloaded function 'HTTPClientMobile_HttpMethodSet'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    API::HTTPClientMobile::HttpMethodSet(API::HTTPRequestMethod)\n"
        "    API::HTTPClientMobile::HttpMethodSet(std::string const &)\n")
    assert sent(server, mark) == []
