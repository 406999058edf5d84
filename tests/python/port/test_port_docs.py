"""What the documentation of the port's functions says each call sends,
held against the requests the simulated server receives: the commands a
text quotes are the ones sent, in order, and a text that says the call
sends nothing is right about it."""

from types import SimpleNamespace

import pytest

import _kestrix as kx
from conftest import commands_named, commands_sent, doc_journal_tests
from kestrixll import kestrix


@pytest.fixture
def world(root, testserver_factory):
    """A port with a layer 2 on a server that stacks VLAN tags."""
    ts = testserver_factory()
    server = root.ServerAdd(ts.host, ts.port)
    port = server.PortCreate("trunk-1-1")
    return SimpleNamespace(ts=ts, server=server, port=port, ethernet=port.Layer2EthIISet())


def tag(w):
    return w.port.Layer25VlanAdd()


def snapshot(w):
    return w.port.ResultGet()


def sample(w):
    return w.port.ResultHistoryGet().CumulativeLatestGet()


def ipv4(w):
    configuration = w.port.Layer3IPv4Set()
    configuration.IpSet("10.0.0.1")
    return configuration


def bare_port(w):
    return w.server.PortCreate("trunk-1-2")


def nothing(w):
    return None


def family(add, get, remove):
    """The rows of one of the port's child families."""
    return [
        ("KestrixPort_" + add, nothing, lambda w, _: getattr(w.port, add)()),
        ("KestrixPort_" + get, lambda w: getattr(w.port, add)(), lambda w, _: getattr(w.port, get)()),
        ("KestrixPort_" + remove, lambda w: getattr(w.port, add)(), lambda w, child: getattr(w.port, remove)(child)),
    ]


# (function, what to make before the call, the call given the world and
# what was made): the text quotes exactly the commands the call sends.
QUOTED = [
    ("KestrixPort_InterfaceSpeedGet", nothing, lambda w, _: w.port.InterfaceSpeedGet()),
    ("KestrixPort_InterfaceSwitchIdGet", nothing, lambda w, _: w.port.InterfaceSwitchIdGet()),
    ("KestrixPort_MDLSet", nothing, lambda w, _: w.port.MDLSet(1500)),
    ("KestrixPort_MDLGet", nothing, lambda w, _: w.port.MDLGet()),
    ("KestrixPort_MDLMaximumGet", nothing, lambda w, _: w.port.MDLMaximumGet()),
    ("KestrixPort_Layer3IPv4Set", nothing, lambda w, _: w.port.Layer3IPv4Set()),
    ("KestrixPort_Layer3IPv6Set", nothing, lambda w, _: w.port.Layer3IPv6Set()),
    ("KestrixPort_Start", nothing, lambda w, _: w.port.Start()),
    ("KestrixPort_Stop", nothing, lambda w, _: w.port.Stop()),
    ("KestrixPort_Layer25VlanAdd", nothing, lambda w, _: w.port.Layer25VlanAdd()),
    ("KestrixPort_Layer25PPPoEAdd", nothing, lambda w, _: w.port.Layer25PPPoEAdd()),
    ("KestrixPort_ResultGet", nothing, lambda w, _: w.port.ResultGet()),
    ("KestrixPort_ResultHistoryGet", nothing, lambda w, _: w.port.ResultHistoryGet()),
    ("KestrixPort_ResultClear", snapshot, lambda w, _: w.port.ResultClear()),
    ("EthernetConfiguration_MacSet", nothing, lambda w, _: w.ethernet.MacSet("00:11:22:33:44:55")),
    ("VLANTag_ProtocolIDGet", tag, lambda w, t: t.ProtocolIDGet()),
    ("VLANTag_ProtocolIDSet", tag, lambda w, t: t.ProtocolIDSet(0x88A8)),
    ("IPv4Configuration_NetmaskSet", ipv4, lambda w, c: c.NetmaskSet("255.255.255.0")),
    ("IPv4Configuration_NetmaskGet", ipv4, lambda w, c: c.NetmaskGet()),
    ("IPv4Configuration_ProtocolGratuitousArpReply", ipv4, lambda w, c: c.ProtocolGratuitousArpReply()),
]
for names in (("ProtocolHttpServerAdd", "ProtocolHttpServerGet", "ProtocolHttpServerRemove"),
              ("ProtocolHttpClientAdd", "ProtocolHttpClientGet", "ProtocolHttpClientRemove"),
              ("ProtocolHttpMultiClientAdd", "ProtocolHttpMultiClientGet", "ProtocolHttpMultiClientRemove"),
              ("ProtocolHttpMultiServerAdd", "ProtocolHttpMultiServerGet", "ProtocolHttpMultiServerRemove"),
              ("TxStreamAdd", "TxStreamGet", "TxStreamRemove"),
              ("RxOutOfSequenceBasicAdd", "RxOutOfSequenceBasicGet", "RxOutOfSequenceBasicRemove"),
              ("RxTriggerBasicAdd", "RxTriggerBasicGet", "RxTriggerBasicRemove"),
              ("RxTriggerSizeDistributionAdd", "RxTriggerSizeDistributionGet", "RxTriggerSizeDistributionRemove"),
              ("RxLatencyBasicAdd", "RxLatencyBasicGet", "RxLatencyBasicRemove"),
              ("RxLatencyDistributionAdd", "RxLatencyDistributionGet", "RxLatencyDistributionRemove"),
              ("RxCaptureBasicAdd", "RxCaptureBasicGet", "RxCaptureBasicRemove")):
    add, get, remove = family(*names)
    QUOTED += [add, remove]

# The calls whose text says that they send nothing.
SILENT = [
    ("KestrixPort_InterfaceNameGet", nothing, lambda w, _: w.port.InterfaceNameGet()),
    ("KestrixPort_Layer2EthIISet", bare_port, lambda w, p: p.Layer2EthIISet()),
    ("KestrixPort_Layer2EthIIGet", nothing, lambda w, _: w.port.Layer2EthIIGet()),
    ("KestrixPort_Layer3IPv4Get", ipv4, lambda w, _: w.port.Layer3IPv4Get()),
    ("KestrixPort_Layer3IPv6Get", ipv4, lambda w, _: w.port.Layer3IPv6Get()),
    ("KestrixPort_Layer25VlanGet", tag, lambda w, _: w.port.Layer25VlanGet()),
    ("KestrixPort_Layer25PPPoEGet", lambda w: w.port.Layer25PPPoEAdd(), lambda w, _: w.port.Layer25PPPoEGet()),
    ("EthernetConfiguration_MacGet", nothing, lambda w, _: w.ethernet.MacGet()),
    ("EthernetConfiguration_TypeSet", nothing, lambda w, _: w.ethernet.TypeSet(kestrix.EthernetEncoding_SNAP)),
    ("EthernetConfiguration_TypeGet", nothing, lambda w, _: w.ethernet.TypeGet()),
    ("EthernetConfiguration_IsValidMacAddress", nothing,
     lambda w, _: kestrix.EthernetConfiguration.IsValidMacAddress("00:11:22:33:44:55")),
    ("KestrixPortResultSnapshot_IntervalDurationGet", snapshot, lambda w, s: s.IntervalDurationGet()),
    ("KestrixPortResultSnapshot_TimestampGet", snapshot, lambda w, s: s.TimestampGet()),
    ("KestrixPortResultSnapshot_RxAllGet", snapshot, lambda w, s: s.RxAllGet()),
    ("KestrixPortResultSnapshot_RxBroadcastGet", snapshot, lambda w, s: s.RxBroadcastGet()),
    ("KestrixPortResultSnapshot_RxUnicastGet", snapshot, lambda w, s: s.RxUnicastGet()),
    ("KestrixPortResultSnapshot_Clear", snapshot, lambda w, s: s.Clear()),
    ("KestrixPortResultData_IntervalDurationGet", sample, lambda w, s: s.IntervalDurationGet()),
    ("KestrixPortResultData_TimestampGet", sample, lambda w, s: s.TimestampGet()),
    ("KestrixPortResultData_RxAllGet", sample, lambda w, s: s.RxAllGet()),
    ("KestrixPortResultData_RxBroadcastGet", sample, lambda w, s: s.RxBroadcastGet()),
    ("KestrixPortResultData_RxUnicastGet", sample, lambda w, s: s.RxUnicastGet()),
    ("KestrixPortResultRxData_PacketCountGet", snapshot, lambda w, s: s.RxAllGet().PacketCountGet()),
    ("KestrixPortResultRxData_ByteCountWithCRCGet", snapshot, lambda w, s: s.RxAllGet().ByteCountWithCRCGet()),
]
for names in (("ProtocolHttpServerAdd", "ProtocolHttpServerGet", "ProtocolHttpServerRemove"),
              ("TxStreamAdd", "TxStreamGet", "TxStreamRemove"),
              ("RxTriggerBasicAdd", "RxTriggerBasicGet", "RxTriggerBasicRemove"),
              ("RxCaptureBasicAdd", "RxCaptureBasicGet", "RxCaptureBasicRemove"),
              ("ProtocolHttpMultiClientAdd", "ProtocolHttpMultiClientGet", "ProtocolHttpMultiClientRemove")):
    SILENT.append(family(*names)[1])

# The VLAN tag's reads and writes name both command forms; the server of
# the world stacks tags and so receives one of them.
EITHER = [
    ("VLANTag_IDGet", tag, lambda w, t: t.IDGet()),
    ("VLANTag_IDSet", tag, lambda w, t: t.IDSet(100)),
    ("VLANTag_PriorityGet", tag, lambda w, t: t.PriorityGet()),
    ("VLANTag_PrioritySet", tag, lambda w, t: t.PrioritySet(5)),
    ("VLANTag_DropEligibleGet", tag, lambda w, t: t.DropEligibleGet()),
    ("VLANTag_DropEligibleSet", tag, lambda w, t: t.DropEligibleSet(True)),
]


def sent_by(w, prepare, call):
    made = prepare(w)
    return commands_sent(w.ts, lambda: call(w, made), w.port.MDLGet, "Port.GetMDL")


test_the_text_quotes_the_commands_sent, test_a_call_said_to_send_nothing_sends_nothing = doc_journal_tests(
    QUOTED, SILENT, sent_by)


@pytest.mark.parametrize("function, prepare, call", EITHER, ids=[row[0] for row in EITHER])
def test_the_vlan_tag_sends_one_of_the_commands_quoted(world, function, prepare, call):
    named = commands_named(getattr(kx, function).__doc__)
    sent = sent_by(world, prepare, call)
    assert len(named) == 2 and len(sent) == 1 and sent[0] in named and sent[0].endswith("ByIndex")
