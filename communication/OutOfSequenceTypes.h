// Sequence-number checking of a port's received frames as it travels: the
// receiver's commands, the counter ids and their names, and the records of
// the current counters and of the sampled history. Every command names the
// receiver by its remote id, save Create, which names the port.
//
//   CounterMap  LIST[INT32 ids, INT64 values], at most 20 of each
//   Result      LIST[INT64 refresh time stamp, CounterMap]
//   History     LIST[INT64 refresh time stamp, LIST interval maps,
//                    LIST cumulative maps]
//
// Records decode field by field: a missing element, or a map whose id or
// value node is longer than 20, leaves that field at its default and, in a
// history's list, ends the list before that map; an empty node or a node
// of the wrong kind fails the whole record. Ids are kept as received, in
// the order received, unknown ones included.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "communication/CounterCommands.h"
#include "communication/CounterIds.h"
#include "communication/PacketTypes.h"
#include "communication/Records.h"
#include "communication/StreamTypes.h"
#include "rpc/Command.h"
#include "rpc/RecursiveAttribute.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {
namespace OutOfSequence {

// Timestamp is the time of the counters (ns since the epoch),
// TimestampFirst and TimestampLast the first and last frame received.
// InvalidSequenceCount counts frames whose tag could not be read,
// IntervalDuration the ns the counters cover, BiggestSequenceGap the
// longest run of missing sequence numbers.
#define ORVANTA_OUT_OF_SEQUENCE_COUNTER_IDS(ROW) \
    ORVANTA_FRAME_BASIC_COUNTER_IDS(ROW)         \
    ROW(OutOfSequenceCount, 170)                 \
    ROW(InvalidSequenceCount, 180)               \
    ROW(IntervalDuration, 190)                   \
    ROW(MissingPacketCount, 200)                 \
    ROW(BiggestSequenceGap, 210)

// The counter's name; "CounterId(<n>)" for a value without one.
ORVANTA_COUNTER_IDS(ORVANTA_OUT_OF_SEQUENCE_COUNTER_IDS, ConvertCounterId, CounterIdFallback::Numbered("CounterId"));

using CounterMap = StaticMap<CounterId, long long, 20>;

// One reply of "OutOfSequence.GetCounters".
using Result = CounterReading<CounterMap>;

// One reply of "OutOfSequence.GetHistoryCounters", samples in the server's
// order.
using History = CounterHistory<CounterMap>;

ORVANTA_RECEIVER_COMMANDS();
ORVANTA_TAG_COMMANDS();
ORVANTA_COMMAND(GetCounters, Result(RPC::RemoteId));
ORVANTA_SAMPLING_COMMANDS(History);

}  // namespace OutOfSequence
}  // namespace Communication
}  // namespace Orvanta

