"""The simulated server seen through a raw socket: frames and PbMessage
bodies are built and read here by hand, independently of the library."""

import socket
import struct
import zlib


TRAFFIC_COMMANDS = [
    "Interface.GetSpeed",
    "Interface.GetSwitchId",
    "RPC.Server.GetCommands",
    "Server.GetCurrentTimestamp",
    "Server.GetInterfaces",
    "Server.GetMachineId",
    "Server.GetSeries",
    "Server.GetServiceID",
    "Server.GetServiceType",
    "Server.GetType",
    "Server.GetUsers",
    "Server.GetVersion",
    "Server.StartPorts",
    "Server.StopPorts",
]

PORT_COMMANDS = [
    "Port.CapabilitiesGet", "Port.Create", "Port.Destroy", "Port.GetMDL", "Port.GetMaximumMDL", "Port.SetMAC",
    "Port.SetMDL", "Port.Start", "Port.Stop", "VLAN.AddVLANTag", "VLAN.GetCount", "VLAN.GetDropEligible",
    "VLAN.GetDropEligibleByIndex", "VLAN.GetId", "VLAN.GetIdByIndex", "VLAN.GetPriority", "VLAN.GetPriorityByIndex",
    "VLAN.GetProtocolIdByIndex", "VLAN.SetDropEligible", "VLAN.SetDropEligibleByIndex", "VLAN.SetId",
    "VLAN.SetIdByIndex", "VLAN.SetPriority", "VLAN.SetPriorityByIndex", "VLAN.SetProtocolIdByIndex",
]

SCHEDULE_COMMANDS = [
    "HTTP.Client.Create", "HTTP.Client.CreatePageRequestSchedule", "HTTP.Client.Destroy", "HTTP.Server.Create",
    "HTTP.Server.Destroy", "PPPoE.Client.Create", "Schedule.Destroy", "Schedule.Prepare",
    "Schedule.SetInitialTimeToWait", "Schedule.Start", "Schedule.Stop", "ScheduleGroup.Prepare",
    "ScheduleGroup.Start", "ScheduleGroup.Stop",
]

COUNTER_COMMANDS = [
    "Port.GetCounters", "Port.GetCounters/Batch", "Port.GetHistoryCounters", "Port.GetHistoryCounters/Batch",
    "Port.GetIntervalCount", "Port.GetIntervalDuration", "Port.ResetCounters", "Port.SetIntervalCount",
    "Port.SetIntervalDuration",
]

OUT_OF_SEQUENCE_COMMANDS = [
    "OutOfSequence.ClearCounters", "OutOfSequence.Create", "OutOfSequence.Destroy", "OutOfSequence.GetCounters",
    "OutOfSequence.GetCounters/Batch", "OutOfSequence.GetHistoryCounters", "OutOfSequence.GetHistoryCounters/Batch",
    "OutOfSequence.GetIntervalBufferLength", "OutOfSequence.GetIntervalDuration", "OutOfSequence.GetTagFormat",
    "OutOfSequence.GetTagMetrics", "OutOfSequence.GetTagPosition", "OutOfSequence.SetDefaultTagFormat",
    "OutOfSequence.SetDefaultTagMetrics", "OutOfSequence.SetDefaultTagPosition", "OutOfSequence.SetFilter",
    "OutOfSequence.SetIntervalBufferLength", "OutOfSequence.SetIntervalDuration", "OutOfSequence.SetTagFormat",
    "OutOfSequence.SetTagMetrics", "OutOfSequence.SetTagPosition",
]

STREAM_COMMANDS = [
    "Frame.ClearCounters", "Frame.Create", "Frame.Destroy", "Frame.EnableTag", "Frame.GetCumulativeSnapshot",
    "Frame.GetCumulativeSnapshot/Batch", "Frame.GetFrameSizeModifierResult",
    "Frame.GetFrameSizeModifierResult/Batch", "Frame.GetHistoryCounters", "Frame.GetHistoryCounters/Batch",
    "Frame.GetIntervalBufferLength", "Frame.GetIntervalDuration", "Frame.GetL3AutoChecksumEnabled",
    "Frame.GetL3AutoLengthEnabled", "Frame.GetL4AutoChecksumEnabled", "Frame.GetL4AutoLengthEnabled",
    "Frame.GetTagFormat", "Frame.GetTagMetrics", "Frame.GetTagPosition", "Frame.SetAutomaticTagPosition",
    "Frame.SetBytes", "Frame.SetGrowingSizeModifier", "Frame.SetIntervalBufferLength", "Frame.SetIntervalDuration",
    "Frame.SetL3AutoChecksumEnabled", "Frame.SetL3AutoLengthEnabled", "Frame.SetL4AutoChecksumEnabled",
    "Frame.SetL4AutoLengthEnabled", "Frame.SetRandomSizeModifier", "Frame.SetTagPosition",
    "FrameModifier.AddIncrementalFieldModifier", "FrameModifier.AddRandomFieldModifier",
    "FrameModifier.DestroyFieldModifier", "FrameModifier.GetFieldModifierInitialValue",
    "FrameModifier.GetFieldModifierLength", "FrameModifier.GetFieldModifierMaximumValue",
    "FrameModifier.GetFieldModifierMinimumValue", "FrameModifier.GetFieldModifierOffset",
    "FrameModifier.GetFieldModifierValueStep", "FrameModifier.SetFieldModifierInitialValue",
    "FrameModifier.SetFieldModifierLength", "FrameModifier.SetFieldModifierMaximumValue",
    "FrameModifier.SetFieldModifierMinimumValue", "FrameModifier.SetFieldModifierOffset",
    "FrameModifier.SetFieldModifierValueStep", "Stream.ClearCounters", "Stream.Create", "Stream.Destroy",
    "Stream.GetCounters", "Stream.GetCounters/Batch", "Stream.GetHistoryCounters",
    "Stream.GetHistoryCounters/Batch", "Stream.GetIntervalBufferLength", "Stream.GetIntervalDuration",
    "Stream.GetRuntimeStatus", "Stream.GetRuntimeStatus/Batch", "Stream.SetInitialTimeToWait",
    "Stream.SetInterFrameGap", "Stream.SetIntervalBufferLength", "Stream.SetIntervalDuration",
    "Stream.SetMultipleBurstModifier", "Stream.SetNormalDistributionModifier", "Stream.SetNumberOfFrames",
    "Stream.Start", "Stream.Stop",
]

LATENCY_COMMANDS = [
    "Latency.Basic.ClearCounters", "Latency.Basic.Create", "Latency.Basic.Destroy", "Latency.Basic.GetCounters",
    "Latency.Basic.GetCounters/Batch", "Latency.Basic.GetHistoryCounters",
    "Latency.Basic.GetHistoryCounters/Batch", "Latency.Basic.GetIntervalBufferLength",
    "Latency.Basic.GetIntervalDuration", "Latency.Basic.GetTagFormat", "Latency.Basic.GetTagMetrics",
    "Latency.Basic.GetTagPosition", "Latency.Basic.SetDefaultTagFormat", "Latency.Basic.SetDefaultTagMetrics",
    "Latency.Basic.SetDefaultTagPosition", "Latency.Basic.SetFilter", "Latency.Basic.SetIntervalBufferLength",
    "Latency.Basic.SetIntervalDuration", "Latency.Basic.SetTagFormat", "Latency.Basic.SetTagMetrics",
    "Latency.Basic.SetTagPosition", "Latency.Tracker.Create", "Latency.Tracker.Destroy",
    "Latency.Tracker.GetBucketCount", "Latency.Tracker.GetBucketWidth", "Latency.Tracker.GetCounters",
    "Latency.Tracker.GetCounters/Batch", "Latency.Tracker.GetHistoryCounters",
    "Latency.Tracker.GetHistoryCounters/Batch", "Latency.Tracker.GetIntervalBufferLength",
    "Latency.Tracker.GetIntervalDuration", "Latency.Tracker.GetRange", "Latency.Tracker.GetTagFormat",
    "Latency.Tracker.GetTagMetrics", "Latency.Tracker.GetTagPosition", "Latency.Tracker.Reset",
    "Latency.Tracker.SetDefaultTagFormat", "Latency.Tracker.SetDefaultTagMetrics",
    "Latency.Tracker.SetDefaultTagPosition", "Latency.Tracker.SetFilter",
    "Latency.Tracker.SetIntervalBufferLength", "Latency.Tracker.SetIntervalDuration", "Latency.Tracker.SetRange",
    "Latency.Tracker.SetTagFormat", "Latency.Tracker.SetTagMetrics", "Latency.Tracker.SetTagPosition",
]

LAYER3_COMMANDS = [
    "DHCPv4.Create", "DHCPv6.Create", "IGMP.Create", "IGMP.Destroy", "IPv4.AddIPv4Protocol", "IPv4.GetGateway",
    "IPv4.GetIP", "IPv4.GetNetmask", "IPv4.ResolveIP", "IPv4.SendGratuitousARPReply",
    "IPv4.SendGratuitousARPRequest", "IPv4.SetGateway", "IPv4.SetIP", "IPv4.SetNetmask", "IPv6.AddIPv6Protocol",
    "IPv6.AddManualIP", "IPv6.ClearManualIPs", "IPv6.GetDHCPIPs", "IPv6.GetGateway", "IPv6.GetLinkLocalIP",
    "IPv6.GetManualIPs", "IPv6.GetRouters", "IPv6.GetStatelessIPs", "IPv6.NeighborDiscovery",
    "IPv6.RemoveManualIP", "IPv6.Resolve", "IPv6.SelectSourceAddress", "IPv6.SetGateway",
    "IPv6.StatelessAutoconfiguration",
]

DHCP_COMMANDS = [
    "DHCPv4.GetBroadcastFlag", "DHCPv4.GetInitialDiscoverTimeout", "DHCPv4.GetInitialRequestTimeout",
    "DHCPv4.GetMaximumDiscoverRetries", "DHCPv4.GetMaximumRequestRetries", "DHCPv4.GetReleaseEnabled",
    "DHCPv4.GetRetransmissionPolicy", "DHCPv4.Perform", "DHCPv4.Release", "DHCPv4.SessionInfo.CreateSessionInfo",
    "DHCPv4.SessionInfo.GetCurrentStats", "DHCPv4.SessionInfo.GetDHCPOptions", "DHCPv4.SessionInfo.GetDHCPServerAddr",
    "DHCPv4.SessionInfo.GetGiAddr", "DHCPv4.SessionInfo.GetLeaseTime", "DHCPv4.SessionInfo.GetSiAddr",
    "DHCPv4.SessionInfo.GetTransactionID", "DHCPv4.SetBroadcastFlag", "DHCPv4.SetInitialDiscoverTimeout",
    "DHCPv4.SetInitialRequestTimeout", "DHCPv4.SetMaximumDiscoverRetries", "DHCPv4.SetMaximumRequestRetries",
    "DHCPv4.SetReleaseEnabled", "DHCPv4.SetRetransmissionPolicy", "DHCPv6.GetConfirmInitialTimeout",
    "DHCPv6.GetConfirmMaxDuration", "DHCPv6.GetConfirmMaxRetries", "DHCPv6.GetConfirmMaxTimeout",
    "DHCPv6.GetInformInitialTimeout", "DHCPv6.GetInformMaxDuration", "DHCPv6.GetInformMaxRetries",
    "DHCPv6.GetInformMaxTimeout", "DHCPv6.GetReleaseEnabled", "DHCPv6.GetRenewInitialTimeout",
    "DHCPv6.GetRenewMaxDuration", "DHCPv6.GetRenewMaxRetries", "DHCPv6.GetRenewMaxTimeout",
    "DHCPv6.GetRequestInitialTimeout", "DHCPv6.GetRequestMaxDuration", "DHCPv6.GetRequestMaxRetries",
    "DHCPv6.GetRequestMaxTimeout", "DHCPv6.GetRetransmissionPolicy", "DHCPv6.GetSolicitInitialTimeout",
    "DHCPv6.GetSolicitMaxDuration", "DHCPv6.GetSolicitMaxRetries", "DHCPv6.GetSolicitMaxTimeout", "DHCPv6.Perform",
    "DHCPv6.Release", "DHCPv6.SessionInfo.CreateSessionInfo", "DHCPv6.SessionInfo.GetCurrentStats",
    "DHCPv6.SetConfirmInitialTimeout", "DHCPv6.SetConfirmMaxDuration", "DHCPv6.SetConfirmMaxRetries",
    "DHCPv6.SetConfirmMaxTimeout", "DHCPv6.SetInformInitialTimeout", "DHCPv6.SetInformMaxDuration",
    "DHCPv6.SetInformMaxRetries", "DHCPv6.SetInformMaxTimeout", "DHCPv6.SetReleaseEnabled",
    "DHCPv6.SetRenewInitialTimeout", "DHCPv6.SetRenewMaxDuration", "DHCPv6.SetRenewMaxRetries",
    "DHCPv6.SetRenewMaxTimeout", "DHCPv6.SetRequestInitialTimeout", "DHCPv6.SetRequestMaxDuration",
    "DHCPv6.SetRequestMaxRetries", "DHCPv6.SetRequestMaxTimeout", "DHCPv6.SetRetransmissionPolicy",
    "DHCPv6.SetSolicitInitialTimeout", "DHCPv6.SetSolicitMaxDuration", "DHCPv6.SetSolicitMaxRetries",
    "DHCPv6.SetSolicitMaxTimeout",
]

ICMP_COMMANDS = [
    area + "." + name
    for area, hops, traffic_class in (("ICMPv4", "SetTTL", "SetTypeOfService"),
                                      ("ICMPv6", "SetHopLimit", "SetTrafficClass"))
    for name in ("CreateSession", "DestroySession", "SetDestinationIP", "SetDataSize", hops, traffic_class,
                 "SetEchoLoopInterval", "SetEchoLoopCount", "SendEchoRequest", "StartEchoLoop", "StopEchoLoop",
                 "ClearStats", "GetStats", "SessionInfo.GetCumulativeSnapshot",
                 "SessionInfo.GetCumulativeSnapshot/Batch")
]

MLD_COMMANDS = [
    "MLD.Create", "MLD.CreateIPMulticastListenSchedule", "MLD.CreateSession", "MLD.CreateStartSchedule",
    "MLD.CreateStopSchedule", "MLD.Destroy", "MLD.DestroySession", "MLD.IPv6MulticastListen",
    "MLD.Schedule.SetFilterMode", "MLD.Schedule.SetSourceList", "MLD.StartListening", "MLD.StopListening",
] + [
    "MLD." + family + "." + name
    for family, create in (("ProtocolInfo", "Create"), ("SessionInfo", "CreateSessionInfo"))
    for name in (create, "Destroy", "GetCumulativeSnapshot", "GetCumulativeSnapshot/Batch")
]

IGMP_COMMANDS = [
    "IGMP." + name
    for name in ("CreateSession", "DestroySession", "Join", "Leave", "IPMulticastListen", "CreateJoinSchedule",
                 "CreateLeaveSchedule", "CreateIPMulticastListenSchedule", "Schedule.SetFilterMode",
                 "Schedule.SetSourceList", "ProtocolInfo.Create", "ProtocolInfo.Destroy",
                 "ProtocolInfo.GetCumulativeSnapshot", "ProtocolInfo.GetCumulativeSnapshot/Batch",
                 "SessionInfo.CreateMemberInfo", "SessionInfo.Destroy", "SessionInfo.GetCumulativeSnapshot",
                 "SessionInfo.GetCumulativeSnapshot/Batch")
]

TRIGGER_COMMANDS = [
    "Trigger.CreateBasic", "Trigger.Destroy", "Trigger.SetFilter", "Trigger.ClearCounters", "Trigger.GetCounters",
    "Trigger.GetCounters/Batch", "Trigger.GetHistoryCounters", "Trigger.GetHistoryCounters/Batch",
    "Trigger.GetIntervalDuration", "Trigger.SetIntervalDuration", "Trigger.GetIntervalBufferLength",
    "Trigger.SetIntervalBufferLength", "SizeDistribution.Create", "SizeDistribution.Destroy",
    "SizeDistribution.SetFilter", "SizeDistribution.ClearCounters", "SizeDistribution.GetCounters",
    "SizeDistribution.GetCounters/Batch",
]

LIST, INT32, INT64, DOUBLE, STRING = 1, 2, 3, 4, 5


def varint(n):
    n &= (1 << 64) - 1  # negative numbers as 64-bit two's complement
    out = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        if n:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def encode(kind, items=()):
    """A PbMessage: (LIST, [child bytes...]) or (STRING, [bytes...]) or (INT32/INT64, [ints])."""
    out = b"\x08" + varint(kind)
    if kind == LIST:
        for child in items:
            out += b"\x12" + varint(len(child)) + child
    elif kind == STRING:
        for text in items:
            out += b"\x32" + varint(len(text)) + text
    elif kind in (INT32, INT64) and items:
        payload = b"".join(varint(v) for v in items)
        out += (b"\x1a" if kind == INT32 else b"\x22") + varint(len(payload)) + payload
    return out


def read_varint(data, pos):
    shift = value = 0
    while True:
        byte = data[pos]
        pos += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            return value, pos


def signed(value, bits):
    value &= (1 << bits) - 1
    return value - (1 << bits) if value >> (bits - 1) else value


def decode(data):
    """A PbMessage as (kind, items); LIST items are decoded children."""
    kind, items, pos = None, [], 0
    while pos < len(data):
        key, pos = read_varint(data, pos)
        field, wire_type = key >> 3, key & 7
        if wire_type == 0:
            value, pos = read_varint(data, pos)
            assert field == 1
            kind = value
            continue
        assert wire_type == 2
        length, pos = read_varint(data, pos)
        chunk = data[pos:pos + length]
        pos += length
        if field == 2:
            items.append(decode(chunk))
        elif field == 6:
            items.append(chunk)
        elif field in (3, 4):
            p = 0
            while p < len(chunk):
                v, p = read_varint(chunk, p)
                items.append(signed(v, 32 if field == 3 else 64))
        elif field == 5:
            items.extend(struct.unpack(f"<{len(chunk) // 8}d", chunk))
    return kind, items


def request(name, args=None):
    return encode(LIST, [encode(STRING, [name.encode()]), args if args is not None else encode(LIST)])


def frame(body, message_id):
    return struct.pack(">BBHII", 1, 0, 0, message_id, 12 + len(body)) + body


def recv_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise ConnectionError("closed by the server")
        data += chunk
    return data


def call(sock, name, message_id, args=None):
    """Sends one request and returns (reply id, code, payload)."""
    sock.sendall(frame(request(name, args), message_id))
    version, flags, options, reply_id, length = struct.unpack(">BBHII", recv_exact(sock, 12))
    assert (version, options) == (1, 0) and flags in (0, 1)
    body = recv_exact(sock, length - 12)
    if flags:  # a body past 9999 bytes travels as a zlib stream
        body = zlib.decompress(body)
    kind, (code, payload) = decode(body)
    assert kind == LIST and code[0] == INT32
    return reply_id, code[1][0], payload


def connect(server):
    return socket.create_connection((server.host, server.port), timeout=10)


def test_command_list_over_a_raw_socket_is_journaled(testserver):
    with connect(testserver) as sock:
        reply_id, code, payload = call(sock, "RPC.Server.GetCommands", 7)
        assert (reply_id, code) == (7, 100)
        assert payload == (STRING, sorted(name.encode() for name in TRAFFIC_COMMANDS + PORT_COMMANDS + SCHEDULE_COMMANDS + COUNTER_COMMANDS
                                                    + STREAM_COMMANDS
                                                    + LAYER3_COMMANDS
                                                    + DHCP_COMMANDS
                                                    + ICMP_COMMANDS
                                                    + MLD_COMMANDS
                                                    + IGMP_COMMANDS
                                                    + OUT_OF_SEQUENCE_COMMANDS
                                                    + TRIGGER_COMMANDS
                                                    + LATENCY_COMMANDS))

        reply_id, code, payload = call(sock, "Interface.GetSpeed", 8, encode(LIST, [encode(STRING, [b"\xff"])]))
        assert (reply_id, code) == (8, 101)
        assert payload[1][0] == (STRING, [b"DomainError", b"ConfigError", b"InvalidConfig"])

    assert testserver.journal() == [
        {"id": 7, "command": "RPC.Server.GetCommands", "args": {"LIST": []}},
        {"id": 8, "command": "Interface.GetSpeed", "args": {"LIST": [{"STRING": ["\u00ff"]}]}},
    ]


def test_scenario_shapes_the_command_list_and_replies(testserver_factory):
    server = testserver_factory({
        "remove_commands": ["Server.GetMachineId"],
        "replies": {"Server.GetVersion": {"error": "BadMACAddress", "message": "no", "once": True}},
        "identity": {"version": "7.1"},
    })
    with connect(server) as sock:
        _, _, (_, names) = call(sock, "RPC.Server.GetCommands", 1)
        assert b"Server.GetMachineId" not in names and b"Server.GetVersion" in names

        _, code, (_, (names, message)) = call(sock, "Server.GetVersion", 2)
        assert code == 101
        assert names == (STRING, [b"DomainError", b"ConfigError", b"BadMACAddress"])
        assert message == (STRING, [b"no"])

        assert call(sock, "Server.GetVersion", 3)[1:] == (100, (STRING, [b"7.1"]))
        _, code, (_, (names, message)) = call(sock, "Server.GetMachineId", 4)
        assert (code, names, message) == (101, (STRING, [b"UnknownCommand"]), (STRING, [b"Server.GetMachineId"]))


def test_rendezvous_role_offers_only_the_command_list(testserver_factory):
    server = testserver_factory(rendezvous=True)
    with connect(server) as sock:
        assert call(sock, "RPC.Server.GetCommands", 1)[1:] == (100, (STRING, [b"RPC.Server.GetCommands"]))


def test_close_after_ends_the_connection_without_a_reply(testserver_factory):
    server = testserver_factory({"close_after": 1})
    with connect(server) as sock:
        assert call(sock, "Server.GetVersion", 1)[1] == 100
        sock.sendall(frame(request("Server.GetVersion"), 2))
        assert sock.recv(1) == b""
    assert [e["id"] for e in server.wait_journal("Server.GetVersion", 2)] == [1, 2]
