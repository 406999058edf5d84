#include "areas/stream/StreamObjects.h"

#include <algorithm>

#include "core/ServerState.h"

namespace kestrix {
namespace testserver {

void Stream::start() {
    Schedulable::start();
    running_ = true;
    startedAt_ = ServerState::Now();
    sentAtStop_ = 0;
    cleared_ = 0;
}

void Stream::stop() {
    if (running_) {
        sentAtStop_ = sentSinceStart(ServerState::Now());
        running_ = false;
    }
    Schedulable::stop();
}

long long Stream::sentSinceStart(long long nowNs) const {
    if (!running_) return sentAtStop_;
    if (frames.empty()) return 0;
    const long long elapsed = nowNs - startedAt_ - initialTimeToWait;
    if (elapsed < 0) return 0;
    const long long gap = std::max(1LL, interFrameGap);
    const long long due = elapsed / gap + 1;
    return numberOfFrames < 0 ? due : std::min(due, numberOfFrames);
}

long long Stream::sent(long long nowNs) const { return sentSinceStart(nowNs) - cleared_; }

bool Stream::transmitting(long long nowNs) const {
    if (!running_ || frames.empty()) return false;
    return numberOfFrames < 0 || sentSinceStart(nowNs) < numberOfFrames;
}

void Stream::clearCounters(long long nowNs) { cleared_ = sentSinceStart(nowNs); }

long long Stream::frameTime(long long k) const {
    return startedAt_ + initialTimeToWait + k * std::max(1LL, interFrameGap);
}

}  // namespace testserver
}  // namespace kestrix
