// Interface monitors against the simulated server with scripted replies:
// creation gated by the command list, the settings sent without waiting
// and held, the sampling settings asked once, the snapshot and history
// made on demand and emptied by Start and ResultClear, the history's
// appending and lookups, and the decoding of the counter records.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/Proxy.h"
#include "api/monitor/InterfaceMonitor.h"
#include "api/monitor/InterfaceMonitorResultData.h"
#include "api/monitor/InterfaceMonitorResultHistory.h"
#include "api/monitor/InterfaceMonitorResultSnapshot.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixServer.h"
#include "communication/InterfaceMonitorTypes.h"
#include "rpc/WireForms.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"
#include "tests/testserver/core/Wire.h"

namespace {

using namespace srvtest;
using API::InterfaceMonitor;
using API::InterfaceMonitorResultData;
using API::InterfaceMonitorResultHistory;
using API::InterfaceMonitorResultSnapshot;
using kestrix::testserver::FixedReply;
using Orvanta::RPC::RecursiveAttribute;
namespace MonitorWire = Orvanta::Communication::InterfaceMonitor;
namespace wire = kestrix::testserver::wire;

// Builds a counter map as sent on the wire: a list of two lists, ids and values, paired by
// position.
RecursiveAttribute Counters(std::vector<int> ids, std::vector<long long> values) {
    return wire::List({RecursiveAttribute(std::move(ids)), RecursiveAttribute(std::move(values))});
}
// Builds a GetCounters reply: the refresh timestamp followed by one counter map.
RecursiveAttribute Reading(long long refresh, const RecursiveAttribute& counters) {
    return wire::List({wire::Int64(refresh), counters});
}
// Builds a GetHistoryCounters reply: the refresh timestamp, a list of interval maps and a list of
// cumulative maps.
RecursiveAttribute HistoryReply(long long refresh, std::vector<RecursiveAttribute> interval,
                                std::vector<RecursiveAttribute> cumulative) {
    return wire::List({wire::Int64(refresh), wire::List(std::move(interval)), wire::List(std::move(cumulative))});
}
// A counter map holding only its time stamp and received frames.
RecursiveAttribute At(long long timestamp, long long rxPackets) { return Counters({100, 200}, {timestamp, rxPackets}); }

// Lists the commands the monitor sends without waiting for an answer; startWith gives each one a
// reply unless the test scripts its own.
const std::vector<std::string> kSentWithoutWaiting = {
    "InterfaceMonitor.Start",        "InterfaceMonitor.Stop",         "InterfaceMonitor.ClearCounters",
    "InterfaceMonitor.SetFilter",    "InterfaceMonitor.SetRxFilter",  "InterfaceMonitor.SetTxFilter",
    "InterfaceMonitor.SetRxEnabled", "InterfaceMonitor.SetTxEnabled", "InterfaceMonitor.SetIntervalDuration",
    "InterfaceMonitor.SetIntervalBufferLength"};

class InterfaceMonitorTest : public ConnectionTest {
protected:
    // A server that lists the monitor's commands: those sent without
    // waiting answer nothing of interest, the others as `replies` script;
    // `removed` are not offered.
    InProcessServer& startWith(std::map<std::string, std::vector<FixedReply>> replies,
                               const std::vector<std::string>& removed = {}) {
        // emplace leaves a test's own script in place, so a scripted error such as the SetTxFilter
        // one below still applies.
        for (const std::string& name : kSentWithoutWaiting) {
            replies.emplace(name, std::vector<FixedReply>{Reply(wire::List({}), false)});
        }
        // Create answers 40, which is why every journaled monitor command carries [40] as its
        // first argument.
        replies.emplace("InterfaceMonitor.Create", std::vector<FixedReply>{Reply(wire::Int64(40), false)});
        return ConnectionTest::startWith(std::move(replies), removed);
    }
    // Connects, keeps the connection in connection_ for tests that stop or destroy through it, and
    // creates a monitor.
    InterfaceMonitor* monitor(InProcessServer& s) {
        connection_ = connect(s);
        return connection_->InterfaceMonitorCreate("trunk-1-1");
    }

    API::KestrixServer* connection_ = nullptr;
};

// ---- creation and settings --------------------------------------------------

// Without "InterfaceMonitor.Create" in the command list nothing is sent and
// no monitor is listed.
TEST_F(InterfaceMonitorTest, CreationNeedsTheCommand) {
    InProcessServer& s = startWith({}, {"InterfaceMonitor.Create"});
    API::KestrixServer* srv = connect(s);
    // Journal entries before this index belong to connecting; CommandsSince reads only the later
    // ones.
    const std::size_t mark = s.journal().size();
    EXPECT_EQ(Raised([&] { srv->InterfaceMonitorCreate("trunk-1-1"); }),
              "UnsupportedFeature: Feature not supported by Kestrix server: InterfaceMonitor");
    // The refusal comes before anything is sent.
    EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{});
}

// A new monitor holds both directions enabled and empty filters; its
// description asks the two sampling settings once.
TEST_F(InterfaceMonitorTest, DefaultsAndDescription) {
    InProcessServer& s = startWith({{"InterfaceMonitor.GetIntervalDuration", {Reply(wire::Int64(1000000000))}},
                                    {"InterfaceMonitor.GetIntervalBufferLength", {Reply(wire::Int64(10))}}});
    InterfaceMonitor* m = monitor(s);
    EXPECT_TRUE(m->RxEnabledGet());
    EXPECT_TRUE(m->TxEnabledGet());
    EXPECT_EQ(m->RxFilterGet(), "");
    EXPECT_EQ(m->TxFilterGet(), "");
    const std::size_t mark = s.journal().size();
    const std::string expected =
        "InterfaceMonitor: {\n  Rx.Enabled: 1\n  Rx.Filter: (empty)\n  Sampling.BufferLength: 10\n"
        "  Sampling.Interval: 1000000000\n  Tx.Enabled: 1\n  Tx.Filter: (empty)\n}\n";
    EXPECT_EQ(m->DescriptionGet(), expected);
    // A second description sends nothing more, because both answers are held after the first.
    EXPECT_EQ(m->DescriptionGet(), expected);
    // The journal shows the two asks in the description's key order, BufferLength before Interval.
    EXPECT_EQ(CommandsSince(s, mark), (std::vector<std::string>{"InterfaceMonitor.GetIntervalBufferLength [40]",
                                                                "InterfaceMonitor.GetIntervalDuration [40]"}));
}

// Each setter sends its command without waiting and holds the value, even
// one the server refuses; FilterSet is one command for both directions.
TEST_F(InterfaceMonitorTest, SettersSendAndHold) {
    InProcessServer& s = startWith({{"InterfaceMonitor.SetTxFilter", {ErrorReply("bad filter")}}});
    InterfaceMonitor* m = monitor(s);
    const std::size_t mark = s.journal().size();
    // FilterSet goes out as the single SetFilter command, not as an Rx and a Tx pair.
    m->FilterSet("udp");
    m->RxFilterSet("len > 100");
    m->TxFilterSet("tcp");  // refused by the server: held all the same
    m->RxEnabledSet(false);
    m->TxEnabledSet(true);
    // Negative and zero values are sent as given; nothing checks their range at the call.
    m->SamplingIntervalDurationSet(-5);
    m->SamplingBufferLengthSet(0);
    m->Start();
    m->Stop();
    m->ResultClear();
    // The setters do not wait, so the test waits for the last command before reading the journal.
    ASSERT_TRUE(s.waitJournal("InterfaceMonitor.ClearCounters"));
    EXPECT_EQ(CommandsSince(s, mark),
              (std::vector<std::string>{
                  "InterfaceMonitor.SetFilter [40] [udp]", "InterfaceMonitor.SetRxFilter [40] [len > 100]",
                  "InterfaceMonitor.SetTxFilter [40] [tcp]", "InterfaceMonitor.SetRxEnabled [40] [0]",
                  "InterfaceMonitor.SetTxEnabled [40] [1]", "InterfaceMonitor.SetIntervalDuration [40] [-5]",
                  "InterfaceMonitor.SetIntervalBufferLength [40] [0]", "InterfaceMonitor.Start [40]",
                  "InterfaceMonitor.Stop [40]", "InterfaceMonitor.ClearCounters [40]"}));
    EXPECT_EQ(m->RxFilterGet(), "len > 100");
    EXPECT_EQ(m->TxFilterGet(), "tcp");
    EXPECT_FALSE(m->RxEnabledGet());
    EXPECT_TRUE(m->TxEnabledGet());
    // From here the sampling getters answer from the values the setters held, with no new ask.
    const std::size_t after = s.journal().size();
    EXPECT_EQ(m->SamplingIntervalDurationGet(), -5);
    EXPECT_EQ(m->SamplingBufferLengthGet(), 0);
    EXPECT_EQ(CommandsSince(s, after), std::vector<std::string>{});
}

// A filter whose request would inflate past what the server accepts is
// refused at the call, though the setters do not wait: nothing is sent or
// held, and the connection goes on.
TEST_F(InterfaceMonitorTest, AFilterPastWhatTheServerInflatesIsRefusedAtTheCall) {
    InProcessServer& s = startWith({});
    InterfaceMonitor* m = monitor(s);
    // A small filter is set first and waited for, so the mark falls after its command.
    m->RxFilterSet("udp");
    ASSERT_TRUE(s.waitJournal("InterfaceMonitor.SetRxFilter"));
    const std::size_t mark = s.journal().size();
    // 100 << 20 is 104857600 bytes, a nine-digit size starting with 1048; the regex below accepts
    // any nine-digit length with that start.
    const std::string huge(std::size_t(100) << 20, 'a');
    // Both the shared setter and the Rx setter refuse the huge filter at the call.
    for (auto set : {&InterfaceMonitor::FilterSet, &InterfaceMonitor::RxFilterSet}) {
        const std::string raised = Raised([&] { (m->*set)(huge); });
        EXPECT_TRUE(std::regex_match(raised, std::regex("std: Message is too long: 1048[0-9]{5}"))) << raised;
    }
    EXPECT_TRUE(m->RxFilterGet() == "udp");  // not EXPECT_EQ: a failure would print 100 MiB
    // The connection still carries commands after the refusals, and only this one reaches the
    // journal.
    m->TxFilterSet("tcp");
    ASSERT_TRUE(s.waitJournal("InterfaceMonitor.SetTxFilter"));
    EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{"InterfaceMonitor.SetTxFilter [40] [tcp]"});
}

// A setter whose command the server does not offer raises and holds
// nothing; Start and ResultClear then leave the results as they are.
TEST_F(InterfaceMonitorTest, UnofferedCommandsRaiseAndChangeNothing) {
    // The one GetCounters reply serves the snapshot; the commands of three setters, Start and
    // ClearCounters are not offered.
    InProcessServer& s = startWith({{"InterfaceMonitor.GetCounters", {Reply(Reading(5, At(1, 2)), false)}}},
                                   {"InterfaceMonitor.SetRxFilter", "InterfaceMonitor.SetTxEnabled",
                                    "InterfaceMonitor.SetIntervalDuration", "InterfaceMonitor.Start",
                                    "InterfaceMonitor.ClearCounters"});
    InterfaceMonitor* m = monitor(s);
    // The snapshot is made before the failing calls, to show below that they leave it alone.
    InterfaceMonitorResultSnapshot* snapshot = m->ResultGet();
    const std::size_t mark = s.journal().size();
    const std::string unsupported = "UnsupportedFeature: Feature not supported by Kestrix server: InterfaceMonitor.";
    EXPECT_EQ(Raised([&] { m->RxFilterSet("udp"); }), unsupported + "SetRxFilter. Please update your server.");
    EXPECT_EQ(Raised([&] { m->TxEnabledSet(false); }), unsupported + "SetTxEnabled. Please update your server.");
    EXPECT_EQ(Raised([&] { m->SamplingIntervalDurationSet(7); }),
              unsupported + "SetIntervalDuration. Please update your server.");
    EXPECT_EQ(Raised([&] { m->Start(); }), unsupported + "Start. Please update your server.");
    EXPECT_EQ(Raised([&] { m->ResultClear(); }), unsupported + "ClearCounters. Please update your server.");
    // The refused calls send nothing.
    EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{});
    EXPECT_EQ(m->RxFilterGet(), "");
    EXPECT_TRUE(m->TxEnabledGet());
    // At(1, 2) put 2 under id 200, and the refused Start and ResultClear left it there.
    EXPECT_EQ(snapshot->RxPacketCountGet(), 2);
}

// A lost connection is not reported by the setters, which hold the value.
TEST_F(InterfaceMonitorTest, SettersOnALostConnectionHold) {
    InProcessServer& s = startWith({});
    InterfaceMonitor* m = monitor(s);
    s.stop();
    // Polls up to 500 times at 10 ms, about five seconds, for the client to see the server gone.
    for (int i = 0; i < 500 && connection_->getClient().isConnected(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(connection_->getClient().isConnected());
    // Neither setter raises, and both values are held.
    m->TxFilterSet("arp");
    m->SamplingBufferLengthSet(3);
    EXPECT_EQ(m->TxFilterGet(), "arp");
    EXPECT_EQ(m->SamplingBufferLengthGet(), 3);
}

// A sampling getter asks until one answer is held; the monitor and its
// history hold their own values.
TEST_F(InterfaceMonitorTest, SamplingSettingsAreAskedOnceAndHeldApart) {
    // The buffer length is asked three times in this test: an error first, then 12 for the
    // monitor, then 30 for its history.
    InProcessServer& s = startWith({{"InterfaceMonitor.GetIntervalBufferLength",
                                     {ErrorReply("not now"), Reply(wire::Int64(12)), Reply(wire::Int64(30))}},
                                    {"InterfaceMonitor.GetHistoryCounters", {Reply(HistoryReply(1, {}, {}), false)}},
                                    {"InterfaceMonitor.GetIntervalDuration", {Reply(wire::Int64(2000), false)}}});
    InterfaceMonitor* m = monitor(s);
    // A failed ask is raised as ConfigError and holds nothing, so the next call asks again.
    EXPECT_EQ(Raised([&] { m->SamplingBufferLengthGet(); }), "ConfigError: Invalid config: not now");
    EXPECT_EQ(m->SamplingBufferLengthGet(), 12);
    EXPECT_EQ(m->SamplingBufferLengthGet(), 12);
    // The third call answered from the held 12, so there were two asks in all.
    EXPECT_EQ(s.journal("InterfaceMonitor.GetIntervalBufferLength").size(), 2u);

    // Making the history reads the one scripted history reply.
    InterfaceMonitorResultHistory* history = m->ResultHistoryGet();
    // The history asks for its own buffer length and gets the third answer, 30.
    EXPECT_EQ(history->SamplingBufferLengthGet(), 30);
    history->SamplingIntervalDurationSet(500);
    // The history holds its own interval; the monitor still asks for its own and gets 2000.
    EXPECT_EQ(history->SamplingIntervalDurationGet(), 500);
    EXPECT_EQ(m->SamplingIntervalDurationGet(), 2000);
    m->SamplingBufferLengthSet(4);
    // The monitor's setter leaves the history's value alone.
    EXPECT_EQ(history->SamplingBufferLengthGet(), 30);
    // Three asks in all: none was added after the history's.
    EXPECT_EQ(s.journal("InterfaceMonitor.GetIntervalBufferLength").size(), 3u);
}

// ---- results -----------------------------------------------------------------

// The snapshot reads its counters from the last reply whole: a missing
// counter reads 0, frame sizes are the low 32 bits, the first of repeated
// ids wins; Clear empties it and Start and ResultClear clear it.
TEST_F(InterfaceMonitorTest, SnapshotCounters) {
    // big is 2^32 + 60, so its low 32 bits read 60; 4294967295 has all 32 bits set and reads as
    // -1.
    const long long big = 4294967296LL + 60;
    InProcessServer& s = startWith(
        {{"InterfaceMonitor.GetCounters",
          {Reply(Reading(77, Counters({100, 110, 200, 210, 240, 250, 240, 340, 350, 999},
                                      {5, 1000, 3, 640, 64, big, 1518, 4294967295LL, 9, 1}))),
           Reply(Reading(88, Counters({110, 210, 300}, {1000, 2048, 4})))}}});
    InterfaceMonitor* m = monitor(s);
    InterfaceMonitorResultSnapshot* snapshot = m->ResultGet();
    // ResultGet returns the one snapshot it made.
    EXPECT_EQ(m->ResultGet(), snapshot);
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 77);
    EXPECT_EQ(snapshot->TimestampGet(), 5);
    EXPECT_EQ(snapshot->IntervalDurationGet(), 1000);
    // Id 200 gives the received frame count 3 and id 210 the byte count 640; id 240 comes twice,
    // with 64 then 1518, and id 999 has no counter.
    EXPECT_EQ(snapshot->RxPacketCountGet(), 3);
    EXPECT_EQ(snapshot->RxByteCountGet(), 640);
    // The first of the repeated 240 wins, so this is 64, not 1518.
    EXPECT_EQ(snapshot->RxFramesizeMinimumGet(), 64);
    EXPECT_EQ(snapshot->RxFramesizeMaximumGet(), 60);
    EXPECT_EQ(snapshot->TxFramesizeMinimumGet(), -1);
    EXPECT_EQ(snapshot->TxFramesizeMaximumGet(), 9);
    // No id in the first reply gives the transmitted frames, so they read 0.
    EXPECT_EQ(snapshot->TxPacketCountGet(), 0);
    // The description refreshes with the second reply, which replaces every value: 1000 under 110
    // shows as 1.00us, 2048 under 210 as 2.00 KiB, 4 under 300 as TxPacketCount, and the received
    // frames drop from 3 to 0.
    EXPECT_EQ(snapshot->DescriptionGet(),
              "InterfaceMonitorResultSnapshot: {\n  IntervalDuration: 1.00us\n  Refresh.Timestamp: 88.00ns\n"
              "  RxByteCount: 2.00 KiB\n  RxFramesizeMaximum: 0\n  RxFramesizeMinimum: 0\n  RxPacketCount: 0\n"
              "  RxTimestampFirst: 0.00ns\n  RxTimestampLast: 0.00ns\n  Timestamp: 0.00ns\n  TxByteCount: 0 B\n"
              "  TxFramesizeMaximum: 0\n  TxFramesizeMinimum: 0\n  TxPacketCount: 4\n  TxTimestampFirst: 0.00ns\n"
              "  TxTimestampLast: 0.00ns\n}\n");
    // Clear zeroes the values, including the refresh timestamp.
    snapshot->Clear();
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 0);
    EXPECT_EQ(snapshot->TxPacketCountGet(), 0);
}

// The history appends every sample received, cumulative and interval, in
// arrival order, repeated ones too; lookups by index, time and latest; the
// samples die with Clear, Start, ResultClear and the monitor's removal.
TEST_F(InterfaceMonitorTest, HistoryAppendsEverything) {
    InProcessServer& s = startWith(
        {{"InterfaceMonitor.GetHistoryCounters",
          {Reply(HistoryReply(10, {At(100, 1), At(200, 2)}, {At(100, 1)})),
           Reply(HistoryReply(20, {At(200, 7)}, {At(200, 3), At(100, 9)})), Reply(HistoryReply(30, {}, {})),
           Reply(HistoryReply(40, {At(300, 1)}, {At(300, 1)}), false)}},
         {"InterfaceMonitor.GetIntervalDuration", {Reply(wire::Int64(3000))}},
         {"InterfaceMonitor.GetIntervalBufferLength", {Reply(wire::Int64(8))}}});
    InterfaceMonitor* m = monitor(s);
    // Making the history reads the first reply: two interval samples, one cumulative sample and
    // refresh 10.
    InterfaceMonitorResultHistory* history = m->ResultHistoryGet();
    EXPECT_EQ(m->ResultHistoryGet(), history);
    EXPECT_EQ(history->IntervalLengthGet(), 2u);
    EXPECT_EQ(history->CumulativeLengthGet(), 1u);
    EXPECT_EQ(history->RefreshTimestampGet(), 10);
    history->Refresh();
    // The second reply appends; the third holds no samples but still moves the refresh timestamp
    // to 30.
    history->Refresh();
    EXPECT_EQ(history->RefreshTimestampGet(), 30);
    // Pairs each sample's time stamp with its received frames, the two values At sets.
    auto packets = [](const std::vector<InterfaceMonitorResultData*>& samples) {
        std::vector<std::pair<long long, long long>> out;
        for (const InterfaceMonitorResultData* sample : samples) out.emplace_back(sample->TimestampGet(), sample->RxPacketCountGet());
        return out;
    };
    // Samples are appended as they arrive, so time 200 appears twice.
    EXPECT_EQ(packets(history->IntervalGet()), (std::vector<std::pair<long long, long long>>{{100, 1}, {200, 2}, {200, 7}}));
    // Cumulative samples keep their arrival order, so time 100 comes again after 200.
    EXPECT_EQ(packets(history->CumulativeGet()),
              (std::vector<std::pair<long long, long long>>{{100, 1}, {200, 3}, {100, 9}}));
    // With two samples at time 200, the lookup returns the first, index 1.
    EXPECT_EQ(history->IntervalGetByTime(200), history->IntervalGetByIndex(1));
    // Latest is the last appended sample, index 2.
    EXPECT_EQ(history->IntervalLatestGet(), history->IntervalGetByIndex(2));
    EXPECT_EQ(history->CumulativeLatestGet(), history->CumulativeGetByIndex(2));
    EXPECT_EQ(history->CumulativeGetByTime(100), history->CumulativeGetByIndex(0));
    const std::string outOfRange = "ConfigError: Value outside of allowed range";
    EXPECT_EQ(Raised([&] { history->IntervalGetByIndex(3); }), outOfRange);
    // A time with no sample is refused, not matched to a nearby one.
    EXPECT_EQ(Raised([&] { history->IntervalGetByTime(201); }), outOfRange);
    // The description refreshes and reads the fourth reply: refresh 40, plus one more sample at
    // time 300 in each list.
    EXPECT_EQ(history->DescriptionGet(),
              "InterfaceMonitorResultHistory: {\n  Refresh.Timestamp: 40\n  Sampling.BufferLength: 8\n"
              "  Sampling.Interval: 3000\n}\n");

    proxy::Proxy<InterfaceMonitorResultData> held(history->IntervalGetByIndex(0));
    // Clear destroys the samples, so a proxy to one goes empty.
    history->Clear();
    EXPECT_FALSE(held);
    EXPECT_EQ(history->IntervalLengthGet(), 0u);
    // Unlike the snapshot's Clear, the history's Clear keeps its refresh timestamp.
    EXPECT_EQ(history->RefreshTimestampGet(), 40);
    // On an empty list, Latest raises the range error.
    EXPECT_EQ(Raised([&] { history->CumulativeLatestGet(); }), outOfRange);
    // Each pass refreshes to get a sample, then calls Start or ResultClear, which destroys it.
    for (auto clear : {&InterfaceMonitor::Start, &InterfaceMonitor::ResultClear}) {
        history->Refresh();
        proxy::Proxy<InterfaceMonitorResultData> sample(history->CumulativeGetByIndex(0));
        (m->*clear)();
        EXPECT_FALSE(sample);
    }
    history->Refresh();
    proxy::Proxy<InterfaceMonitorResultData> last(history->CumulativeGetByIndex(0));
    proxy::Proxy<InterfaceMonitorResultHistory> heldHistory(history);
    const std::size_t mark = s.journal().size();
    // Removing the monitor destroys its history and samples, and the journal shows no command for
    // the removal.
    connection_->InterfaceMonitorDestroy(*m);
    EXPECT_FALSE(last || heldHistory);
    EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{});
}

// One reply adds at most API::kMaxSamplesPerReply samples to each list,
// the newest, with a WARNING line naming what was left out.
TEST_F(InterfaceMonitorTest, OneHistoryReplyAddsABoundedNumberOfSamples) {
    // Three samples more than one reply may add.
    const long long received = static_cast<long long>(API::kMaxSamplesPerReply) + 3;
    std::vector<RecursiveAttribute> interval;
    // Interval samples with time stamps 1 to received, oldest first.
    for (long long t = 1; t <= received; ++t) interval.push_back(At(t, t));
    InProcessServer& s = startWith({{"InterfaceMonitor.GetHistoryCounters",
                                     {Reply(HistoryReply(10, std::move(interval), {At(5, 1), At(6, 2)}))}}});
    omtest::LogCapture log(Orvanta::Logging::WARNING);
    InterfaceMonitorResultHistory* history = monitor(s)->ResultHistoryGet();
    EXPECT_EQ(history->IntervalLengthGet(), API::kMaxSamplesPerReply);
    // With N as the limit and N + 3 received, the oldest three are dropped and the kept samples
    // run from time 4 to N + 3.
    EXPECT_EQ(history->IntervalGetByIndex(0)->TimestampGet(), 4);
    EXPECT_EQ(history->IntervalGetByIndex(API::kMaxSamplesPerReply - 1)->TimestampGet(), received);
    // The two cumulative samples are under the limit, so they are kept whole with no warning of
    // their own.
    EXPECT_EQ(history->CumulativeLengthGet(), 2u);
    EXPECT_EQ(omtest::Warnings(log), std::vector<std::string>{"InterfaceMonitorResultHistory: one reply held " +
                                                              std::to_string(received) +
                                                              " interval samples; the newest " +
                                                              std::to_string(API::kMaxSamplesPerReply) + " are kept"});
}

// ---- records -----------------------------------------------------------------

TEST(InterfaceMonitorRecords, CounterIdTexts) {
    // Known ids map to their names; unknown ones, including negative ones, read as CounterId(n).
    const std::vector<std::pair<int, std::string>> rows = {
        {100, "Timestamp"}, {110, "IntervalDuration"}, {250, "RxFramesizeMaximum"}, {350, "TxFramesizeMaximum"},
        {999, "CounterId(999)"}, {-4, "CounterId(-4)"}};
    for (const auto& row : rows) {
        EXPECT_EQ(MonitorWire::ConvertCounterId(static_cast<MonitorWire::CounterId>(row.first)), row.second);
    }
}

// Short records keep their defaults, a history's list ends before a map
// without values, a map of unequal lists or a node of the wrong kind fails.
TEST(InterfaceMonitorRecords, Decoding) {
    // map holds two counters; idsOnly is a counter map with an id list and no value list.
    const RecursiveAttribute map = Counters({200, 210}, {5, 640});
    const RecursiveAttribute idsOnly = wire::List({RecursiveAttribute(std::vector<int>{200})});
    struct Row {
        const char* label;
        RecursiveAttribute node;
        bool history;
        std::string error;  // "" when it decodes
        std::string decoded;  // "<time> i<sizes of interval maps> c<sizes of cumulative maps>"
    };
    // decoded writes each map's key count one after another, so "i2" is a single map of two keys:
    // the history list stops at idsOnly and drops the whole map after it.
    const std::vector<Row> rows = {
        {"reading", Reading(3, map), false, "", "3 c2"},
        {"reading without counters", wire::List({wire::Int64(3)}), false, "", "3 c0"},
        {"empty reading", wire::List({}), false, "", "0 c0"},
        {"reading with ids only", Reading(3, idsOnly), false, "", "3 c0"},
        {"ids as INT64", Reading(3, wire::List({wire::Int64(200), RecursiveAttribute(std::vector<long long>{1})})), false,
         "bad_cast", ""},
        {"unequal lists", Reading(3, Counters({200, 210}, {5})), false, "Counter map holds 2 ids and 1 values", ""},
        {"history of two elements", wire::List({wire::Int64(4), wire::List({map})}), true, "", "4 i2 c"},
        {"history whose second map has no values", HistoryReply(4, {map, idsOnly, map}, {map}), true, "", "4 i2 c2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::string decoded;
        std::string error;
        try {
            if (row.history) {
                const MonitorWire::History h = Orvanta::RPC::Extract<MonitorWire::History>(row.node);
                decoded = std::to_string(h.refreshTimestamp) + " i";
                for (const auto& m : h.interval) decoded += std::to_string(m.keys().size());
                decoded += " c";
                for (const auto& m : h.cumulative) decoded += std::to_string(m.keys().size());
            } else {
                const MonitorWire::InterfaceMonitorResult r =
                    Orvanta::RPC::Extract<MonitorWire::InterfaceMonitorResult>(row.node);
                decoded = std::to_string(r.refreshTimestamp) + " c" + std::to_string(r.counters.keys().size());
            }
        } catch (const std::bad_cast&) {
            error = "bad_cast";
        } catch (const std::exception& e) {
            error = e.what();
        }
        // Both are compared, so a row that should fail must also leave decoded empty.
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(decoded, row.decoded);
    }
}

}  // namespace
