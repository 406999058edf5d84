// Example requests of the RTP and RTCP commands (core/Examples.h): a
// session on the IPv4 port sending to one on its neighbour, and an RTCP
// session watching the sender.
#include <string>
#include <vector>

#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

// Registers the RTP and RTCP examples with the server's example book; names kept in the setup are
// shared by all the example lists that follow.
KESTRIX_TESTSERVER_EXAMPLES(rtp) {
    ExampleBook& book = server.examples();
    // Setup steps whose third element names the result, so later steps can use it through Kept:
    // two RTP sessions on port4 and peerPort4, and an RTCP session on port4. peerRtp gets local
    // port 5004, which is the remote port rtp is given below.
    book.addSetup({{"RTP.Create", {Kept("port4")}, "rtp"},
                   {"RTP.Create", {Kept("peerPort4")}, "peerRtp"},
                   {"RTP.SetLocalPort", {Kept("peerRtp"), wire::Int32(5004)}},
                   {"RTCP.Create", {Kept("port4")}, "rtcp"}});
    // One payload block: five Int32 values and a three-byte text. The length argument to
    // std::string keeps the embedded NUL; a plain literal would end before it and leave only "a".
    const Orvanta::RPC::RecursiveAttribute block =
        wire::List({wire::Int32(96), wire::Int32(0), wire::Int32(0), wire::Int32(0), wire::Int32(0),
                    wire::Text(std::string("a\0b", 3))});
    // One example per RTP setter, all on the kept rtp session except three steps. The first
    // creates a session whose result is not named, and StartInbound and GetLastPackets use
    // peerRtp. The SSRC 4294967295 is the largest 32-bit unsigned value, so it is sent as Int64,
    // and the payload block goes inside a list of one.
    book.add({{"RTP.Create", {Kept("port4")}},
              {"RTP.SetLocalPort", {Kept("rtp"), wire::Int32(5006)}},
              {"RTP.SetRemoteAddress", {Kept("rtp"), wire::Text("10.0.0.2")}},
              {"RTP.SetRemotePort", {Kept("rtp"), wire::Int32(5004)}},
              {"RTP.SetLocalSSRC", {Kept("rtp"), wire::Int64(4294967295LL)}},
              {"RTP.SetOutboundInterPacketGap", {Kept("rtp"), wire::Int64(20000000)}},
              {"RTP.SetOutboundMinimumPacketSize", {Kept("rtp"), wire::Int32(64)}},
              {"RTP.SetOutboundSecret", {Kept("rtp"), wire::Text("key")}},
              {"RTP.SetOutboundPad", {Kept("rtp"), wire::Text("pad")}},
              {"RTP.SetOutboundEncryptionProtocol", {Kept("rtp"), wire::Int32(0)}},
              {"RTP.SetOutboundAuthenticationProtocol", {Kept("rtp"), wire::Int32(0)}},
              {"RTP.SetOutboundLossFraction", {Kept("rtp"), Orvanta::RPC::RecursiveAttribute(std::vector<double>{0.0})}},
              {"RTP.SetOutboundContributingSources", {Kept("rtp"), Orvanta::RPC::RecursiveAttribute(std::vector<long long>{7})}},
              {"RTP.SetOutboundPayloadBlock", {Kept("rtp"), wire::List({block})}},
              {"RTP.SetOutboundInitialTimeStamp", {Kept("rtp"), wire::Int64(1000)}},
              {"RTP.SetOutboundForceWrongMac", {Kept("rtp"), wire::Int32(0)}},
              {"RTP.SetInboundTimeStampUnits", {Kept("rtp"), Orvanta::RPC::RecursiveAttribute(std::vector<double>{0.125})}},
              {"RTP.SetInboundSecret", {Kept("rtp"), wire::Text("key")}},
              {"RTP.SetInboundPad", {Kept("rtp"), wire::Text("pad")}},
              {"RTP.SetInboundEncryptionProtocol", {Kept("rtp"), wire::Int32(0)}},
              {"RTP.SetInboundAuthenticationProtocol", {Kept("rtp"), wire::Int32(0)}},
              {"RTP.SetInboundPayloadBufferSize", {Kept("rtp"), wire::Int32(32)}},
              {"RTP.StartInbound", {Kept("peerRtp")}},
              {"RTP.StopInbound", {Kept("rtp")}},
              {"RTP.StartOutbound", {Kept("rtp")}},
              {"RTP.GetLastPackets", {Kept("peerRtp"), wire::Int32(4)}}});
    // The result getters run on peerRtp, the session that StartInbound was sent to.
    book.add(ExamplesOn("peerRtp", {"RTP.GetInboundResults", "RTP.GetOutboundResult"}));

    // Built as a vector so the loops below can append generated command names. Its ports 5007 and
    // 5005 are each one above rtp's 5006 and peerRtp's 5004, and WatchRTPSession ties it to the
    // kept rtp.
    std::vector<ExampleStep> rtcp = {
        {"RTCP.Create", {Kept("port4")}},
        {"RTCP.SetLocalPort", {Kept("rtcp"), wire::Int32(5007)}},
        {"RTCP.SetRemotePort", {Kept("rtcp"), wire::Int32(5005)}},
        {"RTCP.SetRemoteIP", {Kept("rtcp"), wire::Text("10.0.0.2")}},
        {"RTCP.SetLocalSSRC", {Kept("rtcp"), wire::Int64(7)}},
        {"RTCP.SetPacketizationPeriod", {Kept("rtcp"), wire::Int32(20)}},
        {"RTCP.SetSessionBandwidth", {Kept("rtcp"), wire::Int32(64000)}},
        {"RTCP.SetTimestampUnit", {Kept("rtcp"), wire::Int32(8000)}},
        {"RTCP.SetControlTrafficFrag", {Kept("rtcp"), Orvanta::RPC::RecursiveAttribute(std::vector<double>{0.05})}},
        {"RTCP.SetOutboundCaptureId", {Kept("rtcp"), wire::Int64(3)}},
        {"RTCP.SetSequenceNumbers", {Kept("rtcp"), Orvanta::RPC::RecursiveAttribute(std::vector<int>{1, 2})}},
        {"RTCP.WatchRTPSession", {Kept("rtcp"), Kept("rtp")}},
    };
    // Two steps per SDES item, e.g. RTCP.SetSDESCName with text x and RTCP.SetSDESSendCName with
    // 1: fourteen steps for the seven items.
    for (const char* item : {"CName", "Name", "Email", "Phone", "Loc", "Tool", "Note"}) {
        rtcp.push_back({std::string("RTCP.SetSDES") + item, {Kept("rtcp"), wire::Text("x")}});
        rtcp.push_back({std::string("RTCP.SetSDESSend") + item, {Kept("rtcp"), wire::Int32(1)}});
    }
    // Four setters per side, named Set plus side plus setting, e.g. RTCP.SetInboundSecret. Secret
    // and Pad get text k and the two protocols get 0, which makes eight steps in all.
    for (const char* side : {"Inbound", "Outbound"}) {
        for (const char* bytes : {"Secret", "Pad"}) {
            rtcp.push_back({std::string("RTCP.Set") + side + bytes, {Kept("rtcp"), wire::Text("k")}});
        }
        for (const char* protocol : {"EncryptionProtocol", "AuthenticationProtocol"}) {
            rtcp.push_back({std::string("RTCP.Set") + side + protocol, {Kept("rtcp"), wire::Int32(0)}});
        }
    }
    // Five flag setters, e.g. RTCP.SetEnableRtcpXr, each given 0.
    for (const char* flag : {"MinRtcpPacketSize", "WrongRtcpMacBytes", "DisableRtcpReports", "DisableRtcpBye",
                             "EnableRtcpXr"}) {
        rtcp.push_back({std::string("RTCP.Set") + flag, {Kept("rtcp"), wire::Int32(0)}});
    }
    book.add(std::move(rtcp));
    // The remaining RTCP commands run on the kept rtcp session.
    book.add(ExamplesOn("rtcp", {"RTCP.StartOutbound", "RTCP.GetInboundCaptureId", "RTCP.GetInboundResults",
                                 "RTCP.GetOutboundResult"}));
}

}  // namespace testserver
}  // namespace kestrix
