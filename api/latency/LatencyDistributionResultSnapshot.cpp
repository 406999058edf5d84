/*
 * Current counters of one latency distribution, plus the per-bucket packet counts of the last
 * report. The constructor fetches once through RefreshImpl. AcceptResult stores the record's
 * counters through the base and copies its buckets. Clear empties both. The invalid, below-range
 * and above-range counts override the shared getters so that a missing counter reads 0, while
 * every other counter getter raises.
 */
#include "api/latency/LatencyDistributionResultSnapshot.h"

#include "api/latency/LatencyDistribution.h"
#include "api/latency/LatencyDistributionResultHistory.h"

namespace API {

namespace {

// The counter `read` gives, or 0 when it is unavailable.
template <class Read>
std::int64_t CounterOrZero(Read read) {
    // Only DomainError is turned into 0; any other exception from read passes through.
    try {
        return read();
    } catch (const DomainError&) {
        return 0;
    }
}

}  // namespace

LatencyDistributionResultSnapshot::LatencyDistributionResultSnapshot(LatencyDistribution& owner)
    : DistributionCounterValues(owner, "LatencyDistributionResult") {
    // The fetch runs inside the constructor, so its errors leave the constructor.
    RefreshImpl();
}

LatencyDistributionResultSnapshot::~LatencyDistributionResultSnapshot() = default;

bool LatencyDistributionResultSnapshot::Initialize() {
    // Unlike a history sample, no "Snapshot.Type" is registered; the range, the out-of-range
    // counts and the refresh time stamp follow the shared rows.
    KESTRIX_LATENCY_COUNTER_ROWS(KESTRIX_COUNTER_ATTRIBUTE, KESTRIX_COUNTER_ATTRIBUTE)
    RegisterAttribute("Range.Minimum", [this] { return Duration(RangeMinimumGet()); });
    RegisterAttribute("Range.Maximum", [this] { return Duration(RangeMaximumGet()); });
    RegisterAttribute("PacketCount.BelowMinimum", [this] { return PacketCountBelowMinimumGet(); });
    RegisterAttribute("PacketCount.AboveMaximum", [this] { return PacketCountAboveMaximumGet(); });
    RegisterAttribute("Refresh.Timestamp", [this] { return Duration(RefreshTimestampGet()); });
    return AbstractObject::Initialize();
}

std::int64_t LatencyDistributionResultSnapshot::PacketCountInvalidGet() const {
    return CounterOrZero([this] { return Counter(Id::PacketCountInvalid); });
}

std::int64_t LatencyDistributionResultSnapshot::PacketCountBelowMinimumGet() const {
    // A report whose counters lack PacketCountBelowMinimum gives 0 here instead of an exception.
    return CounterOrZero([this] { return Counter(Id::PacketCountBelowMinimum); });
}

std::int64_t LatencyDistributionResultSnapshot::PacketCountAboveMaximumGet() const {
    return CounterOrZero([this] { return Counter(Id::PacketCountAboveMaximum); });
}

std::vector<std::int64_t> LatencyDistributionResultSnapshot::PacketCountBucketsGet() const {
    return std::vector<std::int64_t>(buckets_.begin(), buckets_.end());
}

void LatencyDistributionResultSnapshot::AcceptResult(const Record& record) {
    // The base stores the counters first; if it throws, buckets_ keeps the previous report.
    CounterResultSnapshot::AcceptResult(record);
    // assign replaces the list whole, so a report with no buckets leaves it empty.
    buckets_.assign(record.buckets.begin(), record.buckets.end());
}

void LatencyDistributionResultSnapshot::Clear() {
    CounterResultSnapshot::Clear();
    // The buckets are cleared with the counters, so the getter returns an empty vector after
    // Clear.
    buckets_.clear();
}

}  // namespace API
