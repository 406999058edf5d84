// One set of receive counters of a basic trigger: the current counters of
// its snapshot, or one cumulative or interval sample of its history.
//
// Made and owned by the snapshot or the history, its parent. A map without
// an IntervalDuration counter is completed at construction with the
// sampling interval of the trigger's history (the snapshot's object finds
// the history through the trigger, creating it when there is none; this can
// ask the server), save for a snapshot's local clear, which asks nothing; a
// later update is taken as it comes. Sends nothing of
// its own. Not among the parent's listed children. One thread at a time.
#pragma once

#include <cstdint>

#include "api/core/AbstractObject.h"
#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "api/results/RefreshableResult.h"
#include "api/results/CounterResults.h"
#include "communication/TriggerTypes.h"

namespace API {

class TriggerBasicResultHistory;
class TriggerBasicResultSnapshot;

class TriggerBasicResultData : public AbstractObject,
                               public Detail::CounterValues<Orvanta::Communication::Trigger::CounterMap>,
                               public proxy::Proxiable<TriggerBasicResultData> {
public:
    using CounterMap = Orvanta::Communication::Trigger::CounterMap;

    // A missing IntervalDuration is filled from the history; its errors,
    // std::runtime_error "StaticVector Capacity exceeded." for a full map,
    // and PrivateExceptions::NullPointerException "TriggerBasicResultHistory"
    // when no history is found, leave the constructor.
    // With `askServer` false nothing is sent: a missing IntervalDuration
    // takes the trigger's history's interval only when the history exists
    // and holds it, and stays missing otherwise (a snapshot's local clear).
    TriggerBasicResultData(TriggerBasicResultSnapshot& snapshot, CounterMap counters, ResultDataType type,
                           bool askServer = true);
    TriggerBasicResultData(TriggerBasicResultHistory& history, CounterMap counters, ResultDataType type);
    ~TriggerBasicResultData() override;

    // Registers "Snapshot.Type" and one attribute per counter.
    bool Initialize() override;
    bool Finalize() override;
    void RefreshImpl() override;

    ResultDataType TypeGet() const;
    // The parent history, or the trigger's history for the snapshot's
    // object (created on first use); PrivateExceptions::NullPointerException
    // "TriggerBasicResultHistory" for any other parent.
    TriggerBasicResultHistory* ResultHistoryGet() const;
    // Nanoseconds; PrivateExceptions::CounterUnavailable when absent.
    std::int64_t IntervalDurationGet() const;
    // Replaces the counter map whole; nothing is filled in.
    void update(const CounterMap& counters);
    void UpdateCounters(const TriggerBasicResultData& other) { update(other.CountersRef()); }

protected:
    const CounterMap& CountersRef() const override;

private:
    void FillIntervalDuration(bool askServer);

    struct State {
        ResultDataType type;
        CounterMap counters;
    };
    PrivateImpl<TriggerBasicResultData, State> state_;
};

}  // namespace API
