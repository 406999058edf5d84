// RTCP sessions end to end against the simulated server: the settings on
// the wire and in the description, captures, session information, the
// reports of a session that watches an RTP session exchanging packets with
// another port, and the tolerant decoding of the result records.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/Proxy.h"
#include "api/rtp/RTCPProtocol.h"
#include "api/rtp/RTCPSessionInfo.h"
#include "api/rtp/RTPProtocol.h"
#include "tests/api/rtp/RtpTestSupport.h"

namespace {

using namespace std::string_literals;
using API::RTCPProtocol;
using API::RTPProtocol;
using rtptest::IdText;
using Bytes = std::vector<unsigned char>;
using Tree = Orvanta::RPC::RecursiveAttribute;
namespace PE = API::PrivateExceptions;
namespace wire = kestrix::testserver::wire;

// The description of a session that holds nothing yet, with its inbound
// capture id as the server answers it.
std::string FreshDescription(const std::string& inboundCaptureId) {
    // The attribute lines come in byte order of their names, so SDESCCName sorts before SDESCName.
    // Text settings read "(empty)" and numbers read 0. The nested session information has no
    // InboundResult block because a fresh session's inbound list is empty. Only the capture id
    // varies, so tests can pass "1", "2" or an error text.
    return "RTCPProtocol: {\n"
           "  ControlTrafficFrag: 0\n"
           "  DisableRtcpBye: 0\n"
           "  DisableRtcpReports: 0\n"
           "  EnableRtcpXr: 0\n"
           "  InboundCaptureId: " +
           inboundCaptureId +
           "\n"
           "  LocalPort: 0\n"
           "  LocalSSRC: 0\n"
           "  MinRtcpPacketSize: 0\n"
           "  OutboundCaptureId: 0\n"
           "  PacketizationPeriod: 0\n"
           "  RemoteAddress: (empty)\n"
           "  RemotePort: 0\n"
           "  SDESCCName: (empty)\n"
           "  SDESCName: (empty)\n"
           "  SDESEmail: (empty)\n"
           "  SDESLoc: (empty)\n"
           "  SDESName: (empty)\n"
           "  SDESNote: (empty)\n"
           "  SDESPhone: (empty)\n"
           "  SDESSendCName: 0\n"
           "  SDESSendEmail: 0\n"
           "  SDESSendLoc: 0\n"
           "  SDESSendName: 0\n"
           "  SDESSendNote: 0\n"
           "  SDESSendPhone: 0\n"
           "  SDESSendTool: 0\n"
           "  SDESTool: (empty)\n"
           "  SessionBandwidth: 0\n"
           "  TimestampUnit: 0\n"
           "  WrongRtcpMacBytes: 0\n"
           "  RTCPSessionInfo: {\n"
           "    Outbound: {\n"
           "      PacketsSent: 0\n"
           "    }\n"
           "  }\n"
           "}\n";
}

// `description` with the attribute line of `line`'s name replaced by `line`
// ("LocalPort: 5005").
std::string WithLine(std::string description, const std::string& line) {
    // The pattern keeps the name with its ": " and puts a newline and two spaces in front. This
    // anchors it to a whole top-level attribute line. For "LocalPort: 5005", find(':') is 9, so
    // the substring takes 11 characters and the pattern is "\n  LocalPort: ". Nested lines,
    // indented by four spaces, cannot match, and neither can a longer name that shares the prefix.
    const std::string name = "\n  " + line.substr(0, line.find(':') + 2);
    const std::size_t start = description.find(name);
    // An unknown name changes the text instead of leaving it unchanged, so the comparison that
    // uses the result fails and shows the missing name.
    if (start == std::string::npos) return description + "(no line " + name + ")";
    // The search starts one past the leading newline at start, so it finds the end of the
    // attribute's own line rather than the newline just matched.
    const std::size_t end = description.find('\n', start + 1);
    // start + 3 skips the newline and the two spaces, so only "Name: old value" is overwritten and
    // the indentation and line end stay.
    return description.replace(start + 3, end - start - 3, line);
}

// Fixture for RTCP sessions; the port, request log and scripted server replies come from the RTP
// test support it derives from.
class RtcpSessionTest : public rtptest::RtpTest {
protected:
    // Adds a new RTCP session on the port the fixture gives for mac; each call adds another
    // session.
    RTCPProtocol* session(const std::string& mac = "02:00:00:00:00:01") { return port(mac)->ProtocolRtcpAdd(); }
};

// ---- Settings ----------------------------------------------------------------------

TEST_F(RtcpSessionTest, WriteOnlySettingsAndWatchingChangeNothingTheDescriptionShows) {
    API::KestrixPort* p = port("02:00:00:00:00:01");
    RTCPProtocol* s = p->ProtocolRtcpAdd();
    RTPProtocol* rtp = p->ProtocolRtpAdd();
    const std::string id = IdText(*s);
    // Starts the request log here, so the creation of both sessions above is not part of the
    // expected list.
    mark();
    s->SessionWatchRtpSession(*rtp);
    s->RtcpSequenceNumbersSet({});
    s->RtcpSequenceNumbersSet({1, 65535});
    s->InboundSecretSet(Bytes());
    // The pad holds an embedded zero byte, which must reach the wire intact.
    s->InboundPadSet({'p', 0});
    s->OutboundSecretSet({'s'});
    s->OutboundPadSet({'q'});
    // SessionCreate and SessionDestroy appear nowhere in the expected list: for this session they
    // send no request.
    s->SessionCreate();
    s->SessionDestroy();
    // The "s suffix builds a std::string from the literal's full length, so the \0 stays in the
    // expected text; a plain literal would stop at it.
    EXPECT_EQ(requestsSinceMark(), (std::vector<std::string>{
                                       "RTCP.WatchRTPSession(" + id + ", " + IdText(*rtp) + ")",
                                       "RTCP.SetSequenceNumbers(" + id + ", INT32[])",
                                       "RTCP.SetSequenceNumbers(" + id + ", INT32[1,65535])",
                                       "RTCP.SetInboundSecret(" + id + ", STRING[])",
                                       "RTCP.SetInboundPad(" + id + ", " + "STRING[p\0]"s + ")",
                                       "RTCP.SetOutboundSecret(" + id + ", STRING[s])",
                                       "RTCP.SetOutboundPad(" + id + ", STRING[q])",
                                   }));
    // A description refreshes the session (a new session information that
    // fetches, then fetches again as a child) and asks for the capture id.
    EXPECT_EQ(s->DescriptionGet(), FreshDescription("1"));
    // One refresh of session information costs this pair of requests, inbound results first.
    const std::vector<std::string> fetch = {"RTCP.GetInboundResults(" + id + ")",
                                            "RTCP.GetOutboundResult(" + id + ")"};
    // Each expected list here holds only the requests since the previous check. A description
    // sends the fetch pair twice, then the capture id request, five requests in all.
    EXPECT_EQ(requestsSinceMark(), (std::vector<std::string>{fetch[0], fetch[1], fetch[0], fetch[1],
                                                             "RTCP.GetInboundCaptureId(" + id + ")"}));
    // A second description repeats all five requests: neither the description nor the capture id
    // is kept between calls.
    EXPECT_EQ(s->DescriptionGet(), FreshDescription("1"));
    EXPECT_EQ(requestsSinceMark(), (std::vector<std::string>{fetch[0], fetch[1], fetch[0], fetch[1],
                                                             "RTCP.GetInboundCaptureId(" + id + ")"}));
    // The outbound capture id comes from the session's cache: zero requests follow.
    EXPECT_EQ(s->OutboundCaptureIdGet(), 0);
    EXPECT_EQ(requestsSinceMark(), std::vector<std::string>{});
}

// One row per setter: the command expected on the wire, a call of the setter, the argument's text
// after the session id, and the description line it should change, or empty when the setting is
// cached but not described.
struct RtcpSetterCase {
    std::string command;
    std::function<void(RTCPProtocol&)> set;
    std::string argument;  // the value's node after the session's id
    std::string attribute;  // the description line it changes
};

TEST_F(RtcpSessionTest, EachSetterSendsItsCommandAndTheDescriptionShowsTheCache) {
    using Enc = RTCPProtocol::EncryptionProtocol;
    using Auth = RTCPProtocol::AuthenticationProtocol;
    // The 64-bit values go out as INT64: 4294967295 is above the INT32 range and 8589934592 is
    // 2^33. The enum rows show the wire numbers: AesF8Mode128 and HmacSha1Tag32 send 2,
    // AesCounterMode128 and HmacSha1Tag80 send 1.
    const std::vector<RtcpSetterCase> cases = {
        {"SetLocalPort", [](RTCPProtocol& s) { s.LocalPortSet(5005); }, "INT32[5005]", "LocalPort: 5005"},
        {"SetRemotePort", [](RTCPProtocol& s) { s.RemotePortSet(5007); }, "INT32[5007]", "RemotePort: 5007"},
        {"SetRemoteIP", [](RTCPProtocol& s) { s.RemoteAddressSet("10.0.0.2"); }, "STRING[10.0.0.2]",
         "RemoteAddress: 10.0.0.2"},
        {"SetLocalSSRC", [](RTCPProtocol& s) { s.LocalSSRCSet(4294967295LL); }, "INT64[4294967295]",
         "LocalSSRC: 4294967295"},
        {"SetPacketizationPeriod", [](RTCPProtocol& s) { s.PacketizationPeriodSet(20); }, "INT32[20]",
         "PacketizationPeriod: 20"},
        {"SetSessionBandwidth", [](RTCPProtocol& s) { s.SessionBandwidthSet(64000); }, "INT32[64000]",
         "SessionBandwidth: 64000"},
        {"SetTimestampUnit", [](RTCPProtocol& s) { s.TimestampUnitSet(8000); }, "INT32[8000]",
         "TimestampUnit: 8000"},
        {"SetControlTrafficFrag", [](RTCPProtocol& s) { s.ControlTrafficFragSet(0.05); }, "DOUBLE[0.05]",
         "ControlTrafficFrag: 0.05"},
        {"SetSDESName", [](RTCPProtocol& s) { s.SDESNameSet("Alice"); }, "STRING[Alice]", "SDESName: Alice"},
        {"SetSDESEmail", [](RTCPProtocol& s) { s.SDESEmailSet("a@b"); }, "STRING[a@b]", "SDESEmail: a@b"},
        {"SetSDESPhone", [](RTCPProtocol& s) { s.SDESPhoneSet("+1"); }, "STRING[+1]", "SDESPhone: +1"},
        {"SetSDESLoc", [](RTCPProtocol& s) { s.SDESLocSet("lab"); }, "STRING[lab]", "SDESLoc: lab"},
        {"SetSDESTool", [](RTCPProtocol& s) { s.SDESToolSet("t"); }, "STRING[t]", "SDESTool: t"},
        {"SetSDESNote", [](RTCPProtocol& s) { s.SDESNoteSet("n"); }, "STRING[n]", "SDESNote: n"},
        {"SetSDESSendCName", [](RTCPProtocol& s) { s.SDESSendCNameSet(true); }, "INT32[1]", "SDESSendCName: 1"},
        {"SetSDESSendName", [](RTCPProtocol& s) { s.SDESSendNameSet(true); }, "INT32[1]", "SDESSendName: 1"},
        {"SetSDESSendEmail", [](RTCPProtocol& s) { s.SDESSendEmailSet(true); }, "INT32[1]", "SDESSendEmail: 1"},
        {"SetSDESSendPhone", [](RTCPProtocol& s) { s.SDESSendPhoneSet(true); }, "INT32[1]", "SDESSendPhone: 1"},
        {"SetSDESSendLoc", [](RTCPProtocol& s) { s.SDESSendLocSet(true); }, "INT32[1]", "SDESSendLoc: 1"},
        {"SetSDESSendNote", [](RTCPProtocol& s) { s.SDESSendNoteSet(true); }, "INT32[1]", "SDESSendNote: 1"},
        {"SetSDESSendTool", [](RTCPProtocol& s) { s.SDESSendToolSet(true); }, "INT32[1]", "SDESSendTool: 1"},
        {"SetMinRtcpPacketSize", [](RTCPProtocol& s) { s.MinRtcpPacketSizeSet(128); }, "INT32[128]",
         "MinRtcpPacketSize: 128"},
        {"SetWrongRtcpMacBytes", [](RTCPProtocol& s) { s.WrongRtcpMacBytesSet(true); }, "INT32[1]",
         "WrongRtcpMacBytes: 1"},
        {"SetDisableRtcpReports", [](RTCPProtocol& s) { s.DisableRtcpReportsSet(true); }, "INT32[1]",
         "DisableRtcpReports: 1"},
        {"SetDisableRtcpBye", [](RTCPProtocol& s) { s.DisableRtcpByeSet(true); }, "INT32[1]",
         "DisableRtcpBye: 1"},
        {"SetEnableRtcpXr", [](RTCPProtocol& s) { s.EnableRtcpXrSet(true); }, "INT32[1]", "EnableRtcpXr: 1"},
        {"SetOutboundCaptureId", [](RTCPProtocol& s) { s.OutboundCaptureIdSet(8589934592LL); },
         "INT64[8589934592]", "OutboundCaptureId: 8589934592"},
        // Cached, not described.
        {"SetInboundEncryptionProtocol", [](RTCPProtocol& s) { s.InboundEncryptionProtocolSet(Enc::AesF8Mode128); },
         "INT32[2]", ""},
        {"SetOutboundEncryptionProtocol",
         [](RTCPProtocol& s) { s.OutboundEncryptionProtocolSet(Enc::AesCounterMode128); }, "INT32[1]", ""},
        {"SetInboundAuthenticationProtocol",
         [](RTCPProtocol& s) { s.InboundAuthenticationProtocolSet(Auth::HmacSha1Tag32); }, "INT32[2]", ""},
        {"SetOutboundAuthenticationProtocol",
         [](RTCPProtocol& s) { s.OutboundAuthenticationProtocolSet(Auth::HmacSha1Tag80); }, "INT32[1]", ""},
    };
    RTCPProtocol* s = session();
    const std::string id = IdText(*s);
    // expected accumulates every change, so each description check also proves that the earlier
    // settings were kept.
    std::string expected = FreshDescription("1");
    for (const RtcpSetterCase& c : cases) {
        SCOPED_TRACE(c.command);
        mark();
        c.set(*s);
        // Every setter sends exactly one request, with the command and argument of its row.
        EXPECT_EQ(requestsSinceMark(), std::vector<std::string>{"RTCP." + c.command + "(" + id + ", " + c.argument + ")"});
        // An empty attribute leaves expected as it was, which checks that the setting left the
        // description untouched.
        if (!c.attribute.empty()) expected = WithLine(expected, c.attribute);
        EXPECT_EQ(s->DescriptionGet(), expected);
    }
    // The getters give back the cached enum values, compared as ints against the numbers sent
    // above.
    EXPECT_EQ(std::vector<int>({static_cast<int>(s->InboundEncryptionProtocolGet()),
                                static_cast<int>(s->OutboundEncryptionProtocolGet()),
                                static_cast<int>(s->InboundAuthenticationProtocolGet()),
                                static_cast<int>(s->OutboundAuthenticationProtocolGet())}),
              (std::vector<int>{2, 1, 2, 1}));

    // The CNAME shows under two names; its getter's text follows later sets.
    const std::string& cname = s->SDESCNameGet();
    // cname was taken by reference before this point, so the check below reads the cached string
    // after the setter rewrites it.
    mark();
    s->SDESCNameSet("alice");
    EXPECT_EQ(requestsSinceMark(), std::vector<std::string>{"RTCP.SetSDESCName(" + id + ", STRING[alice])"});
    // The earlier reference now reads the new text: the getter hands out the cached string itself,
    // not a copy.
    EXPECT_EQ(cname, "alice");
    // Setting the CNAME changes both the SDESCCName and the SDESCName lines.
    EXPECT_EQ(s->DescriptionGet(), WithLine(WithLine(expected, "SDESCCName: alice"), "SDESCName: alice"));
}

TEST_F(RtcpSessionTest, AFullWidthSsrcIsSentAndKeptWhenTheServerTakesIt) {
    // The single scripted reply covers only the first SetLocalSSRC. Later calls reach the
    // simulated server's own handling.
    startWith({{"RTCP.SetLocalSSRC", {srvtest::Reply(wire::List())}}});
    RTCPProtocol* s = session();
    mark();
    // 4294967296 is 2^32, one past the largest 32-bit value. It is still sent as INT64, and the
    // scripted empty reply accepts it.
    s->LocalSSRCSet(4294967296LL);
    EXPECT_EQ(requestsSinceMark(),
              std::vector<std::string>{"RTCP.SetLocalSSRC(" + IdText(*s) + ", INT64[4294967296])"});
    EXPECT_EQ(s->LocalSSRCGet(), 4294967296LL);
    // The simulated server itself refuses what is no 32-bit SSRC.
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { s->LocalSSRCSet(4294967297LL); }), "Invalid config: 4294967297");
    // The refused set leaves the cache at the last value the server accepted.
    EXPECT_EQ(s->LocalSSRCGet(), 4294967296LL);
}

TEST_F(RtcpSessionTest, ADestinationWhosePortIsRefusedKeepsTheNewAddressAndStartsNothing) {
    RTCPProtocol* s = session();
    const std::string id = IdText(*s);
    s->SessionAddDestination("10.0.0.2", 5005);
    mark();
    // 65536 is one past the 16-bit port range. The request list below shows that the address is
    // sent and accepted first, then the port is refused.
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { s->SessionAddDestination("10.0.0.3", 65536); }),
              "Invalid config: 65536");
    // The address from the half-finished call stays cached while the port keeps its earlier 5005.
    EXPECT_EQ(s->RemoteAddressGet(), "10.0.0.3");
    EXPECT_EQ(s->RemotePortGet(), 5005);
    // A refused address ends the call before any port request, as the expected list shows.
    EXPECT_EQ(messageOf<PE::BadIPAddress>([&] { s->SessionAddDestination("nowhere", 5006); }),
              "Bad IP address: nowhere");
    EXPECT_EQ(requestsSinceMark(), (std::vector<std::string>{
                                       "RTCP.SetRemoteIP(" + id + ", STRING[10.0.0.3])",
                                       "RTCP.SetRemotePort(" + id + ", INT32[65536])",
                                       "RTCP.SetRemoteIP(" + id + ", STRING[nowhere])",
                                   }));
    // A refused address leaves the cache at the last accepted one.
    EXPECT_EQ(s->RemoteAddressGet(), "10.0.0.3");
}

TEST_F(RtcpSessionTest, WatchingAnRtpSessionOfAnotherPortIsRefused) {
    RTCPProtocol* s = session("02:00:00:00:00:01");
    RTPProtocol* other = port("02:00:00:00:00:02")->ProtocolRtpAdd();
    // The refusal text names the other session by its remote id.
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { s->SessionWatchRtpSession(*other); }),
              "Invalid config: RTP session " + other->getRemoteId().toString() + " is on another port");
}

// ---- Captures and session information ------------------------------------------

TEST_F(RtcpSessionTest, CapturesAreMadeOnceOnThePortAndForgottenWhenRemoved) {
    API::KestrixPort* p = port("02:00:00:00:00:01");
    RTCPProtocol* s = p->ProtocolRtcpAdd();
    // The first get makes the inbound capture on the port; the second returns the same object.
    API::CaptureRawPacket* in = s->InboundCaptureGet();
    EXPECT_EQ(s->InboundCaptureGet(), in);
    API::CaptureRawPacket* out = s->OutboundCaptureGet();
    API::CaptureRawPacket* other = p->RxCaptureBasicAdd();
    // The port lists the session's captures in the order they were made, next to one the port
    // added directly.
    EXPECT_EQ(p->RxCaptureBasicGet(), (std::vector<API::CaptureRawPacket*>{in, out, other}));

    s->CaptureRemove(*other);  // not cached: the port removes it, the caches stay
    EXPECT_EQ(p->RxCaptureBasicGet(), (std::vector<API::CaptureRawPacket*>{in, out}));
    EXPECT_EQ(s->InboundCaptureGet(), in);
    EXPECT_EQ(s->OutboundCaptureGet(), out);

    // Removing a cached capture through the session drops it from the port and from the session's
    // cache.
    s->CaptureRemove(*in);
    EXPECT_EQ(p->RxCaptureBasicGet(), std::vector<API::CaptureRawPacket*>{out});
    // With the cache cleared, the next get makes a new capture, which the port lists after the
    // remaining one.
    API::CaptureRawPacket* again = s->InboundCaptureGet();
    EXPECT_EQ(p->RxCaptureBasicGet(), (std::vector<API::CaptureRawPacket*>{out, again}));
    EXPECT_EQ(s->OutboundCaptureGet(), out);

    // The captures stay with the port when the session goes, which sends
    // nothing.
    proxy::Proxy<RTCPProtocol> handle(s);
    mark();
    // Removing the session sends zero requests.
    p->ProtocolRtcpRemove(*s);
    EXPECT_EQ(requestsSinceMark(), std::vector<std::string>{});
    // The proxy handle reads null once the port has removed the session.
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(p->ProtocolRtcpGet(), std::vector<RTCPProtocol*>{});
    // Both captures the session made are still on the port.
    EXPECT_EQ(p->RxCaptureBasicGet(), (std::vector<API::CaptureRawPacket*>{out, again}));
}

// A capture the port removes behind the session's back reads null through
// the session, and stays null: the session made it once and keeps no other.
TEST_F(RtcpSessionTest, ACaptureThePortRemovedReadsNull) {
    API::KestrixPort* p = port("02:00:00:00:00:01");
    RTCPProtocol* s = p->ProtocolRtcpAdd();
    API::CaptureRawPacket* in = s->InboundCaptureGet();
    API::CaptureRawPacket* out = s->OutboundCaptureGet();
    // The removal goes through the port, not through CaptureRemove.
    p->RxCaptureBasicRemove(*in);
    EXPECT_EQ(s->InboundCaptureGet(), nullptr);
    EXPECT_EQ(s->OutboundCaptureGet(), out);
    p->RxCaptureBasicRemove(*out);
    EXPECT_EQ(s->OutboundCaptureGet(), nullptr);
    // Unlike the earlier test, where removal through the session let the getter make a new
    // capture, this inbound get still returns null.
    EXPECT_EQ(s->InboundCaptureGet(), nullptr);
    EXPECT_EQ(p->RxCaptureBasicGet(), std::vector<API::CaptureRawPacket*>{});
}

TEST_F(RtcpSessionTest, EachSessionInfoReplacesTheOneBefore) {
    RTCPProtocol* s = session();
    // The session information points back to the session that made it.
    API::RTCPSessionInfo* first = s->SessionInfo();
    EXPECT_EQ(first->GetRTCPProtocol(), s);
    API::RTCPSessionInfo* second = s->SessionInfo();
    // Only the newest session information is a metadata child of the session.
    EXPECT_EQ(s->GetMetaDataChildren(), std::vector<API::MetaData*>{second});
    // A session with no traffic yields no inbound results, and its outbound result counts zero
    // packets.
    EXPECT_EQ(second->InboundResultsGet(), std::vector<API::RTCPInboundResult*>{});
    EXPECT_EQ(second->OutboundResultsGet()->NumberOfPacketsSentGet(), 0);
}

TEST_F(RtcpSessionTest, AFailingCaptureIdLeavesTheRestOfTheDescription) {
    // Two scripted errors: one for the direct get and one for the get that the description makes.
    startWith({{"RTCP.GetInboundCaptureId", {srvtest::ErrorReply("no capture"), srvtest::ErrorReply("no capture")}}});
    RTCPProtocol* s = session();
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { s->InboundCaptureIdGet(); }), "Invalid config: no capture");
    // The description puts the error text where the capture id goes and keeps every other line.
    EXPECT_EQ(s->DescriptionGet(), FreshDescription("(Error: Invalid config: no capture)"));
}

// ---- Reports ----------------------------------------------------------------------------

TEST_F(RtcpSessionTest, ASessionWatchingAnRtpSessionReportsItsSourcesWithTheirReceiverDetails) {
    API::KestrixPort* a = addressedPort("02:00:00:00:00:01", "10.0.0.1");
    API::KestrixPort* b = addressedPort("02:00:00:00:00:02", "10.0.0.2");
    RTPProtocol* rtpA = a->ProtocolRtpAdd();
    RTPProtocol* rtpB = b->ProtocolRtpAdd();
    RTCPProtocol* rtcpA = a->ProtocolRtcpAdd();
    RTCPProtocol* rtcpB = b->ProtocolRtcpAdd();
    // Distinct SSRCs tell the two sides apart in the reports. The description below expects 1111
    // as the reported source and 2222 in its receiver details.
    rtpA->LocalSSRCSet(1111);
    rtpB->LocalSSRCSet(2222);
    // This is the same 500 the description expects as RemoteLastSenderReport for SSRC 2222.
    rtpB->OutboundInitialTimeStampSet(500);
    for (RTPProtocol* rtp : {rtpA, rtpB}) {
        rtp->LocalPortSet(5004);
        rtp->SessionCreate();
    }
    rtcpA->SessionWatchRtpSession(*rtpA);
    rtcpB->SessionWatchRtpSession(*rtpB);
    // A sends its CNAME and its tool, whose send flags are set. Its name has no send flag and
    // reads "(empty)" on B's side.
    rtcpA->SDESCNameSet("alice");
    rtcpA->SDESSendCNameSet(true);
    rtcpA->SDESNameSet("Alice A.");  // not sent
    rtcpA->SDESToolSet("kx");
    rtcpA->SDESSendToolSet(true);
    // Both RTCP sessions use port 5005, and each names the other's address, so reports flow both
    // ways.
    rtcpA->LocalPortSet(5005);
    rtcpB->LocalPortSet(5005);
    rtcpA->SessionAddDestination("10.0.0.2", 5005);
    rtcpB->SessionAddDestination("10.0.0.1", 5005);

    // Two payloads of 1024 bytes each give the 2048 octets that the description shows as "2.00
    // KiB".
    rtpA->OutboundPayloadBlockSet({{Bytes(1024, 'x'), 0, 0, 0, 0, 0}, {Bytes(1024, 'y'), 0, 0, 0, 0, 0}});
    // Packets leave once A has a destination, and B's report then counts two packets received.
    rtpA->SessionAddDestination("10.0.0.2", 5004);
    rtpB->SessionAddDestination("10.0.0.1", 5004);

    API::RTCPSessionInfo* info = rtcpB->SessionInfo();
    EXPECT_EQ(info->DescriptionGet(), "RTCPSessionInfo: {\n"
                                      "  InboundResult: {\n"
                                      "    LastSenderReport: 160\n"
                                      "    LastSenderReportTimevalSec: 0\n"
                                      "    LastSenderReportTimevalUsec: 20000\n"
                                      "    PacketsReceived: 2\n"
                                      "    RemoteCName: alice\n"
                                      "    RemoteEmail: (empty)\n"
                                      "    RemoteLocation: (empty)\n"
                                      "    RemoteName: (empty)\n"
                                      "    RemoteNote: (empty)\n"
                                      "    RemoteOctetsSent: 2.00 KiB\n"
                                      "    RemotePacketsSent: 2\n"
                                      "    RemotePhone: (empty)\n"
                                      "    RemotePriv: (empty)\n"
                                      "    RemoteRtpTimeStampIncrement: 160\n"
                                      "    RemoteTool: kx\n"
                                      "    SSRC: 1111\n"
                                      "    ReceiverDetails: {\n"
                                      "      RemoteAverageTransmissionDelay: 0\n"
                                      "      RemoteDelaySinceLastSenderReport: 0\n"
                                      "      RemoteExtendedHighestSequence: 0\n"
                                      "      RemoteFractionLoss: 0\n"
                                      "      RemoteJitter: 0\n"
                                      "      RemoteLastSenderReport: 500\n"
                                      "      RemotePacketLoss: 0\n"
                                      "      SSRC: 2222\n"
                                      "    }\n"
                                      "  }\n"
                                      "  Outbound: {\n"
                                      "    PacketsSent: 2\n"
                                      "  }\n"
                                      "}\n");
    const std::vector<API::RTCPInboundResult*> inbound = info->InboundResultsGet();
    ASSERT_EQ(inbound.size(), 1u);
    EXPECT_EQ(inbound[0]->RemoteOctetsSentGet(), 2048);
    // Repeated gets return the same receiver detail objects, not new ones per call.
    EXPECT_EQ(inbound[0]->ReceiverDetailsGet(), inbound[0]->ReceiverDetailsGet());
    ASSERT_EQ(inbound[0]->ReceiverDetailsGet().size(), 1u);
    // B's own SSRC shows up as the receiver that A reports on.
    EXPECT_EQ(inbound[0]->ReceiverDetailsGet()[0]->SSRCGet(), 2222);

    // Reports sent with a wrong tag are dropped: the source shows its
    // packets only, and a refresh replaces the earlier result objects.
    rtcpA->OutboundAuthenticationProtocolSet(RTCPProtocol::AuthenticationProtocol::HmacSha1Tag80);
    rtcpB->InboundAuthenticationProtocolSet(RTCPProtocol::AuthenticationProtocol::HmacSha1Tag80);
    rtcpA->WrongRtcpMacBytesSet(true);
    info->Refresh();
    const std::vector<API::RTCPInboundResult*> bare = info->InboundResultsGet();
    ASSERT_EQ(bare.size(), 1u);
    // After the refresh, the children are the new inbound result and the outbound result; the
    // earlier result objects are gone.
    EXPECT_EQ(info->GetMetaDataChildren(),
              (std::vector<API::MetaData*>{bare[0], info->OutboundResultsGet()}));
    // The two RTP packets still count as received, but with no accepted sender report the remote
    // count reads 0.
    EXPECT_EQ(std::vector<long long>({bare[0]->SSRCGet(), bare[0]->PacketsReceivedGet(),
                                      bare[0]->RemotePacketsSentGet()}),
              (std::vector<long long>{1111, 2, 0}));
    EXPECT_EQ(bare[0]->RemoteCNameGet(), "");
    // Without A's reports, neither its CNAME nor any receiver details reach B.
    EXPECT_EQ(bare[0]->ReceiverDetailsGet(), std::vector<API::RTCPInboundReceiverDetails*>{});

    // Describing the session replaces its session information; the text
    // is read from the new one (two more packets arrived meanwhile).
    rtpA->SessionAddDestination("10.0.0.2", 5004);
    const std::string description = rtcpB->DescriptionGet();
    // Describing the session replaced its session information, so exactly one child remains.
    const std::vector<API::MetaData*> children = rtcpB->GetMetaDataChildren();
    ASSERT_EQ(children.size(), 1u);
    auto* current = dynamic_cast<API::RTCPSessionInfo*>(children[0]);
    ASSERT_NE(current, nullptr);
    ASSERT_EQ(current->InboundResultsGet().size(), 1u);
    // Sending to the destination again added two packets to the earlier two.
    EXPECT_EQ(current->InboundResultsGet()[0]->PacketsReceivedGet(), 4);
    const std::string infoText = current->DescriptionGet();
    std::string indented;
    // Each line of the session information text gets two more spaces, as it does when nested
    // inside the session's description.
    for (std::size_t from = 0; from < infoText.size();) {
        const std::size_t end = infoText.find('\n', from) + 1;
        indented += "  " + infoText.substr(from, end - from);
        from = end;
    }
    // B's settings differ from a fresh session only in its local port, its destination, and
    // capture id 2.
    const std::string attributes = WithLine(
        WithLine(WithLine(FreshDescription("2"), "LocalPort: 5005"), "RemoteAddress: 10.0.0.1"), "RemotePort: 5005");
    // The expected text is the attribute part up to the nested block, followed by the new
    // information's own text and the closing brace.
    EXPECT_EQ(description, attributes.substr(0, attributes.find("  RTCPSessionInfo")) + indented + "}\n");
}

// ---- Decoding ------------------------------------------------------------------------

Tree L(long long v) { return wire::Int64(v); }
// Wraps a single double as a one-element list, the way doubles sit in the decoded records.
Tree D(double v) { return Tree(std::vector<double>{v}); }

// An inbound result as one line, its receiver details after it.
std::string InboundText(API::RTCPInboundResult& r) {
    std::ostringstream os;
    // The fields are printed in a fixed order: SSRC, packets received, remote packets sent and
    // octets, the three sender report values, the timestamp increment, then the eight quoted text
    // fields.
    os << r.SSRCGet() << " " << r.PacketsReceivedGet() << " " << r.RemotePacketsSentGet() << " "
       << r.RemoteOctetsSentGet() << " " << r.LastSenderReportGet() << " " << r.LastSenderReportTimevalSecGet()
       << " " << r.LastSenderReportTimevalUsecGet() << " " << r.RemoteRtpTimeStampIncrementGet() << " '"
       << r.RemoteCNameGet() << "' '" << r.RemoteNameGet() << "' '" << r.RemoteEmailGet() << "' '"
       << r.RemotePhoneGet() << "' '" << r.RemoteLocationGet() << "' '" << r.RemoteToolGet() << "' '"
       << r.RemoteNoteGet() << "' '" << r.RemotePrivGet() << "'";
    // Each receiver detail follows a " | " with its SSRC and seven values.
    for (API::RTCPInboundReceiverDetails* d : r.ReceiverDetailsGet()) {
        os << " | " << d->SSRCGet() << " " << d->RemoteJitterGet() << " " << d->RemotePacketLossGet() << " "
           << d->RemoteFractionLossGet() << " " << d->RemoteExtendedHighestSequenceGet() << " "
           << d->RemoteLastSenderReportGet() << " " << d->RemoteDelaySinceLastSenderReportGet() << " "
           << d->RemoteAverageTransmissionDelayGet();
    }
    return os.str();
}

TEST_F(RtcpSessionTest, ResultRecordsDecodeTolerantlyAndAFailedRefreshKeepsTheOutboundResult) {
    // The ninth item, 99, is past the fields a detail has, and the expected line shows only the
    // first eight.
    const Tree details1 = wire::List({L(1), L(2), L(3), D(0.5), L(5), L(6), L(7), D(8.25), L(99)});
    // A detail holding just its SSRC reads 0 for the seven values it lacks.
    const Tree details2 = wire::List({L(11)});
    // The printed line has no place for the eighth integer, 14, so its expected text goes from 13
    // straight to 1.5. The trailing text after the detail list is dropped.
    const Tree full = wire::List({L(7), L(8), L(9), L(10), L(11), L(12), L(13), L(14), D(1.5), wire::Text("c"),
                                  wire::Text("n"), wire::Text("e"), wire::Text("p"), wire::Text("l"),
                                  wire::Text("t"), wire::Text("o"), wire::Text("v"),
                                  wire::List({details1, details2}), wire::Text("ignored")});
    // A two-item record fills SSRC 5 and six packets received; every later field reads 0 or empty.
    const Tree shortRecord = wire::List({L(5), L(6)});
    // An empty list in the second place reads as 0, and the third item still lands on
    // RemotePacketsSent as 4.
    const Tree emptyItem = wire::List({L(5), Tree(std::vector<long long>{}), L(4)});
    // Text where a number belongs makes the third refresh throw std::bad_cast.
    const Tree wrongKind = wire::List({wire::Text("5")});
    // Replies are used in order: the first pair serves SessionInfo, the next pair the first
    // Refresh, and the third inbound reply the second Refresh.
    startWith({{"RTCP.GetInboundResults",
                {srvtest::Reply(wire::List({shortRecord, full, emptyItem})), srvtest::Reply(wire::List()),
                 srvtest::Reply(wire::List({wrongKind}))}},
               {"RTCP.GetOutboundResult",
                {srvtest::Reply(wire::List()), srvtest::Reply(wire::List({L(3), L(4)}))}}});
    RTCPProtocol* s = session();
    API::RTCPSessionInfo* info = s->SessionInfo();
    std::vector<std::string> lines;
    for (API::RTCPInboundResult* r : info->InboundResultsGet()) lines.push_back(InboundText(*r));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "5 6 0 0 0 0 0 0 '' '' '' '' '' '' '' ''",
                         "7 8 9 10 11 12 13 1.5 'c' 'n' 'e' 'p' 'l' 't' 'o' 'v' | 1 2 3 0.5 5 6 7 8.25 | 11 0 0 0 0 0 0 0",
                         "5 0 4 0 0 0 0 0 '' '' '' '' '' '' '' ''",
                     }));
    // An empty outbound record reads zero packets sent.
    EXPECT_EQ(info->OutboundResultsGet()->NumberOfPacketsSentGet(), 0);

    info->Refresh();
    EXPECT_EQ(info->InboundResultsGet(), std::vector<API::RTCPInboundResult*>{});
    API::RTCPOutboundResult* kept = info->OutboundResultsGet();
    // The outbound reply {3, 4} sets the packets sent to 3.
    EXPECT_EQ(kept->NumberOfPacketsSentGet(), 3);

    // The decoding error escapes Refresh as std::bad_cast.
    EXPECT_EQ(errorOf([&] { info->Refresh(); }), "std::bad_cast: std::bad_cast");
    EXPECT_EQ(info->InboundResultsGet(), std::vector<API::RTCPInboundResult*>{});
    // After the failed refresh, the outbound result is the same object with the same count.
    EXPECT_EQ(info->OutboundResultsGet(), kept);
    EXPECT_EQ(kept->NumberOfPacketsSentGet(), 3);
}

}  // namespace
