// The commands that only a wireless endpoint's traffic objects send, in the
// command families they share with a port's objects: the destination and
// ports of a stream, a frame's payload, and the receivers' filter fields
// (source address, UDP source and destination port) and listening
// duration. The object's remote id is the first argument of each. Ports
// travel as plain numbers within 1 to 2147483647, durations (ns) within 1
// to 9223372036854775807; a value outside raises InvalidConfig where it is
// built, packed or decoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "communication/Records.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {

using EndpointPort = RangedValue<int32_t, 1, 2147483647>;
using EndpointDuration = RangedValue<int64_t, 1, 9223372036854775807LL>;

// The filter fields and duration of an endpoint receiver.
#define ORVANTA_ENDPOINT_FILTER_COMMANDS()                                                  \
    ORVANTA_COMMAND(SetFilterSourceAddress, void(RPC::RemoteId, std::string));              \
    ORVANTA_COMMAND(GetFilterSourceAddress, std::string(RPC::RemoteId));                    \
    ORVANTA_COMMAND(SetFilterSourceUdpPort, void(RPC::RemoteId, EndpointPort));             \
    ORVANTA_COMMAND(GetFilterSourceUdpPort, EndpointPort(RPC::RemoteId));                   \
    ORVANTA_COMMAND(SetFilterDestinationUdpPort, void(RPC::RemoteId, EndpointPort));        \
    ORVANTA_COMMAND(GetFilterDestinationUdpPort, EndpointPort(RPC::RemoteId));              \
    ORVANTA_COMMAND(SetDuration, void(RPC::RemoteId, EndpointDuration));                    \
    ORVANTA_COMMAND(GetDuration, EndpointDuration(RPC::RemoteId))

namespace Stream {
ORVANTA_COMMAND(SetLocalPort, void(RPC::RemoteId, EndpointPort));
ORVANTA_COMMAND(GetLocalPort, int32_t(RPC::RemoteId));
ORVANTA_COMMAND(SetRemotePort, void(RPC::RemoteId, EndpointPort));
ORVANTA_COMMAND(GetRemotePort, int32_t(RPC::RemoteId));
ORVANTA_COMMAND(SetRemoteAddress, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(GetRemoteAddress, std::string(RPC::RemoteId));
ORVANTA_COMMAND(SetTypeOfService, void(RPC::RemoteId, int32_t));
}  // namespace Stream

namespace Frame {
// The payload as one byte string.
ORVANTA_COMMAND(SetPayload, void(RPC::RemoteId, std::vector<unsigned char>));
}  // namespace Frame

namespace Trigger {
ORVANTA_ENDPOINT_FILTER_COMMANDS();
}  // namespace Trigger

namespace Latency {
namespace Basic {
ORVANTA_ENDPOINT_FILTER_COMMANDS();
}  // namespace Basic
namespace Tracker {
ORVANTA_ENDPOINT_FILTER_COMMANDS();
}  // namespace Tracker
}  // namespace Latency

}  // namespace Communication
}  // namespace Orvanta
