// The rendezvous connection's endpoint directory and the operations on sets
// of its endpoints.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/core/Helpers.h"
#include "communication/MobileDeviceCommands.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "api/server/Rallex.h"

namespace API {

namespace RLDaemonCommands = Orvanta::Communication::RLDaemon;

// The endpoints by device identifier, in byte-wise order; each entry holds
// the only handle of its endpoint. Released in identifier order.
struct Rallex::EndpointDirectory {
    ~EndpointDirectory() {
        while (!entries.empty()) entries.erase(entries.begin());
    }
    std::map<std::string, ChildObject<WirelessEndpoint>> entries;
};

namespace {

Rallex::EndpointDirectory& DirectoryOf(std::shared_ptr<Rallex::EndpointDirectory>& slot) {
    if (!slot) slot = std::make_shared<Rallex::EndpointDirectory>();
    return *slot;
}

// Refuses, before anything is sent, a null entry and an endpoint of another
// connection: one connection must not drive another connection's endpoints.
void RequireOwnEndpoints(const Rallex& rallex, const std::vector<WirelessEndpoint*>& endpoints, const char* method) {
    for (WirelessEndpoint* endpoint : endpoints) {
        if (!endpoint) throw PrivateExceptions::NullPointerException("WirelessEndpoint");
        if (endpoint->RallexGet() != &rallex) {
            throw ConfigError(std::string("Rallex::") + method + ": endpoint " + endpoint->getRemoteId().toString() +
                              " of device " + endpoint->DeviceIdentifierGet() +
                              " belongs to another rendezvous connection");
        }
    }
}

}  // namespace

WirelessEndpoint* Rallex::DeviceGet(const std::string& deviceIdentifier) {
    EndpointDirectory& directory = DirectoryOf(devices_);
    auto found = directory.entries.find(deviceIdentifier);
    if (found != directory.entries.end()) return found->second.Get();
    ChildObject<WirelessEndpoint> handle =
        ChildObject<WirelessEndpoint>::Create(new WirelessEndpoint(*this, deviceIdentifier));
    return directory.entries.emplace(deviceIdentifier, std::move(handle)).first->second.Get();
}

std::vector<WirelessEndpoint*> Rallex::DeviceListGet() {
    const std::vector<Orvanta::RPC::RemoteId> listed =
        getClient().do_send<RLDaemonCommands::GetDevices>(std::make_tuple(IdentifyUser()));
    EndpointDirectory& directory = DirectoryOf(devices_);
    std::set<Orvanta::RPC::RemoteId> known;
    for (const auto& entry : directory.entries) known.insert(entry.second->getRemoteId());
    for (const Orvanta::RPC::RemoteId& id : listed) {
        if (known.count(id) != 0) continue;
        ChildObject<WirelessEndpoint> handle = ChildObject<WirelessEndpoint>::Create(new WirelessEndpoint(*this, id));
        const std::string identifier = handle->DeviceIdentifierGet();
        // An identifier held already under another id keeps its entry: the
        // listed endpoint is another connection's (one caller identity), so
        // the new proxy goes without destroying it.
        if (directory.entries.count(identifier) != 0) {
            handle->KeepRemote();
            continue;
        }
        directory.entries.emplace(identifier, std::move(handle));
        known.insert(id);
    }
    std::vector<WirelessEndpoint*> endpoints;
    endpoints.reserve(directory.entries.size());
    for (const auto& entry : directory.entries) endpoints.push_back(entry.second.Get());
    return endpoints;
}

std::vector<std::string> Rallex::DeviceIdentifiersGet() const {
    return getClient().do_send<RLDaemonCommands::GetRegisteredDeviceIdentifiers>(std::tuple<>());
}

int Rallex::DeviceListLengthGet() const {
    return static_cast<int>(getClient().do_send<RLDaemonCommands::GetDeviceListSize>(std::tuple<>()));
}

void Rallex::DeviceDestroy(WirelessEndpoint& endpoint) {
    // Another connection's endpoint goes from that connection's directory;
    // this connection's entry of the same identifier stays.
    Rallex* owner = endpoint.RallexGet();
    if (owner != this) {
        owner->DeviceDestroy(endpoint);
        return;
    }
    if (!devices_) return;
    auto found = devices_->entries.find(endpoint.DeviceIdentifierGet());
    if (found == devices_->entries.end() || found->second.GetIfSet() != &endpoint) return;
    ChildObject<WirelessEndpoint> released = std::move(found->second);
    devices_->entries.erase(found);
}

void Rallex::DevicesPrepareAsync(const std::vector<WirelessEndpoint*>& endpoints) {
    RequireOwnEndpoints(*this, endpoints, "DevicesPrepareAsync");
    for (WirelessEndpoint* endpoint : endpoints) endpoint->PrepareAsync();
}

void Rallex::DevicesPrepare(const std::vector<WirelessEndpoint*>& endpoints) {
    RequireOwnEndpoints(*this, endpoints, "DevicesPrepare");
    for (WirelessEndpoint* endpoint : endpoints) endpoint->Prepare();
}

long long Rallex::DevicesStart(const std::vector<WirelessEndpoint*>& endpoints) {
    RequireOwnEndpoints(*this, endpoints, "DevicesStart");
    std::vector<Orvanta::RPC::RemoteId> ids;
    ids.reserve(endpoints.size());
    for (WirelessEndpoint* endpoint : endpoints) ids.push_back(endpoint->getRemoteId());
    return getClient().do_send<RLDaemonCommands::StartMobileDevices>(std::make_tuple(std::move(ids)));
}

long long Rallex::DevicesStartAll() { return DevicesStart(GetChildrenByType<WirelessEndpoint>()); }

}  // namespace API
