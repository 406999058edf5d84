/*
 * Keeps one history sample's counter map and kind, and serves the shared counter getters from that
 * map. It finds its session by going up from the history that owns it. An interval sample reports
 * the interval duration as the duration of both directions, so its rates cover the whole interval.
 */
#include "api/http/results/HTTPResultData.h"

#include "api/http/results/HTTPResultHistory.h"
#include "api/http/results/HTTPSessionInfo.h"

namespace API {

HTTPResultData::HTTPResultData(HTTPResultHistory& history, const CounterMap& counters, ResultDataType type)
    : AbstractObject(history, "HTTPResultData"), counters_(counters), type_(type) {
    // Keeps the sample out of the history's described children. Its parent stays the history,
    // which SessionInfoOf goes through.
    history.UnregisterChild(this);
}

HTTPResultData::~HTTPResultData() = default;

bool HTTPResultData::Initialize() {
    RegisterAttribute("Average dataspeed", [this] { return AverageDataSpeedGet(); });
    RegisterCounterAttributes(*this, "Rx.ByteCount", "Tx.ByteCount");
    return AbstractObject::Initialize();
}

bool HTTPResultData::Finalize() { return AbstractObject::Finalize(); }

std::int64_t HTTPResultData::TimeSnapshotRequested() const { return Counter(CounterId::TimeSnapshotRequested); }

const HTTPSessionInfo* HTTPResultData::SessionInfoOf() const {
    const AbstractObject* history = ParentGet();
    return history ? dynamic_cast<const HTTPSessionInfo*>(history->ParentGet()) : nullptr;
}

std::int64_t HTTPResultData::RxDurationGet() const {
    return type_ == Cumulative ? HTTPSessionCounters::RxDurationGet() : IntervalDurationGet();
}
std::int64_t HTTPResultData::TxDurationGet() const {
    return type_ == Cumulative ? HTTPSessionCounters::TxDurationGet() : IntervalDurationGet();
}

}  // namespace API
