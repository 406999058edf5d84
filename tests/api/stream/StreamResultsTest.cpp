// Transmit results of streams and frames end to end against the simulated
// server: snapshots counted from what a stream sent, the interval-duration
// fallback, batched and single refreshes, the history merge, the sampling
// settings, clears, the runtime status and the per-size counts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/Proxy.h"
#include "api/port/KestrixPort.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "api/stream/Frame.h"
#include "api/stream/FrameResultData.h"
#include "api/stream/FrameResultHistory.h"
#include "api/stream/FrameResultSnapshot.h"
#include "api/stream/FrameSizeModifier.h"
#include "api/stream/FrameSizeModifierResultSnapshot.h"
#include "api/stream/Stream.h"
#include "api/stream/StreamResultHistory.h"
#include "api/stream/StreamResultSnapshot.h"
#include "api/stream/StreamRuntimeStatus.h"
#include "communication/FrameTypes.h"
#include "communication/StreamTypes.h"
#include "rpc/WireForms.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"
#include "tests/testserver/core/Wire.h"

namespace {

using namespace srvtest;
using API::Frame;
using API::FrameResultSnapshot;
using API::FrameSizeModifierResultSnapshot;
using API::KestrixPort;
using API::Stream;
using API::StreamResultData;
using API::StreamResultHistory;
using API::StreamResultSnapshot;
using API::StreamRuntimeStatus;
using kestrix::testserver::FixedReply;
using kestrix::testserver::Options;
using Orvanta::RPC::RecursiveAttribute;
namespace PE = API::PrivateExceptions;
namespace wire = kestrix::testserver::wire;

// Builds a counter map in its wire form, a list of two lists: the counter ids, then their values
// at the same positions. For example, Counters({100}, {1}) maps id 100 to 1.
RecursiveAttribute Counters(std::vector<int> ids, std::vector<long long> values) {
    return wire::List({RecursiveAttribute(std::move(ids)), RecursiveAttribute(std::move(values))});
}

// The text of the CounterUnavailable `call` raises; "no exception" otherwise.
std::string Unavailable(const std::function<void()>& call) {
    // Only CounterUnavailable is caught here. Any other exception leaves the helper and fails the
    // calling test, so a wrong exception type is not mistaken for a message mismatch.
    try {
        call();
    } catch (const PE::CounterUnavailable& e) {
        // Gives the text the tests compare, e.g. "DomainError: The counter PacketCount is
        // unavailable": the public name, a colon and a space, then what().
        return e.GetPublicName() + ": " + e.what();
    }
    return "no exception";
}

// Fixture for the result tests. Each helper connects to the given simulated server and creates the
// same port, so a test can use a default server or one built by startWith.
class StreamResultsTest : public ConnectionTest {
protected:
    KestrixPort* port(InProcessServer& s) { return connect(s)->PortCreate("trunk-1-1"); }
    // A stream of two frames, 60 and 100 bytes, that has sent its five
    // frames (frames 0, 2, 4 are the first frame's, 1 and 3 the second's).
    Stream* sentStream(InProcessServer& s) {
        Stream* stream = port(s)->TxStreamAdd();
        // BytesSet takes hex text with two characters per byte, so 120 '1' characters give a
        // 60-byte frame and 200 '2' characters give a 100-byte frame.
        stream->FrameAdd()->BytesSet(std::string(120, '1'));
        stream->FrameAdd()->BytesSet(std::string(200, '2'));
        stream->NumberOfFramesSet(5);
        // With no gap between frames, the tests below find all five frames counted as soon as
        // Start returns.
        stream->InterFrameGapSet(0);
        stream->Start();
        return stream;
    }
};

// ---- snapshots -------------------------------------------------------------------

TEST_F(StreamResultsTest, SnapshotsCountWhatTheStreamAndEachFrameSent) {
    InProcessServer& s = server();
    Stream* stream = sentStream(s);
    Frame* first = stream->FrameGet()[0];
    Frame* second = stream->FrameGet()[1];
    // Journal position before the result getters, so CommandNamesSince shows only the requests
    // they cause.
    const std::size_t mark = s.journal().size();
    StreamResultSnapshot* snapshot = stream->ResultGet();
    // A second ResultGet hands back the same object and sends nothing. The expected list below
    // holds a single Stream.GetCounters.
    EXPECT_EQ(stream->ResultGet(), snapshot);
    FrameResultSnapshot* a = first->ResultGet();
    FrameResultSnapshot* b = second->ResultGet();
    EXPECT_EQ(CommandNamesSince(s, mark), (std::vector<std::string>{"Stream.GetCounters", "Frame.GetCumulativeSnapshot",
                                                                "Frame.GetCumulativeSnapshot"}));

    struct Row {
        const char* name;
        API::ResultCounters* result;
        long long packets, bytes;
        int smallest, largest;
    };
    // Expected counts, worked from the helper's frames: the stream sent 5 packets and 3*60 + 2*100
    // = 380 bytes, sizes 60 to 100. The first frame sent 3*60 = 180 bytes, all of 60. The second
    // sent 2*100 = 200 bytes, all of 100.
    for (const Row& row : {Row{"stream", snapshot, 5, 380, 60, 100}, Row{"first frame", a, 3, 180, 60, 60},
                           Row{"second frame", b, 2, 200, 100, 100}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.result->PacketCountGet(), row.packets);
        EXPECT_EQ(row.result->ByteCountGet(), row.bytes);
        EXPECT_EQ(row.result->FramesizeMinimumGet(), row.smallest);
        EXPECT_EQ(row.result->FramesizeMaximumGet(), row.largest);
        EXPECT_LE(row.result->TimestampFirstGet(), row.result->TimestampLastGet());
    }
    // One second, in the nanosecond unit that the descriptions below print (2000 prints as
    // 2.00us).
    EXPECT_EQ(snapshot->IntervalDurationGet(), 1000000000LL);
    EXPECT_EQ(snapshot->TimestampGet(), snapshot->RefreshTimestampGet());
    EXPECT_EQ(a->TimestampFirstGet(), snapshot->TimestampFirstGet());  // frame 0 is the first frame's
    EXPECT_EQ(a->TimestampLastGet(), snapshot->TimestampLastGet());    // and so is frame 4

    // Built directly from the frame rather than through a modifier. The constructor already
    // fetches the record, as the journal check below shows, and this file ends every such stack
    // object with Finalize.
    FrameSizeModifierResultSnapshot sizes(*second, *second);
    EXPECT_EQ(sizes.PacketCountGet(), 2);
    // The per-size getter counts only packets of exactly that size. Size 60 belongs to the other
    // frame, so it reads 0 here, not unavailable.
    EXPECT_EQ(sizes.PacketCountGet(100), 2);
    EXPECT_EQ(sizes.PacketCountGet(60), 0);
    EXPECT_EQ(sizes.PacketCountBelowMinimumGet(), 0);
    EXPECT_EQ(sizes.PacketCountAboveMaximumGet(), 0);
    // The size-modifier request carries the frame's remote id as its first argument.
    EXPECT_EQ(FirstArgumentInts(s.journal("Frame.GetFrameSizeModifierResult").at(0)),
              std::vector<long long>{second->getRemoteId().asInt64()});
    sizes.Finalize();
}

// A stream that never sent still reports PacketCount as 0. The timestamps and frame sizes have no
// value, and reading them raises CounterUnavailable instead.
TEST_F(StreamResultsTest, CountersOfAStreamThatSentNothingAreUnavailable) {
    InProcessServer& s = server();
    Stream* stream = port(s)->TxStreamAdd();
    StreamResultSnapshot* snapshot = stream->ResultGet();
    EXPECT_EQ(snapshot->PacketCountGet(), 0);
    const std::vector<std::pair<std::string, std::function<void()>>> missing = {
        {"TimestampFirst", [&] { snapshot->TimestampFirstGet(); }},
        {"TimestampLast", [&] { snapshot->TimestampLastGet(); }},
        {"FramesizeMinimum", [&] { snapshot->FramesizeMinimumGet(); }},
        {"FramesizeMaximum", [&] { snapshot->FramesizeMaximumGet(); }},
    };
    // The message names the counter by its public name, the map key without any dots.
    for (const auto& m : missing)
        EXPECT_EQ(Unavailable(m.second), "DomainError: The counter " + m.first + " is unavailable");
}

// A missing id without a name is named by its family's fallback text.
TEST_F(StreamResultsTest, UnavailableCounterWithoutANameUsesTheFamilysText) {
    EXPECT_EQ(Unavailable([] {
                  // Id 999 is not a counter of the Frame family, so no name can be looked up, and
                  // the message falls back to the family and the number.
                  API::GetCounter(Orvanta::Communication::Frame::CounterMap(),
                                  static_cast<Orvanta::Communication::Frame::CounterId>(999));
              }),
              "DomainError: The counter Frame.CounterId(999) is unavailable");
}

// Frame sizes are the low 32 bits; the description shows every counter in
// key order, "(unavailable)" for the missing ones, under the result's name.
TEST_F(StreamResultsTest, DescriptionListsTheCountersInKeyOrder) {
    // Record layout: the refresh timestamp first (3000000000 ns, shown as 3.00s), then the counter
    // map. The description below reads 100 as PacketCount, 110 as ByteCount, 120 as Timestamp, 160
    // as Framesize.Maximum and 170 as Interval.Duration.
    const RecursiveAttribute record =
        wire::List({wire::Int64(3000000000LL),
                    Counters({100, 160, 170, 120, 110}, {7, 4294967297LL, 2000, 1000000000LL, 2048})});
    // Both commands answer with the same record, so the stream snapshot and the size-modifier
    // result must produce identical bodies.
    InProcessServer& s = startWith({{"Stream.GetCounters", {Reply(record, false)}},
                                    {"Frame.GetFrameSizeModifierResult", {Reply(record, false)}}});
    Stream* stream = port(s)->TxStreamAdd();
    StreamResultSnapshot* snapshot = stream->ResultGet();
    // 4294967297 is 2^32 + 1. Only its low 32 bits are kept, which gives 1.
    EXPECT_EQ(snapshot->FramesizeMaximumGet(), 1);
    // A growing-size modifier's ResultGet reads the same record through
    // Frame.GetFrameSizeModifierResult and prints it under its own name.
    const std::vector<std::pair<std::string, API::AbstractObject*>> results = {
        {"StreamResultSnapshot", snapshot},
        {"FrameSizeModifierResult", stream->FrameAdd()->ModifierSizeGrowingSet()->ResultGet()}};
    // Worked values: 2048 bytes prints as 2.00 KiB, 2000 ns as 2.00us, and 1000000000 ns as 1.00s.
    // Counters absent from the map (Framesize.Minimum, Timestamp.First, Timestamp.Last) print
    // "(unavailable)".
    for (const auto& [name, result] : results)
        EXPECT_EQ(result->DescriptionGet(),
                  name + ": {\n"
                         "  ByteCount: 2.00 KiB\n"
                         "  Framesize.Maximum: 1 B\n"
                         "  Framesize.Minimum: (unavailable)\n"
                         "  Interval.Duration: 2.00us\n"
                         "  PacketCount: 7\n"
                         "  Refresh.Timestamp: 3.00s\n"
                         "  Timestamp: 1.00s\n"
                         "  Timestamp.First: (unavailable)\n"
                         "  Timestamp.Last: (unavailable)\n"
                         "}\n");
}

// A size-modifier record without IntervalDuration takes the sampling
// interval of the frame's history, once that exists, asking nothing more.
TEST_F(StreamResultsTest, SizeModifierTakesAMissingIntervalDurationFromTheFramesHistory) {
    // Refresh timestamp 5 and a single counter, id 100. Id 170, which carries the interval
    // duration, is absent, so the fallback is needed.
    const RecursiveAttribute bare = wire::List({wire::Int64(5), Counters({100}, {1})});
    InProcessServer& s = startWith({{"Frame.GetCumulativeSnapshot", {Reply(bare, false)}},
                                    {"Frame.GetFrameSizeModifierResult", {Reply(bare, false)}}});
    Frame* frame = port(s)->TxStreamAdd()->FrameAdd();
    frame->ResultGet();  // makes the frame's history
    std::size_t mark = s.journal().size();
    FrameSizeModifierResultSnapshot sizes(*frame, *frame);
    // Only the record is requested. The interval comes from the history that already exists, with
    // no query of its own.
    EXPECT_EQ(CommandNamesSince(s, mark), std::vector<std::string>{"Frame.GetFrameSizeModifierResult"});
    // The history's sampling interval, one second in nanoseconds, stands in for the missing
    // counter.
    EXPECT_EQ(sizes.IntervalDurationGet(), 1000000000LL);
    mark = s.journal().size();
    sizes.Refresh();
    // A refresh costs one request, again with no separate interval query.
    EXPECT_EQ(CommandNamesSince(s, mark).size(), 1u);
    sizes.Finalize();
}

// When the history cannot give its interval the refresh fails, with the
// record stored and IntervalDuration reading 0.
TEST_F(StreamResultsTest, FailingIntervalQueryFailsTheRefreshButKeepsTheRecord) {
    const RecursiveAttribute bare = wire::List({wire::Int64(5), Counters({100}, {9})});
    // Stream.GetCounters answers twice, in order: first with id 170 = 7, which supplies the
    // interval directly, then with the bare record. The bare record forces the interval query, and
    // that query always fails.
    InProcessServer& s = startWith({{"Stream.GetCounters", {Reply(wire::List({wire::Int64(4), Counters({100, 170}, {1, 7})})), Reply(bare)}},
                                    {"Stream.GetIntervalDuration", {ErrorReply("42")}}});
    StreamResultSnapshot* snapshot = port(s)->TxStreamAdd()->ResultGet();
    // Read from id 170 of the first reply, with no fallback involved.
    EXPECT_EQ(snapshot->IntervalDurationGet(), 7);
    // The error reply to the interval query surfaces from Refresh as ConfigError.
    EXPECT_THROW(snapshot->Refresh(), API::ConfigError);
    // Although the refresh failed, the bare record's values are already in place: 9 packets and
    // refresh timestamp 5. The interval reads 0 rather than unavailable.
    EXPECT_EQ(snapshot->PacketCountGet(), 9);
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 5);
    EXPECT_EQ(snapshot->IntervalDurationGet(), 0);
}

TEST_F(StreamResultsTest, FailedFirstStatusFetchLeavesNoStatusAndTheNextCallTriesAgain) {
    // Only the first runtime-status request fails. Later requests get the simulated server's own
    // answer.
    InProcessServer& s = startWith({{"Stream.GetRuntimeStatus", {ErrorReply("3")}}});
    Stream* stream = port(s)->TxStreamAdd();
    // A table of getters with one entry, checked with the same steps as the cached getters
    // elsewhere.
    const std::vector<std::pair<std::string, std::function<void*()>>> getters = {
        {"Stream.GetRuntimeStatus", [&] { return static_cast<void*>(stream->StatusGet()); }},
    };
    for (const auto& g : getters) {
        SCOPED_TRACE(g.first);
        // The failure must not leave a half-built object cached: the next call requests again and
        // builds it.
        EXPECT_THROW(g.second(), API::ConfigError);
        void* made = g.second();
        EXPECT_NE(made, nullptr);
        // The third call returns the cached object without a request, so the journal holds exactly
        // two requests: the failed one and the successful one.
        EXPECT_EQ(g.second(), made);
        EXPECT_EQ(s.journal(g.first).size(), 2u);
    }
}

// ---- batched refresh ------------------------------------------------------------------

// One server lists "Stream.GetRuntimeStatus/Batch", the other does not: the
// first gets one request with the streams' ids in order, the second one
// request per status.
TEST_F(StreamResultsTest, BatchedStatusRefreshSendsOneRequestPerServer) {
    // The lambda builds one stream with a frame on the given port, reports the stream's remote id
    // through `id`, and returns its runtime status as the result whose refresh is checked.
    expectBatchedRefresh({
        {"Stream.GetRuntimeStatus",
         [](KestrixPort& p, long long& id) -> API::AbstractRefreshableResult* {
             Stream* st = p.TxStreamAdd();
             st->FrameAdd();
             id = st->getRemoteId().asInt64();
             return st->StatusGet();
         }},
    });
}

// Size-modifier snapshots batch by their frames' ids, in the given order,
// and take the records by position.
TEST_F(StreamResultsTest, SizeModifierSnapshotsBatchByTheirFrames) {
    InProcessServer& s = server();
    Stream* stream = sentStream(s);
    Frame* a = stream->FrameGet()[0];
    Frame* b = stream->FrameGet()[1];
    // The snapshots are built in the opposite order to the frames (b before a), so the batch order
    // can be told apart from creation order.
    FrameSizeModifierResultSnapshot first(*b, *b);
    FrameSizeModifierResultSnapshot second(*a, *a);
    // Clearing both snapshots zeroes them locally, so the values checked below can only come from
    // the batched refresh.
    first.Clear();
    second.Clear();
    root().ResultsRefresh({&first, &second});
    const std::vector<Json> batches = s.journal("Frame.GetFrameSizeModifierResult/Batch");
    ASSERT_EQ(batches.size(), 1u);
    // One batch request whose ids follow the order given to ResultsRefresh: b, then a.
    EXPECT_EQ(FirstArgumentInts(batches[0]),
              (std::vector<long long>{b->getRemoteId().asInt64(), a->getRemoteId().asInt64()}));
    // Records are matched by position: the first snapshot gets b's two 100-byte packets, and the
    // second gets a's three 60-byte packets.
    EXPECT_EQ(first.PacketCountGet(100), 2);
    EXPECT_EQ(second.PacketCountGet(60), 3);
    first.Finalize();
    second.Finalize();
}

// ---- history -----------------------------------------------------------------------

RecursiveAttribute Sample(long long timestamp, long long packets) {
    // A history sample: id 120 is the timestamp, id 100 the packet count, and id 170 an interval
    // duration of 1000.
    return Counters({120, 100, 170}, {timestamp, packets, 1000});
}

RecursiveAttribute HistoryReply(long long refresh, std::vector<RecursiveAttribute> interval,
                                std::vector<RecursiveAttribute> cumulative) {
    // A history reply: the refresh timestamp, then the interval samples, then the cumulative
    // samples.
    return wire::List({wire::Int64(refresh), wire::List(std::move(interval)), wire::List(std::move(cumulative))});
}

// A malformed map (20 ids) ends its list: the maps before it stay, the
// other list and the time stamp are read as sent.
TEST_F(StreamResultsTest, MalformedMapEndsItsHistoryList) {
    // Twenty entries, all with id 100: the malformed map.
    const RecursiveAttribute twenty = Counters(std::vector<int>(20, 100), std::vector<long long>(20, 1));
    InProcessServer& s = startWith({{"Frame.GetHistoryCounters",
                                     {Reply(HistoryReply(9, {Sample(100, 1), Sample(200, 2)},
                                                         {Sample(100, 4), twenty, Sample(300, 6)}))}}});
    API::FrameResultHistory* history = port(s)->TxStreamAdd()->FrameAdd()->ResultHistoryGet();
    std::vector<long long> cumulative;
    for (const API::FrameResultData* sample : history->CumulativeGet()) cumulative.push_back(sample->PacketCountGet());
    std::vector<long long> interval;
    for (const API::FrameResultData* sample : history->IntervalGet()) interval.push_back(sample->PacketCountGet());
    // The cumulative list keeps only Sample(100, 4). The malformed map stops it, so Sample(300, 6)
    // after it is dropped too. The interval list and the refresh timestamp 9 are unaffected.
    EXPECT_EQ(cumulative, std::vector<long long>{4});
    EXPECT_EQ(interval, (std::vector<long long>{1, 2}));
    EXPECT_EQ(history->RefreshTimestampGet(), 9);
}

// A sample without IntervalDuration reads the history's interval each time.
TEST_F(StreamResultsTest, SampleDescriptionAndIntervalFallback) {
    InProcessServer& s = startWith({{"Stream.GetHistoryCounters",
                                     {Reply(HistoryReply(1, {Counters({120, 100, 110}, {5, 2, 128})}, {}))}}});
    StreamResultHistory* history = port(s)->TxStreamAdd()->ResultHistoryGet();
    StreamResultData* sample = history->IntervalGetByIndex(0);
    // Interval.Duration comes from the history's interval (1.00s) because the sample lacks it.
    // Snapshot.Type marks the sample as an interval sample.
    EXPECT_EQ(sample->DescriptionGet(),
              "StreamResultData: {\n"
              "  ByteCount: 128 B\n"
              "  Framesize.Maximum: (unavailable)\n"
              "  Framesize.Minimum: (unavailable)\n"
              "  Interval.Duration: 1.00s\n"
              "  PacketCount: 2\n"
              "  Snapshot.Type: Interval\n"
              "  Timestamp: 5.00ns\n"
              "  Timestamp.First: (unavailable)\n"
              "  Timestamp.Last: (unavailable)\n"
              "}\n");
    // The description needed the interval once, so exactly one Stream.GetIntervalDuration has been
    // sent so far.
    EXPECT_EQ(s.journal("Stream.GetIntervalDuration").size(), 1u);
    // Setting a new sampling interval empties the stored samples at once.
    history->SamplingIntervalDurationSet(20000000);
    EXPECT_EQ(history->IntervalLengthGet(), 0u);
    history->Refresh();
    // After the refresh, the history's description lists no sample.
    EXPECT_EQ(history->DescriptionGet().find("StreamResultData"), std::string::npos);
}

// The newest cumulative sample counts what the stream sent; a new interval
// on the stream's history leaves its frames' histories alone.
TEST_F(StreamResultsTest, HistoryCountsWhatTheStreamSentAndItsIntervalIsItsOwn) {
    InProcessServer& s = server();
    Stream* stream = sentStream(s);
    StreamResultHistory* history = stream->ResultHistoryGet();
    // A stream that has sent its frames has at least one cumulative sample.
    ASSERT_GE(history->CumulativeLengthGet(), 1u);
    EXPECT_EQ(history->CumulativeLatestGet()->PacketCountGet(), 5);
    API::FrameResultHistory* frameHistory = stream->FrameGet()[0]->ResultHistoryGet();
    // Length of the frame's history before the stream's interval changes, so it can be compared
    // afterwards.
    const std::size_t kept = frameHistory->CumulativeLengthGet();
    history->SamplingIntervalDurationSet(30000000);
    // The new interval empties the stream's own cumulative samples. The frame's history keeps its
    // length.
    EXPECT_EQ(history->CumulativeLengthGet(), 0u);
    EXPECT_EQ(frameHistory->CumulativeLengthGet(), kept);
}

// ---- clears ----------------------------------------------------------------------------

TEST_F(StreamResultsTest, ResultClearClearsLocallyOnlyOnceTheServerCleared) {
    // Each clear command fails once. After that the simulated server handles the clears itself.
    InProcessServer& s = startWith({{"Stream.ClearCounters", {ErrorReply("1")}},
                                    {"Frame.ClearCounters", {ErrorReply("2")}}});
    Stream* stream = sentStream(s);
    Frame* frame = stream->FrameGet()[0];
    StreamResultSnapshot* snapshot = stream->ResultGet();
    StreamResultHistory* history = stream->ResultHistoryGet();
    FrameResultSnapshot* frameSnapshot = frame->ResultGet();
    API::FrameResultHistory* frameHistory = frame->ResultHistoryGet();

    // A failed clear on the server changes nothing locally: the counts below are still 5 and 3,
    // and the histories keep their samples.
    EXPECT_THROW(stream->ResultClear(), API::ConfigError);
    EXPECT_THROW(frame->ResultClear(), API::ConfigError);
    EXPECT_EQ(snapshot->PacketCountGet(), 5);
    EXPECT_EQ(frameSnapshot->PacketCountGet(), 3);
    ASSERT_GE(history->CumulativeLengthGet(), 1u);
    ASSERT_GE(frameHistory->CumulativeLengthGet(), 1u);

    // Holds the newest cumulative sample through a proxy, to see whether the clear releases it.
    proxy::Proxy<StreamResultData> held(history->CumulativeLatestGet());
    stream->ResultClear();
    frame->ResultClear();
    // The successful clear released the held sample, so the proxy now reads null.
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(history->CumulativeLengthGet(), 0u);
    EXPECT_EQ(frameHistory->IntervalLengthGet(), 0u);
    // A cleared snapshot has refresh timestamp 0. Its counters read as unavailable rather than 0.
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 0);
    EXPECT_EQ(frameSnapshot->RefreshTimestampGet(), 0);
    EXPECT_EQ(Unavailable([&] { snapshot->PacketCountGet(); }), "DomainError: The counter PacketCount is unavailable");
    EXPECT_EQ(Unavailable([&] { frameSnapshot->IntervalDurationGet(); }),
              "DomainError: The counter IntervalDuration is unavailable");
    snapshot->Refresh();
    EXPECT_EQ(snapshot->PacketCountGet(), 0);  // the server counts anew from the clear
}

// Clearing a size-modifier snapshot is purely local, unlike stream and frame clears, which ask the
// server first.
TEST_F(StreamResultsTest, SizeModifierClearIsLocalAndTheNextRefreshRestores) {
    InProcessServer& s = server();
    Stream* stream = sentStream(s);
    Frame* frame = stream->FrameGet()[0];
    FrameSizeModifierResultSnapshot sizes(*frame, *frame);
    const std::size_t mark = s.journal().size();
    sizes.Clear();
    EXPECT_EQ(CommandNamesSince(s, mark), std::vector<std::string>{});
    EXPECT_EQ(sizes.RefreshTimestampGet(), 0);
    // The per-size getter gives 0 after the clear. The total PacketCount is unavailable.
    EXPECT_EQ(sizes.PacketCountGet(60), 0);
    EXPECT_EQ(Unavailable([&] { sizes.PacketCountGet(); }), "DomainError: The counter PacketCount is unavailable");
    sizes.Refresh();
    // The next refresh fetches again. The server was never cleared, so it still reports the first
    // frame's three 60-byte packets.
    EXPECT_EQ(sizes.PacketCountGet(60), 3);
    sizes.Finalize();
}

// The size modifier's counts: made once by its first ResultGet, cleared
// locally by the frame's ResultClear after the server cleared.
TEST_F(StreamResultsTest, SizeModifierKeepsItsCountsAndTheFrameClearsThem) {
    InProcessServer& s = server();
    Stream* stream = sentStream(s);
    Frame* frame = stream->FrameGet()[0];
    // A random-size modifier on the first frame, whose result is the one checked below.
    API::FrameSizeModifierRandom* modifier = frame->ModifierSizeRandomSet();
    std::size_t mark = s.journal().size();
    // The first ResultGet builds the result and fetches once. The second returns the same object
    // with no request.
    FrameSizeModifierResultSnapshot* sizes = modifier->ResultGet();
    EXPECT_EQ(modifier->ResultGet(), sizes);
    EXPECT_EQ(CommandNamesSince(s, mark), std::vector<std::string>{"Frame.GetFrameSizeModifierResult"});
    EXPECT_EQ(sizes->PacketCountGet(60), 3);
    EXPECT_EQ(sizes->PacketCountGet(), 3);

    mark = s.journal().size();
    // The frame's clear sends only Frame.ClearCounters. The modifier's counts are then cleared
    // locally, with no request of their own.
    frame->ResultClear();
    EXPECT_EQ(CommandNamesSince(s, mark), std::vector<std::string>{"Frame.ClearCounters"});
    EXPECT_EQ(sizes->RefreshTimestampGet(), 0);
    EXPECT_EQ(sizes->PacketCountGet(60), 0);
    EXPECT_EQ(Unavailable([&] { sizes->PacketCountGet(); }), "DomainError: The counter PacketCount is unavailable");
    EXPECT_EQ(modifier->ResultGet(), sizes);  // cleared, not made anew
}

// A per-size map with sizes and counts of different lengths fails the
// refresh and keeps the earlier values; a reply without it reads 0.
TEST_F(StreamResultsTest, SizeModifierReadsItsPerSizeMap) {
    // Builds a size-modifier record: refresh timestamp 1, counters 100 = 30 and 170 = 1, then a
    // per-size map of sizes and counts.
    auto record = [](std::vector<int> sizes, std::vector<long long> counts) {
        return wire::List({wire::Int64(1), Counters({100, 170}, {30, 1}),
                           wire::List({RecursiveAttribute(std::move(sizes)), RecursiveAttribute(std::move(counts))})});
    };
    // Four replies, in order: a valid map {60: 10, 1514: 20}; three sizes against two counts; {60:
    // 4}; and a record with refresh timestamp 2 and no per-size map at all.
    InProcessServer& s = startWith({{"Frame.GetFrameSizeModifierResult",
                                     {Reply(record({60, 1514}, {10, 20})), Reply(record({60, 61, 62}, {1, 2})),
                                      Reply(record({60}, {4})), Reply(wire::List({wire::Int64(2), Counters({170}, {1})}))}}});
    Frame* frame = port(s)->TxStreamAdd()->FrameAdd();
    // The constructor consumes the first reply.
    FrameSizeModifierResultSnapshot sizes(*frame, *frame);
    EXPECT_EQ(sizes.PacketCountGet(60), 10);
    EXPECT_EQ(sizes.PacketCountGet(1514), 20);
    // A size absent from the map reads 0.
    EXPECT_EQ(sizes.PacketCountGet(61), 0);
    try {
        // The second reply's lengths differ, so deserializing the map throws.
        sizes.Refresh();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Deserialization failed for std::map: number of keys != number of values.");
    }
    // The failed refresh left the earlier map in place.
    EXPECT_EQ(sizes.PacketCountGet(1514), 20);
    sizes.Refresh();
    EXPECT_EQ(sizes.PacketCountGet(60), 4);
    // A successful refresh replaces the whole map: 1514 is no longer in the new map, so it now
    // reads 0.
    EXPECT_EQ(sizes.PacketCountGet(1514), 0);
    sizes.Refresh();
    // Without a per-size map, every size reads 0.
    EXPECT_EQ(sizes.PacketCountGet(60), 0);
    sizes.Finalize();
}

// ---- runtime status --------------------------------------------------------------------

TEST_F(StreamResultsTest, RuntimeStatusReadsServerValues) {
    using TS = StreamRuntimeStatus::transmit_status;
    using ES = StreamRuntimeStatus::transmit_error_status;
    using SRC = StreamRuntimeStatus::transmit_error_source;
    // One step of the runtime-status table: the reply to send and the three values expected from
    // it.
    struct Row {
        RecursiveAttribute payload;
        TS status;
        ES error;
        SRC source;
    };
    // A status reply: refresh timestamp 77, then a map of int ids to int values.
    auto status = [](std::vector<int> ids, std::vector<int> values) {
        return wire::List(
            {wire::Int64(77), wire::List({RecursiveAttribute(std::move(ids)), RecursiveAttribute(std::move(values))})});
    };
    // From these rows, id 1 gives the transmit status (absent means INACTIVE), id 100 the error
    // status and id 101 the error source (absent means NONE). Values outside the known ones read
    // UNKNOWN, and an unknown id such as 7 is ignored. An empty reply gives INACTIVE, NONE and
    // NONE.
    const std::vector<Row> rows = {
        {status({1, 100, 101}, {2, 1, 3}), TS::ACTIVE, ES::OUT_OF_RESOURCES, SRC::TXUSER},
        {status({100, 101}, {0, 1}), TS::INACTIVE, ES::NONE, SRC::INTERFACE_HARDWARE},
        {wire::List(), TS::INACTIVE, ES::NONE, SRC::NONE},
        {status({1, 100, 101}, {0, 2, -1}), TS::UNKNOWN, ES::UNKNOWN, SRC::UNKNOWN},
        {status({1, 101, 7}, {3, 4, 9}), TS::UNKNOWN, ES::NONE, SRC::UNKNOWN},
    };
    std::vector<FixedReply> replies;
    for (const Row& row : rows) replies.push_back(Reply(row.payload));
    // A sixth reply with three ids and only two values, used by the failing refresh after the
    // loop.
    replies.push_back(Reply(status({1, 100, 101}, {2, 0})));
    InProcessServer& s = startWith({{"Stream.GetRuntimeStatus", replies}});
    Stream* stream = port(s)->TxStreamAdd();
    StreamRuntimeStatus* runtime = nullptr;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // The first step fetches through StatusGet. Each later step refreshes the same object and
        // consumes the next reply.
        if (runtime) {
            runtime->Refresh();
        } else {
            runtime = stream->StatusGet();
        }
        EXPECT_EQ(runtime->StatusGet(), rows[i].status);
        EXPECT_EQ(runtime->ErrorStatusGet(), rows[i].error);
        EXPECT_EQ(runtime->ErrorSourceGet(), rows[i].source);
        if (i == 2) {
            // The empty reply carries no timestamp, so the refresh takes the local clock. That
            // reading is far above 77.
            EXPECT_GT(runtime->RefreshTimestampGet(), 1000000000000000000LL);  // the local clock
        } else {
            EXPECT_EQ(runtime->RefreshTimestampGet(), 77);
        }
    }
    try {
        runtime->Refresh();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Deserialization failed for std::map: number of keys != number of values.");
    }
    // The failed refresh keeps the fifth row's values.
    EXPECT_EQ(runtime->StatusGet(), TS::UNKNOWN);  // unchanged
    // One request per row, plus the failing one.
    EXPECT_EQ(s.journal("Stream.GetRuntimeStatus").size(), rows.size() + 1);
}

TEST_F(StreamResultsTest, RuntimeStatusFollowsTheStreamAndDescribesItself) {
    InProcessServer& s = server();
    Stream* stream = port(s)->TxStreamAdd();
    stream->FrameAdd();
    // -1 makes the stream send until it is stopped, so it stays active for the check after Start.
    stream->NumberOfFramesSet(-1);
    StreamRuntimeStatus* status = stream->StatusGet();
    EXPECT_EQ(stream->StatusGet(), status);
    // Before Start, the simulated server reports the stream as inactive.
    EXPECT_EQ(status->StatusGet(), StreamRuntimeStatus::transmit_status::INACTIVE);
    stream->Start();
    // The status object does not follow the stream by itself. It shows ACTIVE only after a
    // Refresh.
    status->Refresh();
    EXPECT_EQ(status->StatusGet(), StreamRuntimeStatus::transmit_status::ACTIVE);
    const std::size_t mark = s.journal().size();
    // DescriptionGet refreshes before it prints, sending one Stream.GetRuntimeStatus. The printed
    // timestamp is therefore read back after the call.
    const std::string text = status->DescriptionGet();
    EXPECT_EQ(CommandNamesSince(s, mark), std::vector<std::string>{"Stream.GetRuntimeStatus"});
    EXPECT_EQ(text, "StreamRuntimeStatus: {\n"
                    "  ErrorSource: None\n"
                    "  ErrorStatus: None\n"
                    "  Refresh timestamp: " +
                        std::to_string(status->RefreshTimestampGet()) +
                        "\n"
                        "  Status: Active\n"
                        "}\n");
    stream->Stop();
}

// Each enum value converts to its fixed text. A value with no enumerator throws
// InvalidEnumException for that enum type.
TEST(StreamRuntimeStatusTexts, ConvertEveryValueAndRefuseOthers) {
    using TS = StreamRuntimeStatus::transmit_status;
    using ES = StreamRuntimeStatus::transmit_error_status;
    using SRC = StreamRuntimeStatus::transmit_error_source;
    const std::vector<std::pair<std::string, std::string>> texts = {
        {API::ConvertRuntimeTransmitStatus(TS::UNKNOWN), "UnknownTransmitStatus"},
        {API::ConvertRuntimeTransmitStatus(TS::INACTIVE), "Inactive"},
        {API::ConvertRuntimeTransmitStatus(TS::ACTIVE), "Active"},
        {API::ConvertRuntimeTransmitErrorStatus(ES::UNKNOWN), "UnknownErrorStatus"},
        {API::ConvertRuntimeTransmitErrorStatus(ES::NONE), "None"},
        {API::ConvertRuntimeTransmitErrorStatus(ES::OUT_OF_RESOURCES), "OutOfResources"},
        {API::ConvertRuntimeTransmitErrorSource(SRC::UNKNOWN), "UnknownErrorSource"},
        {API::ConvertRuntimeTransmitErrorSource(SRC::NONE), "None"},
        {API::ConvertRuntimeTransmitErrorSource(SRC::INTERFACE_HARDWARE), "Interface"},
        {API::ConvertRuntimeTransmitErrorSource(SRC::SCHEDULING_CONFLICT), "SchedulingConflict"},
        {API::ConvertRuntimeTransmitErrorSource(SRC::TXUSER), "TxUser"},
    };
    for (const auto& t : texts) EXPECT_EQ(t.first, t.second);
    try {
        // 2 is not a transmit_status enumerator here. The message joins the host, the exception
        // name and the enum's qualified name with the value.
        API::ConvertRuntimeTransmitStatus(static_cast<TS>(2));
        ADD_FAILURE() << "no exception";
    } catch (const API::InvalidEnumException<TS>& e) {
        EXPECT_STREQ(e.what(), "localhost\tInvalidEnumException\tAPI::StreamRuntimeStatus::transmit_status: 2");
    }
    EXPECT_THROW(API::ConvertRuntimeTransmitErrorSource(static_cast<SRC>(4)), API::InvalidEnumException<SRC>);
}

}  // namespace
