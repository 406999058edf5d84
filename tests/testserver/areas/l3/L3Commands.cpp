// Commands of a port's layer 3. Each port holds at most one stack, IPv4 or
// IPv6, which keeps the port's addresses. Address resolution answers for
// the addresses that other ports of this server hold on the same subnet
// (IPv4) or link (IPv6) with their MAC address, and refuses the rest with
// AddressResolutionFailed. Stateless autoconfiguration takes the /64
// prefixes of the manual addresses of the server's other IPv6 ports as
// advertised (RouterSolicitationFailed when there are none) and forms the
// port's addresses from them and its MAC address.
//
// Texts a real server refuses: BadIPAddress for a text that is no address
// of the family (texts longer than 64 characters are not read), ConfigError
// for a netmask that is not one and for a gateway that is the port's own
// address, InvalidConfig (message: the value) for a prefix length out of
// 0..128, IncompleteConfig for gratuitous ARP without an address.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "areas/dhcp/DHCPObjects.h"
#include "areas/l3/L3Objects.h"
#include "areas/port/PortObjects.h"
#include "communication/AddressSupport.h"
#include "communication/IPv4Address.h"
#include "communication/IPv6Address.h"
#include "communication/MACAddress.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

std::optional<std::uint32_t> ReadIPv4Number(const std::string& text) {
    Orvanta::IPv4Address address;
    if (!address.assign(text)) return std::nullopt;
    const auto& b = address.bytes();
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

namespace {

using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;
namespace Errors = Orvanta::Communication;
using V6Bytes = IPv6Stack::Bytes;

constexpr std::size_t kLongestAddressText = 64;

// ---- Texts and values ----------------------------------------------------------

std::optional<std::uint32_t> ReadIPv4(const std::string& text) {
    if (text.size() > kLongestAddressText) return std::nullopt;
    return ReadIPv4Number(text);
}

std::string IPv4Text(std::uint32_t value) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                                   static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    return Orvanta::AddressSupport::FormatIPv4(bytes);
}

std::optional<V6Bytes> ReadIPv6(const std::string& text) {
    if (text.empty() || text.size() > kLongestAddressText) return std::nullopt;
    Orvanta::IPv6Address address;
    if (!address.assign(text)) return std::nullopt;
    return address.bytes();
}

std::string IPv6Text(const V6Bytes& bytes) { return Orvanta::AddressSupport::FormatIPv6(bytes.data()); }

// The port's MAC address as six bytes (all zero when it has none).
std::array<std::uint8_t, 6> MacOf(const Port& port) {
    Orvanta::MACAddress mac;
    if (port.mac.empty() || !mac.assign(port.mac)) return {};
    return mac.bytes();
}

std::string MacText(const Port& port) {
    const std::array<std::uint8_t, 6> bytes = MacOf(port);
    return Orvanta::AddressSupport::FormatMAC(bytes.data());
}

// `prefix` (its first 8 bytes) followed by the modified EUI-64 of the MAC.
V6Bytes WithInterfaceId(const V6Bytes& prefix, const Port& port) {
    const std::array<std::uint8_t, 6> mac = MacOf(port);
    V6Bytes out = prefix;
    const std::uint8_t id[8] = {static_cast<std::uint8_t>(mac[0] ^ 0x02), mac[1], mac[2], 0xff, 0xfe, mac[3], mac[4],
                                mac[5]};
    for (std::size_t i = 0; i < 8; ++i) out[8 + i] = id[i];
    return out;
}

V6Bytes LinkLocalOf(const Port& port) {
    V6Bytes prefix{};
    prefix[0] = 0xfe;
    prefix[1] = 0x80;
    return WithInterfaceId(prefix, port);
}

// Whether a and b agree in their first `bits` bits.
bool SamePrefix(const V6Bytes& a, const V6Bytes& b, int bits) {
    for (int i = 0; i < bits; ++i) {
        const int byte = i / 8, shift = 7 - i % 8;
        if (((a[byte] >> shift) & 1) != ((b[byte] >> shift) & 1)) return false;
    }
    return true;
}

int CommonPrefixBits(const V6Bytes& a, const V6Bytes& b) {
    int bits = 0;
    while (bits < 128 && SamePrefix(a, b, bits + 1)) ++bits;
    return bits;
}

bool IsLinkLocal(const V6Bytes& a) { return a[0] == 0xfe && (a[1] & 0xc0) == 0x80; }

// ---- Stacks and their ports ---------------------------------------------------

template <class Stack>
std::shared_ptr<Stack> StackOfPort(const ServerState& state, const RemoteId& port) {
    for (auto& stack : state.objects.all<Stack>()) {
        if (stack->owner() == port) return stack;
    }
    return nullptr;
}

// [port id] -> a new stack of kind Stack on the port; ConfigError when the
// port has a stack already.
template <class Stack>
RecursiveAttribute AddStack(Request& request) {
    request.args.expectCount(1);
    const RemoteId port = request.args.remoteId(0);
    request.state.objects.get<Port>(port);
    if (StackOfPort<IPv4Stack>(request.state, port) || StackOfPort<IPv6Stack>(request.state, port)) {
        Raise<Errors::ConfigError>("port " + port.toString() + " has a layer 3 already");
    }
    return wire::Id(request.state.objects.add(std::make_shared<Stack>(), port));
}

// [port id] -> a new protocol object on the port, which needs a Stack.
template <class Protocol, class Stack>
RecursiveAttribute CreateOnPortStack(Request& request) {
    request.args.expectCount(1);
    const RemoteId port = request.args.remoteId(0);
    request.state.objects.get<Port>(port);
    if (!StackOfPort<Stack>(request.state, port)) {
        Raise<Errors::IncompleteConfig>("port " + port.toString() + " has no " + Stack::kKind + " stack");
    }
    return wire::Id(request.state.objects.add(std::make_shared<Protocol>(), port));
}

std::shared_ptr<Port> PortOfStack(const ServerState& state, const Object& stack) {
    return state.objects.get<Port>(stack.owner());
}

// ---- IPv4 --------------------------------------------------------------------

std::uint32_t RequireIPv4(const std::string& text) {
    const auto value = ReadIPv4(text);
    if (!value) Raise<Errors::BadIPAddress>(text);
    return *value;
}

RecursiveAttribute V4SetIP(Request& request) {
    auto stack = Target<IPv4Stack>(request, 2);
    const std::string text = request.args.text(1);
    const std::uint32_t address = RequireIPv4(text);
    if (address == 0 || address >= 0xE0000000u) Raise<Errors::BadIPAddress>(text + " is not a unicast address");
    stack->address = address;
    return wire::List();
}

RecursiveAttribute V4SetNetmask(Request& request) {
    auto stack = Target<IPv4Stack>(request, 2);
    const std::string text = request.args.text(1);
    const std::uint32_t mask = RequireIPv4(text);
    // A mask is ones followed by zeros: its complement plus one is a power of two.
    const std::uint32_t rest = ~mask;
    if ((rest & (rest + 1)) != 0) Raise<Errors::ConfigError>(text + " is not a netmask");
    stack->netmask = mask;
    return wire::List();
}

RecursiveAttribute V4SetGateway(Request& request) {
    auto stack = Target<IPv4Stack>(request, 2);
    const std::string text = request.args.text(1);
    const std::uint32_t gateway = RequireIPv4(text);
    if (gateway != 0 && gateway == stack->address) Raise<Errors::ConfigError>(text + " is the port's own address");
    stack->gateway = gateway;
    return wire::List();
}

RecursiveAttribute V4GetIP(Request& request) { return wire::Text(IPv4Text(Target<IPv4Stack>(request, 1)->address)); }
RecursiveAttribute V4GetNetmask(Request& request) {
    return wire::Text(IPv4Text(Target<IPv4Stack>(request, 1)->netmask));
}
RecursiveAttribute V4GetGateway(Request& request) {
    return wire::Text(IPv4Text(Target<IPv4Stack>(request, 1)->gateway));
}

// [id, address, flag]: flag 1 answers from the ARP cache when it can; 0
// always asks the other ports.
RecursiveAttribute V4ResolveIP(Request& request) {
    auto stack = Target<IPv4Stack>(request, 3);
    const std::string text = request.args.text(1);
    const int flag = request.args.int32(2);
    CheckRange(flag, 0, 1);
    const std::uint32_t target = RequireIPv4(text);
    if (flag == 1) {
        auto cached = stack->arpCache.find(target);
        if (cached != stack->arpCache.end()) return wire::Text(cached->second);
    }
    if (stack->address == 0) Raise<Errors::AddressResolutionFailed>(text + ": the port has no address");
    if ((target & stack->netmask) != (stack->address & stack->netmask)) {
        Raise<Errors::AddressResolutionFailed>(text + " is off the port's subnet");
    }
    for (const auto& other : request.state.objects.all<IPv4Stack>()) {
        if (other == stack || other->address != target) continue;
        const std::string mac = MacText(*PortOfStack(request.state, *other));
        stack->arpCache[target] = mac;
        return wire::Text(mac);
    }
    stack->arpCache.erase(target);
    Raise<Errors::AddressResolutionFailed>(text);
}

template <int IPv4Stack::*counter>
RecursiveAttribute V4SendGratuitous(Request& request) {
    auto stack = Target<IPv4Stack>(request, 1);
    if (stack->address == 0) Raise<Errors::IncompleteConfig>("the port has no IPv4 address");
    ++(*stack.*counter);
    return wire::List();
}

// ---- IPv6 --------------------------------------------------------------------

V6Bytes RequireIPv6(const std::string& text) {
    const auto value = ReadIPv6(text);
    if (!value) Raise<Errors::BadIPAddress>(text);
    return *value;
}

std::vector<std::string> PrefixedTexts(const std::vector<IPv6Stack::Prefixed>& list) {
    std::vector<std::string> texts;
    for (const auto& entry : list) texts.push_back(IPv6Text(entry.address) + "/" + std::to_string(entry.prefixLength));
    return texts;
}

// Whether `address` is one the stack's port holds.
bool HoldsAddress(const IPv6Stack& stack, const Port& port, const V6Bytes& address) {
    if (address == LinkLocalOf(port)) return true;
    for (const auto* list : {&stack.manual, &stack.stateless}) {
        for (const auto& entry : *list) {
            if (entry.address == address) return true;
        }
    }
    return false;
}

RecursiveAttribute V6AddManualIP(Request& request) {
    auto stack = Target<IPv6Stack>(request, 3);
    const std::string text = request.args.text(1);
    const int prefixLength = request.args.int32(2);
    const V6Bytes address = RequireIPv6(text);
    CheckRange(prefixLength, 0, 128);
    if (address == V6Bytes{} || address[0] == 0xff) Raise<Errors::BadIPAddress>(text + " is not a unicast address");
    for (auto& entry : stack->manual) {
        if (entry.address == address) {
            entry.prefixLength = prefixLength;
            return wire::List();
        }
    }
    stack->manual.push_back({address, prefixLength});
    return wire::List();
}

// [id, address]: a "/len" at the end is ignored; an address that is not
// listed is left alone.
RecursiveAttribute V6RemoveManualIP(Request& request) {
    auto stack = Target<IPv6Stack>(request, 2);
    std::string text = request.args.text(1);
    const std::size_t slash = text.rfind('/');
    if (slash != std::string::npos && text.size() <= kLongestAddressText) text.erase(slash);
    const V6Bytes address = RequireIPv6(text);
    for (auto it = stack->manual.begin(); it != stack->manual.end(); ++it) {
        if (it->address == address) {
            stack->manual.erase(it);
            break;
        }
    }
    return wire::List();
}

RecursiveAttribute V6ClearManualIPs(Request& request) {
    Target<IPv6Stack>(request, 1)->manual.clear();
    return wire::List();
}

RecursiveAttribute V6SetGateway(Request& request) {
    auto stack = Target<IPv6Stack>(request, 2);
    const std::string text = request.args.text(1);
    const V6Bytes gateway = RequireIPv6(text);
    if (HoldsAddress(*stack, *PortOfStack(request.state, *stack), gateway)) {
        Raise<Errors::ConfigError>(text + " is an address of the port");
    }
    stack->gateway = gateway;
    return wire::List();
}

RecursiveAttribute V6StatelessAutoconfiguration(Request& request) {
    auto stack = Target<IPv6Stack>(request, 1);
    const Port& port = *PortOfStack(request.state, *stack);
    std::vector<IPv6Stack::Prefixed> formed;
    std::optional<V6Bytes> router;
    for (const auto& other : request.state.objects.all<IPv6Stack>()) {
        if (other == stack) continue;
        for (const auto& entry : other->manual) {
            if (entry.prefixLength != 64) continue;
            const V6Bytes address = WithInterfaceId(entry.address, port);
            bool known = false;
            for (const auto& f : formed) known = known || f.address == address;
            if (known) continue;
            formed.push_back({address, 64});
            if (!router) router = LinkLocalOf(*PortOfStack(request.state, *other));
        }
    }
    if (formed.empty()) Raise<Errors::RouterSolicitationFailed>("no router advertisement");
    stack->stateless = formed;
    stack->router = router;
    return wire::List();
}

RecursiveAttribute V6GetManualIPs(Request& request) {
    return wire::Texts(PrefixedTexts(Target<IPv6Stack>(request, 1)->manual));
}
RecursiveAttribute V6GetStatelessIPs(Request& request) {
    return wire::Texts(PrefixedTexts(Target<IPv6Stack>(request, 1)->stateless));
}
RecursiveAttribute V6GetDHCPIPs(Request& request) {
    Target<IPv6Stack>(request, 1);
    return wire::Texts({});
}

// The manual gateway first, then the router found by autoconfiguration;
// "::" when there is neither.
RecursiveAttribute V6GetRouters(Request& request) {
    auto stack = Target<IPv6Stack>(request, 1);
    std::vector<std::string> routers;
    if (stack->gateway) routers.push_back(IPv6Text(*stack->gateway));
    if (stack->router && stack->router != stack->gateway) routers.push_back(IPv6Text(*stack->router));
    if (routers.empty()) routers.push_back("::");
    return wire::Texts(routers);
}

RecursiveAttribute V6GetLinkLocalIP(Request& request) {
    auto stack = Target<IPv6Stack>(request, 1);
    return wire::Text(IPv6Text(LinkLocalOf(*PortOfStack(request.state, *stack))));
}

RecursiveAttribute V6GetGateway(Request& request) {
    auto stack = Target<IPv6Stack>(request, 1);
    return wire::Text(stack->gateway ? IPv6Text(*stack->gateway) : std::string());
}

// Whether `target` is on the stack's link: link-local, or inside the prefix
// of one of its addresses.
bool OnLink(const IPv6Stack& stack, const V6Bytes& target) {
    if (IsLinkLocal(target)) return true;
    for (const auto* list : {&stack.manual, &stack.stateless}) {
        for (const auto& entry : *list) {
            if (SamePrefix(entry.address, target, entry.prefixLength)) return true;
        }
    }
    return false;
}

template <bool useCache>
RecursiveAttribute V6Neighbour(Request& request) {
    auto stack = Target<IPv6Stack>(request, 2);
    const std::string text = request.args.text(1);
    const V6Bytes target = RequireIPv6(text);
    if (useCache) {
        auto cached = stack->neighbourCache.find(target);
        if (cached != stack->neighbourCache.end()) return wire::Text(cached->second);
    }
    if (!OnLink(*stack, target)) Raise<Errors::AddressResolutionFailed>(text + " is off the port's link");
    for (const auto& other : request.state.objects.all<IPv6Stack>()) {
        if (other == stack) continue;
        const Port& port = *PortOfStack(request.state, *other);
        if (!HoldsAddress(*other, port, target)) continue;
        const std::string mac = MacText(port);
        stack->neighbourCache[target] = mac;
        return wire::Text(mac);
    }
    stack->neighbourCache.erase(target);
    Raise<Errors::AddressResolutionFailed>(text);
}

// The port's address sharing the longest prefix with the destination; the
// link-local address for a link-local destination or when there is none.
RecursiveAttribute V6SelectSourceAddress(Request& request) {
    auto stack = Target<IPv6Stack>(request, 2);
    const V6Bytes destination = RequireIPv6(request.args.text(1));
    V6Bytes chosen = LinkLocalOf(*PortOfStack(request.state, *stack));
    if (!IsLinkLocal(destination)) {
        int best = -1;
        for (const auto* list : {&stack->manual, &stack->stateless}) {
            for (const auto& entry : *list) {
                const int bits = CommonPrefixBits(entry.address, destination);
                if (bits > best) {
                    best = bits;
                    chosen = entry.address;
                }
            }
        }
    }
    return wire::Text(IPv6Text(chosen));
}

const CommandEntry kLayer3Commands[] = {
    {"IPv4.AddIPv4Protocol", AddStack<IPv4Stack>},
    {"IPv4.SetIP", V4SetIP},
    {"IPv4.SetNetmask", V4SetNetmask},
    {"IPv4.SetGateway", V4SetGateway},
    {"IPv4.GetIP", V4GetIP},
    {"IPv4.GetNetmask", V4GetNetmask},
    {"IPv4.GetGateway", V4GetGateway},
    {"IPv4.ResolveIP", V4ResolveIP},
    {"IPv4.SendGratuitousARPRequest", V4SendGratuitous<&IPv4Stack::gratuitousRequests>},
    {"IPv4.SendGratuitousARPReply", V4SendGratuitous<&IPv4Stack::gratuitousReplies>},
    {"IPv6.AddIPv6Protocol", AddStack<IPv6Stack>},
    {"IPv6.AddManualIP", V6AddManualIP},
    {"IPv6.RemoveManualIP", V6RemoveManualIP},
    {"IPv6.ClearManualIPs", V6ClearManualIPs},
    {"IPv6.SetGateway", V6SetGateway},
    {"IPv6.StatelessAutoconfiguration", V6StatelessAutoconfiguration},
    {"IPv6.GetManualIPs", V6GetManualIPs},
    {"IPv6.GetStatelessIPs", V6GetStatelessIPs},
    {"IPv6.GetDHCPIPs", V6GetDHCPIPs},
    {"IPv6.GetRouters", V6GetRouters},
    {"IPv6.GetLinkLocalIP", V6GetLinkLocalIP},
    {"IPv6.GetGateway", V6GetGateway},
    {"IPv6.NeighborDiscovery", V6Neighbour<false>},
    {"IPv6.Resolve", V6Neighbour<true>},
    {"IPv6.SelectSourceAddress", V6SelectSourceAddress},
    {"DHCPv4.Create", CreateOnPortStack<DHCPv4Client, IPv4Stack>},
    {"DHCPv6.Create", CreateOnPortStack<DHCPv6Client, IPv6Stack>},
    {"IGMP.Create", CreateOn<IGMPObject, IPv4Stack>},
    {"IGMP.Destroy", Destroy<IGMPObject>},
};

}  // namespace

KESTRIX_TESTSERVER_AREA(l3) { server.registerCommands(kLayer3Commands); }

}  // namespace testserver
}  // namespace kestrix
