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

// A documentation text with its one-line example, with or without a result.
#define KX_SEQ_DOC(Text, Example, RType) "\n\n" Text "\n\nExample::\n\n    " Example "\n\n:rtype: " RType "\n"
#define KX_SEQ_DOC_NONE(Text, Example) "\n\n" Text "\n\nExample::\n\n    " Example "\n"
#define KX_SEQ_UNAVAILABLE "\n\n:raises DomainError: when no frame was received (the counter is unavailable)"
#define KX_SEQ_NOT_HELD "\n\n:raises ConfigError: when the history holds no such sample"

// The receiver
KX_METHOD(OutOfSequence, FilterSet, kWait,
          KX_SEQ_DOC_NONE("Installs a BPF filter expression: only matching frames are checked. A new filter resets "
                          "the counters and invalidates the history collected before.\n\n:param filter: BPF filter "
                          "expression\n:type filter: str\n:raises ConfigError: when the filter string is invalid",
                          "receiver.FilterSet(\"udp and dst port 9000\")"))
KX_METHOD(OutOfSequence, FilterGet, kLocal,
          KX_SEQ_DOC("Returns the filter last installed; asks nothing of the server.", "text = receiver.FilterGet()",
                     "str"))
KX_METHOD(OutOfSequence, ResultClear, kWait,
          KX_SEQ_DOC_NONE("Resets the counter values to zero and empties the ResultHistory.", "receiver.ResultClear()"))
KX_METHOD(OutOfSequence, ResultGet, kWait,
          KX_SEQ_DOC("Returns the receiver's current counters, made on first use and the same object afterwards.",
                     "snapshot = receiver.ResultGet()", "OutOfSequenceResultSnapshot"))
KX_METHOD(OutOfSequence, ResultHistoryGet, kWait,
          KX_SEQ_DOC("Returns the receiver's history, holding the cumulative and interval counters of the last 5 "
                     "seconds; made on first use and the same object afterwards.",
                     "history = receiver.ResultHistoryGet()", "OutOfSequenceResultHistory"))

// The counters the snapshot and the samples read.
#define KX_SEQ_COUNTER_ROWS(Class)                                                                                  \
    KX_INHERITED(Class, TimestampGet, kLocal,                                                                       \
                 KX_SEQ_DOC("Returns the time of the counters, in nanoseconds since the epoch.",                   \
                            "t = result.TimestampGet()", "int"))                                                   \
    KX_INHERITED(Class, TimestampFirstGet, kLocal,                                                                  \
                 KX_SEQ_DOC("Returns the time of the first frame, in nanoseconds since the epoch." KX_SEQ_UNAVAILABLE, \
                            "t = result.TimestampFirstGet()", "int"))                                              \
    KX_INHERITED(Class, TimestampLastGet, kLocal,                                                                   \
                 KX_SEQ_DOC("Returns the time of the last frame, in nanoseconds since the epoch." KX_SEQ_UNAVAILABLE, \
                            "t = result.TimestampLastGet()", "int"))                                               \
    KX_INHERITED(Class, PacketCountGet, kLocal,                                                                     \
                 KX_SEQ_DOC("Returns the number of frames received.", "n = result.PacketCountGet()", "int"))       \
    KX_INHERITED(Class, ByteCountGet, kLocal,                                                                       \
                 KX_SEQ_DOC("Returns the number of bytes received.", "n = result.ByteCountGet()", "int"))          \
    KX_INHERITED(Class, FramesizeMaximumGet, kLocal,                                                                \
                 KX_SEQ_DOC("Returns the size in bytes of the largest frame received." KX_SEQ_UNAVAILABLE,         \
                            "size = result.FramesizeMaximumGet()", "int"))                                         \
    KX_INHERITED(Class, FramesizeMinimumGet, kLocal,                                                                \
                 KX_SEQ_DOC("Returns the size in bytes of the smallest frame received." KX_SEQ_UNAVAILABLE,        \
                            "size = result.FramesizeMinimumGet()", "int"))                                         \
    KX_METHOD(Class, PacketCountOutOfSequenceGet, kLocal,                                                           \
              KX_SEQ_DOC("Returns the number of frames received out of sequence.",                                 \
                         "n = result.PacketCountOutOfSequenceGet()", "int"))                                       \
    KX_METHOD(Class, PacketCountValidGet, kLocal,                                                                   \
              KX_SEQ_DOC("Returns the number of frames that were not corrupted.", "n = result.PacketCountValidGet()", \
                         "int"))                                                                                   \
    KX_METHOD(Class, PacketCountInvalidGet, kLocal,                                                                 \
              KX_SEQ_DOC("Returns the number of frames with an invalid or corrupted tag.",                         \
                         "n = result.PacketCountInvalidGet()", "int"))                                             \
    KX_METHOD(Class, PacketCountMissingGet, kLocal,                                                                 \
              KX_SEQ_DOC("Returns the number of missing sequence numbers, an indicator of packet loss.",           \
                         "n = result.PacketCountMissingGet()", "int"))                                             \
    KX_METHOD(Class, BiggestSequenceNumberGapGet, kLocal,                                                           \
              KX_SEQ_DOC("Returns the largest burst of consecutive missing packets.",                              \
                         "n = result.BiggestSequenceNumberGapGet()", "int"))                                       \
    KX_INHERITED(Class, IntervalDurationGet, kLocal,                                                                \
                 KX_SEQ_DOC("Returns the configured duration the counters cover, in nanoseconds.",                 \
                            "d = result.IntervalDurationGet()", "int"))

KX_SEQ_COUNTER_ROWS(OutOfSequenceResultSnapshot)
KX_INHERITED(OutOfSequenceResultSnapshot, RefreshTimestampGet, kLocal,
             KX_SEQ_DOC("Returns the server time of the last refresh of the counters, in nanoseconds since the epoch. "
                        "Not the same as TimestampGet.",
                        "t = snapshot.RefreshTimestampGet()", "int"))
KX_SEQ_COUNTER_ROWS(OutOfSequenceResultData)

// The history
KX_INHERITED(OutOfSequenceResultHistory, RefreshTimestampGet, kLocal,
             KX_SEQ_DOC("Returns the server time of the last refresh, in nanoseconds since the epoch.",
                        "t = history.RefreshTimestampGet()", "int"))
KX_INHERITED(OutOfSequenceResultHistory, Clear, kLocal,
             KX_SEQ_DOC_NONE("Removes every interval and cumulative sample held locally; sends nothing. Sample "
                             "objects obtained before become unusable.",
                             "history.Clear()"))
KX_INHERITED(OutOfSequenceResultHistory, SamplingIntervalDurationGet, kWait,
             KX_SEQ_DOC("Returns the duration of one sampling interval, in nanoseconds.",
                        "d = history.SamplingIntervalDurationGet()", "int"))
KX_ROW(OutOfSequenceResultHistory_SamplingIntervalDurationSet, kWait,
       KX_SEQ_DOC_NONE("Sets the duration of one sampling interval.\n\n.. warning:: The history collected before is "
                       "invalidated.\n\n:param duration: nanoseconds\n:type duration: int",
                       "history.SamplingIntervalDurationSet(500000000)"),
       [](This<OutOfSequenceResultHistory> h, Int64 d) { h.p->SamplingIntervalDurationSet(d.value); })
KX_INHERITED(OutOfSequenceResultHistory, SamplingBufferLengthGet, kWait,
             KX_SEQ_DOC("Returns the number of samples the server keeps before they are fetched.\n\n.. note:: The "
                        "last sample is always the running one; when a sample closes, the oldest is dropped.",
                        "n = history.SamplingBufferLengthGet()", "int"))
KX_ROW(OutOfSequenceResultHistory_SamplingBufferLengthSet, kWait,
       KX_SEQ_DOC_NONE("Sets the number of samples the server keeps before they are fetched.\n\n:param length: "
                       "number of samples\n:type length: int",
                       "history.SamplingBufferLengthSet(10)"),
       [](This<OutOfSequenceResultHistory> h, Int64 n) { h.p->SamplingBufferLengthSet(n.value); })
KX_INHERITED(OutOfSequenceResultHistory, CumulativeGet, kLocal | kTuple,
             KX_SEQ_DOC("Returns the cumulative samples in the order they arrived; empty when there are none.",
                        "samples = history.CumulativeGet()", "tuple"))
KX_ROW(OutOfSequenceResultHistory_CumulativeGetByIndex, kLocal,
       KX_SEQ_DOC("Returns the cumulative sample at a position, 0 being the oldest.\n\n:param index: position\n"
                  ":type index: int" KX_SEQ_NOT_HELD,
                  "first = history.CumulativeGetByIndex(0)", "OutOfSequenceResultData"),
       [](This<const OutOfSequenceResultHistory> h, StdSizeT i) { return h.p->CumulativeGetByIndex(i.value); })
KX_INHERITED(OutOfSequenceResultHistory, CumulativeLengthGet, kLocal,
             KX_SEQ_DOC("Returns the number of cumulative samples.", "n = history.CumulativeLengthGet()", "int"))
KX_ROW(OutOfSequenceResultHistory_CumulativeGetByTime, kLocal,
       KX_SEQ_DOC("Returns the first cumulative sample whose time stamp equals the argument.\n\n:param timestamp: "
                  "nanoseconds since the epoch\n:type timestamp: int" KX_SEQ_NOT_HELD,
                  "sample = history.CumulativeGetByTime(t)", "OutOfSequenceResultData"),
       [](This<const OutOfSequenceResultHistory> h, StdInt64 t) { return h.p->CumulativeGetByTime(t.value); })
KX_INHERITED(OutOfSequenceResultHistory, CumulativeLatestGet, kLocal,
             KX_SEQ_DOC("Returns the newest cumulative sample." KX_SEQ_NOT_HELD,
                        "latest = history.CumulativeLatestGet()", "OutOfSequenceResultData"))
KX_INHERITED(OutOfSequenceResultHistory, IntervalGet, kLocal | kTuple,
             KX_SEQ_DOC("Returns the interval samples in the order they arrived; empty when there are none.",
                        "samples = history.IntervalGet()", "tuple"))
KX_ROW(OutOfSequenceResultHistory_IntervalGetByIndex, kLocal,
       KX_SEQ_DOC("Returns the interval sample at a position, 0 being the oldest.\n\n:param index: position\n"
                  ":type index: int" KX_SEQ_NOT_HELD,
                  "first = history.IntervalGetByIndex(0)", "OutOfSequenceResultData"),
       [](This<const OutOfSequenceResultHistory> h, StdSizeT i) { return h.p->IntervalGetByIndex(i.value); })
KX_INHERITED(OutOfSequenceResultHistory, IntervalLengthGet, kLocal,
             KX_SEQ_DOC("Returns the number of interval samples.", "n = history.IntervalLengthGet()", "int"))
KX_ROW(OutOfSequenceResultHistory_IntervalGetByTime, kLocal,
       KX_SEQ_DOC("Returns the first interval sample whose time stamp equals the argument.\n\n:param timestamp: "
                  "nanoseconds since the epoch\n:type timestamp: int" KX_SEQ_NOT_HELD,
                  "sample = history.IntervalGetByTime(t)", "OutOfSequenceResultData"),
       [](This<const OutOfSequenceResultHistory> h, StdInt64 t) { return h.p->IntervalGetByTime(t.value); })
KX_INHERITED(OutOfSequenceResultHistory, IntervalLatestGet, kLocal,
             KX_SEQ_DOC("Returns the latest closed interval sample: the second newest, as the newest is still "
                        "running, or the only one." KX_SEQ_NOT_HELD,
                        "latest = history.IntervalLatestGet()", "OutOfSequenceResultData"))
