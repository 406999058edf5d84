// Interface monitors against the simulated server's own counting: the
// counters follow the frames the interface's ports send and receive,
// under switches and filters; refreshes replace the snapshot's counters
// and append the history's samples, singly or batched.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "api/monitor/InterfaceMonitor.h"
#include "api/monitor/InterfaceMonitorResultData.h"
#include "api/monitor/InterfaceMonitorResultHistory.h"
#include "api/monitor/InterfaceMonitorResultSnapshot.h"
#include "api/port/KestrixPort.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixServer.h"
#include "api/stream/Frame.h"
#include "api/stream/Stream.h"
#include "support/ServerTestSupport.h"

namespace {

using namespace srvtest;
using API::InterfaceMonitor;
using API::InterfaceMonitorResultData;
using API::InterfaceMonitorResultHistory;
using API::InterfaceMonitorResultSnapshot;
using API::KestrixPort;

class InterfaceMonitorTrafficTest : public ConnectionTest {
protected:
    // `count` frames of 60 bytes (all 0x11) and 100 bytes (all 0x22) in
    // turn, sent at once from `port`.
    static void Send(KestrixPort& port, long long count) {
        API::Stream* stream = port.TxStreamAdd();
        stream->FrameAdd()->BytesSet(std::string(120, '1'));
        stream->FrameAdd()->BytesSet(std::string(200, '2'));
        stream->NumberOfFramesSet(count);
        stream->InterFrameGapSet(0);
        stream->Start();
    }
};

// What a monitor counts on the sending interface and on another one, under
// its switches and filters; a refresh replaces the counters whole.
TEST_F(InterfaceMonitorTrafficTest, CountersFollowTheInterfacesTraffic) {
    API::KestrixServer* srv = connect(server());
    KestrixPort* sender = srv->PortCreate("trunk-1-1");
    srv->PortCreate("trunk-1-2");
    InterfaceMonitor* own = srv->InterfaceMonitorCreate("trunk-1-1");
    InterfaceMonitor* other = srv->InterfaceMonitorCreate("trunk-1-2");
    InterfaceMonitor* filtered = srv->InterfaceMonitorCreate("trunk-1-1");
    filtered->RxEnabledSet(false);
    filtered->TxFilterSet("len == 100");
    for (InterfaceMonitor* m : {own, other, filtered}) m->Start();
    InterfaceMonitorResultSnapshot* before = own->ResultGet();
    EXPECT_EQ(before->TxPacketCountGet(), 0);
    Send(*sender, 10);

    struct Row {
        const char* label;
        InterfaceMonitor* monitor;
        long long rxPackets, rxBytes, txPackets, txBytes;
        int txSmallest, txLargest;
    };
    for (const Row& row : {Row{"own", own, 10, 800, 10, 800, 60, 100}, Row{"other", other, 10, 800, 0, 0, 0, 0},
                           Row{"filtered", filtered, 0, 0, 5, 500, 100, 100}}) {
        SCOPED_TRACE(row.label);
        InterfaceMonitorResultSnapshot* snapshot = row.monitor->ResultGet();
        snapshot->Refresh();
        EXPECT_EQ(snapshot->RxPacketCountGet(), row.rxPackets);
        EXPECT_EQ(snapshot->RxByteCountGet(), row.rxBytes);
        EXPECT_EQ(snapshot->TxPacketCountGet(), row.txPackets);
        EXPECT_EQ(snapshot->TxByteCountGet(), row.txBytes);
        EXPECT_EQ(snapshot->TxFramesizeMinimumGet(), row.txSmallest);
        EXPECT_EQ(snapshot->TxFramesizeMaximumGet(), row.txLargest);
        EXPECT_GT(snapshot->RefreshTimestampGet(), 0);
    }
    own->ResultClear();
    own->ResultGet()->Refresh();
    EXPECT_EQ(own->ResultGet()->TxPacketCountGet(), 0);
}

// A history over 20 ms windows: each refresh appends the windows closed
// since the last, in pairs of an interval and a cumulative sample stamped
// alike; the newest cumulative sample holds every frame.
TEST_F(InterfaceMonitorTrafficTest, HistoryAppendsClosedWindows) {
    API::KestrixServer* srv = connect(server());
    KestrixPort* sender = srv->PortCreate("trunk-1-1");
    InterfaceMonitor* m = srv->InterfaceMonitorCreate("trunk-1-1");
    m->SamplingIntervalDurationSet(20000000);
    EXPECT_EQ(m->SamplingIntervalDurationGet(), 20000000);
    InterfaceMonitorResultHistory* history = m->ResultHistoryGet();
    m->Start();
    Send(*sender, 4);
    std::size_t seen = 0;
    for (int i = 0; i < 200 && history->CumulativeLengthGet() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        history->Refresh();
        ASSERT_GE(history->CumulativeLengthGet(), seen);
        seen = history->CumulativeLengthGet();
    }
    ASSERT_GE(history->CumulativeLengthGet(), 3u);
    ASSERT_EQ(history->IntervalLengthGet(), history->CumulativeLengthGet());
    const std::vector<InterfaceMonitorResultData*> intervals = history->IntervalGet();
    const std::vector<InterfaceMonitorResultData*> cumulative = history->CumulativeGet();
    long long sent = 0;
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        EXPECT_EQ(intervals[i]->TimestampGet(), cumulative[i]->TimestampGet()) << i;
        EXPECT_EQ(intervals[i]->IntervalDurationGet(), 20000000) << i;
        if (i > 0) {
            EXPECT_EQ(intervals[i]->TimestampGet(), intervals[i - 1]->TimestampGet() + 20000000) << i;
        }
        sent += intervals[i]->TxPacketCountGet();
        EXPECT_EQ(cumulative[i]->TxPacketCountGet(), sent) << i;
    }
    EXPECT_EQ(sent, 4);
    EXPECT_EQ(history->CumulativeLatestGet(), cumulative.back());
    EXPECT_EQ(history->IntervalLatestGet(), intervals.back());
    EXPECT_EQ(history->IntervalGetByTime(intervals[1]->TimestampGet()), intervals[1]);
}

// Snapshots and histories of many monitors: one batched request per server
// that offers it, one single request per result on one that does not.
TEST_F(InterfaceMonitorTrafficTest, BatchedRefresh) {
    auto monitorOf = [](KestrixPort& port, long long& id) {
        InterfaceMonitor* m = port.GetKestrixInterface()->InterfaceMonitorCreate();
        id = m->getRemoteId().asInt64();
        return m;
    };
    expectBatchedRefresh({
        {"InterfaceMonitor.GetCounters",
         [&](KestrixPort& port, long long& id) -> API::AbstractRefreshableResult* {
             return monitorOf(port, id)->ResultGet();
         }},
        {"InterfaceMonitor.GetHistoryCounters",
         [&](KestrixPort& port, long long& id) -> API::AbstractRefreshableResult* {
             return monitorOf(port, id)->ResultHistoryGet();
         }},
    });
}

}  // namespace
