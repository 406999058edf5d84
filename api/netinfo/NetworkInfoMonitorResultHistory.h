// The samples one network-information monitor has fetched, in arrival
// order, and the monitor's sampling interval on the server.
//
// A child of its monitor, made with it; sends nothing until refreshed.
// A refresh ("MobileDevice.NetworkInfoMonitorHistoryGet") compares each
// received sample with the last one stored only: the same time stamp
// updates it in place, any other is appended. Nothing is sorted, merged
// or bounded. API::Kestrix::ResultsRefresh refreshes many histories with
// one "/Batch" request per connection when the server offers it. Clear
// and a successful SamplingIntervalDurationSet release every sample
// (pointers to them die). The samples are not children of the history in
// the object tree: refreshing or describing the history never reaches
// them. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "api/core/Proxy.h"
#include "api/netinfo/NetworkInfoMonitorResultData.h"
#include "api/results/RefreshableResult.h"
#include "api/results/ResultHistory.h"
#include "communication/MobileDeviceNetworkTypes.h"

namespace API {

class NetworkInfoMonitor;

class NetworkInfoMonitorResultHistory
    : public OwnerRefreshedResult<NetworkInfoMonitorResultHistory,
                                  Orvanta::Communication::MobileDevice::NetworkInfoMonitorHistoryGet>,
      public proxy::Proxiable<NetworkInfoMonitorResultHistory> {
public:
    explicit NetworkInfoMonitorResultHistory(NetworkInfoMonitor& monitor);
    ~NetworkInfoMonitorResultHistory() override;

    // Registers "Sampling.IntervalDuration" (which may ask the server) and
    // "Refresh.Timestamp".
    bool Initialize() override;
    bool Finalize() override;

    // Server time of the last reply, ns; 0 before the first.
    std::int64_t RefreshTimestampGet() const { return refreshTimestamp_; }
    std::size_t IntervalLengthGet() const { return samples_.LengthGet(); }
    std::vector<NetworkInfoMonitorResultData*> IntervalGet() const { return samples_.Get(); }
    // PrivateExceptions::OutOfRange past the end.
    NetworkInfoMonitorResultData* IntervalGetByIndex(std::size_t index) const { return samples_.GetByIndex(index); }
    // The first sample with exactly this time stamp; OutOfRange when none.
    NetworkInfoMonitorResultData* IntervalGetByTime(std::int64_t timestamp) const {
        return samples_.GetByTime(timestamp);
    }
    // The second newest (the newest is still running), or the only one;
    // OutOfRange when empty.
    NetworkInfoMonitorResultData* IntervalLatestGet() const { return samples_.LatestGet(); }
    // Releases every sample; sends nothing.
    void Clear() { samples_.Clear(); }

    // The value held, else asks the server once
    // ("MobileDevice.NetworkInfoMonitorIntervalDurationGet").
    std::int64_t SamplingIntervalDurationGet() const;
    // Sends and waits; on success holds the value and releases every sample.
    void SamplingIntervalDurationSet(std::int64_t duration);

    void AcceptResult(const Orvanta::Communication::MobileDevice::NetworkInfoMonitorResultHistory& record);

private:
    NetworkInfoMonitor& monitor_;
    std::int64_t refreshTimestamp_ = 0;
    mutable std::int64_t samplingInterval_ = -1;
    ResultSampleList<NetworkInfoMonitorResultData> samples_{Interval};
};

}  // namespace API
