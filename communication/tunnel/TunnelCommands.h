// Commands of a port's server-side TCP sockets (which carry the local
// connections of a TCP tunnel) and of its telnet clients. Creation takes
// the port's remote id and answers the new object's id; every other
// command takes the object's id first.
#pragma once

#include <cstdint>
#include <string>

#include "communication/Records.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {

namespace TCP {
namespace Socket {
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(SetRemotePort, void(RPC::RemoteId, int32_t));
ORVANTA_COMMAND(SetRemoteAddress, void(RPC::RemoteId, std::string));
// Answers once the socket is connected.
ORVANTA_COMMAND(Open, void(RPC::RemoteId));
// The bytes that arrived since the previous answer; held while none have.
// Empty once the remote end has closed.
ORVANTA_COMMAND(Receive, std::string(RPC::RemoteId));
ORVANTA_COMMAND(Send, void(RPC::RemoteId, std::string));
// Closes the sending direction.
ORVANTA_COMMAND(Shutdown, void(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
}  // namespace Socket
}  // namespace TCP

namespace Telnet {
namespace Client {
// A TCP port number as the telnet commands carry it.
using Port = RangedValue<int32_t, 1, 2147483647>;

struct RxBytes : NamedField<long long> {};
struct TxBytes : NamedField<long long> {};
// LIST[INT64 received, INT64 transmitted].
using ByteCounters = NamedTuple<RxBytes, TxBytes>;

ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(SetRemoteAddress, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(GetRemoteAddress, std::string(RPC::RemoteId));
ORVANTA_COMMAND(SetRemotePort, void(RPC::RemoteId, Port));
ORVANTA_COMMAND(GetRemotePort, int32_t(RPC::RemoteId));
ORVANTA_COMMAND(SetLocalPort, void(RPC::RemoteId, Port));
ORVANTA_COMMAND(GetLocalPort, int32_t(RPC::RemoteId));
ORVANTA_COMMAND(Open, void(RPC::RemoteId));
ORVANTA_COMMAND(Send, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(Receive, std::string(RPC::RemoteId));
ORVANTA_COMMAND(GetConnectionState, int32_t(RPC::RemoteId));
ORVANTA_COMMAND(GetByteCounters, ByteCounters(RPC::RemoteId));
ORVANTA_COMMAND(Close, void(RPC::RemoteId));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
}  // namespace Client
}  // namespace Telnet

}  // namespace Communication
}  // namespace Orvanta
