/*
 * Builds one history sample by passing the history, the class name and the counters with their
 * result type to the shared counter-sample base.
 */
#include "api/stream/StreamResultData.h"

#include "api/stream/Stream.h"
#include "api/stream/StreamResultHistory.h"

namespace API {

StreamResultData::StreamResultData(StreamResultHistory& history, const Orvanta::Communication::Stream::CounterMap& counters,
                               ResultDataType type)
    : CounterResultSample(history, "StreamResultData", counters, type) {}

StreamResultData::~StreamResultData() = default;

}  // namespace API
