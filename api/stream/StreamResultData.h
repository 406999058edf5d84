// One sample of a stream's transmit history: the counters of one sampling
// interval, or the totals at the sample's time, as the server sent them.
//
// Made and owned by the stream's history, which hands it newer counters when
// the server sends the sample again. It sends nothing, save that
// IntervalDurationGet asks the history's sampling interval when the
// sample carries no IntervalDuration counter. Not among the history's
// described children. One thread at a time.
#pragma once

#include "api/core/Proxy.h"
#include "api/results/CounterResults.h"
#include "communication/StreamTypes.h"

namespace API {

class StreamResultHistory;

class StreamResultData
    : public Detail::CounterResultSample<StreamResultData, StreamResultHistory, Orvanta::Communication::Stream::CounterMap>,
      public proxy::Proxiable<StreamResultData> {
public:
    StreamResultData(StreamResultHistory& history, const Orvanta::Communication::Stream::CounterMap& counters,
                   ResultDataType type);
    ~StreamResultData() override;
};

}  // namespace API
