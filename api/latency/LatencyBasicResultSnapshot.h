// The current counters of one basic latency receiver as the traffic server
// last reported them: packets (valid and invalid), bytes, time stamps,
// frame sizes, minimum, average and maximum latency and jitter.
//
// A child of its receiver, made by LatencyBasic::ResultGet; the constructor
// fetches the counters once ("Latency.Basic.GetCounters", waiting) and its
// errors leave it. Refresh asks again; API::Kestrix::ResultsRefresh
// refreshes many snapshots with one "Latency.Basic.GetCounters/Batch"
// request per server when the server offers it. Each reply replaces the
// stored counters whole; a counter the reply lacks raises
// PrivateExceptions::CounterUnavailable (IntervalDuration has no stand-in).
// Getters never ask the server. One thread at a time.
#pragma once

#include "api/core/Proxy.h"
#include "api/latency/LatencyResults.h"
#include "communication/LatencyBasicTypes.h"

namespace API {

class LatencyBasic;
class LatencyBasicMobile;

class LatencyBasicResultSnapshot
    : public Detail::LatencyCounterValues<Detail::CounterResultSnapshot<
          LatencyBasicResultSnapshot, Orvanta::Communication::Latency::Basic::GetCounters, ResultLatency>>,
      public proxy::Proxiable<LatencyBasicResultSnapshot> {
public:
    explicit LatencyBasicResultSnapshot(LatencyBasic& owner);
    // The same on the endpoint's object; defined in its area.
    explicit LatencyBasicResultSnapshot(LatencyBasicMobile& owner);
    ~LatencyBasicResultSnapshot() override;

    // Registers one attribute per counter and "Refresh.Timestamp".
    bool Initialize() override;
};

}  // namespace API
