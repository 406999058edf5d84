// The receive counters of one basic trigger over time: cumulative and
// interval samples kept in the order received, with the server's sampling
// settings.
//
// A child of its trigger, made by TriggerBasic::ResultHistoryGet; the
// constructor fetches the history once ("Trigger.GetHistoryCounters",
// waiting) and its errors leave it. Each refresh merges the reply: a sample
// whose time stamp equals the newest stored one's updates it in place, any
// other is appended, one without a time stamp is skipped with a WARNING
// line before any sample is built. A new sample without IntervalDuration
// takes the sampling interval, so a merge may ask the server for it; an
// updated one takes its counters as received. The sampling settings are asked
// once and cached, whatever value the server answers; setters send first
// and cache on success, a new interval duration empties both lists.
// Samples handed out live until Clear, a new interval duration, the
// trigger's result clear or new filter, or the history's end. One thread
// at a time.
#pragma once

#include <cstdint>

#include "api/core/Proxy.h"
#include "api/results/CounterResults.h"
#include "api/trigger/TriggerBasicResultData.h"
#include "communication/TriggerCommands.h"

namespace API {

class TriggerBasic;
class TriggerBasicMobile;

class TriggerBasicResultHistory
    : public Detail::CounterResultHistory<
          TriggerBasicResultHistory, Orvanta::Communication::Trigger::GetHistoryCounters, TriggerBasicResultData,
          Detail::SamplingCommands<Orvanta::Communication::Trigger::GetIntervalDuration,
                                   Orvanta::Communication::Trigger::SetIntervalDuration,
                                   Orvanta::Communication::Trigger::GetIntervalBufferLength,
                                   Orvanta::Communication::Trigger::SetIntervalBufferLength,
                                   Detail::SamplingCache::AnyValue>,
          Detail::MergeReceivedWithLast>,
      public proxy::Proxiable<TriggerBasicResultHistory> {
public:
    explicit TriggerBasicResultHistory(TriggerBasic& trigger);
    // The same on the endpoint's object; defined in its area.
    explicit TriggerBasicResultHistory(TriggerBasicMobile& owner);
    ~TriggerBasicResultHistory() override;

    // "Trigger.GetIntervalDuration" (ns) and "Trigger.GetIntervalBufferLength"
    // while not held; a failure leaves the setting unheld. Declared here
    // for the binding, which binds a class's own methods.
    std::int64_t SamplingIntervalDurationGet() const override;
    std::int64_t SamplingBufferLengthGet() const override;
};

}  // namespace API
