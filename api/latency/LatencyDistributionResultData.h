// One sample of a latency distribution's history: the counters and the
// packets per bucket of one sampling interval, or the totals at the
// sample's time, as the server sent them.
//
// Made and owned by the history, which hands it newer counters and bucket
// counts when the server sends the sample again. It sends nothing; unlike
// the basic sample, a missing IntervalDuration raises
// PrivateExceptions::CounterUnavailable like any missing counter. Not
// among the history's described children. One thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "api/core/Proxy.h"
#include "api/latency/LatencyResults.h"
#include "communication/LatencyTrackerTypes.h"

namespace API {

class LatencyDistributionResultHistory;

class LatencyDistributionResultData
    : public Detail::DistributionCounterValues<Detail::LatencyCounterValues<
          Detail::CounterResultSample<LatencyDistributionResultData, LatencyDistributionResultHistory,
                                 Orvanta::Communication::Latency::Tracker::CounterMap>>>,
      public proxy::Proxiable<LatencyDistributionResultData> {
public:
    LatencyDistributionResultData(LatencyDistributionResultHistory& history,
                                  const Orvanta::Communication::Latency::Tracker::CounterMap& counters,
                                  const Orvanta::Communication::Latency::Tracker::Buckets& buckets,
                                  ResultDataType type);
    ~LatencyDistributionResultData() override;

    // Registers "Snapshot.Type" and one attribute per counter.
    bool Initialize() override;

    // Nanoseconds; no stand-in when the counter is missing.
    std::int64_t IntervalDurationGet() const;
    // Packets per bucket in bucket order, a copy.
    std::vector<std::int64_t> PacketCountBucketsGet() const;

    // Replaces the counters and the bucket counts whole; the kind stays.
    void update(const Orvanta::Communication::Latency::Tracker::CounterMap& counters,
                const Orvanta::Communication::Latency::Tracker::Buckets& buckets);
    void UpdateCounters(const LatencyDistributionResultData& other);

private:
    Orvanta::Communication::Latency::Tracker::Buckets buckets_;
};

}  // namespace API
