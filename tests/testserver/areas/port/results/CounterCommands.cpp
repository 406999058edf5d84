// Receive counters of the simulated ports: a snapshot, a history of
// interval and cumulative samples, the batched forms of both, the reset and
// the sampling settings.
//
// A port counts while it runs: unicast traffic at 1000 frames/s of 500
// bytes (sizes 64 to 1514), broadcast at 10 frames/s of 64 bytes, derived
// from the port's running time. The counters at an earlier time t assume
// the port ran during the time since t; they are plausible, not exact,
// around a stop. "Port.ResetCounters" starts the counts again from 0.
//
// The history (core/Sampling.h; its "interval count" is the buffer
// length) starts at the port's first counter, reset or sampling request.
// Unknown port ids answer the store's InvalidConfig. The settings are this
// area's state on each port.
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "areas/port/PortObjects.h"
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

// What these commands keep on each port.
struct CounterSettings {
    SamplingWindow sampling;
    long long resetRunning = 0;  // running time at the last reset
};

SamplingWindow& PortSamplingOf(Port& port) { return port.areas.get<CounterSettings>().sampling; }

// The counters of one port between two instants, as LIST[unicast map,
// broadcast map] stamped `stamp`.
class Counting {
public:
    Counting(Port& port, long long now)
        : resetRunning_(port.areas.get<CounterSettings>().resetRunning), now_(now), running_(port.runningTime(now)) {}

    // Nanoseconds counted up to t (t <= now).
    long long counted(long long t) const {
        const long long ran = std::max(0LL, running_ - std::max(0LL, now_ - t));
        return std::max(0LL, ran - resetRunning_);
    }

    RecursiveAttribute snapshot(long long stamp, long long from, long long to, long long interval) const {
        const long long span = std::max(0LL, counted(to) - (from < 0 ? 0 : counted(from)));
        return wire::List({side(stamp, to, span, kUnicastNsPerFrame, kUnicastFrameBytes, 64, 1514, interval),
                           side(stamp, to, span, kBroadcastNsPerFrame, kBroadcastFrameBytes, 64, 64, interval)});
    }

private:
    static RecursiveAttribute side(long long stamp, long long to, long long span, long long nsPerFrame,
                                   long long frameBytes, long long smallest, long long largest, long long interval) {
        const long long frames = span / nsPerFrame;
        std::vector<int> ids{Code(Counter::Timestamp), Code(Counter::PacketCount), Code(Counter::ByteCount),
                             Code(Counter::IntervalDuration)};
        std::vector<long long> values{stamp, frames, frames * frameBytes, interval};
        if (frames > 0) {
            ids.insert(ids.end(), {Code(Counter::TimestampFirst), Code(Counter::TimestampLast),
                                   Code(Counter::FramesizeMinimum), Code(Counter::FramesizeMaximum)});
            values.insert(values.end(), {to - span + nsPerFrame, to, smallest, largest});
        }
        return CounterMap(ids, values);
    }

    long long resetRunning_;
    long long now_;
    long long running_;
};

RecursiveAttribute CountersOf(const std::shared_ptr<Port>& port, ServerState&, long long now) {
    const long long interval = PortSamplingOf(*port).start(now).intervalDuration();
    const Counting counting(*port, now);
    return wire::List({wire::Int64(now), counting.snapshot(now, -1, now, interval)});
}

RecursiveAttribute HistoryOf(const std::shared_ptr<Port>& port, ServerState&, const SampleTimeline& timeline) {
    const Counting counting(*port, timeline.now);
    const long long d = timeline.duration;
    return HistoryReply<2>(timeline, [&](long long start, long long end) {
        return std::array<RecursiveAttribute, 2>{counting.snapshot(start, start, end, d),
                                                 counting.snapshot(start, -1, end, d)};
    });
}

RecursiveAttribute ResetCounters(Request& request) {
    auto port = Target<Port>(request, 1);
    const long long now = ServerState::Now();
    PortSamplingOf(*port).start(now);
    port->areas.get<CounterSettings>().resetRunning = port->runningTime(now);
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
