#include "core/Sampling.h"

namespace kestrix {
namespace testserver {

void SamplingWindow::setIntervalDuration(long long duration, long long now) {
    CheckRange(duration, rules_->minIntervalDuration, rules_->maxIntervalDuration);
    intervalDuration_ = duration;
    since_ = now;
}

void SamplingWindow::setBufferLength(long long length, long long now) {
    CheckRange(length, 1, rules_->maxBufferLength);
    if (rules_->bufferSetStarts) start(now);
    bufferLength_ = length;
}

SampleTimeline SamplingWindow::timeline(long long now) {
    start(now);
    const long long d = intervalDuration_;
    const long long newest = now / d;
    return {now, d, std::max(since_ / d, newest - bufferLength_ + 1), newest};
}

}  // namespace testserver
}  // namespace kestrix
