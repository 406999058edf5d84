/*
 * Builds a basic latency receiver's snapshot, fetching its counters at construction, and registers
 * its described attributes.
 */
#include "api/latency/LatencyBasicResultSnapshot.h"

#include "api/latency/LatencyBasic.h"
#include "api/latency/LatencyBasicResultHistory.h"

namespace API {

LatencyBasicResultSnapshot::LatencyBasicResultSnapshot(LatencyBasic& owner)
    : LatencyCounterValues(owner, "LatencyBasicResultSnapshot") {
    // A failure here throws from the constructor, so the receiver stores no snapshot.
    RefreshImpl();
}

LatencyBasicResultSnapshot::~LatencyBasicResultSnapshot() = default;

bool LatencyBasicResultSnapshot::Initialize() {
    KESTRIX_LATENCY_COUNTER_ROWS(KESTRIX_COUNTER_ATTRIBUTE, KESTRIX_COUNTER_ATTRIBUTE)
    RegisterAttribute("Interval.Duration", [this] { return Duration(IntervalDurationGet()); });
    // Refresh.Timestamp belongs to the snapshot; history samples do not register it.
    RegisterAttribute("Refresh.Timestamp", [this] { return Duration(RefreshTimestampGet()); });
    return AbstractObject::Initialize();
}

}  // namespace API
