// api/port/results: the receive counters of a port: the counter record,
// the snapshot, the history and its samples with their list type, and the
// counter-type conversion. Every object handed out is borrowed: the port
// owns its results, a snapshot or sample its records, the history its
// samples. A handle whose object was released (a cleared snapshot's old
// records, samples after a history's Clear) raises ReferenceError.
#include "api/port/results/KestrixPortResultData.h"
#include "api/port/results/KestrixPortResultHistory.h"
#include "api/port/results/KestrixPortResultRxData.h"
#include "api/port/results/KestrixPortResultSnapshot.h"
#include <vector>

#include "python/runtime/ResultRows.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::KestrixPortResultData;
using API::KestrixPortResultHistory;
using API::KestrixPortResultRxData;
using API::KestrixPortResultSnapshot;

// Snapshot and history take AbstractRefreshableResult as base; the counter record and the history
// sample, each owned by one of those two, take AbstractObject.
KX_CLASS(KestrixPortResultRxData, KestrixPortResultRxData, API::AbstractObject)
KX_CLASS(KestrixPortResultSnapshot, KestrixPortResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(KestrixPortResultData, KestrixPortResultData, API::AbstractObject)
KX_CLASS(KestrixPortResultHistory, KestrixPortResultHistory, API::AbstractRefreshableResult)

// Counter record: one getter row per value of the record's row list, its
// docstring kRxDataDoc_<Stem>.
namespace {
// A counter getter's docstring: what it returns, its example, and the error
// of a counter the record does not hold.
#define KX_RX_COUNTER_DOC(Text, Code, Missing)                                                                  \
    "\n\n" Text " Sends nothing." KX_EXAMPLE(Code) "\n\n:rtype: int\n:raises DomainError: when the record does " \
    "not hold the counter (" Missing ")\n"
// Missing case for counters that exist once any counters came in: the record is empty before the
// first refresh, and again after the snapshot's Clear replaces it.
#define KX_RX_NOT_YET "before a refresh brought counters, or after Clear"
// Missing case for per-frame counters, namely the first and last frame time and the smallest and
// largest size. Besides the empty record, a record with no frame of its kind yet has nothing to
// report.
#define KX_RX_NO_FRAME "no frame received, before a refresh brought counters, or after Clear"
// The combined record is the one RxAllGet computes on the client from the unicast and broadcast
// records.
constexpr const char kRxDataDoc_PacketCount[] =
    KX_RX_COUNTER_DOC("Returns the number of frames received of the record's kind: unicast, broadcast, or both for "
                      "the combined record.",
                      "n = counters.PacketCountGet()", KX_RX_NOT_YET);
// Pairs with ByteCountWithCRC below, which adds the CRC bytes back.
constexpr const char kRxDataDoc_ByteCount[] =
    KX_RX_COUNTER_DOC("Returns the number of bytes received of the record's kind, without the four CRC bytes of "
                      "each frame.",
                      "n = counters.ByteCountGet()", KX_RX_NOT_YET);
// Worked example: 100 frames with a ByteCount of 6000 give 6000 + 4 × 100 = 6400.
constexpr const char kRxDataDoc_ByteCountWithCRC[] =
    KX_RX_COUNTER_DOC("Returns the number of bytes received of the record's kind with the four CRC bytes of each "
                      "frame: ByteCountGet plus four times PacketCountGet.",
                      "n = counters.ByteCountWithCRCGet()", KX_RX_NOT_YET);
// The same counter that the snapshot's and the sample's TimestampGet read from the unicast record.
constexpr const char kRxDataDoc_Timestamp[] =
    KX_RX_COUNTER_DOC("Returns the server time of the counters, in nanoseconds since the epoch.",
                      "t = counters.TimestampGet()", KX_RX_NOT_YET);
// Uses KX_RX_NO_FRAME, since there is no first frame until one arrives.
constexpr const char kRxDataDoc_TimestampFirst[] =
    KX_RX_COUNTER_DOC("Returns the server time of the first frame received of the record's kind, in nanoseconds "
                      "since the epoch.",
                      "t = counters.TimestampFirstGet()", KX_RX_NO_FRAME);
// Same missing case as TimestampFirst; with a single frame received, first and last refer to that
// same frame.
constexpr const char kRxDataDoc_TimestampLast[] =
    KX_RX_COUNTER_DOC("Returns the server time of the last frame received of the record's kind, in nanoseconds "
                      "since the epoch.",
                      "t = counters.TimestampLastGet()", KX_RX_NO_FRAME);
// Like the frame timestamps, this size needs a received frame of the record's kind.
constexpr const char kRxDataDoc_FramesizeMinimum[] =
    KX_RX_COUNTER_DOC("Returns the size in bytes of the smallest frame received of the record's kind.",
                      "size = counters.FramesizeMinimumGet()", KX_RX_NO_FRAME);
// With one frame received, the minimum and maximum are both that frame's size.
constexpr const char kRxDataDoc_FramesizeMaximum[] =
    KX_RX_COUNTER_DOC("Returns the size in bytes of the largest frame received of the record's kind.",
                      "size = counters.FramesizeMaximumGet()", KX_RX_NO_FRAME);
// Also exposed on the snapshot and the sample as IntervalDurationGet, read there from the unicast
// record.
constexpr const char kRxDataDoc_IntervalDuration[] =
    KX_RX_COUNTER_DOC("Returns the duration the counters cover, in nanoseconds.",
                      "duration = counters.IntervalDurationGet()", KX_RX_NOT_YET);
#undef KX_RX_NO_FRAME
#undef KX_RX_NOT_YET
#undef KX_RX_COUNTER_DOC
}  // namespace
// Each row of the record's row list expands to one local getter. Token pasting turns the Stem
// PacketCount into the method PacketCountGet with docstring kRxDataDoc_PacketCount, so every stem
// in the list needs a constant above, or the build fails. Attribute, Type, Shown and Id are
// accepted to fit the row shape but are unused here.
#define KX_RX_DATA_GETTER(Stem, Attribute, Type, Shown, Id) \
    KX_METHOD(KestrixPortResultRxData, Stem##Get, kLocal, kRxDataDoc_##Stem)
// The same macro is passed for both row kinds the list takes, so every row becomes a getter alike.
// This line must follow the docstring constants it refers to.
KESTRIX_PORT_RX_DATA_ROWS(KX_RX_DATA_GETTER, KX_RX_DATA_GETTER)
#undef KX_RX_DATA_GETTER

// The three records of a snapshot or a sample (Owner names it in examples)
// and the two counters read from the unicast one.
#define KX_PORT_RECORD_ROWS(Class, Owner, Lasts)                                                                   \
    KX_METHOD(Class, IntervalDurationGet, kLocal,                                                                  \
              "\n\nReturns the duration the counters cover, in nanoseconds: the unicast record's counter. Sends "   \
              "nothing." KX_EXAMPLE("duration = " Owner ".IntervalDurationGet()")                                   \
              "\n\n:rtype: int\n:raises DomainError: when the counter is unavailable\n")                           \
    KX_METHOD(Class, TimestampGet, kLocal,                                                                         \
              "\n\nReturns the server time of the counters, in nanoseconds since the epoch: the unicast record's "  \
              "counter. Sends nothing." KX_EXAMPLE("t = " Owner ".TimestampGet()")                                  \
              "\n\n:rtype: int\n:raises DomainError: when the counter is unavailable\n")                           \
    KX_METHOD(Class, RxAllGet, kLocal,                                                                             \
              KX_DOC("Returns the counters of every frame received, unicast and broadcast together, computed on "   \
                     "the client from the other two records. " Lasts " Sends nothing."                             \
                         KX_EXAMPLE("counters = " Owner ".RxAllGet()"),                                             \
                     "KestrixPortResultRxData"))                                                                   \
    KX_METHOD(Class, RxBroadcastGet, kLocal,                                                                       \
              KX_DOC("Returns the counters of the broadcast frames received. " Lasts " Sends nothing."              \
                         KX_EXAMPLE("counters = " Owner ".RxBroadcastGet()"),                                       \
                     "KestrixPortResultRxData"))                                                                   \
    KX_METHOD(Class, RxUnicastGet, kLocal,                                                                         \
              KX_DOC("Returns the counters of the unicast frames received. " Lasts " Sends nothing."                \
                         KX_EXAMPLE("counters = " Owner ".RxUnicastGet()"),                                         \
                     "KestrixPortResultRxData"))

// Snapshot
KX_RESULT_REFRESHED_ROWS(KestrixPortResultSnapshot)
KX_PORT_RECORD_ROWS(KestrixPortResultSnapshot, "snapshot",
                    "The record stays the same object across refreshes and shows the newest counters, until Clear.")
KX_METHOD(KestrixPortResultSnapshot, Clear, kLocal,
          "\n\nClears the snapshot on the client: the refresh time goes to 0 and the three records are replaced by "
          "new ones without counters, whose getters raise DomainError until the next refresh; records obtained "
          "before raise ReferenceError. Sends nothing: the server's counters stay (KestrixPort.ResultClear resets "
          "them)." KX_EXAMPLE("snapshot.Clear()") "\n")

// History sample
KX_PORT_RECORD_ROWS(KestrixPortResultData, "sample", "The record is the same object for the sample's life.")
#undef KX_PORT_RECORD_ROWS

// History
KX_RESULT_HISTORY_ROWS(KestrixPortResultHistory, KestrixPortResultData, KX_NO_EXAMPLE, SizeT)

// The samples as a list object; the history's IntervalGet and CumulativeGet
// hand out tuples.
namespace {
using KestrixPortResultDataVector = std::vector<KestrixPortResultData*>;
}  // namespace

// KestrixPortResultDataList wraps a vector of borrowed sample pointers. Only a KX_VECTOR row is
// declared for it, without the append, size or erase rows the port list has.
KX_VECTOR(KestrixPortResultDataList, KestrixPortResultDataVector)

KX_ROW(ConvertCounterType, kLocal, nullptr, &API::ConvertCounterType)
