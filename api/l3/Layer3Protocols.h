// The protocol objects of a port's layer 3, as its configuration makes
// them on first request: ICMP echo (ICMPv4 and ICMPv6), the DHCP clients,
// IGMP and MLD. Each is a child of its configuration, owned by it until the
// configuration is finalised, and talks over the port's connection.
//
// MLD holds its place in the object tree and the server's id. The DHCP
// clients, ICMP and IGMP have their own folders, api/dhcp/, api/icmp/ and
// api/igmp/.
#pragma once

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"
#include "api/core/RemoteObject.h"
#include "api/dhcp/DHCPv4Protocol.h"
#include "api/dhcp/DHCPv6Protocol.h"
#include "api/icmp/ICMPProtocol.h"
#include "api/igmp/IGMPProtocol.h"

namespace API {

class IPv6Configuration;

// Sends "MLD.Create" with the configuration's id and waits.
class MLDProtocol : public RemoteObject<MLDProtocol, IPv6Configuration> {
public:
    explicit MLDProtocol(IPv6Configuration& configuration);
    ~MLDProtocol() override;
};

}  // namespace API
