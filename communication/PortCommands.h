// Commands of a traffic port, its Ethernet address and its VLAN tags. The
// port's remote id is the first argument of each.
#pragma once

#include <string>

#include "communication/Capabilities.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {

namespace Port {
// Arguments: the logical interface's id and the caller identity "login@host".
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId, std::string));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
ORVANTA_COMMAND(Start, void(RPC::RemoteId));
ORVANTA_COMMAND(Stop, void(RPC::RemoteId));
ORVANTA_COMMAND(SetMDL, void(RPC::RemoteId, int));
ORVANTA_COMMAND(GetMDL, int(RPC::RemoteId));
ORVANTA_COMMAND(GetMaximumMDL, int(RPC::RemoteId));
ORVANTA_COMMAND(CapabilitiesGet, CapabilityList(RPC::RemoteId));
ORVANTA_COMMAND(SetMAC, void(RPC::RemoteId, std::string));
}  // namespace Port

namespace VLAN {
ORVANTA_COMMAND(AddVLANTag, void(RPC::RemoteId));
ORVANTA_COMMAND(GetCount, int(RPC::RemoteId));
// By position in the port's stack (servers with stacking).
ORVANTA_COMMAND(GetIdByIndex, int(RPC::RemoteId, int));
ORVANTA_COMMAND(SetIdByIndex, void(RPC::RemoteId, int, int));
ORVANTA_COMMAND(GetPriorityByIndex, int(RPC::RemoteId, int));
ORVANTA_COMMAND(SetPriorityByIndex, void(RPC::RemoteId, int, int));
ORVANTA_COMMAND(GetDropEligibleByIndex, bool(RPC::RemoteId, int));
ORVANTA_COMMAND(SetDropEligibleByIndex, void(RPC::RemoteId, int, bool));
ORVANTA_COMMAND(GetProtocolIdByIndex, int(RPC::RemoteId, int));
ORVANTA_COMMAND(SetProtocolIdByIndex, void(RPC::RemoteId, int, int));
// The port's single tag (servers without stacking).
ORVANTA_COMMAND(GetId, int(RPC::RemoteId));
ORVANTA_COMMAND(SetId, void(RPC::RemoteId, int));
ORVANTA_COMMAND(GetPriority, int(RPC::RemoteId));
ORVANTA_COMMAND(SetPriority, void(RPC::RemoteId, int));
ORVANTA_COMMAND(GetDropEligible, bool(RPC::RemoteId));
ORVANTA_COMMAND(SetDropEligible, void(RPC::RemoteId, bool));
}  // namespace VLAN

}  // namespace Communication
}  // namespace Orvanta
