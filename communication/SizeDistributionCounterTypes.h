// Frame-size distribution triggers as they travel: the counter ids, the
// counter record and the commands. The trigger's remote id is the first
// argument of each command, save "SizeDistribution.Create", which takes
// the port's id and answers the new trigger's id.
//
//   SizeDistributionCounters  LIST[INT64 time stamp,
//                                  LIST[INT32 ids, INT64 values] (at most 17),
//                                  LIST[INT32 frame sizes, INT64 packet counts]]
//
// The record decodes leniently: a missing element, or a counter list longer
// than 17, leaves that field empty (0) and the others are still decoded.
// Frame sizes and counts of different lengths, an empty node or a node of
// the wrong kind fail the whole record.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "communication/CounterCommands.h"
#include "communication/CounterIds.h"
#include "communication/Records.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {
namespace SizeDistribution {

#define ORVANTA_SIZE_DISTRIBUTION_COUNTER_IDS(ROW) \
    ORVANTA_FRAME_BASIC_COUNTER_IDS(ROW)           \
    ROW(PacketCountBelowMinimum, 170)              \
    ROW(PacketCountAboveMaximum, 180)

// The counter's name; "CounterId(<n>)" for a value without one.
ORVANTA_COUNTER_IDS(ORVANTA_SIZE_DISTRIBUTION_COUNTER_IDS, ConvertCounterId, CounterIdFallback::Numbered("CounterId"));

using CounterMap = StaticMap<CounterId, long long, 17>;

// One reply of "SizeDistribution.GetCounters".
using SizeDistributionCounters = PerSizeCounterReading<CounterMap>;

ORVANTA_RECEIVER_COMMANDS();
ORVANTA_COMMAND(GetCounters, SizeDistributionCounters(RPC::RemoteId));

}  // namespace SizeDistribution
}  // namespace Communication
}  // namespace Orvanta
