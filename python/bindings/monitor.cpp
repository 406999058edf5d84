// api/monitor: interface monitors (created by the server and interface
// rows), their snapshots, histories and samples. Every object handed out
// is borrowed: the interface owns its monitors, a monitor its snapshot and
// history, a history its samples. A handle whose object was released
// (samples after Start, ResultClear or the history's Clear; results of a
// removed monitor) raises ReferenceError. Samples also travel in their
// list type, which scripts may build.
#include <vector>

#include "api/monitor/InterfaceMonitor.h"
#include "api/monitor/InterfaceMonitorResultData.h"
#include "api/monitor/InterfaceMonitorResultHistory.h"
#include "api/monitor/InterfaceMonitorResultSnapshot.h"
#include "python/runtime/ResultRows.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;

// Registers the four script classes, each with the API class it wraps and its base. The snapshot
// and the history name AbstractRefreshableResult as base; the monitor and the sample name
// AbstractObject. Snapshot and sample get the same counter getters further down through
// KX_MONITOR_COUNTER_ROWS, so code that reads one can read the other. Only the snapshot adds
// RefreshTimestampGet. Per the docstrings, the monitor holds its sampling interval duration and
// buffer length apart from the history's own duration, so setting one leaves the other's held
// value as it was.
KX_CLASS(InterfaceMonitor, API::InterfaceMonitor, API::AbstractObject)
KX_CLASS(InterfaceMonitorResultSnapshot, API::InterfaceMonitorResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(InterfaceMonitorResultHistory, API::InterfaceMonitorResultHistory, API::AbstractRefreshableResult)
KX_CLASS(InterfaceMonitorResultData, API::InterfaceMonitorResultData, API::AbstractObject)

namespace {
using InterfaceMonitorResultDataVector = std::vector<API::InterfaceMonitorResultData*>;
}  // namespace

// List type of sample pointers, which scripts can reach and also build. The vector stores plain
// pointers, so a list neither owns nor keeps alive the samples it names; the history owns them.
// After Start, ResultClear or the history's Clear, entries taken before name released samples, and
// their handles raise ReferenceError.
KX_VECTOR(InterfaceMonitorResultDataList, InterfaceMonitorResultDataVector)

#define KX_MONITOR_SENT_DOC(Text, Example, Param, Meaning, Type)                                           \
    "\n\n" Text " Sent without waiting: a value the server refuses is held all the same." KX_EXAMPLE(Example) \
    "\n\n" KX_PARAM(Param, Meaning, Type)                                                                      \
    ":raises DomainError: when the server does not offer the command (nothing is sent or held)\n"

KX_METHOD(InterfaceMonitor, Start, kWait,
          "\n\nStarts counting. The snapshot and the history held are emptied first; sample objects obtained "
          "before become unusable. Sent without waiting." KX_EXAMPLE("monitor.Start()")
          "\n\n:raises DomainError: when the server does not offer the command\n")
KX_METHOD(InterfaceMonitor, Stop, kWait,
          "\n\nStops counting; the results held stay. Sent without waiting." KX_EXAMPLE("monitor.Stop()")
          "\n\n:raises DomainError: when the server does not offer the command\n")
KX_METHOD(InterfaceMonitor, ResultClear, kWait,
          "\n\nResets the counters: the history and the snapshot held are emptied, then the server's counters "
          "are cleared without waiting. Sample objects obtained before become unusable."
          KX_EXAMPLE("monitor.ResultClear()") "\n\n:raises DomainError: when the server does not offer the command\n")
KX_METHOD(InterfaceMonitor, FilterSet, kWait,
          KX_MONITOR_SENT_DOC("Sets one BPF filter for both directions.", "monitor.FilterSet(\"udp\")", "filter",
                              "a BPF filter text for the frames received and those transmitted; the empty text, "
                              "the first setting, counts every frame",
                              "str"))
KX_METHOD(InterfaceMonitor, RxFilterSet, kWait,
          KX_MONITOR_SENT_DOC("Sets the BPF filter of the frames received.", "monitor.RxFilterSet(\"udp\")",
                              "filter",
                              "a BPF filter text for the frames received; the empty text, the first setting, "
                              "counts every frame",
                              "str"))
KX_METHOD(InterfaceMonitor, TxFilterSet, kWait,
          KX_MONITOR_SENT_DOC("Sets the BPF filter of the frames transmitted.", "monitor.TxFilterSet(\"udp\")",
                              "filter",
                              "a BPF filter text for the frames transmitted; the empty text, the first setting, "
                              "counts every frame",
                              "str"))
KX_METHOD(InterfaceMonitor, RxFilterGet, kLocal,
          KX_DOC("Returns the filter of the frames received, as last set." KX_EXAMPLE("text = monitor.RxFilterGet()"),
                 "str"))
KX_METHOD(InterfaceMonitor, TxFilterGet, kLocal,
          KX_DOC("Returns the filter of the frames transmitted, as last set."
                 KX_EXAMPLE("text = monitor.TxFilterGet()"),
                 "str"))
KX_METHOD(InterfaceMonitor, RxEnabledSet, kWait,
          KX_MONITOR_SENT_DOC("Switches the counting of received frames on or off.", "monitor.RxEnabledSet(False)",
                              "enabled", "True to count the frames received (the first setting), False not to",
                              "bool"))
KX_METHOD(InterfaceMonitor, TxEnabledSet, kWait,
          KX_MONITOR_SENT_DOC("Switches the counting of transmitted frames on or off.",
                              "monitor.TxEnabledSet(False)", "enabled",
                              "True to count the frames transmitted (the first setting), False not to", "bool"))
KX_METHOD(InterfaceMonitor, RxEnabledGet, kLocal,
          KX_DOC("Returns whether received frames are counted, as last set." KX_EXAMPLE("on = monitor.RxEnabledGet()"),
                 "bool"))
KX_METHOD(InterfaceMonitor, TxEnabledGet, kLocal,
          KX_DOC("Returns whether transmitted frames are counted, as last set."
                 KX_EXAMPLE("on = monitor.TxEnabledGet()"),
                 "bool"))
KX_TYPED(InterfaceMonitor, SamplingIntervalDurationSet, kWait,
         KX_MONITOR_SENT_DOC("Sets the duration of one sampling interval, in nanoseconds.",
                             "monitor.SamplingIntervalDurationSet(1000000000)", "duration",
                             "nanoseconds; held apart from the history's own setting", "int"),
         void(Int64))
KX_METHOD(InterfaceMonitor, SamplingIntervalDurationGet, kWait,
          KX_DOC("Returns the duration of one sampling interval in nanoseconds: the value last set, else the "
                 "server's, asked once." KX_EXAMPLE("duration = monitor.SamplingIntervalDurationGet()"),
                 "int"))
KX_TYPED(InterfaceMonitor, SamplingBufferLengthSet, kWait,
         KX_MONITOR_SENT_DOC("Sets the number of samples the server keeps.", "monitor.SamplingBufferLengthSet(10)",
                             "length", "number of samples; held apart from the history's own setting", "int"),
         void(Int64))
KX_METHOD(InterfaceMonitor, SamplingBufferLengthGet, kWait,
          KX_DOC("Returns the number of samples the server keeps: the value last set, else the server's, asked "
                 "once." KX_EXAMPLE("length = monitor.SamplingBufferLengthGet()"),
                 "int"))
KX_METHOD(InterfaceMonitor, ResultGet, kWait,
          KX_DOC("Returns the counters of the period in progress, made and fetched on first use."
                 KX_EXAMPLE("snapshot = monitor.ResultGet()"),
                 "InterfaceMonitorResultSnapshot"))
KX_METHOD(InterfaceMonitor, ResultHistoryGet, kWait,
          KX_DOC("Returns the cumulative and interval samples, made and fetched on first use."
                 KX_EXAMPLE("history = monitor.ResultHistoryGet()"),
                 "InterfaceMonitorResultHistory"))

// The counters a snapshot and a sample share; a counter the server did not
// report reads 0.
#define KX_MONITOR_COUNTER(Class, Name, Text)                                                                \
    KX_MEMBER(Class, Name, kLocal, KX_DOC(Text " A counter not reported reads 0." KX_EXAMPLE("n = result." #Name "()"), \
                                          "int"))
#define KX_MONITOR_DIRECTION_ROWS(Class, Dir, Way)                                                            \
    KX_MONITOR_COUNTER(Class, Dir##PacketCountGet, "Returns the number of frames " Way ".")                   \
    KX_MONITOR_COUNTER(Class, Dir##ByteCountGet, "Returns the number of bytes " Way ".")                      \
    KX_MONITOR_COUNTER(Class, Dir##TimestampFirstGet,                                                         \
                       "Returns the time of the first frame " Way ", in nanoseconds since the epoch.")        \
    KX_MONITOR_COUNTER(Class, Dir##TimestampLastGet,                                                          \
                       "Returns the time of the last frame " Way ", in nanoseconds since the epoch.")         \
    KX_MONITOR_COUNTER(Class, Dir##FramesizeMinimumGet, "Returns the size of the smallest frame " Way ", in bytes.") \
    KX_MONITOR_COUNTER(Class, Dir##FramesizeMaximumGet, "Returns the size of the largest frame " Way ", in bytes.")
#define KX_MONITOR_COUNTER_ROWS(Class)                                                                        \
    KX_MONITOR_COUNTER(Class, TimestampGet, "Returns the start of the counted period, in nanoseconds since the epoch.") \
    KX_MONITOR_COUNTER(Class, IntervalDurationGet, "Returns the duration of one sampling interval, in nanoseconds.") \
    KX_MONITOR_DIRECTION_ROWS(Class, Rx, "received")                                                          \
    KX_MONITOR_DIRECTION_ROWS(Class, Tx, "transmitted")

KX_MONITOR_COUNTER_ROWS(InterfaceMonitorResultSnapshot)
KX_MEMBER(InterfaceMonitorResultSnapshot, RefreshTimestampGet, kLocal,
          KX_DOC(KX_RESULT_REFRESH_TEXT KX_EXAMPLE("t = snapshot.RefreshTimestampGet()"), "int"))
KX_MONITOR_COUNTER_ROWS(InterfaceMonitorResultData)

KX_RESULT_HISTORY_ROWS_SAYING(InterfaceMonitorResultHistory, InterfaceMonitorResultData, KX_EXAMPLE, SizeT,
                              "Sets the duration of one sampling interval, in nanoseconds, as this history holds "
                              "it. Sent without waiting: a value the server refuses is held all the same.",
                              "Returns the newest interval sample.")
