/*
 * Builds a simulated server's state from a scenario: it copies the identity and settings, then
 * creates the server object and one physical interface per inventory entry, each with its logical
 * interfaces. All of these go into the object store, and objects with scenario ids are added
 * before those that get fresh ids. Once every object is stored, each physical interface and its
 * logical interfaces are linked to each other by the ids the store holds.
 */
#include "core/ServerState.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <utility>

namespace kestrix {
namespace testserver {

namespace RPC = Orvanta::RPC;

long long ServerState::Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

ServerState::ServerState(const Scenario& scenario)
    : identity(scenario.identity),
      serverId(scenario.serverId),
      dhcpSilent(scenario.dhcpSilent),
      endpoints(scenario.endpoints),
      lockLimit(scenario.lockLimit) {
    // An identity without typeText gets its type and series joined by one space; for example, type
    // "X" and series "200" give "X 200".
    if (!identity.typeText) identity.typeText = identity.type + " " + identity.series;

    // Objects with ids from the scenario go in first, so that the ids handed
    // out afterwards avoid them.
    struct Pending {
        std::shared_ptr<Object> object;
        std::optional<long long> id;
    };
    std::vector<Pending> pending;
    // logical[i] holds the logical interfaces of inventory[i]; both vectors grow in step, so the
    // linking loop below pairs them by index.
    std::vector<std::vector<std::shared_ptr<Interface>>> logical;
    pending.push_back({std::make_shared<ServerObject>(), scenario.serverId});
    for (const PhysicalInterfaceSpec& spec : scenario.inventory) {
        auto physical = std::make_shared<PhysicalInterface>();
        physical->type = spec.type;
        physical->linkStatus = spec.linkStatus;
        physical->mac = spec.mac;
        physical->vendor = spec.vendor;
        physical->product = spec.product;
        pending.push_back({physical, spec.id});
        inventory.push_back(physical);
        logical.emplace_back();
        for (int i = 0; i < spec.interfaceCount; ++i) {
            auto interface = std::make_shared<Interface>();
            interface->speed = spec.speed;
            interface->switchId = spec.switchId;
            // Users are given to logical interfaces by position; interfaces past the end of
            // spec.users keep the default.
            if (static_cast<std::size_t>(i) < spec.users.size()) interface->users = spec.users[i];
            std::optional<long long> id;
            // When interfaceIds is not empty, it is indexed for every i below interfaceCount, so
            // it needs at least that many entries.
            if (!spec.interfaceIds.empty()) id = spec.interfaceIds[i];
            pending.push_back({interface, id});
            logical.back().push_back(interface);
        }
    }
    // A std::logic_error from the store, such as a colliding id, is rethrown as std::runtime_error
    // with the scenario inventory prefix.
    try {
        for (const Pending& p : pending) {
            if (p.id) objects.add(RPC::RemoteId(*p.id), p.object);
        }
        for (const Pending& p : pending) {
            if (!p.id) objects.add(p.object);
        }
    } catch (const std::logic_error& e) {
        throw std::runtime_error(std::string("scenario: inventory: ") + e.what());
    }
    // Linking happens only after every object is added, so both directions use the ids the store
    // holds at that point.
    for (std::size_t i = 0; i < inventory.size(); ++i) {
        for (const auto& interface : logical[i]) {
            interface->physical = inventory[i]->id();
            inventory[i]->interfaces.push_back(interface->id());
        }
    }
}

}  // namespace testserver
}  // namespace kestrix
