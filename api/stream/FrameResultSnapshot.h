// The cumulative transmit counters of one frame as the traffic server last
// reported them.
//
// A child of its frame, made by Frame::ResultGet; the constructor fetches the
// counters once ("Frame.GetCumulativeSnapshot", waiting) and its errors leave it. Refresh asks
// again; API::Kestrix::ResultsRefresh refreshes many snapshots with one
// "Frame.GetCumulativeSnapshot/Batch" request per server when the server offers it. A
// reply without IntervalDuration takes the sampling interval of the
// frame's history, creating the history when there is none. Getters never
// ask the server. One thread at a time.
#pragma once

#include "api/core/Proxy.h"
#include "api/results/TransmitResults.h"
#include "communication/FrameTypes.h"

namespace API {

class Frame;
class FrameResultHistory;

class FrameResultSnapshot
    : public Detail::TransmitSnapshot<FrameResultSnapshot, Orvanta::Communication::Frame::GetCumulativeSnapshot, Frame>,
      public proxy::Proxiable<FrameResultSnapshot> {
public:
    explicit FrameResultSnapshot(Frame& owner);
    ~FrameResultSnapshot() override;

    // Registers one attribute per counter and "Refresh.Timestamp".
    bool Initialize() override;

    // The frame's history (created on first use).
    FrameResultHistory* IntervalHistoryGet();
};

}  // namespace API
