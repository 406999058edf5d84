// Service information of one traffic-server connection: how the connection
// was made (host, port, resolved address) and the server's identity texts,
// asked on first demand and cached by ServiceInfo. Newer and older servers
// alike: missing commands fall back to "Server.GetType" or local values.
//
// Created by the server's constructor; the constructor resolves the host
// once (blocking); the identity getters block on the server's first reply.
// One thread at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/core/Proxy.h"
#include "api/server/ServiceInfo.h"
#include "rpc/Client.h"

namespace API {

class KestrixServer;

class KestrixServerServiceInfo : public ServiceInfo, public proxy::Proxiable<KestrixServerServiceInfo> {
public:
    KestrixServerServiceInfo(KestrixServer& server, std::string host, int port);
    ~KestrixServerServiceInfo() override;

    // Registers "Management.IPAddress", "Connection.Host",
    // "Connection.IPAddress" and "Connection.PortNumber" after the base's.
    bool Initialize() override;
    bool Finalize() override;

    std::string ConnectionHostGet() const;
    // The host's first IPv4 address, or the host text when it has none.
    std::string ConnectionIPAddressGet() const;
    int ConnectionPortNumberGet() const;
    // One element, ConnectionIPAddressGet(); sends nothing.
    std::vector<std::string> ManagementIPAddressGet() const;

    Orvanta::RPC::Client& getClient();
    const Orvanta::RPC::Client& getClient() const;

    struct Impl;

protected:
    std::string TypeGetImpl() const override;
    std::string SeriesGetImpl() const override;
    std::string VersionGetImpl() const override;
    std::string MachineIDGetImpl() const override;
    std::string ServiceIDGetImpl() const override;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace API
