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

#include "communication/CounterCommands.h"
#include "communication/CounterIds.h"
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
// basic receiver.
#define ORVANTA_LATENCY_TRACKER_COUNTER_IDS(ROW) \
    ORVANTA_FRAME_BASIC_COUNTER_IDS(ROW)         \
    ROW(MinimumLatency, 170)                     \
    ROW(AverageLatency, 180)                     \
    ROW(MaximumLatency, 190)                     \
    ROW(Jitter, 200)                             \
    ROW(Resolution, 210)                         \
    ROW(RangeMinimum, 220)                       \
    ROW(RangeMaximum, 230)                       \
    ROW(BucketWidth, 240)                        \
    ROW(BucketCount, 250)                        \
    ROW(PacketCountInvalid, 260)                 \
    ROW(PacketCountBelowMinimum, 270)            \
    ROW(PacketCountAboveMaximum, 280)            \
    ROW(IntervalDuration, 290)

// The counter's name; "CounterId(<n>)" for a value without one.
ORVANTA_COUNTER_IDS(ORVANTA_LATENCY_TRACKER_COUNTER_IDS, ConvertCounterId, CounterIdFallback::Numbered("CounterId"));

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
ORVANTA_TAG_COMMANDS();
ORVANTA_COMMAND(GetCounters, Result(RPC::RemoteId));
ORVANTA_SAMPLING_COMMANDS(ResultHistory);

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
