/*
 * Builds a basic latency receiver's history and fetches its samples once; a failed fetch throws
 * from the constructor.
 */
#include "api/latency/LatencyBasicResultHistory.h"

#include "api/latency/LatencyBasic.h"

namespace API {

LatencyBasicResultHistory::LatencyBasicResultHistory(LatencyBasic& owner)
    : CounterResultHistory(owner, "LatencyBasicResultHistory") {
    FetchOnce();
}

LatencyBasicResultHistory::~LatencyBasicResultHistory() = default;

}  // namespace API
