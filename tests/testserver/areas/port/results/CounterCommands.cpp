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
// The history holds up to "interval count" samples of "interval duration"
// each, aligned to multiples of the duration since the epoch; a sample's
// time stamp is the start of its interval and the newest one is still
// running. Samples start at the port's first counter request or at the
// last change of the interval duration. Settings out of range answer
// InvalidConfig with the value as message; unknown port ids the store's
// InvalidConfig. The settings are this area's state on each port.
#include <algorithm>
#include <memory>
#include <vector>

#include "areas/port/PortObjects.h"
#include "communication/TriggerTypes.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;

constexpr long long kSecond = 1000000000LL;
constexpr long long kMinIntervalDuration = 10000000LL;       // 10 ms
constexpr long long kMaxIntervalDuration = 3600 * kSecond;  // 1 h
constexpr long long kMinIntervalCount = 1;
constexpr long long kMaxIntervalCount = 3600;

constexpr long long kUnicastNsPerFrame = kSecond / 1000;
constexpr long long kBroadcastNsPerFrame = kSecond / 10;
constexpr long long kUnicastFrameBytes = 500;
constexpr long long kBroadcastFrameBytes = 64;

// Counter ids as they travel.
constexpr int Code(Orvanta::Communication::Trigger::CounterId id) { return static_cast<int>(id); }
using Counter = Orvanta::Communication::Trigger::CounterId;

// What these commands keep on each port.
struct CounterSettings {
    long long intervalDuration = 1000000000;  // 1 s
    long long intervalCount = 60;
    long long resetRunning = 0;  // running time at the last reset
    long long since = 0;         // time of the first sample; 0 until the counters are first asked
};

// The port's counter settings; the samples start at the first request.
CounterSettings& Settings(Port& port, long long now) {
    CounterSettings& settings = port.areas.get<CounterSettings>();
    if (settings.since == 0) settings.since = now;
    return settings;
}

RecursiveAttribute Map(const std::vector<int>& ids, const std::vector<long long>& values) {
    return wire::List({RecursiveAttribute(ids), RecursiveAttribute(values)});
}

// The counters of one port between two instants, as LIST[unicast map,
// broadcast map] stamped `stamp`.
class Counting {
public:
    Counting(const Port& port, const CounterSettings& settings, long long now)
        : settings_(settings), now_(now), running_(port.runningTime(now)) {}

    // Nanoseconds counted up to t (t <= now).
    long long counted(long long t) const {
        const long long ran = std::max(0LL, running_ - std::max(0LL, now_ - t));
        return std::max(0LL, ran - settings_.resetRunning);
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
        return Map(ids, values);
    }

    CounterSettings settings_;
    long long now_;
    long long running_;
};

RecursiveAttribute CountersOf(const std::shared_ptr<Port>& port, ServerState&, long long now) {
    const CounterSettings settings = Settings(*port, now);
    const Counting counting(*port, settings, now);
    return wire::List({wire::Int64(now), counting.snapshot(now, -1, now, settings.intervalDuration)});
}

RecursiveAttribute HistoryOf(const std::shared_ptr<Port>& port, ServerState&, long long now) {
    const CounterSettings settings = Settings(*port, now);
    const Counting counting(*port, settings, now);
    const long long d = settings.intervalDuration;
    const long long newest = now / d;
    const long long first = std::max(settings.since / d, newest - settings.intervalCount + 1);
    std::vector<RecursiveAttribute> interval;
    std::vector<RecursiveAttribute> cumulative;
    for (long long k = first; k <= newest; ++k) {
        const long long start = k * d;
        const long long end = std::min(start + d, now);
        interval.push_back(counting.snapshot(start, start, end, d));
        cumulative.push_back(counting.snapshot(start, -1, end, d));
    }
    return wire::List({wire::Int64(now), wire::List(std::move(interval)), wire::List(std::move(cumulative))});
}

RecursiveAttribute ResetCounters(Request& request) {
    auto port = Target<Port>(request, 1);
    const long long now = ServerState::Now();
    Settings(*port, now).resetRunning = port->runningTime(now);
    return wire::List();
}

RecursiveAttribute GetIntervalDuration(Request& request) {
    auto port = Target<Port>(request, 1);
    return wire::Int64(Settings(*port, ServerState::Now()).intervalDuration);
}

RecursiveAttribute SetIntervalDuration(Request& request) {
    auto port = Target<Port>(request, 2);
    const long long duration = request.args.int64(1);
    CheckRange(duration, kMinIntervalDuration, kMaxIntervalDuration);
    const long long now = ServerState::Now();
    CounterSettings& settings = Settings(*port, now);
    settings.intervalDuration = duration;
    settings.since = now;
    return wire::List();
}

RecursiveAttribute GetIntervalCount(Request& request) {
    auto port = Target<Port>(request, 1);
    return wire::Int64(Settings(*port, ServerState::Now()).intervalCount);
}

RecursiveAttribute SetIntervalCount(Request& request) {
    auto port = Target<Port>(request, 2);
    const long long count = request.args.int64(1);
    CheckRange(count, kMinIntervalCount, kMaxIntervalCount);
    Settings(*port, ServerState::Now()).intervalCount = count;
    return wire::List();
}

const CommandEntry kCounterCommands[] = {
    {"Port.GetCounters", ReadOne<Port, CountersOf>},
    {"Port.GetCounters/Batch", ReadEach<Port, CountersOf>},
    {"Port.GetHistoryCounters", ReadOne<Port, HistoryOf>},
    {"Port.GetHistoryCounters/Batch", ReadEach<Port, HistoryOf>},
    {"Port.ResetCounters", ResetCounters},
    {"Port.GetIntervalDuration", GetIntervalDuration},
    {"Port.SetIntervalDuration", SetIntervalDuration},
    {"Port.GetIntervalCount", GetIntervalCount},
    {"Port.SetIntervalCount", SetIntervalCount},
};

}  // namespace

void RegisterCounterExamples(TestServer& server);  // CounterExamples.cpp

KESTRIX_TESTSERVER_AREA(port_results) {
    server.registerCommands(kCounterCommands);
    RegisterCounterExamples(server);
}

}  // namespace testserver
}  // namespace kestrix
