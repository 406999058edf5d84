/*
 * Implements the least form of a traffic port: the constructor creates the port on the server, and
 * Finalize destroys it there. A pointer back to the owning interface serves the name and server
 * lookups.
 */
#include "api/KestrixPort.h"

#include <tuple>

#include "api/Helpers.h"
#include "api/KestrixInterface.h"
#include "api/PhysicalInterface.h"
#include "communication/Command.h"

namespace Orvanta {
namespace Communication {
namespace Port {
// Create takes the interface id and the caller identity and returns the new port's id; Destroy
// takes that id.
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId, std::string));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
}  // namespace Port
}  // namespace Communication
}  // namespace Orvanta

namespace API {

namespace Commands = Orvanta::Communication::Port;

// The create request runs inside the base initializers, so the remote id exists before interface_
// is set; if the request throws, no port object is built.
KestrixPort::KestrixPort(KestrixInterface& interface)
    : AbstractObject(interface, "KestrixPort"),
      Orvanta::RPC::ClientObject<KestrixPort>(
          interface.getClient(),
          interface.getClient().do_send<Commands::Create>(std::make_tuple(interface.getRemoteId(), IdentifyUser()))),
      interface_(&interface) {}

KestrixPort::~KestrixPort() = default;

bool KestrixPort::Initialize() { return AbstractObject::Initialize(); }

bool KestrixPort::Finalize() {
    getClient().send_no_return<Commands::Destroy>(getRemoteId());
    return AbstractObject::Finalize();
}

const std::string& KestrixPort::InterfaceNameGet() const { return interface_->NameGet(); }

KestrixInterface* KestrixPort::GetKestrixInterface() { return interface_; }

KestrixServer* KestrixPort::ServerGet() { return interface_->GetPhysicalInterface()->GetKestrixServer(); }

}  // namespace API
