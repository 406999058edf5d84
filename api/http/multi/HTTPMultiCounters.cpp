/*
 * Wraps one counter map for a client's or server's results: every named getter funnels through
 * Counter, and the speeds, gated time stamps and round-trip times are built from it by the private
 * helpers Speed, GatedTime and NonZeroOr. CountersSet is the only writer. It replaces the map
 * whole and rebuilds the debug name list, but only adds to the name-to-value table, so a value
 * received earlier stays readable after a later map lacks it. RegisterCounterAttributes exposes a
 * subset of the getters as attributes whose lambdas read the current map each time they are shown.
 */
#include "api/http/multi/HTTPMultiCounters.h"

#include <sstream>

#include "api/core/AbstractObject.h"
#include "api/core/Exception.h"
#include "api/results/ResultCounter.h"
#include "api/units/DataSize.h"
#include "api/units/Duration.h"

namespace API {

using MultiCounterId = HTTPMultiCounters::CounterId;

HTTPMultiCounters::HTTPMultiCounters() = default;

// Goes through CountersSet, not a plain copy, so the debug names and values are filled from the
// first map on.
HTTPMultiCounters::HTTPMultiCounters(const CounterMap& counters) { CountersSet(counters); }

HTTPMultiCounters::~HTTPMultiCounters() = default;

// Each getter, derived value and gate below reads through here, so a missing id is handled the
// same way for all of them.
std::int64_t HTTPMultiCounters::Counter(CounterId id) const { return GetCounter(counters_, id); }

// Expands once per row of KESTRIX_HTTP_MULTI_COUNTER_READINGS, the same list that declares these
// getters, so adding a row there adds both the declaration and this definition.
#define KESTRIX_HTTP_MULTI_READING_DEFINE(Getter, Id) \
    std::int64_t HTTPMultiCounters::Getter() const { return Counter(MultiCounterId::Id); }
KESTRIX_HTTP_MULTI_COUNTER_READINGS(KESTRIX_HTTP_MULTI_READING_DEFINE)
#undef KESTRIX_HTTP_MULTI_READING_DEFINE

bool HTTPMultiCounters::FinishedGet() const { return Counter(MultiCounterId::Finished) != 0; }

// The duration is read before the bytes, so a missing duration counter fails first. For example,
// 1,000,000 bytes over 1,000,000,000 ns is one million bytes in one second.
DataRate HTTPMultiCounters::Speed(CounterId duration, CounterId bytes) const {
    const std::int64_t nanoseconds = Counter(duration);
    return DataRate(DataSize(Counter(bytes)), Duration(nanoseconds));
}

DataRate HTTPMultiCounters::RxSpeedGet() const { return Speed(MultiCounterId::RxDuration, MultiCounterId::RxBytes); }
DataRate HTTPMultiCounters::TxSpeedGet() const { return Speed(MultiCounterId::TxDuration, MultiCounterId::TxBytes); }
DataRate HTTPMultiCounters::TcpRxSpeedGet() const {
    return Speed(MultiCounterId::RxDurationTCP, MultiCounterId::RxBytes);
}
DataRate HTTPMultiCounters::TcpTxSpeedGet() const {
    return Speed(MultiCounterId::TxDurationTCP, MultiCounterId::TxBytes);
}

// The gate is tested first, and the time counter is read only when the gate is non-zero. For
// example, RxBytes == 0 returns `fallback` even if RxTimeFirst is absent from the map.
std::int64_t HTTPMultiCounters::GatedTime(CounterId gate, CounterId time, std::int64_t fallback) const {
    return Counter(gate) == 0 ? fallback : Counter(time);
}

std::int64_t HTTPMultiCounters::RxTimestampFirstGet(std::int64_t fallback) const {
    return GatedTime(MultiCounterId::RxBytes, MultiCounterId::RxTimeFirst, fallback);
}
std::int64_t HTTPMultiCounters::RxTimestampLastGet(std::int64_t fallback) const {
    return GatedTime(MultiCounterId::RxBytes, MultiCounterId::RxTimeLast, fallback);
}
std::int64_t HTTPMultiCounters::TxTimestampFirstGet(std::int64_t fallback) const {
    return GatedTime(MultiCounterId::TxBytes, MultiCounterId::TxTimeFirst, fallback);
}
std::int64_t HTTPMultiCounters::TxTimestampLastGet(std::int64_t fallback) const {
    return GatedTime(MultiCounterId::TxBytes, MultiCounterId::TxTimeLast, fallback);
}
std::int64_t HTTPMultiCounters::TcpRxTimestampFirstGet(std::int64_t fallback) const {
    return GatedTime(MultiCounterId::RxSegmentsTCP, MultiCounterId::RxTimeFirstTCP, fallback);
}
std::int64_t HTTPMultiCounters::TcpRxTimestampLastGet(std::int64_t fallback) const {
    return GatedTime(MultiCounterId::RxSegmentsTCP, MultiCounterId::RxTimeLastTCP, fallback);
}
std::int64_t HTTPMultiCounters::TcpTxTimestampFirstGet(std::int64_t fallback) const {
    return GatedTime(MultiCounterId::TxSegmentsTCP, MultiCounterId::TxTimeFirstTCP, fallback);
}
std::int64_t HTTPMultiCounters::TcpTxTimestampLastGet(std::int64_t fallback) const {
    return GatedTime(MultiCounterId::TxSegmentsTCP, MultiCounterId::TxTimeLastTCP, fallback);
}

// A counter holding 0 cannot be told apart from "no sample". For example, a MinimumRoundTripTime
// of 0 returns `fallback`, and 350000 returns 350000.
std::int64_t HTTPMultiCounters::NonZeroOr(CounterId id, std::int64_t fallback) const {
    const std::int64_t value = Counter(id);
    return value == 0 ? fallback : value;
}

std::int64_t HTTPMultiCounters::RoundTripTimeAverageGet(std::int64_t fallback) const {
    return NonZeroOr(MultiCounterId::AverageRoundTripTime, fallback);
}
std::int64_t HTTPMultiCounters::RoundTripTimeMinimumGet(std::int64_t fallback) const {
    return NonZeroOr(MultiCounterId::MinimumRoundTripTime, fallback);
}
std::int64_t HTTPMultiCounters::RoundTripTimeMaximumGet(std::int64_t fallback) const {
    return NonZeroOr(MultiCounterId::MaximumRoundTripTime, fallback);
}

// Returns a copy, so the caller's vector does not follow later calls to CountersSet.
std::vector<std::string> HTTPMultiCounters::DebugCountersNamesGet() const { return debugNames_; }

// Looks in debugValues_, which keeps the values of every map stored so far, not only the current
// one.
std::int64_t HTTPMultiCounters::DebugCountersGetByName(const std::string& name) const {
    const auto it = debugValues_.find(name);
    if (it == debugValues_.end()) throw PrivateExceptions::CounterUnavailable(name);
    return it->second;
}

// The map is assigned before the names are built, so keys() and values() below describe the new
// map.
void HTTPMultiCounters::CountersSet(const CounterMap& counters) {
    counters_ = counters;
    // The names describe this map; values of names it lacks stay readable.
    debugNames_.clear();
    const std::vector<CounterId>& ids = counters_.keys();
    const std::vector<long long>& values = counters_.values();
    // Stops at the shorter of the key and value lists, so a length mismatch drops the tail rather
    // than reading past the end.
    for (std::size_t i = 0; i < ids.size() && i < values.size(); ++i) {
        std::ostringstream name;
        // The name is whatever operator<< writes for the id. Two ids that print the same share one
        // debug value, and the last one written wins.
        name << ids[i];
        debugValues_[name.str()] = values[i];
        debugNames_.push_back(name.str());
    }
}

// Each lambda captures `this`, so `object` must not show these attributes after this counter set
// is destroyed. Byte counts are shown as DataSize and speeds as their text form.
void HTTPMultiCounters::RegisterCounterAttributes(AbstractObject& object) const {
    object.RegisterAttribute("RxByteCount", [this] { return DataSize(RxByteCountGet()); });
    object.RegisterAttribute("TxByteCount", [this] { return DataSize(TxByteCountGet()); });
    object.RegisterAttribute("RxSpeed", [this] { return RxSpeedGet().toString(); });
    object.RegisterAttribute("TxSpeed", [this] { return TxSpeedGet().toString(); });
    object.RegisterAttribute("ConnectionsAttempted", [this] { return ConnectionsAttemptedGet(); });
    object.RegisterAttribute("ConnectionsEstablished", [this] { return ConnectionsEstablishedGet(); });
    object.RegisterAttribute("ConnectionsAborted", [this] { return ConnectionsAbortedGet(); });
    object.RegisterAttribute("ConnectionsRefused", [this] { return ConnectionsRefusedGet(); });
    object.RegisterAttribute("SessionsFinished", [this] { return SessionsFinishedGet(); });
    object.RegisterAttribute("SessionsAborted", [this] { return SessionsAbortedGet(); });
    object.RegisterAttribute("SessionsResetByPeer", [this] { return SessionsResetByPeerGet(); });
}

}  // namespace API
