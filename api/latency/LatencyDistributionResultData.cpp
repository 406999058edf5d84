/*
 * One sample of a latency distribution's history: a counter map held by the CounterResultSample
 * base, plus its own copy of the packets per bucket from the same report. The history builds each
 * sample with its kind, cumulative or interval. Initialize publishes attributes that read the
 * current values at the moment they are asked for. update and UpdateCounters replace the counters
 * and buckets together, so both always come from one report.
 */
#include "api/latency/LatencyDistributionResultData.h"

#include "api/latency/LatencyDistribution.h"
#include "api/latency/LatencyDistributionResultHistory.h"

namespace API {

// The kind is fixed here; later updates never change it.
LatencyDistributionResultData::LatencyDistributionResultData(
    LatencyDistributionResultHistory& history, const Orvanta::Communication::Latency::Tracker::CounterMap& counters,
    const Orvanta::Communication::Latency::Tracker::Buckets& buckets, ResultDataType type)
    : DistributionCounterValues(history, "LatencyDistributionResult", counters, type), buckets_(buckets) {}

LatencyDistributionResultData::~LatencyDistributionResultData() = default;

bool LatencyDistributionResultData::Initialize() {
    // Each lambda captures this, so an attribute reads the counters as they are after the latest
    // update, not as they were at registration.
    RegisterAttribute("Snapshot.Type", [this] { return TypeGet(); });
    KESTRIX_LATENCY_COUNTER_ROWS(KESTRIX_COUNTER_ATTRIBUTE, KESTRIX_COUNTER_ATTRIBUTE)
    RegisterAttribute("Interval.Duration", [this] { return Duration(IntervalDurationGet()); });
    RegisterAttribute("PacketCount.AboveMaximum", [this] { return PacketCountAboveMaximumGet(); });
    RegisterAttribute("PacketCount.BelowMinimum", [this] { return PacketCountBelowMinimumGet(); });
    // The base Initialize runs only after every attribute above is registered.
    return AbstractObject::Initialize();
}

// Nothing is caught here, so a missing IntervalDuration raises the error from Counter.
std::int64_t LatencyDistributionResultData::IntervalDurationGet() const { return Counter(Id::IntervalDuration); }

std::vector<std::int64_t> LatencyDistributionResultData::PacketCountBucketsGet() const {
    return std::vector<std::int64_t>(buckets_.begin(), buckets_.end());
}

void LatencyDistributionResultData::update(const Orvanta::Communication::Latency::Tracker::CounterMap& counters,
                                           const Orvanta::Communication::Latency::Tracker::Buckets& buckets) {
    // The counters are replaced first; if that throws, buckets_ keeps the older report's counts.
    CounterResultSample::update(counters);
    buckets_ = buckets;
}

void LatencyDistributionResultData::UpdateCounters(const LatencyDistributionResultData& other) {
    // Only the counters and buckets are taken from other; this sample's kind stays as it is.
    update(other.CountersRef(), other.buckets_);
}

}  // namespace API
