// Enumerations of wireless endpoints: the agent's log level and the kind
// of a network interface, with their texts. Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace API {

enum class LogLevel : int32_t { Debug = 0, Info = 1, Warning = 2, Error = 3, Critical = 4 };
// "Debug" ... "Critical"; a value without a text throws
// API::InvalidEnumException<LogLevel>; parsing ignores case and throws
// API::PrivateExceptions::ParseEnumException.
std::string ConvertToString(LogLevel level);
LogLevel ConvertLogLevelFromString(const std::string& text);

enum class NetworkInterfaceType : int32_t { Unknown = 0, Loopback = 1, Ethernet = 2, WiFi = 3 };
// "unknown" (lower case) for any other value, never throws.
std::string NetworkInterfaceTypeToString(NetworkInterfaceType type);

}  // namespace API
