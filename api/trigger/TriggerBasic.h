// A basic trigger of a traffic port: the server counts the frames the port
// receives that match the trigger's filter (a BPF text), with their bytes,
// arrival times and size extremes.
//
// Made by KestrixPort::RxTriggerBasicAdd, which owns it: the constructor
// waits until the server has created the trigger ("Trigger.CreateBasic"),
// and Initialize sets the empty filter, which clears the counters. The
// filter is cached once the server accepted it; every accepted filter
// clears the results as ResultClear does. The snapshot and the history
// are made on first use and owned by the trigger. Finalize releases the
// snapshot, then the history, then sends "Trigger.Destroy" without
// waiting. One thread at a time; the trigger takes no locks.
#pragma once

#include <string>

#include "api/core/RemoteObject.h"
#include "api/rx/Rx.h"
#include "api/trigger/TriggerBasicResultOwner.h"

namespace API {

class KestrixPort;
class TriggerBasicImpl;
class TriggerBasicResultHistory;
class TriggerBasicResultSnapshot;

class TriggerBasic : public RemoteObject<TriggerBasic, KestrixPort, Trigger, TriggerBasicImpl>,
                     public TriggerBasicResultOwner {
public:
    // Sends "Trigger.CreateBasic" with the port's id; a refusal leaves the
    // constructor and no trigger exists.
    explicit TriggerBasic(KestrixPort& port);
    ~TriggerBasic() override;

    // Registers "Filter", then sets the empty filter (which clears).
    bool Initialize() override;
    // Releases the results, then sends "Trigger.Destroy" without waiting.
    bool Finalize() override;

    // "Trigger.SetFilter", then caches the filter and runs ResultClear. A
    // refused filter (ConfigError) changes nothing and clears nothing.
    void FilterSet(const std::string& filter) override;
    // The cached filter; sends nothing.
    std::string FilterGet() const override;

    // Empties the history and the snapshot (those made), then sends
    // "Trigger.ClearCounters" and waits.
    void ResultClear();
    // Made on first use (which fetches once; a failure leaves none behind);
    // owned by the trigger.
    TriggerBasicResultSnapshot* ResultGet();
    TriggerBasicResultHistory* ResultHistoryGet() override;
    // The history above: a snapshot's stand-in for a missing
    // IntervalDuration.
    ResultSampling* ResultSamplingGet() override;
    // The history when made, else null; sends nothing.
    TriggerBasicResultHistory* ResultHistoryHeld() const override;

    using Impl = TriggerBasicImpl;
};

}  // namespace API
