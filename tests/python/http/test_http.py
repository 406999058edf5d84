"""HTTP clients and servers from a script against the simulated server:
sessions between two ports by each method and request kind, started by a
schedule group, by the page-request schedule and by that schedule in a
group; the status polled to Finished; the message of a refused connection;
the settings cache; what creating and destroying send, in order; and
clients that leave their groups with their port."""

import time

import pytest

import _kestrix as kx
from kestrixll import kestrix


def text(node):
    (kind, items), = node.items()
    if kind == "LIST":
        return [text(child) for child in items]
    return items[0] if len(items) == 1 else items


def sent(ts, mark):
    return [(e["command"], [text(n) for n in e["args"]["LIST"]]) for e in ts.journal()[mark:]]


def rid(client):
    """The client's remote id, as the simulated server gives it for its client id."""
    return int(client.ClientIdGet())


@pytest.fixture
def site(root, testserver_factory):
    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)
    macs = iter("02:00:00:00:01:%02x" % n for n in range(1, 200))

    def port():
        p = server.PortCreate("trunk-1-1")
        p.Layer2EthIISet().MacSet(next(macs))
        return p

    return root, ts, port


def web_server(port, address="10.0.0.10"):
    p = port()
    p.Layer3IPv4Set().IpSet(address)
    return p.ProtocolHttpServerAdd()


def settled(client, passing=(kx.HTTPRequestStatus_Scheduled, kx.HTTPRequestStatus_Running)):
    status = client.RequestStatusGet()
    for _ in range(500):
        if status not in passing:
            break
        time.sleep(0.01)
        status = client.RequestStatusGet()
    return kx.ConvertHTTPRequestStatusToString(status)


METHODS = ["OPTIONS", "GET", "HEAD", "POST", "PUT", "DELETE", "TRACE"]
STARTS = ["group", "schedule", "schedule in group"]


@pytest.mark.parametrize("method", METHODS)
def test_requests_run_to_finished_however_they_are_started(site, method):
    root, ts, port = site
    web_server(port)
    client_port = port()
    for n, start in enumerate(STARTS):
        client = client_port.ProtocolHttpClientAdd()
        client.RemoteAddressSet("10.0.0.10")
        client.HttpMethodSet(method.lower())
        assert kx.ConvertHTTPRequestMethodToString(client.HttpMethodGet()) == method
        if n % 2 == 0:
            client.RequestSizeSet(4000)
            client.RequestRateLimitSet(200000)
        else:
            client.RequestDurationSet(20_000_000)
        assert client.RequestStatusGet() == kx.HTTPRequestStatus_Configuration
        group = root.ScheduleGroupCreate()
        if start == "group":
            group.MembersAdd(client)
        else:
            client.RequestStartTypeSet(kx.HTTPClient_RequestStartType_Scheduled)
            (schedule,) = client.ScheduleGet()
            if start == "schedule":
                schedule.Prepare()
                schedule.Start()
            else:
                group.MembersAdd(schedule)
        if start != "schedule":
            group.Prepare()
            group.Start()
        assert settled(client) == "Finished", start
        assert client.ErrorMessageGet() == ""
        assert client.ServerClientIdGet() == client.ServerIdGet() + "/" + client.ClientIdGet()
        client_port.ProtocolHttpClientRemove(client)


def test_a_refused_connection_ends_in_error_with_its_message(site):
    root, ts, port = site
    web_server(port)
    client = port().ProtocolHttpClientAdd()
    client.RemoteAddressSet("10.0.0.99")
    group = root.ScheduleGroupCreate()
    group.MembersAdd(client)
    group.Prepare()
    group.Start()
    assert settled(client, passing=(kx.HTTPRequestStatus_Scheduled,)) == "Error"
    assert client.ErrorMessageGet() == "TCP connection refused. Info: 10.0.0.99 port 80"
    assert client.ServerIdGet() == ""


def test_settings_are_cached_only_once_the_server_accepted_them(site):
    root, ts, port = site
    client = port().ProtocolHttpClientAdd()
    client.RequestSizeSet(5000)
    client.RemotePortSet(8080)
    client.TypeOfServiceSet(16)
    client.CaptureEnable(True)
    assert (client.RequestSizeGet(), client.RequestDurationGet()) == (5000, 0)
    assert client.IsCaptureEnabled() is True
    refused = [
        (lambda: client.RequestSizeSet(-1), "Invalid request size. Minimum request size is -1."),
        (lambda: client.RemotePortSet(70000), "Invalid port number 70000"),
        (lambda: client.TypeOfServiceSet(300), "Invalid config: 300"),
        (lambda: client.RemoteAddressSet("host"), "Bad IP address: host"),
        (lambda: client.HttpMethodSet(kx.HTTPRequestMethod_Undefined), "Invalid config: method UNDEFINED"),
    ]
    for call, message in refused:
        with pytest.raises(kestrix.ConfigError) as raised:
            call()
        assert raised.value.getMessage() == message
    assert (client.RequestSizeGet(), client.RemotePortGet(), client.TypeOfServiceGet()) == (5000, 8080, 16)
    assert kx.ConvertHTTPRequestMethodToString(client.HttpMethodGet()) == "GET"
    assert client.IsCaptureEnabled() is True


def test_method_and_latency_forms_and_what_the_client_refuses_before_sending(site):
    root, ts, port = site
    client = port().ProtocolHttpClientAdd()
    me = rid(client)
    mark = len(ts.journal())
    client.HttpMethodSet(kx.HTTPRequestMethod_Put)
    client.HttpMethodSet("Head")
    client.LatencyEnable()
    client.LatencyEnable(False)
    assert sent(ts, mark) == [("HTTP.Client.SetMethod", [me, "PUT"]), ("HTTP.Client.SetMethod", [me, "HEAD"]),
                              ("HTTP.Client.SetLatencyEnabled", [me, 1]),
                              ("HTTP.Client.SetLatencyEnabled", [me, 0])]
    mark = len(ts.journal())
    for value in (1.5, None):  # no overload takes either
        with pytest.raises(TypeError) as raised:
            client.HttpMethodSet(value)
        assert str(raised.value) == (
            "Wrong number or type of arguments for overloaded function 'HTTPClient_HttpMethodSet'.\n"
            "  Possible C/C++ prototypes are:\n"
            "    API::HTTPClient::HttpMethodSet(API::HTTPRequestMethod)\n"
            "    API::HTTPClient::HttpMethodSet(std::string const &)\n")
    with pytest.raises(TypeError) as raised:
        kx.HTTPClient_LatencyEnable(client, "yes")
    assert str(raised.value) == (
        "Wrong number or type of arguments for overloaded function 'HTTPClient_LatencyEnable'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    API::HTTPClient::LatencyEnable(bool)\n"
        "    API::HTTPClient::LatencyEnable()\n")
    with pytest.raises(kestrix.KestrixAPIException) as raised:
        client.HttpMethodSet("FETCH")
    assert raised.value.getMessage() == "Failed to parse enum string: FETCH"
    for call, value in ((lambda: client.LocalPortSet(0), 0), (lambda: client.RemotePortSet(-1), -1)):
        with pytest.raises(kestrix.ConfigError) as raised:
            call()
        assert kx.KestrixAPIException_what(raised.value) == f"Invalid config: {value}"
    refused = [
        (lambda: client.HttpMethodSet(8), "API::InvalidEnumException<API::HTTPRequestMethod>: "
                                          "localhost\tInvalidEnumException\tAPI::HTTPRequestMethod: 8"),
    ]
    for call, message in refused:
        with pytest.raises(RuntimeError) as raised:
            call()
        assert str(raised.value) == message
    assert sent(ts, mark) == []


def test_create_and_destroy_send_their_commands_in_release_order(site):
    root, ts, port = site
    p = port()
    mark = len(ts.journal())
    p.ProtocolHttpServerAdd()
    first = p.ProtocolHttpClientAdd()
    second = p.ProtocolHttpClientAdd()
    second.RequestStartTypeSet(kx.HTTPClient_RequestStartType_Scheduled)
    first_id, second_id = rid(first), rid(second)
    creates = sent(ts, mark)
    pid = creates[0][1][0]
    assert creates == [("HTTP.Server.Create", [pid]), ("HTTP.Client.Create", [pid]), ("HTTP.Client.Create", [pid]),
                       ("HTTP.Client.CreatePageRequestSchedule", [second_id]),
                       ("HTTP.Client.GetClientId", [first_id]), ("HTTP.Client.GetClientId", [second_id])]
    assert [x.this for x in p.ProtocolHttpClientGet()] == [first.this, second.this]
    mark = len(ts.journal())
    p.ProtocolHttpClientRemove(first)
    ts.wait_journal("HTTP.Client.Destroy")
    p.ServerGet().PortDestroy(p)
    ts.wait_journal("Port.Destroy")
    destroys = sent(ts, mark)
    assert [c for c, _ in destroys] == ["HTTP.Client.Destroy", "Schedule.Destroy", "HTTP.Client.Destroy",
                                        "HTTP.Server.Destroy", "Port.Destroy"]
    assert [destroys[0][1], destroys[2][1], destroys[4][1]] == [[first_id], [second_id], [pid]]


def test_a_client_leaving_its_port_leaves_every_group_that_listed_it(site):
    root, ts, port = site
    p = port()
    kept = p.ProtocolHttpClientAdd()
    removed = p.ProtocolHttpClientAdd()
    gone = port()
    with_port = gone.ProtocolHttpClientAdd()
    kept_id = rid(kept)
    groups = [root.ScheduleGroupCreate(), root.ScheduleGroupCreate()]
    for g in groups:
        for member in (kept, removed, with_port):
            g.MembersAdd(member)
    removed.SetScheduleGroup(groups[0])
    p.ProtocolHttpClientRemove(removed)
    gone.ServerGet().PortDestroy(gone)
    ts.wait_journal("Port.Destroy")
    for g in groups:
        assert [m.this for m in g.MembersGet()] == [kept.this]
        assert g.DescriptionGet() == "ScheduleGroup: {\n  Number of members: 1\n  Status: configure\n}\n"
        mark = len(ts.journal())
        g.Prepare()
        g.Start()
        assert sent(ts, mark) == [("ScheduleGroup.Prepare", [kept_id]), ("ScheduleGroup.Start", [kept_id])]
