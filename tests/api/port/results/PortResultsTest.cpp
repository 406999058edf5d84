// The port's receive counters end to end against the simulated server: the
// combine rule, the counter record, the snapshot (single and batched
// refresh), the history and its merge, the sampling settings and
// KestrixPort::ResultClear.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/Proxy.h"
#include "api/port/KestrixPort.h"
#include "api/port/results/KestrixPortResultData.h"
#include "api/port/results/KestrixPortResultHistory.h"
#include "api/port/results/KestrixPortResultRxData.h"
#include "api/port/results/KestrixPortResultSnapshot.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "communication/PortCounterTypes.h"
#include "rpc/WireForms.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"
#include "tests/testserver/core/Wire.h"

namespace {

using namespace srvtest;
using API::KestrixPort;
using API::KestrixPortResultData;
using API::KestrixPortResultHistory;
using API::KestrixPortResultRxData;
using API::KestrixPortResultSnapshot;
using kestrix::testserver::FixedReply;
using kestrix::testserver::Options;
using omtest::LogCapture;
using omtest::Warnings;
using Orvanta::Communication::Port::CounterMap;
using Orvanta::Communication::Port::History;
using Orvanta::Communication::Port::Result;
using Orvanta::Communication::Port::Snapshot;
using Orvanta::Communication::Trigger::CounterId;
using Orvanta::RPC::RecursiveAttribute;
namespace PE = API::PrivateExceptions;
namespace wire = kestrix::testserver::wire;

// Warning texts that Warnings(log) must match exactly. kOldServer2 differs from kOldServer only by
// a second space after the "!", and the two are emitted in different cases: both maps empty versus
// a zero or missing time stamp.
constexpr const char* kOldServer = "An old server version is detected! Please update your server!";
constexpr const char* kOldServer2 = "An old server version is detected!  Please update your server!";
// Logged when both time stamps are present, nonzero and unequal; the combine then keeps the
// unicast one.
constexpr const char* kBadTimestamp =
    "Invalid unicast/broadcast timestamp received, selecting unicast timestamp. Please update your server!";
// Logged when the interval durations are both zero or both nonzero and unequal; in the second case
// the unicast one is kept.
constexpr const char* kBadInterval =
    "Invalid unicast/broadcast interval duration received, selecting unicast interval duration. Please update "
    "your server!";

// Entries in the given order, repeated ids kept.
CounterMap Map(std::initializer_list<std::pair<int, long long>> entries) {
    // Keys and values stay parallel and unsorted, and duplicates are not merged, so tests can feed
    // repeated ids and out-of-order entries.
    CounterMap::Keys keys;
    CounterMap::Values values;
    for (const auto& e : entries) {
        keys.push_back(static_cast<CounterId>(e.first));
        values.push_back(e.second);
    }
    return CounterMap(keys, values);
}

// The entries of a map, in its order, as (id, value).
std::vector<std::pair<int, long long>> Entries(const CounterMap& map) {
    std::vector<std::pair<int, long long>> out;
    // Walks both parallel arrays by index, so the result shows duplicates and order exactly as the
    // map holds them.
    for (std::size_t i = 0; i < map.size(); ++i)
        out.emplace_back(static_cast<int>(map.keys()[i]), map.values()[i]);
    return out;
}

// A unicast map with a time stamp, counts and interval duration (and a
// broadcast map with the same time stamp), so only the tested field matters.
Snapshot Sample(long long timestamp, long long packets) {
    // The broadcast side is fixed at 1 packet and 64 bytes with the same time stamp and interval.
    // Combined counts are therefore predictable and no warning fires. For example, Sample(200, 5)
    // gives RxAll packets 5 + 1 = 6.
    return Snapshot{Map({{120, timestamp}, {100, packets}, {110, packets * 100}, {170, 1000}}),
                    Map({{120, timestamp}, {100, 1}, {110, 64}, {170, 1000}})};
}

// Packs any record the RPC layer can serialise into a reply the simulated server returns verbatim.
template <class T>
FixedReply Reply(const T& record) {
    return srvtest::Reply(Orvanta::RPC::PackValue(record));
}

// The integers of a journal entry's first argument, which here are the port remote ids the request
// carried.
std::vector<long long> Ids(const Json& entry) { return FirstArgumentInts(entry); }

// ---- the combine rule --------------------------------------------------------------

struct CombineCase {
    // Label shown through SCOPED_TRACE so a failing row can be identified.
    const char* name;
    CounterMap unicast;
    CounterMap broadcast;
    // Expected output in ascending id order, whatever order the inputs had, as the first row shows
    // with 120 listed first on input.
    std::vector<std::pair<int, long long>> combined;
    std::vector<std::string> warnings;
    int intervalAsked;  // times the owner's interval duration was asked
};

// Rules read from the rows: ids 100 and 110 are summed, 130 and 150 take the minimum, 140 and 160
// the maximum. A counter on one side only is copied, and unknown ids such as 999 are dropped. With
// both maps empty, counts default to 0 and the interval comes from the callback (777), asked
// exactly once. Wrap-around: INT64_MAX + 1 gives INT64_MIN, and -1 + INT64_MIN gives INT64_MAX.
TEST(PortCounterCombine, FollowsTheRuleForEveryCounter) {
    // Base: time stamps agree, counts present on both sides.
    const std::vector<CombineCase> cases = {
        {"sums and extremes",
         Map({{120, 7}, {100, 10}, {110, 1000}, {130, 5}, {140, 9}, {150, 64}, {160, 1500}, {170, 100}}),
         Map({{120, 7}, {100, 5}, {110, 320}, {130, 3}, {140, 12}, {150, 60}, {160, 64}, {170, 100}}),
         {{100, 15}, {110, 1320}, {120, 7}, {130, 3}, {140, 12}, {150, 60}, {160, 1500}, {170, 100}},
         {},
         0},
        {"both maps empty", Map({}), Map({}), {{100, 0}, {110, 0}, {120, 0}, {170, 777}},
         {kOldServer, kOldServer, kOldServer}, 1},
        {"only one side present", Map({{120, 7}, {100, 10}, {170, 5}}),
         Map({{120, 7}, {110, 64}, {150, 60}, {140, 0}}), {{100, 10}, {110, 64}, {120, 7}, {140, 0}, {150, 60}, {170, 5}},
         {}, 0},
        {"zero first time stamp is smaller", Map({{120, 7}, {100, 1}, {110, 1}, {130, 0}, {170, 5}}),
         Map({{120, 7}, {100, 1}, {110, 1}, {130, 50}, {170, 5}}),
         {{100, 2}, {110, 2}, {120, 7}, {130, 0}, {170, 5}}, {}, 0},
        {"time stamps disagree", Map({{120, 1000}, {100, 1}, {110, 1}, {170, 5}}),
         Map({{120, 2000}, {100, 1}, {110, 1}, {170, 5}}), {{100, 2}, {110, 2}, {120, 1000}, {170, 5}},
         {kBadTimestamp}, 0},
        {"unicast time stamp zero", Map({{120, 0}, {100, 1}, {110, 1}, {170, 5}}),
         Map({{120, 2000}, {100, 1}, {110, 1}, {170, 5}}), {{100, 2}, {110, 2}, {120, 2000}, {170, 5}},
         {kOldServer2}, 0},
        {"broadcast time stamp missing", Map({{120, 1000}, {100, 1}, {110, 1}, {170, 5}}),
         Map({{100, 1}, {110, 1}, {170, 5}}), {{100, 2}, {110, 2}, {120, 1000}, {170, 5}}, {kOldServer2}, 0},
        {"interval durations both zero", Map({{120, 7}, {100, 1}, {110, 1}, {170, 0}}),
         Map({{120, 7}, {100, 1}, {110, 1}, {170, 0}}), {{100, 2}, {110, 2}, {120, 7}, {170, 0}}, {kBadInterval}, 0},
        {"one interval duration zero", Map({{120, 7}, {100, 1}, {110, 1}, {170, 0}}),
         Map({{120, 7}, {100, 1}, {110, 1}, {170, 5}}), {{100, 2}, {110, 2}, {120, 7}, {170, 5}}, {}, 0},
        {"interval durations disagree", Map({{120, 7}, {100, 1}, {110, 1}, {170, 5}}),
         Map({{120, 7}, {100, 1}, {110, 1}, {170, 9}}), {{100, 2}, {110, 2}, {120, 7}, {170, 5}}, {kBadInterval}, 0},
        {"sums wrap around in 64 bits", Map({{120, 7}, {100, INT64_MAX}, {110, -1}, {170, 5}}),
         Map({{120, 7}, {100, 1}, {110, INT64_MIN}, {170, 5}}),
         {{100, INT64_MIN}, {110, INT64_MAX}, {120, 7}, {170, 5}}, {}, 0},
        {"unknown ids are left out", Map({{120, 7}, {100, 1}, {110, 1}, {170, 5}, {999, 3}}),
         Map({{120, 7}, {100, 1}, {110, 1}, {170, 5}, {999, 4}}), {{100, 2}, {110, 2}, {120, 7}, {170, 5}}, {}, 0},
    };
    for (const CombineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per row keeps one row's warnings out of the next row's comparison.
        LogCapture log(Orvanta::Logging::WARNING);
        int asked = 0;
        // The callback counts its calls and returns a marker value, so the output shows whether
        // the interval came from the maps or from the owner.
        const CounterMap combined = API::Detail::CombinePortCounters(c.unicast, c.broadcast, [&asked] {
            ++asked;
            return std::int64_t{777};
        });
        EXPECT_EQ(Entries(combined), c.combined);
        EXPECT_EQ(Warnings(log), c.warnings);
        EXPECT_EQ(asked, c.intervalAsked);
    }
}

TEST(PortCounterCombine, CounterTypeTexts) {
    using CT = KestrixPortResultRxData::CounterType;
    // Each enum value maps to its own name.
    EXPECT_EQ(API::ConvertCounterType(CT::RxBroadcast), "RxBroadcast");
    EXPECT_EQ(API::ConvertCounterType(CT::RxUnicast), "RxUnicast");
    EXPECT_EQ(API::ConvertCounterType(CT::RxAll), "RxAll");
    // 3 lies outside the three named values and must map to "UNKNOWN" rather than fail.
    EXPECT_EQ(API::ConvertCounterType(static_cast<CT>(3)), "UNKNOWN");
    std::ostringstream os;
    // The stream operator gives the same text as ConvertCounterType.
    os << CT::RxAll;
    EXPECT_EQ(os.str(), "RxAll");
}

// ---- end to end ----------------------------------------------------------------------

class PortResultsTest : public ConnectionTest {
protected:
    // Connects to the given server and creates a port on the interface, trunk-1-1 unless another
    // is named.
    KestrixPort* port(InProcessServer& s, const std::string& interface = "trunk-1-1") {
        return connect(s)->PortCreate(interface);
    }
    // A server whose replies to `command` are `replies`, in order, once each.
    InProcessServer& startWith(const std::string& command, std::vector<FixedReply> replies,
                               std::vector<std::string> removed = {}) {
        // Scenario replies for a command are handed out in list order. Names in removedCommands
        // are dropped from what the server offers, which the batching tests rely on.
        Options options;
        options.scenario.replies[command] = std::move(replies);
        for (const std::string& name : removed) options.scenario.removedCommands.insert(name);
        return start(std::move(options));
    }
    // Command names in the order the server received them, used to check which request came last.
    static std::vector<std::string> Commands(const InProcessServer& s) {
        std::vector<std::string> names;
        for (const Json& entry : s.journal()) names.push_back(entry["command"].asString());
        return names;
    }
};

// ---- counter record --------------------------------------------------------------

TEST_F(PortResultsTest, RecordAnswersFromItsMapAndNamesMissingCounters) {
    // The first reply repeats id 100 (10, then 99) and lacks most counters. The second drops 110,
    // carries a 64-bit interval and a framesize wider than 32 bits, and has an empty broadcast
    // map.
    InProcessServer& s = startWith("Port.GetCounters",
                                   {Reply(Result{5, Snapshot{Map({{100, 10}, {110, 700}, {100, 99}}), Map({{100, 1}})}}),
                                    Reply(Result{6, Snapshot{Map({{100, 3}, {170, 3000000000LL}, {150, 0x100000040LL}}),
                                                             Map({})}})});
    KestrixPortResultSnapshot* snapshot = port(s)->ResultGet();
    KestrixPortResultRxData* unicast = snapshot->RxUnicastGet();
    EXPECT_EQ(unicast->PacketCountGet(), 10);  // the first of a repeated id
    EXPECT_EQ(unicast->ByteCountGet(), 700);
    // With 10 packets and 700 bytes counted, the CRC-inclusive byte count is expected at 740.
    EXPECT_EQ(unicast->ByteCountWithCRCGet(), 740);
    // Each getter must throw CounterUnavailable naming the counter it needed. The broadcast map
    // holds only id 100, so its CRC byte count reports "ByteCount" as missing.
    const std::vector<std::pair<const char*, std::function<void()>>> missing = {
        {"FramesizeMinimum", [&] { unicast->FramesizeMinimumGet(); }},
        {"TimestampFirst", [&] { unicast->TimestampFirstGet(); }},
        {"Timestamp", [&] { snapshot->TimestampGet(); }},
        {"ByteCount", [&] { snapshot->RxBroadcastGet()->ByteCountWithCRCGet(); }},
    };
    // ADD_FAILURE catches a getter that silently returns instead of throwing.
    for (const auto& m : missing) {
        try {
            m.second();
            ADD_FAILURE() << m.first << " did not throw";
        } catch (const PE::CounterUnavailable& e) {
            EXPECT_EQ(e.getInfo(), m.first);
            EXPECT_EQ(e.GetPublicName(), "DomainError");
            EXPECT_STREQ(e.what(), ("The counter " + std::string(m.first) + " is unavailable").c_str());
        }
    }
    // The description does not throw on missing counters; it marks them "(unavailable)".
    const std::string description = unicast->DescriptionGet();
    EXPECT_NE(description.find("RxUnicast"), std::string::npos) << description;
    EXPECT_NE(description.find("(unavailable)"), std::string::npos) << description;

    snapshot->Refresh();  // the same record object takes the new map
    EXPECT_EQ(snapshot->RxUnicastGet(), unicast);
    EXPECT_EQ(unicast->PacketCountGet(), 3);
    // 3000000000 does not fit in 32 bits, so the interval must be read as a full 64-bit value.
    EXPECT_EQ(unicast->IntervalDurationGet(), 3000000000LL);
    EXPECT_EQ(snapshot->IntervalDurationGet(), 3000000000LL);
    // 0x100000040 keeps only its low 32 bits, 0x40, which is 64.
    EXPECT_EQ(unicast->FramesizeMinimumGet(), 64);  // low 32 bits
    // ByteCount is absent from the new map, so the old 700 must not linger after a refresh.
    EXPECT_THROW(unicast->ByteCountGet(), PE::CounterUnavailable);
    // The refresh time stamp is the Result's first field, 6 in the second reply.
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 6);
}

// ---- snapshot ----------------------------------------------------------------------

TEST_F(PortResultsTest, SnapshotCountsWhileThePortRunsAndIsMadeOnce) {
    InProcessServer& s = server();
    // The port is started so the simulated traffic makes the counters grow between fetches.
    KestrixPort* p = port(s);
    p->Start();
    KestrixPortResultSnapshot* snapshot = p->ResultGet();
    // ResultGet builds the snapshot once; a second call returns the same object without another
    // fetch.
    EXPECT_EQ(p->ResultGet(), snapshot);
    EXPECT_EQ(s.journal("Port.GetCounters").size(), 1u);
    // The single request names only this port's remote id.
    EXPECT_EQ(Ids(s.journal("Port.GetCounters")[0]), std::vector<long long>{p->getRemoteId().asInt64()});

    KestrixPortResultRxData* all = snapshot->RxAllGet();
    const long long before = all->PacketCountGet();
    // Gives the running port time to count more packets before the refresh.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    snapshot->Refresh();
    EXPECT_EQ(s.journal("Port.GetCounters").size(), 2u);
    // Refresh updates the existing record objects, so held pointers stay valid.
    EXPECT_EQ(snapshot->RxAllGet(), all);
    EXPECT_GT(all->PacketCountGet(), before);
    // RxAll packets equal the unicast packets plus the broadcast packets.
    EXPECT_EQ(all->PacketCountGet(),
              snapshot->RxUnicastGet()->PacketCountGet() + snapshot->RxBroadcastGet()->PacketCountGet());
    EXPECT_EQ(all->TimestampGet(), snapshot->TimestampGet());
    EXPECT_EQ(snapshot->RefreshTimestampGet(), snapshot->TimestampGet());
    // Frame-size extremes and the 1-second interval are what the default simulated server reports.
    EXPECT_EQ(all->FramesizeMinimumGet(), 64);
    EXPECT_EQ(all->FramesizeMaximumGet(), 1514);
    EXPECT_EQ(snapshot->IntervalDurationGet(), 1000000000LL);
}

TEST_F(PortResultsTest, FailedFirstFetchLeavesNoSnapshotAndTheNextCallTriesAgain) {
    // Error code 101 with the class chain in the payload surfaces as API::ConfigError. once = true
    // lets the next fetch get the normal reply.
    FixedReply error;
    error.code = 101;
    error.payload = wire::ErrorPayload({"DomainError", "ConfigError", "InvalidConfig"}, "7");
    error.once = true;
    InProcessServer& s = startWith("Port.GetCounters", {error});
    KestrixPort* p = port(s);
    EXPECT_THROW(p->ResultGet(), API::ConfigError);
    // The failed fetch left no snapshot behind, so the second call fetches again, making two
    // requests in all.
    EXPECT_NE(p->ResultGet(), nullptr);
    EXPECT_EQ(s.journal("Port.GetCounters").size(), 2u);
}

TEST_F(PortResultsTest, ReplyWithOnlyTheTimestampAsksTheHistoryForTheInterval) {
    // The reply holds only the refresh time stamp (42) and no counter maps.
    InProcessServer& s = startWith("Port.GetCounters", {Reply(wire::List(
                                                              {wire::Int64(42)}))});
    LogCapture log(Orvanta::Logging::WARNING);
    KestrixPort* p = port(s);
    KestrixPortResultSnapshot* snapshot = p->ResultGet();
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 42);
    // The unicast record has no map, while RxAll is still built by combining two empty maps. That
    // is why it reads 0 counts and logs three kOldServer warnings.
    EXPECT_THROW(snapshot->RxUnicastGet()->PacketCountGet(), PE::CounterUnavailable);
    KestrixPortResultRxData* all = snapshot->RxAllGet();
    EXPECT_EQ(all->PacketCountGet(), 0);
    EXPECT_EQ(all->TimestampGet(), 0);
    EXPECT_EQ(all->IntervalDurationGet(), 1000000000LL);  // the history's sampling interval
    EXPECT_THROW(all->TimestampFirstGet(), PE::CounterUnavailable);
    EXPECT_EQ(Warnings(log), (std::vector<std::string>{kOldServer, kOldServer, kOldServer}));
    // The fallback interval is fetched last, after the snapshot's own request.
    EXPECT_EQ(Commands(s).back(), "Port.GetIntervalDuration");
    EXPECT_EQ(s.journal("Port.GetHistoryCounters").size(), 1u);  // the history came into being
}

TEST_F(PortResultsTest, ClearReplacesTheRecordsByEmptyOnes) {
    KestrixPort* p = port(server());
    KestrixPortResultSnapshot* snapshot = p->ResultGet();
    // The proxy turns null once the record it watches is destroyed, so it shows whether Clear
    // replaced the records or only emptied them.
    proxy::Proxy<KestrixPortResultRxData> old(snapshot->RxUnicastGet());
    snapshot->Clear();
    EXPECT_EQ(old.get(), nullptr);
    // Clear also resets the refresh time stamp to 0.
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 0);
    EXPECT_THROW(snapshot->TimestampGet(), PE::CounterUnavailable);
    for (KestrixPortResultRxData* record : {snapshot->RxUnicastGet(), snapshot->RxBroadcastGet(), snapshot->RxAllGet()})
        EXPECT_THROW(record->PacketCountGet(), PE::CounterUnavailable);
    // A refresh after Clear fills the new records again.
    snapshot->Refresh();
    EXPECT_GE(snapshot->RxAllGet()->PacketCountGet(), 0);
}

// One server lists the batched command, the other does not: one request for
// the first, one per snapshot, in order, for the second.
TEST_F(PortResultsTest, BatchedRefreshSendsOneRequestPerServerWhenOffered) {
    // The fixture's server offers the batched command; the second server has it removed.
    InProcessServer& batched = server();
    Options plain;
    plain.scenario.removedCommands = {"Port.GetCounters/Batch"};
    // A separately built server, added to the same root so one ResultsRefresh spans both.
    InProcessServer other(std::move(plain));
    API::KestrixServer* a = connect(batched);
    API::KestrixServer* b = root().ServerAdd(other.host(), other.port(), kTimeout);

    std::vector<API::AbstractRefreshableResult*> results;
    std::vector<long long> idsA;
    std::vector<long long> idsB;
    // Three ports per server, interleaved in the results list. Only the first server's ports are
    // started, so only they count traffic.
    for (int i = 0; i < 3; ++i) {
        KestrixPort* pa = a->PortCreate("trunk-1-1");
        KestrixPort* pb = b->PortCreate("trunk-1-1");
        pa->Start();
        results.push_back(pa->ResultGet());
        results.push_back(pb->ResultGet());
        idsA.push_back(pa->getRemoteId().asInt64());
        idsB.push_back(pb->getRemoteId().asInt64());
    }
    // The results list holds base pointers, so a cast is needed to read the counters back.
    KestrixPortResultSnapshot* first = dynamic_cast<KestrixPortResultSnapshot*>(results[0]);
    const long long before = first->RxAllGet()->PacketCountGet();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    // Results are grouped by server: one batch where offered, otherwise one request per snapshot.
    root().ResultsRefresh(results);

    ASSERT_EQ(batched.journal("Port.GetCounters/Batch").size(), 1u);
    // The batch carries all three ids in the order the snapshots were listed.
    EXPECT_EQ(Ids(batched.journal("Port.GetCounters/Batch")[0]), idsA);
    // The three single requests come from ResultGet building the snapshots, not from the refresh.
    EXPECT_EQ(batched.journal("Port.GetCounters").size(), 3u);  // the constructors' only
    EXPECT_TRUE(other.journal("Port.GetCounters/Batch").empty());
    const std::vector<Json> singles = other.journal("Port.GetCounters");
    // Six requests are the three from construction plus three from the refresh. The last three
    // must follow creation order.
    ASSERT_EQ(singles.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Ids(singles[3 + i]), std::vector<long long>{idsB[i]});
    EXPECT_GT(first->RxAllGet()->PacketCountGet(), before);
    releaseRoot();
}

// Snapshots of one port and a history of another on one server: both
// batched requests go out before either reply is taken in, and the replies
// are taken from the last sent (the history) to the first. Each reply lacks
// the interval duration, so taking it in asks "Port.GetIntervalDuration"
// for its port, which shows the order in the journal.
TEST_F(PortResultsTest, BatchedRepliesAreTakenInFromTheLastSentToTheFirst) {
    constexpr long long kFuture = 4000000000000000000LL;
    History history;
    history.refreshTimestamp = 9;
    // The sample carries only a time stamp, so taking it in has to ask for the interval. The
    // far-future stamp keeps it newer than anything already held, so it is added rather than
    // refused.
    history.interval.push_back(Snapshot{Map({{120, kFuture}}), Map({})});  // newer than the server's
    Options options;
    options.scenario.replies["Port.GetCounters/Batch"] = {
        Reply(wire::List({Orvanta::RPC::PackValue(Result{8, Snapshot{Map({{120, 1}}), Map({})}})}))};
    options.scenario.replies["Port.GetHistoryCounters/Batch"] = {
        Reply(wire::List({Orvanta::RPC::PackValue(history)}))};
    InProcessServer& s = start(std::move(options));
    API::KestrixServer* connection = connect(s);
    KestrixPort* a = connection->PortCreate("trunk-1-1");
    KestrixPort* b = connection->PortCreate("trunk-1-2");
    KestrixPortResultSnapshot* snapshot = a->ResultGet();
    // Creating port a's history beforehand keeps its first fetch out of the journal window below.
    a->ResultHistoryGet();
    KestrixPortResultHistory* other = b->ResultHistoryGet();
    // Only requests made after this point are checked.
    const std::size_t mark = s.journal().size();

    root().ResultsRefresh({snapshot, other});

    std::vector<std::string> commands;
    std::vector<long long> ids;
    const std::vector<Json> journal = s.journal();
    for (std::size_t i = mark; i < journal.size(); ++i) {
        commands.push_back(journal[i]["command"].asString());
        // Each request's first id shows which port it served.
        ids.push_back(Ids(journal[i]).at(0));
    }
    const long long idA = a->getRemoteId().asInt64();
    const long long idB = b->getRemoteId().asInt64();
    EXPECT_EQ(commands, (std::vector<std::string>{"Port.GetCounters/Batch", "Port.GetHistoryCounters/Batch",
                                                  "Port.GetIntervalDuration", "Port.GetIntervalDuration"}));
    // Send order is a then b; the interval lookups run b then a, showing the replies are taken in
    // reverse order.
    EXPECT_EQ(ids, (std::vector<long long>{idA, idB, idB, idA}));
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 8);
    EXPECT_EQ(other->RefreshTimestampGet(), 9);
    // The future-dated sample is found by its time and carries the 1-second interval fetched for
    // port b.
    EXPECT_EQ(other->IntervalGetByTime(kFuture)->RxAllGet()->IntervalDurationGet(), 1000000000LL);
}

TEST_F(PortResultsTest, BatchedServerErrorChangesNoSnapshot) {
    FixedReply error;
    error.code = 101;
    error.payload = wire::ErrorPayload({"DomainError", "ConfigError", "InvalidConfig"}, "3");
    InProcessServer& s = startWith("Port.GetCounters/Batch", {error});
    API::KestrixServer* connection = connect(s);
    KestrixPortResultSnapshot* one = connection->PortCreate("trunk-1-1")->ResultGet();
    KestrixPortResultSnapshot* two = connection->PortCreate("trunk-1-2")->ResultGet();
    const long long t1 = one->RefreshTimestampGet();
    const long long t2 = two->RefreshTimestampGet();
    // The batch fails with ConfigError, and neither snapshot's refresh time stamp moves.
    EXPECT_THROW(root().ResultsRefresh({one, two}), API::ConfigError);
    EXPECT_EQ(one->RefreshTimestampGet(), t1);
    EXPECT_EQ(two->RefreshTimestampGet(), t2);
}

// ---- history -------------------------------------------------------------------------

History Record(long long refresh, std::vector<Snapshot> interval, std::vector<Snapshot> cumulative) {
    // Builds a history reply from its three fields.
    History h;
    h.refreshTimestamp = refresh;
    h.interval = std::move(interval);
    h.cumulative = std::move(cumulative);
    return h;
}

std::vector<long long> Times(const std::vector<KestrixPortResultData*>& samples) {
    // Time stamps in list order, so a comparison also checks ordering.
    std::vector<long long> out;
    for (const KestrixPortResultData* s : samples) out.push_back(s->TimestampGet());
    return out;
}

TEST_F(PortResultsTest, HistoryMergesUpdatesAppendsAndDropsWithWarnings) {
    // Reply 1 holds samples 100 and 200. Reply 2 updates 200, adds 300 to both lists, and offers
    // cumulative 150 and 50, which come before held samples. Reply 3 is only a refresh time stamp.
    InProcessServer& s = startWith(
        "Port.GetHistoryCounters",
        {Reply(Record(1000, {Sample(100, 1), Sample(200, 2)}, {Sample(100, 10), Sample(200, 20)})),
         Reply(Record(2000, {Sample(200, 5), Sample(300, 6)},
                      {Sample(150, 99), Sample(50, 98), Sample(200, 25), Sample(300, 30), Sample(400, 40)})),
         Reply(wire::List({wire::Int64(3000)}))});
    KestrixPortResultHistory* history = port(s)->ResultHistoryGet();
    EXPECT_EQ(history->RefreshTimestampGet(), 1000);
    // Held pointers show later whether a merge updates objects in place or replaces them.
    KestrixPortResultData* held = history->IntervalGetByTime(200);
    KestrixPortResultRxData* heldRecord = held->RxUnicastGet();
    EXPECT_EQ(held->TypeGet(), API::Interval);
    EXPECT_EQ(history->CumulativeGetByIndex(0)->TypeGet(), API::Cumulative);
    // Each sample knows the history that owns it.
    EXPECT_EQ(held->ParentGet(), history);

    LogCapture log(Orvanta::Logging::WARNING);
    history->Refresh();
    EXPECT_EQ(history->RefreshTimestampGet(), 2000);
    EXPECT_EQ(Times(history->IntervalGet()), (std::vector<long long>{100, 200, 300}));
    EXPECT_EQ(Times(history->CumulativeGet()), (std::vector<long long>{100, 200, 300, 400}));
    EXPECT_EQ(history->IntervalGetByTime(200), held);  // updated in place
    // Sample(200, 5) set unicast packets to 5 in the same object; RxAll is 5 plus the broadcast 1.
    EXPECT_EQ(heldRecord->PacketCountGet(), 5);
    EXPECT_EQ(held->RxAllGet()->PacketCountGet(), 6);
    EXPECT_EQ(history->CumulativeGetByTime(200)->RxUnicastGet()->PacketCountGet(), 25);
    // 150 falls before the held 200 and 50 before the first held 100. Both are refused with a
    // warning, and the rest of the reply still merges.
    EXPECT_EQ(Warnings(log),
              (std::vector<std::string>{
                  "KestrixPort History: Cannot insert received snapshot @ 150[ns] before stored snapshot @ 200[ns]",
                  "KestrixPort History: Cannot insert received snapshot @ 50[ns] before first stored snapshot @ "
                  "100[ns]"}));

    // The interval list ends at 300, but its latest is 200: the last interval entry is not counted
    // as latest. The cumulative latest is simply its last entry, 400.
    EXPECT_EQ(history->IntervalLatestGet()->TimestampGet(), 200);  // the newest is still running
    EXPECT_EQ(history->CumulativeLatestGet()->TimestampGet(), 400);
    EXPECT_EQ(history->CumulativeGetByIndex(3)->TimestampGet(), 400);
    // Index 4 is past the four cumulative entries. Time 250 matches no sample exactly, and no
    // nearest sample is chosen.
    EXPECT_THROW(history->CumulativeGetByIndex(4), PE::OutOfRange);
    EXPECT_THROW(history->IntervalGetByTime(250), PE::OutOfRange);

    // A reply with only a time stamp moves the refresh time stamp and leaves both lists as they
    // were.
    history->Refresh();  // only a time stamp
    EXPECT_EQ(history->RefreshTimestampGet(), 3000);
    EXPECT_EQ(history->IntervalLengthGet(), 3u);
    EXPECT_EQ(history->CumulativeLengthGet(), 4u);

    proxy::Proxy<KestrixPortResultData> gone(held);
    // Clear destroys the sample objects, so earlier pointers must not be used afterwards.
    history->Clear();
    EXPECT_EQ(gone.get(), nullptr);
    EXPECT_EQ(history->IntervalLengthGet(), 0u);
    EXPECT_TRUE(history->CumulativeGet().empty());
    EXPECT_THROW(history->IntervalLatestGet(), PE::OutOfRange);
    EXPECT_THROW(history->CumulativeLatestGet(), PE::OutOfRange);
    EXPECT_THROW(history->CumulativeGetByIndex(0), PE::OutOfRange);
}

// A sample without a readable time stamp (its unicast map lacks the counter,
// or arrives with 17 counters and decodes empty) is dropped with a WARNING;
// the rest of the reply merges and the same reply refreshes again.
TEST_F(PortResultsTest, HistorySkipsSamplesWithoutTimeStampAndKeepsRefreshing) {
    // A packed sample whose unicast map is replaced by 17 entries of id 100. Per the comment
    // above, such a map decodes empty and so has no time stamp.
    RecursiveAttribute seventeen = Orvanta::RPC::PackValue(Sample(700, 1));
    {
        std::vector<int> ids(17, 100);
        std::vector<long long> values(17, 1);
        std::vector<RecursiveAttribute> maps = seventeen.checkedElements<RecursiveAttribute>();
        maps[0] = wire::List({RecursiveAttribute(ids), RecursiveAttribute(values)});
        seventeen = wire::List(maps);
    }
    // The first interval sample has a time stamp only in its broadcast map, so it too lacks a
    // readable one.
    const History broken = Record(10, {Snapshot{Map({{100, 1}}), Map({{120, 600}})}, Sample(800, 2)}, {Sample(800, 3)});
    RecursiveAttribute reply = Orvanta::RPC::PackValue(broken);
    {
        // fields[1] is the interval list; the 17-counter sample goes in between the two samples
        // there.
        std::vector<RecursiveAttribute> fields = reply.checkedElements<RecursiveAttribute>();
        std::vector<RecursiveAttribute> interval = fields[1].checkedElements<RecursiveAttribute>();
        interval.insert(interval.begin() + 1, seventeen);
        fields[1] = wire::List(interval);
        reply = wire::List(fields);
    }
    FixedReply always = Reply(reply);
    // once = false makes the server answer every refresh with this same reply.
    always.once = false;
    InProcessServer& s = startWith("Port.GetHistoryCounters", {always});
    LogCapture log(Orvanta::Logging::WARNING);
    KestrixPortResultHistory* history = port(s)->ResultHistoryGet();
    // Only 800 survives, and both broken samples are skipped without breaking the merge.
    EXPECT_EQ(Times(history->IntervalGet()), std::vector<long long>{800});
    EXPECT_EQ(Times(history->CumulativeGet()), std::vector<long long>{800});
    const std::string skipped =
        "KestrixPort History: Skipping received snapshot without a time stamp (The counter Timestamp is "
        "unavailable)";
    std::vector<std::string> merge;
    // Only History lines are kept, since combining the broken samples may log other warnings.
    for (const std::string& line : Warnings(log))
        if (line.find("History") != std::string::npos) merge.push_back(line);
    EXPECT_EQ(merge, (std::vector<std::string>{skipped, skipped}));
    // Repeating the reply finds 800 already held, so the list stays at one entry.
    EXPECT_NO_THROW(history->Refresh());
    EXPECT_NO_THROW(history->Refresh());
    EXPECT_EQ(history->IntervalLengthGet(), 1u);
}

TEST_F(PortResultsTest, HistoryAfterClearTakesTheServersSamplesAsNewObjects) {
    KestrixPort* p = port(server());
    p->Start();
    KestrixPortResultHistory* history = p->ResultHistoryGet();
    // ResultHistoryGet builds the history once.
    EXPECT_EQ(p->ResultHistoryGet(), history);
    ASSERT_GE(history->IntervalLengthGet(), 1u);
    ASSERT_EQ(history->CumulativeLengthGet(), history->IntervalLengthGet());
    // The watched sample must be destroyed by Clear, so the refresh that follows builds new
    // objects.
    proxy::Proxy<KestrixPortResultData> first(history->IntervalGetByIndex(0));
    history->Clear();
    history->Refresh();
    EXPECT_EQ(first.get(), nullptr);
    ASSERT_GE(history->IntervalLengthGet(), 1u);
    KestrixPortResultData* latest = history->CumulativeLatestGet();
    EXPECT_EQ(latest->IntervalDurationGet(), 1000000000LL);
    // Cumulative samples keep the rule that RxAll equals unicast plus broadcast.
    EXPECT_EQ(latest->RxAllGet()->PacketCountGet(),
              latest->RxUnicastGet()->PacketCountGet() + latest->RxBroadcastGet()->PacketCountGet());
    const std::string description = history->DescriptionGet();
    // The history's description shows its settings but does not list its samples.
    EXPECT_EQ(description.find("KestrixPortResultData"), std::string::npos) << description;
    EXPECT_NE(description.find("Sampling.BufferLength"), std::string::npos) << description;
}

TEST_F(PortResultsTest, SamplingSettingsLiveOnTheServer) {
    KestrixPort* p = port(server());
    KestrixPortResultHistory* history = p->ResultHistoryGet();
    // Defaults read from the server: a 1-second interval and a buffer of 60.
    EXPECT_EQ(history->SamplingIntervalDurationGet(), 1000000000LL);
    EXPECT_EQ(history->SamplingBufferLengthGet(), 60);
    ASSERT_GE(history->IntervalLengthGet(), 1u);

    history->SamplingBufferLengthSet(10);  // the lists stay
    EXPECT_EQ(history->SamplingBufferLengthGet(), 10);
    EXPECT_GE(history->IntervalLengthGet(), 1u);

    // Intervals of 0, 5 and 3600000000001 and buffer lengths of 0 and 3601 are all refused by the
    // server with ConfigError.
    for (long long refused : {0LL, 5LL, 3600000000001LL}) EXPECT_THROW(history->SamplingIntervalDurationSet(refused), API::ConfigError);
    for (long long refused : {0LL, 3601LL}) EXPECT_THROW(history->SamplingBufferLengthSet(refused), API::ConfigError);
    EXPECT_GE(history->IntervalLengthGet(), 1u);  // a refused change keeps the lists

    // An accepted interval change empties both lists, unlike a buffer-length change.
    history->SamplingIntervalDurationSet(250000000);
    EXPECT_EQ(history->IntervalLengthGet(), 0u);
    EXPECT_EQ(history->CumulativeLengthGet(), 0u);
    EXPECT_EQ(history->SamplingIntervalDurationGet(), 250000000);
    const std::vector<Json> sets = server().journal("Port.SetIntervalDuration");
    ASSERT_FALSE(sets.empty());
    // The new duration travels as the request's second argument.
    EXPECT_EQ(sets.back()["args"]["LIST"].asArray().at(1)["INT64"].asArray().at(0).asInt(), 250000000);
    history->Refresh();
    // Samples taken after the change carry the new 250 ms interval.
    EXPECT_EQ(history->CumulativeLatestGet()->IntervalDurationGet(), 250000000);
}

// ---- KestrixPort::ResultClear ------------------------------------------------------------

TEST_F(PortResultsTest, ResultClearOnAPortWithoutResultsOnlyResets) {
    KestrixPort* p = port(server());
    // With no snapshot or history made, ResultClear only sends the reset and fetches nothing.
    p->ResultClear();
    const std::vector<std::string> commands = Commands(server());
    EXPECT_EQ(commands.back(), "Port.ResetCounters");
    EXPECT_TRUE(server().journal("Port.GetCounters").empty());
    EXPECT_TRUE(server().journal("Port.GetHistoryCounters").empty());
}

TEST_F(PortResultsTest, ResultClearEmptiesHistoryAndSnapshotThenResetsTheServerCounts) {
    KestrixPort* p = port(server());
    p->Start();
    KestrixPortResultSnapshot* snapshot = p->ResultGet();
    KestrixPortResultHistory* history = p->ResultHistoryGet();
    // Lets the started port count more than 10 packets, so the drop after the reset is visible.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    snapshot->Refresh();
    const long long counted = snapshot->RxUnicastGet()->PacketCountGet();
    ASSERT_GT(counted, 10);

    // The local history and snapshot are emptied first; the server reset is the last request sent.
    p->ResultClear();
    EXPECT_EQ(history->IntervalLengthGet(), 0u);
    EXPECT_EQ(history->CumulativeLengthGet(), 0u);
    EXPECT_THROW(snapshot->RxUnicastGet()->PacketCountGet(), PE::CounterUnavailable);
    EXPECT_EQ(server().journal("Port.ResetCounters").size(), 1u);
    EXPECT_EQ(Commands(server()).back(), "Port.ResetCounters");
    snapshot->Refresh();
    // The server counts restart after the reset, so a fresh fetch reads below the earlier value.
    EXPECT_LT(snapshot->RxUnicastGet()->PacketCountGet(), counted);
}

TEST_F(PortResultsTest, ResultClearKeepsTheLocalClearsWhenTheResetFails) {
    FixedReply error;
    error.code = 101;
    error.payload = wire::ErrorPayload({"DomainError"}, "busy");
    InProcessServer& s = startWith("Port.ResetCounters", {error});
    KestrixPort* p = port(s);
    KestrixPortResultSnapshot* snapshot = p->ResultGet();
    KestrixPortResultHistory* history = p->ResultHistoryGet();
    ASSERT_GE(history->IntervalLengthGet(), 1u);
    // The failed reset still throws to the caller, as the DomainError from its payload.
    EXPECT_THROW(p->ResultClear(), API::DomainError);
    // The local clears ran before the reset, so they stand even though the reset failed.
    EXPECT_EQ(history->IntervalLengthGet(), 0u);
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 0);
}

// ---- the simulated server's arguments ------------------------------------------------------

TEST_F(PortResultsTest, ServerRefusesUnknownPortIdsInBatches) {
    KestrixPort* p = port(server());
    using Batch = KestrixPortResultSnapshot::Refresher::batch_type;
    // The same batch type the snapshot refresh uses, sent directly so the server's argument checks
    // can be tested.
    Batch batch;
    batch.append(p->getRemoteId());
    batch.append(Orvanta::RPC::RemoteId(987654LL));
    // One unknown id makes the whole batch fail with ConfigError.
    EXPECT_THROW(p->getClient().do_send<Batch>(batch.arguments()), API::ConfigError);
    Batch good;
    good.append(p->getRemoteId());
    good.append(p->getRemoteId());
    // A repeated id is accepted and answered once per entry, giving two results.
    EXPECT_EQ(p->getClient().do_send<Batch>(good.arguments()).size(), 2u);
}

}  // namespace
