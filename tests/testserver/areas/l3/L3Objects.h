// The layer-3 area's object kinds: a port's IPv4 or IPv6 stack, which
// belongs to the port and keeps its addresses, and the protocol objects
// made on it (DHCP clients on the port, IGMP on the stack; MLD in
// areas/mld/). All leave the store with their port. Loop thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/ObjectStore.h"

namespace kestrix {
namespace testserver {

// The IPv4 address of `text` as a number, first byte highest; nothing for
// a text that is no IPv4 address.
std::optional<std::uint32_t> ReadIPv4Number(const std::string& text);

class IPv4Stack : public Object {
public:
    static constexpr const char* kKind = "IPv4";
    const char* kind() const override { return kKind; }

    std::uint32_t address = 0;  // 0: none
    std::uint32_t netmask = 0;
    std::uint32_t gateway = 0;
    std::map<std::uint32_t, std::string> arpCache;  // address -> MAC text
    int gratuitousRequests = 0;
    int gratuitousReplies = 0;
};

class IPv6Stack : public Object {
public:
    static constexpr const char* kKind = "IPv6";
    const char* kind() const override { return kKind; }

    using Bytes = std::array<std::uint8_t, 16>;
    struct Prefixed {
        Bytes address;
        int prefixLength;
    };

    std::vector<Prefixed> manual;     // in the order of addition
    std::vector<Prefixed> stateless;  // from the last autoconfiguration
    std::optional<Bytes> gateway;     // set by "IPv6.SetGateway"
    std::optional<Bytes> router;      // found by the last autoconfiguration
    std::map<Bytes, std::string> neighbourCache;  // address -> MAC text
};

// The IGMP object of the stack; it holds nothing yet. The DHCP clients are
// in areas/dhcp/DHCPObjects.h.
class IGMPObject : public Object {
public:
    static constexpr const char* kKind = "IGMP";
    const char* kind() const override { return kKind; }
};

}  // namespace testserver
}  // namespace kestrix
