// The protocol objects of a port's layer 3, as its configuration makes
// them on first request: ICMP echo (ICMPv4 and ICMPv6), the DHCP clients,
// IGMP and MLD. Each is a child of its configuration, owned by it until the
// configuration is finalised, and talks over the port's connection.
//
// IGMP and MLD hold their place in the object tree and the server's id.
// The DHCP clients and ICMP have their own folders, api/dhcp/ and api/icmp/.
#pragma once

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"
#include "api/core/RemoteObject.h"
#include "api/dhcp/DHCPv4Protocol.h"
#include "api/dhcp/DHCPv6Protocol.h"
#include "api/icmp/ICMPProtocol.h"

namespace API {

class IPv4Configuration;
class IPv6Configuration;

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
