// Wire types of HTTP session results.
#pragma once

#include <cstdint>
#include <ostream>

namespace Orvanta {
namespace Communication {
namespace HTTP {
namespace SessionInfo {

// Counter ids of an HTTP session's counter map.
enum class CounterId : int32_t {
    TimeFirstSnapshotCreated = 100,
    Jitter = 250,
    SessionsStarted = 1000,
};

// The counter's name; "CounterId(<n>)" for a value without one.
inline std::ostream& operator<<(std::ostream& os, CounterId id) {
    switch (id) {
        case CounterId::TimeFirstSnapshotCreated: return os << "TimeFirstSnapshotCreated";
        case CounterId::Jitter: return os << "Jitter";
        case CounterId::SessionsStarted: return os << "SessionsStarted";
    }
    return os << "CounterId(" << static_cast<int32_t>(id) << ")";
}

}  // namespace SessionInfo
}  // namespace HTTP
}  // namespace Communication
}  // namespace Orvanta
