// Settings, lock and log of an endpoint agent ("MobileDevice.*"; the model
// is told in EndpointCommands.cpp). Setters and log changes are refused
// with DeviceAlreadyLocked while another identity holds the agent's lock.
//
// Settings, in nanoseconds, kept per agent and read back as kept: the
// heartbeat interval (default 1 s; below Agent::kMinimumInterval raised to
// it), the heartbeat max fail count (default 3, at least 1), the scenario
// duration (default 0: the scenario runs until stopped) and the scenario
// heartbeat interval (default 0: no calling in during a scenario; others
// raised to Agent::kMinimumInterval and cut to one day). A negative value,
// a fail count below 1 and a log level other than the wire codes 100, 200,
// ..., 500 are refused with InvalidConfig carrying the value.
//
// Heartbeats: a reachable agent has called in once when the server first
// looks at its agents and once per heartbeat interval since; the count and
// the last time advance accordingly. An unavailable agent never has (0, 0).
//
// Lock: "MobileDevice.Lock" [id, true] locks for the handle's identity
// (DeviceAlreadyLocked when another holds it; MaxNumberOfDevicesLocked
// "<identity> is at the lock limit of <n>" past the scenario's
// "lock_limit"; by the owner again: nothing changes);
// [id, false] unlocks (DeviceNotLocked when nobody holds it,
// DeviceAlreadyLocked when another does). "MobileDevice.TryLock"
// [id, lock, expected] sets the lock to `lock` only when the agent's locked
// state is `expected` and a held lock is the caller's, and answers whether
// it did (the limit still raises). "MobileDevice.LockOwnerGet" answers ""
// while nobody holds it.
//
// Log: the agent keeps the lines at or above its log level (default Info
// 200) when they are made: Info for lock changes and scenario events,
// Debug for settings ("heartbeat interval set to <n>"). "MobileDevice.LogGet"
// answers "<Level>: <text>\n" per line. The log commands need a reachable
// agent (DeviceUnavailable).
#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "areas/rendezvous/AgentObjects.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using Normalise = long long (*)(long long);

long long NotNegative(long long value) {
    if (value < 0) OutOfRange(value);
    return value;
}

long long HeartbeatRule(long long value) { return std::max(NotNegative(value), Agent::kMinimumInterval); }

long long FailCountRule(long long value) {
    CheckRange(value, 1, LLONG_MAX);
    return value;
}

long long ScenarioHeartbeatRule(long long value) {
    if (NotNegative(value) == 0) return 0;
    return std::min(std::max(value, Agent::kMinimumInterval), Agent::kDay);
}

constexpr char kHeartbeatInterval[] = "heartbeat interval";
constexpr char kMaxFailCount[] = "heartbeat max fail count";
constexpr char kScenarioDuration[] = "scenario duration";
constexpr char kScenarioHeartbeatInterval[] = "scenario heartbeat interval";

template <long long Agent::*Field, Normalise Rule, const char* Name>
RecursiveAttribute SetSetting(Request& request) {
    auto handle = HandleOf(request, 2);
    Agent& agent = *handle->agent;
    RequireNotLockedByOther(agent, handle->identity);
    const long long value = Rule(request.args.int64(1));
    agent.update(ServerState::Now());  // heartbeats so far at the old interval
    agent.*Field = value;
    agent.record(kLogDebug, std::string(Name) + " set to " + std::to_string(value));
    return wire::List();
}

template <long long Agent::*Field>
RecursiveAttribute GetSetting(Request& request) {
    return wire::Int64((*HandleOf(request, 1)->agent).*Field);
}

template <long long (Agent::*Reading)() const>
RecursiveAttribute GetHeartbeat(Request& request) {
    auto handle = HandleOf(request, 1);
    handle->agent->update(ServerState::Now());
    return wire::Int64(((*handle->agent).*Reading)());
}

void CheckLockLimit(Request& request, const std::string& identity) {
    if (!request.state.lockLimit) return;
    long long held = 0;
    for (const auto& agent : Agents::Of(request.state).all()) held += agent->lockOwner == identity ? 1 : 0;
    if (held >= *request.state.lockLimit) {
        Raise<Orvanta::Communication::MaxNumberOfDevicesLocked>(identity + " is at the lock limit of " +
                                                               std::to_string(*request.state.lockLimit));
    }
}

void SetLock(Request& request, const EndpointHandle& handle, bool lock) {
    Agent& agent = *handle.agent;
    if (lock) {
        RequireNotLockedByOther(agent, handle.identity);
        if (agent.lockOwner == handle.identity) return;
        CheckLockLimit(request, handle.identity);
        agent.lockOwner = handle.identity;
        agent.record(kLogInfo, "locked by " + handle.identity);
    } else {
        RequireLockOf(agent, handle.identity);
        agent.lockOwner.clear();
        agent.record(kLogInfo, "unlocked by " + handle.identity);
    }
}

RecursiveAttribute Lock(Request& request) {
    auto handle = HandleOf(request, 2);
    SetLock(request, *handle, request.args.int32(1) != 0);
    return wire::List();
}

RecursiveAttribute TryLock(Request& request) {
    auto handle = HandleOf(request, 3);
    const bool lock = request.args.int32(1) != 0;
    const bool expected = request.args.int32(2) != 0;
    const std::string& owner = handle->agent->lockOwner;
    const bool locked = !owner.empty();
    if (locked != expected || (locked && owner != handle->identity)) return wire::Int32(0);
    if (lock != locked) SetLock(request, *handle, lock);
    return wire::Int32(1);
}

RecursiveAttribute LockGet(Request& request) { return wire::Int32(HandleOf(request, 1)->agent->lockOwner.empty() ? 0 : 1); }

RecursiveAttribute LockIsOwner(Request& request) {
    auto handle = HandleOf(request, 1);
    return wire::Int32(handle->agent->lockOwner == handle->identity ? 1 : 0);
}

RecursiveAttribute LockOwnerGet(Request& request) { return wire::Text(HandleOf(request, 1)->agent->lockOwner); }

// The reachable agent of a log command; one that changes the log also
// needs no other identity to hold the lock.
Agent& LogAgent(Request& request, std::size_t count, bool changes) {
    auto handle = HandleOf(request, count);
    RequireAvailable(*handle->agent);
    if (changes) RequireNotLockedByOther(*handle->agent, handle->identity);
    return *handle->agent;
}

RecursiveAttribute LogLevelSet(Request& request) {
    Agent& agent = LogAgent(request, 2, true);
    const int level = request.args.int32(1);
    if (level < kLogDebug || level > kLogCritical || level % 100 != 0) OutOfRange(level);
    agent.logLevel = level;
    return wire::List();
}

RecursiveAttribute LogLevelGet(Request& request) { return wire::Int32(LogAgent(request, 1, false).logLevel); }

RecursiveAttribute LogGet(Request& request) {
    Agent& agent = LogAgent(request, 1, false);
    agent.update(ServerState::Now());
    return wire::Text(agent.logText());
}

RecursiveAttribute LogClear(Request& request) {
    LogAgent(request, 1, true).clearLog();
    return wire::List();
}

const CommandEntry kEndpointSettingsCommands[] = {
    {"MobileDevice.SetHeartbeatInterval",
     SetSetting<&Agent::heartbeatInterval, HeartbeatRule, kHeartbeatInterval>},
    {"MobileDevice.GetHeartbeatInterval", GetSetting<&Agent::heartbeatInterval>},
    {"MobileDevice.SetHeartbeatMaxFailCount", SetSetting<&Agent::heartbeatMaxFailCount, FailCountRule, kMaxFailCount>},
    {"MobileDevice.GetHeartbeatMaxFailCount", GetSetting<&Agent::heartbeatMaxFailCount>},
    {"MobileDevice.GetHeartbeatCount", GetHeartbeat<&Agent::heartbeatCount>},
    {"MobileDevice.GetHeartbeatLastTimestamp", GetHeartbeat<&Agent::lastHeartbeat>},
    {"MobileDevice.ScenarioDurationSet", SetSetting<&Agent::scenarioDuration, NotNegative, kScenarioDuration>},
    {"MobileDevice.ScenarioDurationGet", GetSetting<&Agent::scenarioDuration>},
    {"MobileDevice.SetScenarioHeartbeatInterval",
     SetSetting<&Agent::scenarioHeartbeatInterval, ScenarioHeartbeatRule, kScenarioHeartbeatInterval>},
    {"MobileDevice.GetScenarioHeartbeatInterval", GetSetting<&Agent::scenarioHeartbeatInterval>},
    {"MobileDevice.Lock", Lock},
    {"MobileDevice.TryLock", TryLock},
    {"MobileDevice.LockGet", LockGet},
    {"MobileDevice.LockIsOwner", LockIsOwner},
    {"MobileDevice.LockOwnerGet", LockOwnerGet},
    {"MobileDevice.LogLevelSet", LogLevelSet},
    {"MobileDevice.LogLevelGet", LogLevelGet},
    {"MobileDevice.LogGet", LogGet},
    {"MobileDevice.LogClear", LogClear},
};

}  // namespace

void RegisterEndpointSettingsCommands(TestServer& server) { server.registerCommands(kEndpointSettingsCommands); }

}  // namespace testserver
}  // namespace kestrix
