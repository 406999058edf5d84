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

#include "communication/Records.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {
namespace SizeDistribution {

// Decoded from INT32 values without a range check.
enum class CounterId : int32_t {
    PacketCount = 100,
    ByteCount = 110,
    Timestamp = 120,
    TimestampFirst = 130,
    TimestampLast = 140,
    FramesizeMinimum = 150,
    FramesizeMaximum = 160,
    PacketCountBelowMinimum = 170,
    PacketCountAboveMaximum = 180,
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
        case CounterId::PacketCountBelowMinimum: return "PacketCountBelowMinimum";
        case CounterId::PacketCountAboveMaximum: return "PacketCountAboveMaximum";
    }
    return "CounterId(" + std::to_string(static_cast<int32_t>(id)) + ")";
}

inline std::ostream& operator<<(std::ostream& os, CounterId id) { return os << ConvertCounterId(id); }

using CounterMap = StaticMap<CounterId, long long, 17>;

// One reply of "SizeDistribution.GetCounters".
struct SizeDistributionCounters {
    long long refreshTimestamp = 0;  // server time of the counters, ns since the epoch
    CounterMap counters;
    std::map<int32_t, long long> packetsPerSize;  // frame size (bytes) to packets
};

ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
ORVANTA_COMMAND(SetFilter, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(ClearCounters, void(RPC::RemoteId));
ORVANTA_COMMAND(GetCounters, SizeDistributionCounters(RPC::RemoteId));

}  // namespace SizeDistribution
}  // namespace Communication
}  // namespace Orvanta

namespace Orvanta {
namespace RPC {

template <>
struct Codec<Communication::SizeDistribution::SizeDistributionCounters> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Communication::SizeDistribution::SizeDistributionCounters& r) {
        return Detail::PackStructImpl(r.refreshTimestamp, r.counters, r.packetsPerSize);
    }
    static void unpack(const RecursiveAttribute& a, Communication::SizeDistribution::SizeDistributionCounters& r) {
        Detail::UnpackStructImpl(a, r.refreshTimestamp, r.counters, r.packetsPerSize);
    }
};

}  // namespace RPC
}  // namespace Orvanta
