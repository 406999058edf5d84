// One sample of a basic latency receiver's history: the counters of one
// sampling interval, or the totals at the sample's time, as the server
// sent them.
//
// Made and owned by the history, which hands it newer counters when the
// server sends the sample again. It sends nothing, save that
// IntervalDurationGet asks the history's sampling interval when the sample
// carries no IntervalDuration counter (PrivateExceptions::
// NullPointerException "LatencyBasicResultHistory" without a history as
// parent). Not among the history's described children. One thread at a
// time.
#pragma once

#include "api/core/Proxy.h"
#include "api/latency/LatencyResults.h"
#include "communication/LatencyBasicTypes.h"

namespace API {

class LatencyBasicResultHistory;

class LatencyBasicResultData
    : public Detail::LatencyCounterValues<Detail::CounterResultSample<LatencyBasicResultData, LatencyBasicResultHistory,
                                                                 Orvanta::Communication::Latency::Basic::CounterMap>>,
      public proxy::Proxiable<LatencyBasicResultData> {
public:
    LatencyBasicResultData(LatencyBasicResultHistory& history,
                           const Orvanta::Communication::Latency::Basic::CounterMap& counters, ResultDataType type);
    ~LatencyBasicResultData() override;

    // Registers "Snapshot.Type" and one attribute per counter.
    bool Initialize() override;
};

}  // namespace API
