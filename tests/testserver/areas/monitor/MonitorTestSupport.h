// Shared by the monitor area's tests: monitors and streams made over the
// wire, and the counter maps expected of known frames.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "areas/stream/StreamObjects.h"
#include "core/Inventory.h"
#include "core/Wire.h"
#include "core/WireCallSupport.h"

namespace kestrix {
namespace testserver {

constexpr long long kMonitorMs = 1000000;

// A frame a stream sent: when, and its size.
struct SentSized {
    long long at;
    long long size;
};

// `count` frames `gap` ns apart from `t0` on, of the sizes in turn.
inline std::vector<SentSized> SentRun(long long t0, long long count, long long gap, const std::vector<long long>& sizes) {
    std::vector<SentSized> run;
    for (long long k = 0; k < count; ++k) run.push_back({t0 + k * gap, sizes[static_cast<std::size_t>(k) % sizes.size()]});
    return run;
}

// Those of `frames` sent in [from, to).
inline std::vector<SentSized> SentWithin(const std::vector<SentSized>& frames, long long from, long long to) {
    std::vector<SentSized> within;
    for (const SentSized& frame : frames) {
        if (frame.at >= from && frame.at < to) within.push_back(frame);
    }
    return within;
}

// The counter map of a monitor that counted `rx` and `tx`.
inline ReplyCounters ExpectedMonitorMap(long long stamp, long long duration, const std::vector<SentSized>& rx,
                                        const std::vector<SentSized>& tx) {
    ReplyCounters map{{100, stamp}, {110, duration}};
    const auto direction = [&map](int base, const std::vector<SentSized>& frames) {
        long long bytes = 0;
        for (const SentSized& frame : frames) bytes += frame.size;
        map[base] = static_cast<long long>(frames.size());
        map[base + 10] = bytes;
        if (frames.empty()) return;
        map[base + 20] = frames.front().at;
        map[base + 30] = frames.back().at;
        map[base + 40] = frames.front().size;
        map[base + 50] = frames.front().size;
        for (const SentSized& frame : frames) {
            map[base + 40] = std::min(map[base + 40], frame.size);
            map[base + 50] = std::max(map[base + 50], frame.size);
        }
    };
    direction(200, rx);
    direction(300, tx);
    return map;
}

// The first logical interfaces of the default inventory, a port on each of
// the first two, and wire calls on monitors and streams.
class MonitorTest : public WireCallTest {
protected:
    void SetUp() override {
        WireCallTest::SetUp();
        interfaces_ = server().onLoop([this] {
            std::vector<RecursiveAttribute> ids;
            for (const auto& interface : server().server().state().objects.all<Interface>()) {
                ids.push_back(wire::Id(interface->id()));
            }
            return ids;
        });
        ASSERT_GE(interfaces_.size(), 3u);
        ports_ = {ok("Port.Create", {interfaces_[0], wire::Text("a@h")}),
                  ok("Port.Create", {interfaces_[1], wire::Text("b@h")})};
    }

    RecursiveAttribute monitor(const RecursiveAttribute& interface) { return ok("InterfaceMonitor.Create", {interface}); }

    // A stream on `port` of `count` frames `gap` ns apart, of the sizes in
    // turn, each frame's first byte 'a', 'b', ...; not started.
    RecursiveAttribute stream(const RecursiveAttribute& port, const std::vector<long long>& sizes, long long count,
                              long long gap) {
        const RecursiveAttribute made = ok("Stream.Create", {port});
        ok("Stream.SetNumberOfFrames", {made, wire::Int64(count)});
        ok("Stream.SetInterFrameGap", {made, wire::Int64(gap)});
        char tag = 'a';
        for (long long size : sizes) {
            const RecursiveAttribute frame = ok("Frame.Create", {made});
            ok("Frame.SetBytes", {frame, wire::Text(std::string(static_cast<std::size_t>(size), tag++))});
        }
        return made;
    }
    // Starts the stream; when its frame 0 leaves.
    long long startStream(const RecursiveAttribute& id) {
        ok("Stream.Start", {id});
        return server().onLoop([&] {
            return server().server().state().objects.get<Stream>(RemoteId(RPC::Extract<long long>(id)))->frameTime(0);
        });
    }

    // GetCounters: the reply's time and map.
    std::pair<long long, ReplyCounters> counters(const RecursiveAttribute& id) {
        const RecursiveAttribute reply = ok("InterfaceMonitor.GetCounters", {id});
        const auto& parts = reply.checkedElements<RecursiveAttribute>();
        EXPECT_EQ(parts.size(), 2u);
        return {RPC::Extract<long long>(parts.at(0)), ToCounters(parts.at(1))};
    }
    // Polls the counters (bounded, a few seconds) until `id` (a counter id)
    // reaches `count`.
    ReplyCounters awaitAtLeast(const RecursiveAttribute& monitor, int id, long long count) {
        ReplyCounters got = counters(monitor).second;
        for (int poll = 0; poll < 3000 && got[id] < count; ++poll) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            got = counters(monitor).second;
        }
        EXPECT_GE(got[id], count);
        return got;
    }
    // The same, where it must stop at `count`.
    ReplyCounters awaitCount(const RecursiveAttribute& monitor, int id, long long count) {
        const ReplyCounters got = awaitAtLeast(monitor, id, count);
        EXPECT_EQ(got.at(id), count);
        return got;
    }
    ReplyHistory history(const RecursiveAttribute& id) { return ToHistory(ok("InterfaceMonitor.GetHistoryCounters", {id})); }

    std::vector<RecursiveAttribute> interfaces_;
    std::vector<RecursiveAttribute> ports_;
};

}  // namespace testserver
}  // namespace kestrix
