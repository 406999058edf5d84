// api/trigger: basic triggers and frame-size distribution triggers, their
// list types, snapshots, history and samples. Every object handed out is
// borrowed: the port owns its triggers, a trigger its snapshot and
// history, a snapshot or history its samples. A handle whose object was
// released (samples after Clear, ResultClear, an accepted filter or a new
// sampling interval; results of a removed trigger) raises ReferenceError.
#include <vector>

#include "api/trigger/TriggerBasic.h"
#include "api/trigger/TriggerBasicResultData.h"
#include "api/trigger/TriggerBasicResultHistory.h"
#include "api/trigger/TriggerBasicResultSnapshot.h"
#include "api/trigger/TriggerSizeDistribution.h"
#include "api/trigger/TriggerSizeDistributionResultSnapshot.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::TriggerBasic;
using API::TriggerBasicResultData;
using API::TriggerBasicResultHistory;
using API::TriggerBasicResultSnapshot;
using API::TriggerSizeDistribution;
using API::TriggerSizeDistributionResultSnapshot;

KX_CLASS(TriggerBasic, TriggerBasic, API::Trigger, API::Rx, API::AbstractObject)
KX_CLASS(TriggerSizeDistribution, TriggerSizeDistribution, API::Trigger, API::Rx, API::AbstractObject)
KX_CLASS(TriggerBasicResultSnapshot, TriggerBasicResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(TriggerBasicResultData, TriggerBasicResultData, API::AbstractObject)
KX_CLASS(TriggerBasicResultHistory, TriggerBasicResultHistory, API::AbstractRefreshableResult)
KX_CLASS(TriggerSizeDistributionResultSnapshot, TriggerSizeDistributionResultSnapshot,
         API::AbstractRefreshableResult)

namespace {
using TriggerBasicVector = std::vector<TriggerBasic*>;
using TriggerSizeDistributionVector = std::vector<TriggerSizeDistribution*>;
}  // namespace

KX_VECTOR(TriggerBasicList, TriggerBasicVector)
KX_VECTOR_EMPTY(TriggerBasicList, TriggerBasicVector)
KX_VECTOR_SIZE(TriggerBasicList, TriggerBasicVector)
KX_VECTOR(TriggerSizeDistributionList, TriggerSizeDistributionVector)
KX_VECTOR_EMPTY(TriggerSizeDistributionList, TriggerSizeDistributionVector)

#define KX_RX_FILTER_DOC                                                                                   \
    "\n\nSets the receiver's BPF filter: only the frames that match it are counted.\n\n"                 \
    ":param filter: a BPF filter text; the empty text matches every frame\n"             \
    ":type filter: str\n:raises ConfigError: when the server refuses the filter\n"

// Triggers
KX_METHOD(TriggerBasic, FilterSet, kWait,
          KX_RX_FILTER_DOC "\nAn accepted filter resets the counters and drops the samples held.\n")
KX_METHOD(TriggerBasic, FilterGet, kLocal, KX_DOC("Returns the trigger's current filter.", "str"))
KX_METHOD(TriggerBasic, ResultClear, kWait,
          "\n\nResets the counters to zero: the snapshot and history held locally first, then the server's.\n")
KX_METHOD(TriggerBasic, ResultGet, kWait,
          KX_DOC("Returns the current cumulative counters, made and fetched on first use.", "TriggerBasicResultSnapshot"))
KX_METHOD(TriggerBasic, ResultHistoryGet, kWait,
          KX_DOC("Returns the cumulative and interval counters over time, made and fetched on first use.",
                 "TriggerBasicResultHistory"))
KX_METHOD(TriggerSizeDistribution, FilterSet, kWait, KX_RX_FILTER_DOC)
KX_METHOD(TriggerSizeDistribution, FilterGet, kLocal, KX_DOC("Returns the receiver's current filter.", "str"))
KX_METHOD(TriggerSizeDistribution, ResultClear, kWait,
          "\n\nResets the receiver's counters on the server, then the snapshot held locally.\n")
KX_METHOD(TriggerSizeDistribution, ResultGet, kWait,
          KX_DOC("Returns the cumulative counters per frame size, made and fetched on first use.",
                 "TriggerSizeDistributionResultSnapshot"))

#define KX_RX_UNAVAILABLE "\n\n:raises DomainError: when the counter is unavailable (no frame received)"

// The counters every basic-trigger snapshot and sample reads.
#define KX_RX_COUNTER_ROWS(Class, Row)                                                                        \
    Row(Class, TimestampGet, kLocal,                                                                          \
        KX_DOC("Returns the time of the counters, in nanoseconds since the epoch.", "int"))                 \
    Row(Class, TimestampFirstGet, kLocal,                                                                     \
        KX_DOC("Returns the arrival time of the first frame, in nanoseconds since the epoch." KX_RX_UNAVAILABLE, \
               "int"))                                                                                        \
    Row(Class, TimestampLastGet, kLocal,                                                                      \
        KX_DOC("Returns the arrival time of the last frame, in nanoseconds since the epoch." KX_RX_UNAVAILABLE, \
               "int"))                                                                                        \
    Row(Class, PacketCountGet, kLocal, KX_DOC("Returns the number of frames received.", "int"))              \
    Row(Class, ByteCountGet, kLocal, KX_DOC("Returns the number of bytes received.", "int"))                 \
    Row(Class, FramesizeMaximumGet, kLocal,                                                                   \
        KX_DOC("Returns the size in bytes of the largest frame received." KX_RX_UNAVAILABLE, "int"))         \
    Row(Class, FramesizeMinimumGet, kLocal,                                                                   \
        KX_DOC("Returns the size in bytes of the smallest frame received." KX_RX_UNAVAILABLE, "int"))        \
    KX_METHOD(Class, IntervalDurationGet, kLocal,                                                             \
              KX_DOC("Returns the configured duration of the sample, in nanoseconds.", "int"))

// Basic trigger snapshot
KX_RX_COUNTER_ROWS(TriggerBasicResultSnapshot, KX_METHOD)
KX_METHOD(TriggerBasicResultSnapshot, RefreshTimestampGet, kLocal,
          KX_DOC("Returns the server time of the last refresh, in nanoseconds since the epoch. "
                 "Not the same as TimestampGet.",
                 "int"))

// Basic trigger samples
KX_RX_COUNTER_ROWS(TriggerBasicResultData, KX_INHERITED)
KX_ROW(TriggerBasicResultData_TypeGet, kLocal, nullptr,
       [](This<const TriggerBasicResultData> h) { return static_cast<int>(h.p->TypeGet()); })

// Basic trigger history
KX_INHERITED(TriggerBasicResultHistory, Clear, DestroyFlags(kLocal),
             "\n\nRemoves every sample held locally, cumulative and interval. Sample objects obtained before "
             "become unusable.\n")
KX_INHERITED(TriggerBasicResultHistory, CumulativeGet, kLocal | kTuple,
             KX_DOC("Returns all cumulative samples held.", "tuple"))
KX_INHERITED(TriggerBasicResultHistory, IntervalGet, kLocal | kTuple,
             KX_DOC("Returns all interval samples held.", "tuple"))
KX_ROW(TriggerBasicResultHistory_CumulativeGetByIndex, kLocal,
       KX_DOC("Returns the cumulative sample at an index.", "TriggerBasicResultData"),
       [](This<const TriggerBasicResultHistory> h, StdSizeT i) { return h.p->CumulativeGetByIndex(i.value); })
KX_ROW(TriggerBasicResultHistory_IntervalGetByIndex, kLocal,
       KX_DOC("Returns the interval sample at an index.", "TriggerBasicResultData"),
       [](This<const TriggerBasicResultHistory> h, StdSizeT i) { return h.p->IntervalGetByIndex(i.value); })
KX_INHERITED(TriggerBasicResultHistory, CumulativeLengthGet, kLocal,
             KX_DOC("Returns the number of cumulative samples held.", "int"))
KX_INHERITED(TriggerBasicResultHistory, IntervalLengthGet, kLocal,
             KX_DOC("Returns the number of interval samples held.", "int"))
KX_ROW(TriggerBasicResultHistory_CumulativeGetByTime, kLocal,
       KX_DOC("Returns the cumulative sample of a time stamp in nanoseconds.", "TriggerBasicResultData"),
       [](This<const TriggerBasicResultHistory> h, StdInt64 t) { return h.p->CumulativeGetByTime(t.value); })
KX_ROW(TriggerBasicResultHistory_IntervalGetByTime, kLocal,
       KX_DOC("Returns the interval sample of a time stamp in nanoseconds.", "TriggerBasicResultData"),
       [](This<const TriggerBasicResultHistory> h, StdInt64 t) { return h.p->IntervalGetByTime(t.value); })
KX_INHERITED(TriggerBasicResultHistory, CumulativeLatestGet, kLocal,
             KX_DOC("Returns the newest cumulative sample.", "TriggerBasicResultData"))
KX_INHERITED(TriggerBasicResultHistory, IntervalLatestGet, kLocal,
             KX_DOC("Returns the latest closed interval sample.", "TriggerBasicResultData"))
KX_METHOD(TriggerBasicResultHistory, SamplingBufferLengthGet, kWait,
          KX_DOC("Returns the number of samples the server keeps.", "int"))
KX_ROW(TriggerBasicResultHistory_SamplingBufferLengthSet, kWait,
       "\n\nSets the number of samples the server keeps.\n\n:param length: number of samples\n:type length: int\n",
       [](This<TriggerBasicResultHistory> h, Int64 n) { h.p->SamplingBufferLengthSet(n.value); })
KX_METHOD(TriggerBasicResultHistory, SamplingIntervalDurationGet, kWait,
          KX_DOC("Returns the duration of one sampling interval, in nanoseconds.", "int"))
KX_ROW(TriggerBasicResultHistory_SamplingIntervalDurationSet, kWait,
       "\n\nSets the duration of one sampling interval. The samples held are dropped.\n\n"
       ":param duration: nanoseconds\n:type duration: int\n",
       [](This<TriggerBasicResultHistory> h, Int64 d) { h.p->SamplingIntervalDurationSet(d.value); })
KX_INHERITED(TriggerBasicResultHistory, RefreshTimestampGet, kLocal,
             KX_DOC("Returns the server time of the last refresh, in nanoseconds since the epoch.", "int"))

// Size distribution snapshot
KX_METHOD(TriggerSizeDistributionResultSnapshot, TimestampGet, kLocal,
          KX_DOC("Returns the time of the counters, in nanoseconds since the epoch.", "int"))
KX_METHOD(TriggerSizeDistributionResultSnapshot, TimestampFirstGet, kLocal,
          KX_DOC("Returns the arrival time of the first frame, in nanoseconds since the epoch." KX_RX_UNAVAILABLE,
                 "int"))
KX_METHOD(TriggerSizeDistributionResultSnapshot, TimestampLastGet, kLocal,
          KX_DOC("Returns the arrival time of the last frame, in nanoseconds since the epoch." KX_RX_UNAVAILABLE,
                 "int"))
KX_METHOD(TriggerSizeDistributionResultSnapshot, ByteCountGet, kLocal,
          KX_DOC("Returns the number of bytes received.", "int"))
KX_METHOD(TriggerSizeDistributionResultSnapshot, FramesizeMaximumGet, kLocal,
          KX_DOC("Returns the size in bytes of the largest frame received." KX_RX_UNAVAILABLE, "int"))
KX_METHOD(TriggerSizeDistributionResultSnapshot, FramesizeMinimumGet, kLocal,
          KX_DOC("Returns the size in bytes of the smallest frame received." KX_RX_UNAVAILABLE, "int"))
KX_OVERLOADED(TriggerSizeDistributionResultSnapshot, PacketCountGet, kLocal,
              "\n\nReturns the number of frames received, or of frames of one size.\n\n"
              ":param size: frame size in bytes (optional)\n:type size: int\n:rtype: int\n",
              std::int64_t() const, std::int64_t(Int32) const)
KX_METHOD(TriggerSizeDistributionResultSnapshot, PacketCountBelowMinimumGet, kLocal,
          KX_DOC("Returns the number of frames smaller than the server's size range.", "int"))
KX_METHOD(TriggerSizeDistributionResultSnapshot, PacketCountAboveMaximumGet, kLocal,
          KX_DOC("Returns the number of frames larger than the server's size range.", "int"))
KX_METHOD(TriggerSizeDistributionResultSnapshot, RefreshTimestampGet, kLocal,
          KX_DOC("Returns the server time of the last refresh, in nanoseconds since the epoch.", "int"))
