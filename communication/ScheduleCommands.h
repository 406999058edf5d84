// Commands of server-side schedules and of schedule groups. A schedule's
// remote id is the first argument of its commands; a group command carries
// the ids of all of one server's members as one value.
#pragma once

#include <cstdint>
#include <vector>

#include "rpc/Command.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {

namespace Schedule {
ORVANTA_COMMAND(SetInitialTimeToWait, void(RPC::RemoteId, int64_t));
ORVANTA_COMMAND(Prepare, void(RPC::RemoteId));
ORVANTA_COMMAND(Start, void(RPC::RemoteId));
ORVANTA_COMMAND(Stop, void(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
}  // namespace Schedule

namespace ScheduleGroup {
ORVANTA_COMMAND(Prepare, void(std::vector<RPC::RemoteId>));
ORVANTA_COMMAND(Start, void(std::vector<RPC::RemoteId>));
ORVANTA_COMMAND(Stop, void(std::vector<RPC::RemoteId>));
}  // namespace ScheduleGroup

}  // namespace Communication
}  // namespace Orvanta
