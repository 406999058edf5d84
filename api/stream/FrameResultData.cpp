/*
 * Builds one frame history sample by passing the history, the counters and the result type to the
 * shared counter sample base.
 */
#include "api/stream/FrameResultData.h"

#include "api/stream/Frame.h"
#include "api/stream/FrameResultHistory.h"

namespace API {

FrameResultData::FrameResultData(FrameResultHistory& history, const Orvanta::Communication::Frame::CounterMap& counters,
                               ResultDataType type)
    : CounterResultSample(history, "FrameResultData", counters, type) {}

FrameResultData::~FrameResultData() = default;

}  // namespace API
