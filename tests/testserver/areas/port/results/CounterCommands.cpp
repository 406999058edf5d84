// Receive counters of the simulated ports: a snapshot, a history of
// interval and cumulative samples, the batched forms of both, the reset and
// the sampling settings.
//
// A port counts two kinds of frames. Its background, while it runs:
// unicast traffic at 1000 frames/s of 500 bytes (sizes 64 to 1514),
// broadcast at 10 frames/s of 64 bytes, derived from the port's running
// time; the background at an earlier time t assumes the port ran during
// the time since t, so it is plausible, not exact, around a stop. And on
// top of it every frame the world delivers to the port (PortDeliveries,
// areas/port/PortObjects.h) since its creation, whether the port runs or
// not, at its arrival time with its size: in the broadcast counters when
// its destination MAC is a group address (broadcast or multicast), in the
// unicast ones otherwise. The delivered frames are taken in at each
// reading of the port's counters and kept: a stream that starts again
// forgets its earlier run (areas/stream/SentFrames.h), the port keeps
// what it read of it (what that run sent after the last reading is not
// counted). "Port.ResetCounters" starts both counts again from 0.
//
// The history (core/Sampling.h; its "interval count" is the buffer
// length) starts at the port's first counter, reset or sampling request;
// a delivered frame counts in the interval of its arrival. Unknown port
// ids answer the store's InvalidConfig. The settings are this area's state
// on each port.
#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "areas/port/PortObjects.h"
#include "areas/trigger/FrameTally.h"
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

constexpr long long kSecond = 1000000000LL;

constexpr long long kUnicastNsPerFrame = kSecond / 1000;
constexpr long long kBroadcastNsPerFrame = kSecond / 10;
constexpr long long kUnicastFrameBytes = 500;
constexpr long long kBroadcastFrameBytes = 64;

// Counter ids as they travel.
constexpr int Code(Orvanta::Communication::Trigger::CounterId id) { return static_cast<int>(id); }
using Counter = Orvanta::Communication::Trigger::CounterId;

// What a port counted of each kind.
struct PortTally {
    FrameTally unicast;
    FrameTally broadcast;

    void add(const DeliveredFrame& frame) {
        FrameTally alike;
        alike.packets = frame.count;
        alike.bytes = frame.count * frame.bytes;
        alike.first = alike.last = frame.at;
        alike.smallest = alike.largest = frame.bytes;
        (frame.broadcast ? broadcast : unicast).add(alike);
    }
    void add(const PortTally& other) {
        unicast.add(other.unicast);
        broadcast.add(other.broadcast);
    }
};

// What the world delivered to a port since its creation or last reset,
// taken in at each reading of its counters, by interval of arrival: the
// world forgets a stream's earlier runs when it starts again, the port's
// counts keep them.
class DeliveredSoFar {
public:
    explicit DeliveredSoFar(long long from) : upTo_(from) {}

    // Takes in what arrived up to `now`, binned by intervals of `duration`.
    void takeIn(ServerState& state, const Port& port, long long now, long long duration) {
        if (duration != duration_) {
            fold(kNoInterval);
            duration_ = duration;
        }
        PortDeliveries::Of(state).forEach(state, port, upTo_, now,
                                          [&](const DeliveredFrame& frame) { bins_[frame.at / duration_].add(frame); });
        upTo_ = std::max(upTo_, now);
        // A history shows no more than its longest buffer.
        fold(now / duration_ - kSamplingRules.maxBufferLength - 1);
    }

    // All of it.
    PortTally total() const {
        PortTally tally = older_;
        for (const auto& bin : bins_) tally.add(bin.second);
        return tally;
    }
    // What arrived before interval `k`.
    PortTally before(long long k) const {
        PortTally tally = older_;
        for (auto bin = bins_.begin(); bin != bins_.end() && bin->first < k; ++bin) tally.add(bin->second);
        return tally;
    }
    // What arrived within interval `k`.
    PortTally within(long long k) const {
        const auto bin = bins_.find(k);
        return bin == bins_.end() ? PortTally() : bin->second;
    }

private:
    static constexpr long long kNoInterval = std::numeric_limits<long long>::max();

    // Moves the intervals before `k` into `older_`.
    void fold(long long k) {
        while (!bins_.empty() && bins_.begin()->first < k) {
            older_.add(bins_.begin()->second);
            bins_.erase(bins_.begin());
        }
    }

    long long upTo_;
    long long duration_ = 0;
    PortTally older_;
    std::map<long long, PortTally> bins_;
};

// What these commands keep on each port.
struct CounterSettings {
    SamplingWindow sampling;
    long long resetRunning = 0;  // running time at the last reset
    std::optional<DeliveredSoFar> delivered;  // made at the first reading
};

SamplingWindow& PortSamplingOf(Port& port) { return port.areas.get<CounterSettings>().sampling; }

// One counter map: LIST[ids, values] stamped `stamp`.
RecursiveAttribute SideMap(const FrameTally& tally, long long stamp, long long interval) {
    std::vector<int> ids{Code(Counter::Timestamp), Code(Counter::PacketCount), Code(Counter::ByteCount),
                         Code(Counter::IntervalDuration)};
    std::vector<long long> values{stamp, tally.packets, tally.bytes, interval};
    if (tally.packets > 0) {
        ids.insert(ids.end(), {Code(Counter::TimestampFirst), Code(Counter::TimestampLast),
                               Code(Counter::FramesizeMinimum), Code(Counter::FramesizeMaximum)});
        values.insert(values.end(), {tally.first, tally.last, tally.smallest, tally.largest});
    }
    return CounterMap(ids, values);
}

// LIST[unicast map, broadcast map].
RecursiveAttribute SnapshotOf(const PortTally& tally, long long stamp, long long interval) {
    return wire::List({SideMap(tally.unicast, stamp, interval), SideMap(tally.broadcast, stamp, interval)});
}

// The counts of one port at `now`: its background, and what was delivered
// to it, taken in up to `now`.
class Counting {
public:
    Counting(ServerState& state, Port& port, long long now)
        : resetRunning_(port.areas.get<CounterSettings>().resetRunning), now_(now), running_(port.runningTime(now)) {
        CounterSettings& settings = port.areas.get<CounterSettings>();
        if (!settings.delivered) settings.delivered.emplace(port.createdAt);
        settings.delivered->takeIn(state, port, now, settings.sampling.intervalDuration());
        delivered_ = &*settings.delivered;
    }

    // The background between `from` (< 0: the last reset) and `to`.
    PortTally background(long long from, long long to) const {
        const long long span = std::max(0LL, counted(to) - (from < 0 ? 0 : counted(from)));
        PortTally tally;
        tally.unicast = Background(to, span, kUnicastNsPerFrame, kUnicastFrameBytes, 64, 1514);
        tally.broadcast = Background(to, span, kBroadcastNsPerFrame, kBroadcastFrameBytes, 64, 64);
        return tally;
    }

    const DeliveredSoFar& delivered() const { return *delivered_; }

private:
    // Background nanoseconds counted up to t (t <= now).
    long long counted(long long t) const {
        const long long ran = std::max(0LL, running_ - std::max(0LL, now_ - t));
        return std::max(0LL, ran - resetRunning_);
    }

    static FrameTally Background(long long to, long long span, long long nsPerFrame, long long frameBytes,
                                 long long smallest, long long largest) {
        FrameTally tally;
        tally.packets = span / nsPerFrame;
        tally.bytes = tally.packets * frameBytes;
        if (tally.packets > 0) {
            tally.first = to - span + nsPerFrame;
            tally.last = to;
            tally.smallest = smallest;
            tally.largest = largest;
        }
        return tally;
    }

    long long resetRunning_;
    long long now_;
    long long running_;
    const DeliveredSoFar* delivered_;
};

RecursiveAttribute CountersOf(const std::shared_ptr<Port>& port, ServerState& state, long long now) {
    const long long interval = PortSamplingOf(*port).start(now).intervalDuration();
    const Counting counting(state, *port, now);
    PortTally tally = counting.background(-1, now);
    tally.add(counting.delivered().total());
    return wire::List({wire::Int64(now), SnapshotOf(tally, now, interval)});
}

RecursiveAttribute HistoryOf(const std::shared_ptr<Port>& port, ServerState& state, const SampleTimeline& timeline) {
    const Counting counting(state, *port, timeline.now);
    const long long d = timeline.duration;
    PortTally delivered = counting.delivered().before(timeline.oldest);
    return HistoryReply<2>(timeline, [&](long long start, long long end) {
        const PortTally own = counting.delivered().within(start / d);
        delivered.add(own);
        PortTally interval = counting.background(start, end);
        interval.add(own);
        PortTally cumulative = counting.background(-1, end);
        cumulative.add(delivered);
        return std::array<RecursiveAttribute, 2>{SnapshotOf(interval, start, d), SnapshotOf(cumulative, start, d)};
    });
}

RecursiveAttribute ResetCounters(Request& request) {
    auto port = Target<Port>(request, 1);
    const long long now = ServerState::Now();
    PortSamplingOf(*port).start(now);
    CounterSettings& settings = port->areas.get<CounterSettings>();
    settings.resetRunning = port->runningTime(now);
    settings.delivered.emplace(now);
    return wire::List();
}

using PortSampling = SamplingCommands<Port, PortSamplingOf>;

const CommandEntry kCounterCommands[] = {
    {"Port.GetCounters", ReadOne<Port, CountersOf>},
    {"Port.GetCounters/Batch", ReadEach<Port, CountersOf>},
    {"Port.GetHistoryCounters", PortSampling::history<HistoryOf>},
    {"Port.GetHistoryCounters/Batch", PortSampling::histories<HistoryOf>},
    {"Port.ResetCounters", ResetCounters},
    {"Port.GetIntervalDuration", PortSampling::getIntervalDuration},
    {"Port.SetIntervalDuration", PortSampling::setIntervalDuration},
    {"Port.GetIntervalCount", PortSampling::getBufferLength},
    {"Port.SetIntervalCount", PortSampling::setBufferLength},
};

}  // namespace

KESTRIX_TESTSERVER_AREA(port_results) { server.registerCommands(kCounterCommands); }

}  // namespace testserver
}  // namespace kestrix
