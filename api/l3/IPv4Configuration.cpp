/*
 * Client side of the port's IPv4 stack. Address settings go straight to the server and are read
 * back from it on every get. The only local state, in IPv4ConfigurationImpl, is the protocol child
 * slots and a map of resolutions started by the Async calls and not yet collected. A blocking
 * Resolve or ProtocolArp with the same text and flag takes over the matching pending reply instead
 * of asking again, so an Async start followed by its blocking twin costs one request. IpSet splits
 * the address-with-length form into two commands.
 */
#include "api/l3/IPv4Configuration.h"

#include <regex.h>

#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/core/RegexHelper.h"
#include "api/port/KestrixPort.h"
#include "api/port/KestrixPortImpl.h"
#include "communication/AddressSupport.h"
#include "communication/IPv4Address.h"
#include "communication/Layer3Commands.h"

namespace API {

// An address with a prefix length: four octets 0 to 255 without leading
// zeros, "/", then one digit or two digits up to 32.
static const RegexHelper sIPv4WithNetMaskRegex(
    "^([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])\\.([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])\\."
    "([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])\\.([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])/"
    "([0-9]|[0-1][0-9]|2[0-9]|3[0-2])$",
    REG_EXTENDED | REG_ICASE);

namespace {

namespace IPv4Cmd = Orvanta::Communication::IPv4;

// Whether a text may be looked at: not longer than kMaxAddressText and free
// of zero bytes (which would end the scan early).
bool IsScannableIPv4Text(const std::string& text) {
    return text.size() <= IPv4Configuration::kMaxAddressText && text.find('\0') == std::string::npos;
}

// BadIPAddress unless `text` is a plain IPv4 address.
void RequireIPv4Text(const std::string& text) {
    if (!IPv4Configuration::IsValidLayer3Address(text)) throw PrivateExceptions::BadIPAddress(text);
}

// Dotted text of the mask whose `length` leading bits are set (0 to 32).
std::string NetmaskOfLength(int length) {
    const std::uint32_t mask = length <= 0 ? 0u : 0xFFFFFFFFu << (32 - length);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(mask >> 24), static_cast<std::uint8_t>(mask >> 16),
                                   static_cast<std::uint8_t>(mask >> 8), static_cast<std::uint8_t>(mask)};
    return Orvanta::AddressSupport::FormatIPv4(bytes);
}

}  // namespace

// Released member by member in reverse order: the pending replies (unread),
// then the IGMP, DHCPv4 and ICMP children.
class IPv4ConfigurationImpl {
public:
    // Address text as given, and the resolve flag.
    using Key = std::pair<std::string, bool>;

    explicit IPv4ConfigurationImpl(IPv4Configuration& configuration) : configuration(&configuration) {}

    // The blocking resolution: collects the pending start of the same key,
    // or asks and waits.
    std::string arp(const std::string& text, bool resolve) {
        RequireIPv4Text(text);
        // The key includes the resolve flag, so a pending ResolveAsync of a text is not collected
        // by ProtocolArp of the same text.
        auto it = pending.find(Key(text, resolve));
        if (it != pending.end()) {
            // The entry is moved out and erased before waiting, so a failing reply does not leave
            // the key stuck in the map; the next Async start for it sends again.
            Orvanta::RPC::Future<std::string> reply = std::move(it->second);
            pending.erase(it);
            return reply.get();
        }
        return configuration->getClient().do_send<IPv4Cmd::ResolveIP>(
            std::make_tuple(configuration->getRemoteId(), text, resolve));
    }

    // The deferred resolution: sends unless the key is pending.
    void arpAsync(const std::string& text, bool resolve) {
        RequireIPv4Text(text);
        Key key(text, resolve);
        // The connection is checked before the pending test, so a lost connection fails even when
        // the key is already pending.
        configuration->getClient().requireConnection();
        // Duplicate start: the earlier reply stays in the map and will answer the next blocking
        // call for this key.
        if (pending.count(key) != 0) return;
        Orvanta::RPC::Future<std::string> reply = configuration->getClient().do_send_async<IPv4Cmd::ResolveIP>(
            std::make_tuple(configuration->getRemoteId(), text, resolve));
        pending.emplace(std::move(key), std::move(reply));
    }

    IPv4Configuration* configuration;
    IPv4Configuration::ProtocolSlots protocols;
    std::map<Key, Orvanta::RPC::Future<std::string>> pending;
};

IPv4Configuration::IPv4Configuration(KestrixPort& port)
    : RemoteObject(port, "IPv4Configuration", CreateUnder<IPv4Cmd::AddIPv4Protocol>(port)) {
    ImplReset(new IPv4ConfigurationImpl(*this));
}

IPv4Configuration::~IPv4Configuration() = default;

bool IPv4Configuration::Initialize() {
    RegisterAttribute("IP", &IPv4Configuration::IpGet);
    RegisterAttribute("Gateway", &IPv4Configuration::GatewayGet);
    RegisterAttribute("Netmask", &IPv4Configuration::NetmaskGet);
    return RemoteObject::Initialize();
}

bool IPv4Configuration::Finalize() { return RemoteObject::Finalize(); }

void IPv4Configuration::IpSet(const std::string& address) {
    if (IsScannableIPv4Text(address)) {
        // A match yields the whole text plus five captured groups, hence the test for exactly six;
        // a text that does not match yields fewer and falls through to the plain-address path.
        const std::vector<std::string> groups = sIPv4WithNetMaskRegex.getMatches(address, 16);
        if (groups.size() == 6) {
            const std::string ip = groups[1] + "." + groups[2] + "." + groups[3] + "." + groups[4];
            const int length = std::stoi(groups[5]);
            // These are two separate commands: if SetNetmask fails, the new address has already
            // been set on the server.
            getClient().do_send<IPv4Cmd::SetIP>(std::make_tuple(getRemoteId(), ip));
            getClient().do_send<IPv4Cmd::SetNetmask>(std::make_tuple(getRemoteId(), NetmaskOfLength(length)));
            return;
        }
    }
    RequireIPv4Text(address);
    getClient().do_send<IPv4Cmd::SetIP>(std::make_tuple(getRemoteId(), address));
}

std::string IPv4Configuration::IpGet() const {
    return getClient().do_send<IPv4Cmd::GetIP>(std::make_tuple(getRemoteId()));
}

void IPv4Configuration::NetmaskSet(const std::string& netmask) {
    getClient().do_send<IPv4Cmd::SetNetmask>(std::make_tuple(getRemoteId(), netmask));
}

std::string IPv4Configuration::NetmaskGet() const {
    return getClient().do_send<IPv4Cmd::GetNetmask>(std::make_tuple(getRemoteId()));
}

void IPv4Configuration::GatewaySet(const std::string& gateway) {
    RequireIPv4Text(gateway);
    getClient().do_send<IPv4Cmd::SetGateway>(std::make_tuple(getRemoteId(), gateway));
}

std::string IPv4Configuration::GatewayGet() const {
    return getClient().do_send<IPv4Cmd::GetGateway>(std::make_tuple(getRemoteId()));
}

std::string IPv4Configuration::Resolve(const std::string& address) { return impl().arp(address, true); }
std::string IPv4Configuration::ProtocolArp(const std::string& address) { return impl().arp(address, false); }
void IPv4Configuration::ResolveAsync(const std::string& address) { impl().arpAsync(address, true); }
void IPv4Configuration::ProtocolArpAsync(const std::string& address) { impl().arpAsync(address, false); }

void IPv4Configuration::ProtocolGratuitousArpRequest() {
    getClient().do_send<IPv4Cmd::SendGratuitousARPRequest>(std::make_tuple(getRemoteId()));
}

void IPv4Configuration::ProtocolGratuitousArpReply() {
    getClient().do_send<IPv4Cmd::SendGratuitousARPReply>(std::make_tuple(getRemoteId()));
}

IPv4Configuration::ProtocolSlots& IPv4Configuration::protocolSlots() { return impl().protocols; }

KestrixPort& IPv4Configuration::GetKestrixPort() { return OwnerGet(); }
const KestrixPort& IPv4Configuration::GetKestrixPort() const { return OwnerGet(); }
KestrixServer* IPv4Configuration::ServerGet() { return OwnerGet().ServerGet(); }

// The length and zero-byte test comes first, so the parser never sees text that is over-long or
// cut short by a zero byte.
bool IPv4Configuration::IsValidLayer3Address(const std::string& address) {
    return IsScannableIPv4Text(address) && Orvanta::IPv4Address::IsValidAddress(address);
}

// The port's IPv4 layer-3 accessors are defined here, beside the type they create. The port's impl
// does the creation and keeps the object in its layer-3 slot.
IPv4Configuration* KestrixPort::Layer3IPv4Set() { return impl().setLayer3<IPv4Configuration>(); }
IPv4Configuration* KestrixPort::Layer3IPv4Get() { return impl().getLayer3<IPv4Configuration>(); }

}  // namespace API
