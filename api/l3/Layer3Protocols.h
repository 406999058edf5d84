// The protocol objects of a port's layer 3, as its configuration makes
// them on first request: ICMP echo (ICMPv4 and ICMPv6), the DHCP clients,
// IGMP and MLD. Each is a child of its configuration, owned by it until the
// configuration is finalised, and talks over the port's connection.
//
// IGMP holds its place in the object tree and the server's id. The DHCP
// clients, ICMP and MLD have their own folders, api/dhcp/, api/icmp/ and
// api/mld/.
#pragma once

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"
#include "api/core/RemoteObject.h"
#include "api/dhcp/DHCPv4Protocol.h"
#include "api/dhcp/DHCPv6Protocol.h"
#include "api/icmp/ICMPProtocol.h"
#include "api/mld/MLDProtocol.h"

namespace API {

class IPv4Configuration;

// Sends "IGMP.Create" with the configuration's id and waits; Finalize sends
// "IGMP.Destroy" without waiting.
class IGMPProtocol : public RemoteObject<IGMPProtocol, IPv4Configuration> {
public:
    explicit IGMPProtocol(IPv4Configuration& configuration);
    ~IGMPProtocol() override;
};

}  // namespace API
