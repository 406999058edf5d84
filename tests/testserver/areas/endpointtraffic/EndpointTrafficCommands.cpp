// The traffic objects of the endpoints: streams and their frames, basic
// triggers, basic latency receivers and latency distributions (the model
// and its counting rules: EndpointTrafficObjects.h).
//
// Every create command takes an endpoint handle's id (UnknownMobileDevice
// for another). Ports take 1 to 65535 (InvalidPortNumber
// with the value), durations and intervals from 1 ns (InvalidConfig), a
// type of service 0 to 255, a number of frames from -1 and a gap or wait
// from 0 (InvalidConfig); an address is a dotted IPv4 address (BadIPAddress
// with the text; a receiver takes "" to unset it). A latency range needs
// 0 <= minimum < maximum (InvalidRangeBoundaries "LAT001"); its width is
// (maximum - minimum) / 1000, at least 1 ns, and its buckets at most 1000.
//
// Counters count from the object's creation or last clear; the samples of a
// history start at its first counter or sampling request.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "areas/endpointtraffic/EndpointCommandSupport.h"
#include "areas/endpointtraffic/EndpointTrafficObjects.h"
#include "areas/stream/FrameTagHandlers.h"
#include "areas/trigger/FrameTally.h"
#include "communication/Exceptions.h"
#include "communication/FrameTypes.h"
#include "communication/LatencyBasicTypes.h"
#include "communication/LatencyTrackerTypes.h"
#include "communication/StreamTypes.h"
#include "communication/TriggerTypes.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Sampling.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
namespace MobileErrors = Orvanta::Communication;
using Reply = RecursiveAttribute;

// [endpoint handle id] -> the id of a new T of that endpoint.
template <class T>
Reply CreateOnEndpoint(Request& request) {
    // HandleOf is called only for its check that argument 1 names an endpoint handle. It runs
    // before add, so a refused id never leaves a half-made object in the store.
    HandleOf(request, 1);
    // The new object is stored with argument 0's id as its owner; later lookups of the owner, such
    // as AgentOf for receivers, go through that link.
    return wire::Id(request.state.objects.add(std::make_shared<T>(), request.args.remoteId(0)));
}

// ---- counter maps ------------------------------------------------------------------

// Latencies of the datagrams a receiver took: count, extremes, mean and
// the mean difference between neighbours (jitter).
struct LatencyTally {
    // Byte and frame counts of the same datagrams, kept beside the latency figures so one pass
    // fills both.
    FrameTally frames;
    long long count = 0;
    long long sum = 0;
    long long minimum = 0;
    long long maximum = 0;
    long long jitterSum = 0;
    // -1 marks "no latency seen yet", so the first datagram adds nothing to jitterSum.
    long long previous = -1;

    // Latency is arrivedAt minus sentAt. For latencies 10, 14 and 11 the tally ends with minimum
    // 10, maximum 14, sum 35, count 3 and jitterSum |14-10| + |11-14| = 7.
    void add(const MobileDatagram& datagram) {
        const long long latency = datagram.arrivedAt - datagram.sentAt;
        frames.add(datagram.bytes, datagram.arrivedAt);
        // The count == 0 test lets the first latency set both extremes; otherwise the zero
        // defaults would stand as a minimum nobody measured.
        if (count == 0 || latency < minimum) minimum = latency;
        if (count == 0 || latency > maximum) maximum = latency;
        if (previous >= 0) jitterSum += std::llabs(latency - previous);
        previous = latency;
        sum += latency;
        ++count;
    }
};

// Frame counters always go in, but the four latency ids only when something was counted. An empty
// tally therefore reports no latency ids, not zeros, and the mean never divides by zero.
template <class Id>
void AppendLatency(const LatencyTally& tally, std::vector<int>& ids, std::vector<long long>& values) {
    AppendTallyCounters<Id>(tally.frames, ids, values);
    if (tally.count == 0) return;
    ids.insert(ids.end(), {static_cast<int>(Id::MinimumLatency), static_cast<int>(Id::AverageLatency),
                           static_cast<int>(Id::MaximumLatency), static_cast<int>(Id::Jitter)});
    // Mean and jitter use integer division: the 10, 14, 11 example gives an average of 35 / 3 = 11
    // and jitter 7 / (3 - 1) = 3, since jitter averages over the gaps between neighbours. A single
    // datagram reports jitter 0.
    values.insert(values.end(), {tally.minimum, tally.sum / tally.count, tally.maximum,
                                 tally.count > 1 ? tally.jitterSum / (tally.count - 1) : 0});
}

// Timestamp and IntervalDuration lead every map, and the tally's counters follow, so ids and
// values stay paired by position.
template <class Id>
RecursiveAttribute PlainMap(const FrameTally& tally, long long stamp, long long interval) {
    std::vector<int> ids{static_cast<int>(Id::Timestamp), static_cast<int>(Id::IntervalDuration)};
    std::vector<long long> values{stamp, interval};
    AppendTallyCounters<Id>(tally, ids, values);
    return CounterMap(ids, values);
}

// Same layout as PlainMap, with the latency figures from AppendLatency after the frame counters.
template <class Id>
RecursiveAttribute LatencyMap(const LatencyTally& tally, long long stamp, long long interval) {
    std::vector<int> ids{static_cast<int>(Id::Timestamp), static_cast<int>(Id::IntervalDuration)};
    std::vector<long long> values{stamp, interval};
    AppendLatency<Id>(tally, ids, values);
    return CounterMap(ids, values);
}

// ---- what each kind counts ---------------------------------------------------------

using DatagramVisit = std::function<void(const MobileDatagram&)>;

// Starting from the later of from and clearedAt means datagrams before the last ClearCounters
// never reach visit; clearing only moves this start and keeps the datagrams.
void CountStream(ServerState& state, const MobileStream& stream, long long from, long long to,
                 const DatagramVisit& visit) {
    ForEachStreamDatagram(state, stream, std::max(from, stream.counting.clearedAt), to,
                          [&](const MobileDatagram& datagram, const MobileFrame&) { visit(datagram); });
}

// A frame is counted by walking its owning stream's datagrams. This relies on the owner being a
// stream, as FrameCreate makes it.
void CountFrame(ServerState& state, const MobileFrame& frame, long long from, long long to,
                const DatagramVisit& visit) {
    const auto stream = std::dynamic_pointer_cast<MobileStream>(state.objects.find(frame.owner()));
    ForEachStreamDatagram(state, *stream, std::max(from, frame.counting.clearedAt), to,
                          [&](const MobileDatagram& datagram, const MobileFrame& sent) {
                              // The test is on identity (the address of the frame object), so two
                              // frames with equal payloads stay apart.
                              if (&sent == &frame) visit(datagram);
                          });
}

// Receivers count what their owning endpoint's agent received that passes their filter, from the
// later of from and their last clear.
template <class T>
void CountReceived(ServerState& state, const T& receiver, long long from, long long to, const DatagramVisit& visit) {
    ForEachReceivedDatagram(state, *AgentOf(state, receiver), receiver.filter,
                            std::max(from, receiver.counting.clearedAt), to, visit);
}

// The counters of a kind that tallies frames (Count: CountStream,
// CountFrame or CountReceived) under the counter ids Id.
template <class T, class Id>
struct FrameCounters {
    // Calling sampling.start(now) both reads the interval duration and starts sampling, so the
    // history's samples begin from the first counter read. The tally covers all traffic up to now;
    // the clear time is applied inside count.
    template <class Count>
    static Reply snapshot(const std::shared_ptr<T>& object, ServerState& state, long long now, Count count) {
        const long long interval = object->counting.sampling.start(now).intervalDuration();
        FrameTally tally;
        count(state, *object, 0, now, [&](const MobileDatagram& d) { tally.add(d.bytes, d.arrivedAt); });
        return wire::List({wire::Int64(now), PlainMap<Id>(tally, now, interval)});
    }
    template <class Count>
    static Reply history(const std::shared_ptr<T>& object, ServerState& state, const SampleTimeline& timeline,
                         Count count) {
        // Each datagram goes to interval arrivedAt / d. With d = 1 s, oldest 5 and newest 7, an
        // arrival at 6.2 s lands in intervals[1], one at 3.9 s in before, and one at 8.1 s in
        // neither.
        const long long d = timeline.duration;
        FrameTally before;
        std::vector<FrameTally> intervals(static_cast<std::size_t>(timeline.newest - timeline.oldest + 1));
        count(state, *object, 0, timeline.now, [&](const MobileDatagram& datagram) {
            const long long k = datagram.arrivedAt / d;
            if (k < timeline.oldest) before.add(datagram.bytes, datagram.arrivedAt);
            else if (k <= timeline.newest) intervals[static_cast<std::size_t>(k - timeline.oldest)].add(datagram.bytes, datagram.arrivedAt);
        });
        // The running total starts from everything older than the retained intervals, so each
        // cumulative map covers all traffic since the clear, not just the window.
        FrameTally total = before;
        // total grows with each call, so the cumulative maps are right only if HistoryReply calls
        // back oldest interval first.
        return HistoryReply<2>(timeline, [&](long long start, long long) {
            // start / d turns the interval's start time back into its index: start 6 s with d 1 s
            // and oldest 5 gives index 1.
            const FrameTally& own = intervals[static_cast<std::size_t>(start / d - timeline.oldest)];
            total.add(own);
            return std::array<RecursiveAttribute, 2>{PlainMap<Id>(own, start, d), PlainMap<Id>(total, start, d)};
        });
    }
};

using StreamId = Orvanta::Communication::Stream::CounterId;
using FrameId = Orvanta::Communication::Frame::CounterId;
using TriggerId = Orvanta::Communication::Trigger::CounterId;
using LatencyId = Orvanta::Communication::Latency::Basic::CounterId;
using TrackerId = Orvanta::Communication::Latency::Tracker::CounterId;

// These six wrappers bind each kind to its counter ids and counting rule, giving the signatures
// the sampling rows of the command table take.
Reply StreamSnapshot(const std::shared_ptr<MobileStream>& o, ServerState& s, long long now) {
    return FrameCounters<MobileStream, StreamId>::snapshot(o, s, now, CountStream);
}
Reply StreamHistory(const std::shared_ptr<MobileStream>& o, ServerState& s, const SampleTimeline& t) {
    return FrameCounters<MobileStream, StreamId>::history(o, s, t, CountStream);
}
Reply FrameSnapshot(const std::shared_ptr<MobileFrame>& o, ServerState& s, long long now) {
    return FrameCounters<MobileFrame, FrameId>::snapshot(o, s, now, CountFrame);
}
Reply FrameHistory(const std::shared_ptr<MobileFrame>& o, ServerState& s, const SampleTimeline& t) {
    return FrameCounters<MobileFrame, FrameId>::history(o, s, t, CountFrame);
}
Reply TriggerSnapshot(const std::shared_ptr<MobileTrigger>& o, ServerState& s, long long now) {
    return FrameCounters<MobileTrigger, TriggerId>::snapshot(
        o, s, now, CountReceived<MobileTrigger>);
}
Reply TriggerHistory(const std::shared_ptr<MobileTrigger>& o, ServerState& s, const SampleTimeline& t) {
    return FrameCounters<MobileTrigger, TriggerId>::history(
        o, s, t, CountReceived<MobileTrigger>);
}

// The latency receivers: a tally per interval of their samples.
template <class T>
std::vector<LatencyTally> LatencyIntervals(ServerState& state, const T& receiver, const SampleTimeline& timeline,
                                           LatencyTally& before) {
    // Same bucketing by arrivedAt / d as FrameCounters::history. Latencies older than the window
    // go to the caller's before, which then seeds the running total.
    const long long d = timeline.duration;
    std::vector<LatencyTally> intervals(static_cast<std::size_t>(timeline.newest - timeline.oldest + 1));
    CountReceived(state, receiver, 0, timeline.now, [&](const MobileDatagram& datagram) {
        const long long k = datagram.arrivedAt / d;
        if (k < timeline.oldest) before.add(datagram);
        else if (k <= timeline.newest) intervals[static_cast<std::size_t>(k - timeline.oldest)].add(datagram);
    });
    return intervals;
}

// total is taken by value and returned combined. An empty more changes nothing, and an empty total
// takes more's extremes. Jitter sums are added as they stand, with no step added across the join,
// and previous stays as total's.
LatencyTally Merged(LatencyTally total, const LatencyTally& more) {
    if (more.count == 0) return total;
    total.frames.add(more.frames);
    total.minimum = total.count == 0 ? more.minimum : std::min(total.minimum, more.minimum);
    total.maximum = total.count == 0 ? more.maximum : std::max(total.maximum, more.maximum);
    total.jitterSum += more.jitterSum;
    total.sum += more.sum;
    total.count += more.count;
    return total;
}

// Like FrameCounters::snapshot, but it fills a full LatencyTally so the map also carries minimum,
// mean, maximum and jitter.
Reply LatencySnapshot(const std::shared_ptr<MobileLatency>& o, ServerState& s, long long now) {
    const long long interval = o->counting.sampling.start(now).intervalDuration();
    LatencyTally tally;
    CountReceived(s, *o, 0, now, [&](const MobileDatagram& d) { tally.add(d); });
    return wire::List({wire::Int64(now), LatencyMap<LatencyId>(tally, now, interval)});
}

Reply LatencyHistory(const std::shared_ptr<MobileLatency>& o, ServerState& s, const SampleTimeline& timeline) {
    // total first receives the pre-window latencies from LatencyIntervals, then is merged with
    // each interval in turn inside the callback.
    LatencyTally total;
    const std::vector<LatencyTally> intervals = LatencyIntervals(s, *o, timeline, total);
    const long long d = timeline.duration;
    return HistoryReply<2>(timeline, [&](long long start, long long) {
        const LatencyTally& own = intervals[static_cast<std::size_t>(start / d - timeline.oldest)];
        total = Merged(total, own);
        return std::array<RecursiveAttribute, 2>{LatencyMap<LatencyId>(own, start, d),
                                                 LatencyMap<LatencyId>(total, start, d)};
    });
}

// A tracker's map (with its range, width, count and the datagrams outside
// the range) and its buckets.
std::array<RecursiveAttribute, 2> TrackerEntry(const MobileTracker& tracker, const std::vector<MobileDatagram>& taken,
                                               long long stamp, long long interval) {
    // Latencies below rangeMinimum or at or above rangeMaximum are only counted as below or above.
    // Those in range go to bucket (latency - rangeMinimum) / bucketWidth(); with the defaults 0 to
    // 1 s and width 1 ms, 2.5 ms lands in bucket 2.
    LatencyTally tally;
    long long below = 0;
    long long above = 0;
    std::vector<long long> buckets(static_cast<std::size_t>(tracker.bucketCount()), 0);
    for (const MobileDatagram& datagram : taken) {
        tally.add(datagram);
        const long long latency = datagram.arrivedAt - datagram.sentAt;
        if (latency < tracker.rangeMinimum) ++below;
        else if (latency >= tracker.rangeMaximum) ++above;
        else {
            // The clamp sends any index past the last bucket into the last one. For a range 0 to
            // 1500 the width rounds down to 1 ns, and with at most 1000 buckets a latency of 1200
            // is clamped to 999.
            const long long k = std::min<long long>((latency - tracker.rangeMinimum) / tracker.bucketWidth(),
                                                    static_cast<long long>(buckets.size()) - 1);
            ++buckets[static_cast<std::size_t>(k)];
        }
    }
    // The order here must match the values vector below position by position, since CounterMap
    // pairs them by index.
    std::vector<int> ids{static_cast<int>(TrackerId::Timestamp),     static_cast<int>(TrackerId::IntervalDuration),
                         static_cast<int>(TrackerId::RangeMinimum),  static_cast<int>(TrackerId::RangeMaximum),
                         static_cast<int>(TrackerId::BucketWidth),   static_cast<int>(TrackerId::BucketCount),
                         static_cast<int>(TrackerId::PacketCountBelowMinimum),
                         static_cast<int>(TrackerId::PacketCountAboveMaximum)};
    std::vector<long long> values{stamp, interval, tracker.rangeMinimum, tracker.rangeMaximum,
                                  tracker.bucketWidth(), tracker.bucketCount(), below, above};
    AppendLatency<TrackerId>(tally, ids, values);
    // Returns the counter map and the bucket list as separate entries, which the snapshot and
    // history replies place side by side.
    return {CounterMap(ids, values), RecursiveAttribute(buckets)};
}

// The datagrams are copied out once because TrackerHistory filters the same set again for every
// interval.
std::vector<MobileDatagram> TrackerTaken(ServerState& state, const MobileTracker& tracker, long long from, long long to) {
    std::vector<MobileDatagram> taken;
    CountReceived(state, tracker, from, to, [&](const MobileDatagram& d) { taken.push_back(d); });
    return taken;
}

Reply TrackerSnapshot(const std::shared_ptr<MobileTracker>& o, ServerState& s, long long now) {
    const long long interval = o->counting.sampling.start(now).intervalDuration();
    // The sampling start at now, as in the other snapshots, begins the history's samples at the
    // first read.
    std::array<RecursiveAttribute, 2> entry = TrackerEntry(*o, TrackerTaken(s, *o, 0, now), now, interval);
    return wire::List({wire::Int64(now), entry[0], entry[1]});
}

// Each interval scans all taken datagrams: own keeps arrivals in [start, end), and total keeps
// every arrival before end, including those before the window. The cost grows with intervals times
// datagrams.
Reply TrackerHistory(const std::shared_ptr<MobileTracker>& o, ServerState& s, const SampleTimeline& timeline) {
    const long long d = timeline.duration;
    const std::vector<MobileDatagram> taken = TrackerTaken(s, *o, 0, timeline.now);
    return HistoryReply<4>(timeline, [&](long long start, long long end) {
        std::vector<MobileDatagram> own;
        std::vector<MobileDatagram> total;
        for (const MobileDatagram& datagram : taken) {
            if (datagram.arrivedAt < end) total.push_back(datagram);
            if (datagram.arrivedAt >= start && datagram.arrivedAt < end) own.push_back(datagram);
        }
        std::array<RecursiveAttribute, 2> interval = TrackerEntry(*o, own, start, d);
        std::array<RecursiveAttribute, 2> cumulative = TrackerEntry(*o, total, start, d);
        // Each sample is ordered interval map, cumulative map, interval buckets, cumulative
        // buckets, matching HistoryReply<4>.
        return std::array<RecursiveAttribute, 4>{interval[0], cumulative[0], interval[1], cumulative[1]};
    });
}

// ---- settings ----------------------------------------------------------------------

template <class T>
Reply ClearCounters(Request& request) {
    // Only the clear time moves; every counting function starts at it, so later reads ignore older
    // traffic. Latency.Tracker.Reset is this same command.
    Target<T>(request, 1)->counting.clearedAt = ServerState::Now();
    return wire::List();
}

Reply FrameCreate(Request& request) {
    request.args.expectCount(1);
    // The argument is the stream that will own the frame. get<MobileStream> refuses an id of
    // another kind, as the tests show, before anything is added.
    const Orvanta::RPC::RemoteId streamId = request.args.remoteId(0);
    auto stream = request.state.objects.get<MobileStream>(streamId);
    const Orvanta::RPC::RemoteId id = request.state.objects.add(std::make_shared<MobileFrame>(), streamId);
    // The stream keeps its frame ids in creation order; FrameDestroy takes the id out again.
    stream->frames.push_back(id);
    return wire::Id(id);
}
Reply FrameDestroy(Request& request) {
    request.args.expectCount(1);
    const Orvanta::RPC::RemoteId id = request.args.remoteId(0);
    auto frame = request.state.objects.get<MobileFrame>(id);
    // The id is removed from the owning stream's list first, when that owner is still a stream.
    // Otherwise the stream would keep an id with no object behind it.
    if (auto stream = std::dynamic_pointer_cast<MobileStream>(request.state.objects.find(frame->owner()))) {
        stream->frames.erase(std::remove(stream->frames.begin(), stream->frames.end(), id), stream->frames.end());
    }
    request.state.objects.remove(id);
    return wire::List();
}
Reply FrameSetPayload(Request& request) {
    auto frame = Target<MobileFrame>(request, 2);
    const std::string bytes = request.args.text(1);
    // The payload plus kMobileHeaderBytes may not pass 1500 bytes. The refusal carries the payload
    // size alone, without the header bytes.
    if (bytes.size() + kMobileHeaderBytes > 1500) Raise<MobileErrors::BadFrameLength>(std::to_string(bytes.size()));
    frame->payload.assign(bytes.begin(), bytes.end());
    return wire::List();
}

// The filter fields and duration of a receiver kind T.
template <class T>
struct FilterCommands {
    // Each setter takes the receiver and one value, and each getter the receiver alone, shared by
    // triggers, latency receivers and trackers.
    static Reply setAddress(Request& request) {
        auto receiver = Target<T>(request, 2);
        // Per the opening notes, an empty text unsets the source address and any other text must
        // be a dotted IPv4 address.
        receiver->filter.sourceAddress = OptionalAddressArgument(request, 1);
        return wire::List();
    }
    static Reply getAddress(Request& request) {
        return wire::Text(FilterAddressOf(Target<T>(request, 1)->filter));
    }
    static Reply setSourcePort(Request& request) {
        auto receiver = Target<T>(request, 2);
        receiver->filter.sourcePort = PortArgument(request, 1);
        return wire::List();
    }
    static Reply getSourcePort(Request& request) {
        return wire::Int32(FilterSourcePortOf(Target<T>(request, 1)->filter));
    }
    static Reply setDestinationPort(Request& request) {
        auto receiver = Target<T>(request, 2);
        receiver->filter.destinationPort = PortArgument(request, 1);
        return wire::List();
    }
    static Reply getDestinationPort(Request& request) {
        return wire::Int32(FilterDestinationPortOf(Target<T>(request, 1)->filter));
    }
    static Reply setDuration(Request& request) {
        auto receiver = Target<T>(request, 2);
        const long long duration = request.args.int64(1);
        // Duration must be at least 1 ns; the tests show 0 refused with InvalidConfig "0".
        CheckRange(duration, 1, std::numeric_limits<long long>::max());
        receiver->filter.duration = duration;
        return wire::List();
    }
    static Reply getDuration(Request& request) {
        return wire::Int64(FilterDurationOf(Target<T>(request, 1)->filter));
    }
};

Reply TrackerGetRange(Request& request) {
    auto tracker = Target<MobileTracker>(request, 1);
    // The reply is a two-item list, minimum then maximum, in nanoseconds as the defaults test
    // shows.
    return wire::List({wire::Int64(tracker->rangeMinimum), wire::Int64(tracker->rangeMaximum)});
}
Reply TrackerSetRange(Request& request) {
    auto tracker = Target<MobileTracker>(request, 3);
    const long long minimum = request.args.int64(1);
    const long long maximum = request.args.int64(2);
    // Both (5, 5) and (-1, 5) are refused, as the tests show. No state changes until both checks
    // pass, and bucketWidth() and bucketCount() follow the new range.
    if (minimum < 0 || maximum <= minimum) Raise<MobileErrors::InvalidRangeBoundaries>("LAT001");
    tracker->rangeMinimum = minimum;
    tracker->rangeMaximum = maximum;
    return wire::List();
}
Reply TrackerGetBucketWidth(Request& request) { return wire::Int64(Target<MobileTracker>(request, 1)->bucketWidth()); }
Reply TrackerGetBucketCount(Request& request) { return wire::Int32(Target<MobileTracker>(request, 1)->bucketCount()); }

// Passed as a template argument so SamplingCommands can reach each kind's sampling window through
// the same path.
template <class T>
SamplingWindow& MobileSamplingOf(T& object) {
    return object.counting.sampling;
}

// Eight rows per kind: the read (named by Read, GetCumulativeSnapshot for frames) and its batch
// form, the history and its batch form, and the interval duration and buffer length settings.
#define KESTRIX_MOBILE_SAMPLING_ROWS(Prefix, T, Snapshot, History, Read)                                 \
    {Prefix "." Read, Current<ReadOne<T, Snapshot>>}, {Prefix "." Read "/Batch", Current<ReadEach<T, Snapshot>>}, \
        {Prefix ".GetHistoryCounters", Current<SamplingCommands<T, &MobileSamplingOf<T>>::history<History>>},       \
        {Prefix ".GetHistoryCounters/Batch",                                                                 \
         Current<SamplingCommands<T, &MobileSamplingOf<T>>::histories<History>>},                             \
        {Prefix ".GetIntervalDuration", SamplingCommands<T, &MobileSamplingOf<T>>::getIntervalDuration},      \
        {Prefix ".SetIntervalDuration", SamplingCommands<T, &MobileSamplingOf<T>>::setIntervalDuration},      \
        {Prefix ".GetIntervalBufferLength", SamplingCommands<T, &MobileSamplingOf<T>>::getBufferLength},      \
        {Prefix ".SetIntervalBufferLength", SamplingCommands<T, &MobileSamplingOf<T>>::setBufferLength}

// Eight rows wiring a receiver kind's filter fields and duration to FilterCommands<T>.
#define KESTRIX_MOBILE_FILTER_ROWS(Prefix, T)                                                   \
    {Prefix ".SetFilterSourceAddress", FilterCommands<T>::setAddress},                          \
        {Prefix ".GetFilterSourceAddress", FilterCommands<T>::getAddress},                      \
        {Prefix ".SetFilterSourceUdpPort", FilterCommands<T>::setSourcePort},                   \
        {Prefix ".GetFilterSourceUdpPort", FilterCommands<T>::getSourcePort},                   \
        {Prefix ".SetFilterDestinationUdpPort", FilterCommands<T>::setDestinationPort},         \
        {Prefix ".GetFilterDestinationUdpPort", FilterCommands<T>::getDestinationPort},         \
        {Prefix ".SetDuration", FilterCommands<T>::setDuration},                                \
        {Prefix ".GetDuration", FilterCommands<T>::getDuration}

// Nine tag rows through TagCommands on the kind's tag member; frames instead use the
// FrameTagHandlers rows listed in the table.
#define KESTRIX_MOBILE_TAG_ROWS(Prefix, T)                                                            \
    {Prefix ".SetTagFormat", TagCommands<T, &T::tag>::setFormat},                                     \
        {Prefix ".SetTagMetrics", TagCommands<T, &T::tag>::setMetrics},                               \
        {Prefix ".SetTagPosition", TagCommands<T, &T::tag>::setPosition},                             \
        {Prefix ".SetDefaultTagFormat", TagCommands<T, &T::tag>::defaultFormat},                      \
        {Prefix ".SetDefaultTagMetrics", TagCommands<T, &T::tag>::defaultMetrics},                    \
        {Prefix ".SetDefaultTagPosition", TagCommands<T, &T::tag>::defaultPosition},                  \
        {Prefix ".GetTagFormat", TagCommands<T, &T::tag>::getFormat},                                 \
        {Prefix ".GetTagMetrics", TagCommands<T, &T::tag>::getMetrics},                               \
        {Prefix ".GetTagPosition", TagCommands<T, &T::tag>::getPosition}

// The text keys are the command names clients send; the macros splice their rows into this one
// flat table.
const CommandEntry kEndpointTrafficCommands[] = {
    {"Stream.Create", CreateOnEndpoint<MobileStream>},
    {"Stream.Destroy", Destroy<MobileStream>},
    {"Stream.SetNumberOfFrames", SetMember<MobileStream, &MobileStream::numberOfFrames, FrameCountArgument>},
    {"Stream.SetInterFrameGap", SetMember<MobileStream, &MobileStream::interFrameGap, NonNegativeArgument>},
    {"Stream.SetInitialTimeToWait", SetMember<MobileStream, &MobileStream::initialTimeToWait, NonNegativeArgument>},
    {"Stream.SetLocalPort", SetMember<MobileStream, &MobileStream::localPort, PortArgument>},
    {"Stream.GetLocalPort", GetMember<MobileStream, &MobileStream::localPort>},
    {"Stream.SetRemotePort", SetMember<MobileStream, &MobileStream::remotePort, PortArgument>},
    {"Stream.GetRemotePort", GetMember<MobileStream, &MobileStream::remotePort>},
    {"Stream.SetRemoteAddress", SetMember<MobileStream, &MobileStream::remoteAddress, AddressArgument>},
    {"Stream.GetRemoteAddress", GetMember<MobileStream, &MobileStream::remoteAddress>},
    {"Stream.SetTypeOfService", SetMember<MobileStream, &MobileStream::typeOfService, ByteArgument>},
    {"Stream.ClearCounters", ClearCounters<MobileStream>},
    KESTRIX_MOBILE_SAMPLING_ROWS("Stream", MobileStream, StreamSnapshot, StreamHistory, "GetCounters"),
    {"Frame.Create", FrameCreate},
    {"Frame.Destroy", FrameDestroy},
    {"Frame.SetPayload", FrameSetPayload},
    {"Frame.ClearCounters", ClearCounters<MobileFrame>},
    KESTRIX_MOBILE_SAMPLING_ROWS("Frame", MobileFrame, FrameSnapshot, FrameHistory, "GetCumulativeSnapshot"),
    {"Frame.EnableTag", FrameTagHandlers<MobileFrame>::enable},
    {"Frame.SetTagPosition", FrameTagHandlers<MobileFrame>::setPosition},
    {"Frame.SetAutomaticTagPosition", FrameTagHandlers<MobileFrame>::setAutomaticPosition},
    {"Frame.GetTagPosition", FrameTagHandlers<MobileFrame>::position},
    {"Frame.GetTagFormat", FrameTagHandlers<MobileFrame>::format},
    {"Frame.GetTagMetrics", FrameTagHandlers<MobileFrame>::metrics},
    {"Trigger.CreateBasic", CreateOnEndpoint<MobileTrigger>},
    {"Trigger.Destroy", Destroy<MobileTrigger>},
    {"Trigger.ClearCounters", ClearCounters<MobileTrigger>},
    KESTRIX_MOBILE_FILTER_ROWS("Trigger", MobileTrigger),
    KESTRIX_MOBILE_SAMPLING_ROWS("Trigger", MobileTrigger, TriggerSnapshot, TriggerHistory, "GetCounters"),
    {"Latency.Basic.Create", CreateOnEndpoint<MobileLatency>},
    {"Latency.Basic.Destroy", Destroy<MobileLatency>},
    {"Latency.Basic.ClearCounters", ClearCounters<MobileLatency>},
    KESTRIX_MOBILE_FILTER_ROWS("Latency.Basic", MobileLatency),
    KESTRIX_MOBILE_TAG_ROWS("Latency.Basic", MobileLatency),
    KESTRIX_MOBILE_SAMPLING_ROWS("Latency.Basic", MobileLatency, LatencySnapshot, LatencyHistory, "GetCounters"),
    {"Latency.Tracker.Create", CreateOnEndpoint<MobileTracker>},
    {"Latency.Tracker.Destroy", Destroy<MobileTracker>},
    {"Latency.Tracker.Reset", ClearCounters<MobileTracker>},
    {"Latency.Tracker.GetRange", TrackerGetRange},
    {"Latency.Tracker.SetRange", TrackerSetRange},
    {"Latency.Tracker.GetBucketWidth", TrackerGetBucketWidth},
    {"Latency.Tracker.GetBucketCount", TrackerGetBucketCount},
    KESTRIX_MOBILE_FILTER_ROWS("Latency.Tracker", MobileTracker),
    KESTRIX_MOBILE_TAG_ROWS("Latency.Tracker", MobileTracker),
    KESTRIX_MOBILE_SAMPLING_ROWS("Latency.Tracker", MobileTracker, TrackerSnapshot, TrackerHistory, "GetCounters"),
};

}  // namespace

// Hands the whole table to the server in one call.
void RegisterEndpointTrafficCommands(TestServer& server) { server.registerCommands(kEndpointTrafficCommands); }

}  // namespace testserver
}  // namespace kestrix
