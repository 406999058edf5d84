#include "api/l3/Layer3Protocols.h"

#include "api/l3/IPv4Configuration.h"
#include "api/l3/IPv6Configuration.h"
#include "communication/Layer3Commands.h"

namespace API {

ICMPProtocol::ICMPProtocol(IPv4Configuration& configuration)
    : AbstractObject(static_cast<AbstractObject&>(configuration), "ICMPProtocol"), configuration_(configuration) {}
ICMPProtocol::~ICMPProtocol() = default;
bool ICMPProtocol::Initialize() { return AbstractObject::Initialize(); }
bool ICMPProtocol::Finalize() { return AbstractObject::Finalize(); }
IPv4Configuration& ICMPProtocol::ConfigurationGet() const { return configuration_; }

ICMPv6Protocol::ICMPv6Protocol(IPv6Configuration& configuration)
    : AbstractObject(static_cast<AbstractObject&>(configuration), "ICMPv6Protocol"), configuration_(configuration) {}
ICMPv6Protocol::~ICMPv6Protocol() = default;
bool ICMPv6Protocol::Initialize() { return AbstractObject::Initialize(); }
bool ICMPv6Protocol::Finalize() { return AbstractObject::Finalize(); }
IPv6Configuration& ICMPv6Protocol::ConfigurationGet() const { return configuration_; }

IGMPProtocol::IGMPProtocol(IPv4Configuration& configuration)
    : RemoteObject(configuration, "IGMPProtocol", CreateUnder<Orvanta::Communication::IGMP::Create>(configuration),
                   &SendDestroy<Orvanta::Communication::IGMP::Destroy>) {}
IGMPProtocol::~IGMPProtocol() = default;

MLDProtocol::MLDProtocol(IPv6Configuration& configuration)
    : RemoteObject(configuration, "MLDProtocol", CreateUnder<Orvanta::Communication::MLD::Create>(configuration)) {}
MLDProtocol::~MLDProtocol() = default;

}  // namespace API
