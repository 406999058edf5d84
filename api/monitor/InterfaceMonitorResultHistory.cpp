#include "api/monitor/InterfaceMonitorResultHistory.h"

#include <memory>

#include "api/monitor/InterfaceMonitor.h"

namespace API {

InterfaceMonitorResultHistory::InterfaceMonitorResultHistory(InterfaceMonitor& monitor)
    : OwnerRefreshedResult(monitor, "InterfaceMonitorResultHistory"), monitor_(monitor) {
    RefreshImpl();
}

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
    RefreshTimestampSet(record.refreshTimestamp);
    for (const auto& counters : record.cumulative) {
        CumulativeSamples().Append(std::make_unique<InterfaceMonitorResultData>(*this, counters, Cumulative));
    }
    for (const auto& counters : record.interval) {
        IntervalSamples().Append(std::make_unique<InterfaceMonitorResultData>(*this, counters, Interval));
    }
}

}  // namespace API
