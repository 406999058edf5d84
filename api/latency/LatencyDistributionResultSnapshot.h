// The current counters of one latency distribution as the traffic server
// last reported them: the latency counters of a basic receiver, the range
// and bucket layout, the packets below and above the range, and the
// packets of every bucket.
//
// Made by LatencyDistribution::ResultGet at every call, as a child of the
// receiver; the constructor fetches the counters once
// ("Latency.Tracker.GetCounters", waiting) and its errors leave it. The
// next ResultGet releases it. Refresh asks again;
// API::Kestrix::ResultsRefresh refreshes many snapshots with one
// "Latency.Tracker.GetCounters/Batch" request per server when the server
// offers it. Each reply replaces the counters and bucket counts whole. A
// missing counter raises PrivateExceptions::CounterUnavailable, save the
// invalid, below-range and above-range counts, which read 0. Getters never
// ask the server. One thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "api/core/Proxy.h"
#include "api/latency/LatencyResults.h"
#include "communication/LatencyTrackerTypes.h"

namespace API {

class LatencyDistribution;
class LatencyDistributionMobile;

class LatencyDistributionResultSnapshot
    : public Detail::DistributionCounterValues<Detail::LatencyCounterValues<
          Detail::CounterResultSnapshot<LatencyDistributionResultSnapshot,
                                   Orvanta::Communication::Latency::Tracker::GetCounters,
                                   ResultLatencyDistribution>>>,
      public proxy::Proxiable<LatencyDistributionResultSnapshot> {
public:
    using Record = Orvanta::Communication::Latency::Tracker::Result;

    explicit LatencyDistributionResultSnapshot(LatencyDistribution& owner);
    // The same on the endpoint's object; defined in its area.
    explicit LatencyDistributionResultSnapshot(LatencyDistributionMobile& owner);
    ~LatencyDistributionResultSnapshot() override;

    // Registers one attribute per counter and "Refresh.Timestamp".
    bool Initialize() override;

    // 0 when the counter is missing.
    std::int64_t PacketCountInvalidGet() const override;
    std::int64_t PacketCountBelowMinimumGet() const override;
    std::int64_t PacketCountAboveMaximumGet() const override;
    // Empty when the last report had none. Never throws.
    std::vector<std::int64_t> PacketCountBucketsGet() const override;

    // Stores one record whole: time stamp, counters, bucket counts.
    void AcceptResult(const Record& record);
    // Local reset: no counters, no buckets, refresh time stamp 0.
    void Clear();

private:
    std::vector<std::int64_t> buckets_;
};

}  // namespace API
