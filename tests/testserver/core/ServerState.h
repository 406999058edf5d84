// What a simulated server knows: its identity, its inventory or endpoint
// agents, the objects clients created (all in one object store) and what
// areas keep server-wide. Loop thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/AreaState.h"
#include "core/Inventory.h"
#include "core/ObjectStore.h"
#include "core/Scenario.h"
#include "rpc/RemoteId.h"

namespace kestrix {
namespace testserver {

class ServerState {
public:
    // Builds the inventory of the scenario; std::runtime_error when its
    // remote ids collide.
    explicit ServerState(const Scenario& scenario);

    // Nanoseconds since the epoch, system clock.
    static long long Now();

    ObjectStore objects;
    IdentitySpec identity;  // typeText filled in
    Orvanta::RPC::RemoteId serverId;
    std::vector<std::shared_ptr<PhysicalInterface>> inventory;  // reply order
    AreaState areas;  // what areas keep server-wide
    bool dhcpSilent = false;  // no DHCP server answers (Scenario::dhcpSilent)
    std::vector<EndpointSpec> endpoints;  // a rendezvous server's agents (Scenario::endpoints)
    std::optional<long long> lockLimit;   // endpoint locks per caller identity (Scenario::lockLimit)
};

}  // namespace testserver
}  // namespace kestrix
