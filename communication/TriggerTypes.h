// Wire types of receive counters, shared by the counters of ports and of
// basic triggers: the counter ids, the trigger counter map, and the
// snapshot and history records of a basic trigger.
//
//   CounterMap  LIST[INT32 ids, INT64 values], at most 16 of each
//   Result      LIST[INT64 refresh time stamp, CounterMap]
//   History     LIST[INT64 refresh time stamp, LIST interval maps,
//                    LIST cumulative maps]
//
// Records decode leniently as the stream records (StreamTypes.h): a missing
// element, or a map whose id or value node is missing or longer than 16,
// leaves that field empty (0) and, in a history's list, ends the list
// before that map; an empty node or a node of the wrong kind fails the
// whole record.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "communication/Records.h"
#include "communication/StreamTypes.h"
#include "rpc/WireForms.h"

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
inline std::string ConvertTriggerCounterId(CounterId id) {
    switch (id) {
        case CounterId::PacketCount: return "PacketCount";
        case CounterId::ByteCount: return "ByteCount";
        case CounterId::Timestamp: return "Timestamp";
        case CounterId::TimestampFirst: return "TimestampFirst";
        case CounterId::TimestampLast: return "TimestampLast";
        case CounterId::FramesizeMinimum: return "FramesizeMinimum";
        case CounterId::FramesizeMaximum: return "FramesizeMaximum";
        case CounterId::IntervalDuration: return "IntervalDuration";
    }
    return "Trigger::CounterId(" + std::to_string(static_cast<int32_t>(id)) + ")";
}

inline std::ostream& operator<<(std::ostream& os, CounterId id) { return os << ConvertTriggerCounterId(id); }

// The counters of a trigger at one time: frames and bytes matched, the
// sample's time stamp, first and last arrival (ns since the epoch), the
// frame-size extremes (bytes) and the sampling interval (ns).
using CounterMap = StaticMap<CounterId, long long, 16>;

// One reply of "Trigger.GetCounters".
using Result = CounterReading<CounterMap>;

// One reply of "Trigger.GetHistoryCounters", samples in the server's order.
using History = CounterHistory<CounterMap>;

}  // namespace Trigger
}  // namespace Communication
}  // namespace Orvanta

