// The cumulative receive counters of one basic trigger as the server last
// reported them.
//
// A child of its trigger, made by TriggerBasic::ResultGet; the constructor
// fetches the counters once ("Trigger.GetCounters", waiting) and its errors
// leave it. Refresh asks again; API::Kestrix::ResultsRefresh refreshes many
// snapshots with one "Trigger.GetCounters/Batch" request per server when
// the server offers it. Each stored reply becomes a new sample object
// (TriggerBasicResultData, shown nested in the description), which the
// getters read; the previous one is released, so pointers to it die. A
// reply without IntervalDuration takes the sampling interval of the
// trigger's history, creating the history when there is none. Getters
// never ask the server. One thread at a time.
#pragma once

#include <cstdint>

#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "api/results/RefreshableResult.h"
#include "api/results/ResultCounters.h"
#include "communication/TriggerCommands.h"

namespace API {

class TriggerBasic;
class TriggerBasicMobile;
class TriggerBasicResultData;

class TriggerBasicResultSnapshot
    : public OwnerRefreshedResult<TriggerBasicResultSnapshot, Orvanta::Communication::Trigger::GetCounters>,
      public ResultCounters,
      public proxy::Proxiable<TriggerBasicResultSnapshot> {
public:
    explicit TriggerBasicResultSnapshot(TriggerBasic& trigger);
    // The same on the endpoint's object; defined in its area.
    explicit TriggerBasicResultSnapshot(TriggerBasicMobile& owner);
    ~TriggerBasicResultSnapshot() override;

    // Registers one attribute per counter and "Refresh.Timestamp".
    bool Initialize() override;
    // Releases the sample; sends nothing.
    bool Finalize() override;

    // The counters of the current sample; PrivateExceptions::CounterUnavailable
    // for one the last reply lacked.
    std::int64_t TimestampGet() const override;
    std::int64_t TimestampFirstGet() const override;
    std::int64_t TimestampLastGet() const override;
    std::int64_t PacketCountGet() const override;
    std::int64_t ByteCountGet() const override;
    std::int32_t FramesizeMaximumGet() const override;
    std::int32_t FramesizeMinimumGet() const override;
    // Nanoseconds.
    std::int64_t IntervalDurationGet() const;
    // Server time of the last stored reply, ns since the epoch; 0 after
    // Clear. Never throws.
    std::int64_t RefreshTimestampGet() const;

    // Local reset: refresh time stamp 0 and a sample without counters, save
    // the interval duration when the trigger's history holds it; sends
    // nothing.
    void Clear();
    // Stores one reply: its time stamp, then a new sample from its counters.
    void AcceptResult(const Orvanta::Communication::Trigger::Result& result);

private:
    // Under `trigger`, whose commands name `owner` (the same object).
    TriggerBasicResultSnapshot(AbstractObject& trigger, ResultOwner& owner);
    void Install(const Orvanta::Communication::Trigger::CounterMap& counters, bool askServer);
    TriggerBasicResultData& Sample() const;

    struct Impl;
    PrivateImpl<TriggerBasicResultSnapshot, Impl> impl_;
};

}  // namespace API
