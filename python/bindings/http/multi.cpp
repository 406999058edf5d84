// api/http/multi: multi-session HTTP clients and servers, their aggregate
// snapshot, history and samples, the port's lists of them and the list
// types. Every object handed out is borrowed: the port owns its clients
// and servers, each of them its snapshot and history, the history its
// samples. A handle whose object was released (a history's Clear, the
// owner's removal) raises ReferenceError.
#include <cstdint>
#include <string>
#include <vector>

#include "api/http/HTTPEnumerations.h"
#include "api/http/multi/HTTPMultiClient.h"
#include "api/http/multi/HTTPMultiResultData.h"
#include "api/http/multi/HTTPMultiResultHistory.h"
#include "api/http/multi/HTTPMultiResultSnapshot.h"
#include "api/http/multi/HTTPMultiServer.h"
#include "api/port/KestrixPort.h"
#include "python/runtime/ResultRows.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::HTTPMultiClient;
using API::HTTPMultiResultData;
using API::HTTPMultiServer;

// Registers the Python bindings of the multi-session HTTP client and server, the snapshot, history
// and sample result objects, their list types, and the KestrixPort rows that add, list and remove
// clients and servers. Macros build most rows: KX_MULTI_HELD_ROWS(Duration, Int64, ...) yields
// DurationSet taking Int64 and a kLocal DurationGet whose docstring ends with KX_MULTI_HELD.
// KX_MULTI_SHARED_ROWS and KX_MULTI_COUNTER_ROWS write one set of rows for each class passed. A
// client is added on the port and needs its remote address and port before Start. ResultGet and
// ResultHistoryGet then hand out objects whose counters come from their last refresh.
KX_CLASS(HTTPMultiClient, HTTPMultiClient, API::AbstractObject)
KX_CLASS(HTTPMultiServer, HTTPMultiServer, API::AbstractObject)
KX_CLASS(HTTPMultiResultSnapshot, API::HTTPMultiResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(HTTPMultiResultHistory, API::HTTPMultiResultHistory, API::AbstractRefreshableResult)
KX_CLASS(HTTPMultiResultData, HTTPMultiResultData, API::AbstractObject)

namespace {
using HTTPMultiClientVector = std::vector<HTTPMultiClient*>;
using HTTPMultiServerVector = std::vector<HTTPMultiServer*>;
using HTTPMultiDataVector = std::vector<HTTPMultiResultData*>;
}  // namespace

// The port's ProtocolHttpMultiClientGet and ProtocolHttpMultiServerGet return HTTPMultiClientList
// and HTTPMultiServerList, each a new list in the order the objects were added. A history's
// CumulativeGet and IntervalGet return HTTPMultiDataList, with samples in the order received. That
// order matches the GetByIndex rows, where 0 is the first received: with three cumulative samples
// held, CumulativeGetByIndex(2) is the sample CumulativeLatestGet returns. The server's shared
// range setters use KX_MULTI_CHECKED_RANGE_DOC and so document a ConfigError, while the client's
// use KX_MULTI_RANGE_DOC and document none.
KX_VECTOR(HTTPMultiClientList, HTTPMultiClientVector)
KX_VECTOR(HTTPMultiServerList, HTTPMultiServerVector)
KX_VECTOR(HTTPMultiDataList, HTTPMultiDataVector)

// The port's family.
KX_METHOD(KestrixPort, ProtocolHttpMultiClientAdd, kWait,
          "\n\nAdds a multi-session HTTP client to the port: sends \"HTTP.MultiClient.Create\" and waits for the "
          "server's reply. The port keeps it until it is removed or the port goes."
          KX_EXAMPLE("client = port.ProtocolHttpMultiClientAdd()") "\n\n:rtype: HTTPMultiClient\n"
          KX_RAISES_UNREACHABLE)
KX_METHOD(KestrixPort, ProtocolHttpMultiClientGet, kLocal,
          KX_DOC("Returns the port's multi-session HTTP clients in the order they were added, as a new list; sends "
                 "nothing." KX_EXAMPLE("clients = port.ProtocolHttpMultiClientGet()"),
                 "HTTPMultiClientList"))
KX_TYPED(KestrixPort, ProtocolHttpMultiClientRemove, kWait,
         "\n\nRemoves a multi-session HTTP client of this port: \"HTTP.MultiClient.Destroy\" is sent without "
         "waiting for the reply, and the object must not be used afterwards. An object of another port is ignored."
         KX_EXAMPLE("port.ProtocolHttpMultiClientRemove(client)")
         "\n\n:param client: the object to remove\n:type client: HTTPMultiClient\n",
         void(Removed<HTTPMultiClient>))
KX_METHOD(KestrixPort, ProtocolHttpMultiServerAdd, kWait,
          "\n\nAdds a multi-session HTTP server to the port: sends \"HTTP.MultiServer.Create\" and waits for the "
          "server's reply. The port keeps it until it is removed or the port goes."
          KX_EXAMPLE("server = port.ProtocolHttpMultiServerAdd()") "\n\n:rtype: HTTPMultiServer\n"
          KX_RAISES_UNREACHABLE)
KX_METHOD(KestrixPort, ProtocolHttpMultiServerGet, kLocal,
          KX_DOC("Returns the port's multi-session HTTP servers in the order they were added, as a new list; sends "
                 "nothing." KX_EXAMPLE("servers = port.ProtocolHttpMultiServerGet()"),
                 "HTTPMultiServerList"))
KX_TYPED(KestrixPort, ProtocolHttpMultiServerRemove, kWait,
         "\n\nRemoves a multi-session HTTP server of this port: \"HTTP.MultiServer.Destroy\" is sent without "
         "waiting for the reply, and the object must not be used afterwards. An object of another port is ignored."
         KX_EXAMPLE("port.ProtocolHttpMultiServerRemove(server)")
         "\n\n:param server: the object to remove\n:type server: HTTPMultiServer\n",
         void(Removed<HTTPMultiServer>))

// A setter's docstring: what it does, its example, its one parameter.
#define KX_MULTI_SET_DOC(Text, Code, Param, Meaning, Type) \
    "\n\n" Text KX_EXAMPLE(Code) "\n\n:param " Param ": " Meaning "\n:type " Param ": " Type "\n"
// The same with the error the server gives for a refused value.
#define KX_MULTI_SET_RAISES_DOC(Text, Code, Param, Meaning, Raises) \
    KX_MULTI_SET_DOC(Text, Code, Param, Meaning, "int") ":raises ConfigError: " Raises "\n"
// A getter's docstring with its example.
#define KX_MULTI_GET_DOC(Text, Code, RType) KX_DOC(Text KX_EXAMPLE(Code), RType)

#define KX_MULTI_ASKED " Asked of the server on every call."
#define KX_MULTI_FETCHED_ONCE " Asked of the server until a value is known, then answered from it."
#define KX_MULTI_HELD " Answered from the value last set; sends nothing."

// The flow of a client, and the serving of a server.
KX_METHOD(HTTPMultiClient, Start, kWait,
          "\n\nStarts the flow: the client keeps up to the maximum number of concurrent requests running "
          "towards the remote address and port until its duration, size or connection limit is reached."
          KX_EXAMPLE("client.Start()") "\n\n:raises ConfigError: when the configuration is incomplete (remote "
          "address or remote port not set)\n")
KX_METHOD(HTTPMultiClient, Stop, kWait,
          "\n\nStops the flow; its status becomes Stopped." KX_EXAMPLE("client.Stop()") "\n")
KX_METHOD(HTTPMultiClient, StatusGet, kWait,
          KX_MULTI_GET_DOC("Returns the status of the flow, an HTTPMultiClientStatus value." KX_MULTI_ASKED,
                           "status = client.StatusGet()", "int"))
KX_METHOD(HTTPMultiClient, FinishedGet, kWait,
          KX_MULTI_GET_DOC("Returns whether the flow has finished or was stopped." KX_MULTI_ASKED,
                           "finished = client.FinishedGet()", "bool"))
KX_METHOD(HTTPMultiServer, Start, kWait,
          "\n\nStarts serving on the listening port; the status becomes Started." KX_EXAMPLE("server.Start()") "\n")
KX_METHOD(HTTPMultiServer, Stop, kWait,
          "\n\nStops serving; the status becomes Stopped." KX_EXAMPLE("server.Stop()") "\n")

// The client's settings held once sent: the getters send nothing. What
// names the setting, Unit follows it in the getter's sentence, Code is the
// example's argument, Param and Meaning the setter's parameter.
#define KX_MULTI_HELD_ROWS(Name, Type, What, Unit, Code, Param, Meaning)                                          \
    KX_TYPED(HTTPMultiClient, Name##Set, kWait,                                                                    \
             KX_MULTI_SET_DOC("Sets " What ".", "client." #Name "Set(" Code ")", Param, Meaning, "int"), void(Type)) \
    KX_METHOD(HTTPMultiClient, Name##Get, kLocal,                                                                  \
              KX_MULTI_GET_DOC("Returns " What Unit "." KX_MULTI_HELD, Param " = client." #Name "Get()", "int"))

KX_MULTI_HELD_ROWS(Duration, Int64, "the total duration of the flow", ", in nanoseconds; 0 means no limit",
                   "10000000000", "duration", "nanoseconds; 0 means no limit")
KX_MULTI_HELD_ROWS(Size, Int64, "the total number of bytes of all requests", "; 0 means no limit", "100000000",
                   "size", "bytes; 0 means no limit")
KX_MULTI_HELD_ROWS(SessionDuration, Int64, "the duration of each request", ", in nanoseconds; 0 means no limit",
                   "1000000000", "duration", "nanoseconds; 0 means no limit")
KX_MULTI_HELD_ROWS(SessionSize, Int64, "the number of bytes of each request", "; 0 means no limit", "1000000", "size",
                   "bytes; 0 means no limit")
KX_MULTI_HELD_ROWS(SessionRateLimit, Int64, "the rate limit of each request",
                   ", in bytes per second; 0 means no limit", "125000", "rate", "bytes per second; 0 means no limit")
KX_MULTI_HELD_ROWS(InitialTimeToWait, Int64, "the time between the start and the first request", ", in nanoseconds",
                   "500000000", "duration", "nanoseconds")
KX_MULTI_HELD_ROWS(MaximumConcurrentRequests, Int32, "the number of requests kept running at once", "; 1 until set",
                   "10", "requests", "number of requests")
KX_MULTI_HELD_ROWS(CumulativeConnectionLimit, Int32, "the total number of connections the flow opens",
                   "; 0 means no limit", "1000", "connections", "number of connections; 0 means no limit")
KX_MULTI_HELD_ROWS(RemotePort, Int32, "the TCP port of the multi-session server", "; 0 until set", "80", "port",
                   "TCP port")
KX_MULTI_HELD_ROWS(FlowLabel, Int32, "the IPv6 flow label of the requests", "", "12345", "label", "flow label")
KX_TYPED(HTTPMultiClient, TypeOfServiceSet, kWait,
         KX_MULTI_SET_DOC("Sets the IPv4 type of service or IPv6 traffic class byte of the requests; only before "
                          "the port is started.",
                          "client.TypeOfServiceSet(32)", "tos", "0 to 255", "int"),
         void(Int32))
KX_METHOD(HTTPMultiClient, TypeOfServiceGet, kLocal,
          KX_MULTI_GET_DOC("Returns the IPv4 type of service or IPv6 traffic class byte of the requests."
                           KX_MULTI_HELD,
                           "tos = client.TypeOfServiceGet()", "int"))
KX_METHOD(HTTPMultiClient, RemoteAddressSet, kWait,
          KX_MULTI_SET_DOC("Sets the address of the multi-session server, sent as given.",
                           "client.RemoteAddressSet(\"10.0.0.10\")", "address", "IPv4 or IPv6 address", "str"))
KX_METHOD(HTTPMultiClient, RemoteAddressGet, kLocal,
          KX_MULTI_GET_DOC("Returns the address of the multi-session server; empty until set." KX_MULTI_HELD,
                           "address = client.RemoteAddressGet()", "str"))

// The client's settings asked of the server until known.
KX_TYPED(HTTPMultiClient, MaximumConcurrentConnectionAttemptsSet, kWait,
         KX_MULTI_SET_DOC("Sets the number of TCP connection attempts kept running at once.",
                          "client.MaximumConcurrentConnectionAttemptsSet(5)", "attempts", "number of attempts",
                          "int"),
         void(Int32))
KX_METHOD(HTTPMultiClient, MaximumConcurrentConnectionAttemptsGet, kWait,
          KX_MULTI_GET_DOC("Returns the number of TCP connection attempts kept running at once." KX_MULTI_FETCHED_ONCE,
                           "attempts = client.MaximumConcurrentConnectionAttemptsGet()", "int"))
KX_OVERLOADED(HTTPMultiClient, HttpMethodSet, kWait,
              KX_MULTI_SET_DOC("Sets the HTTP method of the requests, as an HTTPRequestMethod value or its name "
                               "in any case.",
                               "client.HttpMethodSet(HTTPRequestMethod_Put)", "method",
                               "HTTPRequestMethod value, or its name", "int or str"),
              void(API::HTTPRequestMethod), void(const std::string&))
KX_METHOD(HTTPMultiClient, HttpMethodGet, kWait,
          KX_MULTI_GET_DOC("Returns the HTTP method of the requests, an HTTPRequestMethod value."
                           KX_MULTI_FETCHED_ONCE,
                           "method = client.HttpMethodGet()", "int"))
KX_TYPED(HTTPMultiClient, LocalPortRangeSet, kWait,
         "\n\nSets the range of local TCP ports the requests use, sent in the order given."
         KX_EXAMPLE("client.LocalPortRangeSet(20000, 30000)")
         "\n\n:param first: first TCP port\n:type first: int\n:param last: last TCP port\n:type last: int\n",
         void(Int32, Int32))
KX_METHOD(HTTPMultiClient, LocalPortRangeGet, kWait,
          KX_MULTI_GET_DOC("Returns the first and the last local TCP port of the requests." KX_MULTI_FETCHED_ONCE,
                           "first, last = client.LocalPortRangeGet()", "IntegerList"))

// The server's own: its status is kept here, its listening port asked of
// the traffic server until known.
KX_METHOD(HTTPMultiServer, StatusGet, kLocal,
          KX_MULTI_GET_DOC("Returns the status, an HTTPMultiServerStatus value: Stopped until a start was accepted. "
                           "Sends nothing.",
                           "status = server.StatusGet()", "int"))
KX_TYPED(HTTPMultiServer, PortSet, kWait,
         KX_MULTI_SET_RAISES_DOC("Sets the TCP port the server listens on.", "server.PortSet(8080)", "port",
                                 "TCP port, 1 to 65535", "outside 1 to 65535"),
         void(Int32))
KX_METHOD(HTTPMultiServer, PortGet, kWait,
          KX_MULTI_GET_DOC("Returns the TCP port the server listens on." KX_MULTI_FETCHED_ONCE,
                           "port = server.PortGet()", "int"))

// What a client and a server share: their results, the TCP settings of
// their connections and the sampling of their history. Obj names the
// object in examples; Asked is how the client asks for the settings it
// does not hold (the server holds every one once known); Ranged writes a
// setter that documents a range, with the error when the object checks it.
#define KX_MULTI_RANGE_DOC(Text, Code, Param, Meaning) KX_MULTI_SET_DOC(Text, Code, Param, Meaning, "int")
#define KX_MULTI_CHECKED_RANGE_DOC(Text, Code, Param, Meaning) \
    KX_MULTI_SET_RAISES_DOC(Text, Code, Param, Meaning, "when out of range")
#define KX_MULTI_SHARED_ROWS(Class, Obj, Asked, Ranged)                                                              \
    KX_METHOD(Class, ResultGet, kWait,                                                                               \
              KX_MULTI_GET_DOC("Returns the cumulative counters; the first call reads them from the server, later "  \
                               "calls return the same snapshot without refreshing it.",                              \
                               "snapshot = " Obj ".ResultGet()", "HTTPMultiResultSnapshot"))                         \
    KX_METHOD(Class, ResultHistoryGet, kWait,                                                                        \
              KX_MULTI_GET_DOC("Returns the history of the counters; the first call fetches its samples, later "     \
                               "calls return the same history without refreshing it.",                               \
                               "history = " Obj ".ResultHistoryGet()", "HTTPMultiResultHistory"))                    \
    KX_TYPED(Class, MaximumSegmentSizeSet, kWait,                                                                    \
             Ranged("Sets the TCP maximum segment size.", Obj ".MaximumSegmentSizeSet(1460)", "size",                \
                    "bytes, 1 to 65535"),                                                                            \
             void(Int32))                                                                                            \
    KX_METHOD(Class, MaximumSegmentSizeGet, kWait,                                                                   \
              KX_MULTI_GET_DOC("Returns the TCP maximum segment size, in bytes." KX_MULTI_FETCHED_ONCE,             \
                               "size = " Obj ".MaximumSegmentSizeGet()", "int"))                                     \
    KX_TYPED(Class, ReceiveWindowInitialSizeSet, kWait,                                                              \
             Ranged("Sets the initial TCP receive window.", Obj ".ReceiveWindowInitialSizeSet(65535)", "size",       \
                    "bytes, 1 to 65535"),                                                                            \
             void(Int32))                                                                                            \
    KX_METHOD(Class, ReceiveWindowInitialSizeGet, kWait,                                                             \
              KX_MULTI_GET_DOC("Returns the initial TCP receive window, in bytes." Asked,                           \
                               "size = " Obj ".ReceiveWindowInitialSizeGet()", "int"))                               \
    KX_METHOD(Class, ReceiveWindowScalingEnable, kWait,                                                              \
              KX_MULTI_SET_DOC("Turns the TCP window scale option on or off.",                                       \
                               Obj ".ReceiveWindowScalingEnable(True)", "enable", "True for on", "bool"))            \
    KX_METHOD(Class, ReceiveWindowScalingIsEnabled, kWait,                                                           \
              KX_MULTI_GET_DOC("Returns whether the TCP window scale option is on." Asked,                          \
                               "enabled = " Obj ".ReceiveWindowScalingIsEnabled()", "bool"))                         \
    KX_TYPED(Class, ReceiveWindowScalingValueSet, kWait,                                                             \
             Ranged("Sets the shift count of the TCP window scale option.", Obj ".ReceiveWindowScalingValueSet(7)",  \
                    "scale", "0 to 8"),                                                                              \
             void(Int32))                                                                                            \
    KX_METHOD(Class, ReceiveWindowScalingValueGet, kWait,                                                            \
              KX_MULTI_GET_DOC("Returns the shift count of the TCP window scale option." KX_MULTI_FETCHED_ONCE,     \
                               "scale = " Obj ".ReceiveWindowScalingValueGet()", "int"))                             \
    KX_TYPED(Class, SlowStartThresholdSet, kWait,                                                                    \
             KX_MULTI_SET_RAISES_DOC("Sets the initial TCP slow-start threshold.",                                   \
                                     Obj ".SlowStartThresholdSet(65535)", "threshold", "bytes",                      \
                                     "for a value that is not positive"),                                            \
             void(Int32))                                                                                            \
    KX_METHOD(Class, SlowStartThresholdGet, kWait,                                                                   \
              KX_MULTI_GET_DOC("Returns the initial TCP slow-start threshold, in bytes." Asked,                     \
                               "threshold = " Obj ".SlowStartThresholdGet()", "int"))                                \
    KX_METHOD(Class, TcpCongestionAvoidanceAlgorithmSet, kWait,                                                      \
              KX_MULTI_SET_DOC("Sets the TCP congestion avoidance algorithm of new connections.",                    \
                               Obj ".TcpCongestionAvoidanceAlgorithmSet(TCPCongestionAvoidanceAlgorithm_Sack)",      \
                               "algorithm", "TCPCongestionAvoidanceAlgorithm value", "int"))                         \
    KX_METHOD(Class, TcpCongestionAvoidanceAlgorithmGet, kWait,                                                      \
              KX_MULTI_GET_DOC("Returns the TCP congestion avoidance algorithm of new connections, a "               \
                               "TCPCongestionAvoidanceAlgorithm value." Asked,                                       \
                               "algorithm = " Obj ".TcpCongestionAvoidanceAlgorithmGet()", "int"))                   \
    KX_METHOD(Class, TcpPragueEnable, kWait,                                                                         \
              KX_MULTI_SET_DOC("Turns TCP Prague on or off.", Obj ".TcpPragueEnable(True)", "enable", "True for on", \
                               "bool"))                                                                              \
    KX_METHOD(Class, TcpPragueIsEnabled, kWait,                                                                      \
              KX_MULTI_GET_DOC("Returns whether TCP Prague is on: the value last set, or the server's answer on "   \
                               "every call until one was set.",                                                      \
                               "enabled = " Obj ".TcpPragueIsEnabled()", "bool"))                                    \
    KX_TYPED(Class, SamplingIntervalDurationSet, kWait,                                                              \
             KX_MULTI_SET_DOC("Sets the duration of one result sample.",                                             \
                              Obj ".SamplingIntervalDurationSet(1000000000)", "duration", "nanoseconds", "int"),     \
             void(Int64))                                                                                            \
    KX_METHOD(Class, SamplingIntervalDurationGet, kWait,                                                             \
              KX_MULTI_GET_DOC("Returns the duration of one result sample, in nanoseconds." KX_MULTI_FETCHED_ONCE,  \
                               "duration = " Obj ".SamplingIntervalDurationGet()", "int"))                           \
    KX_TYPED(Class, SamplingBufferLengthSet, kWait,                                                                  \
             KX_MULTI_SET_DOC("Sets the number of samples kept in the server-side buffer before they are fetched.", \
                              Obj ".SamplingBufferLengthSet(10)", "length", "number of samples", "int"),             \
             void(Int64))                                                                                            \
    KX_METHOD(Class, SamplingBufferLengthGet, kWait,                                                                 \
              KX_MULTI_GET_DOC("Returns the number of samples kept in the server-side buffer before they are "       \
                               "fetched." KX_MULTI_FETCHED_ONCE,                                                     \
                               "length = " Obj ".SamplingBufferLengthGet()", "int"))

KX_MULTI_SHARED_ROWS(HTTPMultiClient, "client", KX_MULTI_ASKED, KX_MULTI_RANGE_DOC)
KX_MULTI_SHARED_ROWS(HTTPMultiServer, "server", KX_MULTI_FETCHED_ONCE, KX_MULTI_CHECKED_RANGE_DOC)

// The counters a snapshot and a sample share, read from what the last
// refresh stored.
#define KX_MULTI_UNAVAILABLE "DomainError: when the counter is unavailable"
#define KX_MULTI_COUNTER_ROW(Class, Name, Text)      \
    KX_MEMBER(Class, Name, kLocal,                   \
              KX_RESULT_DOC(Text KX_EXAMPLE("n = result." #Name "()"), "int", KX_MULTI_UNAVAILABLE))
#define KX_MULTI_SPEED_ROW(Class, Name, Text)        \
    KX_MEMBER(Class, Name, kLocal,                   \
              KX_RESULT_DOC(Text KX_EXAMPLE("rate = result." #Name "()"), "DataRate", KX_MULTI_UNAVAILABLE))
#define KX_MULTI_FALLBACK_ROW(Class, Name, Text)                                                           \
    KX_INTERFACE_TYPED(Class, API::HTTPMultiCounters, Name, kLocal,                                        \
                       "\n\n" Text KX_EXAMPLE("t = result." #Name "(-1)")                                   \
                       "\n\n:param default: the value returned without one\n:type default: int\n:rtype: int" \
                       "\n:raises " KX_MULTI_UNAVAILABLE "\n",                                             \
                       std::int64_t(Int64) const)
#define KX_MULTI_FIRST_LAST_ROWS(Class, Prefix, What, Gate)                                                     \
    KX_MULTI_FALLBACK_ROW(Class, Prefix##TimestampFirstGet,                                                     \
                          "Returns the time the first " What ", in nanoseconds since the epoch; the default " \
                          "while no " Gate ".")                                                               \
    KX_MULTI_FALLBACK_ROW(Class, Prefix##TimestampLastGet,                                                      \
                          "Returns the time the last " What ", in nanoseconds since the epoch; the default "  \
                          "while no " Gate ".")
#define KX_MULTI_ROUND_TRIP_ROW(Class, Which, which)                                                  \
    KX_MULTI_FALLBACK_ROW(Class, RoundTripTime##Which##Get,                                           \
                          "Returns the " which " TCP round-trip time, in nanoseconds; the default " \
                          "while there is no sample.")

#define KX_MULTI_COUNTER_ROWS(Class)                                                                             \
    KX_MULTI_COUNTER_ROW(Class, TimestampGet, "Returns the time of the counters, in nanoseconds since the epoch.") \
    KX_MULTI_COUNTER_ROW(Class, IntervalDurationGet, "Returns the duration between two counter sets, in nanoseconds.") \
    KX_MEMBER(Class, FinishedGet, kLocal,                                                                       \
              KX_RESULT_DOC("Returns whether the flow had finished or was stopped when the counters were taken."  \
                            KX_EXAMPLE("finished = result.FinishedGet()"),                                      \
                            "bool", KX_MULTI_UNAVAILABLE))                                                      \
    KX_MULTI_COUNTER_ROW(Class, RxByteCountGet, "Returns the number of HTTP bytes received.")                    \
    KX_MULTI_COUNTER_ROW(Class, TxByteCountGet, "Returns the number of HTTP bytes sent.")                        \
    KX_MULTI_SPEED_ROW(Class, RxSpeedGet, "Returns the HTTP bytes received over the receive duration.")          \
    KX_MULTI_SPEED_ROW(Class, TxSpeedGet, "Returns the HTTP bytes sent over the transmit duration.")              \
    KX_MULTI_SPEED_ROW(Class, TcpRxSpeedGet, "Returns the HTTP bytes received over the TCP receive duration.")   \
    KX_MULTI_SPEED_ROW(Class, TcpTxSpeedGet, "Returns the HTTP bytes sent over the TCP transmit duration.")       \
    KX_MULTI_COUNTER_ROW(Class, TcpRxByteCountGet, "Returns the number of bytes TCP received, headers included.") \
    KX_MULTI_COUNTER_ROW(Class, TcpTxByteCountGet,                                                               \
                         "Returns the number of bytes TCP sent, headers and retransmissions included.")         \
    KX_MULTI_COUNTER_ROW(Class, TcpRxSegmentCountGet, "Returns the number of TCP segments received.")            \
    KX_MULTI_COUNTER_ROW(Class, TcpTxSegmentCountGet, "Returns the number of TCP segments sent.")                \
    KX_MULTI_FIRST_LAST_ROWS(Class, Rx, "HTTP byte was received", "byte was received")                          \
    KX_MULTI_FIRST_LAST_ROWS(Class, Tx, "HTTP byte was sent", "byte was sent")                                  \
    KX_MULTI_FIRST_LAST_ROWS(Class, TcpRx, "TCP segment was received", "segment was received")                  \
    KX_MULTI_FIRST_LAST_ROWS(Class, TcpTx, "TCP segment was sent", "segment was sent")                          \
    KX_MULTI_ROUND_TRIP_ROW(Class, Average, "average")                                                          \
    KX_MULTI_ROUND_TRIP_ROW(Class, Minimum, "minimum")                                                          \
    KX_MULTI_ROUND_TRIP_ROW(Class, Maximum, "maximum")                                                          \
    KX_MULTI_COUNTER_ROW(Class, RetransmissionsGet, "Returns the number of TCP retransmissions.")                \
    KX_MULTI_COUNTER_ROW(Class, ConnectionsAttemptedGet, "Returns the number of TCP connection attempts.")       \
    KX_MULTI_COUNTER_ROW(Class, ConnectionsEstablishedGet,                                                       \
                         "Returns the number of TCP connection attempts that were established.")                \
    KX_MULTI_COUNTER_ROW(Class, ConnectionsAbortedGet, "Returns the number of aborted TCP connection attempts.")  \
    KX_MULTI_COUNTER_ROW(Class, ConnectionsRefusedGet,                                                           \
                         "Returns the number of TCP connection attempts the other side refused.")               \
    KX_MULTI_COUNTER_ROW(Class, SessionsFinishedGet, "Returns the number of HTTP requests that finished.")       \
    KX_MULTI_COUNTER_ROW(Class, SessionsAbortedGet, "Returns the number of HTTP requests aborted locally.")      \
    KX_MULTI_COUNTER_ROW(Class, SessionsResetByPeerGet,                                                          \
                         "Returns the number of HTTP requests that failed on a TCP reset.")                     \
    KX_MEMBER(Class, DebugCountersNamesGet, kLocal,                                                             \
              KX_MULTI_GET_DOC("Returns the names of the counters last received, in their order.",             \
                               "names = result.DebugCountersNamesGet()", "StringList"))                         \
    KX_MEMBER(Class, DebugCountersGetByName, kLocal,                                                            \
              "\n\nReturns the last value received for the counter of that name."                              \
              KX_EXAMPLE("n = result.DebugCountersGetByName(\"RxBytes\")")                                      \
              "\n\n:param name: counter name, exact\n:type name: str\n:rtype: int\n:raises DomainError: "      \
              "when no counter of that name was received\n")

KX_MULTI_COUNTER_ROWS(HTTPMultiResultSnapshot)
KX_METHOD(HTTPMultiResultSnapshot, RefreshTimestampGet, kLocal,
          KX_MULTI_GET_DOC("Returns this host's time when the counters held were stored, in nanoseconds since the "
                           "epoch; not the time of the counters (TimestampGet).",
                           "t = snapshot.RefreshTimestampGet()", "int"))

KX_MULTI_COUNTER_ROWS(HTTPMultiResultData)

// The samples of one kind (Cumulative or Interval) of a history, in the
// order received.
#define KX_MULTI_SAMPLE_ROWS(Kind, kind)                                                                         \
    KX_METHOD(HTTPMultiResultHistory, Kind##Get, kLocal,                                                        \
              KX_MULTI_GET_DOC("Returns the " kind " samples held, in the order received.",                      \
                               "samples = history." #Kind "Get()", "HTTPMultiDataList"))                        \
    KX_METHOD(HTTPMultiResultHistory, Kind##LengthGet, kLocal,                                                  \
              KX_MULTI_GET_DOC("Returns the number of " kind " samples held.", "n = history." #Kind "LengthGet()", \
                               "int"))                                                                          \
    KX_METHOD(HTTPMultiResultHistory, Kind##LatestGet, kLocal,                                                  \
              KX_RESULT_DOC("Returns the " kind " sample received last."                                         \
                            KX_EXAMPLE("sample = history." #Kind "LatestGet()"),                               \
                            "HTTPMultiResultData", KX_RESULT_NONE_HELD))                                       \
    KX_TYPED(HTTPMultiResultHistory, Kind##GetByIndex, kLocal,                                                 \
             "\n\nReturns the " kind " sample at a position, 0 being the first received."                       \
             KX_EXAMPLE("sample = history." #Kind "GetByIndex(0)")                                             \
             "\n\n:param index: position\n:type index: int\n:rtype: HTTPMultiResultData\n:raises "            \
             KX_RESULT_NONE_HELD "\n",                                                                         \
             HTTPMultiResultData*(StdSizeT) const)                                                              \
    KX_TYPED(HTTPMultiResultHistory, Kind##GetByTime, kLocal,                                                  \
             "\n\nReturns the first " kind " sample received whose time stamp is exactly the one given."          \
             KX_EXAMPLE("sample = history." #Kind "GetByTime(timestamp)")                                      \
             "\n\n:param timestamp: nanoseconds since the epoch\n:type timestamp: int\n"                        \
             ":rtype: HTTPMultiResultData\n:raises " KX_RESULT_NONE_HELD "\n",                                  \
             HTTPMultiResultData*(Int64) const)

KX_MULTI_SAMPLE_ROWS(Cumulative, "cumulative")
KX_MULTI_SAMPLE_ROWS(Interval, "interval")
KX_METHOD(HTTPMultiResultHistory, RefreshTimestampGet, kLocal,
          KX_MULTI_GET_DOC(KX_RESULT_REFRESH_TEXT " 0 before the first.", "t = history.RefreshTimestampGet()", "int"))
KX_METHOD(HTTPMultiResultHistory, Clear, kLocal,
          "\n\nRemoves every sample held, cumulative and interval; sends nothing and keeps the refresh time. "
          "Sample objects obtained before become unusable." KX_EXAMPLE("history.Clear()") "\n")
