// Wire types shared by the receive counters of ports and triggers.
#pragma once

#include <cstdint>
#include <ostream>

namespace Orvanta {
namespace Communication {
namespace Trigger {

// Ids of receive counters: the keys of port and trigger counter maps.
// Decoded from INT32 values without a range check.
enum class CounterId : int32_t {
    PacketCount = 100,
    ByteCount = 110,
    Timestamp = 120,
    TimestampFirst = 130,
    TimestampLast = 140,
    FramesizeMinimum = 150,
    FramesizeMaximum = 160,
    IntervalDuration = 170,
};

// The counter's name; "Trigger::CounterId(<n>)" for a value without one.
inline std::ostream& operator<<(std::ostream& os, CounterId id) {
    switch (id) {
        case CounterId::PacketCount: return os << "PacketCount";
        case CounterId::ByteCount: return os << "ByteCount";
        case CounterId::Timestamp: return os << "Timestamp";
        case CounterId::TimestampFirst: return os << "TimestampFirst";
        case CounterId::TimestampLast: return os << "TimestampLast";
        case CounterId::FramesizeMinimum: return os << "FramesizeMinimum";
        case CounterId::FramesizeMaximum: return os << "FramesizeMaximum";
        case CounterId::IntervalDuration: return os << "IntervalDuration";
    }
    return os << "Trigger::CounterId(" << static_cast<int32_t>(id) << ")";
}

}  // namespace Trigger
}  // namespace Communication
}  // namespace Orvanta
