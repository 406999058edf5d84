/*
 * Client side of the port's IPv6 stack. Manual addresses, gateways, autoconfiguration and
 * neighbour lookups are commands to the server, which answers every call anew. Local state in
 * IPv6ConfigurationImpl is the protocol child slots and at most one pending stateless
 * autoconfiguration started by the Async form; the blocking form collects it instead of sending
 * again. A manual address may carry a "/len" suffix that is split off before sending; without one
 * the prefix length is 64. An empty gateway reply is shown as the all-zero address.
 */
#include "api/l3/IPv6Configuration.h"

#include <regex.h>

#include <tuple>
#include <utility>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/core/RegexHelper.h"
#include "api/port/KestrixPort.h"
#include "api/port/KestrixPortImpl.h"
#include "communication/IPv6Address.h"
#include "communication/Layer3Commands.h"

namespace API {

// An address with a prefix length: hex digits and colons (possibly none),
// "/", then one to three decimal digits.
static const RegexHelper sIPv6WithNetMaskRegex("^([0-9a-fA-F:]*)/([0-9]{1,3})$", REG_EXTENDED | REG_ICASE);

namespace {

namespace IPv6Cmd = Orvanta::Communication::IPv6;

constexpr int kDefaultIPv6PrefixLength = 64;

// BadIPAddress for a text longer than kMaxAddressText.
void RequireBoundedIPv6Text(const std::string& text) {
    if (text.size() > IPv6Configuration::kMaxAddressText) throw PrivateExceptions::BadIPAddress(text);
}

}  // namespace

// The full eight-group form, returned by GatewayManualGet when the server reports no gateway.
const char IPv6Configuration::kUnspecifiedAddress[] = "0000:0000:0000:0000:0000:0000:0000:0000";

// Released member by member in reverse order: the pending autoconfiguration
// (unread), then the MLD, DHCPv6 and ICMPv6 children.
class IPv6ConfigurationImpl {
public:
    explicit IPv6ConfigurationImpl(IPv6Configuration& configuration) : configuration(&configuration) {}

    IPv6Configuration* configuration;
    IPv6Configuration::ProtocolSlots protocols;
    Orvanta::RPC::Future<void> autoconfiguration;
};

IPv6Configuration::IPv6Configuration(KestrixPort& port)
    : RemoteObject(port, "IPv6Configuration", CreateUnder<IPv6Cmd::AddIPv6Protocol>(port)) {
    ImplReset(new IPv6ConfigurationImpl(*this));
}

IPv6Configuration::~IPv6Configuration() = default;

bool IPv6Configuration::Initialize() {
    RegisterAttribute("AdvertisedGateways", &IPv6Configuration::GatewayAdvertisedGet);
    RegisterAttribute("DHCPIP", &IPv6Configuration::IpDhcpGet);
    RegisterAttribute("LinkLocalIP", &IPv6Configuration::IpLinkLocalGet);
    RegisterAttribute("ManualGateway", &IPv6Configuration::GatewayGet);
    RegisterAttribute("ManualIP", &IPv6Configuration::IpManualGet);
    RegisterAttribute("StatelessIP", &IPv6Configuration::IpStatelessGet);
    return RemoteObject::Initialize();
}

bool IPv6Configuration::Finalize() { return RemoteObject::Finalize(); }

// Splits "addr/len" into the address and its length; any other text comes back whole with the
// length 64. Example: "fe80::1/10" gives "fe80::1" and 10, while "fe80::1" gives itself and 64.
// The address part is not validated here.
std::string IPv6Configuration::GetIPv6AddressWithoutNetmask(const std::string& text, int& prefixLength) {
    RequireBoundedIPv6Text(text);
    // Set before any early return, so the caller receives a defined length on every path that does
    // not throw.
    prefixLength = kDefaultIPv6PrefixLength;
    // A zero byte would end the match early and drop what follows it.
    if (text.find('\0') != std::string::npos) return text;
    const std::vector<std::string> groups = sIPv6WithNetMaskRegex.getMatches(text, 3);
    // No suffix, or a suffix that is not one to three digits: the text is passed on whole.
    if (groups.size() != 3) return text;
    prefixLength = std::stoi(groups[2]);
    return groups[1];
}

void IPv6Configuration::IpManualAdd(const std::string& address) {
    // The callee overwrites this on every path that returns normally.
    int prefixLength = kDefaultIPv6PrefixLength;
    const std::string plain = GetIPv6AddressWithoutNetmask(address, prefixLength);
    getClient().do_send<IPv6Cmd::AddManualIP>(std::make_tuple(getRemoteId(), plain, prefixLength));
}

void IPv6Configuration::IpManualRemove(const std::string& address) {
    // Sent as given, with no suffix split and no local check.
    getClient().do_send<IPv6Cmd::RemoveManualIP>(std::make_tuple(getRemoteId(), address));
}

void IPv6Configuration::IpManualClear() {
    getClient().do_send<IPv6Cmd::ClearManualIPs>(std::make_tuple(getRemoteId()));
}

std::vector<std::string> IPv6Configuration::IpManualGet() const {
    return getClient().do_send<IPv6Cmd::GetManualIPs>(std::make_tuple(getRemoteId()));
}

std::vector<std::string> IPv6Configuration::IpStatelessGet() const {
    return getClient().do_send<IPv6Cmd::GetStatelessIPs>(std::make_tuple(getRemoteId()));
}

std::vector<std::string> IPv6Configuration::IpDhcpGet() const {
    return getClient().do_send<IPv6Cmd::GetDHCPIPs>(std::make_tuple(getRemoteId()));
}

std::string IPv6Configuration::IpLinkLocalGet() const {
    return getClient().do_send<IPv6Cmd::GetLinkLocalIP>(std::make_tuple(getRemoteId()));
}

void IPv6Configuration::GatewayManualSet(const std::string& gateway) {
    // Empty or over-long text is refused before the parser sees it; BadIPAddress, and nothing is
    // sent.
    if (!IsValidLayer3Address(gateway)) throw PrivateExceptions::BadIPAddress(gateway);
    getClient().do_send<IPv6Cmd::SetGateway>(std::make_tuple(getRemoteId(), gateway));
}

// Same as GatewayManualSet; the Manual names and these plain ones are aliases.
void IPv6Configuration::GatewaySet(const std::string& gateway) { GatewayManualSet(gateway); }

std::string IPv6Configuration::GatewayManualGet() const {
    std::string gateway = getClient().do_send<IPv6Cmd::GetGateway>(std::make_tuple(getRemoteId()));
    // Example: a server with no gateway answers "", and callers see kUnspecifiedAddress instead.
    return gateway.empty() ? std::string(kUnspecifiedAddress) : gateway;
}

std::string IPv6Configuration::GatewayGet() const { return GatewayManualGet(); }

std::vector<std::string> IPv6Configuration::GatewayAdvertisedGet() const {
    return getClient().do_send<IPv6Cmd::GetRouters>(std::make_tuple(getRemoteId()));
}

void IPv6Configuration::StatelessAutoconfiguration() {
    Impl& state = impl();
    // A pending Async start is collected: it is moved out and the member is reset before waiting,
    // so a failing reply still frees the slot for a new start.
    if (state.autoconfiguration.valid()) {
        Orvanta::RPC::Future<void> reply = std::move(state.autoconfiguration);
        state.autoconfiguration = Orvanta::RPC::Future<void>();
        reply.get();
        return;
    }
    getClient().do_send<IPv6Cmd::StatelessAutoconfiguration>(std::make_tuple(getRemoteId()));
}

void IPv6Configuration::StatelessAutoconfigurationAsync() {
    Impl& state = impl();
    // The connection is checked before the pending test, as in the IPv4 resolutions, so a lost
    // connection fails even with a start pending.
    getClient().requireConnection();
    // One start at a time: a second Async call while one is pending sends nothing.
    if (state.autoconfiguration.valid()) return;
    state.autoconfiguration =
        getClient().do_send_async<IPv6Cmd::StatelessAutoconfiguration>(std::make_tuple(getRemoteId()));
}

std::string IPv6Configuration::NeighborDiscovery(const std::string& address) {
    return getClient().do_send<IPv6Cmd::NeighborDiscovery>(std::make_tuple(getRemoteId(), address));
}

std::string IPv6Configuration::Resolve(const std::string& address) {
    return getClient().do_send<IPv6Cmd::Resolve>(std::make_tuple(getRemoteId(), address));
}

std::string IPv6Configuration::SelectSourceAddressFor(const std::string& destination) {
    return getClient().do_send<IPv6Cmd::SelectSourceAddress>(std::make_tuple(getRemoteId(), destination));
}

IPv6Configuration::ProtocolSlots& IPv6Configuration::protocolSlots() { return impl().protocols; }

bool IPv6Configuration::IsValidLayer3Address(const std::string& address) {
    // The address parser refuses the empty text by throwing.
    if (address.empty() || address.size() > kMaxAddressText) return false;
    return Orvanta::IPv6Address::IsValidAddress(address);
}

// The port's IPv6 layer-3 accessors are defined here, beside the type they create. The port's impl
// does the creation and keeps the object in its layer-3 slot.
IPv6Configuration* KestrixPort::Layer3IPv6Set() { return impl().setLayer3<IPv6Configuration>(); }
IPv6Configuration* KestrixPort::Layer3IPv6Get() { return impl().getLayer3<IPv6Configuration>(); }

}  // namespace API
