// The receive counters of a port: the counter record, the snapshot, the
// history and its samples. Every object handed out is borrowed: the port
// owns its results, a snapshot or sample its records, the history its
// samples. A handle whose object was released (a cleared snapshot's old
// records, samples after a history's Clear) raises ReferenceError.
#include "api/port/KestrixPort.h"
#include "api/port/results/KestrixPortResultData.h"
#include "api/port/results/KestrixPortResultHistory.h"
#include "api/port/results/KestrixPortResultRxData.h"
#include "api/port/results/KestrixPortResultRxData.h"
#include "api/port/results/KestrixPortResultSnapshot.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;
using API::KestrixPort;
using API::KestrixPortResultData;
using API::KestrixPortResultHistory;
using API::KestrixPortResultRxData;
using API::KestrixPortResultSnapshot;
using History = API::KestrixPortResultHistory;  // rows of its sample-list base take a History

KX_CLASS(KestrixPortResultRxData, KestrixPortResultRxData, API::AbstractObject)
KX_CLASS(KestrixPortResultSnapshot, KestrixPortResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(KestrixPortResultData, KestrixPortResultData, API::AbstractObject)
KX_CLASS(KestrixPortResultHistory, KestrixPortResultHistory, API::AbstractRefreshableResult)

// Port access
KX_ROW(KestrixPort_ResultGet, kWait, nullptr, &KestrixPort::ResultGet)
KX_ROW(KestrixPort_ResultHistoryGet, kWait, nullptr, &KestrixPort::ResultHistoryGet)
KX_ROW(KestrixPort_ResultClear, kWait, nullptr, &KestrixPort::ResultClear)

// Counter record
KX_ROW(KestrixPortResultRxData_TimestampGet, kLocal, nullptr, &KestrixPortResultRxData::TimestampGet)
KX_ROW(KestrixPortResultRxData_TimestampFirstGet, kLocal, nullptr, &KestrixPortResultRxData::TimestampFirstGet)
KX_ROW(KestrixPortResultRxData_TimestampLastGet, kLocal, nullptr, &KestrixPortResultRxData::TimestampLastGet)
KX_ROW(KestrixPortResultRxData_PacketCountGet, kLocal, nullptr, &KestrixPortResultRxData::PacketCountGet)
KX_ROW(KestrixPortResultRxData_ByteCountGet, kLocal, nullptr, &KestrixPortResultRxData::ByteCountGet)
KX_ROW(KestrixPortResultRxData_ByteCountWithCRCGet, kLocal, nullptr, &KestrixPortResultRxData::ByteCountWithCRCGet)
KX_ROW(KestrixPortResultRxData_FramesizeMinimumGet, kLocal, nullptr, &KestrixPortResultRxData::FramesizeMinimumGet)
KX_ROW(KestrixPortResultRxData_FramesizeMaximumGet, kLocal, nullptr, &KestrixPortResultRxData::FramesizeMaximumGet)
KX_ROW(KestrixPortResultRxData_IntervalDurationGet, kLocal, nullptr, &KestrixPortResultRxData::IntervalDurationGet)

// Snapshot
KX_ROW(KestrixPortResultSnapshot_RefreshTimestampGet, kLocal, nullptr, &KestrixPortResultSnapshot::RefreshTimestampGet)
KX_ROW(KestrixPortResultSnapshot_IntervalDurationGet, kLocal, nullptr, &KestrixPortResultSnapshot::IntervalDurationGet)
KX_ROW(KestrixPortResultSnapshot_TimestampGet, kLocal, nullptr, &KestrixPortResultSnapshot::TimestampGet)
KX_ROW(KestrixPortResultSnapshot_RxAllGet, kLocal, nullptr, &KestrixPortResultSnapshot::RxAllGet)
KX_ROW(KestrixPortResultSnapshot_RxBroadcastGet, kLocal, nullptr, &KestrixPortResultSnapshot::RxBroadcastGet)
KX_ROW(KestrixPortResultSnapshot_RxUnicastGet, kLocal, nullptr, &KestrixPortResultSnapshot::RxUnicastGet)
KX_ROW(KestrixPortResultSnapshot_Clear, kLocal, nullptr, &KestrixPortResultSnapshot::Clear)

// History sample
KX_ROW(KestrixPortResultData_IntervalDurationGet, kLocal, nullptr, &KestrixPortResultData::IntervalDurationGet)
KX_ROW(KestrixPortResultData_TimestampGet, kLocal, nullptr, &KestrixPortResultData::TimestampGet)
KX_ROW(KestrixPortResultData_RxAllGet, kLocal, nullptr, &KestrixPortResultData::RxAllGet)
KX_ROW(KestrixPortResultData_RxBroadcastGet, kLocal, nullptr, &KestrixPortResultData::RxBroadcastGet)
KX_ROW(KestrixPortResultData_RxUnicastGet, kLocal, nullptr, &KestrixPortResultData::RxUnicastGet)

// History
KX_ROW(KestrixPortResultHistory_RefreshTimestampGet, kLocal, nullptr, As<History, &History::RefreshTimestampGet>)
KX_ROW(KestrixPortResultHistory_IntervalLengthGet, kLocal, nullptr, As<History, &History::IntervalLengthGet>)
KX_ROW(KestrixPortResultHistory_CumulativeLengthGet, kLocal, nullptr, As<History, &History::CumulativeLengthGet>)
KX_ROW(KestrixPortResultHistory_IntervalLatestGet, kLocal, nullptr, As<History, &History::IntervalLatestGet>)
KX_ROW(KestrixPortResultHistory_CumulativeLatestGet, kLocal, nullptr, As<History, &History::CumulativeLatestGet>)
KX_ROW(KestrixPortResultHistory_IntervalGetByTime, kLocal, nullptr,
       [](This<const KestrixPortResultHistory> h, StdInt64 t) { return h.p->IntervalGetByTime(t.value); })
KX_ROW(KestrixPortResultHistory_CumulativeGetByTime, kLocal, nullptr,
       [](This<const KestrixPortResultHistory> h, StdInt64 t) { return h.p->CumulativeGetByTime(t.value); })
KX_ROW(KestrixPortResultHistory_IntervalGetByIndex, kLocal, nullptr, As<History, &History::IntervalGetByIndex>)
KX_ROW(KestrixPortResultHistory_CumulativeGetByIndex, kLocal, nullptr, As<History, &History::CumulativeGetByIndex>)
KX_ROW(KestrixPortResultHistory_SamplingIntervalDurationGet, kWait, nullptr,
       &KestrixPortResultHistory::SamplingIntervalDurationGet)
KX_ROW(KestrixPortResultHistory_SamplingBufferLengthGet, kWait, nullptr,
       &KestrixPortResultHistory::SamplingBufferLengthGet)
KX_ROW(KestrixPortResultHistory_SamplingIntervalDurationSet, kWait, nullptr,
       &KestrixPortResultHistory::SamplingIntervalDurationSet)
KX_ROW(KestrixPortResultHistory_SamplingBufferLengthSet, kWait, nullptr,
       &KestrixPortResultHistory::SamplingBufferLengthSet)
KX_ROW(KestrixPortResultHistory_IntervalGet, kLocal | kTuple, nullptr, As<History, &History::IntervalGet>)
KX_ROW(KestrixPortResultHistory_CumulativeGet, kLocal | kTuple, nullptr, As<History, &History::CumulativeGet>)
KX_ROW(KestrixPortResultHistory_Clear, kLocal, nullptr, &KestrixPortResultHistory::Clear)
