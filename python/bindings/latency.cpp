// api/latency: the latency receivers of a port, their list types, and their
// snapshots, histories and samples. Every object handed out is borrowed: a
// port owns its receivers, a receiver its snapshot and history, a history
// its samples. A handle whose object was released (samples after Clear,
// ResultClear or a new sampling interval, results of a removed receiver)
// raises ReferenceError.
#include <vector>

#include "api/frametag/FrameTagTx.h"
#include "api/latency/Latency.h"
#include "api/latency/LatencyBasic.h"
#include "api/latency/LatencyBasicResultData.h"
#include "api/latency/LatencyBasicResultHistory.h"
#include "api/latency/LatencyBasicResultSnapshot.h"
#include "api/latency/LatencyDistribution.h"
#include "api/latency/LatencyDistributionResultData.h"
#include "api/latency/LatencyDistributionResultHistory.h"
#include "api/latency/LatencyDistributionResultSnapshot.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::LatencyBasic;
using API::LatencyBasicResultData;
using API::LatencyBasicResultHistory;
using API::LatencyBasicResultSnapshot;
using API::LatencyDistribution;
using API::LatencyDistributionResultData;
using API::LatencyDistributionResultHistory;
using API::LatencyDistributionResultSnapshot;

KX_CLASS(Latency, API::Latency, API::TaggedRx, API::Rx, API::AbstractObject)
KX_CLASS(LatencyBasic, LatencyBasic, API::Latency, API::TaggedRx, API::Rx, API::AbstractObject)
KX_CLASS(LatencyBasicResultSnapshot, LatencyBasicResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(LatencyBasicResultHistory, LatencyBasicResultHistory, API::AbstractRefreshableResult)
KX_CLASS(LatencyBasicResultData, LatencyBasicResultData, API::AbstractObject)
KX_CLASS(LatencyDistribution, LatencyDistribution, API::Latency, API::TaggedRx, API::Rx, API::AbstractObject)
KX_CLASS(LatencyDistributionResultSnapshot, LatencyDistributionResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(LatencyDistributionResultHistory, LatencyDistributionResultHistory, API::AbstractRefreshableResult)
KX_CLASS(LatencyDistributionResultData, LatencyDistributionResultData, API::AbstractObject)

namespace {
using LatencyBasicVector = std::vector<LatencyBasic*>;
using LatencyDistributionVector = std::vector<LatencyDistribution*>;
}  // namespace

KX_VECTOR(LatencyBasicList, LatencyBasicVector)
KX_VECTOR(LatencyDistributionList, LatencyDistributionVector)

#define KX_LAT_UNAVAILABLE "\n\n:raises DomainError: when the counter is unavailable (no frame received)"
#define KX_LAT_NO_LATENCY "\n\n:raises DomainError: when the counter is unavailable (no valid frame received)"

// The counters every latency snapshot and sample reads. Invalid is the
// row macro of PacketCountInvalidGet: METHOD where the class declares it,
// INHERITED otherwise.
#define KX_LAT_COUNTER_ROWS(Class, Invalid)                                                                            \
    KX_INHERITED(Class, TimestampGet, kLocal, KX_DOC("Returns the time stamp of the counters, in nanoseconds.", "int")) \
    KX_INHERITED(Class, TimestampFirstGet, kLocal,                                                               \
                 KX_DOC("Returns the time stamp of the first frame received, in nanoseconds." KX_LAT_UNAVAILABLE, \
                        "int"))                                                                                  \
    KX_INHERITED(Class, TimestampLastGet, kLocal,                                                                \
                 KX_DOC("Returns the time stamp of the last frame received, in nanoseconds." KX_LAT_UNAVAILABLE,  \
                        "int"))                                                                                  \
    KX_INHERITED(Class, PacketCountGet, kLocal, KX_DOC("Returns the number of frames received.", "int"))        \
    KX_INHERITED(Class, ByteCountGet, kLocal, KX_DOC("Returns the number of bytes received.", "int"))           \
    KX_INHERITED(Class, FramesizeMaximumGet, kLocal,                                                             \
                 KX_DOC("Returns the size in bytes of the largest frame received." KX_LAT_UNAVAILABLE, "int"))   \
    KX_INHERITED(Class, FramesizeMinimumGet, kLocal,                                                             \
                 KX_DOC("Returns the size in bytes of the smallest frame received." KX_LAT_UNAVAILABLE, "int"))  \
    KX_INHERITED(Class, PacketCountValidGet, kLocal,                                                             \
                 KX_DOC("Returns the number of frames received minus the invalid ones.", "int"))                \
    KX_##Invalid(Class, PacketCountInvalidGet, kLocal, KX_DOC("Returns the number of invalid frames received.", "int")) \
    KX_INHERITED(Class, LatencyMinimumGet, kLocal,                                                               \
                 KX_DOC("Returns the smallest latency measured, in nanoseconds." KX_LAT_NO_LATENCY, "int"))      \
    KX_INHERITED(Class, LatencyMaximumGet, kLocal,                                                               \
                 KX_DOC("Returns the largest latency measured, in nanoseconds." KX_LAT_NO_LATENCY, "int"))       \
    KX_INHERITED(Class, LatencyAverageGet, kLocal,                                                               \
                 KX_DOC("Returns the average latency, in nanoseconds." KX_LAT_NO_LATENCY, "int"))                \
    KX_INHERITED(Class, JitterGet, kLocal,                                                                       \
                 KX_DOC("Returns the jitter, the standard deviation of the measured latency, in nanoseconds."    \
                        KX_LAT_NO_LATENCY,                                                                       \
                        "int"))

#define KX_LAT_HISTORY_ROWS(Class, Sample)                                                                            \
    KX_INHERITED(Class, RefreshTimestampGet, kLocal,                                                                  \
                 KX_DOC("Returns the server time of the last refresh, in nanoseconds since the epoch.", "int"))     \
    KX_INHERITED(Class, IntervalLengthGet, kLocal, KX_DOC("Returns the number of interval samples held.", "int"))    \
    KX_INHERITED(Class, CumulativeLengthGet, kLocal,                                                                  \
                 KX_DOC("Returns the number of cumulative samples held.", "int"))                                   \
    KX_INHERITED(Class, IntervalLatestGet, kLocal,                                                                    \
                 KX_DOC("Returns the latest closed interval sample.\n\n:raises ConfigError: when there is none",     \
                        #Sample))                                                                                     \
    KX_INHERITED(Class, CumulativeLatestGet, kLocal,                                                                  \
                 KX_DOC("Returns the latest cumulative sample.\n\n:raises ConfigError: when there is none", #Sample)) \
    KX_ROW(Class##_IntervalGetByTime, kLocal,                                                                         \
           KX_DOC("Returns the first interval sample of a time stamp in nanoseconds.", #Sample),                     \
           [](This<const API::Class> h, StdInt64 t) { return h.p->IntervalGetByTime(t.value); })                     \
    KX_ROW(Class##_CumulativeGetByTime, kLocal,                                                                       \
           KX_DOC("Returns the first cumulative sample of a time stamp in nanoseconds.", #Sample),                   \
           [](This<const API::Class> h, StdInt64 t) { return h.p->CumulativeGetByTime(t.value); })                   \
    KX_ROW(Class##_IntervalGetByIndex, kLocal, KX_DOC("Returns the interval sample at a position.", #Sample),        \
           [](This<const API::Class> h, StdSizeT i) { return h.p->IntervalGetByIndex(i.value); })                    \
    KX_ROW(Class##_CumulativeGetByIndex, kLocal, KX_DOC("Returns the cumulative sample at a position.", #Sample),    \
           [](This<const API::Class> h, StdSizeT i) { return h.p->CumulativeGetByIndex(i.value); })                  \
    KX_INHERITED(Class, Clear, kLocal,                                                                                \
                 "\n\nRemoves the samples held locally; nothing is sent. Sample objects obtained before become "    \
                 "unusable.\n")                                                                                      \
    KX_ROW(Class##_SamplingBufferLengthSet, kWait,                                                                    \
           "\n\nSets the number of samples the server keeps before they are fetched.\n\n:param length: number of "   \
           "samples\n:type length: int\n",                                                                            \
           [](This<API::Class> h, Int64 n) { h.p->SamplingBufferLengthSet(n.value); })                               \
    KX_ROW(Class##_SamplingIntervalDurationSet, kWait,                                                                \
           "\n\nSets the duration of one sampling interval. The history collected so far becomes invalid: its "      \
           "samples are released.\n\n:param duration: nanoseconds\n:type duration: int\n",                          \
           [](This<API::Class> h, Int64 d) { h.p->SamplingIntervalDurationSet(d.value); })                           \
    KX_INHERITED(Class, SamplingBufferLengthGet, kWait,                                                               \
                 KX_DOC("Returns the number of samples the server keeps. The last sample is always the running "    \
                        "one; when a sample closes, the oldest one is dropped.",                                    \
                        "int"))                                                                                       \
    KX_INHERITED(Class, SamplingIntervalDurationGet, kWait,                                                           \
                 KX_DOC("Returns the duration of one sampling interval, in nanoseconds.", "int"))                   \
    KX_INHERITED(Class, IntervalGet, kLocal | kTuple, KX_DOC("Returns all interval samples held.", "tuple"))        \
    KX_INHERITED(Class, CumulativeGet, kLocal | kTuple, KX_DOC("Returns all cumulative samples held.", "tuple"))

// The range and bucket counters of the distribution snapshot and samples;
// Own is the row macro of the out-of-range counts, as above.
#define KX_LAT_DISTRIBUTION_ROWS(Class, Own)                                                                    \
    KX_INHERITED(Class, RangeMinimumGet, kLocal,                                                                 \
                 KX_DOC("Returns the minimum of the range the counters were measured with, in nanoseconds, "     \
                        "inclusive.",                                                                            \
                        "int"))                                                                                  \
    KX_INHERITED(Class, RangeMaximumGet, kLocal,                                                                 \
                 KX_DOC("Returns the maximum of the range the counters were measured with, in nanoseconds, "     \
                        "exclusive.",                                                                            \
                        "int"))                                                                                  \
    KX_INHERITED(Class, BucketWidthGet, kLocal, KX_DOC("Returns the width of one bucket, in nanoseconds.", "int")) \
    KX_INHERITED(Class, BucketCountGet, kLocal, KX_DOC("Returns the number of buckets.", "int"))                 \
    KX_##Own(Class, PacketCountBelowMinimumGet, kLocal,                                                          \
                 KX_DOC("Returns the number of frames whose latency lay below the range.", "int"))              \
    KX_##Own(Class, PacketCountAboveMaximumGet, kLocal,                                                          \
                 KX_DOC("Returns the number of frames whose latency lay above the range.", "int"))              \
    KX_METHOD(Class, PacketCountBucketsGet, kLocal,                                                              \
              KX_DOC("Returns the number of frames per bucket, in bucket order, as a new list.", "Int64List"))

// Basic receiver
KX_METHOD(LatencyBasic, FilterSet, kWait,
          "\n\nSets the BPF filter that selects the frames measured; the results are cleared.\n\n"
          ":param filter: a BPF filter text\n:type filter: str\n:raises ConfigError: for an invalid filter string\n")
KX_METHOD(LatencyBasic, FilterGet, kLocal, KX_DOC("Returns the filter last set.", "str"))
KX_METHOD(LatencyBasic, ResultGet, kWait, KX_DOC("Returns the current counters.", "LatencyBasicResultSnapshot"))
KX_METHOD(LatencyBasic, ResultHistoryGet, kWait,
          KX_DOC("Returns the history of the counters.", "LatencyBasicResultHistory"))
KX_METHOD(LatencyBasic, ResultClear, kWait,
          "\n\nResets the counter values to zero and empties the ResultHistory.\n")

// Basic snapshot
KX_LAT_COUNTER_ROWS(LatencyBasicResultSnapshot, INHERITED)
KX_INHERITED(LatencyBasicResultSnapshot, IntervalDurationGet, kLocal,
             KX_DOC("Returns the configured duration covered by the counters, in nanoseconds." KX_LAT_UNAVAILABLE,
                    "int"))
KX_INHERITED(LatencyBasicResultSnapshot, RefreshTimestampGet, kLocal,
             KX_DOC("Returns the server time of the last refresh, in nanoseconds since the epoch. Not the same as "
                    "TimestampGet.",
                    "int"))

// Basic history and samples
KX_LAT_HISTORY_ROWS(LatencyBasicResultHistory, LatencyBasicResultData)
KX_LAT_COUNTER_ROWS(LatencyBasicResultData, INHERITED)
KX_INHERITED(LatencyBasicResultData, IntervalDurationGet, kLocal,
             KX_DOC("Returns the configured duration covered by the sample, in nanoseconds; the history's sampling "
                    "interval when the sample does not carry it.",
                    "int"))

// Distribution receiver
KX_METHOD(LatencyDistribution, FilterSet, kWait,
          "\n\nSets the BPF filter that selects the frames measured; the results stay.\n\n"
          ":param filter: a BPF filter text\n:type filter: str\n:raises ConfigError: for an invalid filter string\n")
KX_METHOD(LatencyDistribution, FilterGet, kLocal, KX_DOC("Returns the filter last set.", "str"))
KX_METHOD(LatencyDistribution, ResultClear, kWait, "\n\nResets the counter values to zero.\n")
KX_METHOD(LatencyDistribution, ResultGet, kWait,
          KX_DOC("Returns a new snapshot of the current counters. The snapshot returned before is released.",
                 "LatencyDistributionResultSnapshot"))
KX_METHOD(LatencyDistribution, ResultHistoryGet, kWait,
          KX_DOC("Returns the history of the counters.", "LatencyDistributionResultHistory"))
KX_METHOD(LatencyDistribution, FrameTagSet, kWait,
          "\n\nApplies the format, the metrics and the position of a transmit-side tag to the receiver's tag. "
          "The tag types must match; the server refuses a format or metrics it does not support.\n\n"
          ":param tag: a frame's transmit-side tag\n:type tag: FrameTagTx\n")
KX_ROW(LatencyDistribution_RangeSet, kWait,
       "\n\nSets the range of latencies measured, the maximum excluded. Default value: [0, 1s[\n\n"
       ":param minimum: nanoseconds\n:type minimum: int\n:param maximum: nanoseconds\n:type maximum: int\n"
       ":raises ConfigError: for an invalid range\n",
       [](This<API::LatencyDistribution> h, Int64 minimum, Int64 maximum) {
           h.p->RangeSet(minimum.value, maximum.value);
       })
KX_METHOD(LatencyDistribution, RangeGet, kLocal,
          KX_DOC("Returns the range last set, (minimum, maximum) in nanoseconds.", "Int64Pair"))
KX_METHOD(LatencyDistribution, RangeMinimumGet, kLocal,
          KX_DOC("Returns the minimum of the range last set, in nanoseconds.", "int"))
KX_METHOD(LatencyDistribution, RangeMaximumGet, kLocal,
          KX_DOC("Returns the maximum of the range last set, in nanoseconds.", "int"))
KX_METHOD(LatencyDistribution, BucketWidthGet, kWait,
          KX_DOC("Returns the width of one bucket, in nanoseconds. The range is divided into 1000 buckets; a "
                 "bucket cannot be narrower than 1 nanosecond, so a shorter range has fewer buckets.",
                 "int"))
KX_METHOD(LatencyDistribution, BucketCountGet, kWait,
          KX_DOC("Returns the number of buckets: 1000 by default, fewer when the range spans less than 1000 "
                 "nanoseconds.",
                 "int"))

// Distribution snapshot
KX_LAT_COUNTER_ROWS(LatencyDistributionResultSnapshot, METHOD)
KX_LAT_DISTRIBUTION_ROWS(LatencyDistributionResultSnapshot, METHOD)
KX_INHERITED(LatencyDistributionResultSnapshot, RefreshTimestampGet, kLocal,
             KX_DOC("Returns the server time of the last refresh, in nanoseconds since the epoch. Not the same as "
                    "TimestampGet.",
                    "int"))

// Distribution history and samples
KX_LAT_HISTORY_ROWS(LatencyDistributionResultHistory, LatencyDistributionResultData)
KX_METHOD(LatencyDistributionResultHistory, IntervalCompletedGet, kLocal | kTuple, nullptr)
KX_METHOD(LatencyDistributionResultHistory, CumulativeCompletedGet, kLocal | kTuple, nullptr)
KX_LAT_COUNTER_ROWS(LatencyDistributionResultData, INHERITED)
KX_LAT_DISTRIBUTION_ROWS(LatencyDistributionResultData, INHERITED)
KX_METHOD(LatencyDistributionResultData, IntervalDurationGet, kLocal,
          KX_DOC("Returns the configured duration covered by the sample, in nanoseconds." KX_LAT_UNAVAILABLE, "int"))
