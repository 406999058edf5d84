// The simulated server's interface-monitor samples: windows back to back
// from the start, each handed out once, the buffer length, and what a
// clear, a stop and a new interval duration do to them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "areas/monitor/MonitorTestSupport.h"

namespace kestrix {
namespace testserver {
namespace {

constexpr long long kWindow = 20 * kMonitorMs;

class MonitorHistory : public MonitorTest {
protected:
    // A started monitor on the first interface with these settings; the
    // start of its period.
    long long started(const RecursiveAttribute& m, long long interval, long long bufferLength) {
        ok("InterfaceMonitor.SetIntervalDuration", {m, wire::Int64(interval)});
        ok("InterfaceMonitor.SetIntervalBufferLength", {m, wire::Int64(bufferLength)});
        ok("InterfaceMonitor.Start", {m});
        return counters(m).second.at(100);
    }
    static void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // The samples of windows from..to-1 of `duration` from `since` on, of a
    // period from `since` in which `frames` were sent and received.
    static ReplyHistory Expected(long long time, long long since, long long duration, long long from, long long to,
                                 const std::vector<SentSized>& frames = {}) {
        ReplyHistory expected{time, {}, {}};
        for (long long k = from; k < to; ++k) {
            const long long start = since + k * duration;
            const std::vector<SentSized> own = SentWithin(frames, start, start + duration);
            const std::vector<SentSized> all = SentWithin(frames, since, start + duration);
            expected.interval.push_back(ExpectedMonitorMap(start, duration, own, own));
            expected.cumulative.push_back(ExpectedMonitorMap(start, duration, all, all));
        }
        return expected;
    }
    // How many windows of `duration` from `since` on closed by `time`.
    static long long Closed(long long since, long long duration, long long time) { return (time - since) / duration; }
};

void ExpectSameHistory(const ReplyHistory& got, const ReplyHistory& expected) {
    EXPECT_EQ(got.time, expected.time);
    EXPECT_EQ(got.interval, expected.interval);
    EXPECT_EQ(got.cumulative, expected.cumulative);
}

// Every closed window is handed out once, in order, with its own frames
// and those since the start; a request right after the last gets only
// what closed in between.
TEST_F(MonitorHistory, EachClosedWindowIsHandedOutOnce) {
    const RecursiveAttribute m = monitor(interfaces_[0]);
    EXPECT_EQ(history(m).interval.size(), 0u);  // not started
    const long long since = started(m, kWindow, 100);
    const long long t0 = startStream(stream(ports_[0], {60, 100}, 50, kMonitorMs));
    const std::vector<SentSized> frames = SentRun(t0, 50, kMonitorMs, {60, 100});
    sleepMs(90);

    const ReplyHistory first = history(m);
    const long long n1 = Closed(since, kWindow, first.time);
    ASSERT_GE(n1, 4);
    ExpectSameHistory(first, Expected(first.time, since, kWindow, 0, n1, frames));
    sleepMs(50);
    const ReplyHistory second = history(m);
    const long long n2 = Closed(since, kWindow, second.time);
    ASSERT_GE(n2, n1 + 2);
    ExpectSameHistory(second, Expected(second.time, since, kWindow, n1, n2, frames));
    const ReplyHistory third = history(m);
    ExpectSameHistory(third, Expected(third.time, since, kWindow, n2, Closed(since, kWindow, third.time), frames));
}

// Only the newest buffer-length samples are kept, also when the length
// shrinks over samples not handed out yet.
TEST_F(MonitorHistory, TheBufferKeepsTheNewest) {
    const RecursiveAttribute m = monitor(interfaces_[0]);
    const long long since = started(m, kWindow, 3);
    sleepMs(150);
    const ReplyHistory kept = history(m);
    const long long n = Closed(since, kWindow, kept.time);
    ASSERT_GE(n, 7);
    ExpectSameHistory(kept, Expected(kept.time, since, kWindow, n - 3, n));

    sleepMs(70);
    ok("InterfaceMonitor.SetIntervalBufferLength", {m, wire::Int64(1)});
    const ReplyHistory one = history(m);
    const long long newest = Closed(since, kWindow, one.time);
    ASSERT_GE(newest, n + 3);
    ExpectSameHistory(one, Expected(one.time, since, kWindow, newest - 1, newest));
}

// A clear drops the samples and opens windows at its time; a new interval
// duration keeps the samples closed and opens windows of the new duration
// at its time; a stop keeps what closed and closes nothing more.
TEST_F(MonitorHistory, ClearNewDurationAndStop) {
    const RecursiveAttribute m = monitor(interfaces_[0]);
    started(m, kWindow, 100);
    sleepMs(50);
    ok("InterfaceMonitor.ClearCounters", {m});
    const long long cleared = counters(m).second.at(100);
    sleepMs(50);
    ok("InterfaceMonitor.SetIntervalDuration", {m, wire::Int64(2 * kWindow)});
    sleepMs(130);

    const ReplyHistory mixed = history(m);
    long long shorter = 0;  // the windows closed before the new duration
    while (shorter < static_cast<long long>(mixed.interval.size()) &&
           mixed.interval[static_cast<std::size_t>(shorter)].at(110) == kWindow) {
        ++shorter;
    }
    ASSERT_GE(shorter, 2);
    ASSERT_GE(static_cast<long long>(mixed.interval.size()), shorter + 3);  // 130 ms of 40 ms windows
    const long long reopened = mixed.interval.at(static_cast<std::size_t>(shorter)).at(100);
    EXPECT_GE(reopened, cleared + shorter * kWindow);
    EXPECT_LT(reopened, cleared + (shorter + 1) * kWindow);
    ReplyHistory expected = Expected(mixed.time, cleared, kWindow, 0, shorter);
    const ReplyHistory after = Expected(mixed.time, reopened, 2 * kWindow, 0, Closed(reopened, 2 * kWindow, mixed.time));
    expected.interval.insert(expected.interval.end(), after.interval.begin(), after.interval.end());
    expected.cumulative.insert(expected.cumulative.end(), after.cumulative.begin(), after.cumulative.end());
    ExpectSameHistory(mixed, expected);
    EXPECT_EQ(ok("InterfaceMonitor.GetIntervalDuration", {m}), wire::Int64(2 * kWindow));
    EXPECT_EQ(counters(m).second.at(110), 2 * kWindow);

    sleepMs(90);
    const long long beforeStop = counters(m).first;
    ok("InterfaceMonitor.Stop", {m});
    const long long afterStop = counters(m).first;
    sleepMs(90);
    const ReplyHistory last = history(m);
    const long long seen = Closed(reopened, 2 * kWindow, mixed.time);
    const long long closed = seen + static_cast<long long>(last.interval.size());
    EXPECT_GE(closed, Closed(reopened, 2 * kWindow, beforeStop));
    EXPECT_LE(closed, Closed(reopened, 2 * kWindow, afterStop));
    ASSERT_LT(closed, Closed(reopened, 2 * kWindow, last.time));
    ExpectSameHistory(last, Expected(last.time, reopened, 2 * kWindow, seen, closed));
    EXPECT_EQ(history(m).interval.size(), 0u);
}

// The batch hands each monitor its own samples at one time; an id named
// twice gets nothing the second time, and the single request goes on from
// where the batch left.
TEST_F(MonitorHistory, BatchedHistoriesHandOutAsSingleOnes) {
    const RecursiveAttribute a = monitor(interfaces_[0]);
    const RecursiveAttribute b = monitor(interfaces_[1]);
    const long long sinceA = started(a, kWindow, 100);
    const long long sinceB = started(b, 2 * kWindow, 100);
    sleepMs(100);

    const RemoteId idA(RPC::Extract<long long>(a));
    const RemoteId idB(RPC::Extract<long long>(b));
    const RecursiveAttribute batch = ok("InterfaceMonitor.GetHistoryCounters/Batch", {wire::IdList({idA, idB, idA})});
    const auto& entries = batch.checkedElements<RecursiveAttribute>();
    ASSERT_EQ(entries.size(), 3u);
    const ReplyHistory ofA = ToHistory(entries[0]);
    const long long time = ofA.time;
    const long long nA = Closed(sinceA, kWindow, time);
    ASSERT_GE(nA, 4);
    ExpectSameHistory(ofA, Expected(time, sinceA, kWindow, 0, nA));
    ExpectSameHistory(ToHistory(entries[1]), Expected(time, sinceB, 2 * kWindow, 0, Closed(sinceB, 2 * kWindow, time)));
    ExpectSameHistory(ToHistory(entries[2]), Expected(time, sinceA, kWindow, 0, 0));

    sleepMs(50);
    const ReplyHistory next = history(a);
    ExpectSameHistory(next, Expected(next.time, sinceA, kWindow, nA, Closed(sinceA, kWindow, next.time)));
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
