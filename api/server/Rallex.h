// The connection to one rendezvous server.
//
// Holds the connection, the error table, the directory of wireless
// endpoints (the only owner of the endpoints), the users last listed, the
// service information, the clock and the common start of endpoints.
//
// Life cycle and threads as KestrixServer: the constructor connects,
// Initialize installs the error table, Finalize puts the default mapper
// back, releases the endpoints, the users and the service information and
// closes the connection;
// one thread at a time, blocking calls. Once the connection is lost every
// call fails at once with RallexUnreachable (the call in flight may see
// the client's connection error), and the client's thread and socket are
// gone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "api/core/ConnectionOwner.h"
#include "api/core/Proxy.h"
#include "rpc/Client.h"

namespace API {

class Kestrix;
class RallexServiceInfo;
class UserMobile;
class WirelessEndpoint;

class Rallex : public AbstractObject, public ConnectionOwner, public proxy::Proxiable<Rallex> {
public:
    // As KestrixServer's constructor, but a port outside 1-65535 is refused
    // with PrivateExceptions::InvalidPortNumber before anything connects;
    // called only by the root.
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
    // Finalises and deletes this very endpoint when the directory of its
    // own connection holds it (an endpoint of another connection goes from
    // that connection's directory); otherwise nothing happens.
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
    // The root's batched refresh of every result below this connection,
    // also when there is none.
    void ResultsRefreshAll();

    // Sends "RLDaemon.GetUsers"; once the reply is in, releases the previous
    // users and makes one UserMobile per (device id, name), by device id,
    // then in the server's order. A failed call keeps the previous users.
    // The pointers stay valid until the next successful call or the
    // connection's release. Defined in api/rendezvous/.
    std::vector<UserMobile*> UsersGet();

    struct Impl;

private:
    ChildObjects<UserMobile>& UserHandles();

    std::unique_ptr<Impl> impl_;
};

}  // namespace API
