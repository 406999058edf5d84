#include "api/http/results/HTTPResultSnapshot.h"

#include <utility>

#include "api/http/results/HTTPSessionInfo.h"
#include "api/units/DataSize.h"
#include "api/units/Duration.h"

namespace API {

HTTPResultSnapshot::HTTPResultSnapshot(HTTPSessionInfo& session)
    : OwnerRefreshedResult(session, session, "HTTPResultSnapshot"), session_(session) {
    RefreshImpl();
}

HTTPResultSnapshot::~HTTPResultSnapshot() = default;

bool HTTPResultSnapshot::Initialize() {
    RegisterAttribute("Cumulative/Interval", [] { return Cumulative; });
    RegisterAttribute("RefreshTimestamp", &HTTPResultSnapshot::RefreshTimestampGet);
    RegisterAttribute("Rx.ByteCount.Header", [this] { return DataSize(RxByteCountHeaderGet()); });
    RegisterAttribute("Rx.ByteCount.Payload", [this] { return DataSize(RxByteCountPayloadGet()); });
    RegisterAttribute("Rx.ByteCount.Rate", [this] { return RxByteCountRateGet(); });
    RegisterAttribute("Rx.ByteCount.Total", [this] { return DataSize(RxByteCountTotalGet()); });
    RegisterAttribute("Rx.Time.First", [this] { return RelativeTimeText(RxTimestampFirstGet()); });
    RegisterAttribute("Rx.Time.Last", [this] { return RelativeTimeText(RxTimestampLastGet()); });
    RegisterAttribute("Tx.ByteCount.Header", [this] { return DataSize(TxByteCountHeaderGet()); });
    RegisterAttribute("Tx.ByteCount.Payload", [this] { return DataSize(TxByteCountPayloadGet()); });
    RegisterAttribute("Tx.ByteCount.Rate", [this] { return TxByteCountRateGet(); });
    RegisterAttribute("Tx.ByteCount.Total", [this] { return DataSize(TxByteCountTotalGet()); });
    RegisterAttribute("Tx.Time.First", [this] { return RelativeTimeText(TxTimestampFirstGet()); });
    RegisterAttribute("Tx.Time.Last", [this] { return RelativeTimeText(TxTimestampLastGet()); });
    RegisterAttribute("Latency.Average", [this] { return Duration(LatencyAverageGet(0)); });
    RegisterAttribute("Latency.Minimum", [this] { return Duration(LatencyMinimumGet(0)); });
    RegisterAttribute("Latency.Maximum", [this] { return Duration(LatencyMaximumGet(0)); });
    RegisterAttribute("Jitter", [this] { return Duration(JitterGet(0)); });
    return AbstractObject::Initialize();
}

bool HTTPResultSnapshot::Finalize() { return AbstractObject::Finalize(); }

std::int64_t HTTPResultSnapshot::RefreshTimestampGet() const { return Counter(CounterId::TimeSnapshotRequested); }
std::int64_t HTTPResultSnapshot::TimeSnapshotRequested() const { return record_.refreshTimestamp; }

void HTTPResultSnapshot::AcceptResult(const Record& record) { record_ = record; }

void HTTPResultSnapshot::update(CounterMap counters) { record_.counters = std::move(counters); }

const HTTPSessionInfo* HTTPResultSnapshot::SessionInfoOf() const { return &session_; }

}  // namespace API
