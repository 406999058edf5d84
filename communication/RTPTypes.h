// Commands and records of RTP sessions. "RTP.Create" takes the port's id
// and answers the session's id; every other command names the session's
// id first. A session has no destroy command: it lives as long as its port
// on the server.
//
//   PayloadBlock  LIST[INT32 value1 .. INT32 value5, STRING payload]
//   PacketInfo    LIST[INT32 value1 .. INT32 value8,
//                      INT64 value9 .. INT64 value12, STRING payload]
//   counter map   LIST[INT32 ids, INT64 values]
//
// Packet records decode leniently: a missing child, or one without a
// value, leaves its field 0 (empty); an empty node fails with
// std::runtime_error, a node of the wrong kind with std::bad_cast. Counter
// maps whose id and value lists differ in length are refused.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "communication/Records.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {
namespace RTP {

// Counter ids of an inbound RTP result, dense from 0.
enum class InboundResultId : int32_t {
    ssrc = 0,
    max_seq = 1,
    seq_cycles = 2,
    base_seq = 3,
    bad_seq = 4,
    probation = 5,
    received = 6,
    payload_bytes_received = 7,
    bad_packets_received = 8,
    misordered = 9,
    expected_prior = 10,
    received_prior = 11,
    inter_arrival_jitter = 12,
    transit = 13,
    timestamp_wraparounds = 14,
    timestamp_prior = 15,
};

// The id's name ("ssrc" ...); "InboundResultId(<n>)" for any other value.
inline std::ostream& operator<<(std::ostream& os, InboundResultId id) {
    static const char* const kNames[] = {
        "ssrc",
        "max_seq",
        "seq_cycles",
        "base_seq",
        "bad_seq",
        "probation",
        "received",
        "payload_bytes_received",
        "bad_packets_received",
        "misordered",
        "expected_prior",
        "received_prior",
        "inter_arrival_jitter",
        "transit",
        "timestamp_wraparounds",
        "timestamp_prior",
    };
    const auto value = static_cast<int32_t>(id);
    if (value >= 0 && value < static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0]))) return os << kNames[value];
    return os << "InboundResultId(" << value << ")";
}

// Counter ids of the outbound RTP result, in steps of 10 from 100.
enum class OutboundResultId : int32_t {
    TimestampWrapArounds = 100,
    SequenceNumberWrapArounds = 110,
    NumberOfPacketsSent = 120,
    NumberOfOctetsSent = 130,
    NumberOfPacketsLost = 140,
};

// The id's name; "OutboundResultId(<n>)" for any other value.
inline std::ostream& operator<<(std::ostream& os, OutboundResultId id) {
    switch (id) {
    case OutboundResultId::TimestampWrapArounds: return os << "TimestampWrapArounds";
    case OutboundResultId::SequenceNumberWrapArounds: return os << "SequenceNumberWrapArounds";
    case OutboundResultId::NumberOfPacketsSent: return os << "NumberOfPacketsSent";
    case OutboundResultId::NumberOfOctetsSent: return os << "NumberOfOctetsSent";
    case OutboundResultId::NumberOfPacketsLost: return os << "NumberOfPacketsLost";
    }
    return os << "OutboundResultId(" << static_cast<int32_t>(id) << ")";
}

using InboundCounterMap = PairedFastMap<InboundResultId, long long>;
using OutboundCounterMap = PairedFastMap<OutboundResultId, long long>;

// Protection of the media packets; the client passes any value through.
enum class EncryptionProtocol : int32_t {
    None = 0,
    AesCounterMode128 = 1,
    AesF8Mode128 = 2,
};
enum class AuthenticationProtocol : int32_t {
    None = 0,
    HmacSha1Tag80 = 1,
    HmacSha1Tag32 = 2,
};

// One block of the outbound payload.
struct PayloadBlock {
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    int32_t Value3 = 0;
    int32_t Value4 = 0;
    int32_t Value5 = 0;
    std::vector<unsigned char> Payload;
};

// One packet the session received.
struct PacketInfo {
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    int32_t Value3 = 0;
    int32_t Value4 = 0;
    int32_t Value5 = 0;
    int32_t Value6 = 0;
    int32_t Value7 = 0;
    int32_t Value8 = 0;
    long long Value9 = 0;
    long long Value10 = 0;
    long long Value11 = 0;
    long long Value12 = 0;
    std::vector<unsigned char> Payload;
};

// Port id -> the session's id.
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(StartInbound, void(RPC::RemoteId));
ORVANTA_COMMAND(StopInbound, void(RPC::RemoteId));
ORVANTA_COMMAND(StartOutbound, void(RPC::RemoteId));
// Up to `count` of the packets received last, oldest first.
ORVANTA_COMMAND(GetLastPackets, std::vector<PacketInfo>(RPC::RemoteId, int));
// All sources in one INT64 node.
ORVANTA_COMMAND(SetOutboundContributingSources, void(RPC::RemoteId, std::vector<long long>));
ORVANTA_COMMAND(SetOutboundPayloadBlock, void(RPC::RemoteId, std::vector<PayloadBlock>));
ORVANTA_COMMAND(SetLocalPort, void(RPC::RemoteId, int));
ORVANTA_COMMAND(SetRemoteAddress, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(SetRemotePort, void(RPC::RemoteId, int));
ORVANTA_COMMAND(SetLocalSSRC, void(RPC::RemoteId, long long));
ORVANTA_COMMAND(SetOutboundInterPacketGap, void(RPC::RemoteId, long long));
ORVANTA_COMMAND(SetOutboundMinimumPacketSize, void(RPC::RemoteId, int));
ORVANTA_COMMAND(SetOutboundSecret, void(RPC::RemoteId, std::vector<unsigned char>));
ORVANTA_COMMAND(SetOutboundPad, void(RPC::RemoteId, std::vector<unsigned char>));
ORVANTA_COMMAND(SetOutboundEncryptionProtocol, void(RPC::RemoteId, EncryptionProtocol));
ORVANTA_COMMAND(SetOutboundAuthenticationProtocol, void(RPC::RemoteId, AuthenticationProtocol));
ORVANTA_COMMAND(SetOutboundLossFraction, void(RPC::RemoteId, double));
ORVANTA_COMMAND(SetOutboundInitialTimeStamp, void(RPC::RemoteId, long long));
ORVANTA_COMMAND(SetOutboundForceWrongMac, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(SetInboundTimeStampUnits, void(RPC::RemoteId, double));
ORVANTA_COMMAND(SetInboundSecret, void(RPC::RemoteId, std::vector<unsigned char>));
ORVANTA_COMMAND(SetInboundPad, void(RPC::RemoteId, std::vector<unsigned char>));
ORVANTA_COMMAND(SetInboundEncryptionProtocol, void(RPC::RemoteId, EncryptionProtocol));
ORVANTA_COMMAND(SetInboundAuthenticationProtocol, void(RPC::RemoteId, AuthenticationProtocol));
ORVANTA_COMMAND(SetInboundPayloadBufferSize, void(RPC::RemoteId, int));
// One counter map per received source, in the server's order.
ORVANTA_COMMAND(GetInboundResults, std::vector<InboundCounterMap>(RPC::RemoteId));
ORVANTA_COMMAND(GetOutboundResult, OutboundCounterMap(RPC::RemoteId));

}  // namespace RTP
}  // namespace Communication
}  // namespace Orvanta

namespace Orvanta {
namespace RPC {

template <>
struct Codec<Communication::RTP::PayloadBlock> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Communication::RTP::PayloadBlock& b) {
        return Detail::PackStructImpl(b.Value1, b.Value2, b.Value3, b.Value4, b.Value5, b.Payload);
    }
    static void unpack(const RecursiveAttribute& a, Communication::RTP::PayloadBlock& b) {
        Detail::UnpackStructImpl(a, b.Value1, b.Value2, b.Value3, b.Value4, b.Value5, b.Payload);
    }
};

template <>
struct Codec<Communication::RTP::PacketInfo> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Communication::RTP::PacketInfo& p) {
        return Detail::PackStructImpl(p.Value1, p.Value2, p.Value3, p.Value4, p.Value5, p.Value6, p.Value7,
                                      p.Value8, p.Value9, p.Value10, p.Value11, p.Value12, p.Payload);
    }
    static void unpack(const RecursiveAttribute& a, Communication::RTP::PacketInfo& p) {
        Detail::UnpackStructImpl(a, p.Value1, p.Value2, p.Value3, p.Value4, p.Value5, p.Value6, p.Value7, p.Value8,
                                 p.Value9, p.Value10, p.Value11, p.Value12, p.Payload);
    }
};

}  // namespace RPC
}  // namespace Orvanta
