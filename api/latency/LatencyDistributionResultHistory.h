// The counters and bucket counts of one latency distribution over time:
// cumulative and interval samples kept in the order received, with the
// server's sampling settings.
//
// A child of its receiver, made by LatencyDistribution::ResultHistoryGet;
// the constructor fetches the history once
// ("Latency.Tracker.GetHistoryCounters", waiting) and its errors leave it.
// Each refresh merges the reply, the cumulative samples first: bucket list
// n goes with counter map n of its kind (a map without one stops the merge
// with std::out_of_range, keeping what merged before); a sample whose time
// stamp equals the newest stored one's updates it in place, any other is
// appended, one without a time stamp is skipped with a WARNING line. The
// sampling interval and buffer length are asked once and cached, whatever
// the server answers; a new interval duration empties both lists. Samples handed out live until
// Clear, a new interval duration or the history's end. One thread at a
// time.
#pragma once

#include <vector>

#include "api/core/Proxy.h"
#include "api/latency/LatencyDistributionResultData.h"
#include "api/results/CounterResults.h"
#include "communication/LatencyTrackerTypes.h"

namespace API {

class LatencyDistribution;
class LatencyDistributionMobile;

class LatencyDistributionResultHistory
    : public Detail::CounterResultHistory<
          LatencyDistributionResultHistory, Orvanta::Communication::Latency::Tracker::GetHistoryCounters,
          LatencyDistributionResultData,
          Detail::SamplingCommands<Orvanta::Communication::Latency::Tracker::GetIntervalDuration,
                                   Orvanta::Communication::Latency::Tracker::SetIntervalDuration,
                                   Orvanta::Communication::Latency::Tracker::GetIntervalBufferLength,
                                   Orvanta::Communication::Latency::Tracker::SetIntervalBufferLength,
                                   Detail::SamplingCache::AnyValue>>,
      public proxy::Proxiable<LatencyDistributionResultHistory> {
public:
    explicit LatencyDistributionResultHistory(LatencyDistribution& owner);
    // The same on the endpoint's object; defined in its area.
    explicit LatencyDistributionResultHistory(LatencyDistributionMobile& owner);
    ~LatencyDistributionResultHistory() override;

    // Merges one record: the cumulative samples, then the interval ones.
    void AcceptResult(const Orvanta::Communication::Latency::Tracker::ResultHistory& record);

    // The samples without the newest one (the running interval).
    std::vector<LatencyDistributionResultData*> CumulativeCompletedGet() const;
    std::vector<LatencyDistributionResultData*> IntervalCompletedGet() const;
};

}  // namespace API
