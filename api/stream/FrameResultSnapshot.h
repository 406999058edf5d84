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
#include "api/results/CounterResults.h"
#include "communication/FrameTypes.h"

namespace API {

class Frame;
class FrameMobile;

class FrameResultSnapshot
    : public Detail::CounterResultSnapshot<FrameResultSnapshot, Orvanta::Communication::Frame::GetCumulativeSnapshot>,
      public proxy::Proxiable<FrameResultSnapshot> {
public:
    explicit FrameResultSnapshot(Frame& owner);
    // The same on the endpoint's object; defined in its area.
    explicit FrameResultSnapshot(FrameMobile& owner);
    ~FrameResultSnapshot() override;

    // Registers one attribute per counter and "Refresh.Timestamp".
    bool Initialize() override;
};

}  // namespace API
