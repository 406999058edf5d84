// api/rendezvous: wireless endpoints (started through the root object's
// rows), their list type and the conversions of the endpoint enumerations.
#include <vector>

#include "api/rendezvous/EndpointEnumerations.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;

KX_CLASS(WirelessEndpoint, API::WirelessEndpoint, API::AbstractObject)

namespace {
using WirelessEndpointVector = std::vector<API::WirelessEndpoint*>;
}  // namespace

KX_VECTOR(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_APPEND(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_EMPTY(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_SIZE(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_CLEAR(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_PUSH_BACK(WirelessEndpointList, WirelessEndpointVector)
KX_VECTOR_ERASE(WirelessEndpointList, WirelessEndpointVector)

KX_ROW(ConvertToString, kLocal, nullptr, &API::ConvertToString)
KX_ROW(ConvertLogLevelFromString, kLocal, nullptr, &API::ConvertLogLevelFromString)
KX_ROW(NetworkInterfaceTypeToString, kLocal, nullptr, &API::NetworkInterfaceTypeToString)
