/*
 * Keeps an interface monitor's cumulative and interval samples and its sampling settings. The
 * constructor fetches once, and each reply reaches AcceptResult, which appends new samples and
 * never replaces old ones. The sampling getters and setters hand the monitor to MonitorSampling,
 * which sends or asks on its connection.
 */
#include "api/monitor/InterfaceMonitorResultHistory.h"

#include <memory>

#include "api/monitor/InterfaceMonitor.h"

namespace API {

InterfaceMonitorResultHistory::InterfaceMonitorResultHistory(InterfaceMonitor& monitor)
    : OwnerRefreshedResult(monitor, "InterfaceMonitorResultHistory"), monitor_(monitor) {
    // The first fetch runs in the constructor, so its error leaves the constructor.
    RefreshImpl();
}

// Clear releases every sample before the members go.
InterfaceMonitorResultHistory::~InterfaceMonitorResultHistory() { Clear(); }

bool InterfaceMonitorResultHistory::Initialize() {
    RegisterAttribute("Sampling.Interval", [this] { return SamplingIntervalDurationGet(); });
    RegisterAttribute("Sampling.BufferLength", [this] { return SamplingBufferLengthGet(); });
    RegisterAttribute("Refresh.Timestamp", [this] { return RefreshTimestampGet(); });
    return AbstractObject::Initialize();
}

bool InterfaceMonitorResultHistory::Finalize() {
    Clear();
    return AbstractObject::Finalize();
}

InterfaceMonitorResultData* InterfaceMonitorResultHistory::IntervalLatestGet() const {
    // NewestGet is reached through a non-const view; nothing in the history changes.
    return const_cast<InterfaceMonitorResultHistory*>(this)->IntervalSamples().NewestGet();
}

std::int64_t InterfaceMonitorResultHistory::SamplingIntervalDurationGet() const {
    return sampling_.IntervalDurationGet(monitor_);
}
void InterfaceMonitorResultHistory::SamplingIntervalDurationSet(std::int64_t duration) {
    sampling_.IntervalDurationSet(monitor_, duration);
}
std::int64_t InterfaceMonitorResultHistory::SamplingBufferLengthGet() const {
    return sampling_.BufferLengthGet(monitor_);
}
void InterfaceMonitorResultHistory::SamplingBufferLengthSet(std::int64_t length) {
    sampling_.BufferLengthSet(monitor_, length);
}

void InterfaceMonitorResultHistory::AcceptResult(const Orvanta::Communication::InterfaceMonitor::History& record) {
    // The time stamp is taken before any sample is appended.
    RefreshTimestampSet(record.refreshTimestamp);
    const std::string name = "InterfaceMonitorResultHistory";
    // FirstSampleTaken gives the first index kept, so at most the newest kMaxSamplesPerReply maps
    // are appended. With three maps more than that limit, the loop starts at index 3.
    for (std::size_t i = FirstSampleTaken(record.cumulative.size(), name, "cumulative"); i < record.cumulative.size();
         ++i) {
        // Each sample gets this history as parent, which its constructor then leaves, along with a
        // copy of its map and the kind Cumulative.
        CumulativeSamples().Append(std::make_unique<InterfaceMonitorResultData>(*this, record.cumulative[i], Cumulative));
    }
    for (std::size_t i = FirstSampleTaken(record.interval.size(), name, "interval"); i < record.interval.size(); ++i) {
        // Interval samples are appended only after all cumulative ones, in reply order.
        IntervalSamples().Append(std::make_unique<InterfaceMonitorResultData>(*this, record.interval[i], Interval));
    }
}

}  // namespace API
