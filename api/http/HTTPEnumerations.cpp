/*
 * Turns the HTTP enumerations into their texts and back, using one table of texts per enumeration
 * and the EnumText helpers. Converting a value looks its text up with EnumText::Of. Parsing hands
 * the text, the table and a static array of values to EnumText::FindAnyCase, and throws when that
 * finds no match. The stream operators write the converted text, so they throw for the same values
 * as the conversions. HTTPRequestStatus has its own stream operator in HTTPRequestStatus.cpp, with
 * a copy of its table.
 */
#include "api/http/HTTPEnumerations.h"

#include "api/core/EnumText.h"

namespace API {

namespace {

// Texts follow the order of HTTPRequestMethod's values, so "UNDEFINED" sits at Undefined = 0 and
// "TRACE" at Trace = 7. Adding a method means editing this table, the enum and the parse array
// below together.
const char* const kHTTPRequestMethod[] = {"UNDEFINED", "OPTIONS", "GET", "HEAD", "POST", "PUT", "DELETE", "TRACE"};
// Must keep the same texts in the same order as kNames in HTTPRequestStatus.cpp, which the stream
// operator there indexes by value.
const char* const kHTTPRequestStatus[] = {"Configuration", "Scheduled", "Connecting", "Running",
                                          "Finished",      "Stopped",   "Error"};
const char* const kHTTPRequestType[] = {"Size", "Duration"};
const char* const kRequestStartType[] = {"direct", "scheduled"};
// These texts are already lower case, and the multi-client's congestion setter lowers them again
// before sending.
const char* const kCongestionAvoider[] = {"none", "newreno", "newreno-with-cubic", "sack", "sack-with-cubic"};
const char* const kHTTPMultiClientStatus[] = {"Configuration", "Scheduled", "Running", "Finished", "Stopped"};

}  // namespace

std::string ConvertHTTPRequestMethodToString(HTTPRequestMethod method) { return EnumText::Of(kHTTPRequestMethod, method); }
HTTPRequestMethod ParseHTTPRequestMethodFromString(const std::string& text) {
    static const HTTPRequestMethod order[] = {
        HTTPRequestMethod::Undefined, HTTPRequestMethod::Options, HTTPRequestMethod::Get,    HTTPRequestMethod::Head,
        HTTPRequestMethod::Post,      HTTPRequestMethod::Put,     HTTPRequestMethod::Delete, HTTPRequestMethod::Trace};
    HTTPRequestMethod out{};
    // The exception carries the raw text, while the status and start-type parsers below prefix
    // their enumeration's name.
    if (!EnumText::FindAnyCase(kHTTPRequestMethod, text, order, 0, out)) throw PrivateExceptions::ParseEnumException(text);
    return out;
}
std::ostream& operator<<(std::ostream& os, HTTPRequestMethod method) {
    return os << ConvertHTTPRequestMethodToString(method);
}

std::string ConvertHTTPRequestStatusToString(HTTPRequestStatus status) { return EnumText::Of(kHTTPRequestStatus, status); }
HTTPRequestStatus ParseHTTPRequestStatusFromString(const std::string& text) {
    static const HTTPRequestStatus order[] = {HTTPRequestStatus::Configuration, HTTPRequestStatus::Scheduled,
                                              HTTPRequestStatus::Connecting,    HTTPRequestStatus::Running,
                                              HTTPRequestStatus::Finished,      HTTPRequestStatus::Stopped,
                                              HTTPRequestStatus::Error};
    HTTPRequestStatus out{};
    if (!EnumText::FindAnyCase(kHTTPRequestStatus, text, order, 0, out))
        throw PrivateExceptions::ParseEnumException("HTTPRequestStatus: " + text);
    return out;
}

std::string ConvertHTTPRequestTypeToString(HTTPRequestType type) { return EnumText::Of(kHTTPRequestType, type); }
HTTPRequestType ParseHTTPRequestTypeFromString(std::string text) {
    static const HTTPRequestType order[] = {HTTPRequestType::Duration, HTTPRequestType::Size};
    HTTPRequestType out{};
    if (!EnumText::FindAnyCase(kHTTPRequestType, text, order, 0, out)) throw PrivateExceptions::ParseEnumException(text);
    return out;
}

std::string ConvertRequestStartTypeToString(HTTPClient::RequestStartType type) { return EnumText::Of(kRequestStartType, type); }
HTTPClient::RequestStartType ParseRequestStartType(std::string text) {
    static const HTTPClient::RequestStartType order[] = {HTTPClient::RequestStartType::Direct,
                                                         HTTPClient::RequestStartType::Scheduled};
    HTTPClient::RequestStartType out{};
    if (!EnumText::FindAnyCase(kRequestStartType, text, order, 0, out))
        throw PrivateExceptions::ParseEnumException("RequestStartType: " + text);
    return out;
}

std::string ConvertTCPCongestionAvoidanceAlgorithmToString(TCPCongestionAvoidanceAlgorithm algorithm) {
    return EnumText::Of(kCongestionAvoider, algorithm);
}
TCPCongestionAvoidanceAlgorithm ParseTCPCongestionAvoidanceAlgorithmFromString(std::string text) {
    using A = TCPCongestionAvoidanceAlgorithm;
    static const A order[] = {A::None, A::NewReno, A::NewRenoWithCubic, A::Sack, A::SackWithCubic};
    A out{};
    // TcpCongestionAvoidanceAlgorithmGet also takes this path, for the text the server answers.
    if (!EnumText::FindAnyCase(kCongestionAvoider, text, order, 0, out)) throw PrivateExceptions::InvalidCongestionAvoider(text);
    return out;
}
std::ostream& operator<<(std::ostream& os, TCPCongestionAvoidanceAlgorithm algorithm) {
    return os << ConvertTCPCongestionAvoidanceAlgorithmToString(algorithm);
}

// There is no parse function here, because the multi-client status arrives as a wire code and
// HTTPMultiClientStatusFromWireCode maps it.
std::string ConvertHTTPMultiClientStatusToString(HTTPMultiClientStatus status) {
    return EnumText::Of(kHTTPMultiClientStatus, status);
}

}  // namespace API
