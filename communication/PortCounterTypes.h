// Receive counters of a traffic port as they travel: the counter records of
// a snapshot and of a history reply, and the commands that read, reset and
// configure them. Every command names the port by its remote id.
//
//   CounterMap  LIST[INT32 ids, INT64 values], at most 16 of each
//   Snapshot    LIST[unicast map, broadcast map]
//   Result      LIST[INT64 refresh time stamp, Snapshot]
//   History     LIST[INT64 refresh time stamp, LIST interval Snapshots,
//                    LIST cumulative Snapshots]
//
// Records decode leniently: a missing element, or a map whose id or value
// node is missing or longer than 16, leaves that field empty (0) and the
// others are still decoded; an empty node or a node of the wrong kind
// fails the whole record.
#pragma once

#include <vector>

#include "communication/Records.h"
#include "communication/TriggerTypes.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {
namespace Port {

using CounterMap = StaticMap<Trigger::CounterId, long long, 16>;

// The receive counters of one port at one server time.
struct Snapshot {
    CounterMap unicast;
    CounterMap broadcast;
};

// One reply of "Port.GetCounters".
using Result = CounterReading<Snapshot>;

// One reply of "Port.GetHistoryCounters", samples in the server's order.
struct History {
    long long refreshTimestamp = 0;
    std::vector<Snapshot> interval;
    std::vector<Snapshot> cumulative;
};

ORVANTA_COMMAND(GetCounters, Result(RPC::RemoteId));
ORVANTA_COMMAND(ResetCounters, void(RPC::RemoteId));
ORVANTA_COMMAND(GetHistoryCounters, History(RPC::RemoteId));
ORVANTA_COMMAND(GetIntervalDuration, long long(RPC::RemoteId));
ORVANTA_COMMAND(SetIntervalDuration, void(RPC::RemoteId, long long));
ORVANTA_COMMAND(GetIntervalCount, long long(RPC::RemoteId));
ORVANTA_COMMAND(SetIntervalCount, void(RPC::RemoteId, long long));

}  // namespace Port
}  // namespace Communication
}  // namespace Orvanta

namespace Orvanta {
namespace RPC {

template <>
struct Codec<Communication::Port::Snapshot> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Communication::Port::Snapshot& s) {
        return Detail::PackStructImpl(s.unicast, s.broadcast);
    }
    static void unpack(const RecursiveAttribute& a, Communication::Port::Snapshot& s) {
        Detail::UnpackStructImpl(a, s.unicast, s.broadcast);
    }
};

template <>
struct Codec<Communication::Port::History> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Communication::Port::History& h) {
        return Detail::PackStructImpl(h.refreshTimestamp, h.interval, h.cumulative);
    }
    static void unpack(const RecursiveAttribute& a, Communication::Port::History& h) {
        Detail::UnpackStructImpl(a, h.refreshTimestamp, h.interval, h.cumulative);
    }
};

}  // namespace RPC
}  // namespace Orvanta
