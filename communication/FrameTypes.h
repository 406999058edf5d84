// Transmit results of frames as they travel: the counter ids, the counter
// map, the snapshot and history records, the size modifier's per-size
// record, and the commands that read them. Every command names the frame
// by its remote id (the size modifier's record too).
//
//   CounterMap               LIST[INT32 ids, INT64 values], at most 16
//   Result                   LIST[INT64 refresh time stamp, CounterMap]
//   History                  LIST[INT64 refresh time stamp, LIST interval
//                                 maps, LIST cumulative maps]
//   FrameSizeModifierResult  LIST[INT64 refresh time stamp, CounterMap,
//                                 LIST[INT32 sizes, INT64 counts]]
//
// Records decode leniently as the stream records (StreamTypes.h); sizes
// and counts of different lengths fail the per-size record.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "communication/CounterCommands.h"
#include "communication/CounterIds.h"
#include "communication/Records.h"
#include "communication/StreamCommands.h"
#include "communication/StreamTypes.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {
namespace Frame {

// The same ids as the stream's, as a type of their own; the counter's
// name, "Frame.CounterId(<n>)" for a value without one.
ORVANTA_COUNTER_IDS(ORVANTA_FRAME_COUNTER_IDS, ConvertCounterId, CounterIdFallback::Numbered("Frame.CounterId"));

using CounterMap = StaticMap<CounterId, long long, 16>;

// One reply of "Frame.GetCumulativeSnapshot".
using Result = CounterReading<CounterMap>;

// One reply of "Frame.GetHistoryCounters", samples in the server's order.
using History = CounterHistory<CounterMap>;

// One reply of "Frame.GetFrameSizeModifierResult": the frame's counters and
// the packets sent per frame size.
using FrameSizeModifierResult = PerSizeCounterReading<CounterMap>;

ORVANTA_COMMAND(GetCumulativeSnapshot, Result(RPC::RemoteId));
ORVANTA_SAMPLING_COMMANDS(History);
ORVANTA_COMMAND(GetFrameSizeModifierResult, FrameSizeModifierResult(RPC::RemoteId));

}  // namespace Frame
}  // namespace Communication
}  // namespace Orvanta
