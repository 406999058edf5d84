// The connection to one rendezvous server.
//
// Holds the connection, the error table, the service information, the
// clock and the common start of endpoints, which is what the root needs.
// It keeps no endpoint directory and no users: endpoints are made by their
// own constructor under the connection and owned by their creator.
//
// Life cycle and threads as KestrixServer: the constructor connects,
// Initialize installs the error table, Finalize closes the connection;
// one thread at a time, blocking calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/ConnectionOwner.h"
#include "api/core/Proxy.h"
#include "rpc/Client.h"

namespace API {

class Kestrix;
class RallexServiceInfo;
class WirelessEndpoint;

class Rallex : public AbstractObject, public ConnectionOwner, public proxy::Proxiable<Rallex> {
public:
    // As KestrixServer's constructor; called only by the root.
    Rallex(Kestrix& root, const std::string& host, int port, long long timeout);
    ~Rallex() override;

    // Registers "Timestamp" and installs the error table; sends nothing.
    bool Initialize() override;
    bool Finalize() override;

    Orvanta::RPC::Client& getClient();
    const Orvanta::RPC::Client& getClient() const override;
    Kind ConnectionKindGet() const override { return Kind::RendezvousServer; }

    const std::string& HostGet() const;
    RallexServiceInfo* ServiceInfoGet();

    // ---- Endpoint directory (defined in api/rendezvous/EndpointDirectory.cpp) ----
    // The directory owns the endpoints, one per device identifier (compared
    // byte-wise); pointers stay valid while their entry is there.
    // The directory's endpoint of this identifier, created ("MobileDevice.Create")
    // when there is none.
    WirelessEndpoint* DeviceGet(const std::string& deviceIdentifier);
    // Adds an endpoint for each remote id of "RLDaemon.GetDevices" that no
    // entry has, then returns every entry in identifier order.
    std::vector<WirelessEndpoint*> DeviceListGet();
    // The server's lists; the directory is not touched.
    std::vector<std::string> DeviceIdentifiersGet() const;
    int DeviceListLengthGet() const;
    // Finalises and deletes this very endpoint when the directory holds it;
    // otherwise nothing happens.
    void DeviceDestroy(WirelessEndpoint& endpoint);
    // PrepareAsync / Prepare of each endpoint, in order; the first failure
    // ends the loop. Like DevicesStart they refuse, before anything is sent,
    // a null entry (PrivateExceptions::NullPointerException) and an
    // endpoint of another connection (ConfigError).
    void DevicesPrepareAsync(const std::vector<WirelessEndpoint*>& endpoints);
    void DevicesPrepare(const std::vector<WirelessEndpoint*>& endpoints);
    // "RLDaemon.StartMobileDevices" with the endpoints' ids, in order;
    // returns the common start time, nanoseconds since the epoch, server
    // clock.
    long long DevicesStart(const std::vector<WirelessEndpoint*>& endpoints);
    // DevicesStart of every endpoint below the connection, in creation order.
    long long DevicesStartAll();
    struct EndpointDirectory;

private:
    std::shared_ptr<EndpointDirectory> devices_;  // released first by Finalize and the destructor

public:
    // "RLDaemon.GetCurrentTimestamp".
    long long TimestampGet() const;
    void ResultsRefreshAll();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace API
