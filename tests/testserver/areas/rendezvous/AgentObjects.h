// The rendezvous area's model: the endpoint agents a rendezvous server
// knows (the scenario's "endpoints") and the handles clients make on them.
// The rules are told in EndpointCommands.cpp. Loop thread only.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/ObjectStore.h"
#include "core/Scenario.h"
#include "core/TestServer.h"

namespace kestrix {
namespace testserver {

// Wire codes of an agent's state and log level.
enum AgentStateCode : int {
    kAgentUnavailable = 100,
    kAgentAvailable = 200,
    kAgentReserved = 300,
    kAgentRunning = 400,
    kAgentStarting = 500,
};
enum AgentLogLevel : int {
    kLogDebug = 100,
    kLogInfo = 200,
    kLogWarning = 300,
    kLogError = 400,
    kLogCritical = 500,
};

class Agent {
public:
    static constexpr long long kSecond = 1000000000;
    static constexpr long long kDay = 86400 * kSecond;
    static constexpr long long kMinimumInterval = kSecond / 2;
    // How far in the future a start is set.
    static constexpr long long kStartLead = kSecond / 4;

    Agent(EndpointSpec spec, std::size_t position, long long now);

    const EndpointSpec spec;
    const std::size_t position;  // in the scenario's list

    long long heartbeatInterval = kSecond;
    long long heartbeatMaxFailCount = 3;
    long long scenarioDuration = 0;  // 0: runs until stopped
    long long scenarioHeartbeatInterval = 0;
    int logLevel = kLogInfo;
    std::string lockOwner;  // empty: not locked

    // Brings heartbeats and a started scenario up to `now`.
    void update(long long now);
    // The state code at `now` (after update).
    int state(long long now);
    long long heartbeatCount() const { return heartbeats_; }
    long long lastHeartbeat() const { return lastHeartbeat_; }

    // The current or last run of the scenario, [runBegin, runEnd) in ns
    // since the epoch, for the traffic an endpoint runs. Both come from the
    // scenario's own start, stop and end times, so a run reads the same
    // whenever it is asked: runEnd is kNever while it runs (the next update
    // at or past its duration sets it to start + duration), both are kNever
    // when it never ran.
    static constexpr long long kNever = std::numeric_limits<long long>::max();
    long long runBegin() const { return runBegin_; }
    long long runEnd() const { return runEnd_; }

    void prepare() { phase_ = Phase::Prepared; }
    void start(long long at);
    // Ends a started scenario at `now`, or at its start time when that is
    // later; any other phase becomes idle.
    void stop(long long now);

    // Adds a line to the log when `level` reaches the log level.
    void record(int level, const std::string& text);
    // The log, one "<Level>: <text>\n" per line.
    std::string logText() const;
    void clearLog() { log_.clear(); }

private:
    enum class Phase { Idle, Prepared, Started };
    struct LogLine {
        int level;
        std::string text;
    };

    Phase phase_ = Phase::Idle;
    long long startAt_ = 0;
    long long runBegin_ = kNever;
    long long runEnd_ = kNever;
    long long heartbeats_ = 0;
    long long lastHeartbeat_ = 0;
    std::vector<LogLine> log_;
};

// The agents of the scenario, in its order, made on first use.
class Agents {
public:
    static Agents& Of(ServerState& state);

    const std::vector<std::shared_ptr<Agent>>& all() const { return agents_; }
    // The agent of a device identifier, or null.
    std::shared_ptr<Agent> find(const std::string& deviceId) const;

private:
    bool made_ = false;
    std::vector<std::shared_ptr<Agent>> agents_;
};

// What "MobileDevice.Create" and "RLDaemon.GetDevices" hand out: one
// client's handle on one agent, with the caller identity it was made for.
class EndpointHandle : public Object {
public:
    static constexpr const char* kKind = "MobileDevice";
    const char* kind() const override { return kKind; }

    EndpointHandle(std::shared_ptr<Agent> agent, std::string identity)
        : agent(std::move(agent)), identity(std::move(identity)) {}

    const std::shared_ptr<Agent> agent;
    const std::string identity;
};

// The handle of a remote id; UnknownMobileDevice for an id that names none.
std::shared_ptr<EndpointHandle> FindHandle(const ServerState& state, const Orvanta::RPC::RemoteId& id);
// The handle named by the request's first argument, once the request is
// known to carry `count` arguments; UnknownMobileDevice for an id that
// names no handle.
std::shared_ptr<EndpointHandle> HandleOf(Request& request, std::size_t count);

// The addresses an agent reports of its interfaces (areas/netinfo/), n its
// place in the scenario's list counted from 1: Ethernet
// "02:00:00:00:0<n>:01" with 192.168.<n>.10, Wi-Fi "02:00:00:00:0<n>:02"
// with 10.0.<n>.20. Its endpoint traffic leaves from the Wi-Fi ones and
// reaches it at either IPv4 address (areas/endpointtraffic/).
std::string AgentEthernetMac(const Agent& agent);
std::string AgentEthernetIPv4(const Agent& agent);
std::string AgentWifiMac(const Agent& agent);
std::string AgentWifiIPv4(const Agent& agent);

// The caller identity of argument i: a "login@host" text, ConfigError
// otherwise.
std::string CallerIdentity(const Request& request, std::size_t i);

// "Available", "Running", ... for a state code.
const char* StateName(int state);
// NotAllowed "<command> is not allowed while <device> is <State>".
[[noreturn]] void RefuseInState(const std::string& command, const Agent& agent, int state);

// Refuses `command` unless the agent is reachable, locked by `identity`
// and prepared, in this order.
void RequireStartable(const std::string& command, Agent& agent, const std::string& identity, long long now);
// Starts the agent's scenario at `at` and logs it.
void StartAgent(Agent& agent, long long at);

// DeviceUnavailable unless the agent is reachable.
void RequireAvailable(const Agent& agent);
// DeviceAlreadyLocked when someone other than `identity` holds the lock.
void RequireNotLockedByOther(const Agent& agent, const std::string& identity);
// That, and DeviceNotLocked when nobody holds it.
void RequireLockOf(const Agent& agent, const std::string& identity);

}  // namespace testserver
}  // namespace kestrix
