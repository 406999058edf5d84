// Commands of a frame's field modifier. The create commands take the
// frame's remote id and answer the modifier's; every other command takes
// the modifier's id first.
#pragma once

#include <cstdint>

#include "rpc/Command.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {
namespace FrameModifier {
ORVANTA_COMMAND(AddIncrementalFieldModifier, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(AddRandomFieldModifier, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(DestroyFieldModifier, void(RPC::RemoteId));
ORVANTA_COMMAND(GetFieldModifierOffset, int32_t(RPC::RemoteId));
ORVANTA_COMMAND(GetFieldModifierLength, int32_t(RPC::RemoteId));
ORVANTA_COMMAND(GetFieldModifierInitialValue, int64_t(RPC::RemoteId));
ORVANTA_COMMAND(GetFieldModifierMinimumValue, int64_t(RPC::RemoteId));
ORVANTA_COMMAND(GetFieldModifierMaximumValue, int64_t(RPC::RemoteId));
ORVANTA_COMMAND(GetFieldModifierValueStep, int64_t(RPC::RemoteId));
ORVANTA_COMMAND(SetFieldModifierOffset, void(RPC::RemoteId, int32_t));
ORVANTA_COMMAND(SetFieldModifierLength, void(RPC::RemoteId, int32_t));
ORVANTA_COMMAND(SetFieldModifierInitialValue, void(RPC::RemoteId, int64_t));
ORVANTA_COMMAND(SetFieldModifierMinimumValue, void(RPC::RemoteId, int64_t));
ORVANTA_COMMAND(SetFieldModifierMaximumValue, void(RPC::RemoteId, int64_t));
ORVANTA_COMMAND(SetFieldModifierValueStep, void(RPC::RemoteId, int64_t));
}  // namespace FrameModifier
}  // namespace Communication
}  // namespace Orvanta
