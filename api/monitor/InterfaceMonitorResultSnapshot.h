// The live counters of an interface monitor: what the server counted in
// the period in progress, as last fetched ("InterfaceMonitor.GetCounters").
//
// A child of its monitor, made by InterfaceMonitor::ResultGet; the
// constructor fetches once and its errors leave it. Refresh asks again;
// API::Kestrix::ResultsRefresh refreshes many snapshots with one
// "InterfaceMonitor.GetCounters/Batch" request per server when the server
// offers it. Each refresh replaces the counters whole. Getters never ask
// the server; a counter the last reply lacked reads 0. One thread at a
// time.
#pragma once

#include <cstdint>

#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "api/monitor/InterfaceMonitorCounters.h"
#include "api/results/RefreshableResult.h"
#include "communication/InterfaceMonitorTypes.h"

namespace API {

class InterfaceMonitor;

class InterfaceMonitorResultSnapshot
    : public OwnerRefreshedResult<InterfaceMonitorResultSnapshot,
                                  Orvanta::Communication::InterfaceMonitor::GetCounters>,
      public InterfaceMonitorCounters,
      public proxy::Proxiable<InterfaceMonitorResultSnapshot> {
public:
    // A batched reply short of records leaves the rest unchanged.
    static constexpr ShortBatchReply shortBatchReply = ShortBatchReply::LeaveRest;

    explicit InterfaceMonitorResultSnapshot(InterfaceMonitor& monitor);
    ~InterfaceMonitorResultSnapshot() override;

    // Registers one attribute per counter and "Refresh.Timestamp".
    bool Initialize() override;
    // Releases the counters; sends nothing.
    bool Finalize() override;

    // Server time of the counters held, ns since the epoch; 0 before.
    std::int64_t RefreshTimestampGet() const;

    // No counters and refresh time stamp 0 until the next refresh; sends
    // nothing.
    void Clear();
    // Stores one reply whole.
    void AcceptResult(const Orvanta::Communication::InterfaceMonitor::InterfaceMonitorResult& result);

protected:
    const Orvanta::Communication::InterfaceMonitor::CounterMap& CountersRef() const override;

private:
    struct Impl;
    PrivateImpl<InterfaceMonitorResultSnapshot, Impl> impl_;
};

}  // namespace API
