// Enumerations of the port, stream, protocol, HTTP, TCP, endpoint and
// logging features, with their texts. A value without a text throws
// API::InvalidEnumException<E> unless stated; parse functions throw
// API::PrivateExceptions::ParseEnumException. Stateless apart from the TCP
// state table built on first use; any thread.
//
// StreamRuntimeStatus holds only its enumerations here; the class grows
// with its features.
#pragma once

#include <cstdint>
#include <string>

#include "api/HTTPClient.h"
#include "api/HTTPRequestStatus.h"
#include "api/KestrixPortResultRxData.h"
#include "api/ScheduleGroup.h"

namespace API {

// "configure", "prepared", "started", "stopped", "error".
std::string ConvertScheduleGroupStatusToString(ScheduleGroupStatus status);

// "RxBroadcast", "RxUnicast", "RxAll"; "UNKNOWN" for any other value, never throws.
std::string ConvertCounterType(KestrixPortResultRxData::CounterType type);

struct StreamRuntimeStatus {
    enum class transmit_status : int32_t { UNKNOWN = -1, INACTIVE = 0, ACTIVE = 1 };
    enum class transmit_error_status : int32_t { UNKNOWN = -1, NONE = 0, OUT_OF_RESOURCES = 1 };
    enum class transmit_error_source : int32_t {
        UNKNOWN = -1,
        NONE = 0,
        INTERFACE_HARDWARE = 1,
        SCHEDULING_CONFLICT = 2,
        TXUSER = 3,
    };
};
std::string ConvertRuntimeTransmitStatus(StreamRuntimeStatus::transmit_status status);
std::string ConvertRuntimeTransmitErrorStatus(StreamRuntimeStatus::transmit_error_status status);
std::string ConvertRuntimeTransmitErrorSource(StreamRuntimeStatus::transmit_error_source source);

enum class IGMPVersion : uint8_t { IGMPv1 = 1, IGMPv2 = 2, IGMPv3 = 3 };
// "1", "2", "3"; parsing is exact.
std::string IGMPVersionToString(IGMPVersion version);
IGMPVersion ParseIGMPVersion(const std::string& text);

enum class MulticastSourceFilter : uint8_t { Exclude = 0, Include = 1 };
// "exclude", "include"; parsing ignores case.
std::string MulticastFilterToString(MulticastSourceFilter filter);
MulticastSourceFilter ParseMulticastFilter(const std::string& text);

enum class MLDVersion : uint8_t { MLDv1 = 1, MLDv2 = 2 };
// "1", "2"; parsing is exact.
std::string MLDVersionToString(MLDVersion version);
MLDVersion ParseMLDVersion(const std::string& text);

enum class PPPoEStatus : int32_t { Initial = 0, Discovering = 1, Requesting = 2, SessionActive = 3, Terminated = 4 };
std::string ConvertPPPoEStatusToString(PPPoEStatus status);

enum class HTTPRequestMethod : int32_t { Undefined = 0, Options = 1, Get = 2, Head = 3, Post = 4, Put = 5, Delete = 6, Trace = 7 };
// "UNDEFINED" ... "TRACE"; parsing ignores case.
std::string ConvertHTTPRequestMethodToString(HTTPRequestMethod method);
HTTPRequestMethod ParseHTTPRequestMethodFromString(const std::string& text);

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

// No value 0.
enum class TCPConnectionState : int32_t {
    CLOSED = 1,
    LISTEN = 2,
    SYN_RECEIVED = 3,
    SYN_SENT = 4,
    ESTABLISHED = 5,
    FIN_WAIT_1 = 6,
    FIN_WAIT_2 = 7,
    CLOSING = 8,
    CLOSE_WAIT = 9,
    LAST_ACK = 10,
    TIME_WAIT = 11,
};
// The enumerator names; parsing is exact.
std::string ConvertTCPConnectionStateToString(TCPConnectionState state);
TCPConnectionState ParseTCPConnectionStateFromString(const std::string& text);

enum class HTTPMultiClientStatus : int32_t { Configuration = 0, Scheduled = 1, Running = 2, Finished = 3, Stopped = 4 };
std::string ConvertHTTPMultiClientStatusToString(HTTPMultiClientStatus status);

enum class LogLevel : int32_t { Debug = 0, Info = 1, Warning = 2, Error = 3, Critical = 4 };
// "Debug" ... "Critical"; parsing ignores case.
std::string ConvertToString(LogLevel level);
LogLevel ConvertLogLevelFromString(const std::string& text);

enum class NetworkInterfaceType : int32_t { Unknown = 0, Loopback = 1, Ethernet = 2, WiFi = 3 };
// "unknown" (lower case) for any other value, never throws.
std::string NetworkInterfaceTypeToString(NetworkInterfaceType type);

}  // namespace API
