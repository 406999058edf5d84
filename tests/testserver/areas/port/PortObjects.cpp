/*
 * Keeps a port's running time: start stamps the begin time, stop adds the elapsed span to the
 * total, and repeats are ignored.
 */
#include "areas/port/PortObjects.h"

#include <algorithm>

namespace kestrix {
namespace testserver {

void Port::start(long long nowNs) {
    if (running_) return;
    running_ = true;
    startedAt_ = nowNs;
}

void Port::stop(long long nowNs) {
    if (!running_) return;
    accumulated_ += std::max(0LL, nowNs - startedAt_);
    running_ = false;
}

long long Port::runningTime(long long nowNs) const {
    return accumulated_ + (running_ ? std::max(0LL, nowNs - startedAt_) : 0);
}

}  // namespace testserver
}  // namespace kestrix
