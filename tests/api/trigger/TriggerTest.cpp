// Basic triggers and frame-size distribution triggers end to end against
// the simulated server: creation and filters, counts of what started
// streams sent, snapshots, histories and their samples, single and batched
// refreshes, clears, removal, and the decoding of their records.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/Proxy.h"
#include "api/port/KestrixPort.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "api/stream/Frame.h"
#include "api/stream/Stream.h"
#include "api/trigger/TriggerBasic.h"
#include "api/trigger/TriggerBasicResultData.h"
#include "api/trigger/TriggerBasicResultHistory.h"
#include "api/trigger/TriggerBasicResultSnapshot.h"
#include "api/trigger/TriggerSizeDistribution.h"
#include "api/trigger/TriggerSizeDistributionResultSnapshot.h"
#include "communication/SizeDistributionCounterTypes.h"
#include "communication/TriggerTypes.h"
#include "rpc/WireForms.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"
#include "tests/testserver/core/Wire.h"

namespace {

using namespace srvtest;
using API::KestrixPort;
using API::Stream;
using API::TriggerBasic;
using API::TriggerBasicResultData;
using API::TriggerBasicResultHistory;
using API::TriggerBasicResultSnapshot;
using API::TriggerSizeDistribution;
using API::TriggerSizeDistributionResultSnapshot;
using kestrix::testserver::FixedReply;
using kestrix::testserver::Options;
using omtest::LogCapture;
using omtest::Warnings;
using Orvanta::RPC::RecursiveAttribute;
namespace PE = API::PrivateExceptions;
namespace TriggerWire = Orvanta::Communication::Trigger;
namespace SizeWire = Orvanta::Communication::SizeDistribution;
namespace wire = kestrix::testserver::wire;

// Builds a counter map in wire form: a two-element list of ids, then values, matched by position.
// Nothing here checks that the two lists have the same length, so LenientDecoding can build
// oversized and uneven maps with it.
RecursiveAttribute Counters(std::vector<int> ids, std::vector<long long> values) {
    return wire::List({RecursiveAttribute(std::move(ids)), RecursiveAttribute(std::move(values))});
}

// A counters reply as the server sends it: the refresh time stamp first, then the counter map.
// LenientDecoding shows that a list holding only the time stamp also decodes.
RecursiveAttribute SnapshotReply(long long refresh, const RecursiveAttribute& counters) {
    return wire::List({wire::Int64(refresh), counters});
}

// A history reply: the refresh time stamp, then the list of interval maps, then the list of
// cumulative maps, in that order.
RecursiveAttribute HistoryReply(long long refresh, std::vector<RecursiveAttribute> interval,
                                std::vector<RecursiveAttribute> cumulative) {
    return wire::List({wire::Int64(refresh), wire::List(std::move(interval)), wire::List(std::move(cumulative))});
}

// Collects each sample's TimestampGet in list order, so a test can compare a history's order with
// a plain vector of time stamps.
std::vector<long long> Times(const std::vector<TriggerBasicResultData*>& samples) {
    std::vector<long long> out;
    for (const TriggerBasicResultData* s : samples) out.push_back(s->TimestampGet());
    return out;
}

// Fixture for every trigger test. Each test gets its simulated server either from server() or from
// startWith(), which scripts replies per command; the journal records every command the server
// received.
class TriggerTest : public ConnectionTest {
protected:
    // Connects to the given server and creates a port, by default "trunk-1-1".
    // TriggersCountMatchingFramesSentFromAnyPort adds a second port for sending.
    KestrixPort* port(InProcessServer& s, const char* name = "trunk-1-1") { return connect(s)->PortCreate(name); }
    // Starts, on `sender`, a stream that sends its frames of the given
    // sizes once each, all at once.
    static Stream* Send(KestrixPort& sender, const std::vector<std::size_t>& sizes) {
        Stream* stream = sender.TxStreamAdd();
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            // Each frame's bytes are a string twice the frame size long, of one repeated digit
            // cycling from '1' through '8'. With the comment at the call below (frame i starts
            // with 0x11 * (i + 1)), frame 2 of size 100 is 200 '3' characters, i.e. 100 bytes of
            // 0x33.
            stream->FrameAdd()->BytesSet(std::string(2 * sizes[i], static_cast<char>('1' + i % 8)));
        }
        stream->NumberOfFramesSet(static_cast<int64_t>(sizes.size()));
        stream->InterFrameGapSet(0);
        stream->Start();
        return stream;
    }
    // The remote id as decimal text, the form journal entries print inside brackets.
    static std::string Id(const Orvanta::RPC::AbstractClientObject& object) {
        return std::to_string(object.getRemoteId().asInt64());
    }
};

// ---- creation, filters, removal ------------------------------------------------

// A new trigger is created with the port's id and gets the empty filter;
// the basic trigger also clears its counters.
TEST_F(TriggerTest, AddingSendsCreateAndTheEmptyFilter) {
    InProcessServer& s = server();
    KestrixPort* p = port(s);
    const std::string portId = Id(*p);
    // The journal's length before the call, so CommandsSince returns only the commands the
    // addition sent.
    std::size_t mark = s.journal().size();
    TriggerBasic* basic = p->RxTriggerBasicAdd();
    EXPECT_EQ(CommandsSince(s, mark),
              (std::vector<std::string>{"Trigger.CreateBasic [" + portId + "]", "Trigger.SetFilter [" + Id(*basic) + "] []",
                                        "Trigger.ClearCounters [" + Id(*basic) + "]"}));
    EXPECT_EQ(basic->FilterGet(), "");
    mark = s.journal().size();
    TriggerSizeDistribution* sizes = p->RxTriggerSizeDistributionAdd();
    EXPECT_EQ(CommandsSince(s, mark), (std::vector<std::string>{"SizeDistribution.Create [" + portId + "]",
                                                                "SizeDistribution.SetFilter [" + Id(*sizes) + "] []"}));
    EXPECT_EQ(sizes->FilterGet(), "");
    EXPECT_EQ(p->RxTriggerBasicGet(), std::vector<TriggerBasic*>{basic});
    EXPECT_EQ(p->RxTriggerSizeDistributionGet(), std::vector<TriggerSizeDistribution*>{sizes});
    // The description renders an empty filter as "(empty)".
    EXPECT_EQ(basic->DescriptionGet(), "TriggerBasic: {\n  Filter: (empty)\n}\n");
}

// A refused creation or first filter leaves no trigger in the port's list;
// a refused first filter destroys the remote trigger again.
TEST_F(TriggerTest, RefusedCreationOrFirstFilterLeavesNoTrigger) {
    // Each command takes its scripted replies in turn. The first basic addition fails at
    // CreateBasic. The second one gets past creation, since its error comes from SetFilter. The
    // size distribution fails at its filter.
    InProcessServer& s = startWith({{"Trigger.CreateBasic", {ErrorReply("no")}},
                                    {"Trigger.SetFilter", {ErrorReply("bad")}},
                                    {"SizeDistribution.SetFilter", {ErrorReply("bad")}}});
    KestrixPort* p = port(s);
    EXPECT_EQ(Raised([&] { p->RxTriggerBasicAdd(); }), "ConfigError: Invalid config: no");
    EXPECT_EQ(Raised([&] { p->RxTriggerBasicAdd(); }), "ConfigError: Invalid config: bad");
    EXPECT_EQ(Raised([&] { p->RxTriggerSizeDistributionAdd(); }), "ConfigError: Invalid config: bad");
    EXPECT_TRUE(p->RxTriggerBasicGet().empty());
    EXPECT_TRUE(p->RxTriggerSizeDistributionGet().empty());
    // Both refused filters destroy their triggers, giving one Trigger.Destroy and one
    // SizeDistribution.Destroy. The refused creation sends no destroy, because the count is
    // exactly one. No addition reaches ClearCounters.
    s.waitJournal("SizeDistribution.Destroy", 1);
    EXPECT_EQ(s.journal("Trigger.Destroy").size(), 1u);
    EXPECT_TRUE(s.journal("Trigger.ClearCounters").empty());
}

// Filters are cached only once accepted. Every accepted filter of the
// basic trigger clears its results and its counters, even an unchanged
// one; the size distribution clears nothing.
TEST_F(TriggerTest, FiltersAreCachedOnSuccessAndOnlyTheBasicTriggerClears) {
    InProcessServer& s = server();
    KestrixPort* p = port(s);
    TriggerBasic* basic = p->RxTriggerBasicAdd();
    TriggerSizeDistribution* sizes = p->RxTriggerSizeDistributionAdd();
    // Pairs each receiver with its filter command and its clear command. An empty clear means no
    // clear is expected after an accepted filter.
    struct Row {
        API::Rx* receiver;
        std::string setFilter, clear;
    };
    for (const Row& row : {Row{basic, "Trigger.SetFilter", "Trigger.ClearCounters"},
                           Row{sizes, "SizeDistribution.SetFilter", ""}}) {
        SCOPED_TRACE(row.setFilter);
        // The receiver is reached through API::Rx, so it is cast to the client object to read its
        // remote id.
        const std::string id = Id(dynamic_cast<Orvanta::RPC::AbstractClientObject&>(*row.receiver));
        std::vector<std::string> expected;
        std::size_t mark = s.journal().size();
        // The same filter twice: the second, unchanged filter is still sent and, for the basic
        // trigger, still followed by a clear.
        for (const std::string filter : {"len >= 100", "len >= 100"}) {
            row.receiver->FilterSet(filter);
            EXPECT_EQ(row.receiver->FilterGet(), filter);
            expected.push_back(row.setFilter + " [" + id + "] [" + filter + "]");
            if (!row.clear.empty()) expected.push_back(row.clear + " [" + id + "]");
        }
        EXPECT_EQ(CommandsSince(s, mark), expected);
        mark = s.journal().size();
        // A refused filter is still sent once, is not followed by a clear, and leaves the
        // previously accepted text cached.
        EXPECT_EQ(Raised([&] { row.receiver->FilterSet("tcp port"); }), "ConfigError: Bad filter: tcp port");
        EXPECT_EQ(row.receiver->FilterGet(), "len >= 100");
        EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{row.setFilter + " [" + id + "] [tcp port]"});
    }
}

// Removing a trigger drops its results first and sends its destroy
// command; the port's end removes the rest.
TEST_F(TriggerTest, RemovingDropsTheResultsAndDestroysTheRemoteTrigger) {
    InProcessServer& s = server();
    KestrixPort* p = port(s);
    TriggerBasic* basic = p->RxTriggerBasicAdd();
    TriggerBasic* other = p->RxTriggerBasicAdd();
    TriggerSizeDistribution* sizes = p->RxTriggerSizeDistributionAdd();
    // Proxies to results made before removal let the test see that they are gone afterwards.
    proxy::Proxy<TriggerBasicResultSnapshot> snapshot(basic->ResultGet());
    proxy::Proxy<TriggerBasicResultHistory> history(basic->ResultHistoryGet());
    proxy::Proxy<TriggerBasicResultData> sample(history->CumulativeGetByIndex(0));
    proxy::Proxy<TriggerSizeDistributionResultSnapshot> sizeSnapshot(sizes->ResultGet());
    const std::string basicId = Id(*basic);
    const std::string sizesId = Id(*sizes);
    const std::size_t mark = s.journal().size();
    p->RxTriggerBasicRemove(*basic);
    p->RxTriggerBasicRemove(*basic);  // no longer listed: ignored
    p->RxTriggerSizeDistributionRemove(*sizes);
    EXPECT_FALSE(snapshot && history && sample && sizeSnapshot);
    EXPECT_EQ(p->RxTriggerBasicGet(), std::vector<TriggerBasic*>{other});
    EXPECT_TRUE(p->RxTriggerSizeDistributionGet().empty());
    s.waitJournal("SizeDistribution.Destroy", 1);
    // Removal sends only the destroy commands, the basic trigger's before the size distribution's.
    // No clear is sent, and the second, ignored removal sends nothing.
    EXPECT_EQ(CommandsSince(s, mark), (std::vector<std::string>{"Trigger.Destroy [" + basicId + "]",
                                                                "SizeDistribution.Destroy [" + sizesId + "]"}));
}

// ---- counting on the simulated server -------------------------------------------

// Triggers count the frames that streams of any port sent after the
// trigger was created or cleared and that match the filter.
TEST_F(TriggerTest, TriggersCountMatchingFramesSentFromAnyPort) {
    InProcessServer& s = server();
    API::KestrixServer* srv = connect(s);
    KestrixPort* receiver = srv->PortCreate("trunk-1-1");
    KestrixPort* sender = srv->PortCreate("trunk-1-2");
    TriggerBasic* all = receiver->RxTriggerBasicAdd();
    TriggerBasic* large = receiver->RxTriggerBasicAdd();
    large->FilterSet("len >= 100 and ether[0] == 0x33");
    TriggerSizeDistribution* sizes = receiver->RxTriggerSizeDistributionAdd();
    // Expected totals for the unfiltered triggers: 5 packets and 40+60+100+100+2000 = 2300 bytes.
    // For "len >= 100 and ether[0] == 0x33", frames 2, 3 and 4 pass the length test but start with
    // 0x33, 0x44 and 0x55, so only frame 2 matches: 1 packet of 100 bytes.
    Send(*sender, {40, 60, 100, 100, 2000});  // frame i starts with 0x11 * (i + 1)

    struct Row {
        const char* name;
        API::ResultCounters* result;
        long long packets, bytes;
        int smallest, largest;
    };
    for (const Row& row : {Row{"all", all->ResultGet(), 5, 2300, 40, 2000}, Row{"large", large->ResultGet(), 1, 100, 100, 100},
                           Row{"sizes", sizes->ResultGet(), 5, 2300, 40, 2000}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.result->PacketCountGet(), row.packets);
        EXPECT_EQ(row.result->ByteCountGet(), row.bytes);
        EXPECT_EQ(row.result->FramesizeMinimumGet(), row.smallest);
        EXPECT_EQ(row.result->FramesizeMaximumGet(), row.largest);
        EXPECT_LE(row.result->TimestampFirstGet(), row.result->TimestampLastGet());
    }
    TriggerSizeDistributionResultSnapshot* buckets = sizes->ResultGet();
    // Per-size reads count frames of exactly that size. The 40-byte frame goes to the
    // below-minimum count and the 2000-byte frame to the above-maximum count, so reading those
    // sizes gives 0. Reading 59, a size never sent, also gives 0.
    const std::map<int, long long> expected{{40, 0}, {59, 0}, {60, 1}, {100, 2}, {2000, 0}};
    for (const auto& entry : expected) EXPECT_EQ(buckets->PacketCountGet(entry.first), entry.second) << entry.first;
    EXPECT_EQ(buckets->PacketCountBelowMinimumGet(), 1);
    EXPECT_EQ(buckets->PacketCountAboveMaximumGet(), 1);
    // The history's latest cumulative sample agrees with the snapshot's 5 packets.
    EXPECT_EQ(all->ResultHistoryGet()->CumulativeLatestGet()->PacketCountGet(), 5);

    // After the clears, refreshing asks the server again: counts read 0, and the size snapshot no
    // longer has a TimestampFirst counter.
    all->ResultClear();
    sizes->ResultClear();
    all->ResultGet()->Refresh();
    buckets->Refresh();
    EXPECT_EQ(all->ResultGet()->PacketCountGet(), 0);
    EXPECT_EQ(buckets->PacketCountGet(), 0);
    EXPECT_EQ(buckets->PacketCountGet(100), 0);
    EXPECT_EQ(Raised([&] { buckets->TimestampFirstGet(); }), "DomainError: The counter TimestampFirst is unavailable");
}

// The simulated server's filter subset: accepted and refused texts.
TEST_F(TriggerTest, SimulatedFilterSubset) {
    InProcessServer& s = server();
    TriggerBasic* trigger = port(s)->RxTriggerBasicAdd();
    // Accepted texts include "=" as well as "==", hex literals, byte indexing as ether[n],
    // protocol words, "and", "or", and the empty filter.
    for (const char* accepted : {"", "len == 60", "len = 60", "len != 1", "len < 9 and len > 1", "len <= 0x40",
                                 "ether[12] >= 8 and ether[13] == 0x00", "ip", "len == 60 or len == 1",
                                 "udp and dst port 9000"}) {
        EXPECT_EQ(Raised([&] { trigger->FilterSet(accepted); }), "no exception") << accepted;
    }
    // Refused texts lack an operand or an operator, use a shift, give a port above 65535, a
    // negative number, or an empty or non-numeric index, or start or end with "and". Each refused
    // text is echoed verbatim in the error.
    for (const char* refused : {"len", "len >= ", "len >> 4", "udp port", "len == 60 and", "port 65536",
                                "ether[] == 1", "ether[x] == 1", "len == -1", "and len == 60"}) {
        EXPECT_EQ(Raised([&] { trigger->FilterSet(refused); }), std::string("ConfigError: Bad filter: ") + refused);
    }
}

// ---- the basic trigger's snapshot -----------------------------------------------

// The snapshot holds one sample object, built anew from every reply.
TEST_F(TriggerTest, SnapshotReadsTheRecordThroughASampleBuiltPerReply) {
    // Eight counters. The asserts below read id 100 as 10 packets, 110 as 640 bytes, 120 as time
    // stamp 5000 and 170 as interval duration 1000000000. The description prints 1000 and 4000 as
    // Timestamp.First and Timestamp.Last.
    const RecursiveAttribute full =
        Counters({100, 110, 120, 130, 140, 150, 160, 170}, {10, 640, 5000, 1000, 4000, 64, 64, 1000000000});
    InProcessServer& s = startWith(
        {{"Trigger.GetCounters",
          {Reply(SnapshotReply(6000, full)), Reply(SnapshotReply(6000, full)), Reply(SnapshotReply(7000, Counters({100}, {3})))}},
         {"Trigger.GetIntervalDuration", {Reply(wire::Int64(250))}}});
    TriggerBasic* trigger = port(s)->RxTriggerBasicAdd();
    const std::size_t mark = s.journal().size();
    TriggerBasicResultSnapshot* snapshot = trigger->ResultGet();
    // A second ResultGet returns the same snapshot and sends nothing, so the journal holds a
    // single GetCounters.
    EXPECT_EQ(trigger->ResultGet(), snapshot);
    EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{"Trigger.GetCounters [" + Id(*trigger) + "]"});
    EXPECT_EQ(snapshot->PacketCountGet(), 10);
    EXPECT_EQ(snapshot->ByteCountGet(), 640);
    EXPECT_EQ(snapshot->TimestampGet(), 5000);
    EXPECT_EQ(snapshot->FramesizeMaximumGet(), 64);
    EXPECT_EQ(snapshot->IntervalDurationGet(), 1000000000);
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 6000);
    // The outer block adds Refresh.Timestamp to the sample's counters. The nested block is the
    // sample itself, typed Cumulative. Time stamps print in microseconds (5000 as 5.00us) and the
    // interval duration in seconds (1000000000 as 1.00s).
    EXPECT_EQ(snapshot->DescriptionGet(),
              "TriggerBasicResult: {\n"
              "  ByteCount: 640 B\n"
              "  Framesize.Maximum: 64 B\n"
              "  Framesize.Minimum: 64 B\n"
              "  Interval.Duration: 1.00s\n"
              "  PacketCount: 10\n"
              "  Refresh.Timestamp: 6.00us\n"
              "  Timestamp: 5.00us\n"
              "  Timestamp.First: 1.00us\n"
              "  Timestamp.Last: 4.00us\n"
              "  TriggerBasicResult: {\n"
              "    ByteCount: 640 B\n"
              "    Framesize.Maximum: 64 B\n"
              "    Framesize.Minimum: 64 B\n"
              "    Interval.Duration: 1.00s\n"
              "    PacketCount: 10\n"
              "    Snapshot.Type: Cumulative\n"
              "    Timestamp: 5.00us\n"
              "    Timestamp.First: 1.00us\n"
              "    Timestamp.Last: 4.00us\n"
              "  }\n"
              "}\n");
    // The record carried IntervalDuration, so no history was made and no history query was sent.
    EXPECT_TRUE(s.journal("Trigger.GetHistoryCounters").empty());
    // The third reply lacks IntervalDuration, which the trigger's history
    // (made now) supplies.
    snapshot->Refresh();
    EXPECT_EQ(snapshot->PacketCountGet(), 3);
    EXPECT_EQ(snapshot->IntervalDurationGet(), 250);
    // A counter absent from the newest record is unavailable rather than kept from the previous
    // record.
    EXPECT_EQ(Raised([&] { snapshot->ByteCountGet(); }), "DomainError: The counter ByteCount is unavailable");
    EXPECT_EQ(s.journal("Trigger.GetHistoryCounters").size(), 1u);
    // The snapshot's sample is its first TriggerBasicResultData child. It links to the trigger's
    // history and is typed Cumulative.
    TriggerBasicResultData* sample = snapshot->GetChildrenByType<TriggerBasicResultData>().at(0);
    EXPECT_EQ(sample->ResultHistoryGet(), trigger->ResultHistoryGet());
    EXPECT_EQ(sample->TypeGet(), API::Cumulative);
}

// A reply with IntervalDuration leaves the history alone; a full map
// without it fails the refresh and keeps the previous sample.
TEST_F(TriggerTest, SnapshotFillsIntervalDurationOnlyWhenMissing) {
    // Sixteen ids from 200 to 215, none of them IntervalDuration's 170, so the second reply is a
    // full map lacking it.
    std::vector<int> sixteen;
    for (int i = 0; i < 16; ++i) sixteen.push_back(200 + i);
    InProcessServer& s = startWith(
        {{"Trigger.GetCounters",
          {Reply(SnapshotReply(1, Counters({100, 170}, {2, 9}))),
           Reply(SnapshotReply(2, Counters(sixteen, std::vector<long long>(16, 1))))}}});
    TriggerBasic* trigger = port(s)->RxTriggerBasicAdd();
    TriggerBasicResultSnapshot* snapshot = trigger->ResultGet();
    // The first reply carries 170, so building its sample needs no history.
    EXPECT_TRUE(s.journal("Trigger.GetHistoryCounters").empty());
    // Adding IntervalDuration to the sixteen counters would make seventeen, beyond the map's
    // capacity, so the refresh throws. The first sample (2 packets) stays current.
    EXPECT_EQ(Raised([&] { snapshot->Refresh(); }), "std: StaticVector Capacity exceeded.");
    EXPECT_EQ(snapshot->PacketCountGet(), 2);
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 2);  // taken before the sample was built
}

// ResultClear empties the history and the snapshot, then clears the server;
// a refused clear leaves them emptied. Samples held before die. The local
// clears send nothing.
TEST_F(TriggerTest, ResultClearClearsLocallyFirstThenTheServer) {
    InProcessServer& s = startWith(
        {{"Trigger.GetCounters", {Reply(SnapshotReply(5, Counters({100, 120, 170}, {4, 9, 7})), false)}},
         {"Trigger.GetHistoryCounters",
          {Reply(HistoryReply(8, {Counters({120, 100, 170}, {1, 1, 7})}, {Counters({120, 100, 170}, {1, 2, 7})}),
                 false)}},
         {"Trigger.GetIntervalDuration", {Reply(wire::Int64(33), false)}},
         {"Trigger.ClearCounters", {Reply(wire::List()), ErrorReply("refused")}}});
    TriggerBasic* trigger = port(s)->RxTriggerBasicAdd();
    TriggerBasicResultSnapshot* snapshot = trigger->ResultGet();
    TriggerBasicResultHistory* history = trigger->ResultHistoryGet();
    // Proxies to samples made before the clear, one from the history and the snapshot's current
    // one; both must be gone afterwards even though the server refuses.
    proxy::Proxy<TriggerBasicResultData> held(history->IntervalGetByIndex(0));
    proxy::Proxy<TriggerBasicResultData> current(snapshot->GetChildrenByType<TriggerBasicResultData>().at(0));
    std::size_t mark = s.journal().size();
    // The server refuses the second ClearCounters, yet the local lists and the snapshot were
    // already emptied before it was sent.
    EXPECT_EQ(Raised([&] { trigger->ResultClear(); }), "ConfigError: Invalid config: refused");
    EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{"Trigger.ClearCounters [" + Id(*trigger) + "]"});
    EXPECT_FALSE(held);
    EXPECT_FALSE(current);
    EXPECT_EQ(history->CumulativeLengthGet(), 0u);
    EXPECT_EQ(history->IntervalLengthGet(), 0u);
    // The history keeps its last refresh time stamp of 8 though its lists are empty, while the
    // snapshot's resets to 0.
    EXPECT_EQ(history->RefreshTimestampGet(), 8);
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 0);
    EXPECT_EQ(Raised([&] { snapshot->PacketCountGet(); }), "DomainError: The counter PacketCount is unavailable");
    // The local clear asks nothing: the history does not hold its interval.
    EXPECT_EQ(Raised([&] { snapshot->IntervalDurationGet(); }),
              "DomainError: The counter IntervalDuration is unavailable");
    // Reading the sampling interval asks the server once and holds 33 in the history.
    EXPECT_EQ(history->SamplingIntervalDurationGet(), 33);
    mark = s.journal().size();
    // A snapshot-only clear sends no command at all.
    snapshot->Clear();
    EXPECT_EQ(s.journal().size(), mark);
    EXPECT_EQ(snapshot->IntervalDurationGet(), 33);  // now held by the history
    EXPECT_EQ(trigger->ResultGet(), snapshot);
    // Refreshing again reads the scripted reply, giving 4 packets.
    snapshot->Refresh();
    EXPECT_EQ(snapshot->PacketCountGet(), 4);
}

// ---- the basic trigger's history ------------------------------------------------

// Samples keep the order received; a sample with the newest one's time
// stamp updates it in place (taking the map as it comes); one without a
// time stamp is skipped with a WARNING and later refreshes go on. A new
// sample without IntervalDuration asks the interval once.
TEST_F(TriggerTest, HistoryMergesInArrivalOrderAndFillsTheInterval) {
    // A sample map whose id 120 holds the time stamp and id 100 the packet count, as Times and
    // PacketCountGet below read them.
    auto sample = [](long long t, long long packets) { return Counters({120, 100}, {t, packets}); };
    // Second reply, interval list: 200 is the newest time stamp and is updated in place; 50 is
    // appended though older; the map without 120 is skipped; 300 is appended. Cumulative: 100 is
    // updated twice, ending at 12 packets and interval 99. The third reply carries only a refresh
    // time stamp.
    InProcessServer& s = startWith(
        {{"Trigger.GetHistoryCounters",
          {Reply(HistoryReply(1000, {sample(100, 1), sample(200, 2)}, {sample(100, 10)})),
           Reply(HistoryReply(2000, {sample(200, 5), sample(50, 6), Counters({100}, {4}), sample(300, 7)},
                              {sample(100, 11), Counters({120, 100, 170}, {100, 12, 99})})),
           Reply(wire::List({wire::Int64(3000)}))}},
         {"Trigger.GetIntervalDuration", {Reply(wire::Int64(-1))}}});
    LogCapture log(Orvanta::Logging::WARNING);
    TriggerBasic* trigger = port(s)->RxTriggerBasicAdd();
    TriggerBasicResultHistory* history = trigger->ResultHistoryGet();
    // Building the first samples, none carrying 170, asked for the interval once, not once per
    // sample.
    EXPECT_EQ(s.journal("Trigger.GetIntervalDuration").size(), 1u);
    TriggerBasicResultData* held = history->IntervalGetByTime(200);
    EXPECT_EQ(held->IntervalDurationGet(), -1);
    EXPECT_EQ(held->TypeGet(), API::Interval);
    EXPECT_EQ(held->ResultHistoryGet(), history);

    history->Refresh();
    EXPECT_EQ(history->RefreshTimestampGet(), 2000);
    EXPECT_EQ(Times(history->IntervalGet()), (std::vector<long long>{100, 200, 50, 300}));
    // The in-place update takes the new map as it comes, so the 5 packets replace 2 and the old
    // interval duration is dropped rather than filled.
    EXPECT_EQ(held->PacketCountGet(), 5);  // updated in place
    EXPECT_EQ(Raised([&] { held->IntervalDurationGet(); }),
              "DomainError: The counter IntervalDuration is unavailable");
    // The newly appended sample 300 gets the held -1 without a new query.
    EXPECT_EQ(history->IntervalGetByTime(300)->IntervalDurationGet(), -1);
    EXPECT_EQ(Times(history->CumulativeGet()), std::vector<long long>{100});
    EXPECT_EQ(history->CumulativeLatestGet()->PacketCountGet(), 12);
    EXPECT_EQ(history->CumulativeLatestGet()->IntervalDurationGet(), 99);
    // The latest interval sample is the last one in arrival order (50), not the one with the
    // largest time stamp (300).
    EXPECT_EQ(history->IntervalLatestGet()->TimestampGet(), 50);
    EXPECT_EQ(Warnings(log), std::vector<std::string>{
                                 "TriggerBasicResultHistory History: Skipping received snapshot without a time stamp"});
    EXPECT_EQ(s.journal("Trigger.GetIntervalDuration").size(), 1u);  // -1 is held like any value
    history->Refresh();
    // The reply with no lists only moves the refresh time stamp; all 4 interval samples remain.
    EXPECT_EQ(history->RefreshTimestampGet(), 3000);
    EXPECT_EQ(history->IntervalLengthGet(), 4u);
    // With 4 interval samples, the valid indexes are 0 to 3.
    EXPECT_EQ(Raised([&] { history->IntervalGetByIndex(4); }), "ConfigError: Value outside of allowed range");
}

// The settings are asked once and held, -1 included; setters send first;
// a new interval empties both lists, a new buffer length keeps them; a
// refused setter changes nothing. A failing interval query fails the
// merge at the sample that needed it, keeping the samples before.
TEST_F(TriggerTest, SamplingSettingsAreHeldAndANewIntervalDropsTheSamples) {
    // The history's samples carry 170, so building them needs no interval query. The buffer length
    // is scripted as -1, while the interval duration comes from the simulated server itself.
    InProcessServer& s = startWith(
        {{"Trigger.GetHistoryCounters",
          {Reply(HistoryReply(1, {Counters({120, 100, 170}, {1, 1, 5})}, {Counters({120, 170}, {1, 5})}), false)}},
         {"Trigger.GetIntervalBufferLength", {Reply(wire::Int64(-1))}}});
    TriggerBasic* trigger = port(s)->RxTriggerBasicAdd();
    TriggerBasicResultHistory* history = trigger->ResultHistoryGet();
    EXPECT_TRUE(s.journal("Trigger.GetIntervalDuration").empty());
    // Repeated reads hit the held values, so each setting is asked exactly once.
    EXPECT_EQ(history->SamplingIntervalDurationGet(), 1000000000);
    EXPECT_EQ(history->SamplingIntervalDurationGet(), 1000000000);
    EXPECT_EQ(history->SamplingBufferLengthGet(), -1);
    EXPECT_EQ(history->SamplingBufferLengthGet(), -1);
    EXPECT_EQ(s.journal("Trigger.GetIntervalDuration").size(), 1u);
    EXPECT_EQ(s.journal("Trigger.GetIntervalBufferLength").size(), 1u);

    proxy::Proxy<TriggerBasicResultData> held(history->CumulativeGetByIndex(0));
    // A new buffer length is held and keeps the existing samples, as the live proxy shows.
    history->SamplingBufferLengthSet(10);
    EXPECT_EQ(history->SamplingBufferLengthGet(), 10);
    EXPECT_TRUE(held);
    // The server refuses 5 and 0, and the held buffer length stays at 10.
    EXPECT_EQ(Raised([&] { history->SamplingIntervalDurationSet(5); }), "ConfigError: Invalid config: 5");
    EXPECT_EQ(Raised([&] { history->SamplingBufferLengthSet(0); }), "ConfigError: Invalid config: 0");
    EXPECT_EQ(history->SamplingBufferLengthGet(), 10);
    EXPECT_TRUE(held);
    // An accepted new interval is sent first, then empties both lists, killing the held sample.
    // The held value is updated, so no new query follows.
    history->SamplingIntervalDurationSet(20000000);
    EXPECT_FALSE(held);
    EXPECT_EQ(history->CumulativeLengthGet() + history->IntervalLengthGet(), 0u);
    EXPECT_EQ(history->SamplingIntervalDurationGet(), 20000000);
    EXPECT_EQ(JournalArgs(s.journal("Trigger.SetIntervalDuration").back()),
              (std::vector<std::string>{Id(*trigger), "20000000"}));
    EXPECT_EQ(s.journal("Trigger.GetIntervalDuration").size(), 1u);
}

TEST_F(TriggerTest, FailingIntervalQueryStopsTheMergeAtThatSample) {
    // In the second reply the cumulative samples merge before the interval ones. Sample 2 carries
    // 170 and is appended; sample 3 lacks it, so the interval query fails there, and the interval
    // sample {120: 9} is never reached.
    InProcessServer& s = startWith(
        {{"Trigger.GetHistoryCounters",
          {Reply(HistoryReply(1, {}, {Counters({120, 170}, {1, 5})})),
           Reply(HistoryReply(2, {Counters({120}, {9})}, {Counters({120, 170}, {2, 5}), Counters({120}, {3})}))}},
         {"Trigger.GetIntervalDuration", {ErrorReply("down")}}});
    TriggerBasicResultHistory* history = port(s)->RxTriggerBasicAdd()->ResultHistoryGet();
    EXPECT_EQ(Raised([&] { history->Refresh(); }), "ConfigError: Invalid config: down");
    EXPECT_EQ(Times(history->CumulativeGet()), (std::vector<long long>{1, 2}));
    EXPECT_EQ(history->IntervalLengthGet(), 0u);
    // The refresh time stamp has already moved to 2 though the merge failed.
    EXPECT_EQ(history->RefreshTimestampGet(), 2);
}

// ---- batched refresh ------------------------------------------------------------

// ---- the size distribution's snapshot -----------------------------------------------

// Values come from the record; absent sizes read 0; a new filter keeps the
// values; a refused clear keeps them, an accepted one empties them.
TEST_F(TriggerTest, SizeSnapshotReadsTheRecordAndClearsOnlyAfterTheServer) {
    // Time stamp 77, the counter map, then packets per frame size: 2 of 64 bytes and 1 of 128. The
    // asserts read id 170's 1 as below-minimum and 180's 2 as above-maximum.
    const RecursiveAttribute record = wire::List(
        {wire::Int64(77), Counters({100, 110, 120, 150, 160, 170, 180}, {6, 500, 70, 64, 128, 1, 2}),
         wire::List({RecursiveAttribute(std::vector<int>{64, 128}), RecursiveAttribute(std::vector<long long>{2, 1})})});
    InProcessServer& s = startWith({{"SizeDistribution.GetCounters", {Reply(record, false)}},
                                    {"SizeDistribution.ClearCounters", {Reply(wire::List()), ErrorReply("busy")}}});
    TriggerSizeDistribution* trigger = port(s)->RxTriggerSizeDistributionAdd();
    const std::size_t mark = s.journal().size();
    trigger->ResultClear();  // before any snapshot: none is made
    EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{"SizeDistribution.ClearCounters [" + Id(*trigger) + "]"});
    TriggerSizeDistributionResultSnapshot* snapshot = trigger->ResultGet();
    // A second ResultGet returns the same snapshot without another GetCounters.
    EXPECT_EQ(trigger->ResultGet(), snapshot);
    EXPECT_EQ(s.journal("SizeDistribution.GetCounters").size(), 1u);
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 77);
    EXPECT_EQ(snapshot->PacketCountGet(64), 2);
    EXPECT_EQ(snapshot->PacketCountGet(65), 0);
    EXPECT_EQ(snapshot->PacketCountBelowMinimumGet(), 1);
    EXPECT_EQ(snapshot->PacketCountAboveMaximumGet(), 2);
    EXPECT_EQ(Raised([&] { snapshot->TimestampLastGet(); }), "DomainError: The counter TimestampLast is unavailable");
    // Unlike the basic trigger's description, values print without units, and absent counters
    // print as "(unavailable)".
    EXPECT_EQ(snapshot->DescriptionGet(),
              "TriggerSizeDistributionResult: {\n"
              "  ByteCount: 500\n"
              "  Framesize.Maximum: 128\n"
              "  Framesize.Minimum: 64\n"
              "  PacketCount: 6\n"
              "  PacketCount.AboveMaximum: 2\n"
              "  PacketCount.BelowMinimum: 1\n"
              "  Refresh.Timestamp: 77\n"
              "  Timestamp: 70\n"
              "  Timestamp.First: (unavailable)\n"
              "  Timestamp.Last: (unavailable)\n"
              "}\n");
    // A new filter sends no clear and leaves the snapshot's values as they were.
    trigger->FilterSet("len > 1");
    EXPECT_EQ(snapshot->PacketCountGet(), 6);
    EXPECT_EQ(Raised([&] { trigger->ResultClear(); }), "ConfigError: Invalid config: busy");
    EXPECT_EQ(snapshot->PacketCountGet(), 6);
    // Only an accepted clear empties the snapshot: the refresh time stamp becomes 0, per-size
    // reads give 0, and totals are unavailable.
    trigger->ResultClear();
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 0);
    EXPECT_EQ(snapshot->PacketCountGet(64), 0);
    EXPECT_EQ(Raised([&] { snapshot->PacketCountGet(); }), "DomainError: The counter PacketCount is unavailable");
}

// ---- records ----------------------------------------------------------------------

// Oversized counter lists leave the map empty and the other fields read;
// a history list ends before an oversized map; frame sizes and counts of
// different lengths fail the size record.
TEST(TriggerRecords, LenientDecoding) {
    // Seventeen counters exceed the map's capacity, while sixteen still decode in full.
    const RecursiveAttribute seventeen = Counters(std::vector<int>(17, 100), std::vector<long long>(17, 1));
    const RecursiveAttribute sixteen = Counters(std::vector<int>(16, 100), std::vector<long long>(16, 1));
    // The oversized counter map decodes as empty, while the refresh time stamp alongside it still
    // reads.
    auto result = Orvanta::RPC::Extract<TriggerWire::Result>(SnapshotReply(5, seventeen));
    EXPECT_EQ(result.refreshTimestamp, 5);
    EXPECT_EQ(result.counters.size(), 0u);
    EXPECT_EQ(Orvanta::RPC::Extract<TriggerWire::Result>(SnapshotReply(5, sixteen)).counters.size(), 16u);
    EXPECT_EQ(Orvanta::RPC::Extract<TriggerWire::Result>(wire::List({wire::Int64(4)})).refreshTimestamp, 4);

    const RecursiveAttribute one = Counters({120}, {1});
    // The oversized second interval map ends the interval list, so the third map is dropped too: 1
    // interval sample, while both cumulative ones decode.
    const auto history = Orvanta::RPC::Extract<TriggerWire::History>(HistoryReply(
        9, {one, Counters({120}, std::vector<long long>(17, 1)), one}, {one, one}));
    EXPECT_EQ(history.interval.size(), 1u);
    EXPECT_EQ(history.cumulative.size(), 2u);
    EXPECT_EQ(history.refreshTimestamp, 9);

    auto sizes = [](const RecursiveAttribute& counters, std::vector<int> keys, std::vector<long long> counts) {
        return wire::List({wire::Int64(3), counters,
                           wire::List({RecursiveAttribute(std::move(keys)), RecursiveAttribute(std::move(counts))})});
    };
    // Eighteen counters leave the map empty, yet the per-size map and the time stamp still decode.
    const auto eighteen = Orvanta::RPC::Extract<SizeWire::SizeDistributionCounters>(
        sizes(Counters(std::vector<int>(18, 100), std::vector<long long>(18, 1)), {64}, {2}));
    EXPECT_EQ(eighteen.counters.size(), 0u);
    EXPECT_EQ(eighteen.packetsPerSize, (std::map<int32_t, long long>{{64, 2}}));
    EXPECT_EQ(eighteen.refreshTimestamp, 3);
    try {
        // Two frame sizes against one count make the size record throw a std::runtime_error
        // instead of decoding leniently.
        Orvanta::RPC::Extract<SizeWire::SizeDistributionCounters>(sizes(one, {64, 65}, {2}));
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Deserialization failed for std::map: number of keys != number of values.");
    }
}

}  // namespace
