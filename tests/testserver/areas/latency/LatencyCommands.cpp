// The latency receivers of a port: the basic receiver ("Latency.Basic.*")
// and the latency distribution, or tracker ("Latency.Tracker.*"), with
// their filter, receive-side tag, counters, histories and sampling
// settings, and the batched forms of the counter commands.
//
// Counting rule. A receiver counts the frames that the server's started
// streams sent (SentFrames.h) at or after its last clear (its creation,
// ClearCounters, Reset, a new filter for the basic receiver) and before
// the end of the window asked for. A frame whose time-stamp tag is
// enabled is valid: it arrives after a simulated delay of
//     10000 ns + 1000 ns * (its index in the run modulo 5)
// and that is its latency. A frame without the tag is counted as invalid
// and has no latency. The filter text is kept but selects nothing: every
// frame passes it. Jitter is the standard deviation of the latencies,
// rounded down. TimestampFirst and TimestampLast are arrival times; a
// window without valid frames carries no latencies, and one without any
// frame no first or last time stamp and no frame sizes.
//
// A tracker divides its range [minimum, maximum[ (at first [0, 1 s[) into
// buckets of width max(1, ceil(span / 1000)) ns, so at most 1000 of them;
// a latency below the minimum or at or above the maximum is counted
// apart. A range needs 0 <= minimum < maximum (else InvalidConfig).
//
// Histories (core/Sampling.h) start at the first counter request or
// sampling setting read; setting the buffer length does not start them.
// A filter with unbalanced parentheses is refused with BadFilter. The
// receive-side tag is the time-stamp tag (TaggedReceiver.h): type 0 with
// a format code 0 to 2, format 2, length 10, alignment 2 and position 10
// by default, a length of 1 to 64 bytes and any alignment; a format or
// metrics LIST of another size than 2 answers InvalidConfig with its size.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "areas/port/PortObjects.h"
#include "areas/stream/SentFrames.h"
#include "areas/stream/StreamObjects.h"
#include "areas/stream/TaggedReceiver.h"
#include "communication/LatencyTrackerTypes.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Sampling.h"
#include "core/ServerState.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using BasicId = Orvanta::Communication::Latency::Basic::CounterId;
using TrackerId = Orvanta::Communication::Latency::Tracker::CounterId;

constexpr long long kLatSecond = 1000000000LL;
constexpr long long kLatBaseDelay = 10000;  // ns
constexpr long long kLatDelayStep = 1000;   // ns
constexpr long long kLatDelaySteps = 5;
constexpr long long kLatMaxBuckets = 1000;
constexpr TagRules kLatTagRules{kTimeStampTag, 64, std::numeric_limits<int>::min(), TagPairReading::Elements};
constexpr SamplingRules kLatSamplingRules{kSamplingRules.minIntervalDuration, kSamplingRules.maxIntervalDuration,
                                          kSamplingRules.maxBufferLength, false};

// What both receivers keep.
class LatencyReceiver : public Object {
public:
    std::string filter;
    ReceiveTag tag{kLatTagRules};
    long long clearedAt = ServerState::Now();
    SamplingWindow sampling{kLatSamplingRules};
};

class LatencyBasicRx : public LatencyReceiver {
public:
    static constexpr const char* kKind = "LatencyBasic";
    const char* kind() const override { return kKind; }
};

class LatencyTrackerRx : public LatencyReceiver {
public:
    static constexpr const char* kKind = "LatencyTracker";
    const char* kind() const override { return kKind; }

    long long rangeMinimum = 0;
    long long rangeMaximum = kLatSecond;

    long long bucketWidth() const {
        const long long span = rangeMaximum - rangeMinimum;
        return std::max(1LL, (span + kLatMaxBuckets - 1) / kLatMaxBuckets);
    }
    long long bucketCount() const {
        const long long width = bucketWidth();
        return (rangeMaximum - rangeMinimum + width - 1) / width;
    }
};

long long LatencyOf(long long index) { return kLatBaseDelay + kLatDelayStep * (index % kLatDelaySteps); }

// What a receiver counted over one window.
struct LatencyTally {
    long long packets = 0;
    long long invalid = 0;
    long long bytes = 0;
    long long first = 0;
    long long last = 0;
    long long smallest = std::numeric_limits<long long>::max();
    long long largest = 0;
    long long minimum = std::numeric_limits<long long>::max();
    long long maximum = 0;
    long long sum = 0;
    double squares = 0;
    long long below = 0;
    long long above = 0;
    std::vector<long long> buckets;

    long long valid() const { return packets - invalid; }
    long long average() const { return valid() > 0 ? sum / valid() : 0; }
    long long jitter() const {
        if (valid() == 0) return 0;
        const double mean = static_cast<double>(sum) / static_cast<double>(valid());
        const double variance = squares / static_cast<double>(valid()) - mean * mean;
        return static_cast<long long>(std::sqrt(std::max(0.0, variance)));
    }
};

// Counts the frames sent in [from, to); `tracker` adds the buckets.
LatencyTally Count(const ServerState& state, long long from, long long to, const LatencyTrackerRx* tracker) {
    LatencyTally tally;
    if (tracker) tally.buckets.assign(static_cast<std::size_t>(tracker->bucketCount()), 0);
    if (to <= from) return tally;
    ForEachSentFrame(state, from, to, [&](const SentFrame& sent) {
        const long long size = static_cast<long long>(sent.frame->bytes.size());
        ++tally.packets;
        tally.bytes += size;
        tally.smallest = std::min(tally.smallest, size);
        tally.largest = std::max(tally.largest, size);
        if (!sent.frame->tags[kTimeStampTag].enabled) {
            ++tally.invalid;
            const long long arrival = sent.sentAt;
            if (tally.packets == 1) tally.first = arrival;
            tally.last = std::max(tally.last, arrival);
            return;
        }
        const long long latency = LatencyOf(sent.index);
        const long long arrival = sent.sentAt + latency;
        if (tally.packets == 1) tally.first = arrival;
        tally.first = std::min(tally.first, arrival);
        tally.last = std::max(tally.last, arrival);
        tally.minimum = std::min(tally.minimum, latency);
        tally.maximum = std::max(tally.maximum, latency);
        tally.sum += latency;
        tally.squares += static_cast<double>(latency) * static_cast<double>(latency);
        if (!tracker) return;
        if (latency < tracker->rangeMinimum) {
            ++tally.below;
        } else if (latency >= tracker->rangeMaximum) {
            ++tally.above;
        } else {
            ++tally.buckets[static_cast<std::size_t>((latency - tracker->rangeMinimum) / tracker->bucketWidth())];
        }
    });
    return tally;
}

// The counters of a tally stamped `stamp`; `interval` 0 leaves the
// interval duration out.
template <class Id>
void LatencyEntries(const LatencyTally& tally, long long stamp, long long interval, std::vector<int>& ids,
                    std::vector<long long>& values) {
    auto put = [&](Id id, long long value) {
        ids.push_back(static_cast<int>(id));
        values.push_back(value);
    };
    put(Id::Timestamp, stamp);
    put(Id::PacketCount, tally.packets);
    put(Id::ByteCount, tally.bytes);
    put(Id::PacketCountInvalid, tally.invalid);
    if (tally.packets > 0) {
        put(Id::TimestampFirst, tally.first);
        put(Id::TimestampLast, tally.last);
        put(Id::FramesizeMinimum, tally.smallest);
        put(Id::FramesizeMaximum, tally.largest);
    }
    if (tally.valid() > 0) {
        put(Id::MinimumLatency, tally.minimum);
        put(Id::AverageLatency, tally.average());
        put(Id::MaximumLatency, tally.maximum);
        put(Id::Jitter, tally.jitter());
    }
    if (interval > 0) put(Id::IntervalDuration, interval);
}

RecursiveAttribute BasicMap(const LatencyTally& tally, long long stamp, long long interval) {
    std::vector<int> ids;
    std::vector<long long> values;
    LatencyEntries<BasicId>(tally, stamp, interval, ids, values);
    return CounterMap(ids, values);
}

// The shared counters, then the range, bucket and out-of-range counts.
RecursiveAttribute TrackerMap(const LatencyTally& tally, long long stamp, long long interval,
                              const LatencyTrackerRx& tracker) {
    std::vector<int> ids;
    std::vector<long long> values;
    LatencyEntries<TrackerId>(tally, stamp, interval, ids, values);
    const std::pair<TrackerId, long long> extra[] = {
        {TrackerId::Resolution, 1},
        {TrackerId::RangeMinimum, tracker.rangeMinimum},
        {TrackerId::RangeMaximum, tracker.rangeMaximum},
        {TrackerId::BucketWidth, tracker.bucketWidth()},
        {TrackerId::BucketCount, tracker.bucketCount()},
        {TrackerId::PacketCountBelowMinimum, tally.below},
        {TrackerId::PacketCountAboveMaximum, tally.above},
    };
    for (const auto& entry : extra) {
        ids.push_back(static_cast<int>(entry.first));
        values.push_back(entry.second);
    }
    return CounterMap(ids, values);
}

RecursiveAttribute BasicSnapshot(const std::shared_ptr<LatencyBasicRx>& rx, ServerState& state, long long now) {
    const LatencyTally tally = Count(state, rx->clearedAt, now, nullptr);
    return wire::List({wire::Int64(now), BasicMap(tally, now, rx->sampling.start(now).intervalDuration())});
}

RecursiveAttribute TrackerSnapshot(const std::shared_ptr<LatencyTrackerRx>& rx, ServerState& state, long long now) {
    const LatencyTally tally = Count(state, rx->clearedAt, now, rx.get());
    return wire::List({wire::Int64(now), TrackerMap(tally, now, rx->sampling.start(now).intervalDuration(), *rx),
                       RecursiveAttribute(tally.buckets)});
}

RecursiveAttribute BasicHistory(const std::shared_ptr<LatencyBasicRx>& rx, ServerState& state,
                                const SampleTimeline& timeline) {
    const long long d = timeline.duration;
    return HistoryReply<2>(timeline, [&](long long start, long long end) {
        return std::array<RecursiveAttribute, 2>{
            BasicMap(Count(state, std::max(start, rx->clearedAt), end, nullptr), start, d),
            BasicMap(Count(state, rx->clearedAt, end, nullptr), start, d)};
    });
}

// The two counter lists, then the buckets of each sample's interval and
// of all up to its end.
RecursiveAttribute TrackerHistory(const std::shared_ptr<LatencyTrackerRx>& rx, ServerState& state,
                                  const SampleTimeline& timeline) {
    const long long d = timeline.duration;
    return HistoryReply<4>(timeline, [&](long long start, long long end) {
        const LatencyTally inInterval = Count(state, std::max(start, rx->clearedAt), end, rx.get());
        const LatencyTally upToEnd = Count(state, rx->clearedAt, end, rx.get());
        return std::array<RecursiveAttribute, 4>{
            TrackerMap(inInterval, start, d, *rx), TrackerMap(upToEnd, start, d, *rx),
            RecursiveAttribute(inInterval.buckets), RecursiveAttribute(upToEnd.buckets)};
    });
}

template <class T>
RecursiveAttribute LatClear(Request& request) {
    Target<T>(request, 1)->clearedAt = ServerState::Now();
    return wire::List();
}

// Balanced parentheses, or BadFilter naming the text.
void CheckFilter(const std::string& filter) {
    if (!FilterBalanced(filter)) Raise<Orvanta::Communication::BadFilter>("Invalid filter: " + filter);
}

RecursiveAttribute BasicSetFilter(Request& request) {
    auto rx = Target<LatencyBasicRx>(request, 2);
    const std::string filter = request.args.text(1);
    CheckFilter(filter);
    rx->filter = filter;
    rx->clearedAt = ServerState::Now();
    return wire::List();
}

RecursiveAttribute TrackerSetFilter(Request& request) {
    auto rx = Target<LatencyTrackerRx>(request, 2);
    const std::string filter = request.args.text(1);
    CheckFilter(filter);
    rx->filter = filter;
    return wire::List();
}

RecursiveAttribute TrackerGetRange(Request& request) {
    auto rx = Target<LatencyTrackerRx>(request, 1);
    return wire::List({wire::Int64(rx->rangeMinimum), wire::Int64(rx->rangeMaximum)});
}

RecursiveAttribute TrackerSetRange(Request& request) {
    auto rx = Target<LatencyTrackerRx>(request, 3);
    const long long minimum = request.args.int64(1);
    const long long maximum = request.args.int64(2);
    if (minimum < 0) OutOfRange(minimum);
    if (maximum <= minimum) OutOfRange(maximum);
    rx->rangeMinimum = minimum;
    rx->rangeMaximum = maximum;
    return wire::List();
}

RecursiveAttribute TrackerGetBucketWidth(Request& request) {
    return wire::Int64(Target<LatencyTrackerRx>(request, 1)->bucketWidth());
}

RecursiveAttribute TrackerGetBucketCount(Request& request) {
    return wire::Int32(static_cast<int>(Target<LatencyTrackerRx>(request, 1)->bucketCount()));
}

using BasicTag = TagCommands<LatencyBasicRx, &LatencyReceiver::tag>;
using BasicSampling = SamplingCommands<LatencyBasicRx, &LatencyReceiver::sampling>;
using TrackerTag = TagCommands<LatencyTrackerRx, &LatencyReceiver::tag>;
using TrackerSampling = SamplingCommands<LatencyTrackerRx, &LatencyReceiver::sampling>;

const CommandEntry kLatencyCommands[] = {
    {"Latency.Basic.Create", CreateOn<LatencyBasicRx, Port>},
    {"Latency.Basic.Destroy", Destroy<LatencyBasicRx>},
    {"Latency.Basic.SetFilter", BasicSetFilter},
    {"Latency.Basic.ClearCounters", LatClear<LatencyBasicRx>},
    {"Latency.Basic.SetTagFormat", BasicTag::setFormat},
    {"Latency.Basic.SetTagMetrics", BasicTag::setMetrics},
    {"Latency.Basic.SetTagPosition", BasicTag::setPosition},
    {"Latency.Basic.SetDefaultTagFormat", BasicTag::defaultFormat},
    {"Latency.Basic.SetDefaultTagMetrics", BasicTag::defaultMetrics},
    {"Latency.Basic.SetDefaultTagPosition", BasicTag::defaultPosition},
    {"Latency.Basic.GetTagFormat", BasicTag::getFormat},
    {"Latency.Basic.GetTagMetrics", BasicTag::getMetrics},
    {"Latency.Basic.GetTagPosition", BasicTag::getPosition},
    {"Latency.Basic.GetCounters", ReadOne<LatencyBasicRx, BasicSnapshot>},
    {"Latency.Basic.GetCounters/Batch", ReadEach<LatencyBasicRx, BasicSnapshot>},
    {"Latency.Basic.GetHistoryCounters", BasicSampling::history<BasicHistory>},
    {"Latency.Basic.GetHistoryCounters/Batch", BasicSampling::histories<BasicHistory>},
    {"Latency.Basic.GetIntervalDuration", BasicSampling::getIntervalDuration},
    {"Latency.Basic.SetIntervalDuration", BasicSampling::setIntervalDuration},
    {"Latency.Basic.GetIntervalBufferLength", BasicSampling::getBufferLength},
    {"Latency.Basic.SetIntervalBufferLength", BasicSampling::setBufferLength},
    {"Latency.Tracker.Create", CreateOn<LatencyTrackerRx, Port>},
    {"Latency.Tracker.Destroy", Destroy<LatencyTrackerRx>},
    {"Latency.Tracker.GetRange", TrackerGetRange},
    {"Latency.Tracker.SetRange", TrackerSetRange},
    {"Latency.Tracker.GetBucketWidth", TrackerGetBucketWidth},
    {"Latency.Tracker.GetBucketCount", TrackerGetBucketCount},
    {"Latency.Tracker.SetFilter", TrackerSetFilter},
    {"Latency.Tracker.Reset", LatClear<LatencyTrackerRx>},
    {"Latency.Tracker.SetTagFormat", TrackerTag::setFormat},
    {"Latency.Tracker.SetTagMetrics", TrackerTag::setMetrics},
    {"Latency.Tracker.SetTagPosition", TrackerTag::setPosition},
    {"Latency.Tracker.SetDefaultTagFormat", TrackerTag::defaultFormat},
    {"Latency.Tracker.SetDefaultTagMetrics", TrackerTag::defaultMetrics},
    {"Latency.Tracker.SetDefaultTagPosition", TrackerTag::defaultPosition},
    {"Latency.Tracker.GetTagFormat", TrackerTag::getFormat},
    {"Latency.Tracker.GetTagMetrics", TrackerTag::getMetrics},
    {"Latency.Tracker.GetTagPosition", TrackerTag::getPosition},
    {"Latency.Tracker.GetCounters", ReadOne<LatencyTrackerRx, TrackerSnapshot>},
    {"Latency.Tracker.GetCounters/Batch", ReadEach<LatencyTrackerRx, TrackerSnapshot>},
    {"Latency.Tracker.GetHistoryCounters", TrackerSampling::history<TrackerHistory>},
    {"Latency.Tracker.GetHistoryCounters/Batch", TrackerSampling::histories<TrackerHistory>},
    {"Latency.Tracker.GetIntervalDuration", TrackerSampling::getIntervalDuration},
    {"Latency.Tracker.SetIntervalDuration", TrackerSampling::setIntervalDuration},
    {"Latency.Tracker.GetIntervalBufferLength", TrackerSampling::getBufferLength},
    {"Latency.Tracker.SetIntervalBufferLength", TrackerSampling::setBufferLength},
};

}  // namespace

KESTRIX_TESTSERVER_AREA(latency) { server.registerCommands(kLatencyCommands); }

}  // namespace testserver
}  // namespace kestrix
