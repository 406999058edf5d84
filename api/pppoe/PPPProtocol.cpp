/*
 * Binds a PPP protocol object to its PPPoE client, which is both its parent in the object tree and
 * the source of its port; its Initialize and Finalize go straight to the base.
 */
#include "api/pppoe/PPPProtocol.h"

#include "api/pppoe/PPPoEClient.h"

namespace API {

PPPProtocol::PPPProtocol(PPPoEClient& client)
    : AbstractObject(static_cast<AbstractObject&>(client), "PPPProtocol"), client_(client) {}

PPPProtocol::~PPPProtocol() = default;

bool PPPProtocol::Initialize() { return AbstractObject::Initialize(); }
bool PPPProtocol::Finalize() { return AbstractObject::Finalize(); }

KestrixPort& PPPProtocol::PortGet() const { return static_cast<Layer25Configuration&>(client_).PortGet(); }

}  // namespace API
