// Settings, readings and status of an HTTP client (a port's or an
// endpoint's). The client's remote id is the first argument of each
// command; booleans travel as INT32 0 or 1, ports as plain numbers within
// 1 to 2147483647, the method as its text ("GET", "PUT", ...).
#pragma once

#include <cstdint>
#include <string>

#include "communication/Records.h"
#include "rpc/Command.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace Communication {
namespace HTTP {

// The request status codes of "HTTP.Client.GetRequestStatus".
enum class RequestStatus : int32_t {
    Configuration = 100,
    Scheduled = 110,
    Connecting = 120,
    Running = 130,
    Finished = 140,
    Stopped = 150,
    Error = 160,
};

// A TCP port number as the client commands carry it.
using TcpPort = RangedValue<int32_t, 1, 2147483647>;

namespace Client {
ORVANTA_COMMAND(SetRequestSize, void(RPC::RemoteId, int64_t));
ORVANTA_COMMAND(SetRequestDuration, void(RPC::RemoteId, int64_t));
ORVANTA_COMMAND(SetRateLimit, void(RPC::RemoteId, int64_t));
ORVANTA_COMMAND(SetRequestInitialTimeToWait, void(RPC::RemoteId, int64_t));
ORVANTA_COMMAND(SetMethod, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(GetMethod, std::string(RPC::RemoteId));
ORVANTA_COMMAND(SetRemoteAddress, void(RPC::RemoteId, std::string));
ORVANTA_COMMAND(GetRemoteAddress, std::string(RPC::RemoteId));
ORVANTA_COMMAND(SetLocalPort, void(RPC::RemoteId, TcpPort));
ORVANTA_COMMAND(GetLocalPort, int32_t(RPC::RemoteId));
ORVANTA_COMMAND(SetRemotePort, void(RPC::RemoteId, TcpPort));
ORVANTA_COMMAND(GetRemotePort, int32_t(RPC::RemoteId));
ORVANTA_COMMAND(SetTypeOfService, void(RPC::RemoteId, int32_t));
ORVANTA_COMMAND(SetLatencyEnabled, void(RPC::RemoteId, int32_t));
ORVANTA_COMMAND(EnableTcpRestart, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(SetPragueEnabled, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(IsPragueEnabled, bool(RPC::RemoteId));
ORVANTA_COMMAND(SetHistoryIntervalDuration, void(RPC::RemoteId, int64_t));
ORVANTA_COMMAND(GetHistoryIntervalDuration, int64_t(RPC::RemoteId));
// Answers a RequestStatus code.
ORVANTA_COMMAND(GetRequestStatus, int32_t(RPC::RemoteId));
ORVANTA_COMMAND(GetClientId, std::string(RPC::RemoteId));
ORVANTA_COMMAND(GetServerId, std::string(RPC::RemoteId));
ORVANTA_COMMAND(GetServerClientId, std::string(RPC::RemoteId));
// Fails with the error that ended the client's last request; succeeds
// when there is none.
ORVANTA_COMMAND(RethrowException, void(RPC::RemoteId));
ORVANTA_COMMAND(SetCaptureEnabled, void(RPC::RemoteId, bool));
// The HTTP data the client received while capture was on: headers, then
// payload, as received.
ORVANTA_COMMAND(GetCapture, std::string(RPC::RemoteId));
}  // namespace Client

}  // namespace HTTP
}  // namespace Communication
}  // namespace Orvanta
