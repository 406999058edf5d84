// Commands of transmit streams and of their frames. The stream's (frame's)
// remote id is the first argument of each, save the create commands, which
// take the owner's id (the port's, the stream's) and answer the new id.
#pragma once

#include <cstdint>
#include <vector>

#include "rpc/Command.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {

namespace Stream {
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
ORVANTA_COMMAND(Start, void(RPC::RemoteId));
ORVANTA_COMMAND(Stop, void(RPC::RemoteId));
ORVANTA_COMMAND(ClearCounters, void(RPC::RemoteId));
// -1 frames: send until stopped.
ORVANTA_COMMAND(SetNumberOfFrames, void(RPC::RemoteId, int64_t));
// Nanoseconds.
ORVANTA_COMMAND(SetInterFrameGap, void(RPC::RemoteId, int64_t));
ORVANTA_COMMAND(SetInitialTimeToWait, void(RPC::RemoteId, int64_t));
// Timing modifiers: inter-burst gap (nanoseconds) and burst size; variance.
ORVANTA_COMMAND(SetMultipleBurstModifier, void(RPC::RemoteId, long long, long long));
ORVANTA_COMMAND(SetNormalDistributionModifier, void(RPC::RemoteId, long long));
}  // namespace Stream

namespace Frame {
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
// The content as one STRING element of raw bytes.
ORVANTA_COMMAND(SetBytes, void(RPC::RemoteId, std::vector<unsigned char>));
ORVANTA_COMMAND(ClearCounters, void(RPC::RemoteId));
// The automatic length and checksum switches; the getters are optional.
ORVANTA_COMMAND(GetL3AutoChecksumEnabled, bool(RPC::RemoteId));
ORVANTA_COMMAND(GetL3AutoLengthEnabled, bool(RPC::RemoteId));
ORVANTA_COMMAND(GetL4AutoChecksumEnabled, bool(RPC::RemoteId));
ORVANTA_COMMAND(GetL4AutoLengthEnabled, bool(RPC::RemoteId));
ORVANTA_COMMAND(SetL3AutoChecksumEnabled, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(SetL3AutoLengthEnabled, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(SetL4AutoChecksumEnabled, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(SetL4AutoLengthEnabled, void(RPC::RemoteId, bool));
// Size modifiers, each with its whole setting: minimum, maximum, step and
// iteration; minimum and maximum.
ORVANTA_COMMAND(SetGrowingSizeModifier, void(RPC::RemoteId, long long, long long, long long, long long));
ORVANTA_COMMAND(SetRandomSizeModifier, void(RPC::RemoteId, long long, long long));
}  // namespace Frame

}  // namespace Communication
}  // namespace Orvanta
