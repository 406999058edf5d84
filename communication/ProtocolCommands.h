// Commands of a port's applications: HTTP clients and servers, PPPoE
// clients. Creation takes the port's remote id and answers the new
// object's id.
#pragma once

#include "rpc/Command.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {

namespace HTTP {
namespace Client {
// Argument: the port's id.
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
ORVANTA_COMMAND(CreatePageRequestSchedule, RPC::RemoteId(RPC::RemoteId));
}  // namespace Client
namespace Server {
// Argument: the port's id.
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
}  // namespace Server
}  // namespace HTTP

namespace PPPoE {
namespace Client {
// Argument: the port's id. The client goes with its port.
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
}  // namespace Client
}  // namespace PPPoE

}  // namespace Communication
}  // namespace Orvanta
