/*
 * Creates and releases the port's HTTP server, and defines the port's add, list and remove calls
 * for its servers.
 */
#include "api/http/HTTPServer.h"

#include "api/port/KestrixPortImpl.h"
#include "communication/ProtocolCommands.h"

namespace API {

namespace HTTPServerCommands = Orvanta::Communication::HTTP::Server;

HTTPServer::HTTPServer(KestrixPort& port)
    : RemoteObject(port, "HTTPServer", CreateUnder<HTTPServerCommands::Create>(port), &SendDestroy<HTTPServerCommands::Destroy>) {}

HTTPServer::~HTTPServer() = default;

bool HTTPServer::Finalize() {
    // The session informations are cleared first, so none is left once the base Finalize sends the
    // Destroy.
    sessionInfos_.clear();
    return RemoteObject::Finalize();
}

HTTPServer* KestrixPort::ProtocolHttpServerAdd() { return impl().add(impl().httpServers); }
std::vector<HTTPServer*> KestrixPort::ProtocolHttpServerGet() { return impl().httpServers.Objects(); }
void KestrixPort::ProtocolHttpServerRemove(HTTPServer& server) { impl().httpServers.Remove(&server); }

}  // namespace API
