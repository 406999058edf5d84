// api/stream results: the snapshots, histories and samples of streams and
// frames, a stream's runtime status and a size modifier's per-size counts.
// Every object handed out is borrowed: a stream or frame owns its results,
// a history its samples. A handle whose object was released (samples after
// Clear or a new sampling interval, results of a removed stream or frame)
// raises ReferenceError.
#include "api/stream/Frame.h"
#include "api/stream/FrameResultData.h"
#include "api/stream/FrameResultHistory.h"
#include "api/stream/FrameResultSnapshot.h"
#include "api/stream/FrameSizeModifierResultSnapshot.h"
#include "api/stream/Stream.h"
#include "api/stream/StreamResultData.h"
#include "api/stream/StreamResultHistory.h"
#include "api/stream/StreamResultSnapshot.h"
#include "api/stream/StreamRuntimeStatus.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::FrameResultData;
using API::FrameResultHistory;
using API::FrameResultSnapshot;
using API::FrameSizeModifierResultSnapshot;
using API::StreamResultData;
using API::StreamResultHistory;
using API::StreamResultSnapshot;
using API::StreamRuntimeStatus;

KX_CLASS(StreamResultSnapshot, StreamResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(StreamResultData, StreamResultData, API::AbstractObject)
KX_CLASS(StreamResultHistory, StreamResultHistory, API::AbstractRefreshableResult)
KX_CLASS(StreamRuntimeStatus, StreamRuntimeStatus, API::AbstractRefreshableResult)
KX_CLASS(FrameResultSnapshot, FrameResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(FrameResultData, FrameResultData, API::AbstractObject)
KX_CLASS(FrameResultHistory, FrameResultHistory, API::AbstractRefreshableResult)
KX_CLASS(FrameSizeModifierResultSnapshot, FrameSizeModifierResultSnapshot, API::AbstractRefreshableResult)

#define KX_TX_UNAVAILABLE "\n\n:raises DomainError: when the counter is unavailable (no frames sent)"

// The counters every snapshot and sample reads.
#define KX_TX_COUNTER_ROWS(Class)                                                                               \
    KX_INHERITED(Class, IntervalDurationGet, kLocal,                                                            \
                 KX_DOC("Returns the configured duration of the snapshot, in nanoseconds.", "int"))           \
    KX_INHERITED(Class, FramesizeMinimumGet, kLocal,                                                            \
                 KX_DOC("Returns the size in bytes of the smallest frame sent." KX_TX_UNAVAILABLE, "int"))    \
    KX_INHERITED(Class, FramesizeMaximumGet, kLocal,                                                            \
                 KX_DOC("Returns the size in bytes of the largest frame sent." KX_TX_UNAVAILABLE, "int"))     \
    KX_INHERITED(Class, ByteCountGet, kLocal, KX_DOC("Returns the number of bytes sent.", "int"))              \
    KX_INHERITED(Class, TimestampLastGet, kLocal,                                                               \
                 KX_DOC("Returns the time of the last packet, in nanoseconds since the epoch." KX_TX_UNAVAILABLE, \
                        "int"))                                                                                \
    KX_INHERITED(Class, TimestampFirstGet, kLocal,                                                              \
                 KX_DOC("Returns the time of the first packet, in nanoseconds since the epoch." KX_TX_UNAVAILABLE, \
                        "int"))                                                                                \
    KX_INHERITED(Class, TimestampGet, kLocal,                                                                   \
                 KX_DOC("Returns the time of the snapshot, in nanoseconds since the epoch.", "int"))

#define KX_TX_REFRESH_TIMESTAMP_ROW(Class)                                                                      \
    KX_INHERITED(Class, RefreshTimestampGet, kLocal,                                                            \
                 KX_DOC("Returns the server time of the last refresh, in nanoseconds since the epoch. "         \
                        "Not the same as TimestampGet.",                                                        \
                        "int"))

#define KX_TX_SNAPSHOT_ROWS(Class)                                                                              \
    KX_TX_COUNTER_ROWS(Class)                                                                                   \
    KX_TX_REFRESH_TIMESTAMP_ROW(Class)                                                                          \
    KX_INHERITED(Class, PacketCountGet, kLocal, KX_DOC("Returns the number of packets sent.", "int"))

#define KX_TX_DATA_ROWS(Class) \
    KX_TX_COUNTER_ROWS(Class)  \
    KX_INHERITED(Class, PacketCountGet, kLocal, KX_DOC("Returns the number of packets sent.", "int"))

#define KX_TX_HISTORY_ROWS(Class, Sample)                                                                            \
    KX_TX_REFRESH_TIMESTAMP_ROW(Class)                                                                               \
    KX_INHERITED(Class, IntervalLengthGet, kLocal, KX_DOC("Returns the number of interval samples held.", "int"))   \
    KX_INHERITED(Class, CumulativeLengthGet, kLocal,                                                                 \
                 KX_DOC("Returns the number of cumulative samples held.", "int"))                                  \
    KX_INHERITED(Class, IntervalLatestGet, kLocal, KX_DOC("Returns the latest closed interval sample.", #Sample))   \
    KX_INHERITED(Class, CumulativeLatestGet, kLocal, KX_DOC("Returns the latest cumulative sample.", #Sample))      \
    KX_ROW(Class##_IntervalGetByTime, kLocal,                                                                        \
           KX_DOC("Returns the interval sample of a time stamp in nanoseconds.", #Sample),                          \
           [](This<const API::Class> h, StdInt64 t) { return h.p->IntervalGetByTime(t.value); })                    \
    KX_ROW(Class##_CumulativeGetByTime, kLocal,                                                                      \
           KX_DOC("Returns the cumulative sample of a time stamp in nanoseconds.", #Sample),                        \
           [](This<const API::Class> h, StdInt64 t) { return h.p->CumulativeGetByTime(t.value); })                  \
    KX_ROW(Class##_IntervalGetByIndex, kLocal, KX_DOC("Returns the interval sample at an index.", #Sample),         \
           [](This<const API::Class> h, SizeT i) { return h.p->IntervalGetByIndex(i.value); })                      \
    KX_ROW(Class##_CumulativeGetByIndex, kLocal, KX_DOC("Returns the cumulative sample at an index.", #Sample),     \
           [](This<const API::Class> h, SizeT i) { return h.p->CumulativeGetByIndex(i.value); })                    \
    KX_INHERITED(Class, Clear, kLocal,                                                                               \
                 "\n\nRemoves the samples held locally. Sample objects obtained before become unusable.\n")        \
    KX_ROW(Class##_SamplingBufferLengthSet, kWait,                                                                   \
           "\n\nSets the number of samples the server keeps before they are transferred. The last one is the "      \
           "running sample; closing a sample drops the oldest.\n\n:param length: number of samples\n"                \
           ":type length: int\n",                                                                                    \
           [](This<API::Class> h, Int64 n) { h.p->SamplingBufferLengthSet(n.value); })                              \
    KX_ROW(Class##_SamplingIntervalDurationSet, kWait,                                                               \
           "\n\nSets the duration of one sampling interval. The history collected so far becomes invalid.\n\n"       \
           ":param duration: nanoseconds\n:type duration: int\n",                                                    \
           [](This<API::Class> h, Int64 d) { h.p->SamplingIntervalDurationSet(d.value); })                          \
    KX_INHERITED(Class, SamplingBufferLengthGet, kWait,                                                              \
                 KX_DOC("Returns the number of samples the server keeps.", "int"))                                  \
    KX_INHERITED(Class, SamplingIntervalDurationGet, kWait,                                                          \
                 KX_DOC("Returns the duration of one sampling interval as used by the server, in nanoseconds.",     \
                        "int"))                                                                                      \
    KX_INHERITED(Class, IntervalGet, kLocal | kTuple, KX_DOC("Returns all interval samples held.", "tuple"))       \
    KX_INHERITED(Class, CumulativeGet, kLocal | kTuple, KX_DOC("Returns all cumulative samples held.", "tuple"))

KX_TX_SNAPSHOT_ROWS(StreamResultSnapshot)
KX_TX_SNAPSHOT_ROWS(FrameResultSnapshot)
KX_TX_DATA_ROWS(StreamResultData)
KX_TX_DATA_ROWS(FrameResultData)
KX_TX_HISTORY_ROWS(StreamResultHistory, StreamResultData)
KX_TX_HISTORY_ROWS(FrameResultHistory, FrameResultData)

// Size modifier
KX_TX_COUNTER_ROWS(FrameSizeModifierResultSnapshot)
KX_TX_REFRESH_TIMESTAMP_ROW(FrameSizeModifierResultSnapshot)
KX_METHOD(FrameSizeModifierResultSnapshot, PacketCountAboveMaximumGet, kLocal,
          KX_DOC("Returns the number of packets larger than the configured maximum.", "int"))
KX_METHOD(FrameSizeModifierResultSnapshot, PacketCountBelowMinimumGet, kLocal,
          KX_DOC("Returns the number of packets smaller than the configured minimum.", "int"))
KX_OVERLOADED(FrameSizeModifierResultSnapshot, PacketCountGet, kLocal,
              "\n\nReturns the number of packets sent, or of packets of one frame size.\n\n"
              ":param size: frame size in bytes (optional)\n:type size: int\n:rtype: int\n",
              std::int64_t() const, std::int64_t(Int32) const)

// Runtime status
KX_METHOD(StreamRuntimeStatus, RefreshTimestampGet, kLocal,
          KX_DOC("Returns the time the information was last queried on the server, in nanoseconds since the epoch.",
                 "int"))
KX_METHOD(StreamRuntimeStatus, StatusGet, kLocal,
          KX_DOC("Returns whether the stream is still transmitting or has finished.", "int"))
KX_METHOD(StreamRuntimeStatus, ErrorStatusGet, kLocal,
          KX_DOC("Returns the error condition of the stream, such as running out of resources.", "int"))
KX_METHOD(StreamRuntimeStatus, ErrorSourceGet, kLocal,
          KX_DOC("Returns the reason for the error when the error status is not NONE.", "int"))
