// The DHCPv4 client of a port end to end against the simulated server: the
// Perform / PerformAsync state machine (success, failure, a silent server,
// a lost connection), the broadcast flag on servers with and without its
// commands, the policy codes, settings passed on unchanged and the
// description.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "tests/api/dhcp/DHCPTestSupport.h"

namespace {

using API::DHCPv4Protocol;
using API::RetransmissionPolicy;
using dhcptest::InProcessServer;
using dhcptest::Sent;
namespace PE = API::PrivateExceptions;

// An empty subclass of the shared DHCP fixture; every helper used below, such as dhcpv4, id, mark,
// sentSinceMark, start and messageOf, comes from it or its bases.
class DHCPv4Test : public dhcptest::DHCPTest {};

// Two PerformAsync calls send a single DHCPv4.Perform, because a second start while one is pending
// sends nothing. The pending start survives an unrelated Release, and the next Perform consumes it
// without sending. Only a Perform with nothing pending sends a request of its own.
TEST_F(DHCPv4Test, PerformAsyncKeepsOneStartThatTheNextPerformCollects) {
    DHCPv4Protocol* d = dhcpv4();
    const std::string me = id(d);
    // The one request expected per start: the command, with this client's remote id as its only
    // argument.
    const Sent perform{"DHCPv4.Perform", {me}};
    // Journal comparison starts here, so the requests made while dhcpv4() set up the port are not
    // counted. As the expected lists show, each later sentSinceMark reports only what was sent
    // since the previous call.
    mark();
    d->PerformAsync();
    d->PerformAsync();  // a start is pending: nothing is sent
    // The asynchronous request is awaited in the journal first; without the wait it could still be
    // in flight when the journal is read.
    ASSERT_TRUE(server().waitJournal("DHCPv4.Perform"));
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{perform});
    // Release does not touch the pending start.
    d->Release();
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"DHCPv4.Release", {me}}}));
    d->Perform();  // collects
    // Collecting the pending start adds nothing to the journal.
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
    d->Perform();  // nothing pending: asks anew
    // PerformAsync sends a request that the next Perform collects. Together with the lone Perform
    // before it, two requests go out in all.
    d->PerformAsync();
    d->Perform();
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{perform, perform}));
}

// The scripted failure answers only the first DHCPv4.Perform ("once"). The collecting Perform
// raises it, and nothing stays pending, so the following Perform sends a second request, which
// succeeds.
TEST_F(DHCPv4Test, AFailedStartIsRaisedByTheCollectingPerformAndLeavesNothingPending) {
    start(R"({"replies": {"DHCPv4.Perform": {"error": "DHCPFailed", "message": "no offer", "once": true}}})");
    DHCPv4Protocol* d = dhcpv4();
    const Sent perform{"DHCPv4.Perform", {id(d)}};
    mark();
    d->PerformAsync();
    // The server's text "no offer" arrives behind the "DHCP failed: " prefix.
    EXPECT_EQ(messageOf<API::DHCPFailed>([&] { d->Perform(); }), "DHCP failed: no offer");
    d->Perform();
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{perform, perform}));
    EXPECT_EQ(d->OwnerGet().IpGet(), "10.20.0.10");
}

// With DiscoverMaxRetries at 2, the message counts 3 discovers: the first one plus two retries.
TEST_F(DHCPv4Test, ASilentServerFailsTheExchangeOnceTheRetransmissionsRanOut) {
    start(R"({"dhcp_silent": true})");
    DHCPv4Protocol* d = dhcpv4();
    d->DiscoverMaxRetriesSet(2);
    EXPECT_EQ(messageOf<API::DHCPFailed>([&] { d->Perform(); }), "DHCP failed: no offer after 3 discover messages");
    // The same failure comes back when the exchange was started asynchronously and collected by
    // Perform.
    d->PerformAsync();
    EXPECT_EQ(messageOf<API::DHCPFailed>([&] { d->Perform(); }), "DHCP failed: no offer after 3 discover messages");
    // Neither failed exchange gave the owner an address.
    EXPECT_EQ(d->OwnerGet().IpGet(), "0.0.0.0");
}

// With DHCPv4.Perform removed from the server's commands, PerformAsync raises UnsupportedFeature
// at the call itself. No start is left behind for Perform to collect.
TEST_F(DHCPv4Test, ASendThatFailsLeavesNothingPending) {
    start(R"({"remove_commands": ["DHCPv4.Perform"]})");
    DHCPv4Protocol* d = dhcpv4();
    mark();
    const std::string refused = "Feature not supported by Kestrix server: DHCPv4.Perform. Please update your server.";
    EXPECT_EQ(messageOf<API::UnsupportedFeature>([&] { d->PerformAsync(); }), refused);
    // Nothing was left pending: Perform asks the server itself.
    EXPECT_EQ(messageOf<API::UnsupportedFeature>([&] { d->Perform(); }), refused);
    // Neither refused call reached the journal.
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
}

// Hands the shared helper a starter (PerformAsync) and a collector (Perform) for one port's DHCPv4
// client, under the call's name and the command it sends.
TEST_F(DHCPv4Test, AStartFailsAtTheCallOnceTheConnectionIsGone) {
    expectDeferredFailsOnceTheConnectionIsGone({{"PerformAsync", "DHCPv4.Perform", [](API::KestrixPort& p) {
                                                     DHCPv4Protocol* d = p.Layer3IPv4Set()->ProtocolDhcpGet();
                                                     return l3test::Deferred{[d] { d->PerformAsync(); },
                                                                             [d] { d->Perform(); }};
                                                 }}});
}

// The server holds back its DHCPv4.Perform reply with a long delay, so the start is still pending
// when the port is destroyed. Destroying the port must send only Port.Destroy, without waiting for
// that reply.
TEST_F(DHCPv4Test, FinalizeDropsAPendingStartWithoutWaitingOrSending) {
    start(R"({"delays": {"DHCPv4.Perform": 600000}})");
    API::KestrixPort* p = port("00:11:22:33:44:55");
    DHCPv4Protocol* d = p->Layer3IPv4Set()->ProtocolDhcpGet();
    // Taken before PortDestroy, so that the expected journal entry can name the port.
    const std::string portId = p->getRemoteId().toString();
    d->PerformAsync();
    ASSERT_TRUE(server().waitJournal("DHCPv4.Perform"));
    mark();
    p->ServerGet()->PortDestroy(*p);
    // Only Port.Destroy follows the mark; nothing was sent for the dropped start.
    ASSERT_TRUE(server().waitJournal("Port.Destroy"));
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"Port.Destroy", {portId}}}));
}

// On the default server the flag starts off and then follows BroadcastFlagEnable.
TEST_F(DHCPv4Test, TheBroadcastFlagNeedsItsCommandsOnTheServer) {
    DHCPv4Protocol* d = dhcpv4();
    EXPECT_TRUE(!d->BroadcastFlagIsEnabled());
    d->BroadcastFlagEnable(true);
    EXPECT_TRUE(d->BroadcastFlagIsEnabled());
}

// A server lacking both flag commands makes the client report the flag as enabled and refuse any
// change, with nothing sent.
TEST_F(DHCPv4Test, AServerWithoutTheBroadcastFlagCommandsIsTakenToSetTheFlag) {
    start(R"({"remove_commands": ["DHCPv4.SetBroadcastFlag", "DHCPv4.GetBroadcastFlag"]})");
    DHCPv4Protocol* old = dhcpv4();
    mark();
    EXPECT_EQ(messageOf<API::UnsupportedFeature>([&] { old->BroadcastFlagEnable(false); }),
              "Feature not supported by Kestrix server: Unable to configure the Broadcast flag in DHCP.  Please "
              "update your server.");
    // Answered without the server, as the empty journal below confirms.
    EXPECT_TRUE(old->BroadcastFlagIsEnabled());
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
}

// Seven one-shot replies answer seven reads in order. Only 110 and 120 map to policies; 100, 115,
// 130, 0 and -5 all read Unknown.
TEST_F(DHCPv4Test, ThePolicyTravelsAsItsCodeAndCodesWithoutMeaningReadUnknown) {
    start(R"({"replies": {"DHCPv4.GetRetransmissionPolicy": [
        {"payload": {"INT32": [110]}, "once": true}, {"payload": {"INT32": [120]}, "once": true},
        {"payload": {"INT32": [100]}, "once": true}, {"payload": {"INT32": [115]}, "once": true},
        {"payload": {"INT32": [130]}, "once": true}, {"payload": {"INT32": [0]}, "once": true},
        {"payload": {"INT32": [-5]}, "once": true}]}})");
    DHCPv4Protocol* d = dhcpv4();
    const std::string me = id(d);
    std::vector<RetransmissionPolicy> read;
    // Each get consumes the next one-shot reply.
    for (int i = 0; i < 7; ++i) read.push_back(d->RetransmissionPolicyGet());
    EXPECT_EQ(read, (std::vector<RetransmissionPolicy>{
                        RetransmissionPolicy::RfcSuggested, RetransmissionPolicy::FixedTiming,
                        RetransmissionPolicy::Unknown, RetransmissionPolicy::Unknown, RetransmissionPolicy::Unknown,
                        RetransmissionPolicy::Unknown, RetransmissionPolicy::Unknown}));
    mark();
    // The set sends the policy's code, 110 for RfcSuggested, as an INT32 in argument 1, after the
    // id.
    d->RetransmissionPolicySet(RetransmissionPolicy::RfcSuggested);
    EXPECT_EQ(lastArgumentKind(1), "INT32");
    d->RetransmissionPolicySet(RetransmissionPolicy::FixedTiming);
    struct Row {
        RetransmissionPolicy policy;
        std::string message;
    };
    // Unknown has a refusal text of its own, and values outside the enum get the general one; none
    // of the three is sent.
    const std::vector<Row> refused = {
        {RetransmissionPolicy::Unknown, "Invalid argument: Unknown policy cannot be set"},
        {static_cast<RetransmissionPolicy>(3), "Invalid argument: Unknown policy!"},
        {static_cast<RetransmissionPolicy>(-1), "Invalid argument: Unknown policy!"},
    };
    for (const Row& row : refused) {
        EXPECT_EQ(messageOf<PE::InvalidArgumentException>([&] { d->RetransmissionPolicySet(row.policy); }),
                  row.message);
    }
    // Only the two valid sets reached the server, carrying codes 110 and 120.
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"DHCPv4.SetRetransmissionPolicy", {me, "110"}},
                                                   {"DHCPv4.SetRetransmissionPolicy", {me, "120"}}}));
}

// Settings are sent as given, with no range check on the client. The server's InvalidConfig comes
// back for -1 and 0, and the getters then report the server's values.
TEST_F(DHCPv4Test, SettingsTravelUnchangedInTheirWireTypesAndTheServerJudgesThem) {
    DHCPv4Protocol* d = dhcpv4();
    const std::string me = id(d);
    // 5000000000 × 3 = 15000000000 needs more than 32 bits, and the timeout travels as INT64.
    d->DiscoverInitialTimeoutSet(5000000000LL * 3);
    EXPECT_EQ(lastArgumentKind(1), "INT64");
    d->RequestMaxRetriesSet(9);
    EXPECT_EQ(lastArgumentKind(1), "INT32");
    mark();
    // The journal below shows both refused sets were sent, so the refusal comes from the server.
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { d->DiscoverMaxRetriesSet(-1); }), "Invalid config: -1");
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { d->RequestInitialTimeoutSet(0); }), "Invalid config: 0");
    // These reads are journaled as gets and return the defaults 3 and 4000000000, so neither
    // refused value was kept.
    EXPECT_EQ(d->DiscoverMaxRetriesGet(), 3);
    EXPECT_EQ(d->RequestInitialTimeoutGet(), 4000000000LL);
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"DHCPv4.SetMaximumDiscoverRetries", {me, "-1"}},
                                                   {"DHCPv4.SetInitialRequestTimeout", {me, "0"}},
                                                   {"DHCPv4.GetMaximumDiscoverRetries", {me}},
                                                   {"DHCPv4.GetInitialRequestTimeout", {me}}}));
    // The accepted value reads back whole: 15000000000.
    EXPECT_EQ(d->DiscoverInitialTimeoutGet(), 15000000000LL);
    EXPECT_EQ(d->RequestMaxRetriesGet(), 9);
    d->ReleaseEnable(false);
    EXPECT_FALSE(d->ReleaseIsEnabled());
}

// The description issues one get per attribute, in alphabetical order of the attribute names. It
// prints timeouts as seconds with two decimals: 4000000000 reads 4.00s.
TEST_F(DHCPv4Test, TheDescriptionAsksForEveryAttribute) {
    DHCPv4Protocol* d = dhcpv4();
    const std::string me = id(d);
    mark();
    EXPECT_EQ(d->DescriptionGet(),
              "DHCPv4: {\n  BroadcastFlag.Enabled: 0\n  InitialDiscoverTimeout: 4.00s\n  InitialRequestTimeout: 4.00s\n"
              "  MaximumDiscoverRetries: 3\n  MaximumRequestRetries: 5\n  Release.Enabled: 1\n"
              "  RetransmissionPolicy: FixedTiming\n}\n");
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"DHCPv4.GetBroadcastFlag", {me}},
                                                   {"DHCPv4.GetInitialDiscoverTimeout", {me}},
                                                   {"DHCPv4.GetInitialRequestTimeout", {me}},
                                                   {"DHCPv4.GetMaximumDiscoverRetries", {me}},
                                                   {"DHCPv4.GetMaximumRequestRetries", {me}},
                                                   {"DHCPv4.GetReleaseEnabled", {me}},
                                                   {"DHCPv4.GetRetransmissionPolicy", {me}}}));
}

}  // namespace
