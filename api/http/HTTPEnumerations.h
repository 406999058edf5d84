// Enumerations of HTTP sessions and their TCP settings, with their texts.
// A value without a text throws API::InvalidEnumException<E> unless
// stated; parse functions throw API::PrivateExceptions::ParseEnumException.
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "api/http/HTTPClient.h"
#include "api/http/HTTPRequestStatus.h"

namespace API {

enum class HTTPRequestMethod : int32_t { Undefined = 0, Options = 1, Get = 2, Head = 3, Post = 4, Put = 5, Delete = 6, Trace = 7 };
// "UNDEFINED" ... "TRACE"; parsing ignores case.
std::string ConvertHTTPRequestMethodToString(HTTPRequestMethod method);
HTTPRequestMethod ParseHTTPRequestMethodFromString(const std::string& text);
// Writes the method's text.
std::ostream& operator<<(std::ostream& os, HTTPRequestMethod method);

std::string ConvertHTTPRequestStatusToString(HTTPRequestStatus status);
HTTPRequestStatus ParseHTTPRequestStatusFromString(const std::string& text);

enum class HTTPRequestType : int32_t { Size = 0, Duration = 1 };
std::string ConvertHTTPRequestTypeToString(HTTPRequestType type);
HTTPRequestType ParseHTTPRequestTypeFromString(std::string text);

// "direct", "scheduled".
std::string ConvertRequestStartTypeToString(HTTPClient::RequestStartType type);
HTTPClient::RequestStartType ParseRequestStartType(std::string text);

enum class TCPCongestionAvoidanceAlgorithm : int32_t { None = 0, NewReno = 1, NewRenoWithCubic = 2, Sack = 3, SackWithCubic = 4 };
// "none", "newreno", "newreno-with-cubic", "sack", "sack-with-cubic"; a text
// without a value throws PrivateExceptions::InvalidCongestionAvoider.
std::string ConvertTCPCongestionAvoidanceAlgorithmToString(TCPCongestionAvoidanceAlgorithm algorithm);
TCPCongestionAvoidanceAlgorithm ParseTCPCongestionAvoidanceAlgorithmFromString(std::string text);
// Writes the algorithm's text.
std::ostream& operator<<(std::ostream& os, TCPCongestionAvoidanceAlgorithm algorithm);

enum class HTTPMultiClientStatus : int32_t { Configuration = 0, Scheduled = 1, Running = 2, Finished = 3, Stopped = 4 };
std::string ConvertHTTPMultiClientStatusToString(HTTPMultiClientStatus status);

}  // namespace API
