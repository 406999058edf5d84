// The rows of the result interfaces, written once for every result family.
//
// Class and Sample name both the scripting class and API::<Class>; Way is
// what the frames counted went through, "sent" or "received", as the
// documentation says it; Example is KX_EXAMPLE for a family whose
// documentation gives each function a one-line example, KX_NO_EXAMPLE for
// one whose gives none (Rows.h).
//   KX_RESULT_HISTORY_ROWS(StreamResultHistory, StreamResultData, KX_NO_EXAMPLE, SizeT)
//       a history, API::ResultHistory<API::Sample>: the sampling settings,
//       the cumulative and interval samples, RefreshTimestampGet and Clear.
//       Index is the declared type of the GetByIndex position, whose text
//       the family gives ('size_t' or 'std::size_t', Convert.h).
//   KX_RESULT_SNAPSHOT_ROWS(StreamResultSnapshot, "sent", KX_NO_EXAMPLE)
//       a snapshot: the counters of API::ResultCounters and
//       RefreshTimestampGet.
//   KX_RESULT_SAMPLE_ROWS(StreamResultData, "sent", KX_NO_EXAMPLE)
//       a sample of a history: the counters of API::ResultCounters.
//   KX_RESULT_SIZE_SNAPSHOT_ROWS(FrameSizeModifierResultSnapshot, "sent", KX_NO_EXAMPLE)
//       a snapshot of API::ResultCountersSizeDistribution: the snapshot
//       rows with the packet count also per frame size, and the counts
//       outside the size range.
//   KX_RESULT_VALIDATED_ROWS(Class, Example)
//       the valid and invalid frame counts of API::ResultValidated.
//   KX_RESULT_INTERVAL_ROW(Class, Example)
//       IntervalDurationGet of a result that reads it from its counters.
//   KX_RESULT_FALLBACK_INTERVAL_ROW(Class, Example)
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
#define KX_RESULT_SAMPLE_LIST_ROWS(Class, Sample, Kind, kind, Example, Index) \
    KX_RESULT_SAMPLE_LIST_ROWS_OF(Class, API::ResultHistory<API::Sample>, Sample, Kind, kind, Example, Index)
// The same for a history that declares the four methods in Interface
// itself, without implementing API::ResultHistory.
#define KX_RESULT_SAMPLE_LIST_ROWS_OF(Class, Interface, Sample, Kind, kind, Example, Index)                               \
    KX_INTERFACE(Class, Interface, Kind##Get, ::kestrix::py::kLocal | ::kestrix::py::kTuple,             \
                          KX_DOC("Returns the " kind " samples held, oldest first; empty when there are none."   \
                                 Example("samples = history." #Kind "Get()"),                                 \
                                 "tuple"))                                                                     \
    KX_INTERFACE(Class, Interface, Kind##LengthGet, ::kestrix::py::kLocal,                              \
                          KX_DOC("Returns the number of " kind " samples held."                                 \
                                 Example("n = history." #Kind "LengthGet()"),                                 \
                                 "int"))                                                                       \
    KX_INTERFACE_TYPED(Class, Interface, Kind##GetByIndex, ::kestrix::py::kLocal,                       \
                                "\n\nReturns the " kind " sample at a position, 0 being the oldest."            \
                                Example("sample = history." #Kind "GetByIndex(0)")                            \
                                "\n\n:param index: position\n:type index: int\n:rtype: " #Sample              \
                                "\n:raises " KX_RESULT_NONE_HELD "\n",                                         \
                                API::Sample*(Index) const)                                      \
    KX_INTERFACE_TYPED(Class, Interface, Kind##GetByTime, ::kestrix::py::kLocal,                        \
                                "\n\nReturns the first " kind " sample, from the oldest, whose time stamp "     \
                                "equals the argument."                                                         \
                                Example("sample = history." #Kind "GetByTime(timestamp)")                     \
                                "\n\n:param timestamp: nanoseconds since the epoch\n"                           \
                                ":type timestamp: int\n:rtype: " #Sample "\n:raises " KX_RESULT_NONE_HELD "\n", \
                                API::Sample*(::kestrix::py::StdInt64) const)

#define KX_RESULT_HISTORY_ROWS(Class, Sample, Example, Index)                                                   \
    KX_RESULT_HISTORY_ROWS_SAYING(                                                                             \
        Class, Sample, Example, Index,                                                                             \
        "Sets the duration of one sampling interval. The samples held are released: sample objects obtained "  \
        "before become unusable.",                                                                             \
        "Returns the latest closed interval sample: the second newest, as the newest is still running, or the " \
        "only one.")

// KX_RESULT_HISTORY_ROWS for a history whose setting of the sampling
// interval and whose latest interval sample behave otherwise: SetInterval
// and IntervalLatest are their documentation sentences.
#define KX_RESULT_HISTORY_ROWS_SAYING(Class, Sample, Example, Index, SetInterval, IntervalLatest)                      \
    KX_RESULT_HISTORY_ROW(Class, Sample, SamplingIntervalDurationGet, ::kestrix::py::kWait,                     \
                          KX_DOC("Returns the duration of one sampling interval as the server uses it, in "      \
                                 "nanoseconds."                                                                  \
                                 Example("duration = history.SamplingIntervalDurationGet()"),                    \
                                 "int"))                                                                         \
    KX_RESULT_HISTORY_TYPED_ROW(Class, Sample, SamplingIntervalDurationSet, ::kestrix::py::kWait,               \
                                "\n\n" SetInterval Example("history.SamplingIntervalDurationSet(500000000)")     \
                                "\n\n:param duration: nanoseconds\n:type duration: int\n",                       \
                                void(::kestrix::py::Int64))                                                      \
    KX_RESULT_HISTORY_ROW(Class, Sample, SamplingBufferLengthGet, ::kestrix::py::kWait,                         \
                          KX_DOC("Returns the number of samples the server keeps before they are fetched. The "  \
                                 "last sample is always the running one; when a sample closes, the oldest is "   \
                                 "dropped."                                                                      \
                                 Example("length = history.SamplingBufferLengthGet()"),                          \
                                 "int"))                                                                         \
    KX_RESULT_HISTORY_TYPED_ROW(Class, Sample, SamplingBufferLengthSet, ::kestrix::py::kWait,                   \
                                "\n\nSets the number of samples the server keeps before they are fetched."      \
                                Example("history.SamplingBufferLengthSet(10)")                                   \
                                "\n\n:param length: number of samples\n:type length: int\n",                     \
                                void(::kestrix::py::Int64))                                                      \
    KX_RESULT_SAMPLE_LIST_ROWS(Class, Sample, Cumulative, "cumulative", Example, Index)                                 \
    KX_RESULT_HISTORY_ROW(Class, Sample, CumulativeLatestGet, ::kestrix::py::kLocal,                            \
                          KX_RESULT_DOC("Returns the newest cumulative sample."                                  \
                                        Example("sample = history.CumulativeLatestGet()"),                       \
                                        #Sample, KX_RESULT_NONE_HELD))                                           \
    KX_RESULT_SAMPLE_LIST_ROWS(Class, Sample, Interval, "interval", Example, Index)                                     \
    KX_RESULT_HISTORY_ROW(Class, Sample, IntervalLatestGet, ::kestrix::py::kLocal,                              \
                          KX_RESULT_DOC(IntervalLatest Example("sample = history.IntervalLatestGet()"),           \
                                        #Sample, KX_RESULT_NONE_HELD))                                           \
    KX_RESULT_HISTORY_ROW(Class, Sample, RefreshTimestampGet, ::kestrix::py::kLocal,                            \
                          KX_DOC(KX_RESULT_REFRESH_TEXT Example("t = history.RefreshTimestampGet()"), "int"))    \
    KX_MEMBER(Class, Clear, ::kestrix::py::kLocal,                                                               \
              "\n\nRemoves every sample held, cumulative and interval; sends nothing. Sample objects obtained "  \
              "before become unusable." Example("history.Clear()") "\n")

// ResultCounters without PacketCountGet, which the size distribution
// overloads.
#define KX_RESULT_COMMON_COUNTER_ROWS(Class, Way, Example)                                                     \
    KX_INTERFACE(Class, API::ResultCounters, TimestampGet, ::kestrix::py::kLocal,                              \
                 KX_DOC("Returns the time of the counters, in nanoseconds since the epoch."                   \
                        Example("t = result.TimestampGet()"),                                                 \
                        "int"))                                                                               \
    KX_INTERFACE(Class, API::ResultCounters, TimestampFirstGet, ::kestrix::py::kLocal,                         \
                 KX_RESULT_DOC("Returns the time of the first frame " Way ", in nanoseconds since the epoch."  \
                               Example("t = result.TimestampFirstGet()"),                                     \
                               "int", KX_RESULT_UNAVAILABLE(Way)))                                            \
    KX_INTERFACE(Class, API::ResultCounters, TimestampLastGet, ::kestrix::py::kLocal,                          \
                 KX_RESULT_DOC("Returns the time of the last frame " Way ", in nanoseconds since the epoch."   \
                               Example("t = result.TimestampLastGet()"),                                      \
                               "int", KX_RESULT_UNAVAILABLE(Way)))                                            \
    KX_INTERFACE(Class, API::ResultCounters, ByteCountGet, ::kestrix::py::kLocal,                              \
                 KX_DOC("Returns the number of bytes " Way "." Example("n = result.ByteCountGet()"), "int"))  \
    KX_INTERFACE(Class, API::ResultCounters, FramesizeMaximumGet, ::kestrix::py::kLocal,                       \
                 KX_RESULT_DOC("Returns the size in bytes of the largest frame " Way "."                       \
                               Example("size = result.FramesizeMaximumGet()"),                                \
                               "int", KX_RESULT_UNAVAILABLE(Way)))                                            \
    KX_INTERFACE(Class, API::ResultCounters, FramesizeMinimumGet, ::kestrix::py::kLocal,                       \
                 KX_RESULT_DOC("Returns the size in bytes of the smallest frame " Way "."                      \
                               Example("size = result.FramesizeMinimumGet()"),                                \
                               "int", KX_RESULT_UNAVAILABLE(Way)))

#define KX_RESULT_SAMPLE_ROWS(Class, Way, Example)                                  \
    KX_RESULT_COMMON_COUNTER_ROWS(Class, Way, Example)                              \
    KX_INTERFACE(Class, API::ResultCounters, PacketCountGet, ::kestrix::py::kLocal, \
                 KX_DOC("Returns the number of frames " Way "." Example("n = result.PacketCountGet()"), "int"))

#define KX_RESULT_SNAPSHOT_REFRESH_ROW(Class, Example)                                                \
    KX_MEMBER(Class, RefreshTimestampGet, ::kestrix::py::kLocal,                                      \
              KX_DOC(KX_RESULT_REFRESH_TEXT " Not the same as TimestampGet."                          \
                     Example("t = snapshot.RefreshTimestampGet()"),                                   \
                     "int"))

#define KX_RESULT_SNAPSHOT_ROWS(Class, Way, Example) \
    KX_RESULT_SAMPLE_ROWS(Class, Way, Example)       \
    KX_RESULT_SNAPSHOT_REFRESH_ROW(Class, Example)

#define KX_RESULT_SIZE_SNAPSHOT_ROWS(Class, Way, Example)                                                    \
    KX_RESULT_COMMON_COUNTER_ROWS(Class, Way, Example)                                                       \
    KX_OVERLOADED(Class, PacketCountGet, ::kestrix::py::kLocal,                                              \
                  "\n\nReturns the number of frames " Way ", or of frames of one size."                      \
                  Example("n = result.PacketCountGet(64)")                                                   \
                  "\n\n:param size: frame size in bytes (optional)\n:type size: int\n:rtype: int\n",         \
                  std::int64_t() const, std::int64_t(::kestrix::py::Int32) const)                            \
    KX_INTERFACE(Class, API::ResultCountersSizeDistribution, PacketCountBelowMinimumGet, ::kestrix::py::kLocal, \
                 KX_DOC("Returns the number of frames " Way " below the size range."                        \
                        Example("n = result.PacketCountBelowMinimumGet()"),                                 \
                        "int"))                                                                             \
    KX_INTERFACE(Class, API::ResultCountersSizeDistribution, PacketCountAboveMaximumGet, ::kestrix::py::kLocal, \
                 KX_DOC("Returns the number of frames " Way " above the size range."                        \
                        Example("n = result.PacketCountAboveMaximumGet()"),                                 \
                        "int"))                                                                             \
    KX_RESULT_SNAPSHOT_REFRESH_ROW(Class, Example)

// Members rather than the interface: some samples have the getters
// without implementing API::ResultValidated.
#define KX_RESULT_VALIDATED_ROWS(Class, Example)                                                             \
    KX_MEMBER(Class, PacketCountValidGet, ::kestrix::py::kLocal,                                             \
              KX_DOC("Returns the number of frames received minus the invalid ones."                         \
                     Example("n = result.PacketCountValidGet()"),                                            \
                     "int"))                                                                                 \
    KX_MEMBER(Class, PacketCountInvalidGet, ::kestrix::py::kLocal,                                           \
              KX_DOC("Returns the number of frames received with an invalid or corrupted tag."               \
                     Example("n = result.PacketCountInvalidGet()"),                                          \
                     "int"))

#define KX_RESULT_INTERVAL_ROW(Class, Example)                                                               \
    KX_MEMBER(Class, IntervalDurationGet, ::kestrix::py::kLocal,                                             \
              KX_RESULT_DOC("Returns the configured duration the counters cover, in nanoseconds."            \
                            Example("duration = result.IntervalDurationGet()"),                              \
                            "int", "DomainError: when the counter is unavailable"))

#define KX_RESULT_FALLBACK_INTERVAL_ROW(Class, Example)                                                      \
    KX_MEMBER(Class, IntervalDurationGet, ::kestrix::py::kWait,                                              \
              KX_DOC("Returns the configured duration the sample covers, in nanoseconds; when the sample "   \
                     "does not carry it, the history's sampling interval, which may be asked of the server." \
                     Example("duration = result.IntervalDurationGet()"),                                     \
                     "int"))

#define KX_RESULT_REFRESHED_ROWS(Class) \
    KX_MEMBER(Class, RefreshTimestampGet, ::kestrix::py::kLocal, KX_DOC(KX_RESULT_REFRESH_TEXT, "int"))
