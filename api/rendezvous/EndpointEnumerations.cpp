/*
 * Converts the endpoint enumerations to and from their texts and wire codes, using fixed tables
 * kept in enum value order. Log level codes are computed as (value + 1) * 100. Device status codes
 * come from a lookup table, because Starting and Running sit on the wire in the opposite order to
 * the enum.
 */
#include "api/rendezvous/EndpointEnumerations.h"

#include "api/core/EnumText.h"
#include "api/core/Exception.h"
#include "communication/MobileDeviceCommands.h"

namespace API {

namespace {
const char* const kLogLevel[] = {"Debug", "Info", "Warning", "Error", "Critical"};
const char* const kDeviceStatus[] = {"Unavailable", "Available", "Reserved", "Starting", "Running"};
// Wire code of each DeviceStatus, in value order.
const std::int32_t kDeviceStatusWire[] = {100, 200, 300, 500, 400};
const char* const kNetworkInterfaceType[] = {"Unknown", "Loopback", "Ethernet", "WiFi"};
}  // namespace

std::string ConvertToString(LogLevel level) { return EnumText::Of(kLogLevel, level); }
LogLevel ConvertLogLevelFromString(const std::string& text) {
    // Kept in the same order as kLogLevel, so the position of the matched text picks the level.
    static const LogLevel order[] = {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error,
                                     LogLevel::Critical};
    LogLevel out{};
    if (!EnumText::FindAnyCase(kLogLevel, text, order, 0, out)) throw PrivateExceptions::ParseEnumException(text);
    return out;
}

std::int32_t LogLevelToWire(LogLevel level) {
    const auto value = static_cast<std::int32_t>(level);
    if (value < 0 || value > 4) {
        throw ConfigError("LogLevel " + std::to_string(value) + " is not one of Debug (0) to Critical (4)");
    }
    // Debug (0) gives 100 and Critical (4) gives 500.
    return (value + 1) * 100;
}

LogLevel LogLevelFromWire(std::int32_t code) {
    // Only multiples of 100 from 100 to 500 map back: 300 gives 3 - 1 = 2, Warning, while 250 or
    // 600 throw.
    if (code < 100 || code > 500 || code % 100 != 0) {
        throw InvalidEnumException<Orvanta::Communication::MobileDevice::LogLevel>(
            static_cast<Orvanta::Communication::MobileDevice::LogLevel>(code));
    }
    return static_cast<LogLevel>(code / 100 - 1);
}

std::ostream& operator<<(std::ostream& os, DeviceStatus status) {
    const char* t = EnumText::At(kDeviceStatus, static_cast<long long>(status));
    if (t) return os << t;
    return os << "(Invalid: " << static_cast<std::int32_t>(status) << ")";
}

DeviceStatus DeviceStatusFromWire(std::int32_t code) {
    // Linear search of the wire table: code 400 is found at index 4, Running, and code 500 at
    // index 3, Starting.
    for (std::int32_t i = 0; i < 5; ++i) {
        if (kDeviceStatusWire[i] == code) return static_cast<DeviceStatus>(i);
    }
    throw InvalidEnumException<Orvanta::Communication::MobileDevice::DeviceState>(
        static_cast<Orvanta::Communication::MobileDevice::DeviceState>(code));
}

std::string NetworkInterfaceTypeToString(NetworkInterfaceType type) {
    const char* t = EnumText::At(kNetworkInterfaceType, static_cast<long long>(type));
    return t ? t : "unknown";
}

}  // namespace API
