// The receive counters of one basic trigger over time: cumulative and
// interval samples kept in the order received, with the server's sampling
// settings.
//
// A child of its trigger, made by TriggerBasic::ResultHistoryGet; the
// constructor fetches the history once ("Trigger.GetHistoryCounters",
// waiting) and its errors leave it. Each refresh merges the reply: a sample
// whose time stamp equals the newest stored one's updates it in place, any
// other is appended, one without a time stamp is skipped with a WARNING
// line. A new sample without IntervalDuration takes the sampling interval,
// so a merge may ask the server for it. The sampling settings are asked
// once and cached, whatever value the server answers; setters send first
// and cache on success, a new interval duration empties both lists.
// Samples handed out live until Clear, a new interval duration, the
// trigger's result clear or new filter, or the history's end. One thread
// at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "api/core/Proxy.h"
#include "api/results/RefreshableResult.h"
#include "api/results/ResultHistory.h"
#include "api/trigger/TriggerBasicResultData.h"
#include "communication/TriggerCommands.h"

namespace API {

class TriggerBasic;

class TriggerBasicResultHistory
    : public OwnerRefreshedResult<TriggerBasicResultHistory, Orvanta::Communication::Trigger::GetHistoryCounters,
                                  TriggerBasic>,
      public ResultHistoryCore<TriggerBasicResultData>,
      public proxy::Proxiable<TriggerBasicResultHistory> {
public:
    explicit TriggerBasicResultHistory(TriggerBasic& trigger);
    ~TriggerBasicResultHistory() override;

    // Registers "Sampling.IntervalDuration", "Sampling.BufferLength" and
    // "Refresh.Timestamp".
    bool Initialize() override;
    // Releases the samples; sends nothing.
    bool Finalize() override;

    // "Trigger.GetIntervalDuration" (ns) and "Trigger.GetIntervalBufferLength"
    // while not held; a failure leaves the setting unheld.
    std::int64_t SamplingIntervalDurationGet() const override;
    std::int64_t SamplingBufferLengthGet() const override;
    // Sends, then holds the value; the interval duration also empties both
    // lists. A refusal changes nothing.
    void SamplingIntervalDurationSet(std::int64_t duration) override;
    void SamplingBufferLengthSet(std::int64_t length) override;
    // The interval duration when held; sends nothing.
    std::optional<std::int64_t> SamplingIntervalDurationHeld() const { return intervalDuration_; }

    // Merges one reply: its time stamp, the cumulative samples, then the
    // interval samples. A sample that cannot be built (its interval
    // duration query fails, its map is full) stops the merge there.
    void AcceptResult(const Orvanta::Communication::Trigger::History& history);

private:
    // Appends each map as a new sample, or updates the newest sample when
    // the map carries its time stamp.
    void Merge(ResultSampleList<TriggerBasicResultData>& samples,
               const std::vector<Orvanta::Communication::Trigger::CounterMap>& maps);

    mutable std::optional<std::int64_t> intervalDuration_;
    mutable std::optional<std::int64_t> bufferLength_;
};

}  // namespace API
