// The HTTP server of a port: answers the page requests of HTTP clients.
//
// Made by KestrixPort::ProtocolHttpServerAdd, which owns it. The
// constructor waits until the server-side object exists; Finalize sends
// "HTTP.Server.Destroy" (not awaited). One thread at a time.
#pragma once

#include "api/core/RemoteObject.h"

namespace API {

class KestrixPort;

class HTTPServer : public RemoteObject<HTTPServer, KestrixPort> {
public:
    // Sends "HTTP.Server.Create" with the port's id.
    explicit HTTPServer(KestrixPort& port);
    ~HTTPServer() override;

    KestrixPort* PortGet() { return &OwnerGet(); }
};

}  // namespace API
