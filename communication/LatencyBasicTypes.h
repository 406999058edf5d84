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

#include "communication/PacketTypes.h"
#include "communication/Records.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {
namespace Latency {
namespace Basic {

// Ids of the basic latency counters; decoded from INT32 values without a
// range check. Latencies and jitter are nanoseconds.
enum class CounterId : int32_t {
    PacketCount = 100,
    ByteCount = 110,
    Timestamp = 120,
    TimestampFirst = 130,
    TimestampLast = 140,
    FramesizeMinimum = 150,
    FramesizeMaximum = 160,
    MinimumLatency = 170,
    AverageLatency = 180,
    MaximumLatency = 190,
    Jitter = 200,
    PacketCountInvalid = 210,
    IntervalDuration = 220,
};

// The counter's name; "CounterId(<n>)" for a value without one.
inline std::string ConvertCounterId(const CounterId& id) {
    switch (id) {
        case CounterId::PacketCount: return "PacketCount";
        case CounterId::ByteCount: return "ByteCount";
        case CounterId::Timestamp: return "Timestamp";
        case CounterId::TimestampFirst: return "TimestampFirst";
        case CounterId::TimestampLast: return "TimestampLast";
        case CounterId::FramesizeMinimum: return "FramesizeMinimum";
        case CounterId::FramesizeMaximum: return "FramesizeMaximum";
        case CounterId::MinimumLatency: return "MinimumLatency";
        case CounterId::AverageLatency: return "AverageLatency";
        case CounterId::MaximumLatency: return "MaximumLatency";
        case CounterId::Jitter: return "Jitter";
        case CounterId::PacketCountInvalid: return "PacketCountInvalid";
        case CounterId::IntervalDuration: return "IntervalDuration";
    }
    return "CounterId(" + std::to_string(static_cast<int32_t>(id)) + ")";
}

inline std::ostream& operator<<(std::ostream& os, CounterId id) { return os << ConvertCounterId(id); }

using CounterMap = StaticMap<CounterId, long long, 21>;

// One reply of "Latency.Basic.GetCounters".
using Result = CounterReading<CounterMap>;

// One reply of "Latency.Basic.GetHistoryCounters", samples in the server's
// order.
using History = CounterHistory<CounterMap>;

ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
ORVANTA_COMMAND(SetFilter, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(ClearCounters, void(RPC::RemoteId));
ORVANTA_COMMAND(SetTagFormat, void(RPC::RemoteId, packet::TagFormat));
ORVANTA_COMMAND(SetTagMetrics, void(RPC::RemoteId, packet::TagMetrics));
ORVANTA_COMMAND(SetTagPosition, void(RPC::RemoteId, int));
ORVANTA_COMMAND(SetDefaultTagFormat, void(RPC::RemoteId));
ORVANTA_COMMAND(SetDefaultTagMetrics, void(RPC::RemoteId));
ORVANTA_COMMAND(SetDefaultTagPosition, void(RPC::RemoteId));
// The reply is checked by API::TagFormatFromReply.
ORVANTA_COMMAND(GetTagFormat, RPC::RecursiveAttribute(RPC::RemoteId));
ORVANTA_COMMAND(GetTagMetrics, packet::TagMetrics(RPC::RemoteId));
ORVANTA_COMMAND(GetTagPosition, int(RPC::RemoteId));
ORVANTA_COMMAND(GetCounters, Result(RPC::RemoteId));
ORVANTA_COMMAND(GetHistoryCounters, History(RPC::RemoteId));
// Nanoseconds.
ORVANTA_COMMAND(GetIntervalDuration, long long(RPC::RemoteId));
ORVANTA_COMMAND(SetIntervalDuration, void(RPC::RemoteId, long long));
ORVANTA_COMMAND(GetIntervalBufferLength, long long(RPC::RemoteId));
ORVANTA_COMMAND(SetIntervalBufferLength, void(RPC::RemoteId, long long));

}  // namespace Basic
}  // namespace Latency
}  // namespace Communication
}  // namespace Orvanta

