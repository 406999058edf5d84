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
KX_METHOD(KestrixPortResultSnapshot, RefreshTimestampGet, kLocal, nullptr)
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
KX_INHERITED(KestrixPortResultHistory, RefreshTimestampGet, kLocal, nullptr)
KX_INHERITED(KestrixPortResultHistory, IntervalLengthGet, kLocal, nullptr)
KX_INHERITED(KestrixPortResultHistory, CumulativeLengthGet, kLocal, nullptr)
KX_INHERITED(KestrixPortResultHistory, IntervalLatestGet, kLocal, nullptr)
KX_INHERITED(KestrixPortResultHistory, CumulativeLatestGet, kLocal, nullptr)
KX_ROW(KestrixPortResultHistory_IntervalGetByTime, kLocal, nullptr,
       [](This<const KestrixPortResultHistory> h, StdInt64 t) { return h.p->IntervalGetByTime(t.value); })
KX_ROW(KestrixPortResultHistory_CumulativeGetByTime, kLocal, nullptr,
       [](This<const KestrixPortResultHistory> h, StdInt64 t) { return h.p->CumulativeGetByTime(t.value); })
KX_ROW(KestrixPortResultHistory_IntervalGetByIndex, kLocal, nullptr,
       [](This<const KestrixPortResultHistory> h, SizeT i) { return h.p->IntervalGetByIndex(i.value); })
KX_ROW(KestrixPortResultHistory_CumulativeGetByIndex, kLocal, nullptr,
       [](This<const KestrixPortResultHistory> h, SizeT i) { return h.p->CumulativeGetByIndex(i.value); })
KX_METHOD(KestrixPortResultHistory, SamplingIntervalDurationGet, kWait, nullptr)
KX_METHOD(KestrixPortResultHistory, SamplingBufferLengthGet, kWait, nullptr)
KX_TYPED(KestrixPortResultHistory, SamplingIntervalDurationSet, kWait, nullptr, void(Int64))
KX_TYPED(KestrixPortResultHistory, SamplingBufferLengthSet, kWait, nullptr, void(Int64))
KX_INHERITED(KestrixPortResultHistory, IntervalGet, kLocal | kTuple, nullptr)
KX_INHERITED(KestrixPortResultHistory, CumulativeGet, kLocal | kTuple, nullptr)
KX_METHOD(KestrixPortResultHistory, Clear, kLocal, nullptr)

// The samples as a list object; the history's IntervalGet and CumulativeGet
// hand out tuples.
namespace {
using KestrixPortResultDataVector = std::vector<KestrixPortResultData*>;
}  // namespace

KX_VECTOR(KestrixPortResultDataList, KestrixPortResultDataVector)

KX_ROW(ConvertCounterType, kLocal, nullptr, &API::ConvertCounterType)
