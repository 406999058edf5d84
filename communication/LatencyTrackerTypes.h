// The latency-distribution receiver (the tracker) as it travels: its
// counter ids, its counter and history records, and its commands. Every
// command names the tracker by its remote id, save Create, which takes the
// owner's (a port's) id and answers the new tracker's.
//
//   CounterMap     LIST[INT32 ids, INT64 values], at most 28 of each
//   Result         LIST[INT64 refresh time stamp, CounterMap, INT64 buckets]
//   ResultHistory  LIST[INT64 refresh time stamp, LIST interval maps,
//                       LIST cumulative maps, LIST interval INT64 buckets,
//                       LIST cumulative INT64 buckets]
//
// Records decode leniently: a missing element, or a map whose id or value
// node is longer than 28, leaves that field at its default and, in a
// history's list, ends the list before that element; an empty node or a
// node of the wrong kind fails the whole record. Bucket lists have no
// capacity and are never compared with the BucketCount counter.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "communication/LatencyBasicTypes.h"
#include "communication/PacketTypes.h"
#include "communication/Records.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {
namespace Latency {
namespace Tracker {

// Ids of the distribution counters; 100 to 200 mean what they mean for the
// basic receiver. Decoded from INT32 values without a range check.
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
    Resolution = 210,
    RangeMinimum = 220,
    RangeMaximum = 230,
    BucketWidth = 240,
    BucketCount = 250,
    PacketCountInvalid = 260,
    PacketCountBelowMinimum = 270,
    PacketCountAboveMaximum = 280,
    IntervalDuration = 290,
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
        case CounterId::Resolution: return "Resolution";
        case CounterId::RangeMinimum: return "RangeMinimum";
        case CounterId::RangeMaximum: return "RangeMaximum";
        case CounterId::BucketWidth: return "BucketWidth";
        case CounterId::BucketCount: return "BucketCount";
        case CounterId::PacketCountInvalid: return "PacketCountInvalid";
        case CounterId::PacketCountBelowMinimum: return "PacketCountBelowMinimum";
        case CounterId::PacketCountAboveMaximum: return "PacketCountAboveMaximum";
        case CounterId::IntervalDuration: return "IntervalDuration";
    }
    return "CounterId(" + std::to_string(static_cast<int32_t>(id)) + ")";
}

inline std::ostream& operator<<(std::ostream& os, CounterId id) { return os << ConvertCounterId(id); }

using CounterMap = StaticMap<CounterId, long long, 28>;
// Packets per bucket, in bucket order.
using Buckets = std::vector<long long>;

// One reply of "Latency.Tracker.GetCounters".
struct Result {
    long long refreshTimestamp = 0;  // server time of the report, ns since the epoch
    CounterMap counters;
    Buckets buckets;
};

// One reply of "Latency.Tracker.GetHistoryCounters": bucket list n belongs
// to map n of the same kind.
struct ResultHistory {
    long long refreshTimestamp = 0;
    std::vector<CounterMap> interval;
    std::vector<CounterMap> cumulative;
    std::vector<Buckets> intervalBuckets;
    std::vector<Buckets> cumulativeBuckets;
};

// [minimum, maximum[ in nanoseconds.
using Range = std::pair<long long, long long>;

ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
ORVANTA_COMMAND(GetRange, Range(RPC::RemoteId));
ORVANTA_COMMAND(SetRange, void(RPC::RemoteId, long long, long long));
ORVANTA_COMMAND(GetBucketWidth, long long(RPC::RemoteId));
ORVANTA_COMMAND(GetBucketCount, int(RPC::RemoteId));
ORVANTA_COMMAND(SetFilter, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(Reset, void(RPC::RemoteId));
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
ORVANTA_COMMAND(GetHistoryCounters, ResultHistory(RPC::RemoteId));
// Nanoseconds.
ORVANTA_COMMAND(GetIntervalDuration, long long(RPC::RemoteId));
ORVANTA_COMMAND(SetIntervalDuration, void(RPC::RemoteId, long long));
ORVANTA_COMMAND(GetIntervalBufferLength, long long(RPC::RemoteId));
ORVANTA_COMMAND(SetIntervalBufferLength, void(RPC::RemoteId, long long));

}  // namespace Tracker
}  // namespace Latency
}  // namespace Communication
}  // namespace Orvanta

namespace Orvanta {
namespace RPC {

template <>
struct Codec<Communication::Latency::Tracker::Result> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Communication::Latency::Tracker::Result& r) {
        return Detail::PackStructImpl(r.refreshTimestamp, r.counters, r.buckets);
    }
    static void unpack(const RecursiveAttribute& a, Communication::Latency::Tracker::Result& r) {
        Detail::UnpackStructImpl(a, r.refreshTimestamp, r.counters, r.buckets);
    }
};

// Each list is read on its own, the last first; a missing element keeps
// its default.
template <>
struct Codec<Communication::Latency::Tracker::ResultHistory> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Communication::Latency::Tracker::ResultHistory& h) {
        return Detail::PackStructImpl(h.refreshTimestamp, h.interval, h.cumulative, h.intervalBuckets,
                                      h.cumulativeBuckets);
    }
    static void unpack(const RecursiveAttribute& a, Communication::Latency::Tracker::ResultHistory& h) {
        const auto& children = Detail::ListChildren(a);
        if (children.size() > 4) Detail::UnpackListPrefix(children[4], h.cumulativeBuckets);
        if (children.size() > 3) Detail::UnpackListPrefix(children[3], h.intervalBuckets);
        if (children.size() > 2) Detail::UnpackListPrefix(children[2], h.cumulative);
        if (children.size() > 1) Detail::UnpackListPrefix(children[1], h.interval);
        if (!children.empty()) Detail::UnpackStructImpl(a, h.refreshTimestamp);
    }
};

}  // namespace RPC
}  // namespace Orvanta
