#include "api/l3/Layer3Protocols.h"

#include "api/l3/IPv4Configuration.h"
#include "communication/Layer3Commands.h"

namespace API {


IGMPProtocol::IGMPProtocol(IPv4Configuration& configuration)
    : RemoteObject(configuration, "IGMPProtocol", CreateUnder<Orvanta::Communication::IGMP::Create>(configuration),
                   &SendDestroy<Orvanta::Communication::IGMP::Destroy>) {}
IGMPProtocol::~IGMPProtocol() = default;

}  // namespace API
