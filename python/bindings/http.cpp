// api/http: HTTP clients and servers, the HTTP request-page schedule, their
// list types and the conversions of the HTTP enumerations.
#include <string>
#include <vector>

#include "api/http/HTTPClient.h"
#include "api/http/HTTPEnumerations.h"
#include "api/http/HTTPScheduleRequestPage.h"
#include "api/http/HTTPServer.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;

// Registers the Python bindings of the HTTP client and server, the client's page-request schedule,
// list types over vectors of their pointers, and free functions that turn HTTP enumerations into
// text and back. Most of the file is docstring text: macros and constants assemble each docstring
// from adjacent string literals, naming the "HTTP.Client." command a row sends and the errors it
// raises. HTTPClient is bound with both SchedulableObject and GroupSchedulableObject as bases.
// This matches its two start types: Direct starts with a schedule group, and Scheduled starts
// through its own HTTPScheduleRequestPage.
KX_CLASS(HTTPServer, API::HTTPServer, API::AbstractObject)
KX_CLASS(HTTPClient, API::HTTPClient, API::SchedulableObject, API::GroupSchedulableObject)
KX_CLASS(HTTPScheduleRequestPage, API::HTTPScheduleRequestPage, API::Schedule)

namespace {
// The errors of a row that waits for the traffic server's reply.
#define KX_HTTP_UNREACHABLE ":raises KestrixServerUnreachable: when the connection to the server has ended\n"
// Like every #define here, this ignores the unnamed namespace and stays defined to the end of the
// translation unit. KX_HTTP_SET_RAISES puts the ConfigError line before the KX_HTTP_UNREACHABLE
// line. Docs with no value for the server to refuse, such as RequestStartTypeSet and
// HttpMethodGet, append only the latter.
#define KX_HTTP_SET_RAISES ":raises ConfigError: when the server refuses the value\n" KX_HTTP_UNREACHABLE
// A setter's docstring: what it sets, the command it sends, one parameter.
#define KX_HTTP_SETTER_DOC(Text, Command, Param, ParamText, Type, Example)                               \
    "\n\n" Text " Sends \"HTTP.Client." Command "\" and waits for the reply; the value is kept on the "   \
    "client only once the server accepted it." Example "\n\n:param " Param ": " ParamText "\n:type " Param \
    ": " Type "\n" KX_HTTP_SET_RAISES
// A getter answered from the client's copy of the setting.
#define KX_HTTP_CACHED_DOC(Text, RType) "\n\n" Text " Sends nothing.\n\n:rtype: " RType "\n"
// A getter that asks the server.
#define KX_HTTP_ASKED_DOC(Text, Command, RType)                                                \
    "\n\n" Text " (\"HTTP.Client." Command "\", waiting for the reply).\n\n:rtype: " RType "\n" \
        KX_HTTP_UNREACHABLE

// Written out rather than built with KX_HTTP_SETTER_DOC, whose fixed text names one command and a
// ConfigError. This setter sends nothing for Direct, sends "HTTP.Client.CreatePageRequestSchedule"
// for Scheduled only when no schedule exists yet, and documents only KX_HTTP_UNREACHABLE. Setting
// Scheduled twice therefore creates one schedule, the one ScheduleGet()[0] returns in the example.
constexpr const char kStartTypeSetDoc[] =
    "\n\nSets how the client's request starts. HTTPClient_RequestStartType_Direct (0, the default): when a "
    "schedule group that lists the client starts. HTTPClient_RequestStartType_Scheduled (1): by the client's "
    "page-request schedule (an HTTPScheduleRequestPage in ScheduleGet), which this call creates on the server "
    "(\"HTTP.Client.CreatePageRequestSchedule\", waiting for the reply) when the client has none yet; the "
    "schedule stays until it is removed. Sends nothing for Direct."
    "\n\nExample::\n\n    client.RequestStartTypeSet(kestrix.HTTPClient_RequestStartType_Scheduled)\n"
    "    client.ScheduleGet()[0].Start()  # the page-request schedule\n\n"
    ":param type: HTTPClient_RequestStartType_Direct or HTTPClient_RequestStartType_Scheduled\n:type type: int\n"
    KX_HTTP_UNREACHABLE;
// KX_HTTP_SETTER_DOC expansion: the Command "SetRequestSize" lands after "HTTP.Client." to read
// "HTTP.Client.SetRequestSize". Param "size" fills both ":param size:" and ":type size:", and
// KX_HTTP_SET_RAISES closes the text. The Example argument starts with its own blank line, so
// passing "" (as the restart, history and capture docs do) leaves no gap. The example's 10 * 1000
// * 1000 is 10,000,000 bytes, the 10 MB shown.
constexpr const char kRequestSizeSetDoc[] = KX_HTTP_SETTER_DOC(
    "Makes the request a size request: the page is this many bytes of payload. Size and duration share one "
    "setting: this replaces a duration, and RequestDurationGet then reads 0.",
    "SetRequestSize", "size", "bytes, 0 or more", "int",
    "\n\nExample::\n\n    client.RequestSizeSet(10 * 1000 * 1000)  # 10 MB\n    client.HttpMethodSet(\"GET\")");
// The 5 s example, 5 * 1000 * 1000 * 1000 = 5,000,000,000 ns, exceeds the roughly 2.1e9 range of a
// 32-bit int. The setter is registered with void(Int64), as are the size, rate and initial-wait
// setters.
constexpr const char kRequestDurationSetDoc[] = KX_HTTP_SETTER_DOC(
    "Makes the request a duration request: the page flows for this long. Size and duration share one setting: "
    "this replaces a size, and RequestSizeGet then reads 0.",
    "SetRequestDuration", "duration", "nanoseconds, 0 or more", "int",
    "\n\nExample::\n\n    client.RequestDurationSet(5 * 1000 * 1000 * 1000)  # 5 s\n"
    "    client.RequestRateLimitSet(1250000)  # 10 Mbit/s");
// 1,250,000 bytes per second times 8 bits is 10,000,000 bit/s, the 10 Mbit/s in the example. Here
// 0 is documented as no limit, not as a zero rate.
constexpr const char kRequestRateLimitSetDoc[] = KX_HTTP_SETTER_DOC(
    "Limits the rate at which the request's payload flows.", "SetRateLimit", "rate",
    "bytes per second; 0 for no limit (the default)", "int",
    "\n\nExample::\n\n    client.RequestRateLimitSet(1250000)  # 10 Mbit/s\n    client.RequestSizeSet(1000000)");
// 1,000,000,000 ns is the example's 1 s. It is paired with the Scheduled start type because the
// wait counts from the client's start.
constexpr const char kInitialWaitSetDoc[] = KX_HTTP_SETTER_DOC(
    "Sets the wait between the client's start and its request.", "SetRequestInitialTimeToWait", "duration",
    "nanoseconds, 0 or more (0, the default: no wait)", "int",
    "\n\nExample::\n\n    client.RequestInitialTimeToWaitSet(1000000000)  # 1 s\n"
    "    client.RequestStartTypeSet(kestrix.HTTPClient_RequestStartType_Scheduled)");
// HttpMethodSet is registered with two signatures, void(API::HTTPRequestMethod) and
// void(TextNotNone), so the doc types the method as int or str. Both local failures happen before
// anything is sent: an unknown name gives ConfigError, and an unknown number gives RuntimeError.
// Under the any-case rule, "get" and "GET" name the same method.
constexpr const char kMethodSetDoc[] =
    "\n\nSets the request method. Sends \"HTTP.Client.SetMethod\" with the method's text and waits for the reply; "
    "the method is kept on the client once the server accepted it. GET (the default) fetches the page from the "
    "server, PUT sends it."
    "\n\nExample::\n\n    client.HttpMethodSet(kestrix.HTTPRequestMethod_Put)\n    client.HttpMethodSet(\"GET\")\n\n"
    ":param method: an HTTPRequestMethod_ constant, or its text (\"GET\", \"PUT\", ...; any case)\n"
    ":type method: int or str\n"
    ":raises ConfigError: for a text that names no method (nothing is sent), or when the server refuses it\n"
    ":raises RuntimeError: for a number that is no method (nothing is sent)\n" KX_HTTP_UNREACHABLE;
// In this file, kWait marks each row whose docstring says it may send and wait, and kLocal marks
// each row that sends nothing. HttpMethodGet is kWait even though it usually answers from the
// copy, because its first call may ask the server.
constexpr const char kMethodGetDoc[] =
    "\n\nReturns the request method, an HTTPRequestMethod_ constant. Answers from the client's copy; only when "
    "no method was set or read yet it sends \"HTTP.Client.GetMethod\" and waits for the reply.\n\n:rtype: int\n"
    KX_HTTP_UNREACHABLE;
// The example pairs the address with RemotePortSet(80); together they name the far end, the port
// that holds the HTTPServer.
constexpr const char kRemoteAddressSetDoc[] = KX_HTTP_SETTER_DOC(
    "Sets the address of the HTTP server the request goes to (an address of the port that holds the "
    "HTTPServer).",
    "SetRemoteAddress", "address", "an IPv4 or IPv6 address", "str",
    "\n\nExample::\n\n    client.RemoteAddressSet(\"10.0.0.2\")\n    client.RemotePortSet(80)");
// An empty copy is the marker for an unknown address, so a server that answers "" is asked again
// on every later call. RemotePortGet instead asks only until a port was set or answered once.
constexpr const char kRemoteAddressGetDoc[] =
    "\n\nReturns the address of the HTTP server. Answers from the client's copy; while that is empty it sends "
    "\"HTTP.Client.GetRemoteAddress\" and waits for the reply.\n\n:rtype: str\n" KX_HTTP_UNREACHABLE;
// Only the lower bound is checked on the client. LocalPortSet(0) raises "Invalid config: 0" with
// nothing sent, while 70000 is sent and only the server may refuse it. Because nothing is kept,
// LocalPortGet asks the server on every call.
constexpr const char kLocalPortSetDoc[] =
    "\n\nSets the client's local TCP port. Sends \"HTTP.Client.SetLocalPort\" and waits for the reply; nothing is "
    "kept on the client.\n\n:param port: TCP port, 1 to 65535\n:type port: int\n"
    ":raises ConfigError: for a port below 1 (\"Invalid config: N\", nothing is sent), or when the server "
    "refuses it\n" KX_HTTP_UNREACHABLE;
// Same local check as LocalPortSet, but an accepted port is kept, so a later RemotePortGet answers
// without sending.
constexpr const char kRemotePortSetDoc[] =
    "\n\nSets the TCP port of the HTTP server. Sends \"HTTP.Client.SetRemotePort\" and waits for the reply; the "
    "port is kept on the client once the server accepted it.\n\n:param port: TCP port, 1 to 65535\n"
    ":type port: int\n"
    ":raises ConfigError: for a port below 1 (\"Invalid config: N\", nothing is sent), or when the server "
    "refuses it\n" KX_HTTP_UNREACHABLE;
constexpr const char kRemotePortGetDoc[] =
    "\n\nReturns the TCP port of the HTTP server. Answers from the client's copy; until the port was set or the "
    "server answered once it sends \"HTTP.Client.GetRemotePort\" and waits for the reply.\n\n:rtype: int\n"
    KX_HTTP_UNREACHABLE;
// Not built with KX_HTTP_SETTER_DOC, whose text says the value is kept on the client; this doc
// claims no copy. The row is overloaded as void(bool) and void(), and the second form gives
// LatencyEnable() the True default the doc describes.
constexpr const char kLatencyEnableDoc[] =
    "\n\nSwitches the measurement of the session's latency on or off. Sends \"HTTP.Client.SetLatencyEnabled\" "
    "and waits for the reply. The latencies read as LatencyAverageGet and its kin of the session's results.\n\n"
    ":param enable: True (the default when omitted) or False\n:type enable: bool\n" KX_HTTP_SET_RAISES;
// The Example argument is empty, so the doc goes straight from the kept-on-client sentence to the
// parameter. RestartIsEnabled is kLocal and reads the copy this setter keeps, which is False until
// set.
constexpr const char kRestartEnableDoc[] = KX_HTTP_SETTER_DOC(
    "Whether the client sets up a new TCP connection and goes on when its connection fails.", "EnableTcpRestart",
    "enable", "True or False (False, the default)", "bool", "");
// Two round trips, the set and then the query, and the query's answer is what gets kept. If the
// server answers False after TcpPragueEnable(True), TcpPragueIsEnabled sends
// "HTTP.Client.IsPragueEnabled" again, as the next doc describes.
constexpr const char kPragueEnableDoc[] =
    "\n\nAsks for TCP Prague congestion control on the client's connection. Sends "
    "\"HTTP.Client.SetPragueEnabled\", then asks whether it is on (\"HTTP.Client.IsPragueEnabled\"), waiting for "
    "both replies, and keeps the server's answer.\n\n:param enable: True or False\n:type enable: bool\n"
    KX_HTTP_SET_RAISES;
constexpr const char kPragueIsEnabledDoc[] =
    "\n\nReturns whether TCP Prague is on: True when the server said so after TcpPragueEnable, else the server's "
    "answer to \"HTTP.Client.IsPragueEnabled\" (sent, waiting for the reply).\n\n:rtype: bool\n"
    KX_HTTP_UNREACHABLE;
// Unlike the other durations here, which allow 0, this interval is documented as 1 or more. Once
// set, HistorySamplingIntervalDurationGet answers from the copy.
constexpr const char kHistoryIntervalSetDoc[] = KX_HTTP_SETTER_DOC(
    "Sets the duration of one interval of the session's result history.", "SetHistoryIntervalDuration",
    "duration", "nanoseconds, 1 or more", "int", "");
constexpr const char kHistoryIntervalGetDoc[] =
    "\n\nReturns the duration of one interval of the session's result history, in nanoseconds. Answers from the "
    "client's copy; until it was set or the server answered once it sends "
    "\"HTTP.Client.GetHistoryIntervalDuration\" and waits for the reply.\n\n:rtype: int\n" KX_HTTP_UNREACHABLE;
constexpr const char kCaptureEnableDoc[] = KX_HTTP_SETTER_DOC(
    "Whether the server captures the HTTP data the client receives, for CaptureGet.", "SetCaptureEnabled",
    "enable", "True or False (False, the default)", "bool", "");
// Uses KX_EXAMPLE rather than inline example text, and points to ConvertHTTPRequestStatusToString,
// which a KX_ROW below registers. A status number the library cannot map raises RuntimeError
// instead of being returned. Since no call blocks for a state, a script polls RequestStatusGet
// until the status it needs appears.
constexpr const char kRequestStatusDoc[] =
    "\n\nReturns the state of the client's request, an HTTPRequestStatus_ constant "
    "(ConvertHTTPRequestStatusToString gives its text). Asks the server at every call "
    "(\"HTTP.Client.GetRequestStatus\", waiting for the reply); nothing waits for a state: a script asks again."
    KX_EXAMPLE("print(kestrix.ConvertHTTPRequestStatusToString(client.RequestStatusGet()))")
    "\n\n:rtype: int\n:raises RuntimeError: for a status code the library does not know\n" KX_HTTP_UNREACHABLE;
// There are three outcomes, keyed by how the request ended: a refused request gives the server's
// message, a technical failure gives the fixed text, and no failure gives "". A server without
// "HTTP.Client.RethrowException" raises UnsupportedFeature rather than returning "", so "" on its
// own means no failure.
constexpr const char kErrorMessageDoc[] =
    "\n\nReturns why the last request failed: the server's message for a refused request, \"No error message "
    "available.\" for a technical failure, \"\" when the request did not fail. Sends "
    "\"HTTP.Client.RethrowException\" and waits for the reply.\n\n:rtype: str\n"
    ":raises UnsupportedFeature: when the server lacks the command\n" KX_HTTP_UNREACHABLE;
}  // namespace

// KX_TYPED rows carry a C++ signature for their argument, such as void(Int64); KX_METHOD rows,
// like this one, carry none; KX_OVERLOADED rows carry several. RequestStartTypeGet answers only
// from the copy, so before any set it reads the Direct default the setter's doc names.
KX_METHOD(HTTPClient, RequestStartTypeSet, kWait, kStartTypeSetDoc)
KX_METHOD(HTTPClient, RequestStartTypeGet, kLocal,
          KX_HTTP_CACHED_DOC("Returns how the client's request starts: HTTPClient_RequestStartType_Direct or "
                             "HTTPClient_RequestStartType_Scheduled.",
                             "int"))

// Settings: each sends its command; the getters marked kLocal answer from
// the cache, the others may ask the server.
KX_TYPED(HTTPClient, RequestSizeSet, kWait, kRequestSizeSetDoc, void(Int64))
KX_METHOD(HTTPClient, RequestSizeGet, kLocal,
          KX_HTTP_CACHED_DOC("Returns the size of a size request in bytes; 0 for a duration request.", "int"))
KX_TYPED(HTTPClient, RequestDurationSet, kWait, kRequestDurationSetDoc, void(Int64))
KX_METHOD(HTTPClient, RequestDurationGet, kLocal,
          KX_HTTP_CACHED_DOC("Returns the duration of a duration request in nanoseconds; 0 for a size request.", "int"))
KX_TYPED(HTTPClient, RequestRateLimitSet, kWait, kRequestRateLimitSetDoc, void(Int64))
KX_METHOD(HTTPClient, RequestRateLimitGet, kLocal,
          KX_HTTP_CACHED_DOC("Returns the rate limit in bytes per second; 0 for no limit.", "int"))
KX_TYPED(HTTPClient, RequestInitialTimeToWaitSet, kWait, kInitialWaitSetDoc, void(Int64))
KX_METHOD(HTTPClient, RequestInitialTimeToWaitGet, kLocal,
          KX_HTTP_CACHED_DOC("Returns the wait between the start and the request, in nanoseconds.", "int"))
KX_OVERLOADED(HTTPClient, HttpMethodSet, kWait, kMethodSetDoc, void(API::HTTPRequestMethod), void(TextNotNone))
KX_METHOD(HTTPClient, HttpMethodGet, kWait, kMethodGetDoc)
KX_METHOD(HTTPClient, RemoteAddressSet, kWait, kRemoteAddressSetDoc)
KX_METHOD(HTTPClient, RemoteAddressGet, kWait, kRemoteAddressGetDoc)
KX_TYPED(HTTPClient, LocalPortSet, kWait, kLocalPortSetDoc, void(Int32))
KX_METHOD(HTTPClient, LocalPortGet, kWait,
          KX_HTTP_ASKED_DOC("Returns the client's local TCP port. Asks the server at every call", "GetLocalPort",
                            "int"))
KX_TYPED(HTTPClient, RemotePortSet, kWait, kRemotePortSetDoc, void(Int32))
KX_METHOD(HTTPClient, RemotePortGet, kWait, kRemotePortGetDoc)
KX_TYPED(HTTPClient, TypeOfServiceSet, kWait,
         KX_HTTP_SETTER_DOC("Sets the IP type-of-service byte of the client's packets.", "SetTypeOfService", "value",
                            "the byte, 0 to 255", "int", ""),
         void(Int32))
KX_METHOD(HTTPClient, TypeOfServiceGet, kLocal,
          KX_HTTP_CACHED_DOC("Returns the IP type-of-service byte of the client's packets.", "int"))
KX_OVERLOADED(HTTPClient, LatencyEnable, kWait, kLatencyEnableDoc, void(bool), void())
KX_METHOD(HTTPClient, RestartEnable, kWait, kRestartEnableDoc)
KX_METHOD(HTTPClient, RestartIsEnabled, kLocal,
          KX_HTTP_CACHED_DOC("Returns whether the client sets up a new connection when its connection fails.", "bool"))
KX_METHOD(HTTPClient, TcpPragueEnable, kWait, kPragueEnableDoc)
KX_METHOD(HTTPClient, TcpPragueIsEnabled, kWait, kPragueIsEnabledDoc)
KX_TYPED(HTTPClient, HistorySamplingIntervalDurationSet, kWait, kHistoryIntervalSetDoc, void(Int64))
KX_METHOD(HTTPClient, HistorySamplingIntervalDurationGet, kWait, kHistoryIntervalGetDoc)
KX_METHOD(HTTPClient, CaptureEnable, kWait, kCaptureEnableDoc)
KX_METHOD(HTTPClient, IsCaptureEnabled, kLocal,
          KX_HTTP_CACHED_DOC("Returns whether the server captures the HTTP data the client receives.", "bool"))

// Readings the server answers at every call (ServerClientIdGet: once).
KX_METHOD(HTTPClient, RequestStatusGet, kWait, kRequestStatusDoc)
KX_METHOD(HTTPClient, ErrorMessageGet, kWait, kErrorMessageDoc)
KX_METHOD(HTTPClient, ClientIdGet, kWait,
          KX_HTTP_ASKED_DOC("Returns the id the server gave the client. Asks the server at every call", "GetClientId",
                            "str"))
KX_METHOD(HTTPClient, ServerIdGet, kWait,
          KX_HTTP_ASKED_DOC("Returns the id of the HTTP server the client talks to. Asks the server at every call",
                            "GetServerId", "str"))
KX_METHOD(HTTPClient, ServerClientIdGet, kWait,
          KX_HTTP_ASKED_DOC("Returns the id under which the HTTP server knows this client (the key of its "
                            "session information). Asks once, then answers from the client's copy",
                            "GetServerClientId", "str"))

namespace {
using HTTPServerVector = std::vector<API::HTTPServer*>;
using HTTPClientVector = std::vector<API::HTTPClient*>;
}  // namespace

// HTTPServerList and HTTPClientList wrap vectors of raw pointers. Each KX_ROW below binds a free
// function of API by its address, as kLocal, with nullptr in the docstring place. Most come in
// Convert/Parse pairs; for example, ConvertHTTPRequestStatusToString turns RequestStatusGet's
// number into its text.
KX_VECTOR(HTTPServerList, HTTPServerVector)
KX_VECTOR(HTTPClientList, HTTPClientVector)

KX_ROW(ConvertHTTPRequestMethodToString, kLocal, nullptr, &API::ConvertHTTPRequestMethodToString)
KX_ROW(ParseHTTPRequestMethodFromString, kLocal, nullptr, &API::ParseHTTPRequestMethodFromString)
KX_ROW(ConvertHTTPRequestStatusToString, kLocal, nullptr, &API::ConvertHTTPRequestStatusToString)
KX_ROW(ParseHTTPRequestStatusFromString, kLocal, nullptr, &API::ParseHTTPRequestStatusFromString)
KX_ROW(ConvertHTTPRequestTypeToString, kLocal, nullptr, &API::ConvertHTTPRequestTypeToString)
KX_ROW(ParseHTTPRequestTypeFromString, kLocal, nullptr, &API::ParseHTTPRequestTypeFromString)
KX_ROW(ConvertRequestStartTypeToString, kLocal, nullptr, &API::ConvertRequestStartTypeToString)
KX_ROW(ParseRequestStartType, kLocal, nullptr, &API::ParseRequestStartType)
KX_ROW(ConvertHTTPMultiClientStatusToString, kLocal, nullptr, &API::ConvertHTTPMultiClientStatusToString)
// The TCP congestion-avoidance algorithm of an HTTP connection.
KX_ROW(ConvertTCPCongestionAvoidanceAlgorithmToString, kLocal, nullptr,
       &API::ConvertTCPCongestionAvoidanceAlgorithmToString)
KX_ROW(ParseTCPCongestionAvoidanceAlgorithmFromString, kLocal, nullptr,
       &API::ParseTCPCongestionAvoidanceAlgorithmFromString)
