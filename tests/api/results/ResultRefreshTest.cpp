// The result refresh framework: the batched refresh over loopback against
// the library's request server, and the generic history core.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "ResultRefreshSupport.h"
#include "api/core/Exception.h"
#include "api/core/Helpers.h"
#include "api/results/RefreshableResult.h"
#include "api/results/ResultCounter.h"
#include "api/results/ResultHistory.h"
#include "communication/Records.h"
#include "rpc/Exception.h"
#include "support/ObjectModelSupport.h"

namespace {

using API::ConnectionOwner;
using omtest::LogCapture;
using rrtest::AcceptLog;
using rrtest::FakeConnection;
using rrtest::GaugeServer;
using rrtest::Holder;
using rrtest::Reading;
using rrtest::Rendezvous;
using rrtest::SteadyReading;
using rrtest::Trend;
using rrtest::TrendSample;
using Results = std::vector<API::AbstractRefreshableResult*>;

namespace PE = API::PrivateExceptions;

// A tree root that owns connections, released after each test.
class RefreshTest : public ::testing::Test {
protected:
    // Makes a connection object under the tree root whose client targets the server's loopback
    // port; the kind defaults to traffic server, and only the rendezvous-server kind changes the
    // send and accept order that the first test checks.
    FakeConnection* connect(const GaugeServer& server, ConnectionOwner::Kind kind = ConnectionOwner::Kind::TrafficServer) {
        return root_->Make<FakeConnection>(kind, server.port());
    }

    // Every connection made by connect() hangs under this root, so releasing it at the end of a
    // test tears down each connection and every result below it.
    API::ChildObject<Holder> root_{new Holder(nullptr, "Root")};
    AcceptLog accepted_;
};

// ---- batched refresh across connections ------------------------------------------

// Three connections, each to its own server: every server holds its reply
// until all three requests have arrived, so a refresh that waited for a
// reply before sending the next request would be caught. Replies are taken
// from the last sent to the first: rendezvous servers were sent last, and
// traffic servers in ascending address order.
TEST_F(RefreshTest, SendsEveryRequestBeforeWaitingAndAcceptsInReverse) {
    // Each server's batched handler blocks until three batched requests in total have arrived
    // across all three servers. A refresh that waited for one reply before sending the next
    // request would time out here after the bound, and that request would be recorded with
    // allArrived false.
    Rendezvous rendezvous(3);
    // Options in declaration order: batch on, base 100, no entry delta, no failure, shared
    // rendezvous. The three bases (100, 200, 300) make each value show which server answered.
    GaugeServer s1({true, 100, 0, false, &rendezvous});
    GaugeServer s2({true, 200, 0, false, &rendezvous});
    GaugeServer s3({true, 300, 0, false, &rendezvous});
    FakeConnection* c1 = connect(s1);
    FakeConnection* c2 = connect(s2);
    // c3 is the only rendezvous-server connection, so its request is sent last and its reply is
    // accepted first.
    FakeConnection* c3 = connect(s3, ConnectionOwner::Kind::RendezvousServer);

    // a1 and a2 sit under two different "Port" holders, yet both end up in one request to s1 (ids
    // 1, 3). Results are grouped by the connection found among their ancestors, not by their
    // direct parent.
    Reading* a1 = c1->Make<Holder>("Port")->Make<Reading>(1, "a1", &accepted_);
    Reading* b1 = c2->Make<Reading>(2, "b1", &accepted_);
    Reading* a2 = c1->Make<Holder>("Port")->Make<Reading>(3, "a2", &accepted_);
    Reading* b2 = c2->Make<Reading>(4, "b2", &accepted_);
    Reading* e1 = c3->Make<Reading>(5, "e1", &accepted_);

    // The list order (e1 first) differs from the accept order checked below, so the accept order
    // comes from the connections and not from this list.
    API::Detail::ResultsRefresh({e1, a1, b1, a2, b2});

    for (const GaugeServer* server : {&s1, &s2, &s3}) {
        const auto requests = server->requests();
        ASSERT_EQ(1u, requests.size());
        EXPECT_EQ("batch", requests[0].kind);
        EXPECT_TRUE(requests[0].allArrived) << "a reply was awaited before every request was sent";
    }
    EXPECT_EQ((std::vector<long long>{1, 3}), s1.requests()[0].ids);
    EXPECT_EQ((std::vector<long long>{2, 4}), s2.requests()[0].ids);
    // Batched entries carry id * 10 + base + 1, e.g. a1 = 1 * 10 + 100 + 1 = 111 and e1 = 5 * 10 +
    // 300 + 1 = 351.
    EXPECT_EQ(111, a1->ValueGet());
    EXPECT_EQ(131, a2->ValueGet());
    EXPECT_EQ(221, b1->ValueGet());
    EXPECT_EQ(241, b2->ValueGet());
    EXPECT_EQ(351, e1->ValueGet());

    // Traffic servers are sent in ascending address order and accepted in reverse, so the expected
    // order depends on which connection object has the lower address.
    const bool c1First = std::less<const void*>()(static_cast<const void*>(c1), static_cast<const void*>(c2));
    // If c1 is lower, c1 is sent before c2, so b1, b2 are accepted before a1, a2. Within one
    // connection, entries keep their request order.
    const std::vector<std::string> expected =
        c1First ? std::vector<std::string>{"e1", "b1", "b2", "a1", "a2"}
                : std::vector<std::string>{"e1", "a1", "a2", "b1", "b2"};
    EXPECT_EQ(expected, accepted_.labels);
}

TEST_F(RefreshTest, OneRequestPerClassInTheOrderTheClassesFirstAppear) {
    GaugeServer server({});
    FakeConnection* c = connect(server);
    Reading* r1 = c->Make<Reading>(1, "r1", &accepted_);
    Trend* t = c->Make<Trend>(7);
    Reading* r2 = c->Make<Reading>(2, "r2", &accepted_);

    // Reading is the first class in the list, so its batch goes first. r1 appears twice and is
    // asked twice, giving ids {1, 2, 1}.
    API::Detail::ResultsRefresh({r1, t, r2, r1});

    const auto requests = server.requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("batch", requests[0].kind);
    EXPECT_EQ((std::vector<long long>{1, 2, 1}), requests[0].ids);  // r1 given twice is asked twice
    EXPECT_EQ("batch-history", requests[1].kind);
    // r1 is accepted once per entry. Both entries give 1 * 10 + 0 + 1 = 11.
    EXPECT_EQ(2, r1->AcceptedGet());
    EXPECT_EQ(11, r1->ValueGet());
    EXPECT_EQ(21, r2->ValueGet());
    // The history reply for id 7 has refresh time 5000 + 7 and two interval samples.
    EXPECT_EQ(5007, t->RefreshTimestampGet());
    EXPECT_EQ(2u, t->IntervalLengthGet());
}

// Without "/Batch" each result is refreshed by its own request while
// sending, descendants included; with it, only the result itself.
TEST_F(RefreshTest, FallsBackToOneCallPerObjectWithoutTheBatchedCommand) {
    for (bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batched" : "one by one");
        // Only the first option is given: when it is false, the server never registers the batched
        // command, so the client must fall back to one call per object.
        GaugeServer server({batch});
        FakeConnection* c = connect(server);
        Reading* parent = c->Make<Reading>(1, "parent");
        // The child hangs under parent and is not in the refreshed list. Only the one-by-one path
        // reaches it.
        API::ChildObject<Reading> child(new Reading(*parent, 2, "child"));
        Reading* other = c->Make<Reading>(3, "other");
        Trend* trend = c->Make<Trend>(4);

        API::Detail::ResultsRefresh({parent, other, trend});

        if (batch) {
            EXPECT_EQ(0u, server.count("single"));
            EXPECT_EQ(1u, server.count("batch"));
            EXPECT_EQ(11, parent->ValueGet());
            // With batching, the child is never asked for and keeps its initial -1.
            EXPECT_EQ(-1, child->ValueGet());
            EXPECT_EQ(31, other->ValueGet());
        } else {
            EXPECT_EQ(0u, server.count("batch"));
            EXPECT_EQ(3u, server.count("single"));  // parent, its child, other
            EXPECT_EQ(1u, server.count("single-history"));
            // Single replies lack the + 1 of batched entries: 1 * 10 + 0 = 10.
            EXPECT_EQ(10, parent->ValueGet());
            EXPECT_EQ(20, child->ValueGet());
            EXPECT_EQ(30, other->ValueGet());
        }
        // Both paths answer with trend(4), whose refresh time is 5000 + 4.
        EXPECT_EQ(5004, trend->RefreshTimestampGet());
        // Releases the child while its parent still exists; the next line destroys the parent
        // along with the other results of this round.
        child.reset();
        c->owned.Clear();
    }
}

// A reply with fewer entries than requests leaves no result stale: the rest
// are refreshed one by one, unless their class declares that they keep what
// they held (then nothing more is sent). One with more entries updates
// every result, then fails.
TEST_F(RefreshTest, ReplyOfTheWrongLengthLeavesNoResultStale) {
    // delta shifts how many entries the batched reply holds relative to the three ids; values are
    // the readings afterwards; singles counts one-by-one requests; warning and error are the
    // expected log line and exception text.
    struct Case {
        int delta;
        std::vector<long long> values;
        std::size_t singles;
        std::string warning;
        std::string error;  // class and text, empty for none
        bool steady = false;  // readings that keep their value
    };
    // For -2: one entry for three requests, so reading 1 gets 11 and readings 2 and 3 are
    // refreshed singly to 20 and 30, making two singles. For +1, all three are updated before the
    // length error is thrown. The steady cases leave unanswered readings at -1 and send nothing
    // more.
    const std::vector<Case> cases = {
        {-2, {11, 20, 30}, 2, "Gauge.GetReading/Batch: reply holds 1 entries for 3 requests; refreshing the rest one by one", ""},
        {-3, {10, 20, 30}, 3, "Gauge.GetReading/Batch: reply holds 0 entries for 3 requests; refreshing the rest one by one", ""},
        {1, {11, 21, 31}, 0, "", "std::out_of_range: Gauge.GetReading/Batch: reply holds 4 entries for 3 requests"},
        {2, {11, 21, 31}, 0, "", "std::out_of_range: Gauge.GetReading/Batch: reply holds 5 entries for 3 requests"},
        {0, {11, 21, 31}, 0, "", ""},
        {-2, {11, -1, -1}, 0, "", "", true},
        {-3, {-1, -1, -1}, 0, "", "", true},
        {1, {11, 21, 31}, 0, "", "std::out_of_range: Gauge.GetReading/Batch: reply holds 4 entries for 3 requests", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.delta) + (c.steady ? " steady" : ""));
        GaugeServer server({true, 0, c.delta});
        FakeConnection* connection = connect(server);
        Results results;
        for (long long id : {1, 2, 3}) {
            if (c.steady)
                results.push_back(connection->Make<SteadyReading>(id, "r"));
            else
                results.push_back(connection->Make<Reading>(id, "r"));
        }
        // Collects warnings logged while it lives; each line's second member is the message text.
        LogCapture capture(Orvanta::Logging::WARNING);

        std::string error;
        try {
            API::Detail::ResultsRefresh(results);
        } catch (const std::exception& e) {
            // Records the demangled dynamic class name and the message, so the expected text
            // checks both what was thrown and what it said.
            error = API::Demangle(typeid(e).name()) + ": " + e.what();
        }
        EXPECT_EQ(c.error, error);

        std::vector<long long> values;
        for (auto* r : results) {
            values.push_back(c.steady ? static_cast<SteadyReading*>(r)->ValueGet()
                                      : static_cast<Reading*>(r)->ValueGet());
        }
        EXPECT_EQ(c.values, values);
        EXPECT_EQ(c.singles, server.count("single"));
        std::vector<std::string> warnings;
        for (const auto& line : capture.lines()) warnings.push_back(line.second);
        EXPECT_EQ(c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning}, warnings);
        // Removes this round's readings so the next case starts on the same connection without
        // them.
        connection->owned.Clear();
    }
}

TEST_F(RefreshTest, ResultsWithoutAConnectionWithinTenLevelsAreSkipped) {
    GaugeServer server({});
    FakeConnection* c = connect(server);
    // The connection is the 10th ancestor of `reachable`, the 11th of `tooDeep`.
    Holder* level = c;
    // After nine levels, `level` is the ninth holder below c. reachable's ancestors run level 9,
    // …, level 1, c: ten steps. tooDeep adds one more holder, making eleven.
    for (int i = 0; i < 9; ++i) level = level->Make<Holder>("Level");
    Reading* reachable = level->Make<Reading>(1, "reachable");
    Reading* tooDeep = level->Make<Holder>("Level")->Make<Reading>(2, "tooDeep");
    // Under the root with no connection ancestor at any depth.
    Reading* detached = root_->Make<Reading>(3, "detached");

    // Neither result finds a connection, so nothing is sent. The empty list that follows sends
    // nothing either.
    API::Detail::ResultsRefresh({tooDeep, detached});
    API::Detail::ResultsRefresh({});
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(-1, tooDeep->ValueGet());
    EXPECT_EQ(-1, detached->ValueGet());

    // Mixing a reachable and an unreachable result refreshes only the reachable one, via the batch
    // (1 * 10 + 1).
    API::Detail::ResultsRefresh({reachable, tooDeep});
    EXPECT_EQ(11, reachable->ValueGet());
    EXPECT_EQ(-1, tooDeep->ValueGet());
}

TEST_F(RefreshTest, NullResultIsRejectedBeforeAnythingIsSent) {
    GaugeServer server({});
    Reading* r = connect(server)->Make<Reading>(1, "r");
    // The null entry comes after a valid result, yet nothing is sent and r stays at -1, so the
    // whole list is checked before any request goes out.
    EXPECT_THROW(API::Detail::ResultsRefresh({r, nullptr}), PE::NullPointerException);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(-1, r->ValueGet());
}

TEST_F(RefreshTest, ServerErrorOfABatchPropagatesAndStoresNothing) {
    // failBatch makes the batched handler throw InvalidConfig(3) after recording the request. The
    // server's exception mapper rethrows it unchanged to the client.
    GaugeServer server({true, 0, 0, true});
    Reading* r = connect(server)->Make<Reading>(1, "r");
    try {
        API::Detail::ResultsRefresh({r});
        ADD_FAILURE() << "no error";
    } catch (const Orvanta::RPC::Exception& e) {
        // On the client, the server error's class name arrives as what() and its argument as the
        // message.
        EXPECT_STREQ("InvalidConfig", e.what());
        EXPECT_EQ("3", e.getMessage());
    }
    EXPECT_EQ(-1, r->ValueGet());
}

TEST_F(RefreshTest, PendingResultIsAcceptedOnceAndMayBeAbandoned) {
    GaugeServer server({});
    FakeConnection* c = connect(server);
    Reading* r = c->Make<Reading>(1, "r");
    const Results results{r};

    // Sends the batch and returns a pending object without storing anything. The values land only
    // when AcceptResults is called.
    auto pending = Reading::Impl::RefreshObjects(c->getClient(), results);
    pending->AcceptResults();
    EXPECT_EQ(11, r->ValueGet());
    // A pending reply can be accepted once; a second accept raises std::future_error.
    EXPECT_THROW(pending->AcceptResults(), std::future_error);

    // Dropped unaccepted: the reply is discarded, the client goes on.
    Reading::Impl::RefreshObjects(c->getClient(), results).reset();
    // After a pending reply is dropped, the same client still serves a plain single refresh, which
    // gives 1 * 10 = 10 rather than the batched 11.
    r->Refresh();
    EXPECT_EQ(10, r->ValueGet());
}

TEST_F(RefreshTest, WrongClassInAGroupIsACastError) {
    GaugeServer server({});
    FakeConnection* c = connect(server);
    Trend* t = c->Make<Trend>(1);
    // A Trend handed to the Reading refresher fails its cast before any request is built.
    EXPECT_THROW(Reading::Impl::RefreshObjects(c->getClient(), {t}), std::bad_cast);
    EXPECT_TRUE(server.requests().empty());
}

// A refreshable result with no RefreshableResultImpl behind it, so the framework has no way to
// refresh it.
class Unregistered : public API::AbstractRefreshableResult {
public:
    explicit Unregistered(API::AbstractObject& parent) : AbstractRefreshableResult(&parent, "Unregistered") {}
    bool Initialize() override { return AbstractObject::Initialize(); }
    bool Finalize() override { return AbstractObject::Finalize(); }
};

TEST_F(RefreshTest, ClassWithoutARefresherIsReportedBeforeSending) {
    GaugeServer server({});
    FakeConnection* c = connect(server);
    Reading* r = c->Make<Reading>(1, "r");
    Unregistered* u = c->Make<Unregistered>();
    // The class without a refresher is found while grouping, before r's request is sent. An empty
    // list yields an empty set of pending replies.
    EXPECT_THROW(API::Detail::RefreshResults(c->getClient(), {r, u}), std::logic_error);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(API::Detail::RefreshResults(c->getClient(), {}).empty());
}

TEST(ResultDataTypeTest, TextForm) {
    // Values outside the two named ones print as "ResultDataType(n)", negative numbers included.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "Cumulative"}, {1, "Interval"}, {7, "ResultDataType(7)"}, {-1, "ResultDataType(-1)"}};
    for (const auto& c : cases) {
        std::ostringstream os;
        os << static_cast<API::ResultDataType>(c.first);
        EXPECT_EQ(c.second, os.str());
    }
}

// GetCounter builds its error message by streaming the missing id, so the enum needs this operator
// to print "Bytes".
enum class Counter : int { Timestamp = 120, Bytes = 110 };
std::ostream& operator<<(std::ostream& os, Counter c) { return os << (c == Counter::Timestamp ? "Timestamp" : "Bytes"); }

TEST(GetCounterTest, MissingCounterIsUnavailableByName) {
    // The first of two equal ids wins.
    const Orvanta::Communication::FastMap<Counter, long long> counters({Counter::Timestamp, Counter::Timestamp}, {7, 8});
    EXPECT_EQ(7, API::GetCounter(counters, Counter::Timestamp));
    try {
        API::GetCounter(counters, Counter::Bytes);
        ADD_FAILURE() << "no error";
    } catch (const PE::CounterUnavailable& e) {
        EXPECT_STREQ("The counter Bytes is unavailable", e.what());
    }
}

// ---- history core ----------------------------------------------------------------

// A history fed directly with records, no server involved.
class HistoryCoreTest : public ::testing::Test {
protected:
    using Samples = std::vector<rrtest::SampleRecord>;
    // Feeds one history reply straight into AcceptResult: refresh time, interval samples,
    // cumulative samples.
    void accept(long long refresh, Samples interval, Samples cumulative) {
        trend()->AcceptResult(rrtest::TrendRecord(refresh, std::move(interval), std::move(cumulative)));
    }
    static std::vector<long long> Values(const std::vector<TrendSample*>& samples) {
        std::vector<long long> values;
        for (const TrendSample* s : samples) values.push_back(s->ValueGet());
        return values;
    }
    Trend* trend() { return trend_.Get(); }

    API::ChildObject<Holder> root_{new Holder(nullptr, "Root")};
    // Declared after root_, so it is built under the existing root and destroyed before it.
    API::ChildObject<Trend> trend_{new Trend(*root_.Get(), 1)};
};

TEST_F(HistoryCoreTest, EmptyListsRaiseOutOfRange) {
    EXPECT_EQ(0u, trend()->CumulativeLengthGet());
    EXPECT_TRUE(trend()->IntervalGet().empty());
    // The refresh time stamp reads 0 before any reply has been accepted.
    EXPECT_EQ(0, trend()->RefreshTimestampGet());
    EXPECT_THROW(trend()->CumulativeGetByIndex(0), PE::OutOfRange);
    EXPECT_THROW(trend()->IntervalGetByTime(0), PE::OutOfRange);
    EXPECT_THROW(trend()->CumulativeLatestGet(), PE::OutOfRange);
    EXPECT_THROW(trend()->IntervalLatestGet(), PE::OutOfRange);
}

TEST_F(HistoryCoreTest, LatestIsTheNewestCumulativeAndTheLastClosedInterval) {
    accept(1, {{10, 1}}, {{10, 1}});
    EXPECT_EQ(1, trend()->IntervalLatestGet()->ValueGet());  // the only one
    accept(2, {{20, 2}, {30, 3}}, {{20, 2}, {30, 3}});
    EXPECT_EQ(2, trend()->RefreshTimestampGet());
    // After the second reply, the interval list holds samples at 10, 20 and 30, yet the latest one
    // is index 1 (time 20). For intervals, latest is the second newest once there are two or more;
    // with one sample, it is that sample.
    EXPECT_EQ(trend()->IntervalGetByIndex(1), trend()->IntervalLatestGet());
    EXPECT_EQ(trend()->CumulativeGetByIndex(2), trend()->CumulativeLatestGet());
    EXPECT_EQ(API::Interval, trend()->IntervalLatestGet()->TypeGet());
    EXPECT_EQ(API::Cumulative, trend()->CumulativeLatestGet()->TypeGet());
    EXPECT_EQ(2, trend()->CumulativeGetByTime(20)->ValueGet());
    // Lookup by time needs an exact time stamp; 25 lies between 20 and 30 and is out of range.
    EXPECT_THROW(trend()->CumulativeGetByTime(25), PE::OutOfRange);
    EXPECT_THROW(trend()->CumulativeGetByIndex(3), PE::OutOfRange);
}

// A repeated time stamp updates the stored sample in place; older ones that
// fit nowhere are dropped with a warning naming the history.
TEST_F(HistoryCoreTest, MergeKeepsTimeOrderAndUpdatesInPlace) {
    accept(1, {}, {{100, 1}, {200, 2}, {300, 3}});
    TrendSample* middle = trend()->CumulativeGetByTime(200);
    LogCapture capture(Orvanta::Logging::WARNING);

    // Traced against the stored 100, 200, 300: 200 and 300 update in place; 250 is older than the
    // newest stored sample and fits nowhere; 50 is older than the first; 400 is appended. That
    // gives 1, 20, 30, 40 and two warnings.
    accept(2, {}, {{200, 20}, {250, 25}, {50, 5}, {300, 30}, {400, 40}});

    EXPECT_EQ(middle, trend()->CumulativeGetByTime(200));  // same object, new counters
    EXPECT_EQ((std::vector<long long>{1, 20, 30, 40}), Values(trend()->CumulativeGet()));
    const auto lines = capture.lines();
    ASSERT_EQ(2u, lines.size());
    // The warning starts with the name that AcceptResult passes to MergeByTime ("Trend"), followed
    // by "History".
    EXPECT_EQ("Trend History: Cannot insert received snapshot @ 250[ns] before stored snapshot @ 300[ns]", lines[0].second);
    EXPECT_EQ("Trend History: Cannot insert received snapshot @ 50[ns] before first stored snapshot @ 100[ns]",
              lines[1].second);
}

TEST_F(HistoryCoreTest, ClearAndSettingTheIntervalReleaseEverySample) {
    accept(1, {{10, 1}, {20, 2}}, {{10, 1}});
    const API::CountedInstance* sample = trend()->IntervalGetByIndex(0);
    // The leak checker's registry shows whether the sample object still exists after Clear.
    EXPECT_TRUE(API::LeakChecker::Instance().Contains(sample));
    trend()->Clear();
    EXPECT_FALSE(API::LeakChecker::Instance().Contains(sample));
    EXPECT_EQ(0u, trend()->IntervalLengthGet() + trend()->CumulativeLengthGet());
    // Clear drops the samples but keeps the last refresh time stamp.
    EXPECT_EQ(1, trend()->RefreshTimestampGet());

    accept(2, {{30, 3}}, {});
    // Setting the sampling interval clears both lists, because old samples were taken at the old
    // interval.
    trend()->SamplingIntervalDurationSet(5);
    EXPECT_EQ(0u, trend()->IntervalLengthGet());
    // Samples are not among the history's described children.
    EXPECT_TRUE(trend()->GetMetaDataChildren().empty());
}

TEST(SampleListTest, MergeWithLastComparesTheNewestOnly) {
    API::ChildObject<Holder> root(new Holder(nullptr, "Root"));
    // The list stands alone, outside any history; each sample is built under the root, unregisters
    // itself from the root's children at once, and is held by the list.
    API::ResultSampleList<TrendSample> list(API::Interval);
    using Outcome = API::ResultSampleList<TrendSample>::MergeOutcome;
    auto sample = [&](long long t, long long v) {
        return std::make_unique<TrendSample>(*root.Get(), rrtest::SampleRecord(t, v), API::Interval);
    };
    EXPECT_EQ(Outcome::Appended, list.MergeWithLast(sample(10, 1)));
    EXPECT_EQ(Outcome::Appended, list.MergeWithLast(sample(20, 2)));
    EXPECT_EQ(Outcome::Updated, list.MergeWithLast(sample(20, 3)));
    // Only the newest stored time stamp is compared, so an older time is appended after it instead
    // of being placed or dropped.
    EXPECT_EQ(Outcome::Appended, list.MergeWithLast(sample(10, 4)));  // arrival order, not time order
    std::vector<long long> values;
    for (const TrendSample* s : list.Get()) values.push_back(s->ValueGet());
    EXPECT_EQ((std::vector<long long>{1, 3, 4}), values);
}

}  // namespace
