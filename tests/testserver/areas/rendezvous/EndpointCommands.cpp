// The endpoint agents of a rendezvous server: the "MobileDevice.*"
// commands of handles, scenario, state, capabilities and device facts.
//
// Handles: the server knows the agents of the scenario's "endpoints"
// (core/Scenario.h). A client reaches an agent through a handle:
// "MobileDevice.Create" [caller identity "login@host", device id] makes a
// new one (UnknownMobileDevice "unknown device <id>" for a device the
// server does not know, ConfigError for an identity without '@'),
// "RLDaemon.GetDevices" makes or reuses them, "MobileDevice.Destroy"
// drops one. Every other command names a handle by its remote id
// (UnknownMobileDevice "remote id <n> names no endpoint" for an id that
// names none) and acts on its agent for the handle's caller identity.
//
// State, as wire codes: Available 200, Prepare -> Reserved 300, Start or
// the common start -> Starting 500 until the start time (Agent::kStartLead
// after the command), then Running 400; Stop, or the scenario duration
// (when not 0) after the start time -> Available. Prepare while Reserved
// keeps it Reserved; Stop is taken in every state. Prepare while Starting
// or Running and Start unless Reserved are refused with NotAllowed
// "<command> is not allowed while <device id> is <State>". An agent with
// "available": false is Unavailable 100 and refuses what needs it (the
// scenario and log commands) with DeviceUnavailable "<device id> is
// unavailable".
//
// Lock: held by one caller identity, across its handles and connections.
// The scenario commands (Prepare, Start, Stop, GetResult, ClearResult) and
// the common start need the caller's lock: DeviceNotLocked "<device id> is
// not locked", DeviceAlreadyLocked "<device id> is locked by <owner>".
// Setters and log changes are refused only while another identity holds it
// (DeviceAlreadyLocked); reading needs no lock. The lock commands are told
// in EndpointSettingsCommands.cpp.
//
// Reply delays: an agent answers the scenario commands and
// "MobileDevice.StateGet" after a delay of its own, once the handle is
// known: StateGet 20 ms, ClearResult 30, Start 40, Stop 50, Prepare 60,
// GetResult 70, plus 5 ms times the agent's position in the scenario's list
// modulo 3. So replies to several requests on one connection come back out
// of order, as with real agents. The other commands answer at once; a
// scenario's "delays" replace these.
//
// Capabilities: LIST[boolean records, integer records, text records], each
// record LIST[INT32 type, value, STRING description, STRING version added]
// with an INT32 0 or 1, an INT64 or a STRING value, from the scenario.
//
// Arguments of the wrong shape are refused with TechnicalError.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "areas/rendezvous/AgentObjects.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;

// The handle of a scenario command, with the agent's reply delay set.
std::shared_ptr<EndpointHandle> AgentCommand(Request& request, long long baseMs) {
    auto handle = HandleOf(request, 1);
    request.delay = std::chrono::milliseconds(baseMs + 5 * static_cast<long long>(handle->agent->position % 3));
    return handle;
}

// The agent of a scenario command that needs the caller's lock.
Agent& LockedAgent(Request& request, long long baseMs) {
    auto handle = AgentCommand(request, baseMs);
    RequireAvailable(*handle->agent);
    RequireLockOf(*handle->agent, handle->identity);
    return *handle->agent;
}

RecursiveAttribute Create(Request& request) {
    request.args.expectCount(2);
    const std::string identity = CallerIdentity(request, 0);
    const std::string deviceId = request.args.text(1);
    auto agent = Agents::Of(request.state).find(deviceId);
    if (!agent) Raise<Orvanta::Communication::UnknownMobileDevice>("unknown device " + deviceId);
    return wire::Id(request.state.objects.add(std::make_shared<EndpointHandle>(agent, identity)));
}

RecursiveAttribute Destroy(Request& request) {
    request.state.objects.remove(HandleOf(request, 1)->id());
    return wire::List();
}

RecursiveAttribute DeviceIdGet(Request& request) { return wire::Text(HandleOf(request, 1)->agent->spec.deviceId); }

RecursiveAttribute CapabilityValue(const CapabilitySpec& capability) {
    switch (capability.kind) {
        case CapabilitySpec::Kind::Boolean: return wire::Int32(capability.number != 0 ? 1 : 0);
        case CapabilitySpec::Kind::Integer: return wire::Int64(capability.number);
        case CapabilitySpec::Kind::Text: return wire::Text(capability.text);
    }
    return wire::List();
}

RecursiveAttribute CapabilitiesGet(Request& request) {
    auto handle = HandleOf(request, 1);
    std::vector<RecursiveAttribute> lists[3];
    for (const CapabilitySpec& capability : handle->agent->spec.capabilities) {
        lists[static_cast<int>(capability.kind)].push_back(
            wire::List({wire::Int32(capability.type), CapabilityValue(capability), wire::Text(capability.description),
                        wire::Text(capability.version)}));
    }
    return wire::List({wire::List(std::move(lists[0])), wire::List(std::move(lists[1])), wire::List(std::move(lists[2]))});
}

template <std::string EndpointSpec::*Field>
RecursiveAttribute FactText(Request& request) {
    return wire::Text(HandleOf(request, 1)->agent->spec.*Field);
}

RecursiveAttribute DeviceOsTypeGet(Request& request) { return wire::Int32(HandleOf(request, 1)->agent->spec.os); }

RecursiveAttribute DeviceBatteryLevelGet(Request& request) {
    return wire::Int64(HandleOf(request, 1)->agent->spec.battery);
}

RecursiveAttribute Prepare(Request& request) {
    Agent& agent = LockedAgent(request, 60);
    const int state = agent.state(ServerState::Now());
    if (state == kAgentStarting || state == kAgentRunning) RefuseInState(request.command, agent, state);
    agent.prepare();
    agent.record(kLogInfo, "scenario prepared");
    return wire::List();
}

RecursiveAttribute Start(Request& request) {
    auto handle = AgentCommand(request, 40);
    const long long now = ServerState::Now();
    RequireStartable(request.command, *handle->agent, handle->identity, now);
    StartAgent(*handle->agent, now + Agent::kStartLead);
    return wire::Int64(now + Agent::kStartLead);
}

RecursiveAttribute Stop(Request& request) {
    Agent& agent = LockedAgent(request, 50);
    const long long now = ServerState::Now();
    const int state = agent.state(now);
    agent.stop(now);
    if (state == kAgentStarting || state == kAgentRunning) agent.record(kLogInfo, "scenario stopped");
    return wire::List();
}

RecursiveAttribute GetResult(Request& request) {
    LockedAgent(request, 70).record(kLogInfo, "results collected");
    return wire::List();
}

RecursiveAttribute ClearResult(Request& request) {
    LockedAgent(request, 30).record(kLogInfo, "results cleared");
    return wire::List();
}

RecursiveAttribute StateGet(Request& request) {
    return wire::Int32(AgentCommand(request, 20)->agent->state(ServerState::Now()));
}

const CommandEntry kEndpointCommands[] = {
    {"MobileDevice.Create", Create},
    {"MobileDevice.Destroy", Destroy},
    {"MobileDevice.DeviceIdGet", DeviceIdGet},
    {"MobileDevice.CapabilitiesGet", CapabilitiesGet},
    {"MobileDevice.AppVersionGet", FactText<&EndpointSpec::version>},
    {"MobileDevice.DeviceTypeGet", FactText<&EndpointSpec::type>},
    {"MobileDevice.DeviceOsVersionGet", FactText<&EndpointSpec::osVersion>},
    {"MobileDevice.DeviceGivenNameGet", FactText<&EndpointSpec::name>},
    {"MobileDevice.DeviceOsTypeGet", DeviceOsTypeGet},
    {"MobileDevice.DeviceBatteryLevelGet", DeviceBatteryLevelGet},
    {"MobileDevice.Prepare", Prepare},
    {"MobileDevice.Start", Start},
    {"MobileDevice.Stop", Stop},
    {"MobileDevice.GetResult", GetResult},
    {"MobileDevice.ClearResult", ClearResult},
    {"MobileDevice.StateGet", StateGet},
};

}  // namespace

void RegisterEndpointCommands(TestServer& server) { server.registerCommands(kEndpointCommands); }

}  // namespace testserver
}  // namespace kestrix
