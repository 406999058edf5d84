// The commands of wireless endpoints ("MobileDevice.*") and of the
// rendezvous server's endpoint list ("RLDaemon.*"), with the wire forms of
// the endpoint's state and log level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "communication/Capabilities.h"
#include "rpc/Command.h"

namespace Orvanta {
namespace Communication {
namespace MobileDevice {

// The agent's state as the server sends it.
enum class DeviceState : std::int32_t {
    // The values are spaced by 100 on a fixed std::int32_t base, so casting a received number to
    // DeviceState keeps it even when no enumerator names it.
    Unavailable = 100,
    Available = 200,
    Reserved = 300,
    Running = 400,
    Starting = 500
};
// The agent's log level as the server sends it.
enum class LogLevel : std::int32_t { Debug = 100, Info = 200, Warning = 300, Error = 400, Critical = 500 };

// Create takes two strings and answers a remote id, which every other MobileDevice command here
// takes as its first argument.
ORVANTA_COMMAND(Create, RPC::RemoteId(std::string, std::string));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
ORVANTA_COMMAND(DeviceIdGet, std::string(RPC::RemoteId));
ORVANTA_COMMAND(CapabilitiesGet, CapabilityList(RPC::RemoteId));

ORVANTA_COMMAND(Prepare, void(RPC::RemoteId));
// Start answers a long long, while Prepare and Stop answer nothing.
ORVANTA_COMMAND(Start, long long(RPC::RemoteId));
ORVANTA_COMMAND(Stop, void(RPC::RemoteId));
ORVANTA_COMMAND(GetResult, void(RPC::RemoteId));
ORVANTA_COMMAND(ClearResult, void(RPC::RemoteId));
// StateGet answers a plain std::int32_t, not DeviceState; cast it before comparing with the
// enumerators.
ORVANTA_COMMAND(StateGet, std::int32_t(RPC::RemoteId));

// Each setting travels as long long in both directions, and each setter has a getter of the same
// type. GetHeartbeatCount and GetHeartbeatLastTimestamp have no setter.
ORVANTA_COMMAND(SetHeartbeatInterval, void(RPC::RemoteId, long long));
ORVANTA_COMMAND(GetHeartbeatInterval, long long(RPC::RemoteId));
ORVANTA_COMMAND(SetHeartbeatMaxFailCount, void(RPC::RemoteId, long long));
ORVANTA_COMMAND(GetHeartbeatMaxFailCount, long long(RPC::RemoteId));
ORVANTA_COMMAND(GetHeartbeatCount, long long(RPC::RemoteId));
ORVANTA_COMMAND(GetHeartbeatLastTimestamp, long long(RPC::RemoteId));
ORVANTA_COMMAND(ScenarioDurationSet, void(RPC::RemoteId, long long));
ORVANTA_COMMAND(ScenarioDurationGet, long long(RPC::RemoteId));
ORVANTA_COMMAND(SetScenarioHeartbeatInterval, void(RPC::RemoteId, long long));
ORVANTA_COMMAND(GetScenarioHeartbeatInterval, long long(RPC::RemoteId));
// Lock takes one flag and answers nothing. TryLock takes two flags and answers a bool, and
// LockOwnerGet answers the owner as text.
ORVANTA_COMMAND(Lock, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(LockGet, bool(RPC::RemoteId));
ORVANTA_COMMAND(LockIsOwner, bool(RPC::RemoteId));
ORVANTA_COMMAND(TryLock, bool(RPC::RemoteId, bool, bool));
ORVANTA_COMMAND(LockOwnerGet, std::string(RPC::RemoteId));
// Both log-level commands carry a raw std::int32_t, so a LogLevel is cast to std::int32_t before
// sending and the reply is cast back.
ORVANTA_COMMAND(LogLevelSet, void(RPC::RemoteId, std::int32_t));
ORVANTA_COMMAND(LogLevelGet, std::int32_t(RPC::RemoteId));
ORVANTA_COMMAND(LogGet, std::string(RPC::RemoteId));
ORVANTA_COMMAND(LogClear, void(RPC::RemoteId));
ORVANTA_COMMAND(AppVersionGet, std::string(RPC::RemoteId));

}  // namespace MobileDevice

namespace RLDaemon {
// Unlike the MobileDevice commands, these take no remote id of their own; GetDevices takes one
// string and answers a list of remote ids.
ORVANTA_COMMAND(GetDevices, std::vector<RPC::RemoteId>(std::string));
ORVANTA_COMMAND(GetRegisteredDeviceIdentifiers, std::vector<std::string>());
ORVANTA_COMMAND(GetDeviceListSize, long long());
// Takes a whole list of remote ids and answers a single long long for it.
ORVANTA_COMMAND(StartMobileDevices, long long(std::vector<RPC::RemoteId>));
}  // namespace RLDaemon

}  // namespace Communication
}  // namespace Orvanta
