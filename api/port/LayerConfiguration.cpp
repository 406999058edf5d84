/*
 * Gives the three layer-configuration bases their shared plumbing. Each constructor hands the
 * port, as its AbstractObject base, to AbstractObject together with the type name, and keeps the
 * port for PortGet. Initialize and Finalize only defer to AbstractObject.
 */
#include "api/port/KestrixPort.h"
#include "api/port/Layer25Configuration.h"
#include "api/port/Layer2Configuration.h"
#include "api/port/Layer3Configuration.h"
#include "communication/IPv4Address.h"
#include "communication/IPv6Address.h"

namespace API {

// The layer-2 base takes and stores a pointer where the other two take a reference. A null port
// reaches AbstractObject as null, since static_cast keeps null pointers null.
Layer2Configuration::Layer2Configuration(KestrixPort* port, const std::string& name)
    : AbstractObject(static_cast<AbstractObject*>(port), name), port_(port) {}
Layer2Configuration::~Layer2Configuration() = default;
bool Layer2Configuration::Initialize() { return AbstractObject::Initialize(); }
bool Layer2Configuration::Finalize() { return AbstractObject::Finalize(); }
KestrixPort* Layer2Configuration::PortGet() { return port_; }

Layer25Configuration::Layer25Configuration(KestrixPort& port, const std::string& name)
    : AbstractObject(static_cast<AbstractObject&>(port), name), port_(port) {}
Layer25Configuration::~Layer25Configuration() = default;
bool Layer25Configuration::Initialize() { return AbstractObject::Initialize(); }
bool Layer25Configuration::Finalize() { return AbstractObject::Finalize(); }
KestrixPort& Layer25Configuration::PortGet() { return port_; }
const KestrixPort& Layer25Configuration::PortGet() const { return port_; }

Layer3Configuration::Layer3Configuration(KestrixPort& port, const std::string& name)
    : AbstractObject(static_cast<AbstractObject&>(port), name), port_(port) {}
Layer3Configuration::~Layer3Configuration() = default;
bool Layer3Configuration::Initialize() { return AbstractObject::Initialize(); }
bool Layer3Configuration::Finalize() { return AbstractObject::Finalize(); }
KestrixPort& Layer3Configuration::PortGet() { return port_; }
const KestrixPort& Layer3Configuration::PortGet() const { return port_; }

bool Layer3Configuration::IsValidLayer3Address(const std::string& address) {
    if (Orvanta::IPv4Address::IsValidAddress(address)) return true;
    return Orvanta::IPv6Address::IsValidAddress(address);
}

}  // namespace API
