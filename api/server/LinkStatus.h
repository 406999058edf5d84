// The enumerations of a physical interface of a traffic server, with their
// texts. The server reports interface type and link status as these texts;
// parsing ignores case. Stateless; any thread.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace API {

enum class LinkStatus : int32_t { Offline = 0, Online = 1, Unplugged = 2, Unknown = 3 };

enum class LinkType : int32_t { Ethernet = 0, USB = 1 };

enum class PhysicalInterfaceType : int32_t { Trunk = 0, NonTrunk = 1, NonTrunkUSB = 2 };

// "Offline", "Online", "Unplugged", "Unknown"; InvalidEnumException<LinkStatus>
// for any other value.
std::string ConvertLinkStatusToString(LinkStatus status);
// Case-insensitive; PrivateExceptions::ParseEnumException
// "LinkStatus: <text>" for a text that names no value.
LinkStatus ParseLinkStatus(std::string text);

// "Ethernet", "USB"; InvalidEnumException<LinkType> otherwise.
std::string ConvertLinkTypeToString(LinkType type);
// Case-insensitive; ParseEnumException "LinkType: <text>".
LinkType ParseLinkType(std::string text);
// Writes the text; throws before writing anything for a value without one.
std::ostream& operator<<(std::ostream& os, LinkType type);

// "trunk", "nontrunk", "usb"; InvalidEnumException<PhysicalInterfaceType> otherwise.
std::string ConvertPhysicalInterfaceTypeToString(PhysicalInterfaceType type);
// Case-insensitive; ParseEnumException "PhysicalInterfaceType: <text>".
PhysicalInterfaceType ParsePhysicalInterfaceType(const std::string& text);

}  // namespace API
