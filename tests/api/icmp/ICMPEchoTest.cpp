// ICMP echo end to end against the simulated server: the identifiers the
// protocol objects hand out, what creating, setting and destroying a
// session sends on each IP version, and the statistics with their single,
// older-server and batched refresh.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/icmp/EchoIdentifier.h"
#include "api/icmp/ICMPEchoSession.h"
#include "api/icmp/ICMPEchoSessionInfo.h"
#include "api/icmp/ICMPProtocol.h"
#include "api/l3/IPv4Configuration.h"
#include "api/l3/IPv6Configuration.h"
#include "api/results/RefreshableResult.h"
#include "tests/api/l3/Layer3TestSupport.h"

namespace {

using API::ICMPEchoSession;
using API::ICMPProtocol;
using API::ICMPv6EchoSession;
using API::ICMPv6Protocol;
using l3test::InProcessServer;
using l3test::Sent;
namespace PE = API::PrivateExceptions;

constexpr const char* kMaxCount = "9223372036854775807";

// Each helper builds a protocol object on the port with the given MAC address, and the id helpers
// give the remote id text that appears as the first argument of every session command in the
// journal.
class EchoTest : public l3test::Layer3Test {
protected:
    ICMPProtocol* v4(const std::string& mac, const std::string& ip = "") {
        API::IPv4Configuration* c = port(mac)->Layer3IPv4Set();
        if (!ip.empty()) c->IpSet(ip);
        return c->ProtocolIcmpGet();
    }
    ICMPv6Protocol* v6(const std::string& mac, const std::string& ip = "") {
        API::IPv6Configuration* c = port(mac)->Layer3IPv6Set();
        if (!ip.empty()) c->IpManualAdd(ip);
        return c->ProtocolIcmpGet();
    }
    // One overload per session type, because ClientObject is a template over each; both give the
    // remote id as the string the server journal records.
    static std::string id(const Orvanta::RPC::ClientObject<ICMPEchoSession>& s) { return s.getRemoteId().toString(); }
    static std::string id(const Orvanta::RPC::ClientObject<ICMPv6EchoSession>& s) {
        return s.getRemoteId().toString();
    }
    // The commands of the requests sent since the last mark.
    std::vector<std::string> commandsSinceMark() {
        // Keeps only the command names, in order, for tests whose arguments hold ids not worth
        // rebuilding.
        std::vector<std::string> names;
        for (const Sent& sent : sentSinceMark()) names.push_back(sent.first);
        return names;
    }
};

// ---- Identifiers -------------------------------------------------------------

TEST_F(EchoTest, AutomaticIdentifiersStepByOneAcrossPortsAndWrapAround) {
    // Two ports, so the step of one between them shows the IPv4 counter is shared, not kept per
    // protocol object.
    ICMPProtocol* first = v4("02:00:00:00:00:01");
    ICMPProtocol* second = v4("02:00:00:00:00:02", "");
    const int a = first->SessionAdd()->IdentifierGet();
    // The modulo keeps the check right if a happens to be 65535, whose successor is 0.
    EXPECT_EQ(second->SessionAdd()->IdentifierGet(), (a + 1) % 65536);

    // Forces the next draw to 65535, so the next two creations show the wrap: 65535, then 0.
    API::Detail::ICMPv4Identifiers().TEST_NextSet(65535);
    mark();
    ICMPEchoSession* last = first->SessionAdd();
    ICMPEchoSession* wrapped = second->SessionAdd();
    EXPECT_EQ(last->IdentifierGet(), 65535);
    EXPECT_EQ(wrapped->IdentifierGet(), 0);
    const std::vector<Sent> sent = sentSinceMark();
    // Each creation sends CreateSession plus four defaults (data size, loop count, loop interval,
    // TTL), so 2 × 5 = 10 requests, and the second CreateSession sits at index 5.
    ASSERT_EQ(sent.size(), 10u);
    // The identifier goes as decimal text after the port's remote id.
    EXPECT_EQ(sent[0], (Sent{"ICMPv4.CreateSession", {first->PortGet()->getRemoteId().toString(), "65535"}}));
    EXPECT_EQ(sent[5], (Sent{"ICMPv4.CreateSession", {second->PortGet()->getRemoteId().toString(), "0"}}));
}

// An explicit identifier goes unchanged and leaves the counter alone; a
// failed creation uses its identifier up; the IPv6 counter is separate.
TEST_F(EchoTest, ExplicitIdentifiersAndFailedCreationsAndTheSeparateIPv6Counter) {
    // "once": true makes only the first CreateSession of each family fail, so later creations
    // succeed.
    start(R"({"replies": {"ICMPv4.CreateSession": {"error": "ProtocolInUse", "message": "busy", "once": true},
                          "ICMPv6.CreateSession": {"error": "ProtocolInUse", "message": "busy", "once": true}}})");
    ICMPProtocol* p4 = v4("02:00:00:00:00:01");
    ICMPv6Protocol* p6 = v6("02:00:00:00:00:02");
    // Distinct start values, so an IPv6 draw can never be mistaken for an IPv4 one.
    API::Detail::ICMPv4Identifiers().TEST_NextSet(100);
    API::Detail::ICMPv6Identifiers().TEST_NextSet(500);

    EXPECT_THROW(p4->SessionAdd(), PE::ProtocolInUse);  // uses 100
    EXPECT_THROW(p6->SessionAdd(), PE::ProtocolInUse);  // uses 500
    // A refused creation adds nothing to the protocol's session list.
    EXPECT_EQ(p4->SessionGet(), std::vector<ICMPEchoSession*>{});
    EXPECT_EQ(p6->SessionGet(), std::vector<ICMPv6EchoSession*>{});

    mark();
    // An explicit identifier draws nothing, so the counter still stands at 101 afterwards.
    ICMPEchoSession* given = p4->SessionAdd(65535);
    EXPECT_EQ(given->IdentifierGet(), 65535);
    const std::string port4 = p4->PortGet()->getRemoteId().toString();
    EXPECT_EQ(sentSinceMark().at(0), (Sent{"ICMPv4.CreateSession", {port4, "65535"}}));
    EXPECT_EQ(p4->SessionAdd()->IdentifierGet(), 101);
    // No duplicate check on the client: two IPv4 sessions now both carry 101.
    EXPECT_EQ(p4->SessionAdd(101)->IdentifierGet(), 101);  // not prevented
    EXPECT_EQ(p6->SessionAdd()->IdentifierGet(), 501);
    // The explicit 7 leaves the IPv6 counter alone, so the next draw is 502.
    EXPECT_EQ(p6->SessionAdd(7)->IdentifierGet(), 7);
    EXPECT_EQ(p6->SessionAdd()->IdentifierGet(), 502);
    EXPECT_EQ(p4->SessionAdd()->IdentifierGet(), 102);

    // 70000 is sent as it is; the server refuses it.
    mark();
    // No range check on the client: 70000 reaches the server, whose InvalidConfig message ends
    // with the value sent.
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { p4->SessionAdd(70000); }), "Invalid config: 70000");
    EXPECT_EQ(sentSinceMark(),
              (std::vector<Sent>{{"ICMPv4.CreateSession", {p4->PortGet()->getRemoteId().toString(), "70000"}}}));
    // The four accepted IPv4 sessions are 65535, 101, 101 and 102; the refused 70000 adds none.
    EXPECT_EQ(p4->SessionGet().size(), 4u);
}

// ---- Creation, settings and destruction ------------------------------------------

TEST_F(EchoTest, CreationPushesTheDefaultsInOrderAndGettersAnswerFromTheCache) {
    ICMPProtocol* p4 = v4("02:00:00:00:00:01");
    ICMPv6Protocol* p6 = v6("02:00:00:00:00:02");
    // Marked after both protocols exist, so only the session traffic is compared.
    mark();
    ICMPEchoSession* s4 = p4->SessionAdd(11);
    ICMPv6EchoSession* s6 = p6->SessionAdd(12);
    const std::string port4 = p4->PortGet()->getRemoteId().toString();
    const std::string port6 = p6->PortGet()->getRemoteId().toString();
    // Defaults go in a fixed order: data size 56, loop count, interval 1000000000, then TTL 255 on
    // IPv4 or hop limit 128 on IPv6; type of service and traffic class are never sent and read
    // back as their cached 0.
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{
                                   {"ICMPv4.CreateSession", {port4, "11"}},
                                   {"ICMPv4.SetDataSize", {id(*s4), "56"}},
                                   {"ICMPv4.SetEchoLoopCount", {id(*s4), kMaxCount}},
                                   {"ICMPv4.SetEchoLoopInterval", {id(*s4), "1000000000"}},
                                   {"ICMPv4.SetTTL", {id(*s4), "255"}},
                                   {"ICMPv6.CreateSession", {port6, "12"}},
                                   {"ICMPv6.SetDataSize", {id(*s6), "56"}},
                                   {"ICMPv6.SetEchoLoopCount", {id(*s6), kMaxCount}},
                                   {"ICMPv6.SetEchoLoopInterval", {id(*s6), "1000000000"}},
                                   {"ICMPv6.SetHopLimit", {id(*s6), "128"}},
                               }));
    EXPECT_EQ(s4->GetICMPProtocol(), p4);
    EXPECT_EQ(s6->GetICMPv6Protocol(), p6);
    const std::vector<std::int64_t> got4 = {s4->DataSizeGet(),       s4->TtlGet(),        s4->TypeOfServiceGet(),
                                            s4->EchoLoopIntervalGet(), s4->EchoLoopCountGet(), s4->IdentifierGet()};
    const std::vector<std::int64_t> got6 = {s6->DataSizeGet(),       s6->HopLimitGet(),   s6->TrafficClassGet(),
                                            s6->EchoLoopIntervalGet(), s6->EchoLoopCountGet(), s6->IdentifierGet()};
    EXPECT_EQ(got4, (std::vector<std::int64_t>{56, 255, 0, 1000000000, INT64_MAX, 11}));
    EXPECT_EQ(got6, (std::vector<std::int64_t>{56, 128, 0, 1000000000, INT64_MAX, 12}));
    // The remote address starts empty and is not sent at creation.
    EXPECT_EQ(s4->RemoteAddressGet(), "");
    EXPECT_EQ(s6->RemoteAddressGet(), "");
    // Getters never ask the server.
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
    // An empty destination prints as "(empty)"; the two families use different labels and field
    // orders, so both texts are pinned literally.
    EXPECT_EQ(p4->DescriptionGet(), "ICMPProtocol: {\n  ICMPSession: {\n    DestinationIP: (empty)\n"
                                    "    PacketSize: 56\n  }\n}\n");
    // Set first, so the IPv6 description shows a filled-in address.
    s6->RemoteAddressSet("2001:db8::5");
    EXPECT_EQ(p6->DescriptionGet(), "ICMPv6Protocol: {\n  ICMPv6EchoSession: {\n    PacketSize: 56\n"
                                    "    Remote Address: 2001:db8::5\n  }\n}\n");
}

// Each setter: what it sends, and that the cache follows only an accepted
// value (a refusal, here by the server's range check, keeps the old one).
TEST_F(EchoTest, SettersSendAndCacheOnlyWhatTheServerAccepted) {
    ICMPEchoSession* s4 = v4("02:00:00:00:00:01")->SessionAdd(1);
    ICMPv6EchoSession* s6 = v6("02:00:00:00:00:02")->SessionAdd(2);
    // One row per setter: a value the server accepts, one it refuses, and what the getter must
    // still return after the refusal.
    struct Row {
        std::string command;
        std::function<void(std::int64_t)> set;
        std::function<std::int64_t()> get;
        std::int64_t accepted;
        std::int64_t refused;
        std::int64_t kept;  // what get returns after the refusal
    };
    // The refused values are ones the server's range check turns down, e.g. IPv4 data size 1477
    // after 1476 was accepted, IPv6 data size 1457, a loop count of 0 or a negative interval.
    const std::vector<Row> rows = {
        {"ICMPv4.SetTTL", [&](std::int64_t v) { s4->TtlSet(static_cast<int>(v)); }, [&] { return s4->TtlGet(); }, 64,
         300, 64},
        {"ICMPv4.SetTypeOfService", [&](std::int64_t v) { s4->TypeOfServiceSet(static_cast<int>(v)); },
         [&] { return s4->TypeOfServiceGet(); }, 16, 256, 16},
        {"ICMPv4.SetDataSize", [&](std::int64_t v) { s4->DataSizeSet(static_cast<int>(v)); },
         [&] { return s4->DataSizeGet(); }, 1476, 1477, 1476},
        {"ICMPv4.SetEchoLoopInterval", [&](std::int64_t v) { s4->EchoLoopIntervalSet(v); },
         [&] { return s4->EchoLoopIntervalGet(); }, 1099511627776, -5, 1099511627776},
        {"ICMPv4.SetEchoLoopCount", [&](std::int64_t v) { s4->EchoLoopCountSet(v); },
         [&] { return s4->EchoLoopCountGet(); }, 3, 0, 3},
        {"ICMPv6.SetHopLimit", [&](std::int64_t v) { s6->HopLimitSet(static_cast<int>(v)); },
         [&] { return s6->HopLimitGet(); }, 1, 256, 1},
        {"ICMPv6.SetTrafficClass", [&](std::int64_t v) { s6->TrafficClassSet(static_cast<int>(v)); },
         [&] { return s6->TrafficClassGet(); }, 255, -1, 255},
        {"ICMPv6.SetDataSize", [&](std::int64_t v) { s6->DataSizeSet(static_cast<int>(v)); },
         [&] { return s6->DataSizeGet(); }, 0, 1457, 0},
        {"ICMPv6.SetEchoLoopInterval", [&](std::int64_t v) { s6->EchoLoopIntervalSet(v); },
         [&] { return s6->EchoLoopIntervalGet(); }, 2, 0, 2},
        {"ICMPv6.SetEchoLoopCount", [&](std::int64_t v) { s6->EchoLoopCountSet(v); },
         [&] { return s6->EchoLoopCountGet(); }, 9, -9, 9},
    };
    for (const Row& row : rows) {
        // Chooses the session id by the command's first six characters, "ICMPv4" or "ICMPv6".
        const std::string me = row.command.compare(0, 6, "ICMPv4") == 0 ? id(*s4) : id(*s6);
        mark();
        row.set(row.accepted);
        EXPECT_EQ(row.get(), row.accepted) << row.command;
        // The refusal must surface as InvalidConfig whose message is "Invalid config: " plus the
        // refused value.
        EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { row.set(row.refused); }),
                  "Invalid config: " + std::to_string(row.refused))
            << row.command;
        EXPECT_EQ(row.get(), row.kept) << row.command;
        // Both values reach the server, so these setters do no range check of their own; only the
        // cache update depends on the server accepting.
        EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{row.command, {me, std::to_string(row.accepted)}},
                                                      {row.command, {me, std::to_string(row.refused)}}}))
            << row.command;
    }
}

// Unlike the numeric setters, addresses are checked on the client, so bad ones never reach the
// server.
TEST_F(EchoTest, RemoteAddressesAreCheckedPerFamilyBeforeSending) {
    ICMPEchoSession* s4 = v4("02:00:00:00:00:01")->SessionAdd(1);
    ICMPv6EchoSession* s6 = v6("02:00:00:00:00:02")->SessionAdd(2);
    mark();
    s4->RemoteAddressSet("10.0.0.7");
    s4->RemoteAddressSet("10.0.0.8");
    s6->RemoteAddressSet("2001:DB8::0:1");
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"ICMPv4.SetDestinationIP", {id(*s4), "10.0.0.7"}},
                                                  {"ICMPv4.SetDestinationIP", {id(*s4), "10.0.0.8"}},
                                                  {"ICMPv6.SetDestinationIP", {id(*s6), "2001:DB8::0:1"}}}));
    EXPECT_EQ(s6->RemoteAddressGet(), "2001:DB8::0:1");
    struct Row {
        std::function<void()> set;
        std::string text;
    };
    // Bad cases: an address of the other family, an octet of 256, empty text, and a non-hex digit.
    const std::vector<Row> rows = {
        {[&] { s4->RemoteAddressSet("2001:db8::1"); }, "2001:db8::1"},
        {[&] { s4->RemoteAddressSet("10.0.0.256"); }, "10.0.0.256"},
        {[&] { s4->RemoteAddressSet(""); }, ""},
        {[&] { s6->RemoteAddressSet("10.0.0.1"); }, "10.0.0.1"},
        {[&] { s6->RemoteAddressSet("2001:db8::g"); }, "2001:db8::g"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(messageOf<PE::BadIPAddress>(row.set), l3test::BadAddressMessage(row.text)) << row.text;
    }
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
    // After the refusals each getter still returns the last accepted address.
    EXPECT_EQ(s4->RemoteAddressGet(), "10.0.0.8");
    EXPECT_EQ(s6->RemoteAddressGet(), "2001:DB8::0:1");
}

// Destroying: the list keeps its order, a foreign session is ignored, the
// IPv6 session's refused destroy still removes it, and finalising the
// configuration destroys the rest in creation order.
TEST_F(EchoTest, SessionDestroyAndFinalizeOnBothFamilies) {
    // Only the first IPv6 destroy is refused.
    start(R"({"replies": {"ICMPv6.DestroySession": {"error": "SessionUnavailable", "message": "gone",
                                                     "once": true}}})");
    ICMPProtocol* p4 = v4("02:00:00:00:00:01");
    // A second port, so its session is foreign to p4.
    ICMPProtocol* other = v4("02:00:00:00:00:03");
    ICMPv6Protocol* p6 = v6("02:00:00:00:00:02");
    EXPECT_EQ(p4->SessionGet(), std::vector<ICMPEchoSession*>{});
    ICMPEchoSession* a = p4->SessionAdd(1);
    ICMPEchoSession* b = p4->SessionAdd(2);
    ICMPEchoSession* c = p4->SessionAdd(3);
    ICMPEchoSession* foreign = other->SessionAdd(4);
    const std::string bId = id(*b);
    mark();
    p4->SessionDestroy(*b);
    // Needed because the destroy is not awaited: the journal may otherwise be read before the
    // server has logged it.
    ASSERT_TRUE(server().waitJournal("ICMPv4.DestroySession", 1));  // sent without waiting
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"ICMPv4.DestroySession", {bId}}}));
    p4->SessionDestroy(*foreign);
    // The remaining sessions keep their creation order, and the foreign one stays with its own
    // protocol.
    EXPECT_EQ(p4->SessionGet(), (std::vector<ICMPEchoSession*>{a, c}));
    EXPECT_EQ(other->SessionGet(), std::vector<ICMPEchoSession*>{foreign});

    ICMPv6EchoSession* x = p6->SessionAdd(5);
    ICMPv6EchoSession* y = p6->SessionAdd(6);
    const std::string xId = id(*x);
    mark();
    p6->SessionDestroy(*x);  // refused by the server, removed all the same
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"ICMPv6.DestroySession", {xId}}}));
    EXPECT_EQ(p6->SessionGet(), std::vector<ICMPv6EchoSession*>{y});

    // Ids and port ids are captured first, because destroying the ports takes the sessions with
    // them.
    const std::string aId = id(*a), cId = id(*c), yId = id(*y);
    const std::string port4 = p4->PortGet()->getRemoteId().toString();
    const std::string port6 = p6->PortGet()->getRemoteId().toString();
    connection_->PortDestroy(*p4->PortGet());
    connection_->PortDestroy(*p6->PortGet());
    ASSERT_TRUE(server().waitJournal("Port.Destroy", 2));
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"ICMPv4.DestroySession", {aId}},
                                                  {"ICMPv4.DestroySession", {cId}},
                                                  {"Port.Destroy", {port4}},
                                                  {"ICMPv6.DestroySession", {yId}},
                                                  {"Port.Destroy", {port6}}}));
}

// A default the server refuses during Initialize leaves no session: the
// server's session is destroyed again and the list stays empty.
TEST_F(EchoTest, ARefusedDefaultLeavesNoSession) {
    // Fails the last default of each family once, so the session's setup breaks after
    // CreateSession succeeded.
    start(R"({"replies": {"ICMPv4.SetTTL": {"error": "InvalidConfig", "message": "no", "once": true},
                          "ICMPv6.SetHopLimit": {"error": "InvalidConfig", "message": "no", "once": true}}})");
    ICMPProtocol* p4 = v4("02:00:00:00:00:01");
    ICMPv6Protocol* p6 = v6("02:00:00:00:00:02");
    mark();
    // The server's message "no" is carried into the exception text.
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { p4->SessionAdd(1); }), "Invalid config: no");
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { p6->SessionAdd(2); }), "Invalid config: no");
    // Waits for the cleanup destroy, which may be logged after SessionAdd has returned.
    ASSERT_TRUE(server().waitJournal("ICMPv4.DestroySession", 1));
    // The sequence shows the four defaults up to the refused one, then the destroy of the
    // half-made session, the same for both families.
    EXPECT_EQ(commandsSinceMark(),
              (std::vector<std::string>{"ICMPv4.CreateSession", "ICMPv4.SetDataSize", "ICMPv4.SetEchoLoopCount",
                                        "ICMPv4.SetEchoLoopInterval", "ICMPv4.SetTTL", "ICMPv4.DestroySession",
                                        "ICMPv6.CreateSession", "ICMPv6.SetDataSize", "ICMPv6.SetEchoLoopCount",
                                        "ICMPv6.SetEchoLoopInterval", "ICMPv6.SetHopLimit",
                                        "ICMPv6.DestroySession"}));
    EXPECT_EQ(p4->SessionGet(), std::vector<ICMPEchoSession*>{});
    EXPECT_EQ(p6->SessionGet(), std::vector<ICMPv6EchoSession*>{});
}

// ---- Statistics ----------------------------------------------------------------

class EchoStatisticsTest : public EchoTest {
protected:
    // A session on one port pinging the address of another.
    ICMPEchoSession* pinger() {
        v4("02:00:00:00:00:02", "10.0.0.2");
        ICMPEchoSession* s = v4("02:00:00:00:00:01", "10.0.0.1")->SessionAdd(9);
        s->RemoteAddressSet("10.0.0.2");
        return s;
    }
    static std::vector<std::int64_t> counts(const API::ICMPEchoSessionInfo& i) {
        // Fixed order: sent requests, sent replies, received requests, received replies; every
        // counts comparison below uses it.
        return {i.TxEchoRequestsGet(), i.TxEchoRepliesGet(), i.RxEchoRequestsGet(), i.RxEchoRepliesGet()};
    }
};

TEST_F(EchoStatisticsTest, ReadAtCreationAndAtEachRefreshOnly) {
    ICMPEchoSession* s = pinger();
    s->EchoRequestSend();
    s->EchoRequestSend();
    mark();
    // The first call fetches one snapshot: two requests sent and two replies received give {2, 0,
    // 0, 2}.
    API::ICMPEchoSessionInfo* info = s->SessionInfoGet();
    EXPECT_EQ(commandsSinceMark(), std::vector<std::string>{"ICMPv4.SessionInfo.GetCumulativeSnapshot"});
    EXPECT_EQ(counts(*info), (std::vector<std::int64_t>{2, 0, 0, 2}));
    EXPECT_GT(info->RefreshTimestampGet(), 0);
    EXPECT_EQ(s->SessionInfoGet(), info);
    s->EchoRequestSend();
    EXPECT_EQ(counts(*info), (std::vector<std::int64_t>{2, 0, 0, 2}));  // not refreshed yet
    EXPECT_EQ(commandsSinceMark(), std::vector<std::string>{"ICMPv4.SendEchoRequest"});
    // The description reports 3 sent and 3 received while the getters above still answer 2; its
    // fields are listed in alphabetical order.
    EXPECT_EQ(info->DescriptionGet(),
              "ICMPEchoSessionInfo: {\n  RxEchoReplies: 3\n  RxEchoRequests: 0\n  TxEchoReplies: 0\n"
              "  TxEchoRequests: 3\n}\n");
    s->EchoStatsClear();
    // After clearing, only an explicit Refresh brings the zeros into the cached values.
    info->Refresh();
    EXPECT_EQ(counts(*info), (std::vector<std::int64_t>{0, 0, 0, 0}));
}

// On a server without the time-stamped command each refresh uses the older
// one and the time stamp stays 0; a record of a time stamp alone gives zero
// counters; a failed refresh keeps the values.
TEST_F(EchoStatisticsTest, OlderServersPartialRecordsAndFailedRefreshes) {
    // Removing both snapshot commands makes the simulated server behave like an older one.
    start(R"({"remove_commands": ["ICMPv4.SessionInfo.GetCumulativeSnapshot",
                                  "ICMPv4.SessionInfo.GetCumulativeSnapshot/Batch"]})");
    ICMPEchoSession* s = pinger();
    s->EchoRequestSend();
    mark();
    API::ICMPEchoSessionInfo* info = s->SessionInfoGet();
    info->Refresh();
    // One GetStats for SessionInfoGet and one for Refresh.
    EXPECT_EQ(commandsSinceMark(), (std::vector<std::string>{"ICMPv4.GetStats", "ICMPv4.GetStats"}));
    EXPECT_EQ(counts(*info), (std::vector<std::int64_t>{1, 0, 0, 1}));
    // The older command carries no time stamp, so it stays 0.
    EXPECT_EQ(info->RefreshTimestampGet(), 0);

    // The first snapshot reply holds only a time stamp of 1234; the second fails.
    start(R"({"replies": {"ICMPv4.SessionInfo.GetCumulativeSnapshot": [
                 {"payload": {"LIST": [{"INT64": [1234]}]}, "once": true},
                 {"error": "SessionUnavailable", "message": "gone", "once": true}]}})");
    connection_ = nullptr;
    ICMPEchoSession* t = pinger();
    API::ICMPEchoSessionInfo* partial = t->SessionInfoGet();
    // A record holding only the time stamp leaves every counter at 0.
    EXPECT_EQ(partial->RefreshTimestampGet(), 1234);
    EXPECT_EQ(counts(*partial), (std::vector<std::int64_t>{0, 0, 0, 0}));
    t->EchoRequestSend();
    // The failed refresh throws SessionUnavailable and keeps both the time stamp and the counters,
    // even though a request was sent in between.
    EXPECT_EQ(messageOf<PE::SessionUnavailable>([&] { partial->Refresh(); }), "Session is not available: gone");
    EXPECT_EQ(partial->RefreshTimestampGet(), 1234);
    EXPECT_EQ(counts(*partial), (std::vector<std::int64_t>{0, 0, 0, 0}));
}

// The root's refresh: one "/Batch" request per family when the server lists
// it, otherwise one request per object in the given order.
TEST_F(EchoStatisticsTest, BatchedRefreshAndItsFallback) {
    // Once with the batch command on offer and once with it removed.
    for (const bool batched : {true, false}) {
        start(batched ? "{}" : R"({"remove_commands": ["ICMPv4.SessionInfo.GetCumulativeSnapshot/Batch"]})");
        connection_ = nullptr;
        ICMPEchoSession* s = pinger();
        ICMPProtocol* p = s->GetICMPProtocol();
        ICMPEchoSession* t = p->SessionAdd(10);
        ICMPEchoSession* u = p->SessionAdd(11);
        // Deliberately not in creation order; both the batch argument and the fallback requests
        // follow this order.
        std::vector<API::AbstractRefreshableResult*> infos = {u->SessionInfoGet(), s->SessionInfoGet(),
                                                               t->SessionInfoGet()};
        s->EchoRequestSend();
        mark();
        API::Detail::ResultsRefresh(infos);
        const std::vector<Sent> sent = sentSinceMark();
        if (batched) {
            ASSERT_EQ(sent.size(), 1u);
            // The batch argument is the ids joined by commas, with no spaces.
            const std::string ids = id(*u) + "," + id(*s) + "," + id(*t);
            EXPECT_EQ(sent[0], (Sent{"ICMPv4.SessionInfo.GetCumulativeSnapshot/Batch", {ids}}));
        } else {
            EXPECT_EQ(sent, (std::vector<Sent>{{"ICMPv4.SessionInfo.GetCumulativeSnapshot", {id(*u)}},
                                               {"ICMPv4.SessionInfo.GetCumulativeSnapshot", {id(*s)}},
                                               {"ICMPv4.SessionInfo.GetCumulativeSnapshot", {id(*t)}}}));
        }
        // Only s sent a request, so s and t differ, showing each result received its own record.
        EXPECT_EQ(counts(*s->SessionInfoGet()), (std::vector<std::int64_t>{1, 0, 0, 1})) << batched;
        EXPECT_EQ(counts(*t->SessionInfoGet()), (std::vector<std::int64_t>{0, 0, 0, 0})) << batched;
        releaseRoot();
    }
}

TEST_F(EchoStatisticsTest, IPv6CountersMoveWithALoop) {
    // Addresses carry a /64 prefix length here.
    v6("02:00:00:00:00:02", "2001:db8::2/64");
    ICMPv6EchoSession* s = v6("02:00:00:00:00:01", "2001:db8::1/64")->SessionAdd(3);
    s->RemoteAddressSet("2001:db8::2");
    s->EchoLoopIntervalSet(1);
    s->EchoLoopCountSet(4);
    s->EchoLoopStart();
    API::ICMPv6EchoSessionInfo* info = s->SessionInfoGet();
    // Read in a different order from counts(): sent requests, received replies, sent replies,
    // received requests.
    const std::vector<std::int64_t> got = {info->TxEchoRequestsGet(), info->RxEchoRepliesGet(),
                                           info->TxEchoRepliesGet(), info->RxEchoRequestsGet()};
    EXPECT_EQ(got, (std::vector<std::int64_t>{4, 4, 0, 0}));
    mark();
    s->EchoLoopStop();
    // Even a single result goes through the "/Batch" command when the server offers it, after the
    // stop request.
    API::Detail::ResultsRefresh({info});
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"ICMPv6.StopEchoLoop", {id(*s)}},
                                                  {"ICMPv6.SessionInfo.GetCumulativeSnapshot/Batch", {id(*s)}}}));
}

}  // namespace
