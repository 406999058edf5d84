// api/pppoe: PPPoE clients (added through the port's layer-2.5 rows), their
// list type and the status conversion; the PPP protocol classes, their
// destroy functions and list types.
#include <vector>

#include "api/pppoe/PPPProtocols.h"
#include "api/pppoe/PPPoEClient.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;

// PPPoEClient is bound with API::Layer25Configuration as its next argument, the slot where the
// protocol classes below name their PPP base. No method row for PPPoEClient appears in this file.
KX_CLASS(PPPoEClient, API::PPPoEClient, API::Layer25Configuration)

namespace {
using PPPoEClientVector = std::vector<API::PPPoEClient*>;
}  // namespace

// Layer25PPPoEList wraps a vector of raw PPPoEClient pointers and gets only the KX_VECTOR row,
// without the append, size, clear, push-back or erase rows that PAPProtocolList adds below.
KX_VECTOR(Layer25PPPoEList, PPPoEClientVector)

KX_ROW(ConvertPPPoEStatusToString, kLocal, nullptr, &API::ConvertPPPoEStatusToString)

// PPP protocols: classes without methods.
KX_CLASS(PPPAuthProtocol, API::PPPAuthProtocol)
KX_DESTRUCTOR(PPPAuthProtocol, API::PPPAuthProtocol, kLocal)
KX_CLASS(PAPProtocol, API::PAPProtocol, API::PPPAuthProtocol)
KX_CLASS(CHAPProtocol, API::CHAPProtocol, API::PPPAuthProtocol)
KX_CLASS(PPPNetworkControlProtocol, API::PPPNetworkControlProtocol)
KX_DESTRUCTOR(PPPNetworkControlProtocol, API::PPPNetworkControlProtocol, kLocal)
KX_CLASS(IPv4CPProtocol, API::IPv4CPProtocol, API::PPPNetworkControlProtocol)
KX_CLASS(IPv6CPProtocol, API::IPv6CPProtocol, API::PPPNetworkControlProtocol)

namespace {
using PAPProtocolVector = std::vector<API::PAPProtocol*>;
using CHAPProtocolVector = std::vector<API::CHAPProtocol*>;
using IPCPProtocolVector = std::vector<API::IPv4CPProtocol*>;
using IPv6CPProtocolVector = std::vector<API::IPv6CPProtocol*>;
}  // namespace

// In this file, only PAPProtocolList takes the extra vector rows, KX_VECTOR_STANDARD among them.
// The CHAP, IPCP and IPv6CP lists get only KX_VECTOR, and IPCPProtocolList holds IPv4CPProtocol
// pointers.
KX_VECTOR(PAPProtocolList, PAPProtocolVector)
KX_VECTOR_APPEND(PAPProtocolList, PAPProtocolVector)
KX_VECTOR_EMPTY(PAPProtocolList, PAPProtocolVector)
KX_VECTOR_SIZE(PAPProtocolList, PAPProtocolVector)
KX_VECTOR_CLEAR(PAPProtocolList, PAPProtocolVector)
KX_VECTOR_PUSH_BACK(PAPProtocolList, PAPProtocolVector)
KX_VECTOR_ERASE(PAPProtocolList, PAPProtocolVector)
KX_VECTOR_STANDARD(PAPProtocolList, PAPProtocolVector)
KX_VECTOR(CHAPProtocolList, CHAPProtocolVector)
KX_VECTOR(IPCPProtocolList, IPCPProtocolVector)
KX_VECTOR(IPv6CPProtocolList, IPv6CPProtocolVector)
