// Commands of a traffic server as a whole and of its logical interfaces.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "communication/ServerTypes.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {

namespace Server {
// Inventory: one descriptor per physical interface, in the server's order.
ORVANTA_COMMAND(GetInterfaces, std::vector<PhysicalInterfaceDescriptor>());
// Ports by remote id; the reply payload is not read.
ORVANTA_COMMAND(StartPorts, void(std::vector<RPC::RemoteId>));
ORVANTA_COMMAND(StopPorts, void(std::vector<RPC::RemoteId>));
// Server clock, nanoseconds since the epoch.
ORVANTA_COMMAND(GetCurrentTimestamp, long long());
// LIST[logical interface ids, LIST[STRING user names per id]].
ORVANTA_COMMAND(GetUsers, std::tuple<std::vector<RPC::RemoteId>, std::vector<std::vector<std::string>>>());
// Identity texts.
ORVANTA_COMMAND(GetVersion, std::string());
ORVANTA_COMMAND(GetMachineId, std::string());
ORVANTA_COMMAND(GetServiceID, std::string());
ORVANTA_COMMAND(GetServiceType, std::string());
ORVANTA_COMMAND(GetSeries, std::string());
// Older servers: type and series in one text, separated by blanks.
ORVANTA_COMMAND(GetType, std::string());
}  // namespace Server

namespace Interface {
// Both optional: test the command list first.
ORVANTA_COMMAND(GetSwitchId, long long(RPC::RemoteId));
ORVANTA_COMMAND(GetSpeed, long long(RPC::RemoteId));
}  // namespace Interface

}  // namespace Communication
}  // namespace Orvanta
