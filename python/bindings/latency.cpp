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
#include "api/frametag/FrameTagTx.h"
#include "python/runtime/ResultRows.h"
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

// The receiver registrations list their bases nearest first, and each one repeats the whole chain
// that Latency itself names after API::Latency. The snapshots and histories sit under
// API::AbstractRefreshableResult, while the samples of a history sit only under
// API::AbstractObject. The Python names match the API names, so LatencyBasic here is the type
// pulled in by the using declaration above.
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

// Four list types, two of receivers and two of history samples. Each one wraps a std::vector of
// raw pointers, so the list owns none of its elements and does not keep them alive. A receiver
// list uses the alias from the anonymous namespace, and a sample list names the vector type
// inline.
KX_VECTOR(LatencyBasicList, LatencyBasicVector)
KX_VECTOR(LatencyDistributionList, LatencyDistributionVector)
KX_VECTOR(LatencyBasicResultDataList, std::vector<LatencyBasicResultData*>)
KX_VECTOR(LatencyDistributionResultDataList, std::vector<LatencyDistributionResultData*>)

#define KX_LAT_NO_LATENCY "DomainError: when the counter is unavailable (no valid frame received)"

// The counters every latency snapshot and sample has beside the shared ones.
#define KX_LAT_COUNTER_ROWS(Class)                                                                            \
    KX_RESULT_VALIDATED_ROWS(Class, KX_EXAMPLE)                                                               \
    KX_MEMBER(Class, LatencyMinimumGet, kLocal,                                                               \
              KX_RESULT_DOC("Returns the smallest latency measured, in nanoseconds."                          \
                            KX_EXAMPLE("latency = result.LatencyMinimumGet()"),                               \
                            "int", KX_LAT_NO_LATENCY))                                                        \
    KX_MEMBER(Class, LatencyMaximumGet, kLocal,                                                               \
              KX_RESULT_DOC("Returns the largest latency measured, in nanoseconds."                           \
                            KX_EXAMPLE("latency = result.LatencyMaximumGet()"),                               \
                            "int", KX_LAT_NO_LATENCY))                                                        \
    KX_MEMBER(Class, LatencyAverageGet, kLocal,                                                               \
              KX_RESULT_DOC("Returns the average latency, in nanoseconds."                                    \
                            KX_EXAMPLE("latency = result.LatencyAverageGet()"),                               \
                            "int", KX_LAT_NO_LATENCY))                                                        \
    KX_MEMBER(Class, JitterGet, kLocal,                                                                       \
              KX_RESULT_DOC("Returns the jitter, the standard deviation of the measured latency, in "         \
                            "nanoseconds." KX_EXAMPLE("jitter = result.JitterGet()"),                         \
                            "int", KX_LAT_NO_LATENCY))

// The range and bucket counters of the distribution snapshot and samples.
#define KX_LAT_DISTRIBUTION_ROWS(Class)                                                                       \
    KX_MEMBER(Class, RangeMinimumGet, kLocal,                                                                 \
              KX_DOC("Returns the minimum of the range the counters were measured with, in nanoseconds, "     \
                     "inclusive." KX_EXAMPLE("minimum = result.RangeMinimumGet()"),                           \
                     "int"))                                                                                  \
    KX_MEMBER(Class, RangeMaximumGet, kLocal,                                                                 \
              KX_DOC("Returns the maximum of the range the counters were measured with, in nanoseconds, "     \
                     "exclusive." KX_EXAMPLE("maximum = result.RangeMaximumGet()"),                           \
                     "int"))                                                                                  \
    KX_MEMBER(Class, BucketWidthGet, kLocal,                                                                  \
              KX_DOC("Returns the width of one bucket, in nanoseconds."                                       \
                     KX_EXAMPLE("width = result.BucketWidthGet()"),                                           \
                     "int"))                                                                                  \
    KX_MEMBER(Class, BucketCountGet, kLocal,                                                                  \
              KX_DOC("Returns the number of buckets." KX_EXAMPLE("n = result.BucketCountGet()"), "int"))      \
    KX_MEMBER(Class, PacketCountBelowMinimumGet, kLocal,                                                      \
              KX_DOC("Returns the number of frames whose latency lay below the range."                        \
                     KX_EXAMPLE("n = result.PacketCountBelowMinimumGet()"),                                   \
                     "int"))                                                                                  \
    KX_MEMBER(Class, PacketCountAboveMaximumGet, kLocal,                                                      \
              KX_DOC("Returns the number of frames whose latency lay above the range."                        \
                     KX_EXAMPLE("n = result.PacketCountAboveMaximumGet()"),                                   \
                     "int"))                                                                                  \
    KX_METHOD(Class, PacketCountBucketsGet, kLocal,                                                           \
              KX_DOC("Returns the number of frames per bucket, in bucket order, as a new list."               \
                     KX_EXAMPLE("counts = result.PacketCountBucketsGet()"),                                   \
                     "Int64List"))

// The filter of both receivers.
#define KX_LAT_FILTER_DOC(Effect)                                                                        \
    "\n\nSets the BPF filter that selects the frames measured; " Effect                               \
    KX_EXAMPLE("receiver.FilterSet(\"udp and dst port 9000\")")                                          \
    "\n\n:param filter: a BPF filter text\n:type filter: str\n:raises ConfigError: for an invalid filter string\n"

// Basic receiver
KX_METHOD(LatencyBasic, FilterSet, kWait, KX_LAT_FILTER_DOC("the results are cleared."))
KX_METHOD(LatencyBasic, FilterGet, kLocal,
          KX_DOC("Returns the filter last set." KX_EXAMPLE("text = receiver.FilterGet()"), "str"))
KX_METHOD(LatencyBasic, ResultGet, kWait,
          KX_DOC("Returns the current counters." KX_EXAMPLE("snapshot = receiver.ResultGet()"),
                 "LatencyBasicResultSnapshot"))
KX_METHOD(LatencyBasic, ResultHistoryGet, kWait,
          KX_DOC("Returns the history of the counters." KX_EXAMPLE("history = receiver.ResultHistoryGet()"),
                 "LatencyBasicResultHistory"))
KX_METHOD(LatencyBasic, ResultClear, kWait,
          "\n\nResets the counter values to zero and empties the ResultHistory."
          KX_EXAMPLE("receiver.ResultClear()") "\n")

// Basic snapshot
KX_RESULT_SNAPSHOT_ROWS(LatencyBasicResultSnapshot, "received", KX_EXAMPLE)
KX_RESULT_INTERVAL_ROW(LatencyBasicResultSnapshot, KX_EXAMPLE)
KX_LAT_COUNTER_ROWS(LatencyBasicResultSnapshot)

// Basic history and samples
KX_RESULT_HISTORY_ROWS(LatencyBasicResultHistory, LatencyBasicResultData, KX_EXAMPLE, StdSizeT)
KX_RESULT_SAMPLE_ROWS(LatencyBasicResultData, "received", KX_EXAMPLE)
KX_RESULT_FALLBACK_INTERVAL_ROW(LatencyBasicResultData, KX_EXAMPLE)
KX_LAT_COUNTER_ROWS(LatencyBasicResultData)

// Distribution receiver
KX_METHOD(LatencyDistribution, FilterSet, kWait, KX_LAT_FILTER_DOC("the results stay."))
KX_METHOD(LatencyDistribution, FilterGet, kLocal,
          KX_DOC("Returns the filter last set." KX_EXAMPLE("text = receiver.FilterGet()"), "str"))
KX_METHOD(LatencyDistribution, ResultClear, kWait,
          "\n\nResets the counter values to zero." KX_EXAMPLE("receiver.ResultClear()") "\n")
KX_METHOD(LatencyDistribution, ResultGet, kWait,
          KX_DOC("Returns a new snapshot of the current counters. The snapshot returned before is released."
                 KX_EXAMPLE("snapshot = receiver.ResultGet()"),
                 "LatencyDistributionResultSnapshot"))
KX_METHOD(LatencyDistribution, ResultHistoryGet, kWait,
          KX_DOC("Returns the history of the counters." KX_EXAMPLE("history = receiver.ResultHistoryGet()"),
                 "LatencyDistributionResultHistory"))
KX_METHOD(LatencyDistribution, FrameTagSet, kWait,
          "\n\nApplies the format, the metrics and the position of a transmit-side tag to the receiver's tag. "
          "The tag types must match; the server refuses a format or metrics it does not support."
          KX_EXAMPLE("receiver.FrameTagSet(frame.FrameTagTimeGet())")
          "\n\n:param tag: a frame's transmit-side tag\n:type tag: FrameTagTx\n")
KX_ROW(LatencyDistribution_RangeSet, kWait,
       "\n\nSets the range of latencies measured, the maximum excluded. Default value: [0, 1s["
       KX_EXAMPLE("receiver.RangeSet(0, 1000000)")
       "\n\n:param minimum: nanoseconds\n:type minimum: int\n:param maximum: nanoseconds\n:type maximum: int\n"
       ":raises ConfigError: LAT001, for an invalid range\n",
       [](This<API::LatencyDistribution> h, Int64 minimum, Int64 maximum) {
           // Both bounds go to RangeSet as given, with no check here. An invalid pair is left to
           // RangeSet, which the text above documents as raising ConfigError LAT001. By the bucket
           // rule documented below, RangeSet(0, 1000000) covers 0 to 999999 ns in 1000 buckets of
           // 1000 ns each.
           h.p->RangeSet(minimum.value, maximum.value);
       })
KX_METHOD(LatencyDistribution, RangeGet, kLocal,
          KX_DOC("Returns the range last set, (minimum, maximum) in nanoseconds."
                 KX_EXAMPLE("pair = receiver.RangeGet()"),
                 "Int64Pair"))
KX_METHOD(LatencyDistribution, RangeMinimumGet, kLocal,
          KX_DOC("Returns the minimum of the range last set, in nanoseconds."
                 KX_EXAMPLE("minimum = receiver.RangeMinimumGet()"),
                 "int"))
KX_METHOD(LatencyDistribution, RangeMaximumGet, kLocal,
          KX_DOC("Returns the maximum of the range last set, in nanoseconds."
                 KX_EXAMPLE("maximum = receiver.RangeMaximumGet()"),
                 "int"))
KX_METHOD(LatencyDistribution, BucketWidthGet, kWait,
          KX_DOC("Returns the width of one bucket, in nanoseconds. The range is divided into 1000 buckets; a "
                 "bucket cannot be narrower than 1 nanosecond, so a shorter range has fewer buckets."
                 KX_EXAMPLE("width = receiver.BucketWidthGet()"),
                 "int"))
KX_METHOD(LatencyDistribution, BucketCountGet, kWait,
          KX_DOC("Returns the number of buckets: 1000 by default, fewer when the range spans less than 1000 "
                 "nanoseconds." KX_EXAMPLE("n = receiver.BucketCountGet()"),
                 "int"))

// Distribution snapshot
KX_RESULT_SNAPSHOT_ROWS(LatencyDistributionResultSnapshot, "received", KX_EXAMPLE)
KX_LAT_COUNTER_ROWS(LatencyDistributionResultSnapshot)
KX_LAT_DISTRIBUTION_ROWS(LatencyDistributionResultSnapshot)

// Distribution history and samples
KX_RESULT_HISTORY_ROWS(LatencyDistributionResultHistory, LatencyDistributionResultData, KX_EXAMPLE, StdSizeT)
KX_METHOD(LatencyDistributionResultHistory, IntervalCompletedGet, kLocal | kTuple, nullptr)
KX_METHOD(LatencyDistributionResultHistory, CumulativeCompletedGet, kLocal | kTuple, nullptr)
KX_RESULT_SAMPLE_ROWS(LatencyDistributionResultData, "received", KX_EXAMPLE)
KX_RESULT_INTERVAL_ROW(LatencyDistributionResultData, KX_EXAMPLE)
KX_LAT_COUNTER_ROWS(LatencyDistributionResultData)
KX_LAT_DISTRIBUTION_ROWS(LatencyDistributionResultData)
