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

KX_CLASS(HTTPServer, API::HTTPServer, API::AbstractObject)
KX_CLASS(HTTPClient, API::HTTPClient, API::SchedulableObject, API::GroupSchedulableObject)
KX_CLASS(HTTPScheduleRequestPage, API::HTTPScheduleRequestPage, API::Schedule)

KX_METHOD(HTTPClient, RequestStartTypeSet, kWait, nullptr)
KX_METHOD(HTTPClient, RequestStartTypeGet, kLocal, nullptr)

// Settings: each sends its command; the getters marked kLocal answer from
// the cache, the others may ask the server.
KX_TYPED(HTTPClient, RequestSizeSet, kWait, nullptr, void(Int64))
KX_METHOD(HTTPClient, RequestSizeGet, kLocal, nullptr)
KX_TYPED(HTTPClient, RequestDurationSet, kWait, nullptr, void(Int64))
KX_METHOD(HTTPClient, RequestDurationGet, kLocal, nullptr)
KX_TYPED(HTTPClient, RequestRateLimitSet, kWait, nullptr, void(Int64))
KX_METHOD(HTTPClient, RequestRateLimitGet, kLocal, nullptr)
KX_TYPED(HTTPClient, RequestInitialTimeToWaitSet, kWait, nullptr, void(Int64))
KX_METHOD(HTTPClient, RequestInitialTimeToWaitGet, kLocal, nullptr)
KX_OVERLOADED(HTTPClient, HttpMethodSet, kWait, nullptr, void(API::HTTPRequestMethod), void(TextNotNone))
KX_METHOD(HTTPClient, HttpMethodGet, kWait, nullptr)
KX_METHOD(HTTPClient, RemoteAddressSet, kWait, nullptr)
KX_METHOD(HTTPClient, RemoteAddressGet, kWait, nullptr)
KX_TYPED(HTTPClient, LocalPortSet, kWait, nullptr, void(Int32))
KX_METHOD(HTTPClient, LocalPortGet, kWait, nullptr)
KX_TYPED(HTTPClient, RemotePortSet, kWait, nullptr, void(Int32))
KX_METHOD(HTTPClient, RemotePortGet, kWait, nullptr)
KX_TYPED(HTTPClient, TypeOfServiceSet, kWait, nullptr, void(Int32))
KX_METHOD(HTTPClient, TypeOfServiceGet, kLocal, nullptr)
KX_OVERLOADED(HTTPClient, LatencyEnable, kWait, nullptr, void(bool), void())
KX_METHOD(HTTPClient, RestartEnable, kWait, nullptr)
KX_METHOD(HTTPClient, RestartIsEnabled, kLocal, nullptr)
KX_METHOD(HTTPClient, TcpPragueEnable, kWait, nullptr)
KX_METHOD(HTTPClient, TcpPragueIsEnabled, kWait, nullptr)
KX_TYPED(HTTPClient, HistorySamplingIntervalDurationSet, kWait, nullptr, void(Int64))
KX_METHOD(HTTPClient, HistorySamplingIntervalDurationGet, kWait, nullptr)
KX_METHOD(HTTPClient, CaptureEnable, kWait, nullptr)
KX_METHOD(HTTPClient, IsCaptureEnabled, kLocal, nullptr)

// Readings the server answers at every call (ServerClientIdGet: once).
KX_METHOD(HTTPClient, RequestStatusGet, kWait, nullptr)
KX_METHOD(HTTPClient, ErrorMessageGet, kWait, nullptr)
KX_METHOD(HTTPClient, ClientIdGet, kWait, nullptr)
KX_METHOD(HTTPClient, ServerIdGet, kWait, nullptr)
KX_METHOD(HTTPClient, ServerClientIdGet, kWait, nullptr)

namespace {
using HTTPServerVector = std::vector<API::HTTPServer*>;
using HTTPClientVector = std::vector<API::HTTPClient*>;
}  // namespace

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
