/*
 * Holds one session's cumulative counters as a whole reply record and serves the shared counter
 * getters from it. The reply's time stamp and its counters are replaced together, or the counters
 * alone.
 */
#include "api/http/results/HTTPResultSnapshot.h"

#include <utility>

#include "api/http/results/HTTPSessionInfo.h"

namespace API {

HTTPResultSnapshot::HTTPResultSnapshot(HTTPSessionInfo& session)
    : OwnerRefreshedResult(session, session, "HTTPResultSnapshot"), session_(session) {
    // Reads the counters before the object is returned; an error leaves the constructor.
    RefreshImpl();
}

HTTPResultSnapshot::~HTTPResultSnapshot() = default;

bool HTTPResultSnapshot::Initialize() {
    RegisterAttribute("Cumulative/Interval", [] { return Cumulative; });
    RegisterAttribute("RefreshTimestamp", &HTTPResultSnapshot::RefreshTimestampGet);
    RegisterCounterAttributes(*this, "Rx.ByteCount.Total", "Tx.ByteCount.Total");
    return AbstractObject::Initialize();
}

bool HTTPResultSnapshot::Finalize() { return AbstractObject::Finalize(); }

std::int64_t HTTPResultSnapshot::RefreshTimestampGet() const { return Counter(CounterId::TimeSnapshotRequested); }
std::int64_t HTTPResultSnapshot::TimeSnapshotRequested() const { return record_.refreshTimestamp; }

void HTTPResultSnapshot::AcceptResult(const Record& record) { record_ = record; }

void HTTPResultSnapshot::update(CounterMap counters) { record_.counters = std::move(counters); }

// Never null, so AverageDataSpeedGet on a snapshot does not throw NullPointerException.
const HTTPSessionInfo* HTTPResultSnapshot::SessionInfoOf() const { return &session_; }

}  // namespace API
