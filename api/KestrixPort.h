// A traffic port on a logical interface of a traffic server.
//
// Least form: creation ("Port.Create"), release ("Port.Destroy", not
// awaited) and the ways back to its interface and server, which is what
// the server's and the root's bulk operations need. The layer stack, child
// lists, capabilities and counters come with the port's own subsystem.
//
// Created by KestrixInterface::PortCreate, which owns it; one thread at a
// time; the constructor blocks until the server has created the port.
#pragma once

#include <string>

#include "api/AbstractObject.h"
#include "api/Proxy.h"
#include "rpc/ClientObject.h"

namespace API {

class KestrixInterface;
class KestrixServer;

class KestrixPort : public AbstractObject,
                    public Orvanta::RPC::ClientObject<KestrixPort>,
                    public proxy::Proxiable<KestrixPort> {
public:
    // Sends "Port.Create" with the interface's id and the caller identity
    // ("login@host"); errors leave the constructor and no port exists.
    explicit KestrixPort(KestrixInterface& interface);
    ~KestrixPort() override;

    bool Initialize() override;
    // Sends "Port.Destroy" without waiting for or reporting the reply.
    bool Finalize() override;

    const std::string& InterfaceNameGet() const;
    KestrixInterface* GetKestrixInterface();
    // The server that owns the port's interface.
    KestrixServer* ServerGet();

private:
    KestrixInterface* interface_;
};

}  // namespace API
