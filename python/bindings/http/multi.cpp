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

KX_VECTOR(HTTPMultiClientList, HTTPMultiClientVector)
KX_VECTOR(HTTPMultiServerList, HTTPMultiServerVector)
KX_VECTOR(HTTPMultiDataList, HTTPMultiDataVector)

// The port's family.
KX_METHOD(KestrixPort, ProtocolHttpMultiClientAdd, kWait, nullptr)
KX_METHOD(KestrixPort, ProtocolHttpMultiClientGet, kLocal, nullptr)
KX_TYPED(KestrixPort, ProtocolHttpMultiClientRemove, kWait, nullptr, void(Removed<HTTPMultiClient>))
KX_METHOD(KestrixPort, ProtocolHttpMultiServerAdd, kWait, nullptr)
KX_METHOD(KestrixPort, ProtocolHttpMultiServerGet, kLocal, nullptr)
KX_TYPED(KestrixPort, ProtocolHttpMultiServerRemove, kWait, nullptr, void(Removed<HTTPMultiServer>))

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

// The flow of a client.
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
KX_METHOD(HTTPMultiClient, ResultGet, kWait,
          KX_MULTI_GET_DOC("Returns the client's cumulative counters; the first call reads them from the server, "
                           "later calls return the same snapshot without refreshing it.",
                           "snapshot = client.ResultGet()", "HTTPMultiResultSnapshot"))
KX_METHOD(HTTPMultiClient, ResultHistoryGet, kWait,
          KX_MULTI_GET_DOC("Returns the history of the client's counters; the first call fetches its samples, "
                           "later calls return the same history without refreshing it.",
                           "history = client.ResultHistoryGet()", "HTTPMultiResultHistory"))

// The client's settings held once sent.
KX_TYPED(HTTPMultiClient, DurationSet, kWait,
         KX_MULTI_SET_DOC("Sets the total duration of the flow.", "client.DurationSet(10000000000)", "duration",
                          "nanoseconds; 0 means no limit", "int"),
         void(Int64))
KX_METHOD(HTTPMultiClient, DurationGet, kLocal,
          KX_MULTI_GET_DOC("Returns the total duration of the flow, in nanoseconds; 0 means no limit." KX_MULTI_HELD,
                           "duration = client.DurationGet()", "int"))
KX_TYPED(HTTPMultiClient, SizeSet, kWait,
         KX_MULTI_SET_DOC("Sets the total number of bytes of all requests.", "client.SizeSet(100000000)", "size",
                          "bytes; 0 means no limit", "int"),
         void(Int64))
KX_METHOD(HTTPMultiClient, SizeGet, kLocal,
          KX_MULTI_GET_DOC("Returns the total number of bytes of all requests; 0 means no limit." KX_MULTI_HELD,
                           "size = client.SizeGet()", "int"))
KX_TYPED(HTTPMultiClient, SessionDurationSet, kWait,
         KX_MULTI_SET_DOC("Sets the duration of each request.", "client.SessionDurationSet(1000000000)", "duration",
                          "nanoseconds; 0 means no limit", "int"),
         void(Int64))
KX_METHOD(HTTPMultiClient, SessionDurationGet, kLocal,
          KX_MULTI_GET_DOC("Returns the duration of each request, in nanoseconds; 0 means no limit." KX_MULTI_HELD,
                           "duration = client.SessionDurationGet()", "int"))
KX_TYPED(HTTPMultiClient, SessionSizeSet, kWait,
         KX_MULTI_SET_DOC("Sets the number of bytes of each request.", "client.SessionSizeSet(1000000)", "size",
                          "bytes; 0 means no limit", "int"),
         void(Int64))
KX_METHOD(HTTPMultiClient, SessionSizeGet, kLocal,
          KX_MULTI_GET_DOC("Returns the number of bytes of each request; 0 means no limit." KX_MULTI_HELD,
                           "size = client.SessionSizeGet()", "int"))
KX_TYPED(HTTPMultiClient, SessionRateLimitSet, kWait,
         KX_MULTI_SET_DOC("Sets the rate limit of each request.", "client.SessionRateLimitSet(125000)", "rate",
                          "bytes per second; 0 means no limit", "int"),
         void(Int64))
KX_METHOD(HTTPMultiClient, SessionRateLimitGet, kLocal,
          KX_MULTI_GET_DOC("Returns the rate limit of each request, in bytes per second; 0 means no limit."
                           KX_MULTI_HELD,
                           "rate = client.SessionRateLimitGet()", "int"))
KX_TYPED(HTTPMultiClient, InitialTimeToWaitSet, kWait,
         KX_MULTI_SET_DOC("Sets the time between the start and the first request.",
                          "client.InitialTimeToWaitSet(500000000)", "duration", "nanoseconds", "int"),
         void(Int64))
KX_METHOD(HTTPMultiClient, InitialTimeToWaitGet, kLocal,
          KX_MULTI_GET_DOC("Returns the time between the start and the first request, in nanoseconds."
                           KX_MULTI_HELD,
                           "duration = client.InitialTimeToWaitGet()", "int"))
KX_TYPED(HTTPMultiClient, MaximumConcurrentRequestsSet, kWait,
         KX_MULTI_SET_DOC("Sets the number of requests kept running at once.",
                          "client.MaximumConcurrentRequestsSet(10)", "requests", "number of requests", "int"),
         void(Int32))
KX_METHOD(HTTPMultiClient, MaximumConcurrentRequestsGet, kLocal,
          KX_MULTI_GET_DOC("Returns the number of requests kept running at once; 1 until set." KX_MULTI_HELD,
                           "requests = client.MaximumConcurrentRequestsGet()", "int"))
KX_TYPED(HTTPMultiClient, CumulativeConnectionLimitSet, kWait,
         KX_MULTI_SET_DOC("Sets the total number of connections the flow opens.",
                          "client.CumulativeConnectionLimitSet(1000)", "connections",
                          "number of connections; 0 means no limit", "int"),
         void(Int32))
KX_METHOD(HTTPMultiClient, CumulativeConnectionLimitGet, kLocal,
          KX_MULTI_GET_DOC("Returns the total number of connections the flow opens; 0 means no limit."
                           KX_MULTI_HELD,
                           "connections = client.CumulativeConnectionLimitGet()", "int"))
KX_METHOD(HTTPMultiClient, RemoteAddressSet, kWait,
          KX_MULTI_SET_DOC("Sets the address of the multi-session server, sent as given.",
                           "client.RemoteAddressSet(\"10.0.0.10\")", "address", "IPv4 or IPv6 address", "str"))
KX_METHOD(HTTPMultiClient, RemoteAddressGet, kLocal,
          KX_MULTI_GET_DOC("Returns the address of the multi-session server; empty until set." KX_MULTI_HELD,
                           "address = client.RemoteAddressGet()", "str"))
KX_TYPED(HTTPMultiClient, RemotePortSet, kWait,
         KX_MULTI_SET_DOC("Sets the TCP port of the multi-session server.", "client.RemotePortSet(80)", "port",
                          "TCP port", "int"),
         void(Int32))
KX_METHOD(HTTPMultiClient, RemotePortGet, kLocal,
          KX_MULTI_GET_DOC("Returns the TCP port of the multi-session server; 0 until set." KX_MULTI_HELD,
                           "port = client.RemotePortGet()", "int"))
KX_TYPED(HTTPMultiClient, TypeOfServiceSet, kWait,
         KX_MULTI_SET_DOC("Sets the IPv4 type of service or IPv6 traffic class byte of the requests; only before "
                          "the port is started.",
                          "client.TypeOfServiceSet(32)", "tos", "0 to 255", "int"),
         void(Int32))
KX_METHOD(HTTPMultiClient, TypeOfServiceGet, kLocal,
          KX_MULTI_GET_DOC("Returns the IPv4 type of service or IPv6 traffic class byte of the requests."
                           KX_MULTI_HELD,
                           "tos = client.TypeOfServiceGet()", "int"))
KX_TYPED(HTTPMultiClient, FlowLabelSet, kWait,
         KX_MULTI_SET_DOC("Sets the IPv6 flow label of the requests.", "client.FlowLabelSet(12345)", "label",
                          "flow label", "int"),
         void(Int32))
KX_METHOD(HTTPMultiClient, FlowLabelGet, kLocal,
          KX_MULTI_GET_DOC("Returns the IPv6 flow label of the requests." KX_MULTI_HELD,
                           "label = client.FlowLabelGet()", "int"))

// The client's settings asked of the server until known.
KX_TYPED(HTTPMultiClient, MaximumConcurrentConnectionAttemptsSet, kWait,
         KX_MULTI_SET_DOC("Sets the number of TCP connection attempts kept running at once.",
                          "client.MaximumConcurrentConnectionAttemptsSet(5)", "attempts", "number of attempts",
                          "int"),
         void(Int32))
KX_METHOD(HTTPMultiClient, MaximumConcurrentConnectionAttemptsGet, kWait,
          KX_MULTI_GET_DOC("Returns the number of TCP connection attempts kept running at once." KX_MULTI_FETCHED_ONCE,
                           "attempts = client.MaximumConcurrentConnectionAttemptsGet()", "int"))
KX_TYPED(HTTPMultiClient, MaximumSegmentSizeSet, kWait,
         KX_MULTI_SET_DOC("Sets the TCP maximum segment size.", "client.MaximumSegmentSizeSet(1460)", "size",
                          "bytes, 1 to 65535", "int"),
         void(Int32))
KX_METHOD(HTTPMultiClient, MaximumSegmentSizeGet, kWait,
          KX_MULTI_GET_DOC("Returns the TCP maximum segment size, in bytes." KX_MULTI_FETCHED_ONCE,
                           "size = client.MaximumSegmentSizeGet()", "int"))
KX_TYPED(HTTPMultiClient, ReceiveWindowScalingValueSet, kWait,
         KX_MULTI_SET_DOC("Sets the shift count of the TCP window scale option.",
                          "client.ReceiveWindowScalingValueSet(7)", "scale", "0 to 8", "int"),
         void(Int32))
KX_METHOD(HTTPMultiClient, ReceiveWindowScalingValueGet, kWait,
          KX_MULTI_GET_DOC("Returns the shift count of the TCP window scale option." KX_MULTI_FETCHED_ONCE,
                           "scale = client.ReceiveWindowScalingValueGet()", "int"))
KX_TYPED(HTTPMultiClient, SamplingIntervalDurationSet, kWait,
         KX_MULTI_SET_DOC("Sets the duration of one result sample.", "client.SamplingIntervalDurationSet(1000000000)",
                          "duration", "nanoseconds", "int"),
         void(Int64))
KX_METHOD(HTTPMultiClient, SamplingIntervalDurationGet, kWait,
          KX_MULTI_GET_DOC("Returns the duration of one result sample, in nanoseconds." KX_MULTI_FETCHED_ONCE,
                           "duration = client.SamplingIntervalDurationGet()", "int"))
KX_TYPED(HTTPMultiClient, SamplingBufferLengthSet, kWait,
         KX_MULTI_SET_DOC("Sets the number of samples kept in the server-side buffer.",
                          "client.SamplingBufferLengthSet(10)", "length", "number of samples", "int"),
         void(Int64))
KX_METHOD(HTTPMultiClient, SamplingBufferLengthGet, kWait,
          KX_MULTI_GET_DOC("Returns the number of samples kept in the server-side buffer." KX_MULTI_FETCHED_ONCE,
                           "length = client.SamplingBufferLengthGet()", "int"))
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
KX_METHOD(HTTPMultiClient, TcpPragueEnable, kWait,
          KX_MULTI_SET_DOC("Turns TCP Prague on or off.", "client.TcpPragueEnable(True)", "enable",
                           "True for on", "bool"))
KX_METHOD(HTTPMultiClient, TcpPragueIsEnabled, kWait,
          KX_MULTI_GET_DOC("Returns whether TCP Prague is on: the value last set, or the server's answer on every "
                           "call until one was set.",
                           "enabled = client.TcpPragueIsEnabled()", "bool"))

// The client's settings asked of the server on every call.
KX_TYPED(HTTPMultiClient, ReceiveWindowInitialSizeSet, kWait,
         KX_MULTI_SET_DOC("Sets the initial TCP receive window.", "client.ReceiveWindowInitialSizeSet(65535)",
                          "size", "bytes, 1 to 65535", "int"),
         void(Int32))
KX_METHOD(HTTPMultiClient, ReceiveWindowInitialSizeGet, kWait,
          KX_MULTI_GET_DOC("Returns the initial TCP receive window, in bytes." KX_MULTI_ASKED,
                           "size = client.ReceiveWindowInitialSizeGet()", "int"))
KX_METHOD(HTTPMultiClient, ReceiveWindowScalingEnable, kWait,
          KX_MULTI_SET_DOC("Turns the TCP window scale option on or off.", "client.ReceiveWindowScalingEnable(True)",
                           "enable", "True for on", "bool"))
KX_METHOD(HTTPMultiClient, ReceiveWindowScalingIsEnabled, kWait,
          KX_MULTI_GET_DOC("Returns whether the TCP window scale option is on." KX_MULTI_ASKED,
                           "enabled = client.ReceiveWindowScalingIsEnabled()", "bool"))
KX_TYPED(HTTPMultiClient, SlowStartThresholdSet, kWait,
         KX_MULTI_SET_RAISES_DOC("Sets the initial TCP slow-start threshold.", "client.SlowStartThresholdSet(65535)",
                                 "threshold", "bytes", "for a value that is not positive"),
         void(Int32))
KX_METHOD(HTTPMultiClient, SlowStartThresholdGet, kWait,
          KX_MULTI_GET_DOC("Returns the initial TCP slow-start threshold, in bytes." KX_MULTI_ASKED,
                           "threshold = client.SlowStartThresholdGet()", "int"))
KX_METHOD(HTTPMultiClient, TcpCongestionAvoidanceAlgorithmSet, kWait,
          KX_MULTI_SET_DOC("Sets the TCP congestion avoidance algorithm.",
                           "client.TcpCongestionAvoidanceAlgorithmSet(TCPCongestionAvoidanceAlgorithm_Sack)",
                           "algorithm", "TCPCongestionAvoidanceAlgorithm value", "int"))
KX_METHOD(HTTPMultiClient, TcpCongestionAvoidanceAlgorithmGet, kWait,
          KX_MULTI_GET_DOC("Returns the TCP congestion avoidance algorithm, a TCPCongestionAvoidanceAlgorithm value."
                           KX_MULTI_ASKED,
                           "algorithm = client.TcpCongestionAvoidanceAlgorithmGet()", "int"))

// The server: its status is kept here, its settings asked of the traffic
// server until known.
KX_METHOD(HTTPMultiServer, Start, kWait,
          "\n\nStarts serving on the listening port; the status becomes Started." KX_EXAMPLE("server.Start()") "\n")
KX_METHOD(HTTPMultiServer, Stop, kWait,
          "\n\nStops serving; the status becomes Stopped." KX_EXAMPLE("server.Stop()") "\n")
KX_METHOD(HTTPMultiServer, StatusGet, kLocal,
          KX_MULTI_GET_DOC("Returns the status, an HTTPMultiServerStatus value: Stopped until a start was accepted. "
                           "Sends nothing.",
                           "status = server.StatusGet()", "int"))
KX_METHOD(HTTPMultiServer, ResultGet, kWait,
          KX_MULTI_GET_DOC("Returns the server's cumulative counters; the first call reads them from the traffic "
                           "server, later calls return the same snapshot without refreshing it.",
                           "snapshot = server.ResultGet()", "HTTPMultiResultSnapshot"))
KX_METHOD(HTTPMultiServer, ResultHistoryGet, kWait,
          KX_MULTI_GET_DOC("Returns the history of the server's counters; the first call fetches its samples, "
                           "later calls return the same history without refreshing it.",
                           "history = server.ResultHistoryGet()", "HTTPMultiResultHistory"))
KX_TYPED(HTTPMultiServer, PortSet, kWait,
         KX_MULTI_SET_RAISES_DOC("Sets the TCP port the server listens on.", "server.PortSet(8080)", "port",
                                 "TCP port, 1 to 65535", "outside 1 to 65535"),
         void(Int32))
KX_METHOD(HTTPMultiServer, PortGet, kWait,
          KX_MULTI_GET_DOC("Returns the TCP port the server listens on." KX_MULTI_FETCHED_ONCE,
                           "port = server.PortGet()", "int"))
KX_TYPED(HTTPMultiServer, MaximumSegmentSizeSet, kWait,
         KX_MULTI_SET_RAISES_DOC("Sets the TCP maximum segment size.", "server.MaximumSegmentSizeSet(1460)", "size",
                                 "bytes, 1 to 65535", "when out of range"),
         void(Int32))
KX_METHOD(HTTPMultiServer, MaximumSegmentSizeGet, kWait,
          KX_MULTI_GET_DOC("Returns the TCP maximum segment size, in bytes." KX_MULTI_FETCHED_ONCE,
                           "size = server.MaximumSegmentSizeGet()", "int"))
KX_TYPED(HTTPMultiServer, ReceiveWindowInitialSizeSet, kWait,
         KX_MULTI_SET_RAISES_DOC("Sets the initial TCP receive window.", "server.ReceiveWindowInitialSizeSet(65535)",
                                 "size", "bytes, 1 to 65535", "when out of range"),
         void(Int32))
KX_METHOD(HTTPMultiServer, ReceiveWindowInitialSizeGet, kWait,
          KX_MULTI_GET_DOC("Returns the initial TCP receive window, in bytes." KX_MULTI_FETCHED_ONCE,
                           "size = server.ReceiveWindowInitialSizeGet()", "int"))
KX_METHOD(HTTPMultiServer, ReceiveWindowScalingEnable, kWait,
          KX_MULTI_SET_DOC("Turns the TCP window scale option on or off.", "server.ReceiveWindowScalingEnable(True)",
                           "enable", "True for on", "bool"))
KX_METHOD(HTTPMultiServer, ReceiveWindowScalingIsEnabled, kWait,
          KX_MULTI_GET_DOC("Returns whether the TCP window scale option is on." KX_MULTI_FETCHED_ONCE,
                           "enabled = server.ReceiveWindowScalingIsEnabled()", "bool"))
KX_TYPED(HTTPMultiServer, ReceiveWindowScalingValueSet, kWait,
         KX_MULTI_SET_RAISES_DOC("Sets the shift count of the TCP window scale option.",
                                 "server.ReceiveWindowScalingValueSet(7)", "scale", "0 to 8", "when out of range"),
         void(Int32))
KX_METHOD(HTTPMultiServer, ReceiveWindowScalingValueGet, kWait,
          KX_MULTI_GET_DOC("Returns the shift count of the TCP window scale option." KX_MULTI_FETCHED_ONCE,
                           "scale = server.ReceiveWindowScalingValueGet()", "int"))
KX_TYPED(HTTPMultiServer, SlowStartThresholdSet, kWait,
         KX_MULTI_SET_RAISES_DOC("Sets the initial TCP slow-start threshold.", "server.SlowStartThresholdSet(65535)",
                                 "threshold", "bytes", "for a value that is not positive"),
         void(Int32))
KX_METHOD(HTTPMultiServer, SlowStartThresholdGet, kWait,
          KX_MULTI_GET_DOC("Returns the initial TCP slow-start threshold, in bytes." KX_MULTI_FETCHED_ONCE,
                           "threshold = server.SlowStartThresholdGet()", "int"))
KX_METHOD(HTTPMultiServer, TcpCongestionAvoidanceAlgorithmSet, kWait,
          KX_MULTI_SET_DOC("Sets the TCP congestion avoidance algorithm of new connections.",
                           "server.TcpCongestionAvoidanceAlgorithmSet(TCPCongestionAvoidanceAlgorithm_Sack)",
                           "algorithm", "TCPCongestionAvoidanceAlgorithm value", "int"))
KX_METHOD(HTTPMultiServer, TcpCongestionAvoidanceAlgorithmGet, kWait,
          KX_MULTI_GET_DOC("Returns the TCP congestion avoidance algorithm of new connections, a "
                           "TCPCongestionAvoidanceAlgorithm value." KX_MULTI_FETCHED_ONCE,
                           "algorithm = server.TcpCongestionAvoidanceAlgorithmGet()", "int"))
KX_METHOD(HTTPMultiServer, TcpPragueEnable, kWait,
          KX_MULTI_SET_DOC("Turns TCP Prague on or off.", "server.TcpPragueEnable(True)", "enable", "True for on",
                           "bool"))
KX_METHOD(HTTPMultiServer, TcpPragueIsEnabled, kWait,
          KX_MULTI_GET_DOC("Returns whether TCP Prague is on: the value last set, or the traffic server's answer on "
                           "every call until one was set.",
                           "enabled = server.TcpPragueIsEnabled()", "bool"))
KX_TYPED(HTTPMultiServer, SamplingIntervalDurationSet, kWait,
         KX_MULTI_SET_DOC("Sets the duration of one result sample.", "server.SamplingIntervalDurationSet(1000000000)",
                          "duration", "nanoseconds", "int"),
         void(Int64))
KX_METHOD(HTTPMultiServer, SamplingIntervalDurationGet, kWait,
          KX_MULTI_GET_DOC("Returns the duration of one result sample, in nanoseconds." KX_MULTI_FETCHED_ONCE,
                           "duration = server.SamplingIntervalDurationGet()", "int"))
KX_TYPED(HTTPMultiServer, SamplingBufferLengthSet, kWait,
         KX_MULTI_SET_DOC("Sets the number of samples kept in the server-side buffer before they are fetched.",
                          "server.SamplingBufferLengthSet(10)", "length", "number of samples", "int"),
         void(Int64))
KX_METHOD(HTTPMultiServer, SamplingBufferLengthGet, kWait,
          KX_MULTI_GET_DOC("Returns the number of samples kept in the server-side buffer before they are fetched."
                           KX_MULTI_FETCHED_ONCE,
                           "length = server.SamplingBufferLengthGet()", "int"))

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
