// api/http: HTTP clients and servers, the HTTP request-page schedule, their
// list types and the conversions of the HTTP enumerations.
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
