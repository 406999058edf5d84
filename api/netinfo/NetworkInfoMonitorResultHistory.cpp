/*
 * Keeps a monitor's fetched samples and its sampling interval. AcceptResult folds each refresh
 * reply into the sample list. The interval is read from the server once and then cached until it
 * is set.
 */
#include "api/netinfo/NetworkInfoMonitorResultHistory.h"

#include <memory>
#include <tuple>

#include "api/netinfo/NetworkInfoMonitor.h"
#include "api/units/Duration.h"

namespace API {

namespace MobileDevice = Orvanta::Communication::MobileDevice;

NetworkInfoMonitorResultHistory::NetworkInfoMonitorResultHistory(NetworkInfoMonitor& monitor)
    : OwnerRefreshedResult(monitor, "NetworkInfoMonitorResultHistory"), monitor_(monitor) {}

NetworkInfoMonitorResultHistory::~NetworkInfoMonitorResultHistory() { Clear(); }

bool NetworkInfoMonitorResultHistory::Initialize() {
    RegisterAttribute("Sampling.IntervalDuration", [this] { return Duration(SamplingIntervalDurationGet()); });
    RegisterAttribute("Refresh.Timestamp", [this] { return Duration(RefreshTimestampGet()); });
    return AbstractObject::Initialize();
}

bool NetworkInfoMonitorResultHistory::Finalize() {
    Clear();
    return AbstractObject::Finalize();
}

std::int64_t NetworkInfoMonitorResultHistory::SamplingIntervalDurationGet() const {
    // -1 marks the interval as not yet known. The field is mutable so that this const getter can
    // cache the first reply.
    if (samplingInterval_ == -1) {
        samplingInterval_ = monitor_.getClient().do_send<MobileDevice::NetworkInfoMonitorIntervalDurationGet>(
            std::make_tuple(monitor_.getRemoteId()));
    }
    return samplingInterval_;
}

void NetworkInfoMonitorResultHistory::SamplingIntervalDurationSet(std::int64_t duration) {
    monitor_.getClient().do_send<MobileDevice::NetworkInfoMonitorIntervalDurationSet>(
        std::make_tuple(monitor_.getRemoteId(), static_cast<long long>(duration)));
    // Reached only after do_send returns, so a refused set leaves both the cached value and the
    // samples as they were.
    samplingInterval_ = duration;
    Clear();
}

void NetworkInfoMonitorResultHistory::AcceptResult(const MobileDevice::NetworkInfoMonitorResultHistory& record) {
    refreshTimestamp_ = record.refreshTimestamp;
    for (const MobileDevice::NetworkInfoMonitorResultData& interval : record.intervals) {
        // Only the newest stored sample is compared. With stored stamps 10 and 20, a reply of 20
        // and 30 updates 20 and appends 30. A reply holding 10 instead appends a second 10 after
        // them.
        if (!samples_.empty() && samples_.NewestGet()->TimestampGet() == interval.timestamp) {
            samples_.NewestGet()->update(interval);
        } else {
            samples_.Append(std::make_unique<NetworkInfoMonitorResultData>(*this, interval, Interval));
        }
    }
}

}  // namespace API
