// The latency distribution of a traffic port: the server reads the
// time-stamp tag of the received frames that pass the filter and counts
// their latencies per bucket of a range [minimum, maximum[ (nanoseconds),
// with the packets below and above the range counted apart. The server
// divides the range: a new receiver covers [0, 1 s[ in 1000 buckets, and a
// bucket is never narrower than 1 ns, so a shorter range has fewer.
//
// Made by KestrixPort::RxLatencyDistributionAdd, which owns it; the
// constructor waits until the server has created the receiver
// ("Latency.Tracker.Create") and reported its range
// ("Latency.Tracker.GetRange"; when that fails the new receiver is
// destroyed on the server before the error leaves). Initialize sets the
// empty filter. The filter and the range are cached once the server
// accepted them; the bucket width and count and the receive-side tag
// settings are asked at every call. Neither FilterSet nor ResultClear
// touches the local results. Every ResultGet makes a new snapshot and
// releases the one before; the history is made once. Finalize sends
// "Latency.Tracker.Destroy" without waiting. One thread at a time; no
// locks.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "api/core/RemoteObject.h"
#include "api/latency/Latency.h"
#include "api/results/ResultOwner.h"

namespace API {

class FrameTagTx;
class KestrixPort;
class LatencyDistributionImpl;
class LatencyDistributionResultHistory;
class LatencyDistributionResultSnapshot;

// (minimum, maximum) in nanoseconds, the maximum excluded.
using LatencyDistributionRange = std::pair<std::int64_t, std::int64_t>;

class LatencyDistribution : public RemoteObject<LatencyDistribution, KestrixPort, Latency, LatencyDistributionImpl>,
                            public ResultOwner {
public:
    explicit LatencyDistribution(KestrixPort& port);
    ~LatencyDistribution() override;

    // Registers "Filter", then sets the empty filter.
    bool Initialize() override;

    // Sends the text unchanged and waits; once accepted it is cached.
    void FilterSet(const std::string& filter) override;
    std::string FilterGet() const override;

    // Sends both bounds unchecked and waits; once accepted they are cached.
    void RangeSet(std::int64_t minimum, std::int64_t maximum);
    LatencyDistributionRange RangeGet() const;
    std::int64_t RangeMinimumGet() const;
    std::int64_t RangeMaximumGet() const;
    // Asked at every call; nanoseconds.
    std::int64_t BucketWidthGet() const;
    int BucketCountGet() const;

    // Sends "Latency.Tracker.Reset" and waits; the local results stay.
    void ResultClear();
    // A new snapshot holding the counters of now (one waiting request); the
    // one handed out before is released. A failure keeps the previous one.
    LatencyDistributionResultSnapshot* ResultGet();
    // Made on first use (which fetches it once; a failure leaves none
    // behind), the same object afterwards. Not owned by the caller.
    LatencyDistributionResultHistory* ResultHistoryGet();

    void SetTagFormat(const packet::TagFormat& format) override;
    void SetTagMetrics(const packet::TagMetrics& metrics) override;
    // The position travels as an INT32 with the same 32 bits.
    void SetTagPosition(FrameTag::frame_position_type position) override;
    void SetDefaultTagFormat() override;
    void SetDefaultTagMetrics() override;
    void SetDefaultTagPosition() override;
    packet::TagFormat GetTagFormat() const override;
    packet::TagMetrics GetTagMetrics() const override;
    FrameTag::frame_position_type GetTagPosition() const override;

    // Sends the transmit tag's format, metrics and position straight to
    // the receiver, in that order, whatever the tag's type; the receive
    // tag object is not involved. TaggedRx::FrameTagSet checks the type.
    virtual void FrameTagSet(FrameTagTx& tag);
};

}  // namespace API
