// The monitor area's object kind: an interface monitor, which belongs to a
// logical interface and leaves the store with it. The counting rules are
// told in MonitorCommands.cpp. Loop thread only.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "areas/trigger/FrameTally.h"
#include "core/ObjectStore.h"
#include "core/ServerState.h"

namespace kestrix {
namespace testserver {


struct MonitorCounts {
    FrameTally rx;
    FrameTally tx;
};

// One closed window: its own counts and those since the period began.
struct MonitorSample {
    long long start;
    long long duration;
    MonitorCounts interval;
    MonitorCounts cumulative;
};

class InterfaceMonitor : public Object {
public:
    static constexpr const char* kKind = "InterfaceMonitor";
    const char* kind() const override { return kKind; }

    bool rxEnabled = true;
    bool txEnabled = true;
    std::string rxFilter;
    std::string txFilter;
    long long intervalDuration = 1000000000LL;
    long long bufferLength = 10;

    bool running() const { return running_; }
    long long periodStart() const { return periodStart_; }
    const MonitorCounts& period() const { return period_; }

    // Counts what reached or left the interface up to `now` while running,
    // under the settings in force: call it before changing them.
    void takeIn(const ServerState& state, long long now);

    // Each takes in up to `now` first where it keeps anything.
    void start(long long now);
    void stop(const ServerState& state, long long now);
    void clear(long long now);
    void setIntervalDuration(const ServerState& state, long long duration, long long now);
    void setBufferLength(const ServerState& state, long long length, long long now);

    // The windows closed since the last call, oldest first; forgets them.
    std::vector<MonitorSample> handOut();

private:
    // Closes the windows that end at or before `at`.
    void closeWindowsUpTo(long long at);
    void keepBufferLength();

    bool running_ = false;
    long long periodStart_ = 0;  // last start or clear; 0 before either
    long long takenUpTo_ = 0;    // frames sent before this are counted or passed
    MonitorCounts period_;       // since periodStart_
    long long windowStart_ = 0;
    long long windowDuration_ = 0;
    MonitorCounts window_;  // the open window's
    std::deque<MonitorSample> closed_;
};

}  // namespace testserver
}  // namespace kestrix
