// What a frame's size modifier made the server send: the frame's transmit
// counters and the packets sent per frame size.
//
// A child of its size modifier; its commands name the modifier's frame.
// The constructor fetches the counts once
// ("Frame.GetFrameSizeModifierResult", waiting) and its errors leave it.
// Refresh asks again; API::Kestrix::ResultsRefresh refreshes many with one
// "Frame.GetFrameSizeModifierResult/Batch" request per server when the
// server offers it. A reply without IntervalDuration takes the sampling
// interval of the frame's history, creating the history when there is
// none. Clear is local only. One thread at a time.
#pragma once

#include <cstdint>

#include "api/core/Proxy.h"
#include "api/results/CounterResults.h"
#include "communication/FrameTypes.h"

namespace API {

class Frame;

class FrameSizeModifierResultSnapshot
    : public Detail::CounterResultSnapshot<FrameSizeModifierResultSnapshot,
                                      Orvanta::Communication::Frame::GetFrameSizeModifierResult,
                                      ResultCountersSizeDistribution>,
      public proxy::Proxiable<FrameSizeModifierResultSnapshot> {
public:
    // `modifier` is the parent in the object tree, `frame` the frame the
    // modifier belongs to.
    FrameSizeModifierResultSnapshot(AbstractObject& modifier, Frame& frame);
    ~FrameSizeModifierResultSnapshot() override;

    // Registers one attribute per counter and "Refresh.Timestamp".
    bool Initialize() override;
    // Releases the counts; sends nothing.
    bool Finalize() override;

    // All packets of the frame.
    std::int64_t PacketCountGet() const override;
    // Packets of exactly `size` bytes; 0 for a size the last reply did not list.
    std::int64_t PacketCountGet(std::int32_t size) const override;
    // Always 0.
    std::int64_t PacketCountBelowMinimumGet() const override;
    std::int64_t PacketCountAboveMaximumGet() const override;

    // No counters and no per-size counts, refresh time stamp 0; sends nothing.
    void Clear();
    // Stores one record whole, the per-size counts included.
    void AcceptResult(const Orvanta::Communication::Frame::FrameSizeModifierResult& result);

private:
    struct Impl;
    PrivateImpl<FrameSizeModifierResultSnapshot, Impl> impl_;
};

}  // namespace API
