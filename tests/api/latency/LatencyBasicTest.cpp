// The basic latency receiver end to end against the simulated server: its
// command sequences, the filter cache and result clears, the tag commands,
// the latencies of what started streams sent, the snapshot's description
// and batched refresh, the history merge and its samples, and removal.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/Proxy.h"
#include "api/frametag/FrameTagRx.h"
#include "api/frametag/FrameTagTx.h"
#include "api/latency/LatencyBasic.h"
#include "api/latency/LatencyBasicResultData.h"
#include "api/latency/LatencyBasicResultHistory.h"
#include "api/latency/LatencyBasicResultSnapshot.h"
#include "api/port/KestrixPort.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "api/stream/Frame.h"
#include "api/stream/Stream.h"
#include "communication/LatencyBasicTypes.h"
#include "rpc/WireForms.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"
#include "tests/testserver/core/Wire.h"

namespace {

using namespace srvtest;
using API::KestrixPort;
using API::LatencyBasic;
using API::LatencyBasicResultData;
using API::LatencyBasicResultHistory;
using API::LatencyBasicResultSnapshot;
using API::Stream;
using kestrix::testserver::FixedReply;
using kestrix::testserver::Options;
using omtest::LogCapture;
using omtest::Warnings;
using Orvanta::RPC::RecursiveAttribute;
namespace PE = API::PrivateExceptions;
namespace BasicWire = Orvanta::Communication::Latency::Basic;
namespace wire = kestrix::testserver::wire;

RecursiveAttribute Counters(std::vector<int> ids, std::vector<long long> values) {
    return wire::List({RecursiveAttribute(std::move(ids)), RecursiveAttribute(std::move(values))});
}

// The text of the CounterUnavailable `call` raises; "no exception" otherwise.
std::string Unavailable(const std::function<void()>& call) {
    // Only CounterUnavailable is caught here; any other exception leaves this helper and fails the
    // test through gtest, so a wrong error kind cannot pass as "no exception".
    try {
        call();
    } catch (const PE::CounterUnavailable& e) {
        // The text joins the public name and the message with ": ", for example "DomainError: The
        // counter PacketCount is unavailable", which is the form every expectation below compares
        // against.
        return e.GetPublicName() + ": " + e.what();
    }
    return "no exception";
}

// Journal arguments are compared as strings, so the remote id is turned into its decimal text to
// match them.
std::string Id(const Orvanta::RPC::AbstractClientObject& object) {
    return std::to_string(object.getRemoteId().asInt64());
}

// Tests use either server(), the plain simulated server, or startWith(...), which queues fixed
// replies per command name. The replies are used in order, and once they run out the command gets
// the simulated server's own answer; the two GetTagPosition reads further below show this.
class LatencyBasicTest : public ConnectionTest {
protected:
    KestrixPort* port(InProcessServer& s) { return connect(s)->PortCreate("trunk-1-1"); }
    // Command name and arguments of each request since `mark`.
    static std::vector<std::pair<std::string, std::vector<std::string>>> RequestsSince(const InProcessServer& s,
                                                                                       std::size_t mark) {
        std::vector<std::pair<std::string, std::vector<std::string>>> out;
        // The journal is copied once, so entries logged while looping are not seen. mark is a size
        // taken earlier, which limits the result to the commands sent since then.
        const std::vector<Json> journal = s.journal();
        for (std::size_t i = mark; i < journal.size(); ++i)
            out.emplace_back(journal[i]["command"].asString(), JournalArgs(journal[i]));
        return out;
    }
    // A stream of two frames, 60 and 100 bytes, the first with its time
    // tag, that has sent five frames at once: frames 0, 2 and 4 are the
    // first frame's (valid, latencies 10, 12 and 14 us), 1 and 3 the
    // second's (invalid).
    Stream* sentStream(KestrixPort* p) {
        Stream* stream = p->TxStreamAdd();
        API::Frame* tagged = stream->FrameAdd();
        // 120 characters make the 60-byte frame the comment names, two characters per byte. That
        // is why ByteCount later reads 3 × 60 + 2 × 100 = 380.
        tagged->BytesSet(std::string(120, '1'));
        // Only the first frame carries the time tag, so the copies sent from the second frame are
        // the ones counted invalid.
        tagged->FrameTagTimeGet()->Enable(true);
        stream->FrameAdd()->BytesSet(std::string(200, '2'));
        // Five frames taken from two frame definitions alternate 0, 1, 0, 1, 0, giving three
        // tagged frames and two untagged ones.
        stream->NumberOfFramesSet(5);
        // A gap of 0 sends the frames back to back, which the snapshot test below measures as 1 ns
        // apart.
        stream->InterFrameGapSet(0);
        // Tests call this after adding the receiver, and the results read right afterwards already
        // hold the five frames.
        stream->Start();
        return stream;
    }
};

using Requests = std::vector<std::pair<std::string, std::vector<std::string>>>;

// ---- receiver ---------------------------------------------------------------------

TEST_F(LatencyBasicTest, AddCreatesSetsTheEmptyFilterAndClearsInThatOrder) {
    InProcessServer& s = server();
    KestrixPort* p = port(s);
    // The mark is taken after the port exists, so the port's own commands stay out of the
    // comparison.
    const std::size_t mark = s.journal().size();
    LatencyBasic* rx = p->RxLatencyBasicAdd();
    // Create carries the port's id and the later two carry the new receiver's. The filter is sent
    // even when it is empty, and the counters are cleared last.
    EXPECT_EQ(RequestsSince(s, mark), (Requests{{"Latency.Basic.Create", {Id(*p)}},
                                                {"Latency.Basic.SetFilter", {Id(*rx), ""}},
                                                {"Latency.Basic.ClearCounters", {Id(*rx)}}}));
    EXPECT_EQ(rx->FilterGet(), "");
    EXPECT_EQ(rx->ParentGet(), p);
    EXPECT_EQ(p->RxLatencyBasicGet(), std::vector<LatencyBasic*>{rx});
    EXPECT_EQ(rx->TagTypeGet(), API::FrameTagType::TimeStamp);
    // An empty filter is described as "(empty)" rather than as a blank value.
    EXPECT_EQ(rx->DescriptionGet(), "LatencyBasic: {\n  Filter: (empty)\n}\n");
}

// A failed create leaves nothing; a refused first filter releases the new
// receiver, whose destroy command goes out.
TEST_F(LatencyBasicTest, FailedCreateOrFirstFilterLeavesNoReceiver) {
    // Each of the two commands fails once: Create on the first Add, and SetFilter on the second
    // Add, whose Create then gets the server's normal answer.
    InProcessServer& s = startWith(
        {{"Latency.Basic.Create", {ErrorReply("create")}}, {"Latency.Basic.SetFilter", {ErrorReply("filter")}}});
    KestrixPort* p = port(s);
    EXPECT_EQ(Raised([&] { p->RxLatencyBasicAdd(); }), "ConfigError: Invalid config: create");
    EXPECT_TRUE(p->RxLatencyBasicGet().empty());
    // The failed Create stops the Add before any filter is sent.
    EXPECT_TRUE(s.journal("Latency.Basic.SetFilter").empty());
    EXPECT_EQ(Raised([&] { p->RxLatencyBasicAdd(); }), "ConfigError: Invalid config: filter");
    EXPECT_TRUE(p->RxLatencyBasicGet().empty());
    // The destroy can arrive after the call returns, so the test waits for it instead of reading
    // the journal at once.
    ASSERT_TRUE(s.waitJournal("Latency.Basic.Destroy"));
    // Neither Add reached the clear, which follows only an accepted filter.
    EXPECT_TRUE(s.journal("Latency.Basic.ClearCounters").empty());
}

// Every FilterSet sends the filter and then clears, the same text again
// too; a refused filter keeps the cached one and the local results.
TEST_F(LatencyBasicTest, FilterSetSendsThenCachesThenClearsAndARefusalChangesNothing) {
    InProcessServer& s = server();
    LatencyBasic* rx = port(s)->RxLatencyBasicAdd();
    LatencyBasicResultSnapshot* snapshot = rx->ResultGet();
    // The stamp from the first ResultGet is kept, to check that later refreshes never report an
    // earlier time.
    const long long stamp = snapshot->RefreshTimestampGet();
    // The loop runs twice with the same text to show that no request is skipped when the filter
    // does not change.
    for (int i = 0; i < 2; ++i) {
        const std::size_t mark = s.journal().size();
        rx->FilterSet("udp port 5000");
        EXPECT_EQ(RequestsSince(s, mark), (Requests{{"Latency.Basic.SetFilter", {Id(*rx), "udp port 5000"}},
                                                    {"Latency.Basic.ClearCounters", {Id(*rx)}}}));
        EXPECT_EQ(rx->FilterGet(), "udp port 5000");
        EXPECT_EQ(rx->ResultGet(), snapshot);
        // A zero refresh stamp means FilterSet also cleared the local snapshot, while the same
        // object stays in place.
        EXPECT_EQ(snapshot->RefreshTimestampGet(), 0);
        // Refreshing gives the snapshot a stamp again, so the next pass can see it cleared once
        // more.
        snapshot->Refresh();
    }
    const long long refreshed = snapshot->RefreshTimestampGet();
    EXPECT_GE(refreshed, stamp);
    const std::size_t mark = s.journal().size();
    // The refused filter's text appears at the end of the error message.
    EXPECT_EQ(Raised([&] { rx->FilterSet("(udp"); }), "ConfigError: Bad filter: Invalid filter: (udp");
    // The refusal sends no ClearCounters, so the server's counters are kept too.
    EXPECT_EQ(CommandNamesSince(s, mark), std::vector<std::string>{"Latency.Basic.SetFilter"});
    EXPECT_EQ(rx->FilterGet(), "udp port 5000");
    // The stamp of the last refresh survives, so a refused filter does not clear the local results
    // either.
    EXPECT_EQ(snapshot->RefreshTimestampGet(), refreshed);
    // This second receiver is never given a result; it checks that the description shows the
    // cached filter text.
    LatencyBasic* bare = port(s)->RxLatencyBasicAdd();
    bare->FilterSet("udp port 5000");
    EXPECT_EQ(bare->DescriptionGet(), "LatencyBasic: {\n  Filter: udp port 5000\n}\n");
}

TEST_F(LatencyBasicTest, ResultClearClearsLocallyFirstAndKeepsTheSameObjects) {
    // Four ClearCounters replies are queued: one for the clear inside Add, two for the successful
    // ResultClear calls, and the refusal for the last call.
    InProcessServer& s = startWith({{"Latency.Basic.ClearCounters", {Reply(wire::List()), Reply(wire::List()),
                                                                    Reply(wire::List()), ErrorReply("busy")}}});
    LatencyBasic* rx = port(s)->RxLatencyBasicAdd();
    std::size_t mark = s.journal().size();
    rx->ResultClear();
    // A clear is this single command; it reads no counters back.
    EXPECT_EQ(CommandNamesSince(s, mark), std::vector<std::string>{"Latency.Basic.ClearCounters"});

    mark = s.journal().size();
    // The first ResultGet and the first ResultHistoryGet each send one read. The repeated calls
    // return the cached objects and send nothing, so exactly two commands show.
    LatencyBasicResultSnapshot* snapshot = rx->ResultGet();
    EXPECT_EQ(rx->ResultGet(), snapshot);
    LatencyBasicResultHistory* history = rx->ResultHistoryGet();
    EXPECT_EQ(rx->ResultHistoryGet(), history);
    EXPECT_EQ(CommandNamesSince(s, mark),
              (std::vector<std::string>{"Latency.Basic.GetCounters", "Latency.Basic.GetHistoryCounters"}));
    ASSERT_GE(history->CumulativeLengthGet(), 1u);
    // The proxy follows the sample's lifetime, which lets the test see when the sample is
    // released.
    proxy::Proxy<LatencyBasicResultData> sample(history->CumulativeGetByIndex(0));

    rx->ResultClear();
    EXPECT_EQ(rx->ResultGet(), snapshot);
    EXPECT_EQ(rx->ResultHistoryGet(), history);
    // Clearing releases every history sample, so the proxy empties, but the history and the
    // snapshot objects themselves stay.
    EXPECT_EQ(sample.get(), nullptr);
    EXPECT_EQ(history->CumulativeLengthGet(), 0u);
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 0);
    // After the clear the snapshot holds no counters at all, so reading one raises instead of
    // returning 0.
    EXPECT_EQ(Unavailable([&] { snapshot->PacketCountGet(); }), "DomainError: The counter PacketCount is unavailable");

    // A refused clear leaves the local results cleared.
    snapshot->Refresh();
    // The local clear runs before the command. The refusal therefore still leaves the stamp of the
    // refresh just made reset to 0.
    EXPECT_EQ(Raised([&] { rx->ResultClear(); }), "ConfigError: Invalid config: busy");
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 0);
}

// Removing releases the snapshot and history (their handles empty) and
// queues the destroy command; a lost connection raises nothing.
TEST_F(LatencyBasicTest, RemoveReleasesTheResultsThenDestroys) {
    InProcessServer& s = server();
    KestrixPort* p = port(s);
    LatencyBasic* rx = p->RxLatencyBasicAdd();
    // A second receiver shows that removal takes out only the one given.
    LatencyBasic* kept = p->RxLatencyBasicAdd();
    // Proxies to the snapshot, the history and the receive tag, each made on its first get, let
    // the test see that removal releases all three.
    proxy::Proxy<LatencyBasicResultSnapshot> snapshot(rx->ResultGet());
    proxy::Proxy<LatencyBasicResultHistory> history(rx->ResultHistoryGet());
    proxy::Proxy<API::FrameTagRx> tag(rx->FrameTagGet());
    const std::string id = Id(*rx);
    p->RxLatencyBasicRemove(*rx);
    EXPECT_EQ(snapshot.get(), nullptr);
    EXPECT_EQ(history.get(), nullptr);
    EXPECT_EQ(tag.get(), nullptr);
    EXPECT_EQ(p->RxLatencyBasicGet(), std::vector<LatencyBasic*>{kept});
    ASSERT_TRUE(s.waitJournal("Latency.Basic.Destroy"));
    // The destroy carries the id read before removal, since rx no longer exists afterwards.
    EXPECT_EQ(JournalArgs(s.journal("Latency.Basic.Destroy")[0]), std::vector<std::string>{id});

    // Giving this receiver a snapshot means its removal, after the server stops, still has results
    // to release.
    kept->ResultGet();
    s.stop();
    // With the server stopped the destroy cannot be delivered, yet removal completes without
    // raising.
    EXPECT_NO_THROW(p->RxLatencyBasicRemove(*kept));
}

// ---- tags -------------------------------------------------------------------------

TEST_F(LatencyBasicTest, TagOperationsAreOneCommandEachAndNothingIsCached) {
    // GetTagPosition answers -1 once. GetTagFormat answers (0, 2) and then (2, 1); the
    // expectations show that each list holds the tag type followed by the format.
    InProcessServer& s = startWith({{"Latency.Basic.GetTagPosition", {Reply(wire::Int32(-1))}},
                                    {"Latency.Basic.GetTagFormat",
                                     {Reply(wire::List({wire::Int32(0), wire::Int32(2)})),
                                      Reply(wire::List({wire::Int32(2), wire::Int32(1)}))}}});
    KestrixPort* p = port(s);
    LatencyBasic* rx = p->RxLatencyBasicAdd();
    const std::string id = Id(*rx);

    std::size_t mark = s.journal().size();
    // Resetting to defaults takes three commands, in the order format, metrics, position.
    rx->FrameTagDefaultSet();
    EXPECT_EQ(RequestsSince(s, mark), (Requests{{"Latency.Basic.SetDefaultTagFormat", {id}},
                                                {"Latency.Basic.SetDefaultTagMetrics", {id}},
                                                {"Latency.Basic.SetDefaultTagPosition", {id}}}));

    // The INT32 -1 is read as unsigned: all 32 bits set, which is 4294967295.
    EXPECT_EQ(rx->GetTagPosition(), 4294967295u);
    // The first reply gives type 0, which reads as TimeStamp, and format 2.
    const packet::TagFormat format = rx->GetTagFormat();
    EXPECT_EQ(format.type, packet::TimeStamp);
    EXPECT_EQ(format.format, 2);
    // The second reply's type 2 matches no known tag type, so decoding it fails with a technical
    // error.
    EXPECT_EQ(Raised([&] { rx->GetTagFormat(); }), "TechnicalError: Technical error: Frame tag format of unknown tag type 2");
    // No reply is queued for the metrics, so the simulated server's own length 10 and alignment 2
    // come back.
    const packet::TagMetrics metrics = rx->GetTagMetrics();
    EXPECT_EQ(metrics.length, 10);
    EXPECT_EQ(metrics.alignment, 2);
    // Both GetTagFormat calls reached the server, so the format is never cached.
    EXPECT_EQ(s.journal("Latency.Basic.GetTagFormat").size(), 2u);

    // From 2^31 on the position travels as a negative INT32 with the same
    // bits; the server refuses one below the tag's length.
    mark = s.journal().size();
    // 2147483648 is 2^31, one past the INT32 maximum, so it travels as -2147483648.
    rx->SetTagPosition(2147483648u);
    EXPECT_EQ(RequestsSince(s, mark), (Requests{{"Latency.Basic.SetTagPosition", {id, "-2147483648"}}}));
    // The queued -1 is used up, so this read comes from the server. The server stored the same
    // bits, and the unsigned value comes back intact.
    EXPECT_EQ(rx->GetTagPosition(), 2147483648u);
    // 4 lies below the tag length of 10 read above, so the server refuses it, and the error names
    // the value.
    EXPECT_EQ(Raised([&] { rx->SetTagPosition(4); }), "ConfigError: Invalid config: 4");
    // The refused position left the stored one unchanged.
    EXPECT_EQ(rx->GetTagPosition(), 2147483648u);

    // The transmit tag's settings, through the receive-side tag.
    Stream* stream = p->TxStreamAdd();
    // The new frame's time tag is set to position 24 on the transmit side before being copied.
    API::FrameTagTx* sent = stream->FrameAdd()->FrameTagTimeGet();
    sent->PositionSet(24);
    mark = s.journal().size();
    rx->FrameTagSet(*sent);
    // The receive tag reads the transmit tag, then changes the format only
    // when it differs (it does not), then the metrics and the position.
    const std::string frame = Id(*stream->FrameGet()[0]);
    // The frame commands pass "0" for the time tag, the same type number as in the first
    // GetTagFormat reply. No SetTagFormat appears because the receiver's format matched the
    // frame's.
    EXPECT_EQ(RequestsSince(s, mark), (Requests{{"Frame.GetTagFormat", {frame, "0"}},
                                                {"Frame.GetTagMetrics", {frame, "0"}},
                                                {"Frame.GetTagPosition", {frame, "0"}},
                                                {"Latency.Basic.GetTagFormat", {id}},
                                                {"Latency.Basic.SetTagMetrics", {id, ""}},
                                                {"Latency.Basic.SetTagPosition", {id, "24"}}}));
    // The position read through the receive-side tag is the 24 copied from the transmit tag.
    EXPECT_EQ(rx->FrameTagGet()->PositionGet(), 24u);
    // A sequence-number tag is refused by its type with an invalid-argument error; this receiver's
    // tag type is TimeStamp.
    EXPECT_EQ(Raised([&] { rx->FrameTagSet(*stream->FrameGet()[0]->FrameTagSequenceGet()); }),
              "ConfigError: Invalid argument: FrameTag is of incorrect Type");
}

// ---- snapshot -------------------------------------------------------------------

// Valid frames carry the time tag; the simulated delay is 10 us plus 1 us
// per step of the frame's index modulo 5.
TEST_F(LatencyBasicTest, SnapshotReadsTheLatenciesOfWhatTheStreamsSent) {
    InProcessServer& s = server();
    KestrixPort* p = port(s);
    LatencyBasic* rx = p->RxLatencyBasicAdd();
    // The stream sends at once, so the first ResultGet below already sees all five frames.
    sentStream(p);
    LatencyBasicResultSnapshot* snapshot = rx->ResultGet();
    // Of 5 frames, the 2 untagged ones count as invalid, which leaves 3 valid.
    EXPECT_EQ(snapshot->PacketCountGet(), 5);
    EXPECT_EQ(snapshot->PacketCountInvalidGet(), 2);
    EXPECT_EQ(snapshot->PacketCountValidGet(), 3);
    // 3 × 60 + 2 × 100 = 380 bytes; the frame sizes range from 60 to 100.
    EXPECT_EQ(snapshot->ByteCountGet(), 380);
    EXPECT_EQ(snapshot->FramesizeMinimumGet(), 60);
    EXPECT_EQ(snapshot->FramesizeMaximumGet(), 100);
    // Only valid frames give latencies: 10, 12 and 14 us become a minimum of 10000 ns, an average
    // of 12000 and a maximum of 14000.
    EXPECT_EQ(snapshot->LatencyMinimumGet(), 10000);
    EXPECT_EQ(snapshot->LatencyAverageGet(), 12000);
    EXPECT_EQ(snapshot->LatencyMaximumGet(), 14000);
    // The deviations -2000, 0 and 2000 ns give a variance of 8000000 / 3 ≈ 2666667, whose root
    // 1632.99 is kept as 1632.
    EXPECT_EQ(snapshot->JitterGet(), 1632);  // the standard deviation, rounded down
    EXPECT_LE(snapshot->LatencyMinimumGet(), snapshot->LatencyAverageGet());
    EXPECT_LE(snapshot->LatencyAverageGet(), snapshot->LatencyMaximumGet());
    // Frames 0 and 4 left 4 ns apart (a gap of 0 sends them 1 ns apart).
    EXPECT_EQ(snapshot->TimestampLastGet() - snapshot->TimestampFirstGet(), 4004);
    // A sampling interval of 1 s, given in ns.
    EXPECT_EQ(snapshot->IntervalDurationGet(), 1000000000LL);
    EXPECT_EQ(snapshot->TimestampGet(), snapshot->RefreshTimestampGet());

    // Cleared, the receiver counts afresh.
    rx->ResultClear();
    // ResultClear keeps the snapshot object. This Refresh reads the server's fresh counters, where
    // PacketCount reads 0.
    snapshot->Refresh();
    EXPECT_EQ(snapshot->PacketCountGet(), 0);
    // Counters that need at least one frame are absent after the clear, and each raises under its
    // own name, while PacketCount itself reads 0.
    for (const auto& missing : std::vector<std::pair<std::string, std::function<void()>>>{
             {"MinimumLatency", [&] { snapshot->LatencyMinimumGet(); }},
             {"AverageLatency", [&] { snapshot->LatencyAverageGet(); }},
             {"MaximumLatency", [&] { snapshot->LatencyMaximumGet(); }},
             {"Jitter", [&] { snapshot->JitterGet(); }},
             {"TimestampFirst", [&] { snapshot->TimestampFirstGet(); }},
             {"FramesizeMaximum", [&] { snapshot->FramesizeMaximumGet(); }}})
        EXPECT_EQ(Unavailable(missing.second), "DomainError: The counter " + missing.first + " is unavailable");
}

// The description lists the fifteen attributes in key order; a missing
// counter shows as "(unavailable)"; frame sizes are the low 32 bits.
TEST_F(LatencyBasicTest, SnapshotDescriptionAndCounterRules) {
    // The record has a refresh stamp of 3 s and ten counters, the last id repeating the first with
    // 99. The expectations and description below show which id gives which counter.
    const RecursiveAttribute record = wire::List(
        {wire::Int64(3000000000LL), Counters({100, 210, 110, 120, 160, 170, 180, 190, 200, 100},
                                             {10, 3, 2048, 1000000000LL, 4294967297LL, 1500, 2500, 4000, 300, 99})});
    // The record is queued twice. Replies three to six feed the four explicit Refresh calls in
    // turn, as their results and stamps 9 and 10 below show.
    InProcessServer& s = startWith({{"Latency.Basic.GetCounters",
                                     {Reply(record), Reply(record),
                                      Reply(wire::List({wire::Int64(7), Counters({100, 210}, {10, 12})})),
                                      Reply(wire::List({wire::Int64(8), Counters({}, {})})),
                                      Reply(wire::List({wire::Int64(9)})),
                                      Reply(wire::List({wire::Int64(10), Counters(std::vector<int>(22, 100),
                                                                                  std::vector<long long>(22, 1))}))}}});
    LatencyBasicResultSnapshot* snapshot = port(s)->RxLatencyBasicAdd()->ResultGet();
    // Of the two entries for the same id, the first (10) wins over 99.
    EXPECT_EQ(snapshot->PacketCountGet(), 10);  // the first of two
    // Valid is derived as PacketCount minus invalid: 10 − 3 = 7.
    EXPECT_EQ(snapshot->PacketCountValidGet(), 7);
    // Only the low 32 bits of 4294967297 are kept, giving 1.
    EXPECT_EQ(snapshot->FramesizeMaximumGet(), 1);
    EXPECT_EQ(Unavailable([&] { snapshot->IntervalDurationGet(); }),
              "DomainError: The counter IntervalDuration is unavailable");
    // Nanosecond values are scaled for display: 1500 becomes 1.50us, 300 becomes 300.00ns and
    // 3000000000 becomes 3.00s. 2048 bytes become 2.00 KiB. Absent counters show "(unavailable)".
    EXPECT_EQ(snapshot->DescriptionGet(),
              "LatencyBasicResultSnapshot: {\n"
              "  ByteCount: 2.00 KiB\n"
              "  Framesize.Maximum: 1 B\n"
              "  Framesize.Minimum: (unavailable)\n"
              "  Interval.Duration: (unavailable)\n"
              "  Jitter: 300.00ns\n"
              "  Latency.Average: 2.50us\n"
              "  Latency.Maximum: 4.00us\n"
              "  Latency.Minimum: 1.50us\n"
              "  PacketCount: 10\n"
              "  PacketCount.Invalid: 3\n"
              "  PacketCount.Valid: 7\n"
              "  Refresh.Timestamp: 3.00s\n"
              "  Timestamp: 1.00s\n"
              "  Timestamp.First: (unavailable)\n"
              "  Timestamp.Last: (unavailable)\n"
              "}\n");
    snapshot->Refresh();
    // Reply three has 10 packets and 12 invalid, so the derived valid count is 10 − 12 = −2; it is
    // not clamped at 0.
    EXPECT_EQ(snapshot->PacketCountValidGet(), -2);
    snapshot->Refresh();
    // With an empty map the valid count fails on the PacketCount it is derived from, and the error
    // names that counter.
    EXPECT_EQ(Unavailable([&] { snapshot->PacketCountValidGet(); }),
              "DomainError: The counter PacketCount is unavailable");
    snapshot->Refresh();  // a record without its map: stamp kept, map empty
    // The stamp 9, the record's first element, is kept although the map is missing.
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 9);
    EXPECT_EQ(Unavailable([&] { snapshot->PacketCountGet(); }), "DomainError: The counter PacketCount is unavailable");
    // 22 ids are more than the decoder takes, so the whole map is dropped, while the stamp 10
    // still counts.
    snapshot->Refresh();  // 22 ids: the map is dropped
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 10);
    EXPECT_EQ(Unavailable([&] { snapshot->PacketCountGet(); }), "DomainError: The counter PacketCount is unavailable");
}

// Batch replies are taken by position; an error reply changes nothing.
TEST_F(LatencyBasicTest, BatchRepliesAreTakenByPosition) {
    // Each entry's stamp and PacketCount are equal, so any value read shows which position fed
    // which snapshot.
    auto entry = [](long long stamp) { return wire::List({wire::Int64(stamp), Counters({100}, {stamp})}); };
    FixedReply error = ErrorReply("batch");
    // The batch command answers once with three entries, then with an error.
    InProcessServer& s = startWith({{"Latency.Basic.GetCounters/Batch",
                                     {Reply(wire::List({entry(1), entry(2), entry(3)})), error}}});
    KestrixPort* p = port(s);
    std::vector<LatencyBasicResultSnapshot*> snapshots;
    for (int i = 0; i < 3; ++i) snapshots.push_back(p->RxLatencyBasicAdd()->ResultGet());
    // One batched refresh for all three snapshots; entry i goes to the i-th snapshot listed.
    root().ResultsRefresh({snapshots[0], snapshots[1], snapshots[2]});
    EXPECT_EQ(snapshots[0]->PacketCountGet(), 1);
    EXPECT_EQ(snapshots[2]->PacketCountGet(), 3);
    // The refused batch raises with the queued text.
    EXPECT_EQ(Raised([&] { root().ResultsRefresh({snapshots[0], snapshots[1], snapshots[2]}); }),
              "ConfigError: Invalid config: batch");
    // Snapshot 1 keeps stamp 2, the middle entry of the accepted batch, so the error changed
    // nothing.
    EXPECT_EQ(snapshots[1]->RefreshTimestampGet(), 2);
}

// ---- history ----------------------------------------------------------------------

RecursiveAttribute Sample(long long timestamp, long long packets) {
    // A sample holds a time stamp, a packet count, one invalid frame and a minimum latency of 1000
    // ns, so its valid count is packets − 1.
    return Counters({120, 100, 210, 170}, {timestamp, packets, 1, 1000});
}

RecursiveAttribute HistoryReply(long long refresh, std::vector<RecursiveAttribute> interval,
                                std::vector<RecursiveAttribute> cumulative) {
    // A history reply is the refresh stamp followed by the interval sample list and the cumulative
    // sample list.
    return wire::List({wire::Int64(refresh), wire::List(std::move(interval)), wire::List(std::move(cumulative))});
}

// Collects time stamps in list order, so the arrival order of the samples can be compared.
std::vector<long long> Times(const std::vector<LatencyBasicResultData*>& samples) {
    std::vector<long long> out;
    for (const LatencyBasicResultData* s : samples) out.push_back(s->TimestampGet());
    return out;
}

// Samples keep the order received: one with the newest sample's time stamp
// updates it in place, any other is appended, one without a time stamp is
// skipped with a WARNING and the next refreshes still merge.
TEST_F(LatencyBasicTest, HistoryMergesInArrivalOrderAndSkipsSamplesWithoutTimeStamp) {
    // Three history replies are queued: the load done by ResultHistoryGet, then one for each of
    // the two Refresh calls.
    InProcessServer& s = startWith(
        {{"Latency.Basic.GetHistoryCounters",
          {Reply(HistoryReply(1000, {Sample(100, 1), Sample(200, 2)}, {Sample(100, 10)})),
           Reply(HistoryReply(2000, {Sample(200, 5), Sample(50, 6), Counters({100}, {4}), Sample(300, 7)},
                              {Sample(100, 11), Sample(100, 12)})),
           Reply(HistoryReply(3000, {Counters({100}, {4}), Sample(400, 8)}, {}))}}});
    // Warnings are captured from here on, which covers both refreshes; the first load skips
    // nothing.
    LogCapture log(Orvanta::Logging::WARNING);
    LatencyBasicResultHistory* history = port(s)->RxLatencyBasicAdd()->ResultHistoryGet();
    // This sample is held across the refresh to show that an update in place changes this same
    // object.
    LatencyBasicResultData* held = history->IntervalGetByTime(200);
    EXPECT_EQ(held->TypeGet(), API::Interval);
    EXPECT_EQ(held->ParentGet(), history);

    history->Refresh();
    EXPECT_EQ(history->RefreshTimestampGet(), 2000);
    EXPECT_EQ(Times(history->IntervalGet()), (std::vector<long long>{100, 200, 50, 300}));
    // The sample now holds the reply's 5 packets, and its valid count is 5 − 1 = 4.
    EXPECT_EQ(held->PacketCountGet(), 5);
    EXPECT_EQ(held->PacketCountValidGet(), 4);
    EXPECT_EQ(history->CumulativeLengthGet(), 1u);
    // Two entries stamped 100 leave a single cumulative sample holding the last value, 12.
    EXPECT_EQ(history->CumulativeLatestGet()->PacketCountGet(), 12);
    // The latest interval sample is the one before the last in arrival order: 50, not 300.
    EXPECT_EQ(history->IntervalLatestGet()->TimestampGet(), 50);
    history->Refresh();
    // The third reply skips its map without a time stamp and appends 400.
    EXPECT_EQ(Times(history->IntervalGet()), (std::vector<long long>{100, 200, 50, 300, 400}));
    // One warning per refresh, each for its one skipped map.
    EXPECT_EQ(Warnings(log),
              (std::vector<std::string>{"LatencyBasicResultHistory History: Skipping received snapshot without a time "
                                        "stamp (The counter Timestamp is unavailable)",
                                        "LatencyBasicResultHistory History: Skipping received snapshot without a time "
                                        "stamp (The counter Timestamp is unavailable)"}));
    // Five samples take the indexes 0 to 4, so index 5 is out of range.
    EXPECT_EQ(Raised([&] { history->IntervalGetByIndex(5); }), "ConfigError: Value outside of allowed range");
    // No cumulative sample has stamp 7, which raises the same range error.
    EXPECT_EQ(Raised([&] { history->CumulativeGetByTime(7); }), "ConfigError: Value outside of allowed range");
}

// A sample without IntervalDuration reads the history's sampling interval,
// asked once; the samples are not among the history's described children.
TEST_F(LatencyBasicTest, SampleIntervalFallsBackOnTheHistoryAndDescribesItself) {
    // A cumulative sample with every counter set; the description below shows the name of each
    // value.
    const RecursiveAttribute full = Counters({120, 100, 210, 110, 170, 180, 190, 200, 220, 130, 140, 150, 160},
                                             {1000000000LL, 4, 1, 1024, 100, 200, 300, 40, 5000, 1, 2, 64, 128});
    // The only interval sample is Sample(5, 1), which has no interval duration.
    InProcessServer& s = startWith({{"Latency.Basic.GetHistoryCounters",
                                     {Reply(HistoryReply(1, {Sample(5, 1)}, {full}), false)}}});
    LatencyBasicResultHistory* history = port(s)->RxLatencyBasicAdd()->ResultHistoryGet();
    LatencyBasicResultData* bare = history->IntervalGetByIndex(0);
    // The sample lacks IntervalDuration, so the value comes from the history's
    // GetIntervalDuration: 1000000000 ns from the simulated server.
    EXPECT_EQ(bare->IntervalDurationGet(), 1000000000LL);
    // The second read sends nothing; the journal holds a single GetIntervalDuration.
    EXPECT_EQ(bare->IntervalDurationGet(), 1000000000LL);
    EXPECT_EQ(s.journal("Latency.Basic.GetIntervalDuration").size(), 1u);
    // A sample's description adds Snapshot.Type to the snapshot's fields. Its Interval.Duration of
    // 5000 ns comes from its own map, and 1024 bytes show as 1.00 KiB.
    EXPECT_EQ(history->CumulativeGetByIndex(0)->DescriptionGet(),
              "LatencyBasicResult: {\n"
              "  ByteCount: 1.00 KiB\n"
              "  Framesize.Maximum: 128 B\n"
              "  Framesize.Minimum: 64 B\n"
              "  Interval.Duration: 5.00us\n"
              "  Jitter: 40.00ns\n"
              "  Latency.Average: 200.00ns\n"
              "  Latency.Maximum: 300.00ns\n"
              "  Latency.Minimum: 100.00ns\n"
              "  PacketCount: 4\n"
              "  PacketCount.Invalid: 1\n"
              "  PacketCount.Valid: 3\n"
              "  Snapshot.Type: Cumulative\n"
              "  Timestamp: 1.00s\n"
              "  Timestamp.First: 1.00ns\n"
              "  Timestamp.Last: 2.00ns\n"
              "}\n");
    // The history's description leaves out its samples.
    const std::string described = history->DescriptionGet();
    EXPECT_EQ(described.find("LatencyBasicResult:"), std::string::npos) << described;
}

// The newest cumulative sample counts every frame since the clear, with
// the latencies of the tagged ones.
TEST_F(LatencyBasicTest, HistoryCountsWhatTheStreamsSent) {
    InProcessServer& s = server();
    KestrixPort* p = port(s);
    LatencyBasic* rx = p->RxLatencyBasicAdd();
    sentStream(p);
    // The first ResultHistoryGet loads the history after the stream has sent, so the newest
    // cumulative sample already holds all five frames.
    LatencyBasicResultData* sample = rx->ResultHistoryGet()->CumulativeLatestGet();
    EXPECT_EQ(sample->PacketCountGet(), 5);
    // 14 us, the latency of frame 4, in ns.
    EXPECT_EQ(sample->LatencyMaximumGet(), 14000);
}

// ---- records ----------------------------------------------------------------------

TEST(LatencyBasicRecords, UnnamedCounterTextAndLenientDecoding) {
    // An id with no counter name shows as CounterId(n) in the message. In an empty map every id is
    // unavailable.
    EXPECT_EQ(Unavailable([] { API::GetCounter(BasicWire::CounterMap(), static_cast<BasicWire::CounterId>(230)); }),
              "DomainError: The counter CounterId(230) is unavailable");

    // Two nodes: no cumulative samples. A map over capacity ends its list.
    BasicWire::History history;
    // Only the stamp and the interval list are sent; the absent cumulative list decodes as empty
    // instead of failing.
    Orvanta::RPC::Unpack(wire::List({wire::Int64(5), wire::List({Counters({100}, {1}), Counters({100}, {2})})}),
                         history);
    EXPECT_EQ(history.refreshTimestamp, 5);
    EXPECT_EQ(history.interval.size(), 2u);
    EXPECT_TRUE(history.cumulative.empty());
    BasicWire::History cut;
    // The cumulative list's second map has 22 ids, more than it can hold, so it and the map after
    // it are dropped. The first map stays, and the interval list is untouched.
    Orvanta::RPC::Unpack(
        wire::List({wire::Int64(6), wire::List({Counters({100}, {1})}),
                    wire::List({Counters({100}, {1}), Counters(std::vector<int>(22, 100), std::vector<long long>(22, 1)),
                                Counters({100}, {3})})}),
        cut);
    EXPECT_EQ(cut.interval.size(), 1u);
    EXPECT_EQ(cut.cumulative.size(), 1u);
    // A time stamp of the wrong kind fails the whole record.
    BasicWire::Result result;
    // A stamp sent as INT32 where INT64 is read makes Unpack throw std::bad_cast.
    EXPECT_THROW(Orvanta::RPC::Unpack(wire::List({wire::Int32(5)}), result), std::bad_cast);
}

}  // namespace
