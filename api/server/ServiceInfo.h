// Base of the service-information child of a server connection: five text
// facts of the connected service, each asked of the server once through the
// subclass and cached from then on.
//
// The getters wait on the network the first time (until one call has
// succeeded); a failure propagates and leaves the fact uncached. One thread
// at a time: concurrent first calls are not guarded.
#pragma once

#include <string>

#include "api/core/AbstractObject.h"

namespace API {

class ServiceInfo : public AbstractObject {
public:
    // Registers "Type", "Series", "Version", "MachineID" and "ServiceID"
    // when the base initialisation succeeds; printing them asks the server
    // for every fact not yet cached.
    bool Initialize() override;
    bool Finalize() override;

    // Which kind of service daemon answers.
    std::string TypeGet() const;
    // The series of the connected machine.
    std::string SeriesGet() const;
    // The software version of the service daemon.
    std::string VersionGet() const;
    // Id of the physical machine, shared by all services on it.
    std::string MachineIDGet() const;
    // Id of the service itself, kept across restarts.
    std::string ServiceIDGet() const;

    // The dotted IPv4 address of `host` by the system's IPv4 host lookup,
    // or `host` unchanged when the lookup fails or yields no IPv4 entry.
    // Never throws; may wait on name resolution.
    std::string ResolveHostname(const std::string& host) const;

protected:
    ServiceInfo(AbstractObject& parent, const std::string& name);

    // Asked of the server by the getters until one call returns.
    virtual std::string TypeGetImpl() const = 0;
    virtual std::string SeriesGetImpl() const = 0;
    virtual std::string VersionGetImpl() const = 0;
    virtual std::string MachineIDGetImpl() const = 0;
    virtual std::string ServiceIDGetImpl() const = 0;

private:
    struct Cache {
        bool present = false;
        std::string text;
    };
    using Fetch = std::string (ServiceInfo::*)() const;
    std::string Cached(Cache& cache, Fetch fetch) const;

    mutable Cache type_;
    mutable Cache series_;
    mutable Cache version_;
    mutable Cache machineId_;
    mutable Cache serviceId_;
};

}  // namespace API
