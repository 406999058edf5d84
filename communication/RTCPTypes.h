// Commands and records of RTCP sessions. "RTCP.Create" takes the port's id
// and answers the session's id; every other command names the session's id
// first. A session has no destroy command: it lives as long as its port on
// the server.
//
//   InboundResult    LIST[INT64 ssrc, INT64 packets received,
//                         INT64 remote packets sent, INT64 remote octets sent,
//                         INT64 last sender report, INT64 its seconds,
//                         INT64 its microseconds, INT64 (kept, not shown),
//                         DOUBLE rtp time-stamp increment,
//                         STRING cname, name, email, phone, location, tool,
//                                note, priv,
//                         LIST of ReceiverDetails]
//   ReceiverDetails  LIST[INT64 ssrc, INT64 jitter, INT64 packets lost,
//                         DOUBLE fraction lost, INT64 extended highest
//                         sequence, INT64 last sender report, INT64 delay
//                         since it, DOUBLE average transmission delay]
//   OutboundResult   LIST[INT64 RTCP packets sent]
//
// Records decode leniently: a missing trailing item, or one without a
// value, leaves its field at 0, 0.0, "" or the empty list; extra items are
// ignored; an empty node fails with std::runtime_error, a node of the wrong
// kind with std::bad_cast.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "communication/RTPTypes.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {
namespace RTCP {

// Protection of the control packets: the same values as the media's; the
// client passes any value through.
using EncryptionProtocol = RTP::EncryptionProtocol;
using AuthenticationProtocol = RTP::AuthenticationProtocol;

// One reception report block that a remote source sent.
struct ReceiverDetails {
    long long SSRC = 0;
    long long RemoteJitter = 0;
    long long RemotePacketLoss = 0;
    double RemoteFractionLoss = 0.0;
    long long RemoteExtendedHighestSequence = 0;
    long long RemoteLastSenderReport = 0;
    long long RemoteDelaySinceLastSenderReport = 0;
    double RemoteAverageTransmissionDelay = 0.0;
};

// One remote source as the session sees it.
struct InboundResult {
    long long SSRC = 0;
    long long PacketsReceived = 0;
    long long RemotePacketsSent = 0;
    long long RemoteOctetsSent = 0;
    long long LastSenderReport = 0;
    long long LastSenderReportTimevalSec = 0;
    long long LastSenderReportTimevalUsec = 0;
    long long UnexposedValue = 0;
    double RemoteRtpTimeStampIncrement = 0.0;
    std::string RemoteCName;
    std::string RemoteName;
    std::string RemoteEmail;
    std::string RemotePhone;
    std::string RemoteLocation;
    std::string RemoteTool;
    std::string RemoteNote;
    std::string RemotePriv;
    std::vector<::Orvanta::Communication::RTCP::ReceiverDetails> ReceiverDetails;
};

// What the session itself sent.
struct OutboundResult {
    long long NumberOfPacketsSent = 0;
};

// Port id -> the session's id.
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(SetLocalPort, void(RPC::RemoteId, int));
ORVANTA_COMMAND(SetRemotePort, void(RPC::RemoteId, int));
ORVANTA_COMMAND(SetRemoteIP, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(SetLocalSSRC, void(RPC::RemoteId, long long));
ORVANTA_COMMAND(SetPacketizationPeriod, void(RPC::RemoteId, int));
ORVANTA_COMMAND(SetSessionBandwidth, void(RPC::RemoteId, int));
ORVANTA_COMMAND(SetTimestampUnit, void(RPC::RemoteId, int));
ORVANTA_COMMAND(SetControlTrafficFrag, void(RPC::RemoteId, double));
ORVANTA_COMMAND(SetSDESCName, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(SetSDESName, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(SetSDESEmail, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(SetSDESPhone, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(SetSDESLoc, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(SetSDESTool, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(SetSDESNote, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(SetSDESSendCName, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(SetSDESSendName, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(SetSDESSendEmail, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(SetSDESSendPhone, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(SetSDESSendLoc, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(SetSDESSendNote, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(SetSDESSendTool, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(SetInboundSecret, void(RPC::RemoteId, std::vector<unsigned char>));
ORVANTA_COMMAND(SetInboundPad, void(RPC::RemoteId, std::vector<unsigned char>));
ORVANTA_COMMAND(SetOutboundSecret, void(RPC::RemoteId, std::vector<unsigned char>));
ORVANTA_COMMAND(SetOutboundPad, void(RPC::RemoteId, std::vector<unsigned char>));
ORVANTA_COMMAND(SetInboundEncryptionProtocol, void(RPC::RemoteId, EncryptionProtocol));
ORVANTA_COMMAND(SetOutboundEncryptionProtocol, void(RPC::RemoteId, EncryptionProtocol));
ORVANTA_COMMAND(SetInboundAuthenticationProtocol, void(RPC::RemoteId, AuthenticationProtocol));
ORVANTA_COMMAND(SetOutboundAuthenticationProtocol, void(RPC::RemoteId, AuthenticationProtocol));
ORVANTA_COMMAND(SetMinRtcpPacketSize, void(RPC::RemoteId, int));
// Sends control packets whose authentication tag is wrong on purpose.
ORVANTA_COMMAND(SetWrongRtcpMacBytes, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(SetDisableRtcpReports, void(RPC::RemoteId, int));
ORVANTA_COMMAND(SetDisableRtcpBye, void(RPC::RemoteId, int));
ORVANTA_COMMAND(SetEnableRtcpXr, void(RPC::RemoteId, int));
ORVANTA_COMMAND(SetOutboundCaptureId, void(RPC::RemoteId, long long));
// All sequence numbers in one INT32 node.
ORVANTA_COMMAND(SetSequenceNumbers, void(RPC::RemoteId, std::vector<int>));
ORVANTA_COMMAND(StartOutbound, void(RPC::RemoteId));
// The session's id, then the watched RTP session's id.
ORVANTA_COMMAND(WatchRTPSession, void(RPC::RemoteId, RPC::RemoteId));
ORVANTA_COMMAND(GetInboundCaptureId, long long(RPC::RemoteId));
ORVANTA_COMMAND(GetInboundResults, std::vector<InboundResult>(RPC::RemoteId));
ORVANTA_COMMAND(GetOutboundResult, OutboundResult(RPC::RemoteId));

}  // namespace RTCP
}  // namespace Communication
}  // namespace Orvanta

namespace Orvanta {
namespace RPC {

template <>
struct Codec<Communication::RTCP::ReceiverDetails> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Communication::RTCP::ReceiverDetails& r) {
        return Detail::PackStructImpl(r.SSRC, r.RemoteJitter, r.RemotePacketLoss, r.RemoteFractionLoss,
                                      r.RemoteExtendedHighestSequence, r.RemoteLastSenderReport,
                                      r.RemoteDelaySinceLastSenderReport, r.RemoteAverageTransmissionDelay);
    }
    static void unpack(const RecursiveAttribute& a, Communication::RTCP::ReceiverDetails& r) {
        Detail::UnpackStructImpl(a, r.SSRC, r.RemoteJitter, r.RemotePacketLoss, r.RemoteFractionLoss,
                                 r.RemoteExtendedHighestSequence, r.RemoteLastSenderReport,
                                 r.RemoteDelaySinceLastSenderReport, r.RemoteAverageTransmissionDelay);
    }
};

template <>
struct Codec<Communication::RTCP::InboundResult> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Communication::RTCP::InboundResult& r) {
        return Detail::PackStructImpl(r.SSRC, r.PacketsReceived, r.RemotePacketsSent, r.RemoteOctetsSent,
                                      r.LastSenderReport, r.LastSenderReportTimevalSec,
                                      r.LastSenderReportTimevalUsec, r.UnexposedValue,
                                      r.RemoteRtpTimeStampIncrement, r.RemoteCName, r.RemoteName, r.RemoteEmail,
                                      r.RemotePhone, r.RemoteLocation, r.RemoteTool, r.RemoteNote, r.RemotePriv,
                                      r.ReceiverDetails);
    }
    static void unpack(const RecursiveAttribute& a, Communication::RTCP::InboundResult& r) {
        Detail::UnpackStructImpl(a, r.SSRC, r.PacketsReceived, r.RemotePacketsSent, r.RemoteOctetsSent,
                                 r.LastSenderReport, r.LastSenderReportTimevalSec, r.LastSenderReportTimevalUsec,
                                 r.UnexposedValue, r.RemoteRtpTimeStampIncrement, r.RemoteCName, r.RemoteName,
                                 r.RemoteEmail, r.RemotePhone, r.RemoteLocation, r.RemoteTool, r.RemoteNote,
                                 r.RemotePriv, r.ReceiverDetails);
    }
};

template <>
struct Codec<Communication::RTCP::OutboundResult> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Communication::RTCP::OutboundResult& r) {
        return Detail::PackStructImpl(r.NumberOfPacketsSent);
    }
    static void unpack(const RecursiveAttribute& a, Communication::RTCP::OutboundResult& r) {
        Detail::UnpackStructImpl(a, r.NumberOfPacketsSent);
    }
};

}  // namespace RPC
}  // namespace Orvanta
