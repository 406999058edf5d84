// RTP sessions end to end against the simulated server: what every setter
// sends and caches, the session commands, two sessions on two ports
// exchanging packets with their results and last packets, and the tolerant
// decoding of packet records and counter maps.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/Proxy.h"
#include "api/rtp/RTPProtocol.h"
#include "api/rtp/RTPSessionInfo.h"
#include "tests/api/rtp/RtpTestSupport.h"

namespace {

using namespace std::string_literals;
using API::RTPPayloadBlock;
using API::RTPProtocol;
using rtptest::IdText;
using Packet = Orvanta::Communication::RTP::PacketInfo;
using Bytes = std::vector<unsigned char>;
namespace PE = API::PrivateExceptions;
namespace wire = kestrix::testserver::wire;
using Tree = Orvanta::RPC::RecursiveAttribute;

// Copies every char of the string into bytes, so a literal with the s suffix keeps its embedded
// NUL. B("k\0y"s) gives three bytes, while B("k\0y") would stop at the NUL and give one.
Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A packet record as one line: the twelve values, then the payload.
std::string PacketText(const Packet& p) {
    // The twelve values are written in field order with spaces between them, then the payload is
    // quoted raw. A payload holding a NUL therefore compares against a string literal that carries
    // the same NUL.
    std::ostringstream os;
    os << p.Value1 << " " << p.Value2 << " " << p.Value3 << " " << p.Value4 << " " << p.Value5 << " " << p.Value6
       << " " << p.Value7 << " " << p.Value8 << " " << p.Value9 << " " << p.Value10 << " " << p.Value11 << " "
       << p.Value12 << " '" << std::string(p.Payload.begin(), p.Payload.end()) << "'";
    return os.str();
}

// Gives one line per record, in the order the session returned them. An empty input gives an empty
// vector, which is how "nothing arrived" is asserted.
std::vector<std::string> PacketTexts(const std::vector<Packet>& packets) {
    std::vector<std::string> lines;
    for (const Packet& p : packets) lines.push_back(PacketText(p));
    return lines;
}

class RtpSessionTest : public rtptest::RtpTest {
protected:
    // Each call adds a new session to the port with that MAC, so two calls give two sessions on
    // one port. The default MAC is the port most tests use.
    RTPProtocol* session(const std::string& mac = "02:00:00:00:00:01") { return port(mac)->ProtocolRtpAdd(); }
};

// ---- Settings ----------------------------------------------------------------------

struct SetterCase {
    // Serves as the trace name and, up to its first space, as the command suffix:
    // "OutboundForceWrongMac true" sends RTP.SetOutboundForceWrongMac.
    std::string label;
    std::function<void(RTPProtocol&)> set;
    std::string argument;  // the value's node after the session's id
    std::function<std::string(const RTPProtocol&)> get;  // null: no getter
    // The getter's expected text. It is left empty where get is null, since it is never read then.
    std::string got;
};

template <class T>
std::string Text(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

TEST_F(RtpSessionTest, EachSetterSendsItsCommandAndCachesWhatTheServerAccepted) {
    using Enc = RTPProtocol::EncryptionProtocol;
    using Auth = RTPProtocol::AuthenticationProtocol;
    // All cases run on one session in turn, so a later case sees whatever the earlier ones left
    // cached.
    const std::vector<SetterCase> cases = {
        {"LocalPort", [](RTPProtocol& s) { s.LocalPortSet(5004); }, "INT32[5004]",
         [](const RTPProtocol& s) { return Text(s.LocalPortGet()); }, "5004"},
        {"RemoteAddress", [](RTPProtocol& s) { s.RemoteAddressSet("10.0.0.2"); }, "STRING[10.0.0.2]",
         [](const RTPProtocol& s) { return s.RemoteAddressGet(); }, "10.0.0.2"},
        {"RemotePort", [](RTPProtocol& s) { s.RemotePortSet(5006); }, "INT32[5006]",
         [](const RTPProtocol& s) { return Text(s.RemotePortGet()); }, "5006"},
        {"LocalSSRC", [](RTPProtocol& s) { s.LocalSSRCSet(4294967295u); }, "INT64[4294967295]",
         [](const RTPProtocol& s) { return Text(s.LocalSSRCGet()); }, "-1"},
        {"OutboundInterPacketGap", [](RTPProtocol& s) { s.OutboundInterPacketGapSet(20000000); },
         "INT64[20000000]", [](const RTPProtocol& s) { return Text(s.OutboundInterPacketGapGet()); }, "20000000"},
        {"OutboundMinimumPacketSize", [](RTPProtocol& s) { s.OutboundMinimumPacketSizeSet(64); }, "INT32[64]",
         [](const RTPProtocol& s) { return Text(s.OutboundMinimumPacketSizeGet()); }, "64"},
        {"OutboundSecret", [](RTPProtocol& s) { s.OutboundSecretSet(B("k\0y"s)); },
         "STRING[k\0y]"s, nullptr, ""},
        {"OutboundPad", [](RTPProtocol& s) { s.OutboundPadSet(B("pad")); }, "STRING[pad]", nullptr, ""},
        {"OutboundEncryptionProtocol", [](RTPProtocol& s) { s.OutboundEncryptionProtocolSet(Enc::AesF8Mode128); },
         "INT32[2]", [](const RTPProtocol& s) { return Text(static_cast<int>(s.OutboundEncryptionProtocolGet())); },
         "2"},
        {"OutboundAuthenticationProtocol",
         [](RTPProtocol& s) { s.OutboundAuthenticationProtocolSet(Auth::HmacSha1Tag80); }, "INT32[1]",
         [](const RTPProtocol& s) { return Text(static_cast<int>(s.OutboundAuthenticationProtocolGet())); }, "1"},
        {"OutboundLossFraction", [](RTPProtocol& s) { s.OutboundLossFractionSet(0.25); }, "DOUBLE[0.25]",
         [](const RTPProtocol& s) { return Text(s.OutboundLossFractionGet()); }, "0.25"},
        {"OutboundInitialTimeStamp", [](RTPProtocol& s) { s.OutboundInitialTimeStampSet(4294967301LL); },
         "INT64[4294967301]", [](const RTPProtocol& s) { return Text(s.OutboundInitialTimeStampGet()); }, "5"},
        {"OutboundForceWrongMac true", [](RTPProtocol& s) { s.OutboundForceWrongMacSet(true); }, "INT32[1]",
         [](const RTPProtocol& s) { return Text(s.OutboundForceWrongMacGet()); }, "1"},
        {"OutboundForceWrongMac false", [](RTPProtocol& s) { s.OutboundForceWrongMacSet(false); }, "INT32[0]",
         [](const RTPProtocol& s) { return Text(s.OutboundForceWrongMacGet()); }, "0"},
        {"InboundTimeStampUnits", [](RTPProtocol& s) { s.InboundTimeStampUnitsSet(0.125); }, "DOUBLE[0.125]",
         [](const RTPProtocol& s) { return Text(s.InboundTimeStampUnitsGet()); }, "0.125"},
        {"InboundSecret", [](RTPProtocol& s) { s.InboundSecretSet(Bytes()); }, "STRING[]", nullptr, ""},
        {"InboundPad", [](RTPProtocol& s) { s.InboundPadSet(B("p")); }, "STRING[p]", nullptr, ""},
        {"InboundEncryptionProtocol",
         [](RTPProtocol& s) { s.InboundEncryptionProtocolSet(Enc::AesCounterMode128); }, "INT32[1]",
         [](const RTPProtocol& s) { return Text(static_cast<int>(s.InboundEncryptionProtocolGet())); }, "1"},
        {"InboundAuthenticationProtocol",
         [](RTPProtocol& s) { s.InboundAuthenticationProtocolSet(Auth::HmacSha1Tag32); }, "INT32[2]",
         [](const RTPProtocol& s) { return Text(static_cast<int>(s.InboundAuthenticationProtocolGet())); }, "2"},
        {"InboundPayloadBufferSize", [](RTPProtocol& s) { s.InboundPayloadBufferSizeSet(32); }, "INT32[32]",
         nullptr, ""},
    };
    // Three kinds of case read back something other than the value set. LocalSSRC 4294967295
    // (2^32-1) is sent as INT64 but reads back as -1, and OutboundInitialTimeStamp 4294967301
    // (2^32+5) reads back as 5, so both caches keep only the low 32 bits. The enum setters send
    // the enumerator's integer: AesF8Mode128 goes as 2, HmacSha1Tag80 as 1.
    RTPProtocol* s = session();
    // The session's remote id as node text, such as "INT64[3]". It is the first argument of every
    // RTP command checked below.
    const std::string id = IdText(*s);
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Moves the journal mark so the check below sees only this case's request.
        mark();
        c.set(*s);
        // Cuts the label at its first space, so both ForceWrongMac cases name the same command;
        // find returns npos without a space, and substr then keeps the whole label.
        const std::string command = c.label.substr(0, c.label.find(' '));
        // Each setter sends exactly one request: the id first, then the value as the node the case
        // spells out. The secrets' STRING nodes carry their bytes unchanged, NUL included, and an
        // empty secret goes as STRING[].
        EXPECT_EQ(requestsSinceMark(), std::vector<std::string>{"RTP.Set" + command + "(" + id + ", " + c.argument + ")"});
        // Secrets, pads and the buffer size have no getter on the session, so only their request
        // is checked.
        if (c.get) {
            EXPECT_EQ(c.get(*s), c.got);
        }
    }
}

TEST_F(RtpSessionTest, ANewSessionAnswersZerosWithoutAskingAndDescribesItself) {
    RTPProtocol* s = session();
    mark();
    // Before any setter, every getter answers from defaults of zero, empty or false.
    EXPECT_EQ(s->LocalPortGet(), 0);
    EXPECT_EQ(s->RemotePortGet(), 0);
    EXPECT_EQ(s->RemoteAddressGet(), "");
    EXPECT_EQ(s->LocalSSRCGet(), 0);
    EXPECT_EQ(s->OutboundInterPacketGapGet(), 0);
    EXPECT_EQ(s->OutboundMinimumPacketSizeGet(), 0);
    EXPECT_EQ(s->OutboundLossFractionGet(), 0.0);
    EXPECT_EQ(s->OutboundInitialTimeStampGet(), 0);
    EXPECT_FALSE(s->OutboundForceWrongMacGet());
    EXPECT_EQ(s->InboundTimeStampUnitsGet(), 0.0);
    EXPECT_EQ(static_cast<int>(s->OutboundEncryptionProtocolGet()), 0);
    EXPECT_EQ(static_cast<int>(s->InboundAuthenticationProtocolGet()), 0);
    EXPECT_EQ(s->OutboundContribSourceGet(), std::vector<long long>{});
    // The session information points back to the session and the port lists it; none of these
    // calls sends a request, as the empty journal check confirms.
    EXPECT_EQ(s->SessionInfo()->GetRTPProtocol(), s);
    EXPECT_EQ(s->PortGet()->ProtocolRtpGet(), std::vector<RTPProtocol*>{s});
    EXPECT_EQ(requestsSinceMark(), std::vector<std::string>{});

    // This setter runs before the mark so its request is not counted. The -1 in the description is
    // this value read back through the 32-bit cache.
    s->LocalSSRCSet(4294967295u);
    mark();
    // The description refreshes the session information, which asks for
    // the inbound results (none yet).
    EXPECT_EQ(s->DescriptionGet(), "RTPProtocol: {\n"
                                   "  LocalPort: 0\n"
                                   "  LocalSSRC: -1\n"
                                   "  RemoteAddress: (empty)\n"
                                   "  RemotePort: 0\n"
                                   "  SessionInfo: {\n"
                                   "  }\n"
                                   "}\n");
    // The only request is one GetInboundResults, made for the refresh of the session information.
    EXPECT_EQ(requestsSinceMark(), std::vector<std::string>{"RTP.GetInboundResults(" + IdText(*s) + ")"});
}

TEST_F(RtpSessionTest, ARefusedSetterKeepsTheValueTheServerAcceptedBefore) {
    RTPProtocol* s = session();
    s->LocalPortSet(5004);
    s->RemoteAddressSet("10.0.0.2");
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { s->LocalPortSet(70000); }), "Invalid config: 70000");
    EXPECT_EQ(messageOf<PE::BadIPAddress>([&] { s->RemoteAddressSet("10.0.0"); }), "Bad IP address: 10.0.0");
    EXPECT_EQ(s->LocalPortGet(), 5004);
    EXPECT_EQ(s->RemoteAddressGet(), "10.0.0.2");

    s->OutboundContribSourceAdd(3);
    // 4294967296 is 2^32 and the server refuses it. The list still holds only 3, so a refused add
    // leaves the cached list as it was.
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { s->OutboundContribSourceAdd(4294967296LL); }),
              "Invalid config: 4294967296");
    EXPECT_EQ(s->OutboundContribSourceGet(), std::vector<long long>{3});
}

TEST_F(RtpSessionTest, ContributingSourcesGoAsOneListAndMinusOneEmptiesIt) {
    RTPProtocol* s = session();
    const std::string id = IdText(*s);
    mark();
    // Duplicates are kept. Each add sends the whole list so far (7, then 7,7), not just the new
    // entry.
    s->OutboundContribSourceAdd(7);
    s->OutboundContribSourceAdd(7);
    EXPECT_EQ(s->OutboundContribSourceGet(), (std::vector<long long>{7, 7}));
    // -1 is not added to the list; it empties it, and the empty list is still sent.
    s->OutboundContribSourceAdd(-1);
    EXPECT_EQ(s->OutboundContribSourceGet(), std::vector<long long>{});
    // A second -1 on an empty list sends INT64[] again, so nothing is skipped as a repeat.
    s->OutboundContribSourceAdd(-1);
    EXPECT_EQ(requestsSinceMark(), (std::vector<std::string>{
                                       "RTP.SetOutboundContributingSources(" + id + ", INT64[7])",
                                       "RTP.SetOutboundContributingSources(" + id + ", INT64[7,7])",
                                       "RTP.SetOutboundContributingSources(" + id + ", INT64[])",
                                       "RTP.SetOutboundContributingSources(" + id + ", INT64[])",
                                   }));
}

TEST_F(RtpSessionTest, PayloadBlocksTravelWholeInTheCallersOrder) {
    RTPProtocol* s = session();
    const std::string id = IdText(*s);
    mark();
    // An empty vector still sends a request, carrying an empty LIST.
    s->OutboundPayloadBlockSet({});
    // Each block becomes a LIST of its five integers followed by its bytes as a STRING, so the
    // bytes, given first in the initialiser, travel last. Blocks keep the caller's order, and the
    // NUL inside "a\0b" travels unchanged.
    s->OutboundPayloadBlockSet({{B("a\0b"s), 1, 2, 3, 4, 5}, {B(""), -1, 0, 0, 0, 9}});
    EXPECT_EQ(requestsSinceMark(),
              (std::vector<std::string>{
                  "RTP.SetOutboundPayloadBlock(" + id + ", LIST[])",
                  "RTP.SetOutboundPayloadBlock(" + id +
                      ", LIST[LIST[INT32[1], INT32[2], INT32[3], INT32[4], INT32[5], " +
                      "STRING[a\0b]"s +
                      "], LIST[INT32[-1], INT32[0], INT32[0], INT32[0], INT32[9], STRING[]]])",
              }));
}

TEST_F(RtpSessionTest, SessionCommandsFollowTheReceivingSideAndDestinationsRepeatEveryStep) {
    RTPProtocol* s = session();
    const std::string id = IdText(*s);
    s->LocalPortSet(5004);
    mark();
    s->SessionDestroy();  // not started: nothing
    // Only the receiving side is started and stopped here: create sends StartInbound and destroy
    // sends StopInbound. Each is sent only when the started state actually changes.
    s->SessionCreate();
    s->SessionCreate();  // started: nothing
    s->SessionDestroy();
    s->SessionCreate();
    // Each destination sends three requests: the address, the port, then StartOutbound. The same
    // destination given twice sends all three again.
    s->SessionAddDestination("10.0.0.2", 5006);
    s->SessionAddDestination("10.0.0.2", 5006);
    EXPECT_EQ(requestsSinceMark(), (std::vector<std::string>{
                                       "RTP.StartInbound(" + id + ")",
                                       "RTP.StopInbound(" + id + ")",
                                       "RTP.StartInbound(" + id + ")",
                                       "RTP.SetRemoteAddress(" + id + ", STRING[10.0.0.2])",
                                       "RTP.SetRemotePort(" + id + ", INT32[5006])",
                                       "RTP.StartOutbound(" + id + ")",
                                       "RTP.SetRemoteAddress(" + id + ", STRING[10.0.0.2])",
                                       "RTP.SetRemotePort(" + id + ", INT32[5006])",
                                       "RTP.StartOutbound(" + id + ")",
                                   }));

    // A refused port stops the sequence; the address stays cached.
    mark();
    // The address is accepted and cached before the port -1 is refused, so StartOutbound is never
    // sent. The cached address is the new one, while the port keeps 5006 from before.
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { s->SessionAddDestination("10.0.0.3", -1); }),
              "Invalid config: -1");
    EXPECT_EQ(s->RemoteAddressGet(), "10.0.0.3");
    EXPECT_EQ(s->RemotePortGet(), 5006);
    EXPECT_EQ(requestsSinceMark(), (std::vector<std::string>{
                                       "RTP.SetRemoteAddress(" + id + ", STRING[10.0.0.3])",
                                       "RTP.SetRemotePort(" + id + ", INT32[-1])",
                                   }));
}

TEST_F(RtpSessionTest, RemovingASessionSendsNothingAndEmptiesItsHandles) {
    API::KestrixPort* p = port("02:00:00:00:00:01");
    RTPProtocol* first = p->ProtocolRtpAdd();
    RTPProtocol* second = p->ProtocolRtpAdd();
    EXPECT_EQ(p->ProtocolRtpGet(), (std::vector<RTPProtocol*>{first, second}));
    // A proxy held on the first session, used to see that removal empties it.
    proxy::Proxy<RTPProtocol> handle(first);
    mark();
    // Removal is local only. No request is journaled, the proxy turns null and the port still
    // lists the second session.
    p->ProtocolRtpRemove(*first);
    p->ProtocolRtpRemove(*first);  // no longer listed: ignored
    EXPECT_EQ(requestsSinceMark(), std::vector<std::string>{});
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(p->ProtocolRtpGet(), std::vector<RTPProtocol*>{second});
}

// ---- Two sessions exchanging packets -------------------------------------------

TEST_F(RtpSessionTest, PacketsReachTheSessionAtTheDestinationAndResultsAgree) {
    // Three ports, each with its own IPv4 address. The receiver and elsewhere both listen on 5004,
    // so only the destination address decides which one gets the packets.
    RTPProtocol* sender = addressedPort("02:00:00:00:00:01", "10.0.0.1")->ProtocolRtpAdd();
    RTPProtocol* receiver = addressedPort("02:00:00:00:00:02", "10.0.0.2")->ProtocolRtpAdd();
    RTPProtocol* elsewhere = addressedPort("02:00:00:00:00:03", "10.0.0.3")->ProtocolRtpAdd();
    for (RTPProtocol* s : {receiver, elsewhere}) {
        s->LocalPortSet(5004);
        s->SessionCreate();
    }
    // The SSRC 1111, the contributing source 7 and the starting timestamp 1000 all reappear in the
    // received records below.
    sender->LocalSSRCSet(1111);
    sender->OutboundContribSourceAdd(7);
    sender->OutboundInitialTimeStampSet(1000);
    sender->OutboundPayloadBlockSet({{B("a\0b"s), 96, 0, 0, 0, 0}, {B("cd"), 96, 1, 0, 0, 0}});
    // Two adds of the same destination send the two blocks twice. Four packets go out, in the
    // order a\0b, cd, a\0b, cd.
    sender->SessionAddDestination("10.0.0.2", 5004);
    sender->SessionAddDestination("10.0.0.2", 5004);

    // Returns the last three of the four, oldest first. The timestamps step by 160 from 1000, so
    // these carry 1160, 1320 and 1480. The sixth value runs 1, 2, 3, the eighth matches the
    // payload length (2 for "cd", 3 for "a\0b"), the tenth is the SSRC and the twelfth the
    // contributing source.
    EXPECT_EQ(PacketTexts(receiver->InboundGetLastPackets(3)),
              (std::vector<std::string>{
                  "96 1 0 0 0 1 1 2 1160 1111 2 7 'cd'",
                  "96 0 0 0 0 2 1 3 1320 1111 3 7 'a\0b'"s,
                  "96 1 0 0 0 3 1 2 1480 1111 4 7 'cd'",
              }));
    // Asking for ten returns the four that exist, so the count is only an upper bound.
    EXPECT_EQ(receiver->InboundGetLastPayload(10),
              (std::vector<Bytes>{B("a\0b"s), B("cd"), B("a\0b"s), B("cd")}));
    EXPECT_EQ(PacketTexts(elsewhere->InboundGetLastPackets(10)), std::vector<std::string>{});

    // OctetsSent counts payload bytes only: 3 + 2 + 3 + 2 = 10 over the four packets.
    EXPECT_EQ(sender->SessionInfo()->OutboundResultGet()->DescriptionGet(), "Outbound: {\n"
                                                                           "  OctetsSent: 10\n"
                                                                           "  PacketsLost: 0\n"
                                                                           "  PacketsSent: 4\n"
                                                                           "  SequenceNumberWrapArounds: 0\n"
                                                                           "  TimestampWrapArounds: 0\n"
                                                                           "}\n");
    // There is one inbound result for the one sending SSRC. Its 4 received and 10 payload bytes
    // match the sender's counts, and TimestampPrior is the last packet's 1480.
    const std::vector<API::RTPInboundResult*> inbound = receiver->SessionInfo()->InboundResultGet();
    ASSERT_EQ(inbound.size(), 1u);
    EXPECT_EQ(inbound[0]->PayloadBytesReceivedGet(), 10);
    EXPECT_EQ(inbound[0]->DescriptionGet(), "Inbound: {\n"
                                            "  BadReceived: 0\n"
                                            "  BadSeq: 0\n"
                                            "  BaseSeq: 0\n"
                                            "  ExpectedPrior: 2\n"
                                            "  InterArrivalJitter: 0\n"
                                            "  MaxSeq: 3\n"
                                            "  Misordered: 0\n"
                                            "  Probation: 0\n"
                                            "  Received: 4\n"
                                            "  ReceivedPrior: 2\n"
                                            "  SSRC: 1111\n"
                                            "  SeqCycleCount: 0\n"
                                            "  TimestampPrior: 1480\n"
                                            "  TimestampWraparounds: 0\n"
                                            "  Transit: 0\n"
                                            "}\n");
}

TEST_F(RtpSessionTest, LostAndTamperedPacketsShowOnBothSides) {
    RTPProtocol* sender = addressedPort("02:00:00:00:00:01", "10.0.0.1")->ProtocolRtpAdd();
    RTPProtocol* receiver = addressedPort("02:00:00:00:00:02", "10.0.0.2")->ProtocolRtpAdd();
    receiver->LocalPortSet(5004);
    receiver->SessionCreate();
    sender->LocalSSRCSet(9);
    // With a loss fraction of 0.5, only "1" and "3" of the four one-byte blocks arrive. The sender
    // counts the other two as lost, giving 2 sent and 2 lost.
    sender->OutboundLossFractionSet(0.5);
    sender->OutboundPayloadBlockSet({{B("1"), 0, 0, 0, 0, 0}, {B("2"), 0, 0, 0, 0, 0}, {B("3"), 0, 0, 0, 0, 0},
                                     {B("4"), 0, 0, 0, 0, 0}});
    sender->SessionAddDestination("10.0.0.2", 5004);
    EXPECT_EQ(receiver->InboundGetLastPayload(10), (std::vector<Bytes>{B("1"), B("3")}));
    // The result is fetched here and kept. It holds this moment's counts until it is refreshed.
    API::RTPOutboundResult* out = sender->SessionInfo()->OutboundResultGet();
    EXPECT_EQ(std::vector<long long>({out->NumberOfPacketsSentGet(), out->NumberOfPacketsLostGet()}),
              (std::vector<long long>{2, 2}));

    // A tag forced wrong: the next burst arrives bad and is not kept.
    sender->OutboundLossFractionSet(0.0);
    // Both sides use the same 80-bit tag, so only the forced wrong MAC makes the packets bad.
    sender->OutboundAuthenticationProtocolSet(RTPProtocol::AuthenticationProtocol::HmacSha1Tag80);
    receiver->InboundAuthenticationProtocolSet(RTPProtocol::AuthenticationProtocol::HmacSha1Tag80);
    sender->OutboundForceWrongMacSet(true);
    sender->SessionAddDestination("10.0.0.2", 5004);
    mark();
    // Before this call the result still shows 2 sent and 2 lost from the first burst. Refresh asks
    // the server once, and then shows 6 sent, since none of the four new packets was lost.
    out->Refresh();
    EXPECT_EQ(requestsSinceMark(), std::vector<std::string>{"RTP.GetOutboundResult(" + IdText(*sender) + ")"});
    EXPECT_EQ(std::vector<long long>({out->NumberOfPacketsSentGet(), out->NumberOfPacketsLostGet()}),
              (std::vector<long long>{6, 2}));
    // Bad packets are not kept: the last payloads are still only "1" and "3". The inbound counts
    // show 2 received and 4 bad.
    EXPECT_EQ(receiver->InboundGetLastPayload(10), (std::vector<Bytes>{B("1"), B("3")}));
    const std::vector<API::RTPInboundResult*> inbound = receiver->SessionInfo()->InboundResultGet();
    ASSERT_EQ(inbound.size(), 1u);
    EXPECT_EQ(std::vector<long long>({inbound[0]->PacketsReceivedGet(), inbound[0]->BadPacketsReceivedGet()}),
              (std::vector<long long>{2, 4}));
}

// ---- Results -----------------------------------------------------------------------

TEST_F(RtpSessionTest, InboundResultsAreNewOnEveryCallAndTheOutboundResultIsKept) {
    RTPProtocol* sender = addressedPort("02:00:00:00:00:01", "10.0.0.1")->ProtocolRtpAdd();
    RTPProtocol* receiver = addressedPort("02:00:00:00:00:02", "10.0.0.2")->ProtocolRtpAdd();
    receiver->LocalPortSet(5004);
    receiver->SessionCreate();
    sender->SessionAddDestination("10.0.0.2", 5004);
    API::RTPSessionInfo* info = receiver->SessionInfo();
    const std::string id = IdText(*receiver);
    mark();
    // Each call asks the server again and builds new result objects.
    const std::vector<API::RTPInboundResult*> first = info->InboundResultGet();
    ASSERT_EQ(first.size(), 1u);
    const std::int32_t firstId = first[0]->ObjectIdGet();
    const std::vector<API::RTPInboundResult*> second = info->InboundResultGet();
    ASSERT_EQ(second.size(), 1u);
    // The second call's result is a different object with a different id.
    EXPECT_NE(second[0]->ObjectIdGet(), firstId);
    // The earlier result has left the tree: it was released.
    EXPECT_EQ(info->GetMetaDataChildren(), std::vector<API::MetaData*>{second[0]});

    API::RTPOutboundResult* out = info->OutboundResultGet();
    // The outbound result, by contrast, is fetched once; the same object comes back without a
    // second request. The journal therefore holds two inbound requests and one outbound.
    EXPECT_EQ(info->OutboundResultGet(), out);
    EXPECT_EQ(requestsSinceMark(), (std::vector<std::string>{
                                       "RTP.GetInboundResults(" + id + ")",
                                       "RTP.GetInboundResults(" + id + ")",
                                       "RTP.GetOutboundResult(" + id + ")",
                                   }));
    // A refresh of the session information replaces the inbound results,
    // then refreshes the outbound one.
    info->Refresh();
    EXPECT_EQ(requestsSinceMark(), (std::vector<std::string>{
                                       "RTP.GetInboundResults(" + id + ")",
                                       "RTP.GetOutboundResult(" + id + ")",
                                   }));
}

TEST_F(RtpSessionTest, AMissingCounterIsUnavailableAndTheOthersStillAnswer) {
    // The scenario leaves two RTP counters out of the server's replies. The assertions below show
    // which getters that affects.
    start(R"({"omit_counters": {"RTP": [12, 130]}})");
    RTPProtocol* sender = addressedPort("02:00:00:00:00:01", "10.0.0.1")->ProtocolRtpAdd();
    RTPProtocol* receiver = addressedPort("02:00:00:00:00:02", "10.0.0.2")->ProtocolRtpAdd();
    receiver->LocalPortSet(5004);
    receiver->SessionCreate();
    sender->SessionAddDestination("10.0.0.2", 5004);
    const std::vector<API::RTPInboundResult*> inbound = receiver->SessionInfo()->InboundResultGet();
    ASSERT_EQ(inbound.size(), 1u);
    // A missing counter throws only from its own getter. PacketsReceivedGet on the same result
    // still answers 1.
    EXPECT_EQ(messageOf<PE::CounterUnavailable>([&] { inbound[0]->InterArrivalJitterGet(); }),
              "The counter inter_arrival_jitter is unavailable");
    EXPECT_EQ(inbound[0]->PacketsReceivedGet(), 1);
    API::RTPOutboundResult* out = sender->SessionInfo()->OutboundResultGet();
    EXPECT_EQ(messageOf<PE::CounterUnavailable>([&] { out->NumberOfOctetsSentGet(); }),
              "The counter NumberOfOctetsSent is unavailable");
    // The description does not throw: the missing counter prints as "(unavailable)" and the others
    // print their values.
    EXPECT_EQ(out->DescriptionGet(), "Outbound: {\n"
                                     "  OctetsSent: (unavailable)\n"
                                     "  PacketsLost: 0\n"
                                     "  PacketsSent: 1\n"
                                     "  SequenceNumberWrapArounds: 0\n"
                                     "  TimestampWrapArounds: 0\n"
                                     "}\n");
}

// ---- Decoding ------------------------------------------------------------------------

Tree Ints(std::vector<int> v) { return Tree(std::move(v)); }
// Together with Ints, builds the id and value lists of a counter map as tree nodes. Longs carries
// values that do not fit in 32 bits.
Tree Longs(std::vector<long long> v) { return Tree(std::move(v)); }

TEST_F(RtpSessionTest, PacketRecordsDecodeTolerantlyAndRefuseWrongKinds) {
    struct Case {
        std::string label;
        Tree reply;
        std::string outcome;  // the records, or the error
    };
    // Each case becomes one canned reply to RTP.GetLastPackets, served in the order listed, so the
    // n-th call below decodes the n-th reply.
    const std::vector<Case> cases = {
        {"three children", wire::List({wire::List({wire::Int32(1), wire::Int32(2), wire::Int32(3)})}),
         "1 2 3 0 0 0 0 0 0 0 0 0 ''"},
        {"child 5 without a value",
         wire::List({wire::List({wire::Int32(1), wire::Int32(2), wire::Int32(3), wire::Int32(4), wire::Int32(5),
                                 Ints({}), wire::Int32(7), wire::Int32(8), wire::Int64(9), wire::Int64(10),
                                 wire::Int64(11), wire::Int64(12), wire::Text("p"), wire::Text("extra")})}),
         "1 2 3 4 5 0 7 8 9 10 11 12 'p'"},
        {"no packets", wire::List(), ""},
        {"a child of the wrong kind", wire::List({wire::List({wire::Text("1")})}), "std::bad_cast: std::bad_cast"},
        {"an item that is no list", wire::List({wire::Int32(1)}), "std::bad_cast: std::bad_cast"},
    };
    std::map<std::string, std::vector<kestrix::testserver::FixedReply>> replies;
    for (const Case& c : cases) replies["RTP.GetLastPackets"].push_back(srvtest::Reply(c.reply));
    startWith(replies);
    RTPProtocol* s = session();
    // A record with three children fills the first three values, leaving the other nine at 0 and
    // the payload empty. An empty INT32 list at child 5 gives 0, and a fourteenth child is
    // ignored. An empty reply gives no records, and a child or item of the wrong node kind throws
    // std::bad_cast.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string outcome;
        // errorOf yields "no error" when nothing is thrown, and otherwise the exception's type and
        // message. That lets one comparison cover both the records and the errors.
        const std::string error = errorOf([&] {
            for (const std::string& line : PacketTexts(s->InboundGetLastPackets(5))) outcome += line;
        });
        EXPECT_EQ(error == "no error" ? outcome : error, c.outcome);
    }
}

TEST_F(RtpSessionTest, CounterMapsKeepIdsAsReceivedAndRefuseUnequalLists) {
    // Each map is a pair of lists, ids then values, matched by position.
    const Tree maps = wire::List({
        wire::List({Ints({6, 8, 12}), Longs({4294967297LL, 4294967297LL, 1500000})}),
        wire::List({Ints({0, 0, 99, 12}), Longs({5, 6, 7, -3000000000LL})}),
    });
    const Tree unequal = wire::List({wire::List({Ints({0, 1}), Longs({5})})});
    // The two maps answer the first call and the unequal map answers the second.
    startWith({{"RTP.GetInboundResults", {srvtest::Reply(maps), srvtest::Reply(unequal)}}});
    RTPProtocol* s = session();
    const std::vector<API::RTPInboundResult*> results = s->SessionInfo()->InboundResultGet();
    ASSERT_EQ(results.size(), 2u);
    // 4294967297 is 2^32 + 1. The packets-received getter keeps only the low 32 bits and reads 1,
    // while the bad-packets getter keeps all 64 bits and reads 4294967297.
    EXPECT_EQ(results[0]->PacketsReceivedGet(), 1);
    EXPECT_EQ(results[0]->BadPacketsReceivedGet(), 4294967297LL);
    // The jitter value is scaled by 10^-9: 1500000 reads 0.0015 here, and -3000000000 reads -3.0
    // below.
    EXPECT_EQ(results[0]->InterArrivalJitterGet(), 0.0015);
    EXPECT_EQ(results[1]->SSRCGet(), 5);  // the first of two equal ids
    EXPECT_EQ(results[1]->InterArrivalJitterGet(), -3.0);
    // A counter whose id the map does not hold makes its getter throw CounterUnavailable.
    EXPECT_EQ(errorOf([&] { results[1]->MaxSequenceNumberGet(); }),
              "API::PrivateExceptions::CounterUnavailable: The counter max_seq is unavailable");

    // A map with 2 ids and 1 value refuses the whole reply.
    EXPECT_EQ(errorOf([&] { s->SessionInfo()->InboundResultGet(); }),
              "std::runtime_error: Counter map holds 2 ids and 1 values");
    // After the refusal the session information has no result children. The first call's results
    // are gone, and the failed call attached none.
    EXPECT_EQ(s->SessionInfo()->GetMetaDataChildren().size(), 0u);
}

}  // namespace
