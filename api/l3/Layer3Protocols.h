// The protocol objects of a port's layer 3, as its configuration makes
// them on first request: ICMP echo (ICMPv4 and ICMPv6), the DHCP clients,
// IGMP and MLD. Each is a child of its configuration, owned by it until the
// configuration is finalised, and talks over the port's connection. Each
// lives in its own folder: api/icmp/, api/dhcp/, api/igmp/, api/mld/.
#pragma once

#include "api/dhcp/DHCPv4Protocol.h"
#include "api/dhcp/DHCPv6Protocol.h"
#include "api/icmp/ICMPProtocol.h"
#include "api/igmp/IGMPProtocol.h"
#include "api/mld/MLDProtocol.h"
