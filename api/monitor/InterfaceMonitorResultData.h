// One sample of an interface monitor's history: the counters of one closed
// interval, or one cumulative sample. Made by the history for each counter
// map it receives and owned by it; not listed among the history's
// children, so its descriptions and refreshes do not reach it. Sends
// nothing; a counter the map lacks reads 0. One thread at a time.
#pragma once

#include "api/core/AbstractObject.h"
#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "api/monitor/InterfaceMonitorCounters.h"
#include "api/results/RefreshableResult.h"
#include "communication/InterfaceMonitorTypes.h"

namespace API {

class InterfaceMonitorResultHistory;

class InterfaceMonitorResultData : public AbstractObject,
                                   public InterfaceMonitorCounters,
                                   public proxy::Proxiable<InterfaceMonitorResultData> {
public:
    InterfaceMonitorResultData(InterfaceMonitorResultHistory& history,
                               Orvanta::Communication::InterfaceMonitor::CounterMap counters, ResultDataType type);
    ~InterfaceMonitorResultData() override;

    // Registers one attribute per counter.
    bool Initialize() override;
    bool Finalize() override;

    // Replaces the counters; the kind stays.
    void update(Orvanta::Communication::InterfaceMonitor::CounterMap counters);

protected:
    const Orvanta::Communication::InterfaceMonitor::CounterMap& CountersRef() const override;

private:
    struct Impl;
    PrivateImpl<InterfaceMonitorResultData, Impl> impl_;
};

}  // namespace API
