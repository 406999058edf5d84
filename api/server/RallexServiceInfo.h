// Service information of one rendezvous-server connection: connection
// facts and the server's identity texts ("RLDaemon.*"), cached by
// ServiceInfo. Created by the connection's constructor; one thread at a
// time; the identity getters block on the server's first reply.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/core/Proxy.h"
#include "api/server/ServiceInfo.h"
#include "rpc/Client.h"

namespace API {

class Rallex;

class RallexServiceInfo : public ServiceInfo, public proxy::Proxiable<RallexServiceInfo> {
public:
    RallexServiceInfo(Rallex& connection, std::string host, int port);
    ~RallexServiceInfo() override;

    bool Initialize() override;
    bool Finalize() override;

    std::string ConnectionHostGet() const;
    std::string ConnectionIPAddressGet() const;
    int ConnectionPortNumberGet() const;
    // "RLDaemon.GetManagementIPAddresses", on every call.
    std::vector<std::string> ManagementIPAddressGet() const;

    const Orvanta::RPC::Client& getClient() const;

protected:
    std::string TypeGetImpl() const override;
    std::string SeriesGetImpl() const override;
    std::string VersionGetImpl() const override;
    std::string MachineIDGetImpl() const override;
    std::string ServiceIDGetImpl() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace API
