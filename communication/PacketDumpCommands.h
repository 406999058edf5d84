// Commands of packet dumps: the traffic of one interface of a traffic
// server, kept there as one growing PCAP byte stream. Every command but
// Create names the packet dump by its remote id.
#pragma once

#include <cstdint>
#include <string>

#include "rpc/Command.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {
namespace PacketDump {

// Argument: the interface's id.
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
ORVANTA_COMMAND(GetFilter, std::string(RPC::RemoteId));
ORVANTA_COMMAND(SetFilter, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(GetSnapshotLength, std::int32_t(RPC::RemoteId));
ORVANTA_COMMAND(SetSnapshotLength, void(RPC::RemoteId, std::int32_t));
ORVANTA_COMMAND(Start, void(RPC::RemoteId));
ORVANTA_COMMAND(Stop, void(RPC::RemoteId));
// Arguments: the offset in the stream and the most bytes wanted; answers
// the bytes from that offset on, none when the server holds no more yet.
ORVANTA_COMMAND(DownloadPart, std::string(RPC::RemoteId, long long, std::int32_t));

}  // namespace PacketDump
}  // namespace Communication
}  // namespace Orvanta
