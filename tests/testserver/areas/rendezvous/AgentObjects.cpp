/*
 * Rendezvous agents are kept current without a clock of their own: heartbeats and the end of a
 * timed scenario are worked out from elapsed time whenever update or state is called. Agents::Of
 * builds one Agent per scenario endpoint on first use and stores it in the server's areas, and
 * handles in the object store share those agents. The free helpers turn reachability, lock and
 * phase rules into the errors commands raise, and derive each agent's addresses from its list
 * position.
 */
#include "areas/rendezvous/AgentObjects.h"

#include <algorithm>

#include "core/Errors.h"
#include "core/ServerState.h"

namespace kestrix {
namespace testserver {

namespace Errors = Orvanta::Communication;

// spec is moved into the member before the body runs, so the body reads this->spec and not the
// moved-from parameter.
Agent::Agent(EndpointSpec spec, std::size_t position, long long now) : spec(std::move(spec)), position(position) {
    // A reachable agent has called in once when the server first looks.
    if (this->spec.available) {
        heartbeats_ = 1;
        lastHeartbeat_ = now;
    }
}

void Agent::update(long long now) {
    if (spec.available && heartbeatInterval > 0 && now > lastHeartbeat_) {
        // Only whole intervals count: with a 1 s interval and 2.7 s since the last beat, beats is
        // 2, the count grows by 2 and lastHeartbeat moves 2 s forward, keeping the 0.7 s remainder
        // for the next call.
        const long long beats = (now - lastHeartbeat_) / heartbeatInterval;
        heartbeats_ += beats;
        lastHeartbeat_ += beats * heartbeatInterval;
    }
    // A timed run ends at exactly start + duration rather than at the time of this call, so a late
    // update records the same runEnd; duration 0 never ends here.
    if (phase_ == Phase::Started && scenarioDuration > 0 && now - startAt_ >= scenarioDuration) {
        phase_ = Phase::Idle;
        runEnd_ = startAt_ + scenarioDuration;
        record(kLogInfo, "scenario ended");
    }
}

int Agent::state(long long now) {
    update(now);
    if (!spec.available) return kAgentUnavailable;
    switch (phase_) {
        case Phase::Idle: return kAgentAvailable;
        case Phase::Prepared: return kAgentReserved;
        // A start set ahead of now reads Starting until its time arrives.
        case Phase::Started: return now < startAt_ ? kAgentStarting : kAgentRunning;
    }
    return kAgentAvailable;
}

void Agent::start(long long at) {
    phase_ = Phase::Started;
    startAt_ = at;
    runBegin_ = at;
    runEnd_ = kNever;
}

void Agent::stop(long long now) {
    // A stop before the start time clamps the end to the start: started at 10 and stopped at 7
    // gives the empty run [10, 10). A prepared or idle agent keeps its previous run.
    if (phase_ == Phase::Started) runEnd_ = std::max(startAt_, now);
    phase_ = Phase::Idle;
}

void Agent::record(int level, const std::string& text) {
    // Lines below logLevel are dropped here, so lowering the level later cannot bring them back.
    if (level >= logLevel) log_.push_back({level, text});
}

std::string Agent::logText() const {
    std::string text;
    for (const LogLine& line : log_) {
        // Levels map by threshold, so an in-between value takes the lower name: 250 prints as
        // Info.
        const char* name = line.level >= kLogCritical  ? "Critical"
                           : line.level >= kLogError   ? "Error"
                           : line.level >= kLogWarning ? "Warning"
                           : line.level >= kLogInfo    ? "Info"
                                                       : "Debug";
        text += std::string(name) + ": " + line.text + "\n";
    }
    return text;
}

Agents& Agents::Of(ServerState& state) {
    Agents& agents = state.areas.get<Agents>();
    // made_ makes the build happen once; endpoints added to the state later get no agent.
    if (!agents.made_) {
        const long long now = ServerState::Now();
        for (std::size_t i = 0; i < state.endpoints.size(); ++i) {
            // All agents get the same `now`, so every reachable one starts with the same
            // last-heartbeat time.
            agents.agents_.push_back(std::make_shared<Agent>(state.endpoints[i], i, now));
        }
        agents.made_ = true;
    }
    return agents;
}

std::shared_ptr<Agent> Agents::find(const std::string& deviceId) const {
    for (const auto& agent : agents_) {
        // The first match wins if two endpoints share a device id.
        if (agent->spec.deviceId == deviceId) return agent;
    }
    return nullptr;
}

std::shared_ptr<EndpointHandle> FindHandle(const ServerState& state, const Orvanta::RPC::RemoteId& id) {
    // An object of another kind casts to null and is refused like an unknown id.
    auto handle = std::dynamic_pointer_cast<EndpointHandle>(state.objects.find(id));
    if (!handle) Raise<Errors::UnknownMobileDevice>("remote id " + id.toString() + " names no endpoint");
    return handle;
}

std::shared_ptr<EndpointHandle> HandleOf(Request& request, std::size_t count) {
    // The argument count is checked before the id is read.
    request.args.expectCount(count);
    return FindHandle(request.state, request.args.remoteId(0));
}

namespace {
// Counted from 1, so position 2 gives "3".
std::string AgentNumber(const Agent& agent) { return std::to_string(agent.position + 1); }
}  // namespace

// Position 2 gives 02:00:00:00:03:01, and 02:00:00:00:03:02 for Wi-Fi.
std::string AgentEthernetMac(const Agent& agent) { return "02:00:00:00:0" + AgentNumber(agent) + ":01"; }
std::string AgentEthernetIPv4(const Agent& agent) { return "192.168." + AgentNumber(agent) + ".10"; }
std::string AgentWifiMac(const Agent& agent) { return "02:00:00:00:0" + AgentNumber(agent) + ":02"; }
std::string AgentWifiIPv4(const Agent& agent) { return "10.0." + AgentNumber(agent) + ".20"; }

std::string CallerIdentity(const Request& request, std::size_t i) {
    const std::string identity = request.args.text(i);
    // Only the presence of an '@' is checked.
    if (identity.find('@') == std::string::npos) Raise<Errors::ConfigError>("bad caller identity " + identity);
    return identity;
}

const char* StateName(int state) {
    switch (state) {
        case kAgentUnavailable: return "Unavailable";
        case kAgentAvailable: return "Available";
        case kAgentReserved: return "Reserved";
        case kAgentRunning: return "Running";
        case kAgentStarting: return "Starting";
    }
    return "in an unknown state";
}

void RefuseInState(const std::string& command, const Agent& agent, int state) {
    Raise<Errors::NotAllowed>(command + " is not allowed while " + agent.spec.deviceId + " is " + StateName(state));
}

void RequireStartable(const std::string& command, Agent& agent, const std::string& identity, long long now) {
    // The order sets which error wins: an unreachable, unlocked agent gets DeviceUnavailable, not
    // DeviceNotLocked.
    RequireAvailable(agent);
    RequireLockOf(agent, identity);
    // state also runs update, so a timed scenario that has ended reads Available and is refused.
    const int state = agent.state(now);
    if (state != kAgentReserved) RefuseInState(command, agent, state);
}

void StartAgent(Agent& agent, long long at) {
    agent.start(at);
    agent.record(kLogInfo, "scenario started");
}

void RequireAvailable(const Agent& agent) {
    if (!agent.spec.available) Raise<Errors::DeviceUnavailable>(agent.spec.deviceId + " is unavailable");
}

void RequireNotLockedByOther(const Agent& agent, const std::string& identity) {
    // An empty owner means unlocked and passes for anyone, as does the caller's own lock.
    if (!agent.lockOwner.empty() && agent.lockOwner != identity) {
        Raise<Errors::DeviceAlreadyLocked>(agent.spec.deviceId + " is locked by " + agent.lockOwner);
    }
}

void RequireLockOf(const Agent& agent, const std::string& identity) {
    if (agent.lockOwner.empty()) Raise<Errors::DeviceNotLocked>(agent.spec.deviceId + " is not locked");
    RequireNotLockedByOther(agent, identity);
}

}  // namespace testserver
}  // namespace kestrix
