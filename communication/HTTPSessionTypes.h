// Wire types of HTTP session results.
#pragma once

#include <cstdint>
#include <ostream>

#include "communication/CounterIds.h"

namespace Orvanta {
namespace Communication {
namespace HTTP {
namespace SessionInfo {

// Counter ids of an HTTP session's counter map.
#define ORVANTA_HTTP_SESSION_COUNTER_IDS(ROW) \
    ROW(TimeFirstSnapshotCreated, 100)        \
    ROW(Jitter, 250)                          \
    ROW(SessionsStarted, 1000)
ORVANTA_COUNTER_ID_ENUM(ORVANTA_HTTP_SESSION_COUNTER_IDS);

// The counter's name; "CounterId(<n>)" for a value without one.
ORVANTA_COUNTER_ID_STREAM(CounterIdFallback::Numbered("CounterId"));

}  // namespace SessionInfo
}  // namespace HTTP
}  // namespace Communication
}  // namespace Orvanta
