// Commands of a frame's transmit tags. Each takes the frame's remote id and
// the tag type (packet::TagType: 0 time stamp, 1 sequence number); the
// switch travels as INT32 1 or 0, the position as INT32 holding the 32
// bits of the unsigned distance in bytes from the end of the frame back to
// the tag's first byte. The format reply is left as a value tree so that
// its reader can refuse an unknown tag type.
#pragma once

#include "communication/PacketTypes.h"
#include "rpc/Command.h"
#include "rpc/RecursiveAttribute.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {
namespace Frame {
ORVANTA_COMMAND(EnableTag, void(RPC::RemoteId, packet::TagType, bool));
ORVANTA_COMMAND(SetTagPosition, void(RPC::RemoteId, packet::TagType, int));
ORVANTA_COMMAND(SetAutomaticTagPosition, void(RPC::RemoteId, packet::TagType));
ORVANTA_COMMAND(GetTagPosition, int(RPC::RemoteId, packet::TagType));
ORVANTA_COMMAND(GetTagFormat, RPC::RecursiveAttribute(RPC::RemoteId, packet::TagType));
ORVANTA_COMMAND(GetTagMetrics, packet::TagMetrics(RPC::RemoteId, packet::TagType));
}  // namespace Frame
}  // namespace Communication
}  // namespace Orvanta
