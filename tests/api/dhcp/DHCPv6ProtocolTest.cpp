// The DHCPv6 client of a port end to end against the simulated server:
// every PerformAsync sends, and the collecting Perform reports the last
// start alone, logging the failure of a dropped one; the retransmission
// settings of every exchange with their wire types; the policy; the
// description.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "tests/api/dhcp/DHCPTestSupport.h"
#include "support/ObjectModelSupport.h"

namespace {

using API::DHCPv6Protocol;
using API::RetransmissionPolicy;
using dhcptest::Sent;
namespace PE = API::PrivateExceptions;

// An empty subclass of the shared DHCP fixture.
class DHCPv6Test : public dhcptest::DHCPTest {};

// Unlike DHCPv4, each PerformAsync sends its own request. The collecting Perform sends nothing,
// and the Perform after it asks anew.
TEST_F(DHCPv6Test, EachPerformAsyncSendsAndPerformCollectsTheLast) {
    DHCPv6Protocol* d = dhcpv6();
    const Sent perform{"DHCPv6.Perform", {id(d)}};
    mark();
    d->PerformAsync();
    d->PerformAsync();
    // Both requests go out asynchronously, so the wait is for two journaled Performs.
    ASSERT_TRUE(server().waitJournal("DHCPv6.Perform", 2));
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{perform, perform}));
    d->Perform();  // collects the last
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
    d->Perform();  // nothing pending: asks anew
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{perform});
}

// The same deferred pair as for DHCPv4, built on the port's IPv6 layer.
TEST_F(DHCPv6Test, AStartFailsAtTheCallOnceTheConnectionIsGone) {
    expectDeferredFailsOnceTheConnectionIsGone({{"PerformAsync", "DHCPv6.Perform", [](API::KestrixPort& p) {
                                                     DHCPv6Protocol* d = p.Layer3IPv6Set()->ProtocolDhcpGet();
                                                     return l3test::Deferred{[d] { d->PerformAsync(); },
                                                                             [d] { d->Perform(); }};
                                                 }}});
}

// Each row runs two starts and one collecting Perform. The Perform raises only the second start's
// outcome. A failure of the first start, which the second replaced, appears only as a warning.
TEST_F(DHCPv6Test, PerformReportsTheLastStartAndLogsTheFailureOfTheDroppedOne) {
    struct Row {
        const char* scenario;
        std::string outcome;                // of the collecting Perform
        std::vector<std::string> warnings;  // logged meanwhile
    };
    // The warning prefix for a replaced start; the failure's type and message follow it.
    const std::string dropped = "DHCPv6: a start replaced by a later one failed (not raised): API::DHCPFailed: ";
    const std::vector<Row> rows = {
        // The first of two starts fails, the second succeeds.
        {R"({"replies": {"DHCPv6.Perform": [{"error": "DHCPFailed", "message": "first", "once": true}]}})",
         "no error",
         {dropped + "DHCP failed: first"}},
        // The second fails.
        {R"({"replies": {"DHCPv6.Perform": [{"once": true}, {"error": "DHCPFailed", "message": "second",
                                                              "once": true}]}})",
         "API::DHCPFailed: DHCP failed: second",
         {}},
        // Both fail: the second is raised.
        {R"({"replies": {"DHCPv6.Perform": [{"error": "DHCPFailed", "message": "first", "once": true},
                                            {"error": "DHCPFailed", "message": "second", "once": true}]}})",
         "API::DHCPFailed: DHCP failed: second",
         {dropped + "DHCP failed: first"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scenario);
        // Drops the previous row's root, connection and journal mark, so that start builds a fresh
        // server with this row's one-shot replies.
        releaseRoot();
        connection_ = nullptr;
        mark_ = 0;
        start(row.scenario);
        DHCPv6Protocol* d = dhcpv6();
        const Sent perform{"DHCPv6.Perform", {id(d)}};
        mark();
        // Warnings are captured from here on, so the setup's logging is not counted.
        omtest::LogCapture log(Orvanta::Logging::WARNING);
        d->PerformAsync();
        d->PerformAsync();
        // errorOf gives "no error" or the type and message raised.
        EXPECT_EQ(errorOf([&] { d->Perform(); }), row.outcome);
        EXPECT_EQ(omtest::Warnings(log), row.warnings);
        EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{perform, perform}));
        // Nothing is left pending: the next Perform asks anew and succeeds.
        d->Perform();
        EXPECT_EQ(sentSinceMark(), std::vector<Sent>{perform});
        // The extra, successful Perform logs nothing more.
        EXPECT_EQ(omtest::Warnings(log), row.warnings);
    }
}

// Sets of a policy without a code are dropped: nothing is sent and nothing is raised, since
// neither call is wrapped in messageOf. The pending start is untouched, and its failure is still
// the one the collecting Perform raises.
TEST_F(DHCPv6Test, APolicyWithoutACodeSendsNothingAndLeavesThePendingStart) {
    start(R"({"replies": {"DHCPv6.Perform": {"error": "DHCPFailed", "message": "late", "once": true}}})");
    DHCPv6Protocol* d = dhcpv6();
    d->PerformAsync();
    ASSERT_TRUE(server().waitJournal("DHCPv6.Perform"));  // the start is not awaited
    mark();
    d->RetransmissionPolicySet(RetransmissionPolicy::Unknown);
    d->RetransmissionPolicySet(static_cast<RetransmissionPolicy>(7));
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
    EXPECT_EQ(messageOf<API::DHCPFailed>([&] { d->Perform(); }), "DHCP failed: late");
}

// SolicitMaxRetries 1 means two solicits in all: the first plus one retry.
TEST_F(DHCPv6Test, ASilentServerFailsTheExchangeOnceTheSolicitsRanOut) {
    start(R"({"dhcp_silent": true})");
    DHCPv6Protocol* d = dhcpv6();
    d->SolicitMaxRetriesSet(1);
    d->PerformAsync();
    EXPECT_EQ(messageOf<API::DHCPFailed>([&] { d->Perform(); }), "DHCP failed: no advertise after 2 solicit messages");
}

// The timings macro runs the case once per exchange and parameter. Each case sets a value, records
// the wire kind of argument 1 and reads the value back. It then expects exactly one Set and one
// Get command, named from the exchange and the parameter.
TEST_F(DHCPv6Test, EveryTimingSettingTravelsInItsWireTypeUnderItsOwnCommand) {
    DHCPv6Protocol* d = dhcpv6();
    const std::string me = id(d);
    std::vector<std::string> seen;
    // Tripled after each case (3, 9, 27, ...), so every setting is given a distinct value.
    long long value = 3;
#define KESTRIX_DHCPV6_TIMING_CASE(Exchange, Parameter, Type)                                                   \
    mark();                                                                                                    \
    d->Exchange##Parameter##Set(static_cast<Type>(value));                                                     \
    seen.push_back(lastArgumentKind(1));                                                                       \
    EXPECT_EQ(d->Exchange##Parameter##Get(), static_cast<Type>(value));                                        \
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"DHCPv6.Set" #Exchange #Parameter, {me, std::to_string(value)}}, \
                                                  {"DHCPv6.Get" #Exchange #Parameter, {me}}}));                \
    value *= 3;
    KESTRIX_DHCPV6_TIMINGS(KESTRIX_DHCPV6_TIMING_CASE)
#undef KESTRIX_DHCPV6_TIMING_CASE
    // InitialTimeout, MaxTimeout, MaxRetries, MaxDuration for each exchange.
    std::vector<std::string> expected;
    // Five exchanges give twenty expected kinds, one per case the macro ran.
    for (int exchange = 0; exchange < 5; ++exchange) expected.insert(expected.end(), {"INT64", "INT64", "INT32", "INT64"});
    EXPECT_EQ(seen, expected);
    // Values beyond 32 bits come back whole; the server judges the values.
    d->RenewMaxDurationSet(0x123456789ALL);
    // 0x123456789A is larger than any 32-bit value, and it survives the round trip.
    EXPECT_EQ(d->RenewMaxDurationGet(), 0x123456789ALL);
    // As with DHCPv4, the server refuses these values and the client sends them unchecked.
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { d->SolicitMaxRetriesSet(-1); }), "Invalid config: -1");
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { d->SolicitInitialTimeoutSet(0); }), "Invalid config: 0");
}

// The first read gets the one-shot 100, which has no meaning and reads Unknown. The next read gets
// the server's default, RfcSuggested.
TEST_F(DHCPv6Test, ThePolicyTravelsAsItsCode) {
    start(R"({"replies": {"DHCPv6.GetRetransmissionPolicy": [{"payload": {"INT32": [100]}, "once": true}]}})");
    DHCPv6Protocol* d = dhcpv6();
    const std::string me = id(d);
    EXPECT_EQ(d->RetransmissionPolicyGet(), RetransmissionPolicy::Unknown);
    EXPECT_EQ(d->RetransmissionPolicyGet(), RetransmissionPolicy::RfcSuggested);
    mark();
    // FixedTiming goes out as 120, in an INT32.
    d->RetransmissionPolicySet(RetransmissionPolicy::FixedTiming);
    EXPECT_EQ(lastArgumentKind(1), "INT32");
    d->RetransmissionPolicySet(RetransmissionPolicy::RfcSuggested);
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"DHCPv6.SetRetransmissionPolicy", {me, "120"}},
                                                   {"DHCPv6.SetRetransmissionPolicy", {me, "110"}}}));
    d->ReleaseEnable(false);
    EXPECT_FALSE(d->ReleaseIsEnabled());
}

// After ConfirmMaxRetries is set, the description issues one get per attribute in sorted name
// order and prints the new 4. Zero durations print as 0.00ns, the others in seconds.
TEST_F(DHCPv6Test, TheDescriptionListsThePolicyAndEveryTimingSetting) {
    DHCPv6Protocol* d = dhcpv6();
    d->ConfirmMaxRetriesSet(4);
    mark();
    EXPECT_EQ(d->DescriptionGet(),
              "DHCPv6: {\n"
              "  ConfirmInitialTimeout: 1.00s\n  ConfirmMaxDuration: 10.00s\n  ConfirmMaxRetries: 4\n"
              "  ConfirmMaxTimeout: 4.00s\n"
              "  InformInitialTimeout: 1.00s\n  InformMaxDuration: 0.00ns\n  InformMaxRetries: 0\n"
              "  InformMaxTimeout: 120.00s\n"
              "  RenewInitialTimeout: 10.00s\n  RenewMaxDuration: 0.00ns\n  RenewMaxRetries: 0\n"
              "  RenewMaxTimeout: 600.00s\n"
              "  RequestInitialTimeout: 1.00s\n  RequestMaxDuration: 0.00ns\n  RequestMaxRetries: 10\n"
              "  RequestMaxTimeout: 30.00s\n"
              "  RetransmissionPolicy: RfcSuggested\n"
              "  SolicitInitialTimeout: 1.00s\n  SolicitMaxDuration: 0.00ns\n  SolicitMaxRetries: 0\n"
              "  SolicitMaxTimeout: 120.00s\n"
              "}\n");
    // The expected gets are the macro's names plus RetransmissionPolicy, sorted the same way the
    // description orders its lines.
    std::vector<std::string> names = {"RetransmissionPolicy"};
#define KESTRIX_DHCPV6_TIMING_NAME(Exchange, Parameter, Type) names.push_back(#Exchange #Parameter);
    KESTRIX_DHCPV6_TIMINGS(KESTRIX_DHCPV6_TIMING_NAME)
#undef KESTRIX_DHCPV6_TIMING_NAME
    std::sort(names.begin(), names.end());
    std::vector<Sent> expected;
    for (const std::string& name : names) expected.push_back({"DHCPv6.Get" + name, {id(d)}});
    EXPECT_EQ(sentSinceMark(), expected);
}

}  // namespace
