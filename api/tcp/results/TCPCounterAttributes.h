// The description attributes that a TCP session's snapshot and its samples
// share: segment and congestion-notification counts, bytes, windows,
// flight sizes, thresholds, round-trip times, retransmissions, the time
// stamp and the handshake and close times relative to the first snapshot.
// Each text reads its counters when shown; a missing one raises
// PrivateExceptions::CounterUnavailable naming the first missing.
#pragma once

#include <cstdint>
#include <string>

#include "api/tcp/TCPCounterValues.h"

namespace API {

class AbstractObject;

namespace Detail {

// Registers the shared attributes on `object`, reading `values` (the same
// object).
void RegisterTCPCounterAttributes(AbstractObject& object, const TCPCounterValues& values);

// `timestamp` minus the first snapshot's time as a duration text.
std::string TCPRelativeTimeText(const TCPCounterValues& values, std::int64_t timestamp);

}  // namespace Detail
}  // namespace API
