/*
 * Converts the interface enumerations to their texts and back. Each parser lowers the input once,
 * then walks the enum values from 0 up and compares against the lowered text of each value. The
 * converters' switches are therefore the only lists of texts, and parsing accepts any case.
 */
#include "api/server/LinkStatus.h"

#include "api/core/Exception.h"
#include "api/core/Helpers.h"

namespace API {

namespace {

// The first value in [0, count) whose text equals `text` in any case.
template <class E, class Convert>
bool ParseByText(const std::string& text, int count, Convert convert, E& out) {
    // Example: "ONLINE" becomes "online", which matches LinkStatus value 1.
    const std::string wanted = StringToLower(text);
    // count must not exceed the number of enumerators. A value in range without a text would make
    // convert throw.
    for (int value = 0; value < count; ++value) {
        if (StringToLower(convert(static_cast<E>(value))) == wanted) {
            out = static_cast<E>(value);
            return true;
        }
    }
    return false;
}

}  // namespace

std::string ConvertLinkStatusToString(LinkStatus status) {
    switch (status) {
        case LinkStatus::Offline: return "Offline";
        case LinkStatus::Online: return "Online";
        case LinkStatus::Unplugged: return "Unplugged";
        case LinkStatus::Unknown: return "Unknown";
    }
    // Reached only for a value outside the listed enumerators, such as an integer 7 cast to
    // LinkStatus.
    throw InvalidEnumException<LinkStatus>(status);
}

LinkStatus ParseLinkStatus(std::string text) {
    // The initial value is never returned, because a failed parse throws.
    LinkStatus status = LinkStatus::Unknown;
    if (!ParseByText(text, 4, ConvertLinkStatusToString, status)) {
        // The message keeps the text in its original case.
        throw PrivateExceptions::ParseEnumException("LinkStatus: " + text);
    }
    return status;
}

std::string ConvertLinkTypeToString(LinkType type) {
    switch (type) {
        case LinkType::Ethernet: return "Ethernet";
        case LinkType::USB: return "USB";
    }
    // Reached only for a LinkType value outside Ethernet and USB.
    throw InvalidEnumException<LinkType>(type);
}

LinkType ParseLinkType(std::string text) {
    LinkType type = LinkType::Ethernet;
    if (!ParseByText(text, 2, ConvertLinkTypeToString, type)) {
        throw PrivateExceptions::ParseEnumException("LinkType: " + text);
    }
    return type;
}

std::ostream& operator<<(std::ostream& os, LinkType type) { return os << ConvertLinkTypeToString(type); }

std::string ConvertPhysicalInterfaceTypeToString(PhysicalInterfaceType type) {
    switch (type) {
        case PhysicalInterfaceType::Trunk: return "trunk";
        case PhysicalInterfaceType::NonTrunk: return "nontrunk";
        case PhysicalInterfaceType::NonTrunkUSB: return "usb";
    }
    // Reached only for a value outside the three listed enumerators.
    throw InvalidEnumException<PhysicalInterfaceType>(type);
}

PhysicalInterfaceType ParsePhysicalInterfaceType(const std::string& text) {
    PhysicalInterfaceType type = PhysicalInterfaceType::Trunk;
    if (!ParseByText(text, 3, ConvertPhysicalInterfaceTypeToString, type)) {
        throw PrivateExceptions::ParseEnumException("PhysicalInterfaceType: " + text);
    }
    return type;
}

}  // namespace API
