// The MLD protocol and session statistics end to end: what making,
// refreshing (alone and batched) and releasing them sends, the counters the
// simulated server reports for listening, missing counters, and the
// owners' Get and Destroy rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/mld/MLDMulticastListenerSessionInfo.h"
#include "api/mld/MLDProtocolInfo.h"
#include "api/results/RefreshableResult.h"
#include "tests/api/mld/MLDTestSupport.h"

namespace {

using API::MLDMulticastListenerSessionInfo;
using API::MLDProtocol;
using API::MLDProtocolInfo;
using API::MulticastSourceFilter;
using mldtest::MLDTest;
using mldtest::Sent;

using Counts = std::vector<std::int64_t>;

// Collects the seven session counters in one fixed order, so one EXPECT_EQ compares them all:
// index 3 is Tx, 4 and 5 are the version 1 reports and dones, and 6 is the version 2 reports.
Counts SessionCounts(const MLDMulticastListenerSessionInfo& i) {
    return {i.RxGet(), i.RxListenerQueriesGet(), i.RxVersion1ListenerReportsGet(), i.TxGet(),
            i.TxVersion1ListenerReportsGet(), i.TxVersion1ListenerDonesGet(), i.TxVersion2ListenerReportsGet()};
}

// Collects the protocol's thirteen counters in a fixed order: the eight received ones first, then
// from index 8 Tx, TxListenerReports and the three per-version transmit counters.
Counts ProtocolCounts(const MLDProtocolInfo& i) {
    return {i.RxGet(),
            i.RxListenerQueriesGet(),
            i.RxListenerReportsGet(),
            i.RxVersion1ListenerQueriesGet(),
            i.RxVersion1ListenerReportsGet(),
            i.RxVersion1ListenerDonesGet(),
            i.RxVersion2ListenerQueriesGet(),
            i.RxVersion2ListenerReportsGet(),
            i.TxGet(),
            i.TxListenerReportsGet(),
            i.TxVersion1ListenerReportsGet(),
            i.TxVersion1ListenerDonesGet(),
            i.TxVersion2ListenerReportsGet()};
}

// Start twice, stop twice (the second sends nothing), listen once with
// version 2: the counters follow, on the sessions and on the protocol.
TEST_F(MLDTest, CountersFollowListeningAndAreReadAtCreationAndRefreshOnly) {
    MLDProtocol* p = protocol();
    API::MLDv1MulticastListenerSession* v1 = p->SessionV1Add("ff02::1:3");
    API::MLDv2MulticastListenerSession* v2 = p->SessionV2Add("ff02::1:4");
    v1->ListeningStart();
    v1->ListeningStart();
    v1->ListeningStop();
    v1->ListeningStop();
    v2->MulticastListen(MulticastSourceFilter::Exclude, {});
    // Moves the journal mark past the listening commands, so the next sent() holds only what
    // SessionInfoGet sends.
    sent();
    MLDMulticastListenerSessionInfo* info = v1->SessionInfoGet();
    const std::string infoId = id(*info);
    // The first Get creates the statistics on the server for v1 and reads one snapshot at once, so
    // the counters are set before any Refresh.
    EXPECT_EQ(sent(), (std::vector<Sent>{{"MLD.SessionInfo.CreateSessionInfo", {id(*v1)}},
                                         {"MLD.SessionInfo.GetCumulativeSnapshot", {infoId}}}));
    // The two starts sent two version 1 reports and the one effective stop sent a done, so
    // TxVersion1ListenerReports is 2, TxVersion1ListenerDones is 1 and Tx is 3; nothing was
    // received.
    EXPECT_EQ(SessionCounts(*info), (Counts{0, 0, 0, 3, 2, 1, 0}));
    EXPECT_GT(info->RefreshTimestampGet(), 0);
    // A second Get returns the same object, which points back to its session.
    EXPECT_EQ(v1->SessionInfoGet(), info);
    EXPECT_EQ(info->GetMLDMulticastListenerSession(), v1);
    // The version 2 session's one listen counts as Tx 1 and one version 2 report.
    EXPECT_EQ(SessionCounts(*v2->SessionInfoGet()), (Counts{0, 0, 0, 1, 0, 0, 1}));
    MLDProtocolInfo* all = p->ProtocolInfoGet();
    EXPECT_EQ(all->GetMLDProtocol(), p);
    // The protocol sums both sessions: Tx is 3 + 1 = 4 and TxListenerReports is 2 + 1 = 3, while
    // the per-version counters match the sessions.
    EXPECT_EQ(ProtocolCounts(*all), (Counts{0, 0, 0, 0, 0, 0, 0, 0, 4, 3, 2, 1, 1}));
    // Drops the journal so far, so the check below sees only the start and the two refreshes.
    sent();
    v1->ListeningStart();
    EXPECT_EQ(SessionCounts(*info), (Counts{0, 0, 0, 3, 2, 1, 0}));  // not refreshed yet
    info->Refresh();
    all->Refresh();
    // After Refresh the third start shows: Tx goes from 3 to 4 and version 1 reports from 2 to 3,
    // while dones stay unchanged.
    EXPECT_EQ(SessionCounts(*info), (Counts{0, 0, 0, 4, 3, 1, 0}));
    EXPECT_EQ(ProtocolCounts(*all), (Counts{0, 0, 0, 0, 0, 0, 0, 0, 5, 4, 3, 1, 1}));
    // Each Refresh sends one snapshot request for its own object, after the StartListening that
    // came before it.
    EXPECT_EQ(sent(), (std::vector<Sent>{{"MLD.StartListening", {id(*v1)}},
                                         {"MLD.SessionInfo.GetCumulativeSnapshot", {infoId}},
                                         {"MLD.ProtocolInfo.GetCumulativeSnapshot", {id(*all)}}}));
}

// Fixed snapshots: the whole description, a counter a later snapshot lacks,
// and a code outside the table that nothing reads.
TEST_F(MLDTest, DescriptionsAndMissingCounters) {
    // Each scripted session reply is used once, in order: a refresh timestamp, then an id list and
    // a value list paired by position. The protocol reply lists no 105.
    start(R"({"replies": {
        "MLD.SessionInfo.GetCumulativeSnapshot": [
            {"payload": {"LIST": [{"INT64": [1700000000000000000]}, {"LIST": [
                {"INT32": [100, 101, 102, 200, 201, 202, 203, 300]},
                {"INT64": [1, 2, 3, 4, 5, 6, -7, 8]}]}]}, "once": true},
            {"payload": {"LIST": [{"INT64": [1700000000000000001]}, {"LIST": [
                {"INT32": [100, 101, 102, 200, 201, 202]}, {"INT64": [9, 0, 0, 9, 9, 0]}]}]}, "once": true}],
        "MLD.ProtocolInfo.GetCumulativeSnapshot": {"payload": {"LIST": [{"INT64": [5]}, {"LIST": [
                {"INT32": [100, 101, 102, 103, 104, 106, 107, 200, 201, 202, 203, 204]},
                {"INT64": [4294967296, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}]}]}, "once": true}}})");
    MLDProtocol* p = protocol();
    // The first snapshot is read when the statistics are made, so the values below come from it.
    MLDMulticastListenerSessionInfo* info = p->SessionV1Add("ff02::1:3")->SessionInfoGet();
    EXPECT_EQ(info->RefreshTimestampGet(), 1700000000000000000);
    // Values pass on as sent, including the negative -7 under id 203; id 300 changes none of them.
    EXPECT_EQ(SessionCounts(*info), (Counts{1, 2, 3, 4, 5, 6, -7}));
    // The description refreshes first: the second snapshot lacks 203.
    EXPECT_EQ(info->DescriptionGet(),
              "MLDMulticastListenerSessionInfo: {\n"
              "  Refresh timestamp: 1700000000000000001\n  Rx: 9\n  RxListenerQueries: 0\n"
              "  RxVersion1ListenerReports: 0\n  Tx: 9\n  TxVersion1ListenerDones: 0\n"
              "  TxVersion1ListenerReports: 9\n"
              "  TxVersion2ListenerReports: (Caught exception: Key not found in stats: 203)\n}\n");
    // The getter raises, where the description writes the exception's text in place of the value.
    EXPECT_EQ(whatOf<std::runtime_error>([&] { info->TxVersion2ListenerReportsGet(); }),
              "Key not found in stats: 203");
    // A counter the second snapshot does hold reads its new value: 9 here, where the first
    // snapshot held 1.
    EXPECT_EQ(info->RxGet(), 9);

    MLDProtocolInfo* all = p->ProtocolInfoGet();
    // 4294967296 is 2 to the 32nd, so the counter keeps values past 32 bits.
    EXPECT_EQ(all->RxGet(), 4294967296);
    // The protocol reply skips 105 between 104 and 106, so that getter raises and names the id.
    EXPECT_EQ(whatOf<std::runtime_error>([&] { all->RxVersion1ListenerDonesGet(); }), "Key not found in stats: 105");
}

// The root's refresh: one "/Batch" per class when the server lists it,
// else one request per object in the given order.
TEST_F(MLDTest, BatchedRefreshAndItsFallback) {
    // Runs the same steps against a server that offers both batch commands and one that has them
    // removed.
    for (const bool batched : {true, false}) {
        start(batched ? "{}"
                      : R"({"remove_commands": ["MLD.SessionInfo.GetCumulativeSnapshot/Batch",
                                                "MLD.ProtocolInfo.GetCumulativeSnapshot/Batch"]})");
        connection_ = nullptr;
        MLDProtocol* p = protocol();
        API::MLDv1MulticastListenerSession* a = p->SessionV1Add("ff02::1");
        API::MLDv2MulticastListenerSession* b = p->SessionV2Add("ff02::2");
        MLDMulticastListenerSessionInfo* ia = a->SessionInfoGet();
        MLDMulticastListenerSessionInfo* ib = b->SessionInfoGet();
        MLDProtocolInfo* all = p->ProtocolInfoGet();
        a->ListeningStart();
        sent();
        // The list mixes classes and puts the protocol statistics between the two session ones.
        API::Detail::ResultsRefresh({ib, all, ia});
        // The batch request carries both session ids in one argument, which Render joins with ",",
        // in the list's order: ib before ia.
        const std::string both = id(*ib) + "," + id(*ia);
        if (batched) {
            EXPECT_EQ(sent(), (std::vector<Sent>{{"MLD.SessionInfo.GetCumulativeSnapshot/Batch", {both}},
                                                 {"MLD.ProtocolInfo.GetCumulativeSnapshot/Batch", {id(*all)}}}));
        } else {
            // Without batches the requests still come grouped by class: the session statistics
            // first, in the list's order, and the protocol's last.
            EXPECT_EQ(sent(), (std::vector<Sent>{{"MLD.SessionInfo.GetCumulativeSnapshot", {id(*ib)}},
                                                 {"MLD.SessionInfo.GetCumulativeSnapshot", {id(*ia)}},
                                                 {"MLD.ProtocolInfo.GetCumulativeSnapshot", {id(*all)}}}));
        }
        // In either pass each object holds fresh values: the one start gave a's statistics one
        // version 1 report and the protocol one report, while b sent nothing. The `<< batched`
        // names the failing pass.
        EXPECT_EQ(ia->TxVersion1ListenerReportsGet(), 1) << batched;
        EXPECT_EQ(ib->TxGet(), 0) << batched;
        EXPECT_EQ(all->TxListenerReportsGet(), 1) << batched;
        releaseRoot();
    }
}

TEST_F(MLDTest, OwnersHandOutOneStatisticsObjectAndDestroyOnlyTheirOwn) {
    MLDProtocol* p = protocol();
    MLDProtocol* q = protocol("02:00:00:00:00:02");
    API::MLDv1MulticastListenerSession* s = p->SessionV1Add("ff02::1");
    API::MLDv2MulticastListenerSession* t = p->SessionV2Add("ff02::2");
    // s has made no statistics yet, so destroying any through it fails on the unset child before
    // any ownership check.
    EXPECT_EQ(whatOf<std::runtime_error>([&] { s->SessionInfoDestroy(*t->SessionInfoGet()); }),
              "API::ChildObject<API::MLDMulticastListenerSessionInfo>*: value not set.");
    // Likewise, p has no protocol statistics yet when asked to destroy q's.
    EXPECT_EQ(whatOf<std::runtime_error>([&] { p->ProtocolInfoDestroy(*q->ProtocolInfoGet()); }),
              "API::ChildObject<API::MLDProtocolInfo>*: value not set.");
    MLDMulticastListenerSessionInfo* info = s->SessionInfoGet();
    MLDProtocolInfo* all = p->ProtocolInfoGet();
    // Now s holds its own statistics, so t's are turned away as not registered with s.
    EXPECT_EQ(whatOf<std::runtime_error>([&] { s->SessionInfoDestroy(*t->SessionInfoGet()); }),
              "MLDMulticastListenerSession: MLDMulticastListenerSessionInfo not registered.");
    // p now holds its own, so q's are refused.
    EXPECT_EQ(whatOf<std::runtime_error>([&] { p->ProtocolInfoDestroy(*q->ProtocolInfoGet()); }),
              "MLDProtocol: MLDProtocolInfo not registered.");
    // The refused destroys leave s's statistics in place.
    EXPECT_EQ(s->SessionInfoGet(), info);
    const std::string infoId = id(*info), allId = id(*all);
    sent();
    // Each owner destroys its own statistics with one Destroy command.
    s->SessionInfoDestroy(*info);
    p->ProtocolInfoDestroy(*all);
    EXPECT_EQ(sent(), (std::vector<Sent>{{"MLD.SessionInfo.Destroy", {infoId}},
                                         {"MLD.ProtocolInfo.Destroy", {allId}}}));
    // A Get after Destroy creates fresh statistics with a new id.
    MLDMulticastListenerSessionInfo* again = s->SessionInfoGet();
    EXPECT_EQ(sent().at(0), (Sent{"MLD.SessionInfo.CreateSessionInfo", {id(*s)}}));
    EXPECT_NE(id(*again), infoId);
}

// The protocol's destroy first, then each session (its statistics before
// its own destroy), then the protocol's statistics.
TEST_F(MLDTest, TheWholeDestroyOrderWithStatistics) {
    MLDProtocol* p = protocol();
    API::MLDv1MulticastListenerSession* a = p->SessionV1Add("ff02::1");
    API::MLDv2MulticastListenerSession* b = p->SessionV2Add("ff02::2");
    // Only a's session statistics are made; b's never are.
    const std::string aInfo = id(*a->SessionInfoGet()), all = id(*p->ProtocolInfoGet());
    const std::string me = id(*p), aId = id(*a), bId = id(*b);
    API::KestrixPort& owner = p->OwnerGet().PortGet();
    const std::string portId = owner.getRemoteId().toString();
    sent();
    // Destroying the port takes the MLD objects down with it.
    connection_->PortDestroy(owner);
    // Waits for the last command of the sequence before reading the journal.
    ASSERT_TRUE(server().waitJournal("Port.Destroy"));
    // No SessionInfo.Destroy appears for b, because b's statistics were never made.
    EXPECT_EQ(sent(), (std::vector<Sent>{{"MLD.Destroy", {me}},
                                         {"MLD.SessionInfo.Destroy", {aInfo}},
                                         {"MLD.DestroySession", {aId}},
                                         {"MLD.DestroySession", {bId}},
                                         {"MLD.ProtocolInfo.Destroy", {all}},
                                         {"Port.Destroy", {portId}}}));
}

}  // namespace
