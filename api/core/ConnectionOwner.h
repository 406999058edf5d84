// What the batched result refresh needs of a connection object (a traffic
// server or a rendezvous server): its RPC client and its kind. The
// connection objects derive from it next to AbstractObject; the refresh
// finds a result's connection by walking up the object tree to the first
// ancestor that is a ConnectionOwner.
#pragma once

#include "rpc/ClientObject.h"

namespace API {

class ConnectionOwner : public virtual Orvanta::RPC::ClientGetter {
public:
    // Traffic servers are refreshed before rendezvous servers.
    enum class Kind { TrafficServer = 0, RendezvousServer = 1 };

    ~ConnectionOwner() override;

    // The connection's client; valid as long as the connection object.
    const Orvanta::RPC::Client& getClient() const override = 0;
    virtual Kind ConnectionKindGet() const = 0;
};

}  // namespace API
