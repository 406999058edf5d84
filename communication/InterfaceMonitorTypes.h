// Wire types and commands of interface monitors: the counters a traffic
// server samples on one logical interface, received and transmitted.
//
//   CounterMap              LIST[INT32 ids, INT64 values]; any number of
//                           entries, the first equal id wins; id and value
//                           lists of different lengths are refused
//   InterfaceMonitorResult  LIST[INT64 refresh time stamp, CounterMap]
//   History                 LIST[INT64 refresh time stamp, LIST interval
//                           maps, LIST cumulative maps]
//
// Records decode leniently: a missing trailing element, or a map that lacks
// its value list, leaves that field at its default and, in a history's
// list, ends the list before that map; an empty node or a node of the
// wrong kind fails the whole record.
//
// Every command but "InterfaceMonitor.Create" (which takes the interface's
// id) names the monitor first. The protocol has no destroy command.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "communication/CounterCommands.h"
#include "communication/CounterIds.h"
#include "communication/Records.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {
namespace InterfaceMonitor {

#define ORVANTA_INTERFACE_MONITOR_COUNTER_IDS(ROW) \
    ROW(Timestamp, 100)                            \
    ROW(IntervalDuration, 110)                     \
    ROW(RxPacketCount, 200)                        \
    ROW(RxByteCount, 210)                          \
    ROW(RxTimestampFirst, 220)                     \
    ROW(RxTimestampLast, 230)                      \
    ROW(RxFramesizeMinimum, 240)                   \
    ROW(RxFramesizeMaximum, 250)                   \
    ROW(TxPacketCount, 300)                        \
    ROW(TxByteCount, 310)                          \
    ROW(TxTimestampFirst, 320)                     \
    ROW(TxTimestampLast, 330)                      \
    ROW(TxFramesizeMinimum, 340)                   \
    ROW(TxFramesizeMaximum, 350)

// Time stamps and durations in nanoseconds, sizes in bytes. The counter's
// name; "CounterId(<n>)" for a value without one.
ORVANTA_COUNTER_IDS(ORVANTA_INTERFACE_MONITOR_COUNTER_IDS, ConvertCounterId, CounterIdFallback::Numbered("CounterId"));

using CounterMap = PairedFastMap<CounterId, long long>;

// One reply of "InterfaceMonitor.GetCounters": the counters of the period
// in progress.
using InterfaceMonitorResult = CounterReading<CounterMap>;

// One reply of "InterfaceMonitor.GetHistoryCounters": closed interval and
// cumulative samples, each list in the server's order.
using History = CounterHistory<CounterMap>;

// Argument: the interface's id.
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Start, void(RPC::RemoteId));
ORVANTA_COMMAND(Stop, void(RPC::RemoteId));
ORVANTA_COMMAND(ClearCounters, void(RPC::RemoteId));
// BPF texts: both directions, received, transmitted.
ORVANTA_COMMAND(SetFilter, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(SetRxFilter, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(SetTxFilter, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(SetRxEnabled, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(SetTxEnabled, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(GetCounters, InterfaceMonitorResult(RPC::RemoteId));
ORVANTA_SAMPLING_COMMANDS(History);

}  // namespace InterfaceMonitor
}  // namespace Communication
}  // namespace Orvanta
