// A frame-size distribution trigger of a traffic port: the server counts
// the frames the port receives that match the trigger's filter (a BPF
// text), per frame size, with the frames below and above its size range.
//
// Made by KestrixPort::RxTriggerSizeDistributionAdd, which owns it: the
// constructor waits until the server has created the trigger
// ("SizeDistribution.Create"), and Initialize sets the empty filter. The
// filter is cached once the server accepted it; a new filter clears
// nothing. The snapshot is made on first use and owned by the trigger.
// Finalize releases the snapshot, then sends "SizeDistribution.Destroy"
// without waiting. One thread at a time; the trigger takes no locks.
#pragma once

#include <string>

#include "api/core/RemoteObject.h"
#include "api/results/ResultOwner.h"
#include "api/rx/Rx.h"

namespace API {

class KestrixPort;
class TriggerSizeDistributionImpl;
class TriggerSizeDistributionResultSnapshot;

class TriggerSizeDistribution
    : public RemoteObject<TriggerSizeDistribution, KestrixPort, Trigger, TriggerSizeDistributionImpl>,
      public ResultOwner {
public:
    // Sends "SizeDistribution.Create" with the port's id; a refusal leaves
    // the constructor and no trigger exists.
    explicit TriggerSizeDistribution(KestrixPort& port);
    ~TriggerSizeDistribution() override;

    // Sets the empty filter.
    bool Initialize() override;

    // "SizeDistribution.SetFilter", then caches the filter. A refused
    // filter (ConfigError) changes nothing.
    void FilterSet(const std::string& filter) override;
    // The cached filter; sends nothing.
    std::string FilterGet() const override;

    // Sends "SizeDistribution.ClearCounters" and waits; once the server
    // cleared, the snapshot (if made) is cleared locally.
    void ResultClear();
    // Made on first use (which fetches once; a failure leaves none behind);
    // owned by the trigger.
    TriggerSizeDistributionResultSnapshot* ResultGet();

    using Impl = TriggerSizeDistributionImpl;
};

}  // namespace API
