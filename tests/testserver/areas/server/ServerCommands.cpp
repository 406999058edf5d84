// Server-wide commands of a traffic server: inventory, port start and stop,
// clock, users and identity.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "areas/port/PortObjects.h"
#include "core/Commands.h"
#include "core/IdentityCommands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;

// LIST of descriptors LIST[server id, physical interface id, interface ids,
// type, link status, MAC address, vendor, product], in inventory order.
RecursiveAttribute GetInterfaces(Request& request) {
    request.args.expectCount(0);
    std::vector<RecursiveAttribute> descriptors;
    for (const auto& physical : request.state.inventory) {
        descriptors.push_back(wire::List({
            wire::Id(request.state.serverId),
            wire::Id(physical->id()),
            wire::IdList(physical->interfaces),
            wire::Text(physical->type),
            wire::Text(physical->linkStatus),
            wire::Text(physical->mac),
            wire::Text(physical->vendor),
            wire::Text(physical->product),
        }));
    }
    return wire::List(std::move(descriptors));
}

// Every id must name a port; nothing changes unless all do.
std::vector<std::shared_ptr<Port>> PortsOf(Request& request) {
    request.args.expectCount(1);
    return request.state.objects.getEach<Port>(request.args.remoteIdList(0));
}

RecursiveAttribute StartPorts(Request& request) {
    const long long now = ServerState::Now();
    const PortActivities& activities = PortActivities::Of(request.state);
    for (const auto& port : PortsOf(request)) {
        port->start(now);
        activities.start(request.state, port->id());
    }
    return wire::List();
}

RecursiveAttribute StopPorts(Request& request) {
    const long long now = ServerState::Now();
    const PortActivities& activities = PortActivities::Of(request.state);
    for (const auto& port : PortsOf(request)) {
        port->stop(now);
        activities.stop(request.state, port->id());
    }
    return wire::List();
}

// The users holding something on each logical interface: the scenario's
// names, then the owners of ports not named yet. Interfaces without users
// are left out.
std::map<RemoteId, std::vector<std::string>> Users(const ObjectStore& objects) {
    std::map<RemoteId, std::vector<std::string>> result;
    for (const auto& interface : objects.all<Interface>()) {
        if (!interface->users.empty()) result[interface->id()] = interface->users;
    }
    for (const auto& port : objects.all<Port>()) {
        std::vector<std::string>& names = result[port->interface];
        if (std::find(names.begin(), names.end(), port->owner) == names.end()) names.push_back(port->owner);
    }
    return result;
}

// LIST[interface ids, LIST[STRING names per interface]], by interface id.
RecursiveAttribute GetUsers(Request& request) {
    request.args.expectCount(0);
    std::vector<RemoteId> keys;
    std::vector<RecursiveAttribute> values;
    for (auto& entry : Users(request.state.objects)) {
        keys.push_back(entry.first);
        values.push_back(wire::Texts(std::move(entry.second)));
    }
    return wire::List({wire::IdList(keys), wire::List(std::move(values))});
}

RecursiveAttribute GetType(Request& request) {
    request.args.expectCount(0);
    return wire::Text(*request.state.identity.typeText);
}

const CommandEntry kServerCommands[] = {
    {"Server.GetInterfaces", GetInterfaces},
    {"Server.StartPorts", StartPorts},
    {"Server.StopPorts", StopPorts},
    {"Server.GetCurrentTimestamp", CurrentTimestamp},
    {"Server.GetUsers", GetUsers},
    {"Server.GetVersion", IdentityText<&IdentitySpec::version>},
    {"Server.GetMachineId", IdentityText<&IdentitySpec::machineId>},
    {"Server.GetServiceID", IdentityText<&IdentitySpec::serviceId>},
    {"Server.GetServiceType", IdentityText<&IdentitySpec::type>},
    {"Server.GetSeries", IdentityText<&IdentitySpec::series>},
    {"Server.GetType", GetType},
};

}  // namespace

void RegisterServerCommands(TestServer& server) { server.registerCommands(kServerCommands); }

}  // namespace testserver
}  // namespace kestrix
