// The rows of the result interfaces, written once for every result family.
//
// Class and Sample name both the scripting class and API::<Class>; Way is
// what the frames counted went through, "sent" or "received", as the
// documentation says it.
//   KX_RESULT_HISTORY_ROWS(StreamResultHistory, StreamResultData)
//       a history, API::ResultHistory<API::Sample>: the sampling settings,
//       the cumulative and interval samples, RefreshTimestampGet and Clear.
//   KX_RESULT_SNAPSHOT_ROWS(StreamResultSnapshot, "sent")
//       a snapshot: the counters of API::ResultCounters and
//       RefreshTimestampGet.
//   KX_RESULT_SAMPLE_ROWS(StreamResultData, "sent")
//       a sample of a history: the counters of API::ResultCounters.
//   KX_RESULT_SIZE_SNAPSHOT_ROWS(FrameSizeModifierResultSnapshot, "sent")
//       a snapshot of API::ResultCountersSizeDistribution: the snapshot
//       rows with the packet count also per frame size, and the counts
//       outside the size range.
//   KX_RESULT_VALIDATED_ROWS(Class)
//       the valid and invalid frame counts of API::ResultValidated.
//   KX_RESULT_INTERVAL_ROW(Class)
//       IntervalDurationGet of a result that reads it from its counters.
//   KX_RESULT_FALLBACK_INTERVAL_ROW(Class)
//       IntervalDurationGet of a sample that falls back on its history's
//       sampling interval when it does not carry the counter.
//   KX_RESULT_REFRESHED_ROWS(Class)
//       RefreshTimestampGet of any other refreshable result (statistics).
// A family's source keeps its own rows: the counters only it has, its
// receivers' rows, constructors and list types.
//
// The flags follow from what each method does on every path, a cold
// cache included. The sampling settings may ask the server (a history
// asks them once, or every time): kWait, so that Ctrl-C and the other
// threads keep working. A sample's interval fallback may ask the same:
// kWait. Everything else reads what the last refresh stored, and Clear
// releases samples without sending anything: kLocal.
#pragma once

#include <cstdint>

#include "api/results/ResultCounters.h"
#include "api/results/ResultHistory.h"
#include "python/runtime/Rows.h"

// A docstring of one sentence, a result type and the error it raises.
#define KX_RESULT_DOC(Text, RType, Raises) "\n\n" Text "\n\n:rtype: " RType "\n:raises " Raises "\n"
#define KX_RESULT_NONE_HELD "ConfigError: when the history holds no such sample"
#define KX_RESULT_UNAVAILABLE(Way) "DomainError: when the counter is unavailable (no frame " Way ")"
#define KX_RESULT_REFRESH_TEXT "Returns the server time of the last refresh, in nanoseconds since the epoch."

#define KX_RESULT_HISTORY_ROW(Class, Sample, Name, Flags, Doc) \
    KX_INTERFACE(Class, API::ResultHistory<API::Sample>, Name, Flags, Doc)
#define KX_RESULT_HISTORY_TYPED_ROW(Class, Sample, Name, Flags, Doc, Signature) \
    KX_INTERFACE_TYPED(Class, API::ResultHistory<API::Sample>, Name, Flags, Doc, Signature)

// The samples of one kind (Cumulative or Interval) of a history.
#define KX_RESULT_SAMPLE_LIST_ROWS(Class, Sample, Kind, kind)                                                   \
    KX_RESULT_HISTORY_ROW(Class, Sample, Kind##Get, ::kestrix::py::kLocal | ::kestrix::py::kTuple,             \
                          KX_DOC("Returns the " kind " samples held, oldest first; empty when there are none.", \
                                 "tuple"))                                                                     \
    KX_RESULT_HISTORY_ROW(Class, Sample, Kind##LengthGet, ::kestrix::py::kLocal,                              \
                          KX_DOC("Returns the number of " kind " samples held.", "int"))                        \
    KX_RESULT_HISTORY_TYPED_ROW(Class, Sample, Kind##GetByIndex, ::kestrix::py::kLocal,                       \
                                "\n\nReturns the " kind " sample at a position, 0 being the oldest.\n\n"        \
                                ":param index: position\n:type index: int\n:rtype: " #Sample                  \
                                "\n:raises " KX_RESULT_NONE_HELD "\n",                                         \
                                API::Sample*(::kestrix::py::SizeT) const)                                      \
    KX_RESULT_HISTORY_TYPED_ROW(Class, Sample, Kind##GetByTime, ::kestrix::py::kLocal,                        \
                                "\n\nReturns the first " kind " sample, from the oldest, whose time stamp "     \
                                "equals the argument.\n\n:param timestamp: nanoseconds since the epoch\n"       \
                                ":type timestamp: int\n:rtype: " #Sample "\n:raises " KX_RESULT_NONE_HELD "\n", \
                                API::Sample*(::kestrix::py::StdInt64) const)

#define KX_RESULT_HISTORY_ROWS(Class, Sample)                                                                     \
    KX_RESULT_HISTORY_ROW(Class, Sample, SamplingIntervalDurationGet, ::kestrix::py::kWait,                     \
                          KX_DOC("Returns the duration of one sampling interval as the server uses it, in "      \
                                 "nanoseconds.",                                                                 \
                                 "int"))                                                                         \
    KX_RESULT_HISTORY_TYPED_ROW(Class, Sample, SamplingIntervalDurationSet, ::kestrix::py::kWait,               \
                                "\n\nSets the duration of one sampling interval. The samples held are "          \
                                "released: sample objects obtained before become unusable.\n\n"                 \
                                ":param duration: nanoseconds\n:type duration: int\n",                           \
                                void(::kestrix::py::Int64))                                                      \
    KX_RESULT_HISTORY_ROW(Class, Sample, SamplingBufferLengthGet, ::kestrix::py::kWait,                         \
                          KX_DOC("Returns the number of samples the server keeps before they are fetched. The "  \
                                 "last sample is always the running one; when a sample closes, the oldest is "   \
                                 "dropped.",                                                                     \
                                 "int"))                                                                         \
    KX_RESULT_HISTORY_TYPED_ROW(Class, Sample, SamplingBufferLengthSet, ::kestrix::py::kWait,                   \
                                "\n\nSets the number of samples the server keeps before they are fetched.\n\n"  \
                                ":param length: number of samples\n:type length: int\n",                         \
                                void(::kestrix::py::Int64))                                                      \
    KX_RESULT_SAMPLE_LIST_ROWS(Class, Sample, Cumulative, "cumulative")                                          \
    KX_RESULT_HISTORY_ROW(Class, Sample, CumulativeLatestGet, ::kestrix::py::kLocal,                            \
                          KX_RESULT_DOC("Returns the newest cumulative sample.", #Sample, KX_RESULT_NONE_HELD))  \
    KX_RESULT_SAMPLE_LIST_ROWS(Class, Sample, Interval, "interval")                                              \
    KX_RESULT_HISTORY_ROW(Class, Sample, IntervalLatestGet, ::kestrix::py::kLocal,                              \
                          KX_RESULT_DOC("Returns the latest closed interval sample: the second newest, as the "  \
                                        "newest is still running, or the only one.",                             \
                                        #Sample, KX_RESULT_NONE_HELD))                                           \
    KX_RESULT_HISTORY_ROW(Class, Sample, RefreshTimestampGet, ::kestrix::py::kLocal,                            \
                          KX_DOC(KX_RESULT_REFRESH_TEXT, "int"))                                                 \
    KX_MEMBER(Class, Clear, ::kestrix::py::kLocal,                                                               \
              "\n\nRemoves every sample held, cumulative and interval; sends nothing. Sample objects obtained "  \
              "before become unusable.\n")

// ResultCounters without PacketCountGet, which the size distribution
// overloads.
#define KX_RESULT_COMMON_COUNTER_ROWS(Class, Way)                                                            \
    KX_INTERFACE(Class, API::ResultCounters, TimestampGet, ::kestrix::py::kLocal,                                    \
                 KX_DOC("Returns the time of the counters, in nanoseconds since the epoch.", "int"))        \
    KX_INTERFACE(Class, API::ResultCounters, TimestampFirstGet, ::kestrix::py::kLocal,                               \
                 KX_RESULT_DOC("Returns the time of the first frame " Way ", in nanoseconds since the epoch.", \
                               "int", KX_RESULT_UNAVAILABLE(Way)))                                          \
    KX_INTERFACE(Class, API::ResultCounters, TimestampLastGet, ::kestrix::py::kLocal,                                \
                 KX_RESULT_DOC("Returns the time of the last frame " Way ", in nanoseconds since the epoch.",  \
                               "int", KX_RESULT_UNAVAILABLE(Way)))                                          \
    KX_INTERFACE(Class, API::ResultCounters, ByteCountGet, ::kestrix::py::kLocal,                            \
                 KX_DOC("Returns the number of bytes " Way ".", "int"))                                     \
    KX_INTERFACE(Class, API::ResultCounters, FramesizeMaximumGet, ::kestrix::py::kLocal,                     \
                 KX_RESULT_DOC("Returns the size in bytes of the largest frame " Way ".", "int",             \
                               KX_RESULT_UNAVAILABLE(Way)))                                                 \
    KX_INTERFACE(Class, API::ResultCounters, FramesizeMinimumGet, ::kestrix::py::kLocal,                     \
                 KX_RESULT_DOC("Returns the size in bytes of the smallest frame " Way ".", "int",            \
                               KX_RESULT_UNAVAILABLE(Way)))

#define KX_RESULT_SAMPLE_ROWS(Class, Way)        \
    KX_RESULT_COMMON_COUNTER_ROWS(Class, Way)    \
    KX_INTERFACE(Class, API::ResultCounters, PacketCountGet, ::kestrix::py::kLocal, \
                 KX_DOC("Returns the number of frames " Way ".", "int"))

#define KX_RESULT_SNAPSHOT_REFRESH_ROW(Class)                                                  \
    KX_MEMBER(Class, RefreshTimestampGet, ::kestrix::py::kLocal,                               \
              KX_DOC(KX_RESULT_REFRESH_TEXT " Not the same as TimestampGet.", "int"))

#define KX_RESULT_SNAPSHOT_ROWS(Class, Way) \
    KX_RESULT_SAMPLE_ROWS(Class, Way)       \
    KX_RESULT_SNAPSHOT_REFRESH_ROW(Class)

#define KX_RESULT_SIZE_SNAPSHOT_ROWS(Class, Way)                                                             \
    KX_RESULT_COMMON_COUNTER_ROWS(Class, Way)                                                                \
    KX_OVERLOADED(Class, PacketCountGet, ::kestrix::py::kLocal,                                              \
                  "\n\nReturns the number of frames " Way ", or of frames of one size.\n\n"                  \
                  ":param size: frame size in bytes (optional)\n:type size: int\n:rtype: int\n",             \
                  std::int64_t() const, std::int64_t(::kestrix::py::Int32) const)                            \
    KX_INTERFACE(Class, API::ResultCountersSizeDistribution, PacketCountBelowMinimumGet, ::kestrix::py::kLocal, \
                 KX_DOC("Returns the number of frames " Way " below the size range.", "int"))               \
    KX_INTERFACE(Class, API::ResultCountersSizeDistribution, PacketCountAboveMaximumGet, ::kestrix::py::kLocal, \
                 KX_DOC("Returns the number of frames " Way " above the size range.", "int"))               \
    KX_RESULT_SNAPSHOT_REFRESH_ROW(Class)

// Members rather than the interface: some samples have the getters
// without implementing API::ResultValidated.
#define KX_RESULT_VALIDATED_ROWS(Class)                                                                      \
    KX_MEMBER(Class, PacketCountValidGet, ::kestrix::py::kLocal,                                             \
              KX_DOC("Returns the number of frames received minus the invalid ones.", "int"))                \
    KX_MEMBER(Class, PacketCountInvalidGet, ::kestrix::py::kLocal,                                           \
              KX_DOC("Returns the number of frames received with an invalid or corrupted tag.", "int"))

#define KX_RESULT_INTERVAL_ROW(Class)                                                                        \
    KX_MEMBER(Class, IntervalDurationGet, ::kestrix::py::kLocal,                                             \
              KX_RESULT_DOC("Returns the configured duration the counters cover, in nanoseconds.", "int",    \
                            "DomainError: when the counter is unavailable"))

#define KX_RESULT_FALLBACK_INTERVAL_ROW(Class)                                                               \
    KX_MEMBER(Class, IntervalDurationGet, ::kestrix::py::kWait,                                              \
              KX_DOC("Returns the configured duration the sample covers, in nanoseconds; when the sample "   \
                     "does not carry it, the history's sampling interval, which may be asked of the server.", \
                     "int"))

#define KX_RESULT_REFRESHED_ROWS(Class) \
    KX_MEMBER(Class, RefreshTimestampGet, ::kestrix::py::kLocal, KX_DOC(KX_RESULT_REFRESH_TEXT, "int"))
