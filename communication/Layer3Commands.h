// Commands of a port's layer 3: the IPv4 and IPv6 stacks and the creation
// of their protocol objects (MLD's in communication/MLDCommands.h). After
// the creation commands, the stack's own remote id is the first argument
// of each. Address texts travel as given.
#pragma once

#include <string>
#include <vector>

#include "rpc/Command.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {

namespace IPv4 {
// Argument: the port's id; answers the stack's id.
ORVANTA_COMMAND(AddIPv4Protocol, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(SetIP, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(SetNetmask, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(SetGateway, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(GetIP, std::string(RPC::RemoteId));
ORVANTA_COMMAND(GetNetmask, std::string(RPC::RemoteId));
ORVANTA_COMMAND(GetGateway, std::string(RPC::RemoteId));
// Address and flag: true answers from the ARP cache when it can, false
// always asks the network. Answers the MAC address text.
ORVANTA_COMMAND(ResolveIP, std::string(RPC::RemoteId, std::string, bool));
ORVANTA_COMMAND(SendGratuitousARPRequest, void(RPC::RemoteId));
ORVANTA_COMMAND(SendGratuitousARPReply, void(RPC::RemoteId));
}  // namespace IPv4

namespace IPv6 {
// Argument: the port's id; answers the stack's id.
ORVANTA_COMMAND(AddIPv6Protocol, RPC::RemoteId(RPC::RemoteId));
// Address text and prefix length.
ORVANTA_COMMAND(AddManualIP, void(RPC::RemoteId, std::string, int));
ORVANTA_COMMAND(RemoveManualIP, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(ClearManualIPs, void(RPC::RemoteId));
ORVANTA_COMMAND(SetGateway, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(StatelessAutoconfiguration, void(RPC::RemoteId));
ORVANTA_COMMAND(GetManualIPs, std::vector<std::string>(RPC::RemoteId));
ORVANTA_COMMAND(GetStatelessIPs, std::vector<std::string>(RPC::RemoteId));
ORVANTA_COMMAND(GetDHCPIPs, std::vector<std::string>(RPC::RemoteId));
ORVANTA_COMMAND(GetRouters, std::vector<std::string>(RPC::RemoteId));
ORVANTA_COMMAND(GetLinkLocalIP, std::string(RPC::RemoteId));
// Empty when no gateway was set.
ORVANTA_COMMAND(GetGateway, std::string(RPC::RemoteId));
// Answer the MAC address text.
ORVANTA_COMMAND(NeighborDiscovery, std::string(RPC::RemoteId, std::string));
ORVANTA_COMMAND(Resolve, std::string(RPC::RemoteId, std::string));
// Destination text; answers the source address text.
ORVANTA_COMMAND(SelectSourceAddress, std::string(RPC::RemoteId, std::string));
}  // namespace IPv6

namespace DHCPv4 {
// Argument: the port's id.
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
}  // namespace DHCPv4

namespace DHCPv6 {
// Argument: the port's id.
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
}  // namespace DHCPv6

namespace IGMP {
// Argument: the IPv4 stack's id.
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
}  // namespace IGMP

}  // namespace Communication
}  // namespace Orvanta
