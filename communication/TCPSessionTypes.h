// Wire types and commands of TCP session results: the TCP connection
// beneath one HTTP session, its counter ids and its counter readings.
//
//   Result      LIST[INT64 time stamp, CounterMap], both required.
//   CounterMap  LIST[INT32 ids, INT64 values], ids and values paired by
//               position; unequal lengths fail the decoding, a repeated id
//               keeps its last value, an id without a row is kept as is.
//   History     LIST[INT64 time stamp, LIST of interval maps, LIST of
//               cumulative maps]; every position and both halves of every
//               map must be there (std::out_of_range otherwise).
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "communication/CounterCommands.h"
#include "communication/CounterIds.h"
#include "communication/Records.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {
namespace TCP {
namespace SessionInfo {

// Counter ids of a TCP session's counter map. Time stamps are ns since the
// epoch, round-trip times and durations ns, sizes and windows bytes.
#define ORVANTA_TCP_SESSION_COUNTER_IDS(ROW) \
    ROW(TimeSnapshotCreated, 100)            \
    ROW(TimeFirstSnapshotCreated, 110)       \
    ROW(TimeSnapshotRequested, 120)          \
    ROW(RxSegments, 130)                     \
    ROW(RxOutOfOrder, 140)                   \
    ROW(TxSegments, 150)                     \
    ROW(RxHeaderBytes, 160)                  \
    ROW(RxPayloadBytes, 170)                 \
    ROW(TxHeaderBytes, 180)                  \
    ROW(TxPayloadBytes, 190)                 \
    ROW(CurrentReceiverWindow, 200)          \
    ROW(MinimumReceiverWindow, 210)          \
    ROW(MaximumReceiverWindow, 220)          \
    ROW(CurrentCongestionWindow, 230)        \
    ROW(CurrentFlightSize, 232)              \
    ROW(MinimumCongestionWindow, 240)        \
    ROW(MinimumFlightSize, 242)              \
    ROW(MaximumCongestionWindow, 250)        \
    ROW(MaximumFlightSize, 252)              \
    ROW(CurrentSlowStartThreshold, 260)      \
    ROW(MinimumSlowStartThreshold, 270)      \
    ROW(MaximumSlowStartThreshold, 280)      \
    ROW(RxtFast, 290)                        \
    ROW(RxtExpired, 300)                     \
    ROW(CurrentRoundTripTime, 310)           \
    ROW(AverageRoundTripTime, 312)           \
    ROW(MinimumRoundTripTime, 320)           \
    ROW(MaximumRoundTripTime, 330)           \
    ROW(TimeLastReceived, 340)               \
    ROW(TimeLastSent, 350)                   \
    ROW(TimeSynReceived, 360)                \
    ROW(NumSynReceived, 362)                 \
    ROW(TimeSynSent, 370)                    \
    ROW(NumSynSent, 372)                     \
    ROW(TimeEstablished, 380)                \
    ROW(TimeFinReceived, 390)                \
    ROW(NumFinReceived, 392)                 \
    ROW(TimeFinSent, 400)                    \
    ROW(NumFinSent, 402)                     \
    ROW(ConnectionState, 410)                \
    ROW(IntervalDuration, 420)               \
    ROW(LocalCongestionNotifications, 430)   \
    ROW(RemoteCongestionNotifications, 440)
ORVANTA_COUNTER_ID_ENUM(ORVANTA_TCP_SESSION_COUNTER_IDS);

// The counter's name; "CounterId(<n>)" for a value without one.
ORVANTA_COUNTER_ID_STREAM(CounterIdFallback::Numbered("CounterId"));

// At most one value per id, ordered by id.
using CounterMap = std::map<CounterId, std::int64_t>;
// One snapshot: the server time it was asked for and the counters.
using Result = StrictCounterReading<CounterMap>;
// One history reply, decoded whole or not at all.
using History = StrictCounterHistory<CounterMap>;

// Argument: the HTTP session information's id.
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
// Answers a state number, 1 (CLOSED) to 11 (TIME_WAIT).
ORVANTA_COMMAND(GetConnectionState, std::int32_t(RPC::RemoteId));
ORVANTA_COMMAND(GetCongestionAvoidanceAlgorithm, std::string(RPC::RemoteId));
ORVANTA_COMMAND(GetMaximumSegmentSize, std::int32_t(RPC::RemoteId));
// Non-zero when TCP Prague is or was in use.
ORVANTA_COMMAND(IsPragueEnabled, std::int32_t(RPC::RemoteId));
ORVANTA_SESSION_RESULT_COMMANDS(Result, History);

}  // namespace SessionInfo
}  // namespace TCP
}  // namespace Communication
}  // namespace Orvanta
