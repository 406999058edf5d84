// The aggregate counters of a multi-session HTTP client or server as one
// counter map holds them: the getters its snapshot and its samples share,
// with the speeds, first and last time stamps and round-trip times derived
// from them, and the debug counters (every counter of the map by name).
//
// A getter of a missing counter raises PrivateExceptions::CounterUnavailable
// naming it. Nothing is cached besides the map and the debug counters:
// every getter reads the map anew. One thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "api/units/DataRate.h"
#include "communication/HTTPMultiClientTypes.h"

// The getters that read one counter as it is: (getter, counter id).
#define KESTRIX_HTTP_MULTI_COUNTER_READINGS(READING)                 \
    READING(RxByteCountGet, RxBytes)                                 \
    READING(TxByteCountGet, TxBytes)                                 \
    READING(TcpRxByteCountGet, RxBytesTCP)                           \
    READING(TcpTxByteCountGet, TxBytesTCP)                           \
    READING(TcpRxSegmentCountGet, RxSegmentsTCP)                     \
    READING(TcpTxSegmentCountGet, TxSegmentsTCP)                     \
    READING(RetransmissionsGet, Retransmissions)                     \
    READING(IntervalDurationGet, SnapshotInterval)                   \
    READING(TimestampGet, Timestamp)                                 \
    READING(ConnectionsAttemptedGet, ConnectionAttemptsStarted)      \
    READING(ConnectionsEstablishedGet, ConnectionAttemptsSucceeded)  \
    READING(ConnectionsAbortedGet, ConnectionAttemptsAborted)        \
    READING(ConnectionsRefusedGet, ConnectionAttemptsRefused)        \
    READING(SessionsFinishedGet, SessionsFinished)                   \
    READING(SessionsAbortedGet, SessionsAborted)                     \
    READING(SessionsResetByPeerGet, SessionsResetByPeer)

// The getters that take the value returned without a sample: (getter).
#define KESTRIX_HTTP_MULTI_FALLBACK_READINGS(READING) \
    READING(RxTimestampFirstGet)                      \
    READING(RxTimestampLastGet)                       \
    READING(TxTimestampFirstGet)                      \
    READING(TxTimestampLastGet)                       \
    READING(TcpRxTimestampFirstGet)                   \
    READING(TcpRxTimestampLastGet)                    \
    READING(TcpTxTimestampFirstGet)                   \
    READING(TcpTxTimestampLastGet)                    \
    READING(RoundTripTimeAverageGet)                  \
    READING(RoundTripTimeMinimumGet)                  \
    READING(RoundTripTimeMaximumGet)

// The speed getters.
#define KESTRIX_HTTP_MULTI_SPEED_READINGS(READING) \
    READING(RxSpeedGet)                            \
    READING(TxSpeedGet)                            \
    READING(TcpRxSpeedGet)                         \
    READING(TcpTxSpeedGet)

namespace API {

class AbstractObject;

#define KESTRIX_HTTP_MULTI_READING_DECLARE(Getter, Id) std::int64_t Getter() const;
#define KESTRIX_HTTP_MULTI_FALLBACK_DECLARE(Getter) std::int64_t Getter(std::int64_t fallback) const;
#define KESTRIX_HTTP_MULTI_SPEED_DECLARE(Getter) DataRate Getter() const;

class HTTPMultiCounters {
public:
    using CounterId = Orvanta::Communication::HTTP::MultiClient::CounterId;
    using CounterMap = Orvanta::Communication::HTTP::MultiClient::CounterMap;

    // Counter Finished is not 0.
    bool FinishedGet() const;
    // Bytes, segments and counts; time stamps in ns since the epoch,
    // IntervalDurationGet in ns.
    KESTRIX_HTTP_MULTI_COUNTER_READINGS(KESTRIX_HTTP_MULTI_READING_DECLARE)
    // The HTTP bytes of a direction over its duration (RxDuration,
    // TxDuration, or the TCP durations for the Tcp speeds), the duration
    // read first.
    KESTRIX_HTTP_MULTI_SPEED_READINGS(KESTRIX_HTTP_MULTI_SPEED_DECLARE)
    // First and last time stamps, ns since the epoch: `fallback` while the
    // direction's bytes (HTTP) or segments (TCP) are 0, without reading the
    // time. Round-trip times, ns: `fallback` for a counter of 0.
    KESTRIX_HTTP_MULTI_FALLBACK_READINGS(KESTRIX_HTTP_MULTI_FALLBACK_DECLARE)

    // The names of the map's counters in map order, an id without a name
    // as "CounterId(<n>)".
    std::vector<std::string> DebugCountersNamesGet() const;
    // The last value received under `name` (exact match), also from an
    // earlier map; PrivateExceptions::CounterUnavailable naming it when
    // none was.
    std::int64_t DebugCountersGetByName(const std::string& name) const;

    virtual ~HTTPMultiCounters();

protected:
    HTTPMultiCounters();
    explicit HTTPMultiCounters(const CounterMap& counters);
    HTTPMultiCounters(const HTTPMultiCounters&) = delete;
    HTTPMultiCounters& operator=(const HTTPMultiCounters&) = delete;

    const CounterMap& CountersRef() const { return counters_; }
    // Replaces the map whole and adds its counters to the debug counters.
    void CountersSet(const CounterMap& counters);
    // Registers on `object` (this one) the byte counts, speeds, connection
    // and session counts; each reads its getter when shown.
    void RegisterCounterAttributes(AbstractObject& object) const;

private:
    std::int64_t Counter(CounterId id) const;
    DataRate Speed(CounterId duration, CounterId bytes) const;
    std::int64_t GatedTime(CounterId gate, CounterId time, std::int64_t fallback) const;
    std::int64_t NonZeroOr(CounterId id, std::int64_t fallback) const;

    CounterMap counters_;
    std::vector<std::string> debugNames_;
    std::map<std::string, std::int64_t> debugValues_;
};

#undef KESTRIX_HTTP_MULTI_READING_DECLARE
#undef KESTRIX_HTTP_MULTI_FALLBACK_DECLARE
#undef KESTRIX_HTTP_MULTI_SPEED_DECLARE

}  // namespace API
