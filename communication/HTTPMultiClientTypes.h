// Wire types and commands of multi-session HTTP clients and servers: the
// counter ids of their aggregate counters, the counter map and history
// record their results travel in, the client's status codes and both
// command families. The server's results use the client's counter ids.
//
// Every command names the client or server by its remote id first;
// durations are ns, sizes bytes, rates bytes per second, booleans INT32
// 0 or 1, the HTTP method and the congestion avoidance algorithm texts.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "communication/CounterIds.h"
#include "communication/Records.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {
namespace HTTP {
namespace MultiClient {

// Counter ids of a multi-session client's or server's counter map. Time
// stamps are ns since the epoch, durations and round-trip times ns, byte
// counts bytes; the State_ counters are named after TCP connection states.
#define ORVANTA_HTTP_MULTI_COUNTER_IDS(ROW) \
    ROW(Timestamp, 100)                     \
    ROW(SnapshotInterval, 110)              \
    ROW(Finished, 120)                      \
    ROW(RxBytes, 200)                       \
    ROW(RxDuration, 210)                    \
    ROW(RxTimeFirst, 220)                   \
    ROW(RxTimeLast, 230)                    \
    ROW(TxBytes, 250)                       \
    ROW(TxDuration, 260)                    \
    ROW(TxTimeFirst, 270)                   \
    ROW(TxTimeLast, 280)                    \
    ROW(RxBytesTCP, 300)                    \
    ROW(RxSegmentsTCP, 310)                 \
    ROW(RxDurationTCP, 320)                 \
    ROW(RxTimeFirstTCP, 330)                \
    ROW(RxTimeLastTCP, 340)                 \
    ROW(TxBytesTCP, 350)                    \
    ROW(TxSegmentsTCP, 360)                 \
    ROW(TxDurationTCP, 370)                 \
    ROW(TxTimeFirstTCP, 380)                \
    ROW(TxTimeLastTCP, 390)                 \
    ROW(AverageRoundTripTime, 400)          \
    ROW(MinimumRoundTripTime, 410)          \
    ROW(MaximumRoundTripTime, 420)          \
    ROW(Retransmissions, 430)               \
    ROW(ConnectionAttemptsStarted, 510)     \
    ROW(ConnectionAttemptsSucceeded, 520)   \
    ROW(ConnectionAttemptsAborted, 530)     \
    ROW(ConnectionAttemptsRefused, 540)     \
    ROW(SessionsActive, 550)                \
    ROW(SessionsFinished, 560)              \
    ROW(SessionsAborted, 570)               \
    ROW(SessionsResetByPeer, 580)           \
    ROW(State_Closed, 600)                  \
    ROW(State_Listen, 601)                  \
    ROW(State_SynReceived, 602)             \
    ROW(State_SynSent, 603)                 \
    ROW(State_Established, 604)             \
    ROW(State_FinWait1, 605)                \
    ROW(State_FinWait2, 606)                \
    ROW(State_Closing, 607)                 \
    ROW(State_CloseWait, 608)               \
    ROW(State_LastAck, 609)                 \
    ROW(State_TimeWait, 610)                \
    ROW(ConnectionTableSize, 700)
ORVANTA_COUNTER_ID_ENUM(ORVANTA_HTTP_MULTI_COUNTER_IDS);

// The counter's name; "CounterId(<n>)" for a value without one.
ORVANTA_COUNTER_ID_STREAM(CounterIdFallback::Numbered("CounterId"));

// Aggregate counters in the order received; id and value lists of
// different length are refused when decoded.
using CounterMap = PairedFastMap<CounterId, long long>;
// One history reply: its time, then the interval and the cumulative
// samples. Each element is read on its own: a missing one keeps its
// default and a malformed map ends its list, keeping the maps before it.
using History = CounterHistory<CounterMap>;

// The status codes of "GetStatus".
enum class Status : std::int32_t { Configuration = 100, Scheduled = 110, Running = 120, Finished = 130, Stopped = 140 };

}  // namespace MultiClient

// The commands a multi-session client and server share: life, results and
// the TCP settings of their connections.
#define ORVANTA_HTTP_MULTI_SESSION_COMMANDS()                                                       \
    ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));                                          \
    ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));                                                  \
    ORVANTA_COMMAND(Start, void(RPC::RemoteId));                                                    \
    ORVANTA_COMMAND(Stop, void(RPC::RemoteId));                                                     \
    ORVANTA_COMMAND(GetCumulativeSnapshot, MultiClient::CounterMap(RPC::RemoteId));                 \
    ORVANTA_COMMAND(GetHistory, MultiClient::History(RPC::RemoteId));                               \
    ORVANTA_COMMAND(SetMaximumSegmentSize, void(RPC::RemoteId, std::int32_t));                      \
    ORVANTA_COMMAND(GetMaximumSegmentSize, std::int32_t(RPC::RemoteId));                            \
    ORVANTA_COMMAND(SetInitialWindowSize, void(RPC::RemoteId, std::int32_t));                       \
    ORVANTA_COMMAND(GetInitialWindowSize, std::int32_t(RPC::RemoteId));                             \
    ORVANTA_COMMAND(SetWindowScaleEnabled, void(RPC::RemoteId, bool));                              \
    ORVANTA_COMMAND(SetSlowStartThreshold, void(RPC::RemoteId, std::int32_t));                      \
    ORVANTA_COMMAND(GetSlowStartThreshold, std::int32_t(RPC::RemoteId));                            \
    ORVANTA_COMMAND(SetCongestionAvoidanceAlgorithm, void(RPC::RemoteId, std::string));             \
    ORVANTA_COMMAND(GetCongestionAvoidanceAlgorithm, std::string(RPC::RemoteId));                   \
    ORVANTA_COMMAND(SetPragueEnabled, void(RPC::RemoteId, bool));                                   \
    ORVANTA_COMMAND(IsPragueEnabled, bool(RPC::RemoteId));                                          \
    ORVANTA_COMMAND(SetSnapshotInterval, void(RPC::RemoteId, std::int64_t));                        \
    ORVANTA_COMMAND(GetSnapshotInterval, std::int64_t(RPC::RemoteId));                              \
    ORVANTA_COMMAND(SetSnapshotBufferLength, void(RPC::RemoteId, std::int64_t));                    \
    ORVANTA_COMMAND(GetSnapshotBufferLength, std::int64_t(RPC::RemoteId))

namespace MultiClient {
ORVANTA_HTTP_MULTI_SESSION_COMMANDS();
// Answers a Status code.
ORVANTA_COMMAND(GetStatus, std::int32_t(RPC::RemoteId));
ORVANTA_COMMAND(IsFinished, bool(RPC::RemoteId));
ORVANTA_COMMAND(SetTotalDuration, void(RPC::RemoteId, std::int64_t));
ORVANTA_COMMAND(SetTotalSize, void(RPC::RemoteId, std::int64_t));
ORVANTA_COMMAND(SetSessionDuration, void(RPC::RemoteId, std::int64_t));
ORVANTA_COMMAND(SetSessionSize, void(RPC::RemoteId, std::int64_t));
ORVANTA_COMMAND(SetSessionRateLimit, void(RPC::RemoteId, std::int64_t));
ORVANTA_COMMAND(SetInitialTimeToWait, void(RPC::RemoteId, std::int64_t));
ORVANTA_COMMAND(SetMaximumConcurrentRequests, void(RPC::RemoteId, std::int32_t));
ORVANTA_COMMAND(SetCumulativeConnectionLimit, void(RPC::RemoteId, std::int32_t));
ORVANTA_COMMAND(SetRemoteAddress, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(SetRemotePort, void(RPC::RemoteId, std::int32_t));
ORVANTA_COMMAND(SetTypeOfService, void(RPC::RemoteId, std::int32_t));
ORVANTA_COMMAND(SetFlowLabel, void(RPC::RemoteId, std::int32_t));
ORVANTA_COMMAND(SetMaximumConcurrentConnectionAttempts, void(RPC::RemoteId, std::int32_t));
ORVANTA_COMMAND(GetMaximumConcurrentConnectionAttempts, std::int32_t(RPC::RemoteId));
ORVANTA_COMMAND(SetReceiveWindowScale, void(RPC::RemoteId, std::int32_t));
ORVANTA_COMMAND(GetReceiveWindowScale, std::int32_t(RPC::RemoteId));
// The method's text ("GET", "PUT", ...).
ORVANTA_COMMAND(SetHTTPMethod, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(GetHTTPMethod, std::string(RPC::RemoteId));
// The first and the last local TCP port, in the order given.
ORVANTA_COMMAND(SetLocalPortRange, void(RPC::RemoteId, std::int32_t, std::int32_t));
ORVANTA_COMMAND(GetLocalPortRange, std::vector<std::int32_t>(RPC::RemoteId));
ORVANTA_COMMAND(IsWindowScaleEnabled, bool(RPC::RemoteId));
}  // namespace MultiClient

namespace MultiServer {
ORVANTA_HTTP_MULTI_SESSION_COMMANDS();
// The TCP port the server listens on.
ORVANTA_COMMAND(SetPort, void(RPC::RemoteId, std::int32_t));
ORVANTA_COMMAND(GetPort, std::int32_t(RPC::RemoteId));
// Non-zero: enabled.
ORVANTA_COMMAND(IsWindowScaleEnabled, std::int32_t(RPC::RemoteId));
// The shift count of the window scale option.
ORVANTA_COMMAND(SetWindowScaleFactor, void(RPC::RemoteId, std::int32_t));
ORVANTA_COMMAND(GetWindowScaleFactor, std::int32_t(RPC::RemoteId));
}  // namespace MultiServer

}  // namespace HTTP
}  // namespace Communication
}  // namespace Orvanta
