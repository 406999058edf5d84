// The rendezvous daemon's own commands ("RLDaemon.*"): clock, device
// lists, the common start, users and service information. The endpoint
// agents and their handles are told in EndpointCommands.cpp.
//
// "RLDaemon.GetDevices" [caller identity] answers one handle id per
// reachable agent, in the scenario's order: the first handle made for that
// identity on the agent, by any connection, or a new one. So asking again
// answers the same ids, and two connections of one identity are given the
// same handles, one made by the other perhaps. "RLDaemon.GetRegisteredDeviceIdentifiers"
// lists the device id of every agent, reachable or not;
// "RLDaemon.GetDeviceListSize" counts those GetDevices lists.
//
// "RLDaemon.StartMobileDevices" [handle ids] checks every id first
// (UnknownMobileDevice, then as "MobileDevice.Start": DeviceUnavailable,
// DeviceNotLocked or DeviceAlreadyLocked for the handle's identity,
// NotAllowed unless Reserved), then starts them all at one time,
// Agent::kStartLead from now in the server's clock, and answers it. An id
// may repeat; the empty list answers such a time too.
//
// "RLDaemon.GetUsers": LIST[STRING device ids, LIST of STRING names], by
// device id, for the agents in use: the lock owner, then the identities of
// the agent's handles in the order they were made, each once.
//
// Service information from the scenario's "identity": version, machine
// id, service id and series; "RLDaemon.GetType" answers the type while
// "RLDaemon.GetSeries" is offered and otherwise, as an older server, the
// series, one blank and the type.
// "RLDaemon.GetManagementIPAddresses" answers the address the server
// listens on.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "areas/rendezvous/AgentObjects.h"
#include "core/Commands.h"
#include "core/IdentityCommands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;

RecursiveAttribute GetDevices(Request& request) {
    request.args.expectCount(1);
    const std::string identity = CallerIdentity(request, 0);
    const auto handles = request.state.objects.all<EndpointHandle>();
    std::vector<RemoteId> ids;
    for (const auto& agent : Agents::Of(request.state).all()) {
        if (!agent->spec.available) continue;
        auto mine = std::find_if(handles.begin(), handles.end(), [&](const std::shared_ptr<EndpointHandle>& handle) {
            return handle->agent == agent && handle->identity == identity;
        });
        ids.push_back(mine != handles.end() ? (*mine)->id()
                                            : request.state.objects.add(std::make_shared<EndpointHandle>(agent, identity)));
    }
    return wire::IdList(ids);
}

RecursiveAttribute GetRegisteredDeviceIdentifiers(Request& request) {
    request.args.expectCount(0);
    std::vector<std::string> ids;
    for (const auto& agent : Agents::Of(request.state).all()) ids.push_back(agent->spec.deviceId);
    return wire::Texts(std::move(ids));
}

RecursiveAttribute GetDeviceListSize(Request& request) {
    request.args.expectCount(0);
    const auto& agents = Agents::Of(request.state).all();
    return wire::Int64(std::count_if(agents.begin(), agents.end(),
                                     [](const std::shared_ptr<Agent>& agent) { return agent->spec.available; }));
}

RecursiveAttribute StartMobileDevices(Request& request) {
    request.args.expectCount(1);
    std::vector<std::shared_ptr<EndpointHandle>> handles;
    for (const RemoteId& id : request.args.remoteIdList(0)) handles.push_back(FindHandle(request.state, id));
    const long long now = ServerState::Now();
    for (const auto& handle : handles) RequireStartable(request.command, *handle->agent, handle->identity, now);
    const long long at = now + Agent::kStartLead;
    std::vector<Agent*> started;
    for (const auto& handle : handles) {
        if (std::find(started.begin(), started.end(), handle->agent.get()) != started.end()) continue;
        StartAgent(*handle->agent, at);
        started.push_back(handle->agent.get());
    }
    return wire::Int64(at);
}

RecursiveAttribute GetUsers(Request& request) {
    request.args.expectCount(0);
    std::map<std::string, std::vector<std::string>> users;
    auto use = [&](const Agent& agent, const std::string& identity) {
        std::vector<std::string>& names = users[agent.spec.deviceId];
        if (std::find(names.begin(), names.end(), identity) == names.end()) names.push_back(identity);
    };
    for (const auto& agent : Agents::Of(request.state).all()) {
        if (!agent->lockOwner.empty()) use(*agent, agent->lockOwner);
    }
    for (const auto& handle : request.state.objects.all<EndpointHandle>()) use(*handle->agent, handle->identity);
    std::vector<std::string> keys;
    std::vector<RecursiveAttribute> values;
    for (auto& entry : users) {
        keys.push_back(entry.first);
        values.push_back(wire::Texts(std::move(entry.second)));
    }
    return wire::List({wire::Texts(std::move(keys)), wire::List(std::move(values))});
}

RecursiveAttribute GetType(Request& request) {
    request.args.expectCount(0);
    const IdentitySpec& identity = request.state.identity;
    const std::vector<std::string> offered = request.server.commandNames(request.connection.role);
    if (std::find(offered.begin(), offered.end(), "RLDaemon.GetSeries") != offered.end()) {
        return wire::Text(identity.type);
    }
    return wire::Text(identity.series + " " + identity.type);
}

RecursiveAttribute GetManagementIPAddresses(Request& request) {
    request.args.expectCount(0);
    return wire::Texts({request.server.host()});
}

const CommandEntry kDaemonCommands[] = {
    {"RLDaemon.GetCurrentTimestamp", CurrentTimestamp},
    {"RLDaemon.GetDevices", GetDevices},
    {"RLDaemon.GetRegisteredDeviceIdentifiers", GetRegisteredDeviceIdentifiers},
    {"RLDaemon.GetDeviceListSize", GetDeviceListSize},
    {"RLDaemon.StartMobileDevices", StartMobileDevices},
    {"RLDaemon.GetUsers", GetUsers},
    {"RLDaemon.GetType", GetType},
    {"RLDaemon.GetSeries", IdentityText<&IdentitySpec::series>},
    {"RLDaemon.GetVersion", IdentityText<&IdentitySpec::version>},
    {"RLDaemon.GetMachineId", IdentityText<&IdentitySpec::machineId>},
    {"RLDaemon.GetServiceID", IdentityText<&IdentitySpec::serviceId>},
    {"RLDaemon.GetManagementIPAddresses", GetManagementIPAddresses},
};

}  // namespace

void RegisterDaemonCommands(TestServer& server) { server.registerCommands(kDaemonCommands); }

}  // namespace testserver
}  // namespace kestrix
