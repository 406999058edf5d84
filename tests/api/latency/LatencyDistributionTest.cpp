// The latency distribution end to end against the simulated server: its
// command sequences and the destroy of a half-built receiver, the range
// and bucket settings, a new snapshot per ResultGet, the bucket counts of
// what streams sent, the snapshot's zero fallbacks and description,
// batched refreshes, the history merge with its bucket lists, and the
// receiver's own FrameTagSet.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/Proxy.h"
#include "api/frametag/FrameTagTx.h"
#include "api/latency/LatencyDistribution.h"
#include "api/latency/LatencyDistributionResultData.h"
#include "api/latency/LatencyDistributionResultHistory.h"
#include "api/latency/LatencyDistributionResultSnapshot.h"
#include "api/port/KestrixPort.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "api/stream/Frame.h"
#include "api/stream/Stream.h"
#include "communication/LatencyTrackerTypes.h"
#include "rpc/WireForms.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"
#include "tests/testserver/core/Wire.h"

namespace {

using namespace srvtest;
using API::KestrixPort;
using API::LatencyDistribution;
using API::LatencyDistributionRange;
using API::LatencyDistributionResultData;
using API::LatencyDistributionResultHistory;
using API::LatencyDistributionResultSnapshot;
using API::Stream;
using kestrix::testserver::FixedReply;
using kestrix::testserver::Options;
using omtest::LogCapture;
using omtest::Warnings;
using Orvanta::RPC::RecursiveAttribute;
namespace PE = API::PrivateExceptions;
namespace TrackerWire = Orvanta::Communication::Latency::Tracker;
namespace wire = kestrix::testserver::wire;

// A counter map as sent: a two-element list of the ids and, in matching order, their values.
RecursiveAttribute Map(std::vector<int> ids, std::vector<long long> values) {
    return wire::List({RecursiveAttribute(std::move(ids)), RecursiveAttribute(std::move(values))});
}

// A bucket list is a plain INT64 vector, one count per bucket in range order.
RecursiveAttribute Buckets(std::vector<long long> counts) { return RecursiveAttribute(std::move(counts)); }

// Journal arguments are strings, so the remote id is compared as its decimal text.
std::string Id(const Orvanta::RPC::AbstractClientObject& object) {
    return std::to_string(object.getRemoteId().asInt64());
}

using Requests = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Tests use server() or startWith(...). Queued fixed replies are used in order, and after them the
// simulated server answers.
class LatencyDistributionTest : public ConnectionTest {
protected:
    KestrixPort* port(InProcessServer& s) { return connect(s)->PortCreate("trunk-1-1"); }
    static Requests RequestsSince(const InProcessServer& s, std::size_t mark) {
        Requests out;
        // The journal is copied once. Starting at mark keeps only the commands sent since that
        // size was taken.
        const std::vector<Json> journal = s.journal();
        for (std::size_t i = mark; i < journal.size(); ++i)
            out.emplace_back(journal[i]["command"].asString(), JournalArgs(journal[i]));
        return out;
    }
    // Five frames sent at once, frames 0, 2 and 4 with the time tag
    // (latencies 10, 12 and 14 us), 1 and 3 without (invalid).
    static Stream* sentStream(KestrixPort* p) {
        Stream* stream = p->TxStreamAdd();
        API::Frame* tagged = stream->FrameAdd();
        // 120 characters for a 60-byte frame, two per byte; only this frame carries the time tag.
        tagged->BytesSet(std::string(120, '1'));
        tagged->FrameTagTimeGet()->Enable(true);
        // The untagged second frame; its copies count as invalid.
        stream->FrameAdd()->BytesSet(std::string(200, '2'));
        stream->NumberOfFramesSet(5);
        stream->InterFrameGapSet(0);
        // Alternating 0, 1, 0, 1, 0, the five frames give three tagged frames and two untagged
        // ones.
        stream->Start();
        return stream;
    }
};

// ---- receiver ---------------------------------------------------------------------

TEST_F(LatencyDistributionTest, AddCreatesReadsTheRangeAndSetsTheEmptyFilter) {
    InProcessServer& s = server();
    KestrixPort* p = port(s);
    const std::size_t mark = s.journal().size();
    LatencyDistribution* rx = p->RxLatencyDistributionAdd();
    const std::string id = Id(*rx);
    // Add reads the range before it sets the filter, and it sends no counter clear.
    EXPECT_EQ(RequestsSince(s, mark), (Requests{{"Latency.Tracker.Create", {Id(*p)}},
                                                {"Latency.Tracker.GetRange", {id}},
                                                {"Latency.Tracker.SetFilter", {id, ""}}}));
    // The default range, 0 to 1000000000 ns, is read from the server at Add and cached.
    EXPECT_EQ(rx->RangeGet(), LatencyDistributionRange(0, 1000000000));
    EXPECT_EQ(rx->FilterGet(), "");
    EXPECT_EQ(rx->TagTypeGet(), API::FrameTagType::TimeStamp);
    EXPECT_EQ(p->RxLatencyDistributionGet(), std::vector<LatencyDistribution*>{rx});
    // An empty filter shows as "(empty)".
    EXPECT_EQ(rx->DescriptionGet(), "LatencyDistribution: {\n  Filter: (empty)\n}\n");

    p->RxLatencyDistributionRemove(*rx);
    EXPECT_TRUE(p->RxLatencyDistributionGet().empty());
    // The destroy can arrive after the call returns, hence the wait; it carries the removed
    // receiver's id.
    ASSERT_TRUE(s.waitJournal("Latency.Tracker.Destroy"));
    EXPECT_EQ(JournalArgs(s.journal("Latency.Tracker.Destroy")[0]), std::vector<std::string>{id});
}

// A failing range query (a refusal or a reply too short to be a range)
// destroys the receiver just created on the server before the error
// reaches the caller; nothing stays in the port's list.
TEST_F(LatencyDistributionTest, FailedRangeQueryDestroysTheNewReceiver) {
    // GetRange fails on the first Add with a refusal and on the second with a one-element list.
    InProcessServer& s = startWith(
        {{"Latency.Tracker.GetRange", {ErrorReply("range"), Reply(wire::List({wire::Int64(5)}))}}});
    KestrixPort* p = port(s);
    EXPECT_EQ(Raised([&] { p->RxLatencyDistributionAdd(); }), "ConfigError: Invalid config: range");
    ASSERT_TRUE(s.waitJournal("Latency.Tracker.Destroy"));
    // The destroy targets the id GetRange was asked about, which is the receiver just created.
    EXPECT_EQ(JournalArgs(s.journal("Latency.Tracker.Destroy")[0]),
              JournalArgs(s.journal("Latency.Tracker.GetRange")[0]));
    // The range reply holds one element where two are read. The checked access to the second
    // element throws, and its out_of_range text reaches the caller unchanged.
    EXPECT_EQ(Raised([&] { p->RxLatencyDistributionAdd(); }),
              "std: vector::_M_range_check: __n (which is 1) >= this->size() (which is 1)");
    // Waits for the second destroy, one per failed Add.
    ASSERT_TRUE(s.waitJournal("Latency.Tracker.Destroy", 2));
    EXPECT_TRUE(p->RxLatencyDistributionGet().empty());
    // Neither Add got past the range, so no filter went out and the port's list stays empty.
    EXPECT_TRUE(s.journal("Latency.Tracker.SetFilter").empty());
}

// The range is cached only once accepted; the bucket layout is the
// server's, asked at every call.
TEST_F(LatencyDistributionTest, RangeAndBucketSettings) {
    InProcessServer& s = server();
    LatencyDistribution* rx = port(s)->RxLatencyDistributionAdd();
    const std::string id = Id(*rx);
    // The default range of 1000000000 ns is split into 1000 buckets of 1000000 ns.
    EXPECT_EQ(rx->BucketWidthGet(), 1000000);
    EXPECT_EQ(rx->BucketCountGet(), 1000);
    struct Row {
        std::int64_t minimum, maximum;
        std::string refusal;  // empty: accepted
        std::int64_t width;
        int count;
    };
    // The accepted spans give 2 × 750 = 1500, 1 × 500 = 500 and 4000000 × 1000 = 4000000000.
    // Refused rows keep the previous range and so the previous layout of 500 buckets of 1 ns.
    const Row rows[] = {
        {0, 1500, "", 2, 750},
        {100, 600, "", 1, 500},
        {5, 5, "ConfigError: Invalid config: 5", 1, 500},
        {10, 0, "ConfigError: Invalid config: 0", 1, 500},
        {-1, 10, "ConfigError: Invalid config: -1", 1, 500},
        {0, 4000000000LL, "", 4000000, 1000},
    };
    LatencyDistributionRange cached = rx->RangeGet();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.minimum) + ", " + std::to_string(row.maximum));
        const std::size_t mark = s.journal().size();
        // Each row sends SetRange whether it is refused or not. A refusal names one of the pair's
        // values: 5, 0 or -1.
        EXPECT_EQ(Raised([&] { rx->RangeSet(row.minimum, row.maximum); }),
                  row.refusal.empty() ? "no exception" : row.refusal);
        EXPECT_EQ(RequestsSince(s, mark),
                  (Requests{{"Latency.Tracker.SetRange",
                             {id, std::to_string(row.minimum), std::to_string(row.maximum)}}}));
        // The cached range moves only when the server accepted it.
        if (row.refusal.empty()) cached = LatencyDistributionRange(row.minimum, row.maximum);
        EXPECT_EQ(rx->RangeGet(), cached);
        EXPECT_EQ(rx->RangeMinimumGet(), cached.first);
        EXPECT_EQ(rx->RangeMaximumGet(), cached.second);
        // Width and count come from the server on each call, so they match its layout after a
        // refusal too.
        EXPECT_EQ(rx->BucketWidthGet(), row.width);
        EXPECT_EQ(rx->BucketCountGet(), row.count);
    }
    // One width read before the loop plus one per row of six makes 7; the width is never cached.
    EXPECT_EQ(s.journal("Latency.Tracker.GetBucketWidth").size(), 7u);
}

// Every ResultGet is a new snapshot of that moment; the one before is
// released (its handles empty). A failed one keeps the previous.
TEST_F(LatencyDistributionTest, EveryResultGetReplacesTheSnapshot) {
    // Each record's stamp, PacketCount and single bucket equal the given number, so a value shows
    // which reply a snapshot came from.
    auto record = [](long long packets) {
        return Reply(wire::List({wire::Int64(packets), Map({100}, {packets}), Buckets({packets})}));
    };
    InProcessServer& s =
        startWith({{"Latency.Tracker.GetCounters", {record(1), record(2), ErrorReply("busy")}}});
    LatencyDistribution* rx = port(s)->RxLatencyDistributionAdd();
    LatencyDistributionResultSnapshot* first = rx->ResultGet();
    EXPECT_EQ(first->PacketCountGet(), 1);
    proxy::Proxy<LatencyDistributionResultSnapshot> held(first);
    EXPECT_EQ(first->ParentGet(), rx);
    // A second ResultGet reads afresh and releases the first snapshot, so the held proxy empties.
    LatencyDistributionResultSnapshot* second = rx->ResultGet();
    EXPECT_EQ(held.get(), nullptr);
    // Two reads, one per ResultGet; a snapshot is never reused.
    EXPECT_EQ(s.journal("Latency.Tracker.GetCounters").size(), 2u);
    proxy::Proxy<LatencyDistributionResultSnapshot> current(second);
    // The refused third read raises, and the second snapshot stays current with its values.
    EXPECT_EQ(Raised([&] { rx->ResultGet(); }), "ConfigError: Invalid config: busy");
    EXPECT_EQ(current.get(), second);
    EXPECT_EQ(second->PacketCountGet(), 2);
}

// The filter and the counter reset leave the local results alone.
TEST_F(LatencyDistributionTest, FilterAndResetLeaveTheLocalResults) {
    InProcessServer& s = server();
    KestrixPort* p = port(s);
    LatencyDistribution* rx = p->RxLatencyDistributionAdd();
    // The stream sends after the receiver exists, so the snapshot and history read below hold its
    // frames.
    sentStream(p);
    LatencyDistributionResultSnapshot* snapshot = rx->ResultGet();
    LatencyDistributionResultHistory* history = rx->ResultHistoryGet();
    EXPECT_EQ(rx->ResultHistoryGet(), history);
    const std::size_t samples = history->CumulativeLengthGet();
    ASSERT_GE(samples, 1u);
    const std::string id = Id(*rx);
    std::size_t mark = s.journal().size();
    rx->FilterSet("udp");
    rx->ResultClear();
    // FilterSet sends only SetFilter and ResultClear sends only Reset; neither reads counters or
    // touches the local results.
    EXPECT_EQ(RequestsSince(s, mark),
              (Requests{{"Latency.Tracker.SetFilter", {id, "udp"}}, {"Latency.Tracker.Reset", {id}}}));
    EXPECT_EQ(rx->FilterGet(), "udp");
    // The snapshot taken before still reports 5 frames, and the history keeps its sample count.
    EXPECT_EQ(snapshot->PacketCountGet(), 5);
    EXPECT_EQ(history->CumulativeLengthGet(), samples);
    // The refused filter leaves the cached "udp".
    EXPECT_EQ(Raised([&] { rx->FilterSet("(udp"); }), "ConfigError: Bad filter: Invalid filter: (udp");
    EXPECT_EQ(rx->FilterGet(), "udp");
    // A new ResultGet reads the reset counters: 0 packets.
    EXPECT_EQ(rx->ResultGet()->PacketCountGet(), 0);
}

// FrameTagSet sends the transmit tag's three settings straight, whatever
// its type; the server judges them.
TEST_F(LatencyDistributionTest, FrameTagSetSendsTheSettingsStraight) {
    // GetTagPosition answers -1 once, then the server's own stored value.
    InProcessServer& s = startWith({{"Latency.Tracker.GetTagPosition", {Reply(wire::Int32(-1))}}});
    KestrixPort* p = port(s);
    LatencyDistribution* rx = p->RxLatencyDistributionAdd();
    const std::string id = Id(*rx);
    API::Frame* frame = p->TxStreamAdd()->FrameAdd();
    API::FrameTagTx* time = frame->FrameTagTimeGet();
    time->PositionSet(30);
    std::size_t mark = s.journal().size();
    rx->FrameTagSet(*time);
    const std::string f = Id(*frame);
    // Each setting is read from the frame and sent straight on, format, then metrics, then
    // position. The receiver's own tag settings are never read first.
    EXPECT_EQ(RequestsSince(s, mark), (Requests{{"Frame.GetTagFormat", {f, "0"}},
                                                {"Latency.Tracker.SetTagFormat", {id, ""}},
                                                {"Frame.GetTagMetrics", {f, "0"}},
                                                {"Latency.Tracker.SetTagMetrics", {id, ""}},
                                                {"Frame.GetTagPosition", {f, "0"}},
                                                {"Latency.Tracker.SetTagPosition", {id, "30"}}}));
    EXPECT_EQ(JournalArgs(s.journal("Latency.Tracker.SetTagFormat")[0]), (std::vector<std::string>{id, ""}));
    EXPECT_EQ(rx->GetTagPosition(), 4294967295u);  // the fixed reply -1
    // The second read reaches the server, which holds the 30 just sent.
    EXPECT_EQ(rx->GetTagPosition(), 30u);
    // A sequence-number tag goes out as it is; this server takes type 0 only.
    mark = s.journal().size();
    // The sequence tag's type 1 reaches the server, which refuses it and names the value.
    EXPECT_EQ(Raised([&] { rx->FrameTagSet(*frame->FrameTagSequenceGet()); }), "ConfigError: Invalid config: 1");
    // (Made on first use, the sequence tag is switched off first.)
    EXPECT_EQ(RequestsSince(s, mark), (Requests{{"Frame.EnableTag", {f, "1", "0"}},
                                                {"Frame.GetTagFormat", {f, "1"}},
                                                {"Latency.Tracker.SetTagFormat", {id, ""}}}));
    mark = s.journal().size();
    // 4294967295 is the UINT32 maximum; its bits read as INT32 are -1.
    rx->SetTagPosition(4294967295u);
    EXPECT_EQ(RequestsSince(s, mark), (Requests{{"Latency.Tracker.SetTagPosition", {id, "-1"}}}));
}

// ---- snapshot ---------------------------------------------------------------------

// Range [11 us, 13 us[ of 2 ns buckets: 10 us lies below, 14 us above and
// 12 us in bucket 500; the buckets add up to the valid frames in range.
TEST_F(LatencyDistributionTest, SnapshotBucketsAddUpToWhatWasReceived) {
    InProcessServer& s = server();
    KestrixPort* p = port(s);
    LatencyDistribution* rx = p->RxLatencyDistributionAdd();
    // The span of 13000 − 11000 = 2000 ns over 1000 buckets gives a width of 2.
    rx->RangeSet(11000, 13000);
    sentStream(p);
    LatencyDistributionResultSnapshot* snapshot = rx->ResultGet();
    EXPECT_EQ(snapshot->PacketCountGet(), 5);
    EXPECT_EQ(snapshot->PacketCountInvalidGet(), 2);
    EXPECT_EQ(snapshot->PacketCountValidGet(), 3);
    EXPECT_EQ(snapshot->LatencyMinimumGet(), 10000);
    EXPECT_EQ(snapshot->LatencyAverageGet(), 12000);
    EXPECT_EQ(snapshot->LatencyMaximumGet(), 14000);
    EXPECT_EQ(snapshot->JitterGet(), 1632);
    EXPECT_EQ(snapshot->RangeMinimumGet(), 11000);
    EXPECT_EQ(snapshot->RangeMaximumGet(), 13000);
    EXPECT_EQ(snapshot->BucketWidthGet(), 2);
    EXPECT_EQ(snapshot->BucketCountGet(), 1000);
    // The 10 us latency lies below 11 us and the 14 us one above 13 us, so each side counts one.
    EXPECT_EQ(snapshot->PacketCountBelowMinimumGet(), 1);
    EXPECT_EQ(snapshot->PacketCountAboveMaximumGet(), 1);
    const std::vector<std::int64_t> buckets = snapshot->PacketCountBucketsGet();
    ASSERT_EQ(buckets.size(), 1000u);
    // (12000 − 11000) / 2 = 500.
    EXPECT_EQ(buckets[500], 1);
    // One frame in the buckets plus one below plus one above equals the 3 valid frames.
    EXPECT_EQ(std::accumulate(buckets.begin(), buckets.end(), std::int64_t{0}) +
                  snapshot->PacketCountBelowMinimumGet() + snapshot->PacketCountAboveMaximumGet(),
              snapshot->PacketCountValidGet());
}

// The invalid, below and above counts read 0 when missing, the others
// raise; the bucket counts are kept as sent; the description shows the
// eighteen attributes in key order.
TEST_F(LatencyDistributionTest, SnapshotFallbacksAndDescription) {
    // A thousand buckets of 1 each, while the map's bucket count says 10; the list is kept as
    // sent, not cut to the count.
    std::vector<long long> thousand(1000, 1);
    // The description shows the mapping: 4096 bytes as 4.00 KiB, the range as 5.00us to 6.00us,
    // and 4294967297 (2^32 + 1) as a maximum frame size of 1.
    const RecursiveAttribute record = wire::List(
        {wire::Int64(3000000000LL),
         Map({100, 110, 120, 170, 180, 190, 200, 220, 230, 250, 160}, {9, 4096, 1000000000LL, 100, 200, 300, 40,
                                                                       5000, 6000, 10, 4294967297LL}),
         Buckets(thousand)});
    // The record is queued twice. The third and fourth replies feed the two Refresh calls, as
    // stamp 4 below shows.
    InProcessServer& s = startWith(
        {{"Latency.Tracker.GetCounters",
          {Reply(record), Reply(record), Reply(wire::List({wire::Int64(4), Map({}, {})})),
           Reply(wire::List({wire::Int64(5), Map(std::vector<int>(29, 100), std::vector<long long>(29, 1)),
                             Buckets({7, 8})}))}}});
    LatencyDistributionResultSnapshot* snapshot = port(s)->RxLatencyDistributionAdd()->ResultGet();
    // The missing invalid, below and above counts read 0, so valid is 9 − 0 = 9.
    EXPECT_EQ(snapshot->PacketCountInvalidGet(), 0);
    EXPECT_EQ(snapshot->PacketCountValidGet(), 9);
    EXPECT_EQ(snapshot->PacketCountBelowMinimumGet(), 0);
    EXPECT_EQ(snapshot->PacketCountAboveMaximumGet(), 0);
    EXPECT_EQ(snapshot->BucketCountGet(), 10);
    EXPECT_EQ(snapshot->PacketCountBucketsGet().size(), 1000u);
    EXPECT_EQ(snapshot->FramesizeMaximumGet(), 1);
    // Bucket width has no zero fallback and raises when it is missing.
    EXPECT_EQ(Raised([&] { snapshot->BucketWidthGet(); }), "DomainError: The counter BucketWidth is unavailable");
    // Jitter 40 shows as 40.00ns and the latencies as ns; Refresh.Timestamp is the record's 3 s.
    EXPECT_EQ(snapshot->DescriptionGet(),
              "LatencyDistributionResult: {\n"
              "  ByteCount: 4.00 KiB\n"
              "  Framesize.Maximum: 1 B\n"
              "  Framesize.Minimum: (unavailable)\n"
              "  Jitter: 40.00ns\n"
              "  Latency.Average: 200.00ns\n"
              "  Latency.Maximum: 300.00ns\n"
              "  Latency.Minimum: 100.00ns\n"
              "  PacketCount: 9\n"
              "  PacketCount.AboveMaximum: 0\n"
              "  PacketCount.BelowMinimum: 0\n"
              "  PacketCount.Invalid: 0\n"
              "  PacketCount.Valid: 9\n"
              "  Range.Maximum: 6.00us\n"
              "  Range.Minimum: 5.00us\n"
              "  Refresh.Timestamp: 3.00s\n"
              "  Timestamp: 1.00s\n"
              "  Timestamp.First: (unavailable)\n"
              "  Timestamp.Last: (unavailable)\n"
              "}\n");
    // A reply without buckets and with an empty map.
    snapshot->Refresh();
    // Stamp 4 comes from the third reply, whose absent bucket list decodes as empty.
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 4);
    EXPECT_TRUE(snapshot->PacketCountBucketsGet().empty());
    // The valid count needs PacketCount, which the empty map lacks, and the error names
    // PacketCount.
    EXPECT_EQ(Raised([&] { snapshot->PacketCountValidGet(); }), "DomainError: The counter PacketCount is unavailable");
    snapshot->Refresh();  // 29 ids: the map is dropped, the buckets kept
    // The buckets {7, 8} are kept while the 29-id map is dropped.
    EXPECT_EQ(snapshot->PacketCountBucketsGet(), (std::vector<std::int64_t>{7, 8}));
    EXPECT_EQ(Raised([&] { snapshot->PacketCountGet(); }), "DomainError: The counter PacketCount is unavailable");
}

// ---- history ----------------------------------------------------------------------

RecursiveAttribute Sample(long long timestamp, long long packets) {
    // A sample holds a time stamp, a packet count and an interval duration of 1000 ns.
    return Map({120, 100, 290}, {timestamp, packets, 1000});
}

RecursiveAttribute History(long long refresh, std::vector<RecursiveAttribute> interval,
                           std::vector<RecursiveAttribute> cumulative, std::vector<RecursiveAttribute> intervalBuckets,
                           std::vector<RecursiveAttribute> cumulativeBuckets) {
    // Five elements: the stamp, the interval and cumulative samples, then their bucket lists,
    // where a bucket list belongs to the sample at the same position.
    return wire::List({wire::Int64(refresh), wire::List(std::move(interval)), wire::List(std::move(cumulative)),
                       wire::List(std::move(intervalBuckets)), wire::List(std::move(cumulativeBuckets))});
}

std::vector<long long> Times(const std::vector<LatencyDistributionResultData*>& samples) {
    // Collects time stamps in list order, so the arrival order can be compared.
    std::vector<long long> out;
    for (const LatencyDistributionResultData* s : samples) out.push_back(s->TimestampGet());
    return out;
}

// Samples and their buckets merge in arrival order; the newest is updated
// in place; one without a time stamp is skipped with a WARNING; a map
// without its bucket list stops the merge after the refresh time stamp.
TEST_F(LatencyDistributionTest, HistoryMergesSamplesWithTheirBuckets) {
    // Three replies are queued: the load, the first refresh, and a third that has no bucket lists.
    InProcessServer& s = startWith(
        {{"Latency.Tracker.GetHistoryCounters",
          {Reply(History(1000, {Sample(100, 1)}, {Sample(100, 10)}, {Buckets({1, 0})}, {Buckets({4, 6})})),
           Reply(History(2000, {Sample(100, 2), Map({100}, {3}), Sample(200, 4), Sample(300, 5)}, {Sample(100, 11)},
                         {Buckets({2, 0}), Buckets({9}), Buckets({0, 4}), Buckets({5, 0})}, {Buckets({5, 6})})),
           Reply(wire::List({wire::Int64(3000), wire::List(), wire::List({Sample(400, 12)})}))}}});
    LogCapture log(Orvanta::Logging::WARNING);
    LatencyDistributionResultHistory* history = port(s)->RxLatencyDistributionAdd()->ResultHistoryGet();
    // This sample is held to show that the in-place update changes this same object.
    LatencyDistributionResultData* held = history->IntervalGetByIndex(0);
    EXPECT_EQ(held->PacketCountBucketsGet(), (std::vector<std::int64_t>{1, 0}));
    // With a single interval sample none counts as completed.
    EXPECT_TRUE(history->IntervalCompletedGet().empty());
    EXPECT_EQ(history->IntervalGet().size(), 1u);

    history->Refresh();
    EXPECT_EQ(Times(history->IntervalGet()), (std::vector<long long>{100, 200, 300}));
    EXPECT_EQ(held->PacketCountGet(), 2);
    EXPECT_EQ(held->PacketCountBucketsGet(), (std::vector<std::int64_t>{2, 0}));
    // Sample 300 got the fourth bucket list, {5, 0}, because buckets pair by position and {9} left
    // with the skipped map.
    EXPECT_EQ(history->IntervalGetByTime(300)->PacketCountBucketsGet(), (std::vector<std::int64_t>{5, 0}));
    // Completed samples are all but the last: 100 and 200.
    EXPECT_EQ(Times(history->IntervalCompletedGet()), (std::vector<long long>{100, 200}));
    // The latest sample is the newest completed one, 200, not 300.
    EXPECT_EQ(history->IntervalLatestGet()->TimestampGet(), 200);
    EXPECT_EQ(history->CumulativeLengthGet(), 1u);
    // The cumulative sample stamped 100 was updated in place with {5, 6}.
    EXPECT_EQ(history->CumulativeLatestGet()->PacketCountBucketsGet(), (std::vector<std::int64_t>{5, 6}));
    EXPECT_EQ(Warnings(log), (std::vector<std::string>{"LatencyDistributionResultHistory History: Skipping received "
                                                        "snapshot without a time stamp (The counter Timestamp is "
                                                        "unavailable)"}));

    // The cumulative sample 400 finds no bucket list at index 0, and the checked access throws.
    EXPECT_EQ(Raised([&] { history->Refresh(); }),
              "std: vector::_M_range_check: __n (which is 0) >= this->size() (which is 0)");
    // The stamp 3000 was taken before the failure, while sample 400 was never added.
    EXPECT_EQ(history->RefreshTimestampGet(), 3000);
    EXPECT_EQ(history->CumulativeLengthGet(), 1u);
}

// No interval-duration stand-in; the sample describes itself.
TEST_F(LatencyDistributionTest, SampleCountersAndDescription) {
    // A cumulative sample with every counter set; the description below shows the name of each
    // value.
    const RecursiveAttribute full =
        Map({120, 100, 260, 110, 170, 180, 190, 200, 290, 270, 280, 220, 230, 240, 250},
            {1000000000LL, 8, 2, 2048, 100, 200, 300, 40, 5000, 1, 3, 0, 1000, 1, 1000});
    InProcessServer& s = startWith({{"Latency.Tracker.GetHistoryCounters",
                                     {Reply(History(1, {Map({120}, {5})}, {full}, {Buckets({})}, {Buckets({4})}),
                                            false)}}});
    LatencyDistributionResultHistory* history = port(s)->RxLatencyDistributionAdd()->ResultHistoryGet();
    // There is no fallback: the history is not asked, and no GetIntervalDuration is sent.
    EXPECT_EQ(Raised([&] { history->IntervalGetByIndex(0)->IntervalDurationGet(); }),
              "DomainError: The counter IntervalDuration is unavailable");
    EXPECT_TRUE(s.journal("Latency.Tracker.GetIntervalDuration").empty());
    LatencyDistributionResultData* sample = history->CumulativeLatestGet();
    // 8 packets minus 2 invalid gives 6.
    EXPECT_EQ(sample->PacketCountValidGet(), 6);
    EXPECT_EQ(sample->RangeMaximumGet(), 1000);
    EXPECT_EQ(sample->BucketWidthGet(), 1);
    EXPECT_EQ(sample->BucketCountGet(), 1000);
    // The sample's description adds Interval.Duration and Snapshot.Type but lists no range or
    // bucket entries, though RangeMaximumGet above reads one.
    EXPECT_EQ(sample->DescriptionGet(),
              "LatencyDistributionResult: {\n"
              "  ByteCount: 2.00 KiB\n"
              "  Framesize.Maximum: (unavailable)\n"
              "  Framesize.Minimum: (unavailable)\n"
              "  Interval.Duration: 5.00us\n"
              "  Jitter: 40.00ns\n"
              "  Latency.Average: 200.00ns\n"
              "  Latency.Maximum: 300.00ns\n"
              "  Latency.Minimum: 100.00ns\n"
              "  PacketCount: 8\n"
              "  PacketCount.AboveMaximum: 3\n"
              "  PacketCount.BelowMinimum: 1\n"
              "  PacketCount.Invalid: 2\n"
              "  PacketCount.Valid: 6\n"
              "  Snapshot.Type: Cumulative\n"
              "  Timestamp: 1.00s\n"
              "  Timestamp.First: (unavailable)\n"
              "  Timestamp.Last: (unavailable)\n"
              "}\n");
}

// The simulated history: cumulative buckets add up to the valid frames in
// range; settings are cached and a new interval duration drops the samples.
TEST_F(LatencyDistributionTest, HistoryOfWhatWasSentAndItsSettings) {
    InProcessServer& s = server();
    KestrixPort* p = port(s);
    LatencyDistribution* rx = p->RxLatencyDistributionAdd();
    // The history loads after the stream has sent, so its newest cumulative sample holds the
    // frames.
    sentStream(p);
    LatencyDistributionResultHistory* history = rx->ResultHistoryGet();
    LatencyDistributionResultData* newest = history->CumulativeLatestGet();
    const std::vector<std::int64_t> buckets = newest->PacketCountBucketsGet();
    EXPECT_EQ(buckets.size(), 1000u);
    EXPECT_EQ(buckets[0], 3);  // 10 to 14 us all fall into the first 1 ms bucket
    EXPECT_EQ(newest->PacketCountValidGet(), 3);
    // The duration comes from the sample's own map, so no GetIntervalDuration is sent.
    EXPECT_EQ(newest->IntervalDurationGet(), 1000000000LL);
    EXPECT_EQ(history->SamplingBufferLengthGet(), 60);
    // The second call sends nothing; one GetIntervalBufferLength in the journal shows that the
    // value is cached.
    EXPECT_EQ(history->SamplingBufferLengthGet(), 60);
    EXPECT_EQ(s.journal("Latency.Tracker.GetIntervalBufferLength").size(), 1u);
    proxy::Proxy<LatencyDistributionResultData> held(newest);
    // Changing the sampling interval releases the samples, so the held proxy empties.
    history->SamplingIntervalDurationSet(100000000);
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(history->CumulativeLengthGet(), 0u);
    // The new value is cached and read back without a GetIntervalDuration command.
    EXPECT_EQ(history->SamplingIntervalDurationGet(), 100000000);
    EXPECT_TRUE(s.journal("Latency.Tracker.GetIntervalDuration").empty());
}

// ---- records ----------------------------------------------------------------------

TEST(LatencyTrackerRecords, LenientDecoding) {
    TrackerWire::Result two;
    // A two-element result; the absent bucket node decodes as empty.
    Orvanta::RPC::Unpack(wire::List({wire::Int64(5), Map({100}, {1})}), two);
    EXPECT_EQ(two.refreshTimestamp, 5);
    EXPECT_EQ(two.counters.size(), 1u);
    EXPECT_TRUE(two.buckets.empty());

    // Node 4 missing; a map over capacity at position 2 of the interval
    // list drops it and what follows, the other fields still decode.
    TrackerWire::ResultHistory history;
    // The interval list stops before the 29-id map, leaving 2. The cumulative list keeps 1, the
    // interval bucket lists keep 2, and the absent fifth node decodes as empty.
    Orvanta::RPC::Unpack(
        wire::List({wire::Int64(6),
                    wire::List({Map({100}, {1}), Map({100}, {2}),
                                Map(std::vector<int>(29, 100), std::vector<long long>(29, 1)), Map({100}, {4})}),
                    wire::List({Map({100}, {9})}), wire::List({Buckets({1}), Buckets({2})})}),
        history);
    EXPECT_EQ(history.refreshTimestamp, 6);
    EXPECT_EQ(history.interval.size(), 2u);
    EXPECT_EQ(history.cumulative.size(), 1u);
    EXPECT_EQ(history.intervalBuckets.size(), 2u);
    EXPECT_TRUE(history.cumulativeBuckets.empty());
    TrackerWire::ResultHistory wrong;
    // A stamp sent as INT32 where INT64 is read makes Unpack throw std::bad_cast.
    EXPECT_THROW(Orvanta::RPC::Unpack(wire::List({wire::Int32(6)}), wrong), std::bad_cast);
}

}  // namespace
