// Wire types and commands of HTTP session results: the session
// information of one HTTP session (seen from its client or from the server
// for one client id), its counter ids and its counter readings.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "communication/CounterCommands.h"
#include "communication/CounterIds.h"
#include "communication/Records.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {
namespace HTTP {

// The request type codes of "SessionInfo.GetRequestType".
enum class RequestType : std::int32_t { Size = 1, Duration = 2 };

namespace SessionInfo {

// Counter ids of an HTTP session's counter map. Time stamps are ns since
// the epoch, durations and latencies ns, byte counts bytes.
#define ORVANTA_HTTP_SESSION_COUNTER_IDS(ROW) \
    ROW(TimeFirstSnapshotCreated, 100)        \
    ROW(IntervalDuration, 110)                \
    ROW(TimeSnapshotCreated, 120)             \
    ROW(TimeSnapshotRequested, 130)           \
    ROW(TimeFirstReceived, 140)               \
    ROW(TimeFirstSent, 150)                   \
    ROW(TimeLastReceived, 160)                \
    ROW(TimeLastSent, 170)                    \
    ROW(RxHeaderBytes, 180)                   \
    ROW(RxPayloadBytes, 190)                  \
    ROW(TxHeaderBytes, 200)                   \
    ROW(TxPayloadBytes, 210)                  \
    ROW(AverageLatency, 220)                  \
    ROW(MinimumLatency, 230)                  \
    ROW(MaximumLatency, 240)                  \
    ROW(Jitter, 250)                          \
    ROW(LatencySamples, 260)                  \
    ROW(SessionsStarted, 1000)                \
    ROW(SessionsFinished, 1010)               \
    ROW(SessionsErrored, 1020)
ORVANTA_COUNTER_ID_ENUM(ORVANTA_HTTP_SESSION_COUNTER_IDS);

// The counter's name; "CounterId(<n>)" for a value without one.
ORVANTA_COUNTER_ID_STREAM(CounterIdFallback::Numbered("CounterId"));

// A session's counters; id and value lists of different length are refused
// when decoded.
using CounterMap = PairedFastMap<CounterId, long long>;
// One snapshot: the server time it was asked for and the counters, both
// required.
using Result = StrictCounterReading<CounterMap>;
// One history reply: its time, then the interval and cumulative samples.
using History = CounterHistory<CounterMap>;

// Argument: the HTTP client's id.
ORVANTA_COMMAND(CreateClientInfo, RPC::RemoteId(RPC::RemoteId));
// Arguments: the HTTP server's id and the client id text.
ORVANTA_COMMAND(CreateServerInfoForClient, RPC::RemoteId(RPC::RemoteId, std::string));
ORVANTA_COMMAND(GetRequestType, std::int32_t(RPC::RemoteId));
ORVANTA_COMMAND(GetRequestValue, long long(RPC::RemoteId));
ORVANTA_COMMAND(GetMethod, std::string(RPC::RemoteId));
// Answers an HTTP::RequestStatus code.
ORVANTA_COMMAND(GetRequestStatus, std::int32_t(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
ORVANTA_SESSION_RESULT_COMMANDS(Result, History);

}  // namespace SessionInfo
}  // namespace HTTP
}  // namespace Communication
}  // namespace Orvanta
