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

#include "communication/Records.h"
#include "communication/StreamCommands.h"
#include "communication/StreamTypes.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {
namespace Frame {

// The same ids as the stream's, as a type of their own.
enum class CounterId : int32_t {
    PacketCount = 100,
    ByteCount = 110,
    Timestamp = 120,
    TimestampFirst = 130,
    TimestampLast = 140,
    FramesizeMinimum = 150,
    FramesizeMaximum = 160,
    IntervalDuration = 170,
};

// The counter's name; "Frame.CounterId(<n>)" for a value without one.
inline std::string ConvertCounterId(CounterId id) {
    switch (id) {
        case CounterId::PacketCount: return "PacketCount";
        case CounterId::ByteCount: return "ByteCount";
        case CounterId::Timestamp: return "Timestamp";
        case CounterId::TimestampFirst: return "TimestampFirst";
        case CounterId::TimestampLast: return "TimestampLast";
        case CounterId::FramesizeMinimum: return "FramesizeMinimum";
        case CounterId::FramesizeMaximum: return "FramesizeMaximum";
        case CounterId::IntervalDuration: return "IntervalDuration";
    }
    return "Frame.CounterId(" + std::to_string(static_cast<int32_t>(id)) + ")";
}

inline std::ostream& operator<<(std::ostream& os, CounterId id) { return os << ConvertCounterId(id); }

using CounterMap = StaticMap<CounterId, long long, 16>;

// One reply of "Frame.GetCumulativeSnapshot".
using Result = CounterReading<CounterMap>;

// One reply of "Frame.GetHistoryCounters", samples in the server's order.
using History = CounterHistory<CounterMap>;

// One reply of "Frame.GetFrameSizeModifierResult": the frame's counters and
// the packets sent per frame size.
struct FrameSizeModifierResult {
    long long refreshTimestamp = 0;
    CounterMap counters;
    std::map<int32_t, long long> packetsPerSize;
};

ORVANTA_COMMAND(GetCumulativeSnapshot, Result(RPC::RemoteId));
ORVANTA_COMMAND(GetHistoryCounters, History(RPC::RemoteId));
ORVANTA_COMMAND(GetIntervalDuration, long long(RPC::RemoteId));
ORVANTA_COMMAND(SetIntervalDuration, void(RPC::RemoteId, long long));
ORVANTA_COMMAND(GetIntervalBufferLength, long long(RPC::RemoteId));
ORVANTA_COMMAND(SetIntervalBufferLength, void(RPC::RemoteId, long long));
ORVANTA_COMMAND(GetFrameSizeModifierResult, FrameSizeModifierResult(RPC::RemoteId));

}  // namespace Frame
}  // namespace Communication
}  // namespace Orvanta

namespace Orvanta {
namespace RPC {

template <>
struct Codec<Communication::Frame::FrameSizeModifierResult> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Communication::Frame::FrameSizeModifierResult& r) {
        return Detail::PackStructImpl(r.refreshTimestamp, r.counters, r.packetsPerSize);
    }
    static void unpack(const RecursiveAttribute& a, Communication::Frame::FrameSizeModifierResult& r) {
        Detail::UnpackStructImpl(a, r.refreshTimestamp, r.counters, r.packetsPerSize);
    }
};

}  // namespace RPC
}  // namespace Orvanta
