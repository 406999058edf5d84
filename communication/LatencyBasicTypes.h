// The basic latency receiver as it travels: its counter ids, its counter
// and history records, and its commands. Every command names the receiver
// by its remote id, save Create, which takes the owner's (a port's) id and
// answers the new receiver's.
//
//   CounterMap  LIST[INT32 ids, INT64 values], at most 21 of each
//   Result      LIST[INT64 refresh time stamp, CounterMap]
//   History     LIST[INT64 refresh time stamp, LIST interval maps,
//                    LIST cumulative maps]
//
// Records decode leniently: a missing element, or a map whose id or value
// node is longer than 21, leaves that field at its default and, in a
// history's list, ends the list before that map; an empty node or a node
// of the wrong kind fails the whole record.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "communication/CounterCommands.h"
#include "communication/CounterIds.h"
#include "communication/PacketTypes.h"
#include "communication/Records.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {
namespace Latency {
namespace Basic {

// Ids of the basic latency counters. Latencies and jitter are
// nanoseconds.
#define ORVANTA_LATENCY_BASIC_COUNTER_IDS(ROW) \
    ORVANTA_FRAME_BASIC_COUNTER_IDS(ROW)       \
    ROW(MinimumLatency, 170)                   \
    ROW(AverageLatency, 180)                   \
    ROW(MaximumLatency, 190)                   \
    ROW(Jitter, 200)                           \
    ROW(PacketCountInvalid, 210)               \
    ROW(IntervalDuration, 220)

// The counter's name; "CounterId(<n>)" for a value without one.
ORVANTA_COUNTER_IDS(ORVANTA_LATENCY_BASIC_COUNTER_IDS, ConvertCounterId, CounterIdFallback::Numbered("CounterId"));

using CounterMap = StaticMap<CounterId, long long, 21>;

// One reply of "Latency.Basic.GetCounters".
using Result = CounterReading<CounterMap>;

// One reply of "Latency.Basic.GetHistoryCounters", samples in the server's
// order.
using History = CounterHistory<CounterMap>;

ORVANTA_RECEIVER_COMMANDS();
ORVANTA_TAG_COMMANDS();
ORVANTA_COMMAND(GetCounters, Result(RPC::RemoteId));
ORVANTA_SAMPLING_COMMANDS(History);

}  // namespace Basic
}  // namespace Latency
}  // namespace Communication
}  // namespace Orvanta

