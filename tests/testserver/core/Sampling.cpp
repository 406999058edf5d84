/*
 * Tracks the innermost OmittedCountersScope in a thread-local pointer that CounterMap consults.
 * For a SamplingWindow, it also works out which sample indices are kept at a given time and which
 * of them a reader is due.
 */
#include "core/Sampling.h"

namespace kestrix {
namespace testserver {

namespace {
thread_local const std::set<int>* tOmittedCounters = nullptr;
}  // namespace

// Saves the enclosing scope's ids so the destructor can restore them; a null inner scope turns
// omission off until it ends.
OmittedCountersScope::OmittedCountersScope(const std::set<int>* ids) noexcept : outer_(tOmittedCounters) {
    tOmittedCounters = ids;
}

OmittedCountersScope::~OmittedCountersScope() { tOmittedCounters = outer_; }

Orvanta::RPC::RecursiveAttribute CounterMap(const std::vector<int>& ids, const std::vector<long long>& values) {
    if (!tOmittedCounters) {
        return wire::List({Orvanta::RPC::RecursiveAttribute(ids), Orvanta::RPC::RecursiveAttribute(values)});
    }
    std::vector<int> keptIds;
    std::vector<long long> keptValues;
    // Pairs ids and values by position and stops at the shorter vector.
    for (std::size_t i = 0; i < ids.size() && i < values.size(); ++i) {
        if (tOmittedCounters->count(ids[i]) != 0) continue;
        keptIds.push_back(ids[i]);
        keptValues.push_back(values[i]);
    }
    return wire::List({Orvanta::RPC::RecursiveAttribute(keptIds), Orvanta::RPC::RecursiveAttribute(keptValues)});
}

void SamplingWindow::setIntervalDuration(long long duration, long long now) {
    // Checked first, so a refused duration changes nothing. An accepted one restarts the samples
    // at now, and every reader is then due all kept samples again.
    CheckRange(duration, rules_->minIntervalDuration, rules_->maxIntervalDuration);
    intervalDuration_ = duration;
    since_ = now;
    for (auto& reader : handed_) reader.second = kNothingHanded;
}

void SamplingWindow::setBufferLength(long long length, long long now) {
    CheckRange(length, 1, rules_->maxBufferLength);
    if (rules_->bufferSetStarts) start(now);
    bufferLength_ = length;
}

SampleTimeline SamplingWindow::timeline(long long now) {
    start(now);
    const long long d = intervalDuration_;
    // Sample indices count whole durations since the epoch. For example, started at 1 s with a 1 s
    // duration and length 3, at 10.5 s newest is 10 and oldest is max(1, 8) = 8.
    const long long newest = now / d;
    return {now, d, std::max(since_ / d, newest - bufferLength_ + 1), newest};
}

SampleTimeline SamplingWindow::handOut(long long now, std::uint64_t reader) {
    SampleTimeline due = timeline(now);
    long long& handed = handed_.emplace(reader, kNothingHanded).first->second;
    // A new reader's kNothingHanded loses to due.oldest. Otherwise the range starts at the last
    // sample handed, capped at newest, so a clock set back still yields the newest alone.
    due.oldest = std::min(std::max(due.oldest, handed), due.newest);
    handed = due.newest;
    return due;
}

}  // namespace testserver
}  // namespace kestrix
