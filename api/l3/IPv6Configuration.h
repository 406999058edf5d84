// The port's IPv6 layer 3: the client of the IPv6 stack that the server
// runs for the port.
//
// Created by KestrixPort::Layer3IPv6Set, owned by the port's layer-3 slot;
// the constructor waits until the server has created the stack, which goes
// with the port (Finalize sends nothing for it). The server does the IPv6
// work and keeps every address: each getter and description attribute asks
// it again. The object keeps its protocol children, made on first request,
// and at most one pending stateless autoconfiguration.
//
// Only the gateway is checked on the client, and a manual address is split
// from its prefix length; a text longer than kMaxAddressText is refused
// with BadIPAddress before anything is sent. One thread at a time; no locks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/core/RemoteObject.h"
#include "api/port/Layer3Configuration.h"

namespace API {

class DHCPv6Protocol;
class ICMPv6Protocol;
class IPv6ConfigurationImpl;
class MLDProtocol;

class IPv6Configuration : public RemoteObject<IPv6Configuration, KestrixPort, Layer3Configuration, IPv6ConfigurationImpl> {
public:
    // The longest address text that is looked at.
    static constexpr std::size_t kMaxAddressText = 64;
    // The gateway text when the server has none.
    static const char kUnspecifiedAddress[];

    // Sends "IPv6.AddIPv6Protocol" with the port's id and waits.
    explicit IPv6Configuration(KestrixPort& port);
    ~IPv6Configuration() override;

    // Registers "AdvertisedGateways", "DHCPIP", "LinkLocalIP",
    // "ManualGateway", "ManualIP" and "StatelessIP", each read from the server.
    bool Initialize() override;
    // Drops a pending autoconfiguration unread, then releases the MLD,
    // DHCPv6 and ICMPv6 children in that order; sends nothing for itself.
    bool Finalize() override;

    // "address/len" (hex digits and colons, then 1 to 3 digits) sends the
    // address and len; any other text goes whole, with the length 64.
    void IpManualAdd(const std::string& address);
    // The text goes unchanged.
    void IpManualRemove(const std::string& address);
    void IpManualClear();
    // Full, uncompressed addresses with "/len" appended, as the server has them.
    std::vector<std::string> IpManualGet() const;
    std::vector<std::string> IpStatelessGet() const;
    std::vector<std::string> IpDhcpGet() const;
    std::string IpLinkLocalGet() const;

    // BadIPAddress unless an IPv6 address; GatewaySet is the older name.
    void GatewayManualSet(const std::string& gateway);
    void GatewaySet(const std::string& gateway);
    // kUnspecifiedAddress when the server has none; GatewayGet is the older name.
    std::string GatewayManualGet() const;
    std::string GatewayGet() const;
    // The gateways the server currently prefers.
    std::vector<std::string> GatewayAdvertisedGet() const;

    // Collects a pending autoconfiguration (its error is thrown here) or
    // sends one and waits.
    void StatelessAutoconfiguration();
    // Sends without waiting unless one is pending; fails at once when the
    // connection is gone.
    void StatelessAutoconfigurationAsync();

    // The texts go unchanged. NeighborDiscovery always asks the network;
    // Resolve may answer from the neighbour cache.
    std::string NeighborDiscovery(const std::string& address);
    std::string Resolve(const std::string& address);
    std::string SelectSourceAddressFor(const std::string& destination);

    // Made on the first call and kept (owned by this configuration) until
    // Finalize; a failed creation keeps nothing, so the next call retries.
    // The DHCPv6 client is created by "DHCPv6.Create" with the port's id.
    // Each is defined in its protocol's own area (api/icmp/, api/dhcp/,
    // api/mld/) on its slot below.
    ICMPv6Protocol* ProtocolIcmpGet();
    DHCPv6Protocol* ProtocolDhcpGet();
    MLDProtocol* ProtocolMldGet();

    // True for an IPv6 address (not IPv4, unlike the base's check); false
    // for the empty text.
    static bool IsValidLayer3Address(const std::string& address);
    // The address part of a manual address text; stores its prefix length
    // (64 when the text carries none). BadIPAddress past kMaxAddressText.
    static std::string GetIPv6AddressWithoutNetmask(const std::string& text, int& prefixLength);

    using Impl = IPv6ConfigurationImpl;

    // One slot per protocol child, filled by its getter; released in
    // reverse order (MLD, DHCPv6, ICMPv6).
    struct ProtocolSlots {
        ChildObject<ICMPv6Protocol> icmp;
        ChildObject<DHCPv6Protocol> dhcp;
        ChildObject<MLDProtocol> mld;
    };

private:
    ProtocolSlots& protocolSlots();
};

}  // namespace API
