/*
 * Converts the API enumerations to and from their texts, using one string table per enumeration
 * indexed by the value minus that enumeration's first value. TextAt does the bounds-checked
 * lookup. Text wraps it and throws InvalidEnumException for a value outside its table, while the
 * counter-type and interface-type converters return fixed fallback texts instead. Case-insensitive
 * parsers try a fixed order of values through FindAnyCase, the version parsers compare exactly in
 * a loop, and TCP states are parsed through a map built on first use.
 */
#include "api/Enumerations.h"

#include <map>

#include "api/Exception.h"
#include "api/Helpers.h"

namespace API {

namespace {

// The text of a value in [first, first + count), or null.
template <std::size_t N>
const char* TextAt(const char* const (&texts)[N], long long value, long long first = 0) {
    // Shifting by `first` lets each table start at index 0 whatever the lowest value is: with
    // first -1, value -1 gives k 0 and value 1 gives k 2.
    long long k = value - first;
    // Both bounds are checked in long long, so a negative or too large value yields null instead
    // of reading outside the array; for a three-entry table, value 3 gives k 3 and therefore null.
    return k >= 0 && k < static_cast<long long>(N) ? texts[k] : nullptr;
}

template <class E, std::size_t N>
std::string Text(const char* const (&texts)[N], E value, long long first = 0) {
    // A null text means the value has no entry, and this turns into InvalidEnumException carrying
    // the value; converters that need a fallback text call TextAt directly instead.
    if (const char* t = TextAt(texts, static_cast<long long>(value), first)) return t;
    throw InvalidEnumException<E>(value);
}

// The first value whose text equals `text` ignoring case; `order` lists the
// values in comparison order.
template <class E, std::size_t N, std::size_t M>
bool FindAnyCase(const char* const (&texts)[N], const std::string& text, const E (&order)[M], long long first,
                 E& out) {
    // Both sides are lowered, so "INCLUDE", "Include" and "include" all match the entry "include".
    const std::string wanted = StringToLower(text);
    // Values are tried in the order given and the first match wins; this indexing has no bounds
    // check, so every value in `order` minus `first` must be a valid index into `texts`.
    for (E value : order) {
        if (StringToLower(texts[static_cast<long long>(value) - first]) == wanted) {
            out = value;
            return true;
        }
    }
    // No match leaves `out` as the caller set it; every caller then throws.
    return false;
}

// Entry k of each table is the text of value first + k, so a new enumerator needs its text
// inserted at the matching position.
const char* const kScheduleGroupStatus[] = {"configure", "prepared", "started", "stopped", "error"};
const char* const kCounterType[] = {"RxBroadcast", "RxUnicast", "RxAll"};
// These three tables begin with the text of UNKNOWN (value -1), which is why their converters pass
// first = -1.
const char* const kTransmitStatus[] = {"UnknownTransmitStatus", "Inactive", "Active"};
const char* const kTransmitErrorStatus[] = {"UnknownErrorStatus", "None", "OutOfResources"};
const char* const kTransmitErrorSource[] = {"UnknownErrorSource", "None", "Interface", "SchedulingConflict", "TxUser"};
// The IGMP, MLD and TCP-state tables start at value 1 and are always used with first = 1.
const char* const kIGMPVersion[] = {"1", "2", "3"};
const char* const kMulticastFilter[] = {"exclude", "include"};
const char* const kMLDVersion[] = {"1", "2"};
const char* const kPPPoEStatus[] = {"Initial", "Discovering", "Requesting", "SessionActive", "Terminated"};
const char* const kHTTPRequestMethod[] = {"UNDEFINED", "OPTIONS", "GET", "HEAD", "POST", "PUT", "DELETE", "TRACE"};
const char* const kHTTPRequestStatus[] = {"Configuration", "Scheduled", "Connecting", "Running",
                                          "Finished",      "Stopped",   "Error"};
const char* const kHTTPRequestType[] = {"Size", "Duration"};
const char* const kRequestStartType[] = {"direct", "scheduled"};
const char* const kCongestionAvoider[] = {"none", "newreno", "newreno-with-cubic", "sack", "sack-with-cubic"};
const char* const kTCPConnectionState[] = {"CLOSED",     "LISTEN",     "SYN_RECEIVED", "SYN_SENT",
                                           "ESTABLISHED", "FIN_WAIT_1", "FIN_WAIT_2",   "CLOSING",
                                           "CLOSE_WAIT",  "LAST_ACK",   "TIME_WAIT"};
const char* const kHTTPMultiClientStatus[] = {"Configuration", "Scheduled", "Running", "Finished", "Stopped"};
const char* const kLogLevel[] = {"Debug", "Info", "Warning", "Error", "Critical"};
const char* const kNetworkInterfaceType[] = {"Unknown", "Loopback", "Ethernet", "WiFi"};

}  // namespace

std::string ConvertScheduleGroupStatusToString(ScheduleGroupStatus status) { return Text(kScheduleGroupStatus, status); }

std::string ConvertCounterType(KestrixPortResultRxData::CounterType type) {
    const char* t = TextAt(kCounterType, static_cast<long long>(type));
    // Any value other than the three counter types gives "UNKNOWN" rather than throwing.
    return t ? t : "UNKNOWN";
}

std::string ConvertRuntimeTransmitStatus(StreamRuntimeStatus::transmit_status status) {
    // With first -1, ACTIVE (1) gives index 2, which is "Active".
    return Text(kTransmitStatus, status, -1);
}
std::string ConvertRuntimeTransmitErrorStatus(StreamRuntimeStatus::transmit_error_status status) {
    return Text(kTransmitErrorStatus, status, -1);
}
std::string ConvertRuntimeTransmitErrorSource(StreamRuntimeStatus::transmit_error_source source) {
    return Text(kTransmitErrorSource, source, -1);
}

// With first 1, IGMPv2 gives index 1, "2"; a value 0 would give index -1 and throw.
std::string IGMPVersionToString(IGMPVersion version) { return Text(kIGMPVersion, version, 1); }
IGMPVersion ParseIGMPVersion(const std::string& text) {
    // The match is exact, and v both indexes the table (v - 1) and becomes the result: "2" gives
    // IGMPv2, while " 2" or "v2" fall through and throw.
    for (int v = 1; v <= 3; ++v)
        if (text == kIGMPVersion[v - 1]) return static_cast<IGMPVersion>(v);
    throw PrivateExceptions::ParseEnumException("Not a valid IGMP version: " + text);
}

std::string MulticastFilterToString(MulticastSourceFilter filter) { return Text(kMulticastFilter, filter); }
MulticastSourceFilter ParseMulticastFilter(const std::string& text) {
    // Because the two texts differ beyond case, the order does not change the result; "EXCLUDE"
    // parses to Exclude.
    static const MulticastSourceFilter order[] = {MulticastSourceFilter::Include, MulticastSourceFilter::Exclude};
    MulticastSourceFilter out{};
    if (!FindAnyCase(kMulticastFilter, text, order, 0, out))
        throw PrivateExceptions::ParseEnumException("Not a valid Multicast filter: " + text);
    return out;
}

std::string MLDVersionToString(MLDVersion version) { return Text(kMLDVersion, version, 1); }
MLDVersion ParseMLDVersion(const std::string& text) {
    for (int v = 1; v <= 2; ++v)
        if (text == kMLDVersion[v - 1]) return static_cast<MLDVersion>(v);
    throw PrivateExceptions::ParseEnumException("Not a valid MLD version: " + text);
}

std::string ConvertPPPoEStatusToString(PPPoEStatus status) { return Text(kPPPoEStatus, status); }

std::string ConvertHTTPRequestMethodToString(HTTPRequestMethod method) { return Text(kHTTPRequestMethod, method); }
HTTPRequestMethod ParseHTTPRequestMethodFromString(const std::string& text) {
    static const HTTPRequestMethod order[] = {
        HTTPRequestMethod::Undefined, HTTPRequestMethod::Options, HTTPRequestMethod::Get,    HTTPRequestMethod::Head,
        HTTPRequestMethod::Post,      HTTPRequestMethod::Put,     HTTPRequestMethod::Delete, HTTPRequestMethod::Trace};
    HTTPRequestMethod out{};
    // An unknown method throws with the bare text as its message, while the multicast, status and
    // start-type parsers prefix a label.
    if (!FindAnyCase(kHTTPRequestMethod, text, order, 0, out)) throw PrivateExceptions::ParseEnumException(text);
    return out;
}

std::string ConvertHTTPRequestStatusToString(HTTPRequestStatus status) { return Text(kHTTPRequestStatus, status); }
HTTPRequestStatus ParseHTTPRequestStatusFromString(const std::string& text) {
    static const HTTPRequestStatus order[] = {HTTPRequestStatus::Configuration, HTTPRequestStatus::Scheduled,
                                              HTTPRequestStatus::Connecting,    HTTPRequestStatus::Running,
                                              HTTPRequestStatus::Finished,      HTTPRequestStatus::Stopped,
                                              HTTPRequestStatus::Error};
    HTTPRequestStatus out{};
    if (!FindAnyCase(kHTTPRequestStatus, text, order, 0, out))
        throw PrivateExceptions::ParseEnumException("HTTPRequestStatus: " + text);
    return out;
}

std::string ConvertHTTPRequestTypeToString(HTTPRequestType type) { return Text(kHTTPRequestType, type); }
HTTPRequestType ParseHTTPRequestTypeFromString(std::string text) {
    // Duration is tried before Size; both "duration" and "DURATION" parse to Duration.
    static const HTTPRequestType order[] = {HTTPRequestType::Duration, HTTPRequestType::Size};
    HTTPRequestType out{};
    if (!FindAnyCase(kHTTPRequestType, text, order, 0, out)) throw PrivateExceptions::ParseEnumException(text);
    return out;
}

std::string ConvertRequestStartTypeToString(HTTPClient::RequestStartType type) { return Text(kRequestStartType, type); }
HTTPClient::RequestStartType ParseRequestStartType(std::string text) {
    static const HTTPClient::RequestStartType order[] = {HTTPClient::RequestStartType::Direct,
                                                         HTTPClient::RequestStartType::Scheduled};
    HTTPClient::RequestStartType out{};
    if (!FindAnyCase(kRequestStartType, text, order, 0, out))
        throw PrivateExceptions::ParseEnumException("RequestStartType: " + text);
    return out;
}

std::string ConvertTCPCongestionAvoidanceAlgorithmToString(TCPCongestionAvoidanceAlgorithm algorithm) {
    return Text(kCongestionAvoider, algorithm);
}
TCPCongestionAvoidanceAlgorithm ParseTCPCongestionAvoidanceAlgorithmFromString(std::string text) {
    using A = TCPCongestionAvoidanceAlgorithm;
    static const A order[] = {A::None, A::NewReno, A::NewRenoWithCubic, A::Sack, A::SackWithCubic};
    A out{};
    // An unknown text throws InvalidCongestionAvoider rather than ParseEnumException, and
    // "NewReno-With-Cubic" still parses to NewRenoWithCubic because case is ignored.
    if (!FindAnyCase(kCongestionAvoider, text, order, 0, out)) throw PrivateExceptions::InvalidCongestionAvoider(text);
    return out;
}

// First is 1 because CLOSED is 1, so TIME_WAIT (11) gives index 10.
std::string ConvertTCPConnectionStateToString(TCPConnectionState state) { return Text(kTCPConnectionState, state, 1); }
TCPConnectionState ParseTCPConnectionStateFromString(const std::string& text) {
    // Built once; thread-safe static initialisation.
    static const std::map<std::string, TCPConnectionState> table = [] {
        std::map<std::string, TCPConnectionState> t;
        // Keys are the exact texts mapped to values 1 to 11, so lookup is case-sensitive:
        // "ESTABLISHED" gives value 5, while "established" throws.
        for (int v = 1; v <= 11; ++v) t.emplace(kTCPConnectionState[v - 1], static_cast<TCPConnectionState>(v));
        return t;
    }();
    auto it = table.find(text);
    if (it == table.end()) throw PrivateExceptions::ParseEnumException(text);
    return it->second;
}

std::string ConvertHTTPMultiClientStatusToString(HTTPMultiClientStatus status) {
    return Text(kHTTPMultiClientStatus, status);
}

// This overload is named for the argument type rather than the enumeration, and it throws for
// values outside 0 to 4 like the table-based converters.
std::string ConvertToString(LogLevel level) { return Text(kLogLevel, level); }
LogLevel ConvertLogLevelFromString(const std::string& text) {
    static const LogLevel order[] = {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error,
                                     LogLevel::Critical};
    LogLevel out{};
    if (!FindAnyCase(kLogLevel, text, order, 0, out)) throw PrivateExceptions::ParseEnumException(text);
    return out;
}

std::string NetworkInterfaceTypeToString(NetworkInterfaceType type) {
    const char* t = TextAt(kNetworkInterfaceType, static_cast<long long>(type));
    // The fallback is lower-case "unknown", which differs from the table's "Unknown" for value 0,
    // so an out-of-range value can be told apart in the text.
    return t ? t : "unknown";
}

}  // namespace API
