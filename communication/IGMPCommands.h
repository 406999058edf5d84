// Commands of IGMP group membership on a port's IPv4 stack. The protocol
// object itself is made and destroyed by IGMP.Create and IGMP.Destroy
// (communication/Layer3Commands.h); every command here names a protocol,
// a member session or a schedule by its remote id first.
//
//   Version     INT32 1, 2 or 3
//   FilterMode  INT32 0 (exclude the sources) or 1 (include only them)
//   addresses   LIST of STRING, dotted decimal, in list order
#pragma once

#include <cstdint>
#include <vector>

#include "communication/IPv4Address.h"
#include "communication/Layer3Commands.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {

namespace IGMP {

enum Version : std::uint8_t { IGMPv1 = 1, IGMPv2 = 2, IGMPv3 = 3 };
enum FilterMode : std::uint8_t { Exclude = 0, Include = 1 };

// Protocol id, version and group; answers the member session's id.
ORVANTA_COMMAND(CreateSession, RPC::RemoteId(RPC::RemoteId, Version, IPv4Address));
ORVANTA_COMMAND(DestroySession, void(RPC::RemoteId));
// Versions 1 and 2.
ORVANTA_COMMAND(Join, void(RPC::RemoteId));
ORVANTA_COMMAND(Leave, void(RPC::RemoteId));
// Version 3: the filter mode and the sources.
ORVANTA_COMMAND(IPMulticastListen, void(RPC::RemoteId, FilterMode, std::vector<IPv4Address>));
// Session id; each answers the new schedule's id.
ORVANTA_COMMAND(CreateJoinSchedule, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(CreateLeaveSchedule, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(CreateIPMulticastListenSchedule, RPC::RemoteId(RPC::RemoteId));

namespace Schedule {
// The listen schedule's filter mode and sources.
ORVANTA_COMMAND(SetFilterMode, void(RPC::RemoteId, FilterMode));
ORVANTA_COMMAND(SetSourceList, void(RPC::RemoteId, std::vector<IPv4Address>));
}  // namespace Schedule

}  // namespace IGMP

}  // namespace Communication
}  // namespace Orvanta
