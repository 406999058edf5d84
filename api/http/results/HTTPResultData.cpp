#include "api/http/results/HTTPResultData.h"

#include "api/http/results/HTTPResultHistory.h"
#include "api/http/results/HTTPSessionInfo.h"
#include "api/units/DataSize.h"
#include "api/units/Duration.h"

namespace API {

HTTPResultData::HTTPResultData(HTTPResultHistory& history, const CounterMap& counters, ResultDataType type)
    : AbstractObject(history, "HTTPResultData"), counters_(counters), type_(type) {
    history.UnregisterChild(this);
}

HTTPResultData::~HTTPResultData() = default;

bool HTTPResultData::Initialize() {
    RegisterAttribute("Average dataspeed", [this] { return AverageDataSpeedGet(); });
    RegisterAttribute("Rx.ByteCount.Header", [this] { return DataSize(RxByteCountHeaderGet()); });
    RegisterAttribute("Rx.ByteCount.Payload", [this] { return DataSize(RxByteCountPayloadGet()); });
    RegisterAttribute("Rx.ByteCount", [this] { return DataSize(RxByteCountTotalGet()); });
    RegisterAttribute("Tx.ByteCount.Header", [this] { return DataSize(TxByteCountHeaderGet()); });
    RegisterAttribute("Tx.ByteCount.Payload", [this] { return DataSize(TxByteCountPayloadGet()); });
    RegisterAttribute("Tx.ByteCount", [this] { return DataSize(TxByteCountTotalGet()); });
    RegisterAttribute("Rx.ByteCount.Rate", [this] { return RxByteCountRateGet(); });
    RegisterAttribute("Tx.ByteCount.Rate", [this] { return TxByteCountRateGet(); });
    RegisterAttribute("Tx.Time.First", [this] { return RelativeTimeText(TxTimestampFirstGet()); });
    RegisterAttribute("Tx.Time.Last", [this] { return RelativeTimeText(TxTimestampLastGet()); });
    RegisterAttribute("Rx.Time.First", [this] { return RelativeTimeText(RxTimestampFirstGet()); });
    RegisterAttribute("Rx.Time.Last", [this] { return RelativeTimeText(RxTimestampLastGet()); });
    RegisterAttribute("Latency.Average", [this] { return Duration(LatencyAverageGet(0)); });
    RegisterAttribute("Latency.Minimum", [this] { return Duration(LatencyMinimumGet(0)); });
    RegisterAttribute("Latency.Maximum", [this] { return Duration(LatencyMaximumGet(0)); });
    RegisterAttribute("Jitter", [this] { return Duration(JitterGet(0)); });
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
