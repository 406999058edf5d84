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

// Four classes are declared with the base each names. The snapshot and the history take the
// refreshable-result base, and the session information and the samples take the plain object base.
// Every counter getter below is bound to the snapshot and to the sample classes.
KX_CLASS(HTTPSessionInfo, HTTPSessionInfo, API::AbstractObject)
KX_CLASS(HTTPResultSnapshot, HTTPResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(HTTPResultHistory, HTTPResultHistory, API::AbstractRefreshableResult)
KX_CLASS(HTTPResultData, HTTPResultData, API::AbstractObject)

namespace {
// This raises line ends only the docstrings of calls that talk to the server: the owner accessors,
// the status, the error message and the session history. The getters that only read what was
// already fetched leave it out.
#define KX_HTTP_RESULT_UNREACHABLE ":raises KestrixServerUnreachable: when the connection to the server has ended\n"
// The accessors of a client (no argument) and of a server (the client's id).
#define KX_HTTP_OWNER_DOC(Text, Param, RType) "\n\n" Text "\n\n" Param ":rtype: " RType "\n" KX_HTTP_RESULT_UNREACHABLE
// Only the server docstrings use this parameter block. The client docstrings pass "" in its place,
// so their text goes straight from the description to the ":rtype:" line.
#define KX_HTTP_CLIENT_ID_PARAM                                                                          \
    ":param clientId: the id under which the server knows the client (the client's ServerClientIdGet)\n" \
    ":type clientId: str\n"
// The fragment starts with a space because it is glued directly after the first sentence of each
// info docstring. It comes before that docstring's example.
#define KX_HTTP_INFO_MADE                                                                                        \
    " The session information is made on first use (\"HTTP.SessionInfo.Create...\", then its request type, value " \
    "and method and its counters are read, waiting for each reply) and kept until HttpSessionInfoDestroy; later "  \
    "calls send nothing."
// With an empty Param, this expands to "\n\nReturns the session information ... later calls send
// nothing." followed by the example, then "\n\n:rtype: HTTPSessionInfo\n" and the unreachable
// raises line.
constexpr const char kClientInfoDoc[] = KX_HTTP_OWNER_DOC(
    "Returns the session information of the client's request: its request settings, status and counters."
    KX_HTTP_INFO_MADE KX_EXAMPLE("info = client.HttpSessionInfoGet()"), "", "HTTPSessionInfo");
// The server variant differs from the client one only in its sentence, its example and the
// clientId parameter block that sits before its rtype.
constexpr const char kServerInfoDoc[] = KX_HTTP_OWNER_DOC(
    "Returns the session information of the session this server ran for one client, as the server sees it."
    KX_HTTP_INFO_MADE KX_EXAMPLE("info = web.HttpSessionInfoGet(client.ServerClientIdGet())"),
    KX_HTTP_CLIENT_ID_PARAM, "HTTPSessionInfo");
// The destroy docstrings are written out rather than built with KX_HTTP_OWNER_DOC. They carry no
// rtype and no unreachable raises line, since the destroy message is not awaited.
constexpr const char kClientInfoDestroyDoc[] =
    "\n\nReleases the client's session information with its snapshot and history (\"HTTP.SessionInfo.Destroy\", "
    "not awaited); objects obtained from it raise ReferenceError afterwards. Nothing without one.\n";
// This is the same text as the client variant plus the clientId block after a blank line. It has
// no rtype because the call returns nothing.
constexpr const char kServerInfoDestroyDoc[] =
    "\n\nReleases the session information of one client with its snapshot and history (\"HTTP.SessionInfo.Destroy\", "
    "not awaited); objects obtained from it raise ReferenceError afterwards. Nothing without one.\n\n"
    KX_HTTP_CLIENT_ID_PARAM;
// This docstring describes the client's ResultGet as a shortcut through the session information.
// It therefore shares that object's rule that the snapshot is made once and only refreshed
// afterwards.
constexpr const char kClientResultDoc[] = KX_HTTP_OWNER_DOC(
    "Returns the cumulative counters of the client's session: HttpSessionInfoGet().ResultGet(). Refresh it (or "
    "pass it to Kestrix.ResultsRefresh) to read newer counters." KX_EXAMPLE("snapshot = client.ResultGet()"),
    "", "HTTPResultSnapshot");
// The server's snapshot accessor takes the client id like every other server accessor. The example
// obtains that id from the client itself.
constexpr const char kServerResultDoc[] = KX_HTTP_OWNER_DOC(
    "Returns the cumulative counters of the session this server ran for one client: "
    "HttpSessionInfoGet(clientId).ResultGet()." KX_EXAMPLE("snapshot = web.ResultGet(client.ServerClientIdGet())"),
    KX_HTTP_CLIENT_ID_PARAM, "HTTPResultSnapshot");
// The history is described as made on first use and kept. A second call hands back the same kept
// history and fetches nothing.
constexpr const char kClientHistoryDoc[] = KX_HTTP_OWNER_DOC(
    "Returns the interval history of the client's session: HttpSessionInfoGet().ResultHistoryGet(); made on first "
    "use (which fetches it once) and kept." KX_EXAMPLE("history = client.ResultHistoryGet()"),
    "", "HTTPResultHistory");
// This is the server variant of the history accessor. The clientId block documents the one
// parameter, and the raises line covers the fetch made on first use.
constexpr const char kServerHistoryDoc[] = KX_HTTP_OWNER_DOC(
    "Returns the interval history of the session this server ran for one client: "
    "HttpSessionInfoGet(clientId).ResultHistoryGet()." KX_EXAMPLE("history = web.ResultHistoryGet(client_id)"),
    KX_HTTP_CLIENT_ID_PARAM, "HTTPResultHistory");

// A fact of the session read once, when the session information was made.
#define KX_HTTP_INFO_FACT(Text, RType) \
    "\n\n" Text " Read when the session information was made; sends nothing.\n\n:rtype: " RType "\n"
// This docstring is written out because it needs two raises lines, RuntimeError for an unknown
// status code and the unreachable line. Its binding is kWait, since a fresh status is asked at
// every call.
constexpr const char kInfoStatusDoc[] =
    "\n\nReturns the state of the session's request, an HTTPRequestStatus_ constant. Asked at every call: a "
    "client's session asks its client (\"HTTP.Client.GetRequestStatus\"), a server's session sends "
    "\"HTTP.SessionInfo.GetRequestStatus\"; both wait for the reply."
    KX_EXAMPLE("done = info.RequestStatusGet() == kestrix.HTTPRequestStatus_Finished")
    "\n\n:rtype: int\n:raises RuntimeError: for a status code the library does not know\n" KX_HTTP_RESULT_UNREACHABLE;
// The error text differs by role. For a server's session, an error state yields the fixed reset
// message, and any other state yields "". The binding is kWait because the state is asked of the
// server each time.
constexpr const char kInfoErrorDoc[] =
    "\n\nReturns why the session failed. A client's session: its client's ErrorMessageGet (asked of the server). A "
    "server's session: \"TCP connection was reset by peer\" for a session that ended in error, else \"\" (the "
    "session's state, asked of the server). Asked at every call.\n\n:rtype: str\n" KX_HTTP_RESULT_UNREACHABLE;
// This docstring has no unreachable raises line because the session information's ResultGet only
// hands back the snapshot made with it. That is why its binding below is kLocal rather than kWait.
constexpr const char kInfoResultDoc[] =
    "\n\nReturns the session's cumulative counters, made with the session information (which read them once). "
    "Sends nothing; Refresh or Kestrix.ResultsRefresh brings newer counters." KX_EXAMPLE(
        "snapshot = info.ResultGet()") "\n\n:rtype: HTTPResultSnapshot\n";
// The history docstring keeps the unreachable line because first use creates and fetches on the
// server. A failed creation leaves nothing kept, so the next call tries again.
constexpr const char kInfoHistoryDoc[] =
    "\n\nReturns the session's interval history, made on first use (which creates it on the server and fetches it "
    "once, waiting for the replies) and kept; a failed creation keeps nothing." KX_EXAMPLE(
        "history = info.ResultHistoryGet()") "\n\n:rtype: HTTPResultHistory\n" KX_HTTP_RESULT_UNREACHABLE;
}  // namespace

// The owners' accessors.
KX_METHOD(HTTPClient, HttpSessionInfoGet, kWait, kClientInfoDoc)
KX_METHOD(HTTPClient, HttpSessionInfoDestroy, kWait, kClientInfoDestroyDoc)
KX_METHOD(HTTPClient, ResultGet, kWait, kClientResultDoc)
KX_METHOD(HTTPClient, ResultHistoryGet, kWait, kClientHistoryDoc)
KX_METHOD(HTTPServer, HttpSessionInfoGet, kWait, kServerInfoDoc)
KX_METHOD(HTTPServer, HttpSessionInfoDestroy, kWait, kServerInfoDestroyDoc)
KX_METHOD(HTTPServer, ResultGet, kWait, kServerResultDoc)
KX_METHOD(HTTPServer, ResultHistoryGet, kWait, kServerHistoryDoc)

// Session information: the facts read at creation, the status asked anew.
KX_METHOD(HTTPSessionInfo, RoleGet, kLocal,
          KX_HTTP_INFO_FACT("Returns who sees the session: HTTPSessionInfo_Role_Client (0) for a client's session, "
                            "HTTPSessionInfo_Role_Server (1) for a server's.",
                            "int"))
KX_METHOD(HTTPSessionInfo, RequestTypeGet, kLocal,
          KX_HTTP_INFO_FACT("Returns the kind of request: HTTPRequestType_Size or HTTPRequestType_Duration.", "int"))
KX_METHOD(HTTPSessionInfo, RequestValueGet, kLocal,
          KX_HTTP_INFO_FACT(
              "Returns the request's value: bytes for a size request, nanoseconds for a duration request.", "int"))
KX_METHOD(HTTPSessionInfo, RequestDurationGet, kLocal,
          KX_HTTP_INFO_FACT("Returns the request's duration in nanoseconds for a duration request, else 0.", "int"))
KX_METHOD(HTTPSessionInfo, RequestSizeGet, kLocal,
          KX_HTTP_INFO_FACT("Returns the request's size in bytes for a size request, else 0.", "int"))
KX_METHOD(HTTPSessionInfo, RequestMethodGet, kLocal,
          KX_HTTP_INFO_FACT("Returns the request method, an HTTPRequestMethod_ constant.", "int"))
KX_METHOD(HTTPSessionInfo, RequestStatusGet, kWait, kInfoStatusDoc)
KX_METHOD(HTTPSessionInfo, ErrorMessageGet, kWait, kInfoErrorDoc)
KX_METHOD(HTTPSessionInfo, ServerClientIdGet, kLocal,
          KX_HTTP_INFO_FACT("Returns the client id a server's session was made for; \"\" for a client's session.",
                            "str"))
KX_METHOD(HTTPSessionInfo, ResultGet, kLocal, kInfoResultDoc)
KX_METHOD(HTTPSessionInfo, ResultHistoryGet, kWait, kInfoHistoryDoc)

// The counter getters' docstrings: each reads the counters of the last
// refresh and sends nothing.
namespace {
// The Counter argument is spliced into the DomainError message. For example, Counter
// "TimeLastSent" gives "The counter TimeLastSent is unavailable". Text must be a literal that ends
// a sentence, since " Reads the counters..." follows it directly.
#define KX_HTTP_COUNTER_DOC(Text, Counter, Code, RType)                                                         \
    "\n\n" Text " Reads the counters of the last refresh; sends nothing." KX_EXAMPLE(Code) "\n\n:rtype: " RType \
    "\n:raises DomainError: when the server did not report the counter (\"The counter " Counter " is "         \
    "unavailable\")\n"
// Latency docstrings document the fallback argument in place of a DomainError, because a missing
// value returns the fallback. This matches the single std::int64_t parameter that
// KX_HTTP_FALLBACK_ROW binds. Text ends without a period, since ", in nanoseconds." is appended to
// it.
#define KX_HTTP_LATENCY_DOC(Text, Code)                                                                       \
    "\n\n" Text ", in nanoseconds. Reads the counters of the last refresh; sends nothing." KX_EXAMPLE(Code) \
    "\n\n:param fallback: returned when the server did not report the value (latency measurement off)\n"   \
    ":type fallback: int\n:rtype: int\n"
// A rate docstring is a counter docstring whose rtype is fixed to DataRate, with the zero-byte
// sentence appended after Text. So a direction that moved nothing reads as 0 bytes over 0 ns.
#define KX_HTTP_RATE_DOC(Text, Counter, Code)                                                                      \
    KX_HTTP_COUNTER_DOC(Text " A direction without bytes reads 0 bytes over 0 ns.", Counter, Code, "DataRate")
// The constant names follow kHttpDoc_ plus the getter name without "Get". KX_HTTP_COUNTER_ROWS
// names them explicitly, and KX_HTTP_FALLBACK_ROW pastes them, so a renamed constant stops that
// expansion from compiling.
constexpr const char kHttpDoc_Timestamp[] = KX_HTTP_COUNTER_DOC(
    "Returns the server time of the counters, in nanoseconds since the epoch.", "TimeSnapshotCreated",
    "t = result.TimestampGet()", "int");
constexpr const char kHttpDoc_IntervalDuration[] = KX_HTTP_COUNTER_DOC(
    "Returns the duration the counters cover, in nanoseconds.", "IntervalDuration",
    "d = result.IntervalDurationGet()", "int");
// The four packet timestamps bound the rate window. The received and sent rates below divide by
// the span from first to last packet, except in an interval sample.
constexpr const char kHttpDoc_RxTimestampFirst[] = KX_HTTP_COUNTER_DOC(
    "Returns the server time of the first packet received, in nanoseconds since the epoch.", "TimeFirstReceived",
    "t = result.RxTimestampFirstGet()", "int");
constexpr const char kHttpDoc_RxTimestampLast[] = KX_HTTP_COUNTER_DOC(
    "Returns the server time of the last packet received, in nanoseconds since the epoch.", "TimeLastReceived",
    "t = result.RxTimestampLastGet()", "int");
constexpr const char kHttpDoc_TxTimestampFirst[] = KX_HTTP_COUNTER_DOC(
    "Returns the server time of the first packet sent, in nanoseconds since the epoch.", "TimeFirstSent",
    "t = result.TxTimestampFirstGet()", "int");
constexpr const char kHttpDoc_TxTimestampLast[] = KX_HTTP_COUNTER_DOC(
    "Returns the server time of the last packet sent, in nanoseconds since the epoch.", "TimeLastSent",
    "t = result.TxTimestampLastGet()", "int");
// The header and payload counts are separate counters. Each has its own DomainError text naming
// the counter that was not reported.
constexpr const char kHttpDoc_RxByteCountHeader[] = KX_HTTP_COUNTER_DOC(
    "Returns the number of HTTP header bytes received.", "RxHeaderBytes", "n = result.RxByteCountHeaderGet()", "int");
constexpr const char kHttpDoc_RxByteCountPayload[] = KX_HTTP_COUNTER_DOC(
    "Returns the number of HTTP payload bytes received.", "RxPayloadBytes", "n = result.RxByteCountPayloadGet()",
    "int");
constexpr const char kHttpDoc_RxByteCountTotal[] = KX_HTTP_COUNTER_DOC(
    "Returns the number of HTTP bytes received, header and payload together.", "RxHeaderBytes",
    "n = result.RxByteCountTotalGet()", "int");
constexpr const char kHttpDoc_TxByteCountHeader[] = KX_HTTP_COUNTER_DOC(
    "Returns the number of HTTP header bytes sent.", "TxHeaderBytes", "n = result.TxByteCountHeaderGet()", "int");
constexpr const char kHttpDoc_TxByteCountPayload[] = KX_HTTP_COUNTER_DOC(
    "Returns the number of HTTP payload bytes sent.", "TxPayloadBytes", "n = result.TxByteCountPayloadGet()", "int");
constexpr const char kHttpDoc_TxByteCountTotal[] = KX_HTTP_COUNTER_DOC(
    "Returns the number of HTTP bytes sent, header and payload together.", "TxHeaderBytes",
    "n = result.TxByteCountTotalGet()", "int");
// The rate is computed over the packet span for a snapshot and over the interval's duration for a
// sample. The example calls MbpsGet on the returned DataRate object.
constexpr const char kHttpDoc_RxByteCountRate[] = KX_HTTP_RATE_DOC(
    "Returns the rate of the bytes received: the total over the time from the first to the last packet received "
    "(over the interval's duration for an interval sample).",
    "RxHeaderBytes", "print(result.RxByteCountRateGet().MbpsGet())");
// This is the sent-direction counterpart of the received rate. It shares the same zero-byte rule
// through KX_HTTP_RATE_DOC.
constexpr const char kHttpDoc_TxByteCountRate[] = KX_HTTP_RATE_DOC(
    "Returns the rate of the bytes sent: the total over the time from the first to the last packet sent (over the "
    "interval's duration for an interval sample).",
    "TxHeaderBytes", "print(result.TxByteCountRateGet().MbpsGet())");
// The direction depends on role and method. A client GET reads the received bytes and a client PUT
// the sent bytes. A server GET reads the sent bytes and a server PUT the received bytes. Any other
// method raises RuntimeError, so this docstring is written out with two raises lines.
constexpr const char kHttpDoc_AverageDataSpeed[] =
    "\n\nReturns the rate of the direction the request's payload flows: for a client's session the bytes received "
    "of a GET and the bytes sent of a PUT, for a server's session the reverse. Reads the counters of the last "
    "refresh; sends nothing." KX_EXAMPLE("print(result.AverageDataSpeedGet().MbpsGet())")
    "\n\n:rtype: DataRate\n:raises DomainError: when the server did not report a counter the rate needs\n"
    ":raises RuntimeError: for a request method other than GET and PUT\n";
// The example passes -1 as the fallback. A caller can then tell a missing measurement from any
// real latency, which is never negative in nanoseconds.
constexpr const char kHttpDoc_LatencyAverage[] =
    KX_HTTP_LATENCY_DOC("Returns the session's average latency", "avg = result.LatencyAverageGet(-1)");
constexpr const char kHttpDoc_LatencyMinimum[] =
    KX_HTTP_LATENCY_DOC("Returns the session's smallest latency", "low = result.LatencyMinimumGet(-1)");
constexpr const char kHttpDoc_LatencyMaximum[] =
    KX_HTTP_LATENCY_DOC("Returns the session's largest latency", "high = result.LatencyMaximumGet(-1)");
// Jitter is documented with the same fallback rule as the three latency getters.
// KX_HTTP_COUNTER_ROWS binds it through KX_HTTP_FALLBACK_ROW with the name Jitter.
constexpr const char kHttpDoc_Jitter[] =
    KX_HTTP_LATENCY_DOC("Returns the jitter of the session's latency", "jitter = result.JitterGet(-1)");
}  // namespace

// A latency getter with its fallback, a required int64_t.
#define KX_HTTP_FALLBACK_ROW(Class, Name)                                                    \
    KX_INTERFACE_TYPED(Class, API::HTTPSessionCounters, Name##Get, kLocal, kHttpDoc_##Name, \
                       std::int64_t(Int64) const)

// The counter getters the snapshot and the samples share.
#define KX_HTTP_COUNTER_ROWS(Class)                                                 \
    KX_INHERITED(Class, TimestampGet, kLocal, kHttpDoc_Timestamp)                   \
    KX_INHERITED(Class, IntervalDurationGet, kLocal, kHttpDoc_IntervalDuration)     \
    KX_INHERITED(Class, RxTimestampFirstGet, kLocal, kHttpDoc_RxTimestampFirst)     \
    KX_INHERITED(Class, RxTimestampLastGet, kLocal, kHttpDoc_RxTimestampLast)       \
    KX_INHERITED(Class, TxTimestampFirstGet, kLocal, kHttpDoc_TxTimestampFirst)     \
    KX_INHERITED(Class, TxTimestampLastGet, kLocal, kHttpDoc_TxTimestampLast)       \
    KX_INHERITED(Class, RxByteCountHeaderGet, kLocal, kHttpDoc_RxByteCountHeader)   \
    KX_INHERITED(Class, RxByteCountPayloadGet, kLocal, kHttpDoc_RxByteCountPayload) \
    KX_INHERITED(Class, RxByteCountTotalGet, kLocal, kHttpDoc_RxByteCountTotal)     \
    KX_INHERITED(Class, TxByteCountHeaderGet, kLocal, kHttpDoc_TxByteCountHeader)   \
    KX_INHERITED(Class, TxByteCountPayloadGet, kLocal, kHttpDoc_TxByteCountPayload) \
    KX_INHERITED(Class, TxByteCountTotalGet, kLocal, kHttpDoc_TxByteCountTotal)     \
    KX_INHERITED(Class, RxByteCountRateGet, kLocal, kHttpDoc_RxByteCountRate)       \
    KX_INHERITED(Class, TxByteCountRateGet, kLocal, kHttpDoc_TxByteCountRate)       \
    KX_INHERITED(Class, AverageDataSpeedGet, kLocal, kHttpDoc_AverageDataSpeed)     \
    KX_HTTP_FALLBACK_ROW(Class, LatencyAverage)                                     \
    KX_HTTP_FALLBACK_ROW(Class, LatencyMinimum)                                     \
    KX_HTTP_FALLBACK_ROW(Class, LatencyMaximum)                                     \
    KX_HTTP_FALLBACK_ROW(Class, Jitter)

// Snapshot
KX_HTTP_COUNTER_ROWS(HTTPResultSnapshot)
KX_METHOD(HTTPResultSnapshot, RefreshTimestampGet, kLocal,
          KX_DOC(KX_RESULT_REFRESH_TEXT KX_EXAMPLE("t = snapshot.RefreshTimestampGet()"), "int"))

// History sample
KX_HTTP_COUNTER_ROWS(HTTPResultData)

// History
KX_RESULT_HISTORY_ROWS(HTTPResultHistory, HTTPResultData, KX_NO_EXAMPLE, StdSizeT)

// The samples as a list object; the history's IntervalGet and CumulativeGet
// hand out tuples.
namespace {
using HTTPResultDataVector = std::vector<HTTPResultData*>;
}  // namespace

// This binds a list type over a vector of sample pointers. The samples stay owned by their
// history, so an element handle raises ReferenceError once the history is cleared or a new
// sampling interval releases it.
KX_VECTOR(HTTPResultDataList, HTTPResultDataVector)
