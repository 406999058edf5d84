// The counters of one basic latency receiver over time: cumulative and
// interval samples kept in the order received, with the server's sampling
// settings.
//
// A child of its receiver, made by LatencyBasic::ResultHistoryGet; the
// constructor fetches the history once ("Latency.Basic.GetHistoryCounters",
// waiting) and its errors leave it. Each refresh merges the reply: a
// sample whose time stamp equals the newest stored one's updates it in
// place, any other is appended, one without a time stamp is skipped with a
// WARNING line. The sampling interval and buffer length are asked once and
// cached, whatever the server answers; a new interval duration empties
// both lists. Samples handed out
// live until Clear, a new interval duration or the history's end. One
// thread at a time.
#pragma once

#include "api/core/Proxy.h"
#include "api/latency/LatencyBasicResultData.h"
#include "api/results/CounterResults.h"
#include "communication/LatencyBasicTypes.h"

namespace API {

class LatencyBasic;
class LatencyBasicMobile;

class LatencyBasicResultHistory
    : public Detail::CounterResultHistory<
          LatencyBasicResultHistory, Orvanta::Communication::Latency::Basic::GetHistoryCounters,
          LatencyBasicResultData,
          Detail::SamplingCommands<Orvanta::Communication::Latency::Basic::GetIntervalDuration,
                                   Orvanta::Communication::Latency::Basic::SetIntervalDuration,
                                   Orvanta::Communication::Latency::Basic::GetIntervalBufferLength,
                                   Orvanta::Communication::Latency::Basic::SetIntervalBufferLength,
                                   Detail::SamplingCache::AnyValue>>,
      public proxy::Proxiable<LatencyBasicResultHistory> {
public:
    explicit LatencyBasicResultHistory(LatencyBasic& owner);
    // The same on the endpoint's object; defined in its area.
    explicit LatencyBasicResultHistory(LatencyBasicMobile& owner);
    ~LatencyBasicResultHistory() override;
};

}  // namespace API
