/*
 * Builds one history sample of a basic latency receiver from the counters the history hands it,
 * and registers its described attributes.
 */
#include "api/latency/LatencyBasicResultData.h"

#include "api/latency/LatencyBasic.h"
#include "api/latency/LatencyBasicResultHistory.h"

namespace API {

LatencyBasicResultData::LatencyBasicResultData(LatencyBasicResultHistory& history,
                                               const Orvanta::Communication::Latency::Basic::CounterMap& counters,
                                               ResultDataType type)
    : LatencyCounterValues(history, "LatencyBasicResult", counters, type) {}

LatencyBasicResultData::~LatencyBasicResultData() = default;

bool LatencyBasicResultData::Initialize() {
    RegisterAttribute("Snapshot.Type", [this] { return TypeGet(); });
    // One attribute per latency counter row, from the shared row list.
    KESTRIX_LATENCY_COUNTER_ROWS(KESTRIX_COUNTER_ATTRIBUTE, KESTRIX_COUNTER_ATTRIBUTE)
    RegisterAttribute("Interval.Duration", [this] { return Duration(IntervalDurationGet()); });
    return AbstractObject::Initialize();
}

}  // namespace API
