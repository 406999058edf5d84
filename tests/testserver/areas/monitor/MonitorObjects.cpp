/*
 * Counts frames sent on the server's ports into a whole period and a current window, taking them
 * in only when asked. takeIn reads the frames sent between the last take-in and now, closes
 * windows in time order, and moves each closed window with the period counts into a buffer capped
 * at bufferLength, which handOut drains. start and clear restart the period at their time. stop
 * and both setters take in first, so frames sent before a change count under the old settings.
 */
#include "areas/monitor/MonitorObjects.h"

#include <algorithm>
#include <memory>
#include <set>

#include "areas/port/PortObjects.h"
#include "areas/stream/SentFrames.h"
#include "areas/stream/StreamObjects.h"
#include "areas/trigger/FrameFilter.h"

namespace kestrix {
namespace testserver {

namespace {

// One frame as the monitor sees it: which directions count it.
struct MonitoredFrame {
    long long at;
    long long size;
    bool rx;
    bool tx;
};

}  // namespace

void InterfaceMonitor::takeIn(const ServerState& state, long long now) {
    // A stopped monitor, or a second call at the same time, counts nothing.
    if (!running_ || now <= takenUpTo_) return;
    std::set<Orvanta::RPC::RemoteId> ports;  // the interface's
    for (const auto& port : state.objects.all<Port>()) {
        if (port->interface == owner()) ports.insert(port->id());
    }
    const FrameFilter rxMatching = ParseFilter(rxFilter);
    const FrameFilter txMatching = ParseFilter(txFilter);
    std::vector<MonitoredFrame> frames;
    ForEachSentFrame(state, takenUpTo_, now, [&](const SentFrame& sent) {
        // A frame from any port is received by every interface holding a port, this one's own
        // frames included; only frames from this interface's ports count as sent.
        const bool rx = rxEnabled && !ports.empty() && rxMatching.matches(sent.frame->bytes);
        const bool tx = txEnabled && ports.count(sent.port) != 0 && txMatching.matches(sent.frame->bytes);
        if (rx || tx) frames.push_back({sent.sentAt, static_cast<long long>(sent.frame->bytes.size()), rx, tx});
    });
    // Sorting by send time closes windows in order and puts each frame in its own window; stable
    // keeps equal times in the order read.
    std::stable_sort(frames.begin(), frames.end(),
                     [](const MonitoredFrame& a, const MonitoredFrame& b) { return a.at < b.at; });
    for (const MonitoredFrame& frame : frames) {
        // Closes every window that ended by the frame's time before counting it.
        closeWindowsUpTo(frame.at);
        if (frame.rx) {
            period_.rx.add(frame.size, frame.at);
            window_.rx.add(frame.size, frame.at);
        }
        if (frame.tx) {
            period_.tx.add(frame.size, frame.at);
            window_.tx.add(frame.size, frame.at);
        }
    }
    // Closes the windows that ended by now even when no frame came.
    closeWindowsUpTo(now);
    takenUpTo_ = now;
}

void InterfaceMonitor::closeWindowsUpTo(long long at) {
    // Whole windows ended by at. Example: start 0, 20 ms windows, at 130 ms gives 6 due. With
    // bufferLength 3, the first three are skipped, windows at 60, 80 and 100 ms close, and the
    // next opens at 120 ms.
    long long due = (at - windowStart_) / windowDuration_;
    if (due <= 0) return;
    if (due > bufferLength) {
        // Only the newest bufferLength would be kept: skip the others,
        // whose frames the period holds already.
        windowStart_ += (due - bufferLength) * windowDuration_;
        window_ = MonitorCounts();
        due = bufferLength;
    }
    for (long long i = 0; i < due; ++i) {
        // Each sample holds its window's own counts and the period counts up to its end.
        closed_.push_back({windowStart_, windowDuration_, window_, period_});
        windowStart_ += windowDuration_;
        window_ = MonitorCounts();
    }
    keepBufferLength();
}

void InterfaceMonitor::keepBufferLength() {
    while (static_cast<long long>(closed_.size()) > bufferLength) closed_.pop_front();
}

void InterfaceMonitor::start(long long now) {
    running_ = true;
    clear(now);
}

void InterfaceMonitor::stop(const ServerState& state, long long now) {
    takeIn(state, now);
    running_ = false;
}

void InterfaceMonitor::clear(long long now) {
    periodStart_ = windowStart_ = takenUpTo_ = now;
    // The window length takes the interval duration only here, so a duration set while stopped
    // applies at the next start or clear.
    windowDuration_ = intervalDuration;
    period_ = window_ = MonitorCounts();
    closed_.clear();
}

void InterfaceMonitor::setIntervalDuration(const ServerState& state, long long duration, long long now) {
    takeIn(state, now);
    intervalDuration = duration;
    if (!running_) return;
    // A running monitor drops the open window's counts and opens a window of the new duration now;
    // the period keeps those frames, and closed samples stay.
    windowStart_ = now;
    windowDuration_ = duration;
    window_ = MonitorCounts();
}

void InterfaceMonitor::setBufferLength(const ServerState& state, long long length, long long now) {
    takeIn(state, now);
    bufferLength = length;
    // A shorter length drops the oldest samples at once, including those not yet handed out.
    keepBufferLength();
}

std::vector<MonitorSample> InterfaceMonitor::handOut() {
    // Each sample is handed out once; the buffer is empty afterwards.
    std::vector<MonitorSample> samples(closed_.begin(), closed_.end());
    closed_.clear();
    return samples;
}

}  // namespace testserver
}  // namespace kestrix
