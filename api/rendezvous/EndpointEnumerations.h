// Enumerations of wireless endpoints: the agent's state, its log level and
// the kind of a network interface, with their texts and wire codes.
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace API {

enum class LogLevel : int32_t { Debug = 0, Info = 1, Warning = 2, Error = 3, Critical = 4 };
// "Debug" ... "Critical"; a value without a text throws
// API::InvalidEnumException<LogLevel>; parsing ignores case and throws
// API::PrivateExceptions::ParseEnumException.
std::string ConvertToString(LogLevel level);
LogLevel ConvertLogLevelFromString(const std::string& text);

// Wire codes of the log level: Debug 100, Info 200, ... Critical 500.
// LogLevelToWire throws API::ConfigError for a value without a wire code;
// LogLevelFromWire throws API::InvalidEnumException of the wire enumeration
// for a code without a level.
std::int32_t LogLevelToWire(LogLevel level);
LogLevel LogLevelFromWire(std::int32_t code);

// The agent's state. The wire codes do not follow the order: Running is
// 400 and Starting 500.
enum class DeviceStatus : int32_t { Unavailable = 0, Available = 1, Reserved = 2, Starting = 3, Running = 4 };
// "Unavailable" ... "Running"; "(Invalid: <value>)" for any other value.
std::ostream& operator<<(std::ostream& os, DeviceStatus status);
// API::InvalidEnumException of the wire enumeration for an unknown code.
DeviceStatus DeviceStatusFromWire(std::int32_t code);

enum class NetworkInterfaceType : int32_t { Unknown = 0, Loopback = 1, Ethernet = 2, WiFi = 3 };
// "unknown" (lower case) for any other value, never throws.
std::string NetworkInterfaceTypeToString(NetworkInterfaceType type);

}  // namespace API
