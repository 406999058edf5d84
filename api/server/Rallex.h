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

    // "RLDaemon.StartMobileDevices" with the endpoints' ids, in order;
    // returns the common start time, nanoseconds since the epoch, server
    // clock. PrivateExceptions::NullPointerException for a null entry.
    long long DevicesStart(const std::vector<WirelessEndpoint*>& endpoints);
    // "RLDaemon.GetCurrentTimestamp".
    long long TimestampGet() const;
    void ResultsRefreshAll();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace API
