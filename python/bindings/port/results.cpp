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

KX_CLASS(KestrixPortResultRxData, KestrixPortResultRxData, API::AbstractObject)
KX_CLASS(KestrixPortResultSnapshot, KestrixPortResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(KestrixPortResultData, KestrixPortResultData, API::AbstractObject)
KX_CLASS(KestrixPortResultHistory, KestrixPortResultHistory, API::AbstractRefreshableResult)

// Counter record: one getter row per value of the record's row list.
#define KX_RX_DATA_GETTER(Stem, Attribute, Type, Shown, Id) \
    KX_METHOD(KestrixPortResultRxData, Stem##Get, kLocal, nullptr)
KESTRIX_PORT_RX_DATA_ROWS(KX_RX_DATA_GETTER, KX_RX_DATA_GETTER)
#undef KX_RX_DATA_GETTER

// Snapshot
KX_RESULT_REFRESHED_ROWS(KestrixPortResultSnapshot)
KX_METHOD(KestrixPortResultSnapshot, IntervalDurationGet, kLocal, nullptr)
KX_METHOD(KestrixPortResultSnapshot, TimestampGet, kLocal, nullptr)
KX_METHOD(KestrixPortResultSnapshot, RxAllGet, kLocal, nullptr)
KX_METHOD(KestrixPortResultSnapshot, RxBroadcastGet, kLocal, nullptr)
KX_METHOD(KestrixPortResultSnapshot, RxUnicastGet, kLocal, nullptr)
KX_METHOD(KestrixPortResultSnapshot, Clear, kLocal, nullptr)

// History sample
KX_METHOD(KestrixPortResultData, IntervalDurationGet, kLocal, nullptr)
KX_METHOD(KestrixPortResultData, TimestampGet, kLocal, nullptr)
KX_METHOD(KestrixPortResultData, RxAllGet, kLocal, nullptr)
KX_METHOD(KestrixPortResultData, RxBroadcastGet, kLocal, nullptr)
KX_METHOD(KestrixPortResultData, RxUnicastGet, kLocal, nullptr)

// History
KX_RESULT_HISTORY_ROWS(KestrixPortResultHistory, KestrixPortResultData, KX_NO_EXAMPLE, SizeT)

// The samples as a list object; the history's IntervalGet and CumulativeGet
// hand out tuples.
namespace {
using KestrixPortResultDataVector = std::vector<KestrixPortResultData*>;
}  // namespace

KX_VECTOR(KestrixPortResultDataList, KestrixPortResultDataVector)

KX_ROW(ConvertCounterType, kLocal, nullptr, &API::ConvertCounterType)
