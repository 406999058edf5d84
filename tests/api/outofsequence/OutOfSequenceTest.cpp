// The sequence-checking receiver end to end against the simulated server:
// its creation sequence, filter and tag commands, the counts of the
// server's loss and reordering rule, the snapshot's getters and fallback,
// the history's merge, lookups and settings, batched and single refreshes,
// and the release of everything with the receiver.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/Proxy.h"
#include "api/frametag/FrameTagFormat.h"
#include "api/frametag/FrameTagMetrics.h"
#include "api/frametag/FrameTagRx.h"
#include "api/frametag/FrameTagTx.h"
#include "api/outofsequence/OutOfSequence.h"
#include "api/outofsequence/OutOfSequenceResultData.h"
#include "api/outofsequence/OutOfSequenceResultHistory.h"
#include "api/outofsequence/OutOfSequenceResultSnapshot.h"
#include "api/port/KestrixPort.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "api/stream/Frame.h"
#include "api/stream/Stream.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"
#include "tests/testserver/core/Wire.h"

namespace {

using namespace srvtest;
using API::KestrixPort;
using API::OutOfSequence;
using API::OutOfSequenceResultData;
using API::OutOfSequenceResultHistory;
using API::OutOfSequenceResultSnapshot;
using kestrix::testserver::FixedReply;
using kestrix::testserver::Options;
using Orvanta::RPC::RecursiveAttribute;
namespace PE = API::PrivateExceptions;
namespace wire = kestrix::testserver::wire;

// Counter map of INT32 ids and INT64 values, as the server's replies carry it.
RecursiveAttribute Counters(std::vector<int> ids, std::vector<long long> values) {
    return wire::List({RecursiveAttribute(std::move(ids)), RecursiveAttribute(std::move(values))});
}

// A snapshot reply: time stamp, then counter map.
RecursiveAttribute Snapshot(long long stamp, const RecursiveAttribute& counters) {
    return wire::List({wire::Int64(stamp), counters});
}

// A sample stamped `t` with `packets` frames and an interval duration.
RecursiveAttribute Sample(long long t, long long packets) { return Counters({120, 100, 190}, {t, packets, 1000}); }

// A history reply: time stamp, interval samples, cumulative samples.
RecursiveAttribute HistoryReply(long long stamp, std::vector<RecursiveAttribute> interval,
                                std::vector<RecursiveAttribute> cumulative) {
    return wire::List({wire::Int64(stamp), wire::List(std::move(interval)), wire::List(std::move(cumulative))});
}

// Tests run against an in-process simulated server. Its journal records every command the client
// sends, so the tests can assert the exact calls and their order.
class OutOfSequenceTest : public ConnectionTest {
protected:
    // Each call connects and creates a port named "trunk-1-1".
    KestrixPort* port(InProcessServer& s) { return connect(s)->PortCreate("trunk-1-1"); }
    // Command name and arguments of each journal entry from `mark` on.
    static std::vector<std::pair<std::string, std::vector<std::string>>> CallsSince(const InProcessServer& s,
                                                                                   std::size_t mark) {
        // Pairs each journaled command name with its arguments from `mark` on. Tests take `mark`
        // from the journal size just before the action they check.
        std::vector<std::pair<std::string, std::vector<std::string>>> calls;
        const std::vector<Json> journal = s.journal();
        for (std::size_t i = mark; i < journal.size(); ++i)
            calls.emplace_back(journal[i]["command"].asString(), JournalArgs(journal[i]));
        return calls;
    }
};

using Calls = std::vector<std::pair<std::string, std::vector<std::string>>>;

// ---- the receiver ------------------------------------------------------------

TEST_F(OutOfSequenceTest, CreationSendsCreateEmptyFilterAndClearInThatOrder) {
    InProcessServer& s = server();
    KestrixPort* p = port(s);
    // The mark is taken before the add, so its create command is the first entry read.
    const std::size_t mark = s.journal().size();
    OutOfSequence* rx = p->RxOutOfSequenceBasicAdd();
    // The port's remote id is read from the create command's first argument, not from the port
    // object.
    const std::string portId = JournalArgs(s.journal()[mark])[0];
    const std::string id = std::to_string(rx->getRemoteId().asInt64());
    // Creating the receiver sends three commands in fixed order: create on the port, set an empty
    // filter, then clear the counters.
    EXPECT_EQ(CallsSince(s, mark), (Calls{{"OutOfSequence.Create", {portId}},
                                          {"OutOfSequence.SetFilter", {id, ""}},
                                          {"OutOfSequence.ClearCounters", {id}}}));
    EXPECT_EQ(rx->FilterGet(), "");
    EXPECT_EQ(rx->TagTypeGet(), API::FrameTagType::SequenceNumber);
    // An empty filter is described as "(empty)".
    EXPECT_EQ(rx->DescriptionGet(), "OutOfSequence: {\n  Filter: (empty)\n}\n");
    EXPECT_EQ(p->RxOutOfSequenceBasicGet(), std::vector<OutOfSequence*>{rx});
}

TEST_F(OutOfSequenceTest, FilterIsCachedOnlyOnceAcceptedAndThenClearsTheResults) {
    InProcessServer& s = server();
    OutOfSequence* rx = port(s)->RxOutOfSequenceBasicAdd();
    OutOfSequenceResultSnapshot* snapshot = rx->ResultGet();
    // The first ResultGet fetched counters, so the snapshot holds a non-zero refresh time stamp.
    ASSERT_NE(snapshot->RefreshTimestampGet(), 0);

    std::size_t mark = s.journal().size();
    // An accepted filter is followed by a counter clear. The same snapshot object then drops its
    // counters and time stamp, so the getters report them unavailable.
    rx->FilterSet("ip && dst port 9000");
    EXPECT_EQ(CommandNamesSince(s, mark),
              (std::vector<std::string>{"OutOfSequence.SetFilter", "OutOfSequence.ClearCounters"}));
    EXPECT_EQ(rx->FilterGet(), "ip && dst port 9000");
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 0);
    EXPECT_EQ(Raised([&] { snapshot->PacketCountGet(); }), "DomainError: The counter PacketCount is unavailable");

    mark = s.journal().size();
    // A refused filter sends only SetFilter, with no clear, and the cached filter stays as it was.
    EXPECT_EQ(Raised([&] { rx->FilterSet("(ip"); }), "ConfigError: Bad filter: (ip");
    EXPECT_EQ(CommandNamesSince(s, mark), std::vector<std::string>{"OutOfSequence.SetFilter"});
    EXPECT_EQ(rx->FilterGet(), "ip && dst port 9000");
}

TEST_F(OutOfSequenceTest, RefusedClearKeepsTheLocalResults) {
    // The first clear reply answers the receiver's creation. The second, an error, answers the
    // clear that follows FilterSet.
    InProcessServer& s = startWith(
        {{"OutOfSequence.ClearCounters",
          {Reply(wire::List()), ErrorReply("busy")}}});
    OutOfSequence* rx = port(s)->RxOutOfSequenceBasicAdd();
    OutOfSequenceResultSnapshot* snapshot = rx->ResultGet();
    const long long stamp = snapshot->RefreshTimestampGet();
    // The server's refusal of the clear surfaces as a ConfigError carrying its text.
    EXPECT_EQ(Raised([&] { rx->FilterSet("udp"); }), "ConfigError: Invalid config: busy");
    EXPECT_EQ(rx->FilterGet(), "udp");  // the filter was accepted before the clear failed
    // Because the clear failed, the snapshot keeps its counters and time stamp.
    EXPECT_EQ(snapshot->RefreshTimestampGet(), stamp);
}

TEST_F(OutOfSequenceTest, ResultClearBeforeAnyResultSendsOnlyTheClear) {
    InProcessServer& s = server();
    OutOfSequence* rx = port(s)->RxOutOfSequenceBasicAdd();
    const std::size_t mark = s.journal().size();
    // With no snapshot yet, clearing sends only the server command and fetches nothing.
    rx->ResultClear();
    EXPECT_EQ(CommandNamesSince(s, mark), std::vector<std::string>{"OutOfSequence.ClearCounters"});
    // ResultGet creates the snapshot once with a single GetCounters. The second call returns the
    // same object and sends nothing.
    EXPECT_EQ(rx->ResultGet(), rx->ResultGet());
    EXPECT_EQ(CommandNamesSince(s, mark),
              (std::vector<std::string>{"OutOfSequence.ClearCounters", "OutOfSequence.GetCounters"}));
}

TEST_F(OutOfSequenceTest, TagOperationsAreOneCommandEachAndCacheNothing) {
    InProcessServer& s = server();
    KestrixPort* p = port(s);
    OutOfSequence* rx = p->RxOutOfSequenceBasicAdd();
    API::FrameTagTx* sequence = p->TxStreamAdd()->FrameAdd()->FrameTagSequenceGet();
    std::size_t mark = s.journal().size();

    // FrameTagSet reads the frame's format, metrics and position, then the receiver's format. Both
    // formats already match, so no format is set, and the frame's metrics ("") and position 16 are
    // sent.
    rx->FrameTagSet(*sequence);
    const std::string id = std::to_string(rx->getRemoteId().asInt64());
    EXPECT_EQ(CallsSince(s, mark), (Calls{{"Frame.GetTagFormat", JournalArgs(s.journal()[mark])},
                                          {"Frame.GetTagMetrics", JournalArgs(s.journal()[mark + 1])},
                                          {"Frame.GetTagPosition", JournalArgs(s.journal()[mark + 2])},
                                          // the receiver's format is the frame's already
                                          {"OutOfSequence.GetTagFormat", {id}},
                                          {"OutOfSequence.SetTagMetrics", {id, ""}},
                                          {"OutOfSequence.SetTagPosition", {id, "16"}}}));
    mark = s.journal().size();
    // Each getter and setter here is one command. Reading the format twice asks the server twice,
    // since nothing is cached.
    EXPECT_EQ(rx->GetTagFormat(), (packet::TagFormat{packet::SequenceNumber, 1}));
    EXPECT_EQ(rx->GetTagFormat(), (packet::TagFormat{packet::SequenceNumber, 1}));
    rx->SetTagPosition(20);
    EXPECT_EQ(rx->GetTagPosition(), 20u);
    rx->SetDefaultTagPosition();
    EXPECT_EQ(rx->GetTagPosition(), 16u);
    rx->SetTagMetrics(packet::TagMetrics{8, 4});
    EXPECT_EQ(rx->GetTagMetrics(), (packet::TagMetrics{8, 4}));
    rx->SetDefaultTagMetrics();
    rx->SetDefaultTagFormat();
    EXPECT_EQ(CommandNamesSince(s, mark),
              (std::vector<std::string>{"OutOfSequence.GetTagFormat", "OutOfSequence.GetTagFormat",
                                        "OutOfSequence.SetTagPosition", "OutOfSequence.GetTagPosition",
                                        "OutOfSequence.SetDefaultTagPosition", "OutOfSequence.GetTagPosition",
                                        "OutOfSequence.SetTagMetrics", "OutOfSequence.GetTagMetrics",
                                        "OutOfSequence.SetDefaultTagMetrics", "OutOfSequence.SetDefaultTagFormat"}));

    // A time tag is refused by type before any command of its own is expected.
    EXPECT_EQ(Raised([&] { rx->FrameTagSet(*p->TxStreamGet()[0]->FrameGet()[0]->FrameTagTimeGet()); }),
              "ConfigError: Invalid argument: FrameTag is of incorrect Type");
    // The server refuses position 2, and that surfaces as a ConfigError with the value.
    EXPECT_EQ(Raised([&] { rx->SetTagPosition(2); }), "ConfigError: Invalid config: 2");
}

TEST_F(OutOfSequenceTest, FormatReplyOfAnUnknownTagTypeIsRefused) {
    InProcessServer& s =
        startWith({{"OutOfSequence.GetTagFormat", {Reply(wire::List({wire::Int32(5), wire::Int32(1)}))}}});
    OutOfSequence* rx = port(s)->RxOutOfSequenceBasicAdd();
    EXPECT_EQ(Raised([&] { rx->GetTagFormat(); }),
              "TechnicalError: Technical error: Frame tag format of unknown tag type 5");
}

// ---- what the simulated server counts ---------------------------------------

TEST_F(OutOfSequenceTest, SnapshotCountsTheServersLossAndReorderingRule) {
    // One row per send pattern gives the counts the server reports after the run. Valid packets
    // are the received count minus the invalid one.
    struct Case {
        const char* name;
        long long frames;
        bool tagged;
        long long received, late, missing, gap, invalid;
    };
    const Case cases[] = {
        // 0..9: 7 and 8 lost, 3 after 4.
        {"ten tagged", 10, true, 8, 1, 3, 2, 0},
        {"twenty tagged", 20, true, 16, 2, 6, 2, 0},
        // 0..4: 3 after 4.
        {"five tagged", 5, true, 5, 1, 1, 1, 0},
        // 0..3: 3 is the last frame, so it arrives in its place.
        {"four tagged", 4, true, 4, 0, 0, 0, 0},
        {"ten untagged", 10, false, 8, 0, 0, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InProcessServer& s = start();
        KestrixPort* p = port(s);
        OutOfSequence* rx = p->RxOutOfSequenceBasicAdd();
        API::Stream* stream = p->TxStreamAdd();
        API::Frame* frame = stream->FrameAdd();
        // The frame is set to 128 bytes, yet the byte and size checks below expect 64 bytes per
        // received frame.
        frame->BytesSet(std::string(128, 'a'));
        // Only tagged frames carry sequence numbers. Untagged ones are all counted invalid and
        // none late.
        if (c.tagged) frame->FrameTagSequenceGet()->Enable(true);
        stream->NumberOfFramesSet(c.frames);
        // With a 1000 gap, the first and last arrivals of n frames lie (n - 1) * 1000 apart, which
        // is 9000 for ten frames.
        stream->InterFrameGapSet(1000);
        stream->Start();
        OutOfSequenceResultSnapshot* snapshot = rx->ResultGet();
        EXPECT_EQ(snapshot->PacketCountGet(), c.received);
        EXPECT_EQ(snapshot->ByteCountGet(), 64 * c.received);
        EXPECT_EQ(snapshot->PacketCountOutOfSequenceGet(), c.late);
        EXPECT_EQ(snapshot->PacketCountMissingGet(), c.missing);
        EXPECT_EQ(snapshot->BiggestSequenceNumberGapGet(), c.gap);
        EXPECT_EQ(snapshot->PacketCountInvalidGet(), c.invalid);
        EXPECT_EQ(snapshot->PacketCountValidGet(), c.received - c.invalid);
        EXPECT_EQ(snapshot->FramesizeMinimumGet(), 64);
        EXPECT_EQ(snapshot->FramesizeMaximumGet(), 64);
        // The first and the last frame of every run arrive at their send times.
        EXPECT_EQ(snapshot->TimestampLastGet() - snapshot->TimestampFirstGet(), (c.frames - 1) * 1000);
        EXPECT_EQ(snapshot->IntervalDurationGet(), 1000000000LL);

        // After the clear a refresh finds no frames, and the first-arrival time stamp is
        // unavailable.
        rx->ResultClear();
        snapshot->Refresh();
        EXPECT_EQ(snapshot->PacketCountGet(), 0);  // nothing sent since the clear
        EXPECT_EQ(Raised([&] { snapshot->TimestampFirstGet(); }),
                  "DomainError: The counter TimestampFirst is unavailable");
        // Releases the object tree so the next case starts from a fresh server.
        releaseRoot();
    }
}

// ---- the snapshot -------------------------------------------------------------

TEST_F(OutOfSequenceTest, SnapshotGettersReadTheirCountersAndNameMissingOnes) {
    // Id 170 appears twice, with 7 and then 99. The getter reads 7, so the first entry of a
    // repeated id is the one kept.
    const RecursiveAttribute full = Counters({100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 170},
                                             {1000, 2048, 3000000000LL, 1, 2, 64, 1518, 7, 3, 5000000, 11, 4, 99});
    // Four scripted snapshot replies, stamped 42 to 45, answer the first fetch, the description's
    // refresh and the two explicit refreshes in turn.
    InProcessServer& s = startWith({{"OutOfSequence.GetCounters",
                                     {Reply(Snapshot(42, full)), Reply(Snapshot(43, Counters({100, 180}, {2, 5}))),
                                      Reply(Snapshot(44, Counters({100, 190}, {2, 1}))),
                                      Reply(Snapshot(45, Counters({190}, {1})))}}});
    OutOfSequenceResultSnapshot* snapshot = port(s)->RxOutOfSequenceBasicAdd()->ResultGet();
    const std::vector<std::pair<const char*, std::function<long long()>>> getters = {
        {"PacketCount", [&] { return snapshot->PacketCountGet(); }},
        {"ByteCount", [&] { return snapshot->ByteCountGet(); }},
        {"Timestamp", [&] { return snapshot->TimestampGet(); }},
        {"TimestampFirst", [&] { return snapshot->TimestampFirstGet(); }},
        {"TimestampLast", [&] { return snapshot->TimestampLastGet(); }},
        {"FramesizeMinimum", [&] { return snapshot->FramesizeMinimumGet(); }},
        {"FramesizeMaximum", [&] { return snapshot->FramesizeMaximumGet(); }},
        {"OutOfSequenceCount", [&] { return snapshot->PacketCountOutOfSequenceGet(); }},
        {"InvalidSequenceCount", [&] { return snapshot->PacketCountInvalidGet(); }},
        {"IntervalDuration", [&] { return snapshot->IntervalDurationGet(); }},
        {"MissingPacketCount", [&] { return snapshot->PacketCountMissingGet(); }},
        {"BiggestSequenceGap", [&] { return snapshot->BiggestSequenceNumberGapGet(); }},
    };
    // Expected values follow the id order 100 to 210 of the first reply.
    const std::vector<long long> expected = {1000, 2048, 3000000000LL, 1, 2, 64, 1518, 7, 3, 5000000, 11, 4};
    for (std::size_t i = 0; i < getters.size(); ++i) EXPECT_EQ(getters[i].second(), expected[i]) << getters[i].first;
    // Valid is PacketCount 1000 minus the invalid count 3.
    EXPECT_EQ(snapshot->PacketCountValidGet(), 997);
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 42);
    // This is the reply stamped 43, holding 100:2 and 180:5. So PacketCount.Valid is 2 - 5 = -3.
    // The interval duration shown is the history's, since the reply lacks id 190.
    EXPECT_EQ(snapshot->DescriptionGet(),
              "OutOfSequenceResultSnapshot: {\n"
              "  BiggestSequenceNumberGap: (unavailable)\n"
              "  ByteCount: (unavailable)\n"
              "  Framesize.Maximum: (unavailable)\n"
              "  Framesize.Minimum: (unavailable)\n"
              "  Interval.Duration: 1.00s\n"
              "  PacketCount: 2\n"
              "  PacketCount.Invalid: 5\n"
              "  PacketCount.Missing: (unavailable)\n"
              "  PacketCount.OutOfSequence: (unavailable)\n"
              "  PacketCount.Valid: -3\n"
              "  Refresh.Timestamp: 43.00ns\n"
              "  Timestamp: (unavailable)\n"
              "  Timestamp.First: (unavailable)\n"
              "  Timestamp.Last: (unavailable)\n"
              "}\n");
    // The description refreshed first: the second reply, whose missing 190
    // came from the history's sampling interval.
    snapshot->Refresh();
    // The reply stamped 44 has PacketCount and IntervalDuration but no id 180, so the valid count
    // names the invalid counter as missing.
    EXPECT_EQ(Raised([&] { snapshot->PacketCountValidGet(); }),
              "DomainError: The counter InvalidSequenceCount is unavailable");
    // The reply stamped 45 lacks PacketCount as well, and that counter is the one named, so the
    // valid count checks PacketCount before the invalid count.
    snapshot->Refresh();
    EXPECT_EQ(Raised([&] { snapshot->PacketCountValidGet(); }), "DomainError: The counter PacketCount is unavailable");
}

}  // namespace

namespace {

// A reply without IntervalDuration takes the history's sampling interval;
// the first such refresh creates the history.
TEST_F(OutOfSequenceTest, MissingIntervalDurationComesFromTheHistory) {
    // Twenty ids from 300 upwards, with no IntervalDuration among them, for the third reply.
    std::vector<int> twenty;
    std::vector<long long> values;
    for (int i = 0; i < 20; ++i) {
        twenty.push_back(300 + i);
        values.push_back(i);
    }
    InProcessServer& s = startWith({{"OutOfSequence.GetCounters",
                                     {Reply(Snapshot(1, Counters({100}, {4}))),
                                      Reply(Snapshot(2, Counters({100}, {5}))),
                                      Reply(Snapshot(3, Counters(twenty, values)))}}});
    OutOfSequence* rx = port(s)->RxOutOfSequenceBasicAdd();
    std::size_t mark = s.journal().size();
    OutOfSequenceResultSnapshot* snapshot = rx->ResultGet();
    // The first fetch lacks IntervalDuration, so the snapshot creates the history and asks for its
    // interval duration before answering.
    EXPECT_EQ(CommandNamesSince(s, mark),
              (std::vector<std::string>{"OutOfSequence.GetCounters", "OutOfSequence.GetHistoryCounters",
                                        "OutOfSequence.GetIntervalDuration"}));
    EXPECT_EQ(snapshot->IntervalDurationGet(), 1000000000LL);
    EXPECT_EQ(rx->ResultHistoryGet()->SamplingIntervalDurationGet(), 1000000000LL);

    mark = s.journal().size();
    snapshot->Refresh();
    // The history now exists, so a later fetch without the duration sends only GetCounters.
    EXPECT_EQ(CommandNamesSince(s, mark), std::vector<std::string>{"OutOfSequence.GetCounters"});
    EXPECT_EQ(snapshot->PacketCountGet(), 5);
    EXPECT_EQ(snapshot->IntervalDurationGet(), 1000000000LL);

    // Twenty unknown ids plus the filled-in duration overflow the counter store. The refresh
    // throws, yet the time stamp 3 is already stored and the duration has been dropped.
    EXPECT_EQ(Raised([&] { snapshot->Refresh(); }), "std: StaticVector Capacity exceeded.");
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 3);
    EXPECT_EQ(Raised([&] { snapshot->IntervalDurationGet(); }),
              "DomainError: The counter IntervalDuration is unavailable");
}

// Failed first fetches leave the receiver described without results.
TEST_F(OutOfSequenceTest, FailedFirstFetchesLeaveTheReceiverWithoutResults) {
    // Both first fetches are scripted to fail with distinct texts, so each error can be traced to
    // its command.
    InProcessServer& s =
        startWith({{"OutOfSequence.GetCounters", {ErrorReply("x")}},
                   {"OutOfSequence.GetHistoryCounters",
                    {ErrorReply("y")}}});
    OutOfSequence* rx = port(s)->RxOutOfSequenceBasicAdd();
    EXPECT_EQ(Raised([&] { rx->ResultGet(); }), "ConfigError: Invalid config: x");
    EXPECT_EQ(Raised([&] { rx->ResultHistoryGet(); }), "ConfigError: Invalid config: y");
    // After both failures the receiver's description lists only the filter and raises nothing.
    EXPECT_EQ(rx->DescriptionGet(), "OutOfSequence: {\n  Filter: (empty)\n}\n");
}

// ---- the history ----------------------------------------------------------------

// The description asks each setting once; later reads ask nothing.
TEST_F(OutOfSequenceTest, HistoryDescriptionAsksEachSettingOnce) {
    InProcessServer& s = startWith(
        {{"OutOfSequence.GetHistoryCounters", {Reply(HistoryReply(1, {Sample(10, 1)}, {Sample(10, 1)}), false)}}});
    OutOfSequenceResultHistory* history = port(s)->RxOutOfSequenceBasicAdd()->ResultHistoryGet();
    std::size_t mark = s.journal().size();
    // Describing the history asks once for its buffer length and once for its sampling duration,
    // after its own fetch.
    EXPECT_EQ(history->DescriptionGet(),
              "OutOfSequenceBasicResultHistory: {\n"
              "  Refresh.Timestamp: 1.00ns\n"
              "  Sampling.BufferLength: 60\n"
              "  Sampling.Duration: 1.00s\n"
              "}\n");
    EXPECT_EQ(CommandNamesSince(s, mark),
              (std::vector<std::string>{"OutOfSequence.GetHistoryCounters", "OutOfSequence.GetIntervalBufferLength",
                                        "OutOfSequence.GetIntervalDuration"}));
    mark = s.journal().size();
    // Both settings are now cached, so these reads send no command.
    EXPECT_EQ(history->SamplingIntervalDurationGet(), 1000000000LL);
    EXPECT_EQ(history->SamplingBufferLengthGet(), 60);
    EXPECT_EQ(CommandNamesSince(s, mark), std::vector<std::string>{});
}

TEST_F(OutOfSequenceTest, SampleReadsItsOwnCountersAndFallsBackOnTheHistorysInterval) {
    // The interval sample carries its own duration, 190:7. The cumulative sample lacks it. The
    // second reply keeps the cumulative time stamp 10 with new counters.
    InProcessServer& s = startWith(
        {{"OutOfSequence.GetHistoryCounters",
          {Reply(HistoryReply(1, {Counters({120, 100, 180, 200, 190}, {10, 10, 4, 2, 7})},
                              {Counters({120, 100, 200}, {10, 10, 3})})),
           Reply(HistoryReply(2, {}, {Counters({120, 100}, {10, 12})}))}}});
    OutOfSequenceResultHistory* history = port(s)->RxOutOfSequenceBasicAdd()->ResultHistoryGet();
    OutOfSequenceResultData* interval = history->IntervalLatestGet();
    OutOfSequenceResultData* cumulative = history->CumulativeLatestGet();
    std::size_t mark = s.journal().size();
    // The interval sample reads its duration 7 from its own counters. Valid is 10 - 4 = 6.
    EXPECT_EQ(interval->IntervalDurationGet(), 7);
    EXPECT_EQ(interval->PacketCountValidGet(), 6);
    EXPECT_EQ(interval->DescriptionGet(),
              "OutOfSequenceResultData: {\n"
              "  BiggestSequenceNumberGap: (unavailable)\n"
              "  ByteCount: (unavailable)\n"
              "  Framesize.Maximum: (unavailable)\n"
              "  Framesize.Minimum: (unavailable)\n"
              "  Interval.Duration: 7.00ns\n"
              "  PacketCount: 10\n"
              "  PacketCount.Invalid: 4\n"
              "  PacketCount.Missing: 2\n"
              "  PacketCount.OutOfSequence: (unavailable)\n"
              "  PacketCount.Valid: 6\n"
              "  Snapshot.Type: Interval\n"
              "  Timestamp: 10.00ns\n"
              "  Timestamp.First: (unavailable)\n"
              "  Timestamp.Last: (unavailable)\n"
              "}\n");
    // Reading a stored sample and describing it sends no command.
    EXPECT_EQ(CommandNamesSince(s, mark), std::vector<std::string>{});

    // The cumulative sample lacks a duration, so it falls back on the history's interval. The
    // history asks the server once and caches the answer for the second read.
    EXPECT_EQ(cumulative->IntervalDurationGet(), 1000000000LL);
    EXPECT_EQ(cumulative->IntervalDurationGet(), 1000000000LL);
    EXPECT_EQ(CommandNamesSince(s, mark), std::vector<std::string>{"OutOfSequence.GetIntervalDuration"});
    EXPECT_EQ(cumulative->PacketCountMissingGet(), 3);
    // The cumulative sample object survives the refresh, but its counters are replaced whole:
    // PacketCount becomes 12 and id 200 is gone.
    history->Refresh();  // same time stamp: the counters are replaced whole
    EXPECT_EQ(cumulative->PacketCountGet(), 12);
    EXPECT_EQ(cumulative->TypeGet(), API::Cumulative);
    EXPECT_EQ(Raised([&] { cumulative->PacketCountMissingGet(); }),
              "DomainError: The counter MissingPacketCount is unavailable");
    // The history's description does not include its samples.
    EXPECT_EQ(history->DescriptionGet().find("OutOfSequenceResultData"), std::string::npos);
}

// ---- refreshes ------------------------------------------------------------------

TEST_F(OutOfSequenceTest, BatchedRefreshSendsOneRequestPerServerAndClass) {
    // The same refresh runs once with batch commands and once with them removed from the server,
    // which makes the client fall back to one command per result.
    for (const bool batched : {true, false}) {
        SCOPED_TRACE(batched ? "batched" : "one by one");
        std::vector<std::string> removed;
        if (!batched) removed = {"OutOfSequence.GetCounters/Batch", "OutOfSequence.GetHistoryCounters/Batch"};
        InProcessServer& s = startWith({}, removed);
        KestrixPort* p = port(s);
        // Three snapshots come first, then the three receivers' histories, in creation order.
        std::vector<API::AbstractRefreshableResult*> results;
        std::vector<long long> ids;
        for (int i = 0; i < 3; ++i) {
            OutOfSequence* rx = p->RxOutOfSequenceBasicAdd();
            results.push_back(rx->ResultGet());
            ids.push_back(rx->getRemoteId().asInt64());
        }
        for (int i = 0; i < 3; ++i) {
            results.push_back(p->RxOutOfSequenceBasicGet()[static_cast<std::size_t>(i)]->ResultHistoryGet());
        }
        const std::size_t mark = s.journal().size();
        root().ResultsRefresh(results);
        const std::vector<Json> journal = s.journal();
        if (batched) {
            EXPECT_EQ(CommandNamesSince(s, mark), (std::vector<std::string>{"OutOfSequence.GetCounters/Batch",
                                                                        "OutOfSequence.GetHistoryCounters/Batch"}));
            // Each batch command lists the receivers' ids in the order the results were passed.
            EXPECT_EQ(FirstArgumentInts(journal[mark]), ids);
            EXPECT_EQ(FirstArgumentInts(journal[mark + 1]), ids);
        } else {
            EXPECT_EQ(CommandNamesSince(s, mark),
                      (std::vector<std::string>{"OutOfSequence.GetCounters", "OutOfSequence.GetCounters",
                                                "OutOfSequence.GetCounters", "OutOfSequence.GetHistoryCounters",
                                                "OutOfSequence.GetHistoryCounters",
                                                "OutOfSequence.GetHistoryCounters"}));
            for (std::size_t i = 0; i < 6; ++i) {
                // Single commands follow the results list: three snapshots, then three histories,
                // so entry i belongs to receiver i % 3.
                EXPECT_EQ(FirstArgumentInts(journal[mark + i]), std::vector<long long>{ids[i % 3]});
            }
        }
        releaseRoot();
    }
}

TEST_F(OutOfSequenceTest, BatchedReplyWithMoreRecordsThanSnapshotsStoresThemAndFails) {
    const RecursiveAttribute one = Snapshot(7, Counters({100}, {1}));
    // The batch reply holds four records while only three snapshots ask.
    InProcessServer& s = startWith({{"OutOfSequence.GetCounters/Batch", {Reply(wire::List({one, one, one, one}))}}});
    KestrixPort* p = port(s);
    std::vector<API::AbstractRefreshableResult*> results;
    for (int i = 0; i < 3; ++i) results.push_back(p->RxOutOfSequenceBasicAdd()->ResultGet());
    // The count mismatch is reported as an error after the records are applied.
    EXPECT_EQ(Raised([&] { root().ResultsRefresh(results); }),
              "std: OutOfSequence.GetCounters/Batch: reply holds 4 entries for 3 requests");
    // Each of the three snapshots still took a record, stamped 7.
    for (API::AbstractRefreshableResult* result : results) {
        EXPECT_EQ(dynamic_cast<OutOfSequenceResultSnapshot*>(result)->RefreshTimestampGet(), 7);
    }
}

// ---- release --------------------------------------------------------------------

TEST_F(OutOfSequenceTest, RemovingTheReceiverReleasesItsResultsThenDestroysIt) {
    InProcessServer& s = server();
    KestrixPort* p = port(s);
    OutOfSequence* rx = p->RxOutOfSequenceBasicAdd();
    OutOfSequence* other = p->RxOutOfSequenceBasicAdd();
    // Proxies watch the snapshot, the history and the receiver, and turn null when each object is
    // destroyed.
    proxy::Proxy<OutOfSequenceResultSnapshot> snapshot(rx->ResultGet());
    proxy::Proxy<OutOfSequenceResultHistory> history(rx->ResultHistoryGet());
    proxy::Proxy<OutOfSequence> receiver(rx);
    rx->FrameTagGet();
    const long long id = rx->getRemoteId().asInt64();
    const std::size_t mark = s.journal().size();
    // Removing the receiver destroys its snapshot, history and itself, and sends a single destroy
    // command.
    p->RxOutOfSequenceBasicRemove(*rx);
    other->ResultClear();  // answered after the destroy, which is not awaited
    EXPECT_EQ(snapshot.get(), nullptr);
    EXPECT_EQ(history.get(), nullptr);
    EXPECT_EQ(receiver.get(), nullptr);
    EXPECT_EQ(p->RxOutOfSequenceBasicGet(), std::vector<OutOfSequence*>{other});
    // The journal holds the destroy and then the other receiver's clear, with nothing between them
    // for the removed receiver's results.
    EXPECT_EQ(CallsSince(s, mark),
              (Calls{{"OutOfSequence.Destroy", {std::to_string(id)}},
                     {"OutOfSequence.ClearCounters", {std::to_string(other->getRemoteId().asInt64())}}}));
}

}  // namespace
