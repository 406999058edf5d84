// The port's IPv4 layer 3: the client of the IPv4 stack that the server
// runs for the port.
//
// Created by KestrixPort::Layer3IPv4Set, owned by the port's layer-3 slot;
// the constructor waits until the server has created the stack, which goes
// with the port (Finalize sends nothing for it). The address settings live
// on the server only: every getter, and every description attribute, asks
// the server again. The object keeps its protocol children, made on first
// request, and the replies of resolutions started and not yet collected.
//
// Address texts are checked before anything is sent (BadIPAddress, "Bad IP
// address: <text>"); a text longer than kMaxAddressText is refused the
// same way. Every other operation waits on the network. One thread at a
// time; no locks.
#pragma once

#include <cstddef>
#include <string>

#include "api/core/ChildObject.h"
#include "api/core/RemoteObject.h"
#include "api/port/Layer3Configuration.h"

namespace API {

class DHCPv4Protocol;
class ICMPProtocol;
class IGMPProtocol;
class IPv4ConfigurationImpl;
class KestrixServer;

class IPv4Configuration : public RemoteObject<IPv4Configuration, KestrixPort, Layer3Configuration, IPv4ConfigurationImpl> {
public:
    // The longest address text that is looked at.
    static constexpr std::size_t kMaxAddressText = 64;

    // Sends "IPv4.AddIPv4Protocol" with the port's id and waits; a refusal
    // leaves the constructor.
    explicit IPv4Configuration(KestrixPort& port);
    ~IPv4Configuration() override;

    // Registers "IP", "Gateway" and "Netmask", each read from the server.
    bool Initialize() override;
    // Drops pending resolutions unread, then releases the IGMP, DHCPv4 and
    // ICMP children in that order; sends nothing for the configuration.
    bool Finalize() override;

    // "a.b.c.d/len" (octets without leading zeros, length 0 to 32, "08"
    // allowed) sends "IPv4.SetIP" with the address and then "IPv4.SetNetmask"
    // with the mask of that length; a plain address sends "IPv4.SetIP" with
    // the text unchanged; anything else is BadIPAddress.
    void IpSet(const std::string& address);
    std::string IpGet() const;
    // Sent unchanged; the server judges the text.
    void NetmaskSet(const std::string& netmask);
    std::string NetmaskGet() const;
    // BadIPAddress unless a plain IPv4 address.
    void GatewaySet(const std::string& gateway);
    std::string GatewayGet() const;

    // The MAC address of `address`. Resolve may answer from the server's
    // ARP cache; ProtocolArp always sends an ARP request. Each collects its
    // own pending Async start for the same text, or asks anew.
    std::string Resolve(const std::string& address);
    std::string ProtocolArp(const std::string& address);
    // Start the same without waiting; a start still pending for the same
    // text sends nothing. Both fail at once when the connection is gone.
    void ResolveAsync(const std::string& address);
    void ProtocolArpAsync(const std::string& address);

    void ProtocolGratuitousArpRequest();
    void ProtocolGratuitousArpReply();

    // Made on the first call and kept (owned by this configuration) until
    // Finalize; a failed creation keeps nothing, so the next call retries.
    // The DHCPv4 client is created by "DHCPv4.Create" with the port's id.
    // Each is defined in its protocol's own area (api/icmp/, api/dhcp/,
    // api/igmp/) on its slot below.
    ICMPProtocol* ProtocolIcmpGet();
    DHCPv4Protocol* ProtocolDhcpGet();
    IGMPProtocol* ProtocolIgmpGet();

    KestrixPort& GetKestrixPort();
    const KestrixPort& GetKestrixPort() const;
    KestrixServer* ServerGet();

    // True for a dotted IPv4 address (not IPv6, unlike the base's check).
    static bool IsValidLayer3Address(const std::string& address);

    using Impl = IPv4ConfigurationImpl;

    // One slot per protocol child, filled by its getter; released in
    // reverse order (IGMP, DHCPv4, ICMP).
    struct ProtocolSlots {
        ChildObject<ICMPProtocol> icmp;
        ChildObject<DHCPv4Protocol> dhcp;
        ChildObject<IGMPProtocol> igmp;
    };

private:
    ProtocolSlots& protocolSlots();
};

}  // namespace API
