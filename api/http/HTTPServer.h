// The HTTP server of a port: answers the page requests of HTTP clients.
//
// Made by KestrixPort::ProtocolHttpServerAdd, which owns it. The
// constructor waits until the server-side object exists; Finalize sends
// "HTTP.Server.Destroy" (not awaited). One thread at a time.
#pragma once

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"
#include "rpc/ClientObject.h"

namespace API {

class KestrixPort;

class HTTPServer : public AbstractObject,
                   public Orvanta::RPC::ClientObject<HTTPServer>,
                   public proxy::Proxiable<HTTPServer> {
public:
    // Sends "HTTP.Server.Create" with the port's id.
    explicit HTTPServer(KestrixPort& port);
    ~HTTPServer() override;

    bool Initialize() override;
    bool Finalize() override;

    KestrixPort* PortGet() { return port_; }

private:
    KestrixPort* port_;
};

}  // namespace API
