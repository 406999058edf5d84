// Commands of basic triggers. The trigger's remote id is the first argument
// of each, save "Trigger.CreateBasic", which takes the port's id and
// answers the new trigger's id. The filter is a BPF text.
#pragma once

#include <string>

#include "communication/CounterCommands.h"
#include "communication/TriggerTypes.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {
namespace Trigger {

ORVANTA_COMMAND(CreateBasic, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
ORVANTA_COMMAND(SetFilter, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(ClearCounters, void(RPC::RemoteId));
ORVANTA_COMMAND(GetCounters, Result(RPC::RemoteId));
ORVANTA_SAMPLING_COMMANDS(History);

}  // namespace Trigger
}  // namespace Communication
}  // namespace Orvanta
