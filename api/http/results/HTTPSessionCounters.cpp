/*
 * Reads every session counter from the map the derived class supplies, and derives totals,
 * per-direction durations and rates, and the average data speed from them. The derived class also
 * names the session, whose request method and viewpoint pick the direction for the average speed.
 * RegisterCounterAttributes ties the same getters to an object's description, so every shown value
 * is read from the map when it is displayed.
 */
#include "api/http/results/HTTPSessionCounters.h"

#include "api/core/AbstractObject.h"
#include "api/core/Exception.h"
#include "api/http/HTTPEnumerations.h"
#include "api/http/results/HTTPSessionInfo.h"
#include "api/results/ResultCounter.h"
#include "api/units/DataSize.h"
#include "api/units/Duration.h"

namespace API {

using Id = HTTPSessionCounters::CounterId;

// This is the single read path for the required counters; each call looks the id up in the current
// map.
std::int64_t HTTPSessionCounters::Counter(CounterId id) const { return GetCounter(CountersRef(), id); }

std::int64_t HTTPSessionCounters::TimestampGet() const { return Counter(Id::TimeSnapshotCreated); }
std::int64_t HTTPSessionCounters::TimeFirstSnapshotCreated() const { return Counter(Id::TimeFirstSnapshotCreated); }
std::int64_t HTTPSessionCounters::RxTimestampFirstGet() const { return Counter(Id::TimeFirstReceived); }
std::int64_t HTTPSessionCounters::RxTimestampLastGet() const { return Counter(Id::TimeLastReceived); }
std::int64_t HTTPSessionCounters::TxTimestampFirstGet() const { return Counter(Id::TimeFirstSent); }
std::int64_t HTTPSessionCounters::TxTimestampLastGet() const { return Counter(Id::TimeLastSent); }
std::int64_t HTTPSessionCounters::IntervalDurationGet() const { return Counter(Id::IntervalDuration); }

std::int64_t HTTPSessionCounters::RxByteCountHeaderGet() const { return Counter(Id::RxHeaderBytes); }
std::int64_t HTTPSessionCounters::RxByteCountPayloadGet() const { return Counter(Id::RxPayloadBytes); }
// Example: header 200 and payload 800 give 1000. A missing header counter fails before the payload
// is read.
std::int64_t HTTPSessionCounters::RxByteCountTotalGet() const {
    const std::int64_t header = RxByteCountHeaderGet();
    return header + RxByteCountPayloadGet();
}
std::int64_t HTTPSessionCounters::TxByteCountHeaderGet() const { return Counter(Id::TxHeaderBytes); }
std::int64_t HTTPSessionCounters::TxByteCountPayloadGet() const { return Counter(Id::TxPayloadBytes); }
std::int64_t HTTPSessionCounters::TxByteCountTotalGet() const {
    const std::int64_t header = TxByteCountHeaderGet();
    return header + TxByteCountPayloadGet();
}

std::int64_t HTTPSessionCounters::LatencyAverageGet(std::int64_t fallback) const {
    return GetCounterOr(CountersRef(), Id::AverageLatency, fallback);
}
std::int64_t HTTPSessionCounters::LatencyMinimumGet(std::int64_t fallback) const {
    return GetCounterOr(CountersRef(), Id::MinimumLatency, fallback);
}
std::int64_t HTTPSessionCounters::LatencyMaximumGet(std::int64_t fallback) const {
    return GetCounterOr(CountersRef(), Id::MaximumLatency, fallback);
}
std::int64_t HTTPSessionCounters::JitterGet(std::int64_t fallback) const {
    return GetCounterOr(CountersRef(), Id::Jitter, fallback);
}

// Example: last 3,000,000,000 and first 1,000,000,000 give 2,000,000,000 ns. HTTPResultData
// replaces this with the interval duration for interval samples.
std::int64_t HTTPSessionCounters::RxDurationGet() const {
    const std::int64_t last = RxTimestampLastGet();
    return last - RxTimestampFirstGet();
}
std::int64_t HTTPSessionCounters::TxDurationGet() const {
    const std::int64_t last = TxTimestampLastGet();
    return last - TxTimestampFirstGet();
}

DataRate HTTPSessionCounters::RxByteCountRateGet() const {
    // Checked before any time stamp is read, so a direction that moved no bytes needs no time
    // counters. The total is read again below.
    if (RxByteCountTotalGet() == 0) return DataRate(DataSize(0), Duration(0));
    const std::int64_t duration = RxDurationGet();
    // Example: 1000 bytes over 2,000,000,000 ns make the rate 1000 bytes per 2 s.
    return DataRate(DataSize(RxByteCountTotalGet()), Duration(duration));
}

DataRate HTTPSessionCounters::TxByteCountRateGet() const {
    if (TxByteCountTotalGet() == 0) return DataRate(DataSize(0), Duration(0));
    const std::int64_t duration = TxDurationGet();
    return DataRate(DataSize(TxByteCountTotalGet()), Duration(duration));
}

DataRate HTTPSessionCounters::AverageDataSpeedGet() const {
    const HTTPSessionInfo* session = SessionInfoOf();
    // A sample whose history's parent is not session information ends here.
    if (!session) throw PrivateExceptions::NullPointerException("HTTPSessionInfo");
    const HTTPRequestMethod method = session->RequestMethodGet();
    if (method != HTTPRequestMethod::Get && method != HTTPRequestMethod::Put) {
        throw InvalidEnumException<HTTPRequestMethod>(method);
    }
    // Worked cases: client GET gives true == true, so it receives (Rx). Server GET gives true ==
    // false, so it sends (Tx). Client PUT gives false == true, so it sends. Server PUT gives false
    // == false, so it receives.
    const bool receives = (method == HTTPRequestMethod::Get) == session->SeenFromClient();
    return receives ? RxByteCountRateGet() : TxByteCountRateGet();
}

// Each lambda captures this, so the counters object must live as long as the attributes stay
// registered on object.
void HTTPSessionCounters::RegisterCounterAttributes(AbstractObject& object, const char* rxTotal,
                                                    const char* txTotal) const {
    object.RegisterAttribute("Rx.ByteCount.Header", [this] { return DataSize(RxByteCountHeaderGet()); });
    object.RegisterAttribute("Rx.ByteCount.Payload", [this] { return DataSize(RxByteCountPayloadGet()); });
    object.RegisterAttribute(rxTotal, [this] { return DataSize(RxByteCountTotalGet()); });
    object.RegisterAttribute("Rx.ByteCount.Rate", [this] { return RxByteCountRateGet(); });
    object.RegisterAttribute("Rx.Time.First", [this] { return RelativeTimeText(RxTimestampFirstGet()); });
    object.RegisterAttribute("Rx.Time.Last", [this] { return RelativeTimeText(RxTimestampLastGet()); });
    object.RegisterAttribute("Tx.ByteCount.Header", [this] { return DataSize(TxByteCountHeaderGet()); });
    object.RegisterAttribute("Tx.ByteCount.Payload", [this] { return DataSize(TxByteCountPayloadGet()); });
    object.RegisterAttribute(txTotal, [this] { return DataSize(TxByteCountTotalGet()); });
    object.RegisterAttribute("Tx.ByteCount.Rate", [this] { return TxByteCountRateGet(); });
    object.RegisterAttribute("Tx.Time.First", [this] { return RelativeTimeText(TxTimestampFirstGet()); });
    object.RegisterAttribute("Tx.Time.Last", [this] { return RelativeTimeText(TxTimestampLastGet()); });
    // The fallback 0 shows a missing latency as a zero duration instead of failing the
    // description.
    object.RegisterAttribute("Latency.Average", [this] { return Duration(LatencyAverageGet(0)); });
    object.RegisterAttribute("Latency.Minimum", [this] { return Duration(LatencyMinimumGet(0)); });
    object.RegisterAttribute("Latency.Maximum", [this] { return Duration(LatencyMaximumGet(0)); });
    object.RegisterAttribute("Jitter", [this] { return Duration(JitterGet(0)); });
}

std::string HTTPSessionCounters::RelativeTimeText(std::int64_t timestamp) const {
    // Zero is taken as no time stamp; only otherwise is the first snapshot counter read. Example:
    // 5,000,000,000 with a first snapshot at 2,000,000,000 shows 3,000,000,000 ns as duration
    // text.
    if (timestamp == 0) return "(not available)";
    return Duration(timestamp - TimeFirstSnapshotCreated()).toString();
}

}  // namespace API
