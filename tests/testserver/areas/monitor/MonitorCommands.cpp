// Interface monitors of a logical interface.
//
// Counting rule: while started, a monitor counts the frames that the
// server's started streams send (SentFrames.h), each at its send time and
// with its byte count as size. Transmitted are the frames of the streams
// of the ports on the monitor's interface. As every port of the server
// receives every frame, received are all frames sent, this interface's own
// too, while the interface holds a port. Each direction counts only while
// enabled (at first both are) and only the frames that match its filter
// (FrameFilter.h; "SetFilter" sets both; at first both are empty). A
// monitor takes in what it counts when a command reads or changes it,
// under the settings in force until then; a stream's run restarted before
// that is forgotten (SentFrames.h).
//
// Counters ("GetCounters"): LIST[INT64 now, counter map] of the period in
// progress, from the last start or clear; 100 is that period's start (0
// before any start or clear), 110 the interval duration set. A direction
// without frames carries its packet and byte counts only.
//
// Sampling: a start opens windows of the interval duration (at first 1 s)
// back to back from the start time. Each window that closes adds an
// interval sample (its own frames) and a cumulative sample (the frames of
// the period up to its end), both stamped with the window's start and
// duration. "GetHistoryCounters" answers LIST[INT64 now, interval maps,
// cumulative maps] with the samples closed since the monitor's previous
// history request, oldest first, at most the buffer length (at first 10)
// of them: older ones are dropped. A start or a clear empties counters and
// samples (a running monitor opens its windows anew at the clear); a stop
// keeps both and drops the open window. A new interval duration on a
// running monitor drops the open window and opens new ones at that time;
// samples closed before stay.
//
// Refused: an interval duration or buffer length outside the ranges of
// core/Sampling.h, a switch other than INT32 0 or 1 (InvalidConfig with the
// value), a filter outside the subset (BadFilter with the text; the filter
// in force stays), an id of another kind (InvalidConfig), arguments of the
// wrong shape (TechnicalError).
#include <memory>
#include <string>
#include <vector>

#include "areas/monitor/MonitorObjects.h"
#include "areas/trigger/FrameFilter.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Sampling.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;

enum : int {
    kMonitorTimestamp = 100,
    kMonitorIntervalDuration = 110,
    kMonitorRx = 200,  // packets; bytes, first, last, smallest, largest follow in steps of 10
    kMonitorTx = 300,
};

void AppendDirection(int base, const FrameTally& tally, std::vector<int>& ids, std::vector<long long>& values) {
    ids.insert(ids.end(), {base, base + 10});
    values.insert(values.end(), {tally.packets, tally.bytes});
    if (tally.packets == 0) return;
    ids.insert(ids.end(), {base + 20, base + 30, base + 40, base + 50});
    values.insert(values.end(), {tally.first, tally.last, tally.smallest, tally.largest});
}

RecursiveAttribute MonitorMap(const MonitorCounts& counts, long long stamp, long long duration) {
    std::vector<int> ids{kMonitorTimestamp, kMonitorIntervalDuration};
    std::vector<long long> values{stamp, duration};
    AppendDirection(kMonitorRx, counts.rx, ids, values);
    AppendDirection(kMonitorTx, counts.tx, ids, values);
    return CounterMap(ids, values);
}

RecursiveAttribute MonitorCountersOf(const std::shared_ptr<InterfaceMonitor>& monitor, ServerState& state,
                                     long long now) {
    monitor->takeIn(state, now);
    return wire::List({wire::Int64(now), MonitorMap(monitor->period(), monitor->periodStart(),
                                                    monitor->intervalDuration)});
}

RecursiveAttribute MonitorHistoryOf(const std::shared_ptr<InterfaceMonitor>& monitor, ServerState& state,
                                    long long now) {
    monitor->takeIn(state, now);
    std::vector<RecursiveAttribute> interval;
    std::vector<RecursiveAttribute> cumulative;
    for (const MonitorSample& sample : monitor->handOut()) {
        interval.push_back(MonitorMap(sample.interval, sample.start, sample.duration));
        cumulative.push_back(MonitorMap(sample.cumulative, sample.start, sample.duration));
    }
    return wire::List({wire::Int64(now), wire::List(std::move(interval)), wire::List(std::move(cumulative))});
}

RecursiveAttribute MonitorStart(Request& request) {
    Target<InterfaceMonitor>(request, 1)->start(ServerState::Now());
    return wire::List();
}

RecursiveAttribute MonitorStop(Request& request) {
    Target<InterfaceMonitor>(request, 1)->stop(request.state, ServerState::Now());
    return wire::List();
}

RecursiveAttribute MonitorClear(Request& request) {
    Target<InterfaceMonitor>(request, 1)->clear(ServerState::Now());
    return wire::List();
}

// Sets the filters selected; the text is checked first.
template <bool Rx, bool Tx>
RecursiveAttribute MonitorSetFilter(Request& request) {
    auto monitor = Target<InterfaceMonitor>(request, 2);
    const std::string filter = request.args.text(1);
    ParseFilter(filter);
    monitor->takeIn(request.state, ServerState::Now());
    if (Rx) monitor->rxFilter = filter;
    if (Tx) monitor->txFilter = filter;
    return wire::List();
}

template <bool InterfaceMonitor::*Switch>
RecursiveAttribute MonitorSetEnabled(Request& request) {
    auto monitor = Target<InterfaceMonitor>(request, 2);
    const int flag = request.args.int32(1);
    CheckRange(flag, 0, 1);
    monitor->takeIn(request.state, ServerState::Now());
    (*monitor).*Switch = flag == 1;
    return wire::List();
}

RecursiveAttribute MonitorSetIntervalDuration(Request& request) {
    auto monitor = Target<InterfaceMonitor>(request, 2);
    const long long duration = request.args.int64(1);
    CheckRange(duration, kSamplingRules.minIntervalDuration, kSamplingRules.maxIntervalDuration);
    monitor->setIntervalDuration(request.state, duration, ServerState::Now());
    return wire::List();
}

RecursiveAttribute MonitorGetIntervalDuration(Request& request) {
    return wire::Int64(Target<InterfaceMonitor>(request, 1)->intervalDuration);
}

RecursiveAttribute MonitorSetBufferLength(Request& request) {
    auto monitor = Target<InterfaceMonitor>(request, 2);
    const long long length = request.args.int64(1);
    CheckRange(length, 1, kSamplingRules.maxBufferLength);
    monitor->setBufferLength(request.state, length, ServerState::Now());
    return wire::List();
}

RecursiveAttribute MonitorGetBufferLength(Request& request) {
    return wire::Int64(Target<InterfaceMonitor>(request, 1)->bufferLength);
}

const CommandEntry kMonitorCommands[] = {
    {"InterfaceMonitor.Create", CreateOn<InterfaceMonitor, Interface>},
    {"InterfaceMonitor.Start", MonitorStart},
    {"InterfaceMonitor.Stop", MonitorStop},
    {"InterfaceMonitor.ClearCounters", MonitorClear},
    {"InterfaceMonitor.SetFilter", MonitorSetFilter<true, true>},
    {"InterfaceMonitor.SetRxFilter", MonitorSetFilter<true, false>},
    {"InterfaceMonitor.SetTxFilter", MonitorSetFilter<false, true>},
    {"InterfaceMonitor.SetRxEnabled", MonitorSetEnabled<&InterfaceMonitor::rxEnabled>},
    {"InterfaceMonitor.SetTxEnabled", MonitorSetEnabled<&InterfaceMonitor::txEnabled>},
    {"InterfaceMonitor.SetIntervalDuration", MonitorSetIntervalDuration},
    {"InterfaceMonitor.GetIntervalDuration", MonitorGetIntervalDuration},
    {"InterfaceMonitor.SetIntervalBufferLength", MonitorSetBufferLength},
    {"InterfaceMonitor.GetIntervalBufferLength", MonitorGetBufferLength},
    {"InterfaceMonitor.GetCounters", ReadOne<InterfaceMonitor, MonitorCountersOf>},
    {"InterfaceMonitor.GetCounters/Batch", ReadEach<InterfaceMonitor, MonitorCountersOf>},
    {"InterfaceMonitor.GetHistoryCounters", ReadOne<InterfaceMonitor, MonitorHistoryOf>},
    {"InterfaceMonitor.GetHistoryCounters/Batch", ReadEach<InterfaceMonitor, MonitorHistoryOf>},
};

}  // namespace

KESTRIX_TESTSERVER_AREA(monitor) { server.registerCommands(kMonitorCommands); }

}  // namespace testserver
}  // namespace kestrix
