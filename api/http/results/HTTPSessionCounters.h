// The counters of one HTTP session as one counter map holds them: the
// getters that the session's snapshot and its samples share, with the
// totals, rates and average data speed derived from them.
//
// A getter of a missing counter raises PrivateExceptions::CounterUnavailable
// naming it; the latency getters return the caller's fallback instead.
// Nothing is cached: every getter reads the map anew. One thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "api/units/DataRate.h"
#include "communication/HTTPSessionTypes.h"

namespace API {

class AbstractObject;
class HTTPSessionInfo;

class HTTPSessionCounters {
public:
    using CounterId = Orvanta::Communication::HTTP::SessionInfo::CounterId;
    using CounterMap = Orvanta::Communication::HTTP::SessionInfo::CounterMap;

    // Time stamps in ns since the epoch.
    std::int64_t TimestampGet() const;
    std::int64_t TimeFirstSnapshotCreated() const;
    std::int64_t RxTimestampFirstGet() const;
    std::int64_t RxTimestampLastGet() const;
    std::int64_t TxTimestampFirstGet() const;
    std::int64_t TxTimestampLastGet() const;
    // Nanoseconds.
    std::int64_t IntervalDurationGet() const;

    // HTTP header and payload bytes; a total reads the header first.
    std::int64_t RxByteCountHeaderGet() const;
    std::int64_t RxByteCountPayloadGet() const;
    std::int64_t RxByteCountTotalGet() const;
    std::int64_t TxByteCountHeaderGet() const;
    std::int64_t TxByteCountPayloadGet() const;
    std::int64_t TxByteCountTotalGet() const;

    // Nanoseconds, or `fallback` without the counter.
    std::int64_t LatencyAverageGet(std::int64_t fallback) const;
    std::int64_t LatencyMinimumGet(std::int64_t fallback) const;
    std::int64_t LatencyMaximumGet(std::int64_t fallback) const;
    std::int64_t JitterGet(std::int64_t fallback) const;

    // A direction's total over its duration; a direction without bytes is
    // 0 bytes over 0 ns and reads no time counter.
    DataRate RxByteCountRateGet() const;
    DataRate TxByteCountRateGet() const;
    // The rate of the direction the request's payload flows: seen from a
    // client, GET receives and PUT sends; seen from the server the
    // reverse. Any other method throws InvalidEnumException<HTTPRequestMethod>.
    DataRate AverageDataSpeedGet() const;

    virtual ~HTTPSessionCounters() = default;

protected:
    // The counters read.
    virtual const CounterMap& CountersRef() const = 0;
    // The session the counters belong to; null when there is none.
    virtual const HTTPSessionInfo* SessionInfoOf() const = 0;
    // A direction's duration: its last time stamp minus its first (the
    // last read first), unless the class says otherwise.
    virtual std::int64_t RxDurationGet() const;
    virtual std::int64_t TxDurationGet() const;

    std::int64_t Counter(CounterId id) const;
    // Registers on `object` (this one) the attributes of the bytes, their
    // rates and times and the latencies, the totals under `rxTotal` and
    // `txTotal`; each reads its getter when shown, the latencies with 0 as
    // their fallback.
    void RegisterCounterAttributes(AbstractObject& object, const char* rxTotal, const char* txTotal) const;
    // "(not available)" for 0, else the time since the session's first
    // snapshot as a duration text.
    std::string RelativeTimeText(std::int64_t timestamp) const;
};

}  // namespace API
