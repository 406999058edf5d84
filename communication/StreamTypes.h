// Transmit results of streams as they travel: the counter ids, the counter
// map, the snapshot and history records, the runtime status record, and
// the commands that read them. Every command names the stream by its
// remote id.
//
//   CounterMap           LIST[INT32 ids, INT64 values], at most 16 of each
//   StreamResult         LIST[INT64 refresh time stamp, CounterMap]
//   History              LIST[INT64 refresh time stamp, LIST interval maps,
//                             LIST cumulative maps]
//   RuntimeStatusResult  LIST[INT64 refresh time stamp, LIST[INT32 ids,
//                             INT32 values]]
//
// Records decode leniently: a missing element, or a map whose id or value
// node is missing or longer than 16, leaves that field empty (0) and, in a
// history's list, ends the list before that map; an empty node or a node
// of the wrong kind fails the whole record.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "communication/CounterCommands.h"
#include "communication/CounterIds.h"
#include "communication/Records.h"
#include "communication/StreamCommands.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {
namespace Stream {

// Ids of transmit counters; shared by frames and triggers as rows of
// their own types.
#define ORVANTA_FRAME_COUNTER_IDS(ROW)   \
    ORVANTA_FRAME_BASIC_COUNTER_IDS(ROW) \
    ROW(IntervalDuration, 170)

// The counter's name; "UNKNOWN" for a value without one.
ORVANTA_COUNTER_IDS(ORVANTA_FRAME_COUNTER_IDS, ConvertCounterId, CounterIdFallback::Fixed("UNKNOWN"));

using CounterMap = StaticMap<CounterId, long long, 16>;

// One reply of "Stream.GetCounters".
using StreamResult = CounterReading<CounterMap>;

// One reply of "Stream.GetHistoryCounters", samples in the server's order.
using History = CounterHistory<CounterMap>;

// Keys of the runtime status map.
enum class RuntimeStatusId : int32_t { TransmitState = 1, ErrorStatus = 100, ErrorSource = 101 };
// The values at ErrorStatus and ErrorSource.
enum class TransmitErrorStatus : int32_t { None = 0, OutOfResources = 1 };
enum class TransmitErrorSource : int32_t { None = 0, InterfaceHardware = 1, SchedulingConflict = 2, TxUser = 3 };

// One reply of "Stream.GetRuntimeStatus". Starts as an inactive stream
// without error, stamped with the local clock; a decoded reply overwrites
// the ids it carries and keeps the others.
struct RuntimeStatusResult {
    RuntimeStatusResult()
        : refreshTimestamp(std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count()),
          status{{RuntimeStatusId::TransmitState, 1}, {RuntimeStatusId::ErrorStatus, 0}, {RuntimeStatusId::ErrorSource, 0}} {}

    // 2 at TransmitState when active, else 1.
    void setActive(bool active) { status[RuntimeStatusId::TransmitState] = active ? 2 : 1; }
    void setError(TransmitErrorStatus error, TransmitErrorSource source) {
        status[RuntimeStatusId::ErrorStatus] = static_cast<int32_t>(error);
        status[RuntimeStatusId::ErrorSource] = static_cast<int32_t>(source);
    }

    long long refreshTimestamp;
    std::map<RuntimeStatusId, int32_t> status;
};

ORVANTA_COMMAND(GetCounters, StreamResult(RPC::RemoteId));
ORVANTA_SAMPLING_COMMANDS(History);
ORVANTA_COMMAND(GetRuntimeStatus, RuntimeStatusResult(RPC::RemoteId));

}  // namespace Stream
}  // namespace Communication
}  // namespace Orvanta

namespace Orvanta {
namespace RPC {

// The status map is merged into the record's defaults: ids the reply
// leaves out keep them. Ids and values of different lengths raise
// std::runtime_error.
template <>
struct Codec<Communication::Stream::RuntimeStatusResult> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Communication::Stream::RuntimeStatusResult& r) {
        return Detail::PackStructImpl(r.refreshTimestamp, r.status);
    }
    static void unpack(const RecursiveAttribute& a, Communication::Stream::RuntimeStatusResult& r) {
        const auto& children = Detail::ListChildren(a);
        if (children.size() > 1) {
            try {
                Codec<std::map<Communication::Stream::RuntimeStatusId, int32_t>>::unpack(children[1], r.status);
            } catch (const std::out_of_range&) {
            }
        }
        if (!children.empty()) Detail::UnpackStructImpl(a, r.refreshTimestamp);
    }
};

}  // namespace RPC
}  // namespace Orvanta
