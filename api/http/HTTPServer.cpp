#include "api/http/HTTPServer.h"

#include <tuple>

#include "api/port/KestrixPort.h"
#include "communication/ProtocolCommands.h"

namespace API {

namespace Commands = Orvanta::Communication::HTTP::Server;

HTTPServer::HTTPServer(KestrixPort& port)
    : AbstractObject(port, "HTTPServer"),
      Orvanta::RPC::ClientObject<HTTPServer>(
          port.getClient(), port.getClient().do_send<Commands::Create>(std::make_tuple(port.getRemoteId()))),
      port_(&port) {}

HTTPServer::~HTTPServer() = default;

bool HTTPServer::Initialize() { return AbstractObject::Initialize(); }

bool HTTPServer::Finalize() {
    getClient().send_no_return<Commands::Destroy>(getRemoteId());
    return AbstractObject::Finalize();
}

}  // namespace API
