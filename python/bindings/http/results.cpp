// api/http/results: the session information of an HTTP session, its
// snapshot, its history and the history's samples with their list type,
// and the accessors of the HTTP client and server that reach them. Every
// object handed out is borrowed: the client or server owns its session
// informations, a session information its snapshot and history, the
// history its samples. A handle whose object was released (after
// HttpSessionInfoDestroy, a history's Clear or a new sampling interval,
// or the owner's removal) raises ReferenceError.
#include <vector>

#include "api/http/HTTPClient.h"
#include "api/http/HTTPEnumerations.h"
#include "api/http/HTTPServer.h"
#include "api/http/results/HTTPResultData.h"
#include "api/http/results/HTTPResultHistory.h"
#include "api/http/results/HTTPResultSnapshot.h"
#include "api/http/results/HTTPSessionInfo.h"
#include "python/runtime/ResultRows.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::HTTPResultData;
using API::HTTPResultHistory;
using API::HTTPResultSnapshot;
using API::HTTPSessionInfo;

KX_CLASS(HTTPSessionInfo, HTTPSessionInfo, API::AbstractObject)
KX_CLASS(HTTPResultSnapshot, HTTPResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(HTTPResultHistory, HTTPResultHistory, API::AbstractRefreshableResult)
KX_CLASS(HTTPResultData, HTTPResultData, API::AbstractObject)

// The owners' accessors.
KX_METHOD(HTTPClient, HttpSessionInfoGet, kWait, nullptr)
KX_METHOD(HTTPClient, HttpSessionInfoDestroy, kWait, nullptr)
KX_METHOD(HTTPClient, ResultGet, kWait, nullptr)
KX_METHOD(HTTPClient, ResultHistoryGet, kWait, nullptr)
KX_METHOD(HTTPServer, HttpSessionInfoGet, kWait, nullptr)
KX_METHOD(HTTPServer, HttpSessionInfoDestroy, kWait, nullptr)
KX_METHOD(HTTPServer, ResultGet, kWait, nullptr)
KX_METHOD(HTTPServer, ResultHistoryGet, kWait, nullptr)

// Session information: the facts read at creation, the status asked anew.
KX_METHOD(HTTPSessionInfo, RoleGet, kLocal, nullptr)
KX_METHOD(HTTPSessionInfo, RequestTypeGet, kLocal, nullptr)
KX_METHOD(HTTPSessionInfo, RequestValueGet, kLocal, nullptr)
KX_METHOD(HTTPSessionInfo, RequestDurationGet, kLocal, nullptr)
KX_METHOD(HTTPSessionInfo, RequestSizeGet, kLocal, nullptr)
KX_METHOD(HTTPSessionInfo, RequestMethodGet, kLocal, nullptr)
KX_METHOD(HTTPSessionInfo, RequestStatusGet, kWait, nullptr)
KX_METHOD(HTTPSessionInfo, ErrorMessageGet, kWait, nullptr)
KX_METHOD(HTTPSessionInfo, ServerClientIdGet, kLocal, nullptr)
KX_METHOD(HTTPSessionInfo, ResultGet, kLocal, nullptr)
KX_METHOD(HTTPSessionInfo, ResultHistoryGet, kWait, nullptr)

// A latency getter with its fallback, a required int64_t.
#define KX_HTTP_FALLBACK_ROW(Class, Name) \
    KX_INTERFACE_TYPED(Class, API::HTTPSessionCounters, Name, kLocal, nullptr, std::int64_t(Int64) const)

// The counter getters the snapshot and the samples share.
#define KX_HTTP_COUNTER_ROWS(Class)                                  \
    KX_INHERITED(Class, TimestampGet, kLocal, nullptr)               \
    KX_INHERITED(Class, IntervalDurationGet, kLocal, nullptr)        \
    KX_INHERITED(Class, RxTimestampFirstGet, kLocal, nullptr)        \
    KX_INHERITED(Class, RxTimestampLastGet, kLocal, nullptr)         \
    KX_INHERITED(Class, TxTimestampFirstGet, kLocal, nullptr)        \
    KX_INHERITED(Class, TxTimestampLastGet, kLocal, nullptr)         \
    KX_INHERITED(Class, RxByteCountHeaderGet, kLocal, nullptr)       \
    KX_INHERITED(Class, RxByteCountPayloadGet, kLocal, nullptr)      \
    KX_INHERITED(Class, RxByteCountTotalGet, kLocal, nullptr)        \
    KX_INHERITED(Class, TxByteCountHeaderGet, kLocal, nullptr)       \
    KX_INHERITED(Class, TxByteCountPayloadGet, kLocal, nullptr)      \
    KX_INHERITED(Class, TxByteCountTotalGet, kLocal, nullptr)        \
    KX_INHERITED(Class, RxByteCountRateGet, kLocal, nullptr)         \
    KX_INHERITED(Class, TxByteCountRateGet, kLocal, nullptr)         \
    KX_INHERITED(Class, AverageDataSpeedGet, kLocal, nullptr)        \
    KX_HTTP_FALLBACK_ROW(Class, LatencyAverageGet)          \
    KX_HTTP_FALLBACK_ROW(Class, LatencyMinimumGet)          \
    KX_HTTP_FALLBACK_ROW(Class, LatencyMaximumGet)          \
    KX_HTTP_FALLBACK_ROW(Class, JitterGet)

// Snapshot
KX_HTTP_COUNTER_ROWS(HTTPResultSnapshot)
KX_METHOD(HTTPResultSnapshot, RefreshTimestampGet, kLocal, nullptr)

// History sample
KX_HTTP_COUNTER_ROWS(HTTPResultData)

// History
KX_RESULT_HISTORY_ROWS(HTTPResultHistory, HTTPResultData, KX_NO_EXAMPLE, StdSizeT)

// The samples as a list object; the history's IntervalGet and CumulativeGet
// hand out tuples.
namespace {
using HTTPResultDataVector = std::vector<HTTPResultData*>;
}  // namespace

KX_VECTOR(HTTPResultDataList, HTTPResultDataVector)
