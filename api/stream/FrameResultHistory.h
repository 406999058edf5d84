// The transmit counters of one frame over time: cumulative and interval
// samples kept in the order received, with the server's sampling settings.
//
// A child of its frame, made by Frame::ResultHistoryGet; the constructor
// fetches the history once ("Frame.GetHistoryCounters", waiting) and its
// errors leave it. Each refresh merges the reply: a sample whose time
// stamp equals the newest stored one's updates it in place, any other is
// appended, one without a time stamp is skipped with a WARNING line. The
// sampling interval and buffer length are cached once read or set; a
// negative one is asked again. A new interval duration empties both lists.
// Samples handed out live until Clear, a new interval duration or the
// history's end. One thread at a time.
#pragma once

#include "api/core/Proxy.h"
#include "api/results/CounterResults.h"
#include "api/stream/FrameResultData.h"
#include "communication/FrameTypes.h"

namespace API {

class Frame;
class FrameMobile;

class FrameResultHistory
    : public Detail::CounterResultHistory<
          FrameResultHistory, Orvanta::Communication::Frame::GetHistoryCounters, FrameResultData,
          Detail::SamplingCommands<Orvanta::Communication::Frame::GetIntervalDuration,
                                   Orvanta::Communication::Frame::SetIntervalDuration,
                                   Orvanta::Communication::Frame::GetIntervalBufferLength,
                                   Orvanta::Communication::Frame::SetIntervalBufferLength,
                                   Detail::SamplingCache::NonNegative>>,
      public proxy::Proxiable<FrameResultHistory> {
public:
    explicit FrameResultHistory(Frame& owner);
    // The same on the endpoint's object; defined in its area.
    explicit FrameResultHistory(FrameMobile& owner);
    ~FrameResultHistory() override;
};

}  // namespace API
