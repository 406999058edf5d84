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

#include "communication/PacketTypes.h"
#include "communication/Records.h"
#include "communication/StreamTypes.h"
#include "rpc/Command.h"
#include "rpc/RecursiveAttribute.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {
namespace OutOfSequence {

enum class CounterId : int32_t {
    PacketCount = 100,
    ByteCount = 110,
    Timestamp = 120,       // time of the counters, ns since the epoch
    TimestampFirst = 130,  // first frame received
    TimestampLast = 140,   // last frame received
    FramesizeMinimum = 150,
    FramesizeMaximum = 160,
    OutOfSequenceCount = 170,
    InvalidSequenceCount = 180,  // frames whose tag could not be read
    IntervalDuration = 190,      // ns the counters cover
    MissingPacketCount = 200,
    BiggestSequenceGap = 210,  // longest run of missing sequence numbers
};

// The counter's name; "CounterId(<n>)" for a value without one.
inline std::string ConvertCounterId(CounterId id) {
    switch (id) {
        case CounterId::PacketCount: return "PacketCount";
        case CounterId::ByteCount: return "ByteCount";
        case CounterId::Timestamp: return "Timestamp";
        case CounterId::TimestampFirst: return "TimestampFirst";
        case CounterId::TimestampLast: return "TimestampLast";
        case CounterId::FramesizeMinimum: return "FramesizeMinimum";
        case CounterId::FramesizeMaximum: return "FramesizeMaximum";
        case CounterId::OutOfSequenceCount: return "OutOfSequenceCount";
        case CounterId::InvalidSequenceCount: return "InvalidSequenceCount";
        case CounterId::IntervalDuration: return "IntervalDuration";
        case CounterId::MissingPacketCount: return "MissingPacketCount";
        case CounterId::BiggestSequenceGap: return "BiggestSequenceGap";
    }
    return "CounterId(" + std::to_string(static_cast<int32_t>(id)) + ")";
}

inline std::ostream& operator<<(std::ostream& os, CounterId id) { return os << ConvertCounterId(id); }

using CounterMap = StaticMap<CounterId, long long, 20>;

// One reply of "OutOfSequence.GetCounters".
using Result = CounterReading<CounterMap>;

// One reply of "OutOfSequence.GetHistoryCounters", samples in the server's
// order.
using History = CounterHistory<CounterMap>;

ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
ORVANTA_COMMAND(SetFilter, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(ClearCounters, void(RPC::RemoteId));
ORVANTA_COMMAND(SetTagFormat, void(RPC::RemoteId, packet::TagFormat));
ORVANTA_COMMAND(SetTagMetrics, void(RPC::RemoteId, packet::TagMetrics));
// The position as INT32 holding the 32 bits of the unsigned value.
ORVANTA_COMMAND(SetTagPosition, void(RPC::RemoteId, int));
ORVANTA_COMMAND(SetDefaultTagFormat, void(RPC::RemoteId));
ORVANTA_COMMAND(SetDefaultTagMetrics, void(RPC::RemoteId));
ORVANTA_COMMAND(SetDefaultTagPosition, void(RPC::RemoteId));
// Left as a value tree so that its reader can refuse an unknown tag type.
ORVANTA_COMMAND(GetTagFormat, RPC::RecursiveAttribute(RPC::RemoteId));
ORVANTA_COMMAND(GetTagMetrics, packet::TagMetrics(RPC::RemoteId));
ORVANTA_COMMAND(GetTagPosition, int(RPC::RemoteId));
ORVANTA_COMMAND(GetCounters, Result(RPC::RemoteId));
ORVANTA_COMMAND(GetHistoryCounters, History(RPC::RemoteId));
ORVANTA_COMMAND(GetIntervalDuration, long long(RPC::RemoteId));
ORVANTA_COMMAND(SetIntervalDuration, void(RPC::RemoteId, long long));
ORVANTA_COMMAND(GetIntervalBufferLength, long long(RPC::RemoteId));
ORVANTA_COMMAND(SetIntervalBufferLength, void(RPC::RemoteId, long long));

}  // namespace OutOfSequence
}  // namespace Communication
}  // namespace Orvanta

