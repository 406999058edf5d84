// api/endpointtraffic: the traffic objects of a wireless endpoint (streams
// and their frames, HTTP clients, basic latency receivers, latency
// distributions and basic triggers), their list types and the endpoint's
// Add/Get/Remove rows for them. Every object is borrowed: the endpoint
// owns its traffic objects, a stream its frames. Results are the port-side
// result classes. A handle whose object was released (a removed object, a
// snapshot a refresh or a new ResultGet replaced, anything of an endpoint
// that is gone) raises ReferenceError.
#include <vector>

#include "api/endpointtraffic/FrameMobile.h"
#include "api/endpointtraffic/HTTPClientMobile.h"
#include "api/endpointtraffic/LatencyBasicMobile.h"
#include "api/endpointtraffic/LatencyDistributionMobile.h"
#include "api/endpointtraffic/StreamMobile.h"
#include "api/endpointtraffic/TriggerBasicMobile.h"
#include "api/frametag/FrameTagTx.h"
#include "api/http/HTTPEnumerations.h"
#include "api/http/results/HTTPResultHistory.h"
#include "api/http/results/HTTPResultSnapshot.h"
#include "api/http/results/HTTPSessionInfo.h"
#include "api/latency/LatencyBasicResultHistory.h"
#include "api/latency/LatencyBasicResultSnapshot.h"
#include "api/latency/LatencyDistributionResultHistory.h"
#include "api/latency/LatencyDistributionResultSnapshot.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "api/stream/FrameResultHistory.h"
#include "api/stream/FrameResultSnapshot.h"
#include "api/stream/StreamResultHistory.h"
#include "api/stream/StreamResultSnapshot.h"
#include "api/trigger/TriggerBasicResultHistory.h"
#include "api/trigger/TriggerBasicResultSnapshot.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::FrameMobile;
using API::HTTPClientMobile;
using API::LatencyBasicMobile;
using API::LatencyDistributionMobile;
using API::StreamMobile;
using API::TriggerBasicMobile;

// The using-declarations above let the C++ types be written unqualified, so the script name and
// the type read the same. After the type, each registration lists the base classes the object
// exposes. Streams add GroupSchedulableObject. The latency receivers add Latency, TaggedRx and Rx.
// The basic trigger adds Trigger and Rx but neither Latency nor TaggedRx. Every class also lists
// AbstractObject, which links it to the object base's Refresh and DescriptionGet rows. The
// receiver filter macro below registers its getters with KX_INHERITED and its setters with
// KX_TYPED on each class.
KX_CLASS(StreamMobile, StreamMobile, API::AbstractObject, API::GroupSchedulableObject)
KX_CLASS(FrameMobile, FrameMobile, API::AbstractObject)
KX_CLASS(HTTPClientMobile, HTTPClientMobile, API::AbstractObject)
KX_CLASS(LatencyBasicMobile, LatencyBasicMobile, API::Latency, API::TaggedRx, API::Rx, API::AbstractObject)
KX_CLASS(LatencyDistributionMobile, LatencyDistributionMobile, API::Latency, API::TaggedRx, API::Rx,
         API::AbstractObject)
KX_CLASS(TriggerBasicMobile, TriggerBasicMobile, API::Trigger, API::Rx, API::AbstractObject)

namespace {
using StreamMobileVector = std::vector<StreamMobile*>;
using FrameMobileVector = std::vector<FrameMobile*>;
using HTTPClientMobileVector = std::vector<HTTPClientMobile*>;
using LatencyBasicMobileVector = std::vector<LatencyBasicMobile*>;
using LatencyDistributionMobileVector = std::vector<LatencyDistributionMobile*>;
using TriggerBasicMobileVector = std::vector<TriggerBasicMobile*>;
// This string holds only the private marker, with no rtype field, and is used for the receivers'
// FilterSet and FilterGet rows that are not documented. KX_ENDPOINT_PRIVATE_DOC, by contrast, also
// states the result type. LatencyDistributionMobile's FilterGet is public and uses the
// composed-filter doc instead, while its FilterSet stays private.
constexpr const char kEndpointPrivateDoc[] = ":meta private:";
}  // namespace

// The documentation of a row kept out of the documentation that gives its
// result type only.
#define KX_ENDPOINT_PRIVATE_DOC(RType) "\n\n:rtype: " RType "\n:meta private:\n"

// Each list type wraps a vector of raw pointers to objects the endpoint or a stream owns. A list
// only refers to these objects and does not hold them. The Get rows return these lists, filled in
// creation order. The registrations differ by type. Only LatencyBasicMobileList has append, empty,
// size, clear, push_back, erase and the standard set. StreamMobileList has size.
// TriggerBasicMobileList has empty and size. FrameMobileList, HTTPClientMobileList and
// LatencyDistributionMobileList get only the base KX_VECTOR registration. Adding an operation to
// one list here does not add it to the others.
KX_VECTOR(StreamMobileList, StreamMobileVector)
KX_VECTOR(FrameMobileList, FrameMobileVector)
KX_VECTOR(HTTPClientMobileList, HTTPClientMobileVector)
KX_VECTOR_SIZE(StreamMobileList, StreamMobileVector)
KX_VECTOR(LatencyBasicMobileList, LatencyBasicMobileVector)
KX_VECTOR_APPEND(LatencyBasicMobileList, LatencyBasicMobileVector)
KX_VECTOR_EMPTY(LatencyBasicMobileList, LatencyBasicMobileVector)
KX_VECTOR_SIZE(LatencyBasicMobileList, LatencyBasicMobileVector)
KX_VECTOR_CLEAR(LatencyBasicMobileList, LatencyBasicMobileVector)
KX_VECTOR_PUSH_BACK(LatencyBasicMobileList, LatencyBasicMobileVector)
KX_VECTOR_ERASE(LatencyBasicMobileList, LatencyBasicMobileVector)
KX_VECTOR_STANDARD(LatencyBasicMobileList, LatencyBasicMobileVector)
KX_VECTOR(LatencyDistributionMobileList, LatencyDistributionMobileVector)
KX_VECTOR(TriggerBasicMobileList, TriggerBasicMobileVector)
KX_VECTOR_EMPTY(TriggerBasicMobileList, TriggerBasicMobileVector)
KX_VECTOR_SIZE(TriggerBasicMobileList, TriggerBasicMobileVector)

// ---- The endpoint's families ----

KX_METHOD(WirelessEndpoint, TxStreamAdd, kWait,
          KX_DOC("Adds a UDP stream that the endpoint sends in its scenario." KX_EXAMPLE(
                     "stream = endpoint.TxStreamAdd()"),
                 "StreamMobile"))
KX_METHOD(WirelessEndpoint, TxStreamGet, kLocal,
          KX_DOC("Returns the endpoint's streams in creation order.", "StreamMobileList"))
KX_TYPED(WirelessEndpoint, TxStreamRemove, kWait,
         "\n\nRemoves a stream of this endpoint with its frames; another object is ignored.\n\n"
         ":param stream: the stream\n:type stream: StreamMobile\n",
         void(Removed<API::StreamMobile>))
KX_METHOD(WirelessEndpoint, ProtocolHttpClientAdd, kWait,
          KX_DOC("Adds an HTTP client that the endpoint runs in its scenario." KX_EXAMPLE(
                     "client = endpoint.ProtocolHttpClientAdd()"),
                 "HTTPClientMobile"))
KX_METHOD(WirelessEndpoint, ProtocolHttpClientGet, kLocal,
          KX_DOC("Returns the endpoint's HTTP clients in creation order.", "HTTPClientMobileList"))
KX_TYPED(WirelessEndpoint, ProtocolHttpClientRemove, kWait,
         "\n\nRemoves an HTTP client of this endpoint; another object is ignored.\n\n"
         ":param client: the client\n:type client: HTTPClientMobile\n",
         void(Removed<API::HTTPClientMobile>))
KX_METHOD(WirelessEndpoint, RxLatencyBasicAdd, kWait,
          KX_DOC("Adds a basic latency receiver to the endpoint." KX_EXAMPLE("receiver = endpoint.RxLatencyBasicAdd()"),
                 "LatencyBasicMobile"))
KX_METHOD(WirelessEndpoint, RxLatencyBasicGet, kLocal,
          KX_DOC("Returns the endpoint's basic latency receivers in creation order.", "LatencyBasicMobileList"))
KX_TYPED(WirelessEndpoint, RxLatencyBasicRemove, kWait,
         "\n\nRemoves a basic latency receiver of this endpoint; another object is ignored.\n\n"
         ":param receiver: the receiver\n:type receiver: LatencyBasicMobile\n",
         void(Removed<API::LatencyBasicMobile>))
KX_METHOD(WirelessEndpoint, RxLatencyDistributionAdd, kWait,
          KX_DOC("Adds a latency distribution receiver to the endpoint." KX_EXAMPLE(
                     "receiver = endpoint.RxLatencyDistributionAdd()"),
                 "LatencyDistributionMobile"))
KX_METHOD(WirelessEndpoint, RxLatencyDistributionGet, kLocal,
          KX_DOC("Returns the endpoint's latency distribution receivers in creation order.",
                 "LatencyDistributionMobileList"))
KX_TYPED(WirelessEndpoint, RxLatencyDistributionRemove, kWait,
         "\n\nRemoves a latency distribution receiver of this endpoint; another object is ignored.\n\n"
         ":param receiver: the receiver\n:type receiver: LatencyDistributionMobile\n",
         void(Removed<API::LatencyDistributionMobile>))
KX_METHOD(WirelessEndpoint, RxTriggerBasicAdd, kWait,
          KX_DOC("Adds a basic trigger to the endpoint." KX_EXAMPLE("trigger = endpoint.RxTriggerBasicAdd()"),
                 "TriggerBasicMobile"))
KX_METHOD(WirelessEndpoint, RxTriggerBasicGet, kLocal,
          KX_DOC("Returns the endpoint's basic triggers in creation order.", "TriggerBasicMobileList"))
KX_TYPED(WirelessEndpoint, RxTriggerBasicRemove, kWait,
         "\n\nRemoves a basic trigger of this endpoint; another object is ignored.\n\n"
         ":param trigger: the trigger\n:type trigger: TriggerBasicMobile\n",
         void(Removed<API::TriggerBasicMobile>))

// ---- Streams ----

KX_METHOD(StreamMobile, NumberOfFramesGet, kLocal, KX_DOC("Returns the number of datagrams to send.", "int"))
KX_TYPED(StreamMobile, NumberOfFramesSet, kWait,
          "\n\nSets the number of datagrams to send.\n\n:param count: the count\n:type count: int\n", void(Int64Plain))
KX_METHOD(StreamMobile, InterFrameGapGet, kLocal, KX_DOC("Returns the gap between datagrams, in ns.", "int"))
KX_TYPED(StreamMobile, InterFrameGapSet, kWait,
          "\n\nSets the gap between datagrams.\n\n:param duration: nanoseconds\n:type duration: int\n",
          void(Int64Plain))
KX_METHOD(StreamMobile, InitialTimeToWaitGet, kLocal,
          KX_DOC("Returns the wait before the first datagram, in ns.", "int"))
KX_TYPED(StreamMobile, InitialTimeToWaitSet, kWait,
          "\n\nSets the wait before the first datagram.\n\n:param duration: nanoseconds\n:type duration: int\n",
          void(Int64Plain))
KX_METHOD(StreamMobile, ResultClear, kWait, "\n\nResets the stream's counters on the server, then those held.\n")
KX_METHOD(StreamMobile, ResultGet, kWait, KX_DOC("Returns the stream's cumulative counters.", "StreamResultSnapshot"))
KX_METHOD(StreamMobile, ResultHistoryGet, kWait,
          KX_DOC("Returns the stream's counter history.", "StreamResultHistory"))
KX_METHOD(StreamMobile, FrameAdd, kWait, KX_DOC("Adds a frame, the payload of the datagrams.", "FrameMobile"))
KX_METHOD(StreamMobile, FrameGet, kLocal, KX_DOC("Returns the stream's frames in creation order.", "FrameMobileList"))
KX_TYPED(StreamMobile, FrameDestroy, kWait,
         "\n\nRemoves a frame of this stream; another frame is ignored.\n\n:param frame: the frame\n"
         ":type frame: FrameMobile\n",
         void(Removed<API::FrameMobile>))
KX_TYPED(StreamMobile, SourcePortSet, kWait,
          "\n\nSets the UDP source port.\n\n:param port: 1 or more\n:type port: int\n", void(Int32))
KX_METHOD(StreamMobile, SourcePortGet, kWait, KX_DOC("Returns the UDP source port.", "int"))
KX_METHOD(StreamMobile, DestinationAddressSet, kWait,
          "\n\nSets the destination address.\n\n:param address: an IP address\n:type address: str\n")
KX_METHOD(StreamMobile, DestinationAddressGet, kWait, KX_DOC("Returns the destination address.", "str"))
KX_TYPED(StreamMobile, DestinationPortSet, kWait,
          "\n\nSets the UDP destination port.\n\n:param port: 1 or more\n:type port: int\n", void(Int32))
KX_METHOD(StreamMobile, DestinationPortGet, kWait, KX_DOC("Returns the UDP destination port.", "int"))
KX_METHOD(StreamMobile, TypeOfServiceGet, kLocal, KX_DOC("Returns the IP type of service.", "int"))
KX_TYPED(StreamMobile, TypeOfServiceSet, kWait,
          "\n\nSets the IP type of service.\n\n:param value: the byte\n:type value: int\n", void(Int32))

// ---- Frames ----

KX_METHOD(FrameMobile, FrameTagTimeGet, kWait, KX_DOC("Returns the frame's time-stamp tag.", "FrameTagTx"))
KX_METHOD(FrameMobile, PayloadSet, kWait,
          "\n\nSets the payload.\n\n:param payload: hexadecimal digits, blanks and 0x ignored\n:type payload: str\n")
KX_METHOD(FrameMobile, PayloadGet, kLocal, KX_DOC("Returns the payload as hexadecimal digits.", "str"))
KX_METHOD(FrameMobile, StreamGet, kLocal, KX_DOC("Returns the frame's stream.", "StreamMobile"))
KX_METHOD(FrameMobile, ResultClear, kWait, "\n\nResets the frame's counters on the server, then those held.\n")
KX_METHOD(FrameMobile, ResultGet, kWait, KX_DOC("Returns the frame's cumulative counters.", "FrameResultSnapshot"))
KX_METHOD(FrameMobile, ResultHistoryGet, kWait, KX_DOC("Returns the frame's counter history.", "FrameResultHistory"))

// ---- HTTP clients ----

KX_TYPED(HTTPClientMobile, RequestSizeSet, kWait,
          "\n\nMakes the request a size request.\n\n:param size: bytes\n:type size: int\n", void(Int64))
KX_METHOD(HTTPClientMobile, RequestSizeGet, kLocal, KX_DOC("Returns the size of a size request, else 0.", "int"))
KX_TYPED(HTTPClientMobile, RequestDurationSet, kWait,
          "\n\nMakes the request a duration request.\n\n:param duration: nanoseconds\n:type duration: int\n", void(Int64))
KX_METHOD(HTTPClientMobile, RequestDurationGet, kLocal,
          KX_DOC("Returns the duration of a duration request, else 0.", "int"))
KX_TYPED(HTTPClientMobile, RequestRateLimitSet, kWait,
          "\n\nLimits the request's rate; 0 for no limit.\n\n:param rate: bytes per second\n:type rate: int\n", void(Int64))
KX_METHOD(HTTPClientMobile, RequestRateLimitGet, kLocal, KX_DOC("Returns the rate limit in bytes per second.", "int"))
KX_TYPED(HTTPClientMobile, RequestInitialTimeToWaitSet, kWait,
          "\n\nSets the wait before the request.\n\n:param duration: nanoseconds\n:type duration: int\n", void(Int64))
KX_METHOD(HTTPClientMobile, RequestInitialTimeToWaitGet, kLocal,
          KX_DOC("Returns the wait before the request, in ns.", "int"))
KX_OVERLOADED(HTTPClientMobile, HttpMethodSet, kWait,
              "\n\nSets the request method.\n\n:param method: an HTTPRequestMethod constant or its text\n"
              ":type method: int or str\n",
              void(API::HTTPRequestMethod), void(TextNotNone))
KX_METHOD(HTTPClientMobile, HttpMethodGet, kWait, KX_DOC("Returns the request method.", "int"))
KX_METHOD(HTTPClientMobile, RemoteAddressSet, kWait,
          "\n\nSets the server's address.\n\n:param address: an IP address\n:type address: str\n")
KX_METHOD(HTTPClientMobile, RemoteAddressGet, kWait, KX_DOC("Returns the server's address.", "str"))
KX_TYPED(HTTPClientMobile, LocalPortSet, kWait,
          "\n\nSets the local TCP port.\n\n:param port: 1 or more\n:type port: int\n", void(Int32))
KX_METHOD(HTTPClientMobile, LocalPortGet, kWait, KX_DOC("Returns the local TCP port, asked of the server.", "int"))
KX_TYPED(HTTPClientMobile, RemotePortSet, kWait,
          "\n\nSets the server's TCP port.\n\n:param port: 1 or more\n:type port: int\n", void(Int32))
KX_METHOD(HTTPClientMobile, RemotePortGet, kWait, KX_DOC("Returns the server's TCP port.", "int"))
KX_TYPED(HTTPClientMobile, TypeOfServiceSet, kWait,
          "\n\nSets the IP type of service.\n\n:param value: the byte\n:type value: int\n", void(Int32))
KX_METHOD(HTTPClientMobile, TypeOfServiceGet, kLocal, KX_DOC("Returns the IP type of service.", "int"))
KX_OVERLOADED(HTTPClientMobile, LatencyEnable, kWait,
              "\n\n:param enable: True (the default when omitted) to measure the latency, False not to\n"
              ":type enable: bool\n:rtype: None\n:meta private:\n",
              void(bool), void())
KX_METHOD(HTTPClientMobile, RestartEnable, kWait,
          "\n\nWhether the endpoint sets up a new connection when the connection fails.\n\n"
          ":param enable: the switch\n:type enable: bool\n")
KX_METHOD(HTTPClientMobile, RestartIsEnabled, kLocal, KX_DOC("Returns the restart switch.", "bool"))
KX_METHOD(HTTPClientMobile, TcpPragueEnable, kWait,
          "\n\nAsks for TCP Prague; the endpoint's answer is kept.\n\n:param enable: the switch\n:type enable: bool\n")
KX_METHOD(HTTPClientMobile, TcpPragueIsEnabled, kWait, KX_DOC("Returns whether TCP Prague is on.", "bool"))
KX_TYPED(HTTPClientMobile, HistorySamplingIntervalDurationSet, kWait,
         "\n\n:param duration: nanoseconds\n:type duration: int\n:rtype: None\n:meta private:\n", void(Int64))
KX_METHOD(HTTPClientMobile, HistorySamplingIntervalDurationGet, kWait, KX_ENDPOINT_PRIVATE_DOC("int"))
KX_METHOD(HTTPClientMobile, RequestStatusGet, kWait, KX_ENDPOINT_PRIVATE_DOC("int"))
KX_METHOD(HTTPClientMobile, ErrorMessageGet, kLocal, KX_ENDPOINT_PRIVATE_DOC("str"))
KX_METHOD(HTTPClientMobile, ClientIdGet, kWait, KX_DOC("Returns the client's id, asked of the server.", "str"))
KX_METHOD(HTTPClientMobile, ServerIdGet, kWait, KX_DOC("Returns the server's id, asked of the server.", "str"))
KX_METHOD(HTTPClientMobile, ServerClientIdGet, kWait,
          KX_DOC("Returns the id under which the HTTP server knows this client.", "str"))
KX_METHOD(HTTPClientMobile, HttpSessionInfoGet, kWait, KX_ENDPOINT_PRIVATE_DOC("HTTPSessionInfo"))
KX_METHOD(HTTPClientMobile, HttpSessionInfoDestroy, kWait, KX_ENDPOINT_PRIVATE_DOC("None"))
KX_METHOD(HTTPClientMobile, ResultGet, kWait, KX_ENDPOINT_PRIVATE_DOC("HTTPResultSnapshot"))
KX_METHOD(HTTPClientMobile, ResultHistoryGet, kWait, KX_ENDPOINT_PRIVATE_DOC("HTTPResultHistory"))

// ---- Receivers ----

#define KX_ENDPOINT_FILTER_ROWS(Class)                                                                  \
    KX_TYPED(Class, FilterSourceAddressSet, kWait,                                                      \
             "\n\nCounts only what comes from this address.\n\n:param address: an IP address\n"        \
             ":type address: str\n",                                                                    \
             void(const std::string&))                                                                  \
    KX_INHERITED(Class, FilterSourceAddressGet, kWait, KX_DOC("Returns the filter's source address.", "str")) \
    KX_TYPED(Class, FilterUdpSourcePortSet, kWait,                                                      \
             "\n\nCounts only what comes from this UDP port.\n\n:param port: 1 or more\n:type port: int\n", \
             void(Int32))                                                                               \
    KX_INHERITED(Class, FilterUdpSourcePortGet, kWait, KX_DOC("Returns the filter's UDP source port.", "int")) \
    KX_TYPED(Class, FilterUdpDestinationPortSet, kWait,                                                 \
             "\n\nCounts only what goes to this UDP port.\n\n:param port: 1 or more\n:type port: int\n", \
             void(Int32))                                                                               \
    KX_INHERITED(Class, FilterUdpDestinationPortGet, kWait,                                             \
                 KX_DOC("Returns the filter's UDP destination port.", "int"))                          \
    KX_TYPED(Class, DurationSet, kWait,                                                                 \
             "\n\nSets how long the receiver listens.\n\n:param duration: nanoseconds, 1 or more\n"    \
             ":type duration: int\n",                                                                   \
             void(StdInt64))                                                                            \
    KX_INHERITED(Class, DurationGet, kWait, KX_DOC("Returns how long the receiver listens, in ns.", "int")) \
    KX_METHOD(Class, ResultClear, kWait, "\n\nResets the receiver's counters.\n")

#define KX_ENDPOINT_FILTER_TEXT_DOC KX_DOC("Returns the filter composed from its fields.", "str")

KX_ENDPOINT_FILTER_ROWS(TriggerBasicMobile)
KX_METHOD(TriggerBasicMobile, FilterGet, kWait, KX_ENDPOINT_FILTER_TEXT_DOC)
KX_METHOD(TriggerBasicMobile, ResultGet, kWait,
          KX_DOC("Returns the trigger's cumulative counters.", "TriggerBasicResultSnapshot"))
KX_METHOD(TriggerBasicMobile, ResultHistoryGet, kWait,
          KX_DOC("Returns the trigger's counter history.", "TriggerBasicResultHistory"))

KX_ENDPOINT_FILTER_ROWS(LatencyBasicMobile)
KX_METHOD(LatencyBasicMobile, FilterSet, kLocal, kEndpointPrivateDoc)
KX_METHOD(LatencyBasicMobile, FilterGet, kWait, kEndpointPrivateDoc)
KX_METHOD(LatencyBasicMobile, ResultGet, kWait,
          KX_DOC("Returns the receiver's cumulative counters.", "LatencyBasicResultSnapshot"))
KX_METHOD(LatencyBasicMobile, ResultHistoryGet, kWait,
          KX_DOC("Returns the receiver's counter history.", "LatencyBasicResultHistory"))

KX_ENDPOINT_FILTER_ROWS(LatencyDistributionMobile)
KX_METHOD(LatencyDistributionMobile, FilterSet, kLocal, kEndpointPrivateDoc)
KX_METHOD(LatencyDistributionMobile, FilterGet, kWait, KX_ENDPOINT_FILTER_TEXT_DOC)
KX_METHOD(LatencyDistributionMobile, ResultGet, kWait,
          KX_DOC("Returns a new snapshot of the receiver's counters; the one before is released.",
                 "LatencyDistributionResultSnapshot"))
KX_METHOD(LatencyDistributionMobile, ResultHistoryGet, kWait,
          KX_DOC("Returns the receiver's counter history.", "LatencyDistributionResultHistory"))
KX_METHOD(LatencyDistributionMobile, BucketCountGet, kWait, KX_DOC("Returns the number of buckets.", "int"))
KX_METHOD(LatencyDistributionMobile, BucketWidthGet, kWait, KX_DOC("Returns the width of a bucket, in ns.", "int"))
KX_METHOD(LatencyDistributionMobile, RangeGet, kLocal,
          KX_DOC("Returns the range, (minimum, maximum) in nanoseconds.", "Int64Pair"))
KX_METHOD(LatencyDistributionMobile, RangeMinimumGet, kLocal, KX_DOC("Returns the range's minimum, in ns.", "int"))
KX_METHOD(LatencyDistributionMobile, RangeMaximumGet, kLocal, KX_DOC("Returns the range's maximum, in ns.", "int"))
KX_TYPED(LatencyDistributionMobile, RangeSet, kWait,
          "\n\nSets the range of latencies counted, the maximum excluded.\n\n:param minimum: nanoseconds\n"
          ":type minimum: int\n:param maximum: nanoseconds\n:type maximum: int\n", void(Int64, Int64))
