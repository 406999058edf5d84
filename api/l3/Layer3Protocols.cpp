/*
 * Builds the MLD client of an IPv6 configuration: a remote object the server creates under that
 * configuration.
 */
#include "api/l3/Layer3Protocols.h"

#include "api/l3/IPv6Configuration.h"
#include "communication/Layer3Commands.h"

namespace API {

MLDProtocol::MLDProtocol(IPv6Configuration& configuration)
    : RemoteObject(configuration, "MLDProtocol", CreateUnder<Orvanta::Communication::MLD::Create>(configuration)) {}
MLDProtocol::~MLDProtocol() = default;

}  // namespace API
