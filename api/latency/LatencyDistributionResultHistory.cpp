/*
 * Keeps a latency distribution's cumulative and interval samples, fetching once during
 * construction and merging each received record in AcceptResult. For each kind, counter map i is
 * paired with bucket list i. Each pair becomes a new sample, which MergeWithLastOrSkip folds into
 * that kind's list. The completed getters return each list without its last entry.
 */
#include "api/latency/LatencyDistributionResultHistory.h"

#include <memory>
#include <string>

#include "api/latency/LatencyDistribution.h"

namespace API {

namespace {

// Takes the vector by value, so pop_back trims only the copy; an empty list stays empty, and a
// one-sample list becomes empty.
std::vector<LatencyDistributionResultData*> WithoutNewest(std::vector<LatencyDistributionResultData*> samples) {
    if (!samples.empty()) samples.pop_back();
    return samples;
}

}  // namespace

LatencyDistributionResultHistory::LatencyDistributionResultHistory(LatencyDistribution& owner)
    : CounterResultHistory(owner, "LatencyDistributionResultHistory") {
    // The fetch runs inside the constructor, so any error it raises leaves the constructor.
    FetchOnce();
}

LatencyDistributionResultHistory::~LatencyDistributionResultHistory() = default;

void LatencyDistributionResultHistory::AcceptResult(
    const Orvanta::Communication::Latency::Tracker::ResultHistory& record) {
    // The refresh time stamp is set before any sample is merged.
    RefreshTimestampSet(record.refreshTimestamp);
    const std::string name = "LatencyDistributionResultHistory";
    for (std::size_t i = 0; i < record.cumulative.size(); ++i) {
        // at(i) throws std::out_of_range when bucket lists run short: with 3 counter maps and 2
        // bucket lists, samples 0 and 1 merge, i = 2 throws, and no interval sample is merged.
        CumulativeSamples().MergeWithLastOrSkip(
            std::make_unique<LatencyDistributionResultData>(*this, record.cumulative[i],
                                                            record.cumulativeBuckets.at(i), Cumulative),
            name);
    }
    for (std::size_t i = 0; i < record.interval.size(); ++i) {
        IntervalSamples().MergeWithLastOrSkip(
            std::make_unique<LatencyDistributionResultData>(*this, record.interval[i], record.intervalBuckets.at(i),
                                                            Interval),
            name);
    }
}

std::vector<LatencyDistributionResultData*> LatencyDistributionResultHistory::CumulativeCompletedGet() const {
    // With samples s1 to s4 stored, this returns s1 to s3.
    return WithoutNewest(CumulativeGet());
}

std::vector<LatencyDistributionResultData*> LatencyDistributionResultHistory::IntervalCompletedGet() const {
    return WithoutNewest(IntervalGet());
}

}  // namespace API
