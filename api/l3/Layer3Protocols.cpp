#include "api/l3/Layer3Protocols.h"

#include "api/l3/IPv4Configuration.h"
#include "api/l3/IPv6Configuration.h"
#include "communication/Layer3Commands.h"

namespace API {


IGMPProtocol::IGMPProtocol(IPv4Configuration& configuration)
    : RemoteObject(configuration, "IGMPProtocol", CreateUnder<Orvanta::Communication::IGMP::Create>(configuration),
                   &SendDestroy<Orvanta::Communication::IGMP::Destroy>) {}
IGMPProtocol::~IGMPProtocol() = default;

MLDProtocol::MLDProtocol(IPv6Configuration& configuration)
    : RemoteObject(configuration, "MLDProtocol", CreateUnder<Orvanta::Communication::MLD::Create>(configuration)) {}
MLDProtocol::~MLDProtocol() = default;

}  // namespace API
