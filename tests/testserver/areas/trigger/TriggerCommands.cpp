// Basic triggers and frame-size distribution triggers of the simulated
// ports.
//
// Counting rule: a trigger counts the frames that the server's started
// streams have sent (SentFrames.h), from any port of the server, since the
// trigger was created or last cleared, and whose bytes match its filter.
// A frame's size is its byte count and its arrival time its send time.
// A map without frames carries no first or last time stamp and no frame
// sizes.
//
// Filters are the subset of BPF of FrameFilter.h; a text outside it is
// refused with BadFilter (message: the text) and the previous filter stays.
//
// The basic trigger's history (core/Sampling.h) starts at the first
// counter or sampling request of the trigger.
//
// The size distribution counts frames of kSizeRangeLow to kSizeRangeHigh
// bytes per size; smaller and larger frames count below the minimum and
// above the maximum.
#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "areas/port/PortObjects.h"
#include "areas/stream/SentFrames.h"
#include "areas/stream/StreamObjects.h"
#include "areas/trigger/FrameFilter.h"
#include "areas/trigger/FrameTally.h"
#include "areas/trigger/TriggerObjects.h"
#include "communication/Exceptions.h"
#include "communication/SizeDistributionCounterTypes.h"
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
using TrigCounter = Orvanta::Communication::Trigger::CounterId;
using SizeCounter = Orvanta::Communication::SizeDistribution::CounterId;

constexpr long long kSizeRangeLow = 60;
constexpr long long kSizeRangeHigh = 1518;

// ---- counting --------------------------------------------------------------


// Visits the matching frames sent in [fromNs, toNs): size and time.
template <class Visit>
void ForEachCountedFrame(const ServerState& state, const TriggerCounting& counting, long long fromNs, long long toNs,
                         Visit visit) {
    const FrameFilter filter = ParseFilter(counting.filter);
    ForEachSentFrame(state, std::max(fromNs, counting.clearedAt), toNs, [&](const SentFrame& sent) {
        if (filter.matches(sent.frame->bytes)) {
            visit(static_cast<long long>(sent.frame->bytes.size()), sent.sentAt);
        }
    });
}

RecursiveAttribute TrigBasicMap(const FrameTally& tally, long long stamp, long long interval) {
    std::vector<int> ids{static_cast<int>(TrigCounter::Timestamp), static_cast<int>(TrigCounter::IntervalDuration)};
    std::vector<long long> values{stamp, interval};
    AppendTallyCounters<TrigCounter>(tally, ids, values);
    return CounterMap(ids, values);
}

// ---- basic triggers --------------------------------------------------------

RecursiveAttribute BasicSnapshotOf(const std::shared_ptr<BasicTrigger>& trigger, ServerState& state, long long now) {
    const long long interval = trigger->sampling.start(now).intervalDuration();
    FrameTally tally;
    ForEachCountedFrame(state, trigger->counting, 0, now, [&](long long size, long long at) { tally.add(size, at); });
    return wire::List({wire::Int64(now), TrigBasicMap(tally, now, interval)});
}

RecursiveAttribute BasicHistoryOf(const std::shared_ptr<BasicTrigger>& trigger, ServerState& state,
                                  const SampleTimeline& timeline) {
    const long long d = timeline.duration;
    FrameTally before;  // frames of the intervals older than the oldest kept
    std::vector<FrameTally> intervals(static_cast<std::size_t>(timeline.newest - timeline.oldest + 1));
    ForEachCountedFrame(state, trigger->counting, 0, timeline.now, [&](long long size, long long at) {
        const long long k = at / d;
        if (k < timeline.oldest) before.add(size, at);
        else intervals[static_cast<std::size_t>(k - timeline.oldest)].add(size, at);
    });
    FrameTally total = before;
    return HistoryReply<2>(timeline, [&](long long start, long long) {
        const FrameTally& own = intervals[static_cast<std::size_t>(start / d - timeline.oldest)];
        total.add(own);
        return std::array<RecursiveAttribute, 2>{TrigBasicMap(own, start, d), TrigBasicMap(total, start, d)};
    });
}

// ---- size distributions ----------------------------------------------------

RecursiveAttribute SizeCountersOf(const std::shared_ptr<SizeDistributionTrigger>& trigger, ServerState& state,
                                  long long now) {
    FrameTally tally;
    long long below = 0;
    long long above = 0;
    std::map<int, long long> perSize;
    ForEachCountedFrame(state, trigger->counting, 0, now, [&](long long size, long long at) {
        tally.add(size, at);
        if (size < kSizeRangeLow) ++below;
        else if (size > kSizeRangeHigh) ++above;
        else ++perSize[static_cast<int>(size)];
    });
    std::vector<int> ids{static_cast<int>(SizeCounter::Timestamp), static_cast<int>(SizeCounter::PacketCountBelowMinimum),
                         static_cast<int>(SizeCounter::PacketCountAboveMaximum)};
    std::vector<long long> values{now, below, above};
    AppendTallyCounters<SizeCounter>(tally, ids, values);
    std::vector<int> sizes;
    std::vector<long long> counts;
    for (const auto& entry : perSize) {
        sizes.push_back(entry.first);
        counts.push_back(entry.second);
    }
    return wire::List({wire::Int64(now), CounterMap(ids, values),
                       wire::List({RecursiveAttribute(sizes), RecursiveAttribute(counts)})});
}

// ---- handlers --------------------------------------------------------------

template <class T>
RecursiveAttribute TrigSetFilter(Request& request) {
    auto trigger = Target<T>(request, 2);
    const std::string filter = request.args.text(1);
    ParseFilter(filter);
    trigger->counting.filter = filter;
    return wire::List();
}

template <class T>
RecursiveAttribute TrigClearCounters(Request& request) {
    Target<T>(request, 1)->counting.clearedAt = ServerState::Now();
    return wire::List();
}

using TrigSampling = SamplingCommands<BasicTrigger, &BasicTrigger::sampling>;

const CommandEntry kTriggerCommands[] = {
    {"Trigger.CreateBasic", CreateOn<BasicTrigger, Port>},
    {"Trigger.Destroy", Destroy<BasicTrigger>},
    {"Trigger.SetFilter", TrigSetFilter<BasicTrigger>},
    {"Trigger.ClearCounters", TrigClearCounters<BasicTrigger>},
    {"Trigger.GetCounters", ReadOne<BasicTrigger, BasicSnapshotOf>},
    {"Trigger.GetCounters/Batch", ReadEach<BasicTrigger, BasicSnapshotOf>},
    {"Trigger.GetHistoryCounters", TrigSampling::history<BasicHistoryOf>},
    {"Trigger.GetHistoryCounters/Batch", TrigSampling::histories<BasicHistoryOf>},
    {"Trigger.GetIntervalDuration", TrigSampling::getIntervalDuration},
    {"Trigger.SetIntervalDuration", TrigSampling::setIntervalDuration},
    {"Trigger.GetIntervalBufferLength", TrigSampling::getBufferLength},
    {"Trigger.SetIntervalBufferLength", TrigSampling::setBufferLength},
    {"SizeDistribution.Create", CreateOn<SizeDistributionTrigger, Port>},
    {"SizeDistribution.Destroy", Destroy<SizeDistributionTrigger>},
    {"SizeDistribution.SetFilter", TrigSetFilter<SizeDistributionTrigger>},
    {"SizeDistribution.ClearCounters", TrigClearCounters<SizeDistributionTrigger>},
    {"SizeDistribution.GetCounters", ReadOne<SizeDistributionTrigger, SizeCountersOf>},
    {"SizeDistribution.GetCounters/Batch", ReadEach<SizeDistributionTrigger, SizeCountersOf>},
};

}  // namespace

KESTRIX_TESTSERVER_AREA(trigger) { server.registerCommands(kTriggerCommands); }

}  // namespace testserver
}  // namespace kestrix
