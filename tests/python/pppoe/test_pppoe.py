"""PPPoE clients on a port from a script, against the simulated server, and
the server errors of the PPPoE, HTTP and TCP areas as a script receives
them."""

import pytest

import _kestrix as kx
from kestrixll import kestrix


@pytest.fixture
def port(root, testserver_factory):
    def make(scenario=None):
        ts = testserver_factory(scenario)
        server = root.ServerAdd(ts.host, ts.port)
        return server.PortCreate("trunk-1-1"), ts

    return make


def commands(ts, start=0):
    return [entry["command"] for entry in ts.journal()[start:]]


def test_without_a_layer_2_nothing_is_created_nor_sent(port):
    p, ts = port()
    start = len(ts.journal())
    with pytest.raises(kestrix.ConfigError) as error:
        p.Layer25PPPoEAdd()
    assert type(error.value) is kestrix.ConfigError
    assert str(error.value) == "Layer 2 not set"
    assert len(p.Layer25PPPoEGet()) == 0
    p.MDLGet()  # answered after anything sent before it
    assert commands(ts, start) == ["Port.GetMDL"]


def test_add_get_remove_send_only_the_creates(port):
    p, ts = port()
    p.Layer2EthIISet()
    start = len(ts.journal())
    a, b = p.Layer25PPPoEAdd(), p.Layer25PPPoEAdd()
    assert type(a) is kestrix.PPPoEClient and isinstance(a, kestrix.Layer25Configuration)
    assert not a.this.own()
    listed = p.Layer25PPPoEGet()
    assert type(listed).__name__ == "Layer25PPPoEList"
    assert [x.this for x in listed] == [a.this, b.this]

    p.Layer25PPPoERemove(a)
    assert [x.this for x in p.Layer25PPPoEGet()] == [b.this]
    with pytest.raises(ReferenceError):
        a.DescriptionGet()
    p.ServerGet().PortDestroy(p)
    ts.wait_journal("Port.Destroy")
    assert commands(ts, start) == ["PPPoE.Client.Create", "PPPoE.Client.Create", "Port.Destroy"]


def test_each_client_holds_its_ppp_protocol(port):
    p, _ = port()
    p.Layer2EthIISet()
    client = p.Layer25PPPoEAdd()
    assert client.DescriptionGet() == "PPPoEClient: {\n  PPPProtocol: {\n  }\n}\n"


# (server error, class the script receives, message with the information "m")
AREA_ERRORS = [
    ("TCPAlreadyConnected", kestrix.TCPAlreadyConnected, "TCP connection already exists. Info: m"),
    ("TCPConnectionRefused", kestrix.TCPConnectionRefused, "TCP connection refused. Info: m"),
    ("TCPConnectionTimeout", kestrix.TCPConnectionTimeout, "TCP connection attempt timed out. Info: m"),
    ("TCPConnectionResetByPeer", kestrix.TCPConnectionResetByPeer, "TCP connection was reset by peer. Info: m"),
    ("TCPConnectionAborted", kestrix.TCPConnectionAborted, "TCP connection was aborted. Info: m"),
    ("HTTPRestartNotAllowed", kestrix.ConfigError, "HTTP restart is not allowed. Info: m"),
    ("InvalidCongestionAvoider", kestrix.ConfigError, "Invalid TCP congestion avoidance algorithm: m"),
    ("PPPoEDiscoveryTimeout", kestrix.InitializationError, "PPPoE discovery timed out. Info: m"),
    ("PPPoEServiceNameError", kestrix.ConfigError, "PPPoE service name error: m"),
]


def test_server_errors_of_these_areas_arrive_as_their_classes(port):
    replies = [{"error": name, "message": "m", "once": True} for name, _, _ in AREA_ERRORS]
    p, ts = port({"replies": {"PPPoE.Client.Create": replies}})
    p.Layer2EthIISet()
    received = []
    for _ in AREA_ERRORS:
        with pytest.raises(kestrix.KestrixAPIException) as error:
            p.Layer25PPPoEAdd()
        received.append((type(error.value), str(error.value), error.value.getInfo()))
    assert received == [(cls, message, "m") for _, cls, message in AREA_ERRORS]
    assert len(p.Layer25PPPoEGet()) == 0
    p.Layer25PPPoEAdd()
    assert len(p.Layer25PPPoEGet()) == 1
    assert len(ts.journal("PPPoE.Client.Create")) == len(AREA_ERRORS) + 1


def test_status_texts():
    texts = {value: kx.ConvertPPPoEStatusToString(value) for value in range(5)}
    assert texts == {kx.PPPoEStatus_Initial: "Initial", kx.PPPoEStatus_Discovering: "Discovering",
                     kx.PPPoEStatus_Requesting: "Requesting", kx.PPPoEStatus_SessionActive: "SessionActive",
                     kx.PPPoEStatus_Terminated: "Terminated"}
    for bad in (-1, 5):
        with pytest.raises(RuntimeError) as error:
            kx.ConvertPPPoEStatusToString(bad)
        assert str(error.value) == (f"API::InvalidEnumException<API::PPPoEStatus>: localhost\tInvalidEnumException\t"
                                    f"API::PPPoEStatus: {bad}")


def test_documentation_of_the_port_functions():
    assert kx.KestrixPort_Layer25PPPoEAdd.__doc__ == (
        "\n\nAdds a PPPoE client on top of the port's stack; needs a layer 2.\n"
        "A layer-2.5 configuration, once added, is not removed.\n\n"
        "Sends \"PPPoE.Client.Create\" and waits for the server's reply.\n\n"
        "Example::\n\n    client = port.Layer25PPPoEAdd()\n\n:rtype: PPPoEClient\n"
        ":raises ConfigError: when the port has no layer 2 (nothing is sent)\n"
        ":raises KestrixServerUnreachable: when the connection to the server has ended\n"
    )
    assert kx.KestrixPort_Layer25PPPoERemove.__doc__ == ":meta private:"
    assert kx.KestrixPort_Layer25PPPoEGet.__doc__ == (
        "\n\nReturns the port's PPPoE clients, the bottom of the stack first, as a new list; sends nothing.\n\n"
        "Example::\n\n    clients = port.Layer25PPPoEGet()\n\n:rtype: Layer25PPPoEList\n"
    )
