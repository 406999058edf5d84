// api/outofsequence: the sequence-number checking receiver, its snapshot,
// history and samples, and the receiver's list type. Every object handed
// out is borrowed: the port owns its receivers, a receiver its snapshot and
// history, a history its samples. A handle whose object was released
// (samples after Clear, ResultClear or a new sampling interval; anything of
// a removed receiver) raises ReferenceError.
#include <vector>

#include "api/outofsequence/OutOfSequence.h"
#include "api/outofsequence/OutOfSequenceResultData.h"
#include "api/outofsequence/OutOfSequenceResultHistory.h"
#include "api/outofsequence/OutOfSequenceResultSnapshot.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::OutOfSequence;
using API::OutOfSequenceResultData;
using API::OutOfSequenceResultHistory;
using API::OutOfSequenceResultSnapshot;

KX_CLASS(OutOfSequence, OutOfSequence, API::TaggedRx, API::Rx, API::AbstractObject)
KX_CLASS(OutOfSequenceResultSnapshot, OutOfSequenceResultSnapshot, API::AbstractRefreshableResult,
         API::AbstractObject)
KX_CLASS(OutOfSequenceResultHistory, OutOfSequenceResultHistory, API::AbstractRefreshableResult, API::AbstractObject)
KX_CLASS(OutOfSequenceResultData, OutOfSequenceResultData, API::AbstractObject)

namespace {
using OutOfSequenceVector = std::vector<OutOfSequence*>;
}  // namespace

KX_VECTOR(OutOfSequenceList, OutOfSequenceVector)
KX_VECTOR_EMPTY(OutOfSequenceList, OutOfSequenceVector)
KX_VECTOR_SIZE(OutOfSequenceList, OutOfSequenceVector)

// The receiver
KX_METHOD(OutOfSequence, FilterSet, kWait,
          "\n\nInstalls a BPF filter expression: only matching frames are checked. A new filter resets the "
          "counters and invalidates the history collected before.\n\n:param filter: BPF filter expression\n"
          ":type filter: str\n:raises ConfigError: when the filter string is invalid\n")
KX_METHOD(OutOfSequence, FilterGet, kLocal, KX_DOC("Returns the filter last installed.", "str"))
KX_METHOD(OutOfSequence, ResultClear, kWait, "\n\nResets the counter values to zero and empties the ResultHistory.\n")
KX_METHOD(OutOfSequence, ResultGet, kWait,
          KX_DOC("Returns the receiver's current counters.", "OutOfSequenceResultSnapshot"))
KX_METHOD(OutOfSequence, ResultHistoryGet, kWait,
          KX_DOC("Returns the receiver's history: the cumulative and interval counters of the last 5 seconds.",
                 "OutOfSequenceResultHistory"))

#define KX_SEQ_UNAVAILABLE "\n\n:raises DomainError: when the counter is unavailable (no frame received)"

// The counters the snapshot and the samples read.
#define KX_SEQ_COUNTER_ROWS(Class)                                                                               \
    KX_INHERITED(Class, TimestampGet, kLocal,                                                                    \
                 KX_DOC("Returns the time of the counters, in nanoseconds since the epoch.", "int"))           \
    KX_INHERITED(Class, TimestampFirstGet, kLocal,                                                               \
                 KX_DOC("Returns the time of the first frame, in nanoseconds since the epoch." KX_SEQ_UNAVAILABLE, \
                        "int"))                                                                                 \
    KX_INHERITED(Class, TimestampLastGet, kLocal,                                                                \
                 KX_DOC("Returns the time of the last frame, in nanoseconds since the epoch." KX_SEQ_UNAVAILABLE, \
                        "int"))                                                                                 \
    KX_INHERITED(Class, PacketCountGet, kLocal, KX_DOC("Returns the number of frames received.", "int"))        \
    KX_INHERITED(Class, ByteCountGet, kLocal, KX_DOC("Returns the number of bytes received.", "int"))           \
    KX_INHERITED(Class, FramesizeMaximumGet, kLocal,                                                             \
                 KX_DOC("Returns the size in bytes of the largest frame received." KX_SEQ_UNAVAILABLE, "int"))  \
    KX_INHERITED(Class, FramesizeMinimumGet, kLocal,                                                             \
                 KX_DOC("Returns the size in bytes of the smallest frame received." KX_SEQ_UNAVAILABLE, "int")) \
    KX_METHOD(Class, PacketCountOutOfSequenceGet, kLocal,                                                        \
              KX_DOC("Returns the number of frames received out of sequence.", "int"))                          \
    KX_METHOD(Class, PacketCountValidGet, kLocal, KX_DOC("Returns the number of frames not corrupted.", "int")) \
    KX_METHOD(Class, PacketCountInvalidGet, kLocal,                                                              \
              KX_DOC("Returns the number of frames with an invalid or corrupted tag.", "int"))                  \
    KX_METHOD(Class, PacketCountMissingGet, kLocal,                                                              \
              KX_DOC("Returns the number of missing sequence numbers, an indicator of packet loss.", "int"))    \
    KX_METHOD(Class, BiggestSequenceNumberGapGet, kLocal,                                                        \
              KX_DOC("Returns the largest burst of consecutive missing packets.", "int"))                       \
    KX_INHERITED(Class, IntervalDurationGet, kLocal,                                                             \
                 KX_DOC("Returns the configured duration the counters cover, in nanoseconds.", "int"))

KX_SEQ_COUNTER_ROWS(OutOfSequenceResultSnapshot)
KX_INHERITED(OutOfSequenceResultSnapshot, RefreshTimestampGet, kLocal,
             KX_DOC("Returns the server time of the last refresh of the counters, in nanoseconds since the epoch. "
                    "Not the same as TimestampGet.",
                    "int"))
KX_SEQ_COUNTER_ROWS(OutOfSequenceResultData)

// The history
KX_INHERITED(OutOfSequenceResultHistory, RefreshTimestampGet, kLocal,
             KX_DOC("Returns the server time of the last refresh, in nanoseconds since the epoch.", "int"))
KX_INHERITED(OutOfSequenceResultHistory, Clear, kLocal,
             "\n\nRemoves every interval and cumulative sample held locally. Sample objects obtained before become "
             "unusable.\n")
KX_INHERITED(OutOfSequenceResultHistory, SamplingIntervalDurationGet, kWait,
             KX_DOC("Returns the duration of one sampling interval, in nanoseconds.", "int"))
KX_ROW(OutOfSequenceResultHistory_SamplingIntervalDurationSet, kWait,
       "\n\nSets the duration of one sampling interval.\n\n.. warning:: The history collected before is "
       "invalidated.\n\n:param duration: nanoseconds\n:type duration: int\n",
       [](This<OutOfSequenceResultHistory> h, Int64 d) { h.p->SamplingIntervalDurationSet(d.value); })
KX_INHERITED(OutOfSequenceResultHistory, SamplingBufferLengthGet, kWait,
             KX_DOC("Returns the number of samples the server keeps before they are fetched. The last sample is "
                    "always the running one; when a sample closes, the oldest is dropped.",
                    "int"))
KX_ROW(OutOfSequenceResultHistory_SamplingBufferLengthSet, kWait,
       "\n\nSets the number of samples the server keeps before they are fetched.\n\n:param length: number of "
       "samples\n:type length: int\n",
       [](This<OutOfSequenceResultHistory> h, Int64 n) { h.p->SamplingBufferLengthSet(n.value); })
KX_INHERITED(OutOfSequenceResultHistory, CumulativeGet, kLocal | kTuple,
             KX_DOC("Returns the cumulative samples, oldest first.", "tuple"))
KX_ROW(OutOfSequenceResultHistory_CumulativeGetByIndex, kLocal,
       KX_DOC("Returns the cumulative sample at an index.\n\n:raises ConfigError: for an index past the end",
              "OutOfSequenceResultData"),
       [](This<const OutOfSequenceResultHistory> h, StdSizeT i) { return h.p->CumulativeGetByIndex(i.value); })
KX_INHERITED(OutOfSequenceResultHistory, CumulativeLengthGet, kLocal,
             KX_DOC("Returns the number of cumulative samples.", "int"))
KX_ROW(OutOfSequenceResultHistory_CumulativeGetByTime, kLocal,
       KX_DOC("Returns the first cumulative sample of a time stamp in nanoseconds.\n\n:raises ConfigError: when "
              "no sample has that time stamp",
              "OutOfSequenceResultData"),
       [](This<const OutOfSequenceResultHistory> h, StdInt64 t) { return h.p->CumulativeGetByTime(t.value); })
KX_INHERITED(OutOfSequenceResultHistory, CumulativeLatestGet, kLocal,
             KX_DOC("Returns the latest cumulative sample.\n\n:raises ConfigError: when there is none",
                    "OutOfSequenceResultData"))
KX_INHERITED(OutOfSequenceResultHistory, IntervalGet, kLocal | kTuple,
             KX_DOC("Returns the interval samples, oldest first.", "tuple"))
KX_ROW(OutOfSequenceResultHistory_IntervalGetByIndex, kLocal,
       KX_DOC("Returns the interval sample at an index.\n\n:raises ConfigError: for an index past the end",
              "OutOfSequenceResultData"),
       [](This<const OutOfSequenceResultHistory> h, StdSizeT i) { return h.p->IntervalGetByIndex(i.value); })
KX_INHERITED(OutOfSequenceResultHistory, IntervalLengthGet, kLocal,
             KX_DOC("Returns the number of interval samples.", "int"))
KX_ROW(OutOfSequenceResultHistory_IntervalGetByTime, kLocal,
       KX_DOC("Returns the first interval sample of a time stamp in nanoseconds.\n\n:raises ConfigError: when no "
              "sample has that time stamp",
              "OutOfSequenceResultData"),
       [](This<const OutOfSequenceResultHistory> h, StdInt64 t) { return h.p->IntervalGetByTime(t.value); })
KX_INHERITED(OutOfSequenceResultHistory, IntervalLatestGet, kLocal,
             KX_DOC("Returns the latest closed interval sample (the newest is still running).\n\n:raises "
                    "ConfigError: when there is none",
                    "OutOfSequenceResultData"))
