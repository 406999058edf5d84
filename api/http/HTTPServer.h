// The HTTP server of a port: answers the page requests of HTTP clients.
//
// Made by KestrixPort::ProtocolHttpServerAdd, which owns it. The
// constructor waits until the server-side object exists; Finalize sends
// "HTTP.Server.Destroy" (not awaited). One thread at a time.
#pragma once

#include <map>
#include <string>

#include "api/core/ChildObject.h"
#include "api/core/RemoteObject.h"

namespace API {

class HTTPResultHistory;
class HTTPResultSnapshot;
class HTTPSessionInfo;
class KestrixPort;

class HTTPServer : public RemoteObject<HTTPServer, KestrixPort> {
public:
    // Sends "HTTP.Server.Create" with the port's id.
    explicit HTTPServer(KestrixPort& port);
    ~HTTPServer() override;

    // Releases the session informations, then sends "HTTP.Server.Destroy".
    bool Finalize() override;

    KestrixPort* PortGet() { return &OwnerGet(); }

    // The session information of the client with this id (as the client's
    // ServerClientIdGet gives it), made on first use and kept until
    // HttpSessionInfoDestroy or Finalize; a failed creation keeps nothing.
    HTTPSessionInfo* HttpSessionInfoGet(const std::string& clientId);
    // Releases that session information; nothing without one.
    void HttpSessionInfoDestroy(const std::string& clientId);
    HTTPResultSnapshot* ResultGet(const std::string& clientId);
    HTTPResultHistory* ResultHistoryGet(const std::string& clientId);

private:
    std::map<std::string, ChildObject<HTTPSessionInfo>> sessionInfos_;
};

}  // namespace API
