// The protocol objects of a port's layer 3, as its configuration makes
// them on first request: ICMP echo (ICMPv4 and ICMPv6), the DHCP clients,
// IGMP and MLD. Each is a child of its configuration, owned by it until the
// configuration is finalised, and talks over the port's connection.
//
// What they hold today: their place in the object tree and, where the
// server has an object for them, its remote id.
#pragma once

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"
#include "api/core/RemoteObject.h"
#include "api/icmp/ICMPProtocol.h"

namespace API {

class IPv4Configuration;
class IPv6Configuration;

// The DHCP clients keep the id that "DHCPv4.Create" / "DHCPv6.Create"
// answered; they send nothing when built or finalised.
class DHCPv4Protocol : public RemoteObject<DHCPv4Protocol, IPv4Configuration> {
public:
    DHCPv4Protocol(IPv4Configuration& configuration, const Orvanta::RPC::RemoteId& id);
    ~DHCPv4Protocol() override;
};

class DHCPv6Protocol : public RemoteObject<DHCPv6Protocol, IPv6Configuration> {
public:
    DHCPv6Protocol(IPv6Configuration& configuration, const Orvanta::RPC::RemoteId& id);
    ~DHCPv6Protocol() override;
};

// Sends "IGMP.Create" with the configuration's id and waits; Finalize sends
// "IGMP.Destroy" without waiting.
class IGMPProtocol : public RemoteObject<IGMPProtocol, IPv4Configuration> {
public:
    explicit IGMPProtocol(IPv4Configuration& configuration);
    ~IGMPProtocol() override;
};

// Sends "MLD.Create" with the configuration's id and waits.
class MLDProtocol : public RemoteObject<MLDProtocol, IPv6Configuration> {
public:
    explicit MLDProtocol(IPv6Configuration& configuration);
    ~MLDProtocol() override;
};

}  // namespace API
