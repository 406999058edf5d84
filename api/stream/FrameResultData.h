// One sample of a frame's transmit history: the counters of one sampling
// interval, or the totals at the sample's time, as the server sent them.
//
// Made and owned by the frame's history, which hands it newer counters when
// the server sends the sample again. It sends nothing, save that
// IntervalDurationGet asks the history's sampling interval when the
// sample carries no IntervalDuration counter. Not among the history's
// described children. One thread at a time.
#pragma once

#include "api/core/Proxy.h"
#include "api/results/CounterResults.h"
#include "communication/FrameTypes.h"

namespace API {

class FrameResultHistory;

class FrameResultData
    : public Detail::CounterResultSample<FrameResultData, FrameResultHistory, Orvanta::Communication::Frame::CounterMap>,
      public proxy::Proxiable<FrameResultData> {
public:
    FrameResultData(FrameResultHistory& history, const Orvanta::Communication::Frame::CounterMap& counters,
                   ResultDataType type);
    ~FrameResultData() override;
};

}  // namespace API
