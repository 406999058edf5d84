// Commands of the MLD area: the protocol object on a port's IPv6 stack, its
// listener sessions (one IPv6 multicast group each) and their schedules.
// After a create command, the created object's id is the first argument of
// each command that acts on it.
//
//   Version     INT32 1 or 2
//   FilterMode  INT32 0 (exclude) or 1 (include)
//   address     STRING, the full text form of eight four-digit groups
//   sources     LIST of addresses, in the caller's order
#pragma once

#include <cstdint>
#include <vector>

#include "communication/IPv6Address.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {
namespace MLD {

enum class Version : std::uint8_t { MLDv1 = 1, MLDv2 = 2 };
enum class FilterMode : std::uint8_t { Exclude = 0, Include = 1 };

// Argument: the IPv6 stack's id.
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
// Protocol id, version and group; answers the session's id.
ORVANTA_COMMAND(CreateSession, RPC::RemoteId(RPC::RemoteId, Version, IPv6Address));
ORVANTA_COMMAND(DestroySession, void(RPC::RemoteId));

// Version 1 sessions.
ORVANTA_COMMAND(StartListening, void(RPC::RemoteId));
ORVANTA_COMMAND(StopListening, void(RPC::RemoteId));
// Session id; answers the schedule's id.
ORVANTA_COMMAND(CreateStartSchedule, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(CreateStopSchedule, RPC::RemoteId(RPC::RemoteId));

// Version 2 sessions: session id, filter mode and sources.
ORVANTA_COMMAND(IPv6MulticastListen, void(RPC::RemoteId, FilterMode, std::vector<IPv6Address>));
ORVANTA_COMMAND(CreateIPMulticastListenSchedule, RPC::RemoteId(RPC::RemoteId));

namespace Schedule {
// Schedule id first.
ORVANTA_COMMAND(SetFilterMode, void(RPC::RemoteId, FilterMode));
ORVANTA_COMMAND(SetSourceList, void(RPC::RemoteId, std::vector<IPv6Address>));
}  // namespace Schedule

}  // namespace MLD
}  // namespace Communication
}  // namespace Orvanta
