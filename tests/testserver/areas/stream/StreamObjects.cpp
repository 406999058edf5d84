/*
 * Computes what a stream has sent purely from the clock and its settings, so nothing runs between
 * requests. start notes the stream for the sent-frames walk, records the start time and zeroes the
 * frozen and cleared counts. stop freezes the count at the moment of stopping. sentSinceStart then
 * gives either that frozen count or the count due now. For example, with no wait and a gap of
 * 1000, 2500 ns after the start gives 2500/1000+1 = 3 frames.
 */
#include "areas/stream/StreamObjects.h"

#include <algorithm>

#include "areas/stream/SentFrames.h"
#include "core/ServerState.h"

namespace kestrix {
namespace testserver {

void Stream::start() {
    Schedulable::start();
    NoteStreamStarted(state_, *this);
    running_ = true;
    startedAt_ = ServerState::Now();
    sentAtStop_ = 0;
    cleared_ = 0;
}

void Stream::stop() {
    // Only a running stream freezes its count, so a second stop keeps the first stop's count.
    if (running_) {
        sentAtStop_ = sentSinceStart(ServerState::Now());
        running_ = false;
    }
    Schedulable::stop();
}

long long Stream::sentSinceStart(long long nowNs) const {
    if (!running_) return sentAtStop_;
    if (frames.empty()) return 0;
    const long long sinceStart = nowNs - startedAt_;
    if (sinceStart < initialTimeToWait) return 0;
    const long long elapsed = sinceStart - initialTimeToWait;
    const long long gap = std::max(1LL, interFrameGap);
    const long long due = elapsed / gap + 1;
    // A count of -1 caps nothing. Otherwise at most numberOfFrames frames are due.
    return numberOfFrames < 0 ? due : std::min(due, numberOfFrames);
}

long long Stream::sent(long long nowNs) const { return sentSinceStart(nowNs) - cleared_; }

bool Stream::transmitting(long long nowNs) const {
    if (!running_ || frames.empty()) return false;
    return numberOfFrames < 0 || sentSinceStart(nowNs) < numberOfFrames;
}

void Stream::clearCounters(long long nowNs) { cleared_ = sentSinceStart(nowNs); }

long long Stream::frameTime(long long k) const {
    long long offset = 0;
    long long at = 0;
    // Any overflow of the start plus wait plus k gaps makes the frame kNeverSent.
    if (__builtin_mul_overflow(k, std::max(1LL, interFrameGap), &offset) ||
        __builtin_add_overflow(startedAt_, initialTimeToWait, &at) || __builtin_add_overflow(at, offset, &at)) {
        return kNeverSent;
    }
    return at;
}

}  // namespace testserver
}  // namespace kestrix
