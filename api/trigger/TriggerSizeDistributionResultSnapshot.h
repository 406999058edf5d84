// The counters of one frame-size distribution trigger as the server last
// reported them: packets, bytes, time stamps, size extremes, the packets
// below and above the server's size range, and the packets per frame size.
//
// A child of its trigger, made by TriggerSizeDistribution::ResultGet; the
// constructor fetches once ("SizeDistribution.GetCounters", waiting) and
// its errors leave it. Refresh asks again; API::Kestrix::ResultsRefresh
// refreshes many with one "SizeDistribution.GetCounters/Batch" request per
// server when the server offers it. Each stored reply replaces all values.
// Getters never ask the server. One thread at a time.
#pragma once

#include <cstdint>

#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "api/results/RefreshableResult.h"
#include "api/results/ResultCounters.h"
#include "communication/SizeDistributionCounterTypes.h"

namespace API {

class TriggerSizeDistribution;

class TriggerSizeDistributionResultSnapshot
    : public OwnerRefreshedResult<TriggerSizeDistributionResultSnapshot,
                                  Orvanta::Communication::SizeDistribution::GetCounters>,
      public ResultCountersSizeDistribution,
      public proxy::Proxiable<TriggerSizeDistributionResultSnapshot> {
public:
    explicit TriggerSizeDistributionResultSnapshot(TriggerSizeDistribution& trigger);
    ~TriggerSizeDistributionResultSnapshot() override;

    // Registers one attribute per counter and "Refresh.Timestamp", each
    // shown as a decimal number.
    bool Initialize() override;
    // Releases the values; sends nothing.
    bool Finalize() override;

    // PrivateExceptions::CounterUnavailable for a counter the last reply
    // lacked (TimestampFirst and TimestampLast before the first frame).
    std::int64_t TimestampGet() const override;
    std::int64_t TimestampFirstGet() const override;
    std::int64_t TimestampLastGet() const override;
    std::int64_t PacketCountGet() const override;
    std::int64_t ByteCountGet() const override;
    std::int32_t FramesizeMaximumGet() const override;
    std::int32_t FramesizeMinimumGet() const override;
    // Packets of exactly `size` bytes; 0 for a size the last reply did not
    // list. Never throws.
    std::int64_t PacketCountGet(std::int32_t size) const override;
    std::int64_t PacketCountBelowMinimumGet() const override;
    std::int64_t PacketCountAboveMaximumGet() const override;
    // Server time of the last stored reply, ns since the epoch; 0 after
    // Clear. Never throws.
    std::int64_t RefreshTimestampGet() const;

    // No counters, no per-size counts, refresh time stamp 0; sends nothing.
    void Clear();
    // Stores one reply whole.
    void AcceptResult(const Orvanta::Communication::SizeDistribution::SizeDistributionCounters& result);

private:
    std::int64_t Counter(Orvanta::Communication::SizeDistribution::CounterId id) const;

    struct Impl;
    PrivateImpl<TriggerSizeDistributionResultSnapshot, Impl> impl_;
};

}  // namespace API
