// api/tcp/results: the TCP connection beneath an HTTP session, its
// snapshot, its history and the history's samples with their list type,
// and the HTTP session information's accessor. Every object handed out is
// borrowed: the HTTP session information owns its TCP session
// information, which owns its snapshot and history, the history its
// samples. A handle whose object was released (after the HTTP session
// information went, a history's Clear or a new sampling interval) raises
// ReferenceError.
#include <vector>

#include "api/http/HTTPEnumerations.h"
#include "api/http/results/HTTPSessionInfo.h"
#include "api/tcp/TCPConnectionState.h"
#include "api/tcp/results/TCPResultData.h"
#include "api/tcp/results/TCPResultHistory.h"
#include "api/tcp/results/TCPResultSnapshot.h"
#include "api/tcp/results/TCPSessionInfo.h"
#include "python/runtime/ResultRows.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::TCPResultData;
using API::TCPResultHistory;
using API::TCPResultSnapshot;
using API::TCPSessionInfo;

// Each row names the Python class, then the C++ type, then the API classes it is listed with: the
// snapshot and history with AbstractRefreshableResult, the session information and each sample
// with AbstractObject. The snapshot and the sample both expand KX_TCP_COUNTER_ROWS, so a reading
// added there appears on both as a kLocal row that raises DomainError for an unavailable counter;
// only the snapshot adds RefreshTimestampGet. The session information's ConnectionStateGet is a
// separate kWait row whose docstring has it ask the server on every call.
KX_CLASS(TCPSessionInfo, TCPSessionInfo, API::AbstractObject)
KX_CLASS(TCPResultSnapshot, TCPResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(TCPResultHistory, TCPResultHistory, API::AbstractRefreshableResult)
KX_CLASS(TCPResultData, TCPResultData, API::AbstractObject)

KX_METHOD(HTTPSessionInfo, TcpSessionInfoGet, kWait,
          KX_DOC("Returns the TCP connection beneath the session; the first call creates it on the server and "
                 "reads its counters once.",
                 "TCPSessionInfo"))

KX_METHOD(TCPSessionInfo, ConnectionStateGet, kWait,
          KX_DOC("Returns the current state of the TCP connection, asked of the server on every call; compare "
                 "with the TCPConnectionState_ constants.",
                 "int"))
KX_METHOD(TCPSessionInfo, CongestionAvoidanceAlgorithmGet, kWait,
          KX_DOC("Returns the congestion-avoidance algorithm of the connection; compare with the "
                 "TCPCongestionAvoidanceAlgorithm_ constants.",
                 "int"))
KX_METHOD(TCPSessionInfo, MaximumSegmentSizeGet, kWait,
          KX_DOC("Returns the maximum segment size the connection may use when sending, in bytes.", "int"))
KX_METHOD(TCPSessionInfo, PragueIsEnabled, kWait,
          KX_DOC("Returns whether TCP Prague is or was in use; false when the fallback algorithm is used or "
                 "Prague was not enabled.",
                 "bool"))
KX_METHOD(TCPSessionInfo, ResultGet, kLocal,
          KX_DOC("Returns the cumulative counters of the connection.", "TCPResultSnapshot"))
KX_METHOD(TCPSessionInfo, ResultHistoryGet, kWait,
          KX_DOC("Returns the counters of the connection over time; the first call fetches them once.",
                 "TCPResultHistory"))

// One counter reading: its name and what it returns.
#define KX_TCP_READING(Class, Name, Text) \
    KX_INHERITED(Class, Name, kLocal, KX_RESULT_DOC(Text, "int", "DomainError: when the counter is unavailable"))

// The readings the snapshot and the samples share.
#define KX_TCP_COUNTER_ROWS(Class)                                                                                   \
    KX_TCP_READING(Class, ConnectionStateGet,                                                                        \
                   "Returns the state of the TCP connection; compare with the TCPConnectionState_ constants.")       \
    KX_TCP_READING(Class, TxSegmentCountTotalGet, "Returns the number of segments sent.")                           \
    KX_TCP_READING(Class, RxSegmentCountTotalGet, "Returns the number of segments received.")                       \
    KX_TCP_READING(Class, RxSegmentCountOutOfOrderGet, "Returns the number of segments received out of order.")     \
    KX_TCP_READING(Class, TxByteCountHeaderGet, "Returns the TCP header bytes sent.")                               \
    KX_TCP_READING(Class, TxByteCountPayloadGet, "Returns the TCP payload bytes sent.")                             \
    KX_TCP_READING(Class, TxByteCountTotalGet, "Returns the bytes sent: header plus payload bytes.")                \
    KX_TCP_READING(Class, RxByteCountHeaderGet, "Returns the TCP header bytes received.")                           \
    KX_TCP_READING(Class, RxByteCountPayloadGet, "Returns the TCP payload bytes received.")                         \
    KX_TCP_READING(Class, RxByteCountTotalGet, "Returns the bytes received: header plus payload bytes.")            \
    KX_TCP_READING(Class, ReceiverWindowCurrentGet,                                                                  \
                   "Returns the receiver window: the bytes the peer can currently take.")                           \
    KX_TCP_READING(Class, ReceiverWindowMinimumGet, "Returns the smallest receiver window seen, in bytes.")          \
    KX_TCP_READING(Class, ReceiverWindowMaximumGet, "Returns the largest receiver window seen, in bytes.")           \
    KX_TCP_READING(Class, CongestionWindowCurrentGet,                                                                \
                   "Returns the congestion window: the bytes that may be sent before a new acknowledgement.")       \
    KX_TCP_READING(Class, CongestionWindowMinimumGet, "Returns the smallest congestion window seen, in bytes.")      \
    KX_TCP_READING(Class, CongestionWindowMaximumGet, "Returns the largest congestion window seen, in bytes.")       \
    KX_TCP_READING(Class, RxLocalCongestionNotificationCountGet,                                                     \
                   "Returns the segments received with an explicit congestion notification, local count.")          \
    KX_TCP_READING(Class, RxRemoteCongestionNotificationCountGet,                                                    \
                   "Returns the segments received with an explicit congestion notification, remote count.")         \
    KX_TCP_READING(Class, FlightSizeCurrentGet, "Returns the bytes sent and not yet acknowledged.")                  \
    KX_TCP_READING(Class, FlightSizeMinimumGet, "Returns the smallest flight size seen, in bytes.")                  \
    KX_TCP_READING(Class, FlightSizeMaximumGet, "Returns the largest flight size seen, in bytes.")                   \
    KX_TCP_READING(Class, SlowStartThresholdCurrentGet,                                                              \
                   "Returns the slow-start threshold: the congestion window, in bytes, at which slow start gives "  \
                   "way to congestion avoidance.")                                                                   \
    KX_TCP_READING(Class, SlowStartThresholdMinimumGet, "Returns the smallest slow-start threshold seen, in bytes.") \
    KX_TCP_READING(Class, SlowStartThresholdMaximumGet, "Returns the largest slow-start threshold seen, in bytes.")  \
    KX_TCP_READING(Class, RoundTripTimeMinimumGet, "Returns the smallest round-trip time seen, in nanoseconds.")    \
    KX_TCP_READING(Class, RoundTripTimeMaximumGet, "Returns the largest round-trip time seen, in nanoseconds.")     \
    KX_TCP_READING(Class, RoundTripTimeCurrentGet, "Returns the current round-trip time, in nanoseconds.")          \
    KX_TCP_READING(Class, RoundTripTimeAverageGet, "Returns the average round-trip time, in nanoseconds.")          \
    KX_TCP_READING(Class, RetransmissionCountTotalGet,                                                               \
                   "Returns the retransmissions: fast ones plus those after a time-out.")                           \
    KX_TCP_READING(Class, RetransmissionCountFastGet, "Returns the fast retransmissions.")                          \
    KX_TCP_READING(Class, RetransmissionCountSlowGet, "Returns the retransmissions after a time-out.")              \
    KX_TCP_READING(Class, TimestampSynSentGet, "Returns when the SYN was sent, in nanoseconds since the epoch.")    \
    KX_TCP_READING(Class, TimestampSynReceivedGet,                                                                   \
                   "Returns when the SYN was received, in nanoseconds since the epoch.")                             \
    KX_TCP_READING(Class, TimestampEstablishedGet,                                                                   \
                   "Returns when the connection became established, in nanoseconds since the epoch.")               \
    KX_TCP_READING(Class, TimestampFinSentGet, "Returns when the FIN was sent, in nanoseconds since the epoch.")    \
    KX_TCP_READING(Class, TimestampFinReceivedGet,                                                                   \
                   "Returns when the FIN was received, in nanoseconds since the epoch.")                             \
    KX_TCP_READING(Class, NumberOfSynSentGet, "Returns the number of SYN segments sent.")                           \
    KX_TCP_READING(Class, NumberOfSynReceivedGet, "Returns the number of SYN segments received.")                   \
    KX_TCP_READING(Class, NumberOfFinSentGet, "Returns the number of FIN segments sent.")                           \
    KX_TCP_READING(Class, NumberOfFinReceivedGet, "Returns the number of FIN segments received.")                   \
    KX_TCP_READING(Class, TxTimestampLastGet,                                                                        \
                   "Returns when the last segment was sent, in nanoseconds since the epoch.")                       \
    KX_TCP_READING(Class, RxTimestampLastGet,                                                                        \
                   "Returns when the last segment was received, in nanoseconds since the epoch.")                   \
    KX_TCP_READING(Class, IntervalDurationGet,                                                                       \
                   "Returns the time between the creation of consecutive sets of counters, in nanoseconds.")        \
    KX_TCP_READING(Class, TimestampGet, "Returns when the server created the counters, in nanoseconds since the epoch.")

// Snapshot
KX_TCP_COUNTER_ROWS(TCPResultSnapshot)
KX_METHOD(TCPResultSnapshot, RefreshTimestampGet, kLocal, KX_DOC(KX_RESULT_REFRESH_TEXT, "int"))

// History sample
KX_TCP_COUNTER_ROWS(TCPResultData)

// History
KX_RESULT_HISTORY_ROWS(TCPResultHistory, TCPResultData, KX_NO_EXAMPLE, StdSizeT)

// The samples as a list object; the history's IntervalGet and CumulativeGet
// hand out tuples.
namespace {
using TCPResultDataVector = std::vector<TCPResultData*>;
}  // namespace

// A std::vector of raw pointers deletes nothing it points to, so the samples read from this list
// stay the history's, as borrowed as those in the tuples from IntervalGet and CumulativeGet. The
// list gains only the emptiness and size rows that follow.
KX_VECTOR(TCPResultDataList, TCPResultDataVector)
KX_VECTOR_EMPTY(TCPResultDataList, TCPResultDataVector)
KX_VECTOR_SIZE(TCPResultDataList, TCPResultDataVector)
