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

#include "communication/CounterIds.h"
#include "communication/Records.h"
#include "communication/StreamTypes.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {
namespace Trigger {

// Ids of receive counters, the stream's as a type of their own: the keys
// of port and trigger counter maps. The counter's name,
// "Trigger::CounterId(<n>)" for a value without one.
ORVANTA_COUNTER_IDS(ORVANTA_FRAME_COUNTER_IDS, ConvertTriggerCounterId,
                    CounterIdFallback::Numbered("Trigger::CounterId"));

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

