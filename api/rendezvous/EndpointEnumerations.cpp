#include "api/rendezvous/EndpointEnumerations.h"

#include "api/core/EnumText.h"

namespace API {

namespace {
const char* const kLogLevel[] = {"Debug", "Info", "Warning", "Error", "Critical"};
const char* const kNetworkInterfaceType[] = {"Unknown", "Loopback", "Ethernet", "WiFi"};
}  // namespace

std::string ConvertToString(LogLevel level) { return EnumText::Of(kLogLevel, level); }
LogLevel ConvertLogLevelFromString(const std::string& text) {
    static const LogLevel order[] = {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error,
                                     LogLevel::Critical};
    LogLevel out{};
    if (!EnumText::FindAnyCase(kLogLevel, text, order, 0, out)) throw PrivateExceptions::ParseEnumException(text);
    return out;
}

std::string NetworkInterfaceTypeToString(NetworkInterfaceType type) {
    const char* t = EnumText::At(kNetworkInterfaceType, static_cast<long long>(type));
    return t ? t : "unknown";
}

}  // namespace API
