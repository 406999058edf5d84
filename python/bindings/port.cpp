// The traffic port, its layer objects and child lists. Objects handed out
// are borrowed: the port owns them.
#include "api/http/HTTPClient.h"
#include "api/http/HTTPServer.h"
#include "api/l3/IPv4Configuration.h"
#include "api/l3/IPv6Configuration.h"
#include "api/port/EthernetConfiguration.h"
#include "api/port/KestrixPort.h"
#include "api/port/Layer25Configuration.h"
#include "api/port/Layer2Configuration.h"
#include "api/port/Layer3Configuration.h"
#include "api/port/VLANTag.h"
#include "api/pppoe/PPPoEClient.h"
#include "api/server/Capability.h"
#include "api/server/KestrixServer.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::EthernetConfiguration;
using API::KestrixPort;
using API::VLANTag;

KX_CLASS(Layer2Configuration, API::Layer2Configuration, API::AbstractObject)
KX_CLASS(Layer25Configuration, API::Layer25Configuration, API::AbstractObject)
KX_CLASS(Layer3Configuration, API::Layer3Configuration, API::AbstractObject)
KX_CLASS(EthernetConfiguration, EthernetConfiguration, API::Layer2Configuration)
KX_CLASS(VLANTag, VLANTag, API::Layer25Configuration)
KX_CLASS(PPPoEClient, API::PPPoEClient, API::Layer25Configuration)
KX_CLASS(HTTPServer, API::HTTPServer, API::AbstractObject)
KX_CLASS(HTTPClient, API::HTTPClient, API::SchedulableObject, API::GroupSchedulableObject)
KX_CLASS(IPv4Configuration, API::IPv4Configuration, API::Layer3Configuration)
KX_CLASS(IPv6Configuration, API::IPv6Configuration, API::Layer3Configuration)

namespace {
constexpr const char kPrivateDoc[] = ":meta private:";
constexpr const char kVlanAddDoc[] =
    "\n\nAdds a VLAN tag on top of the port's stack; needs a layer 2.\n"
    "A layer-2.5 configuration, once added, is not removed.\n\n:rtype: VLANTag\n";
constexpr const char kPPPoEAddDoc[] =
    "\n\nAdds a PPPoE client on top of the port's stack; needs a layer 2.\n"
    "A layer-2.5 configuration, once added, is not removed.\n\n:rtype: PPPoEClient\n";
using VLANTagVector = std::vector<VLANTag*>;
using PPPoEClientVector = std::vector<API::PPPoEClient*>;
using HTTPServerVector = std::vector<API::HTTPServer*>;
using HTTPClientVector = std::vector<API::HTTPClient*>;
}  // namespace

KX_VECTOR(Layer25VlanList, VLANTagVector)
KX_VECTOR(Layer25PPPoEList, PPPoEClientVector)
KX_VECTOR(HTTPServerList, HTTPServerVector)
KX_VECTOR(HTTPClientList, HTTPClientVector)

// Port object
KX_ROW(KestrixPort_InterfaceNameGet, kLocal, nullptr, &KestrixPort::InterfaceNameGet)
KX_ROW(KestrixPort_InterfaceSpeedGet, kWait, nullptr, &KestrixPort::InterfaceSpeedGet)
KX_ROW(KestrixPort_InterfaceSwitchIdGet, kWait, nullptr, &KestrixPort::InterfaceSwitchIdGet)
KX_ROW(KestrixPort_ServerGet, kLocal, kPrivateDoc, &KestrixPort::ServerGet)
KX_ROW(KestrixPort_MDLSet, kWait, nullptr, &KestrixPort::MDLSet)
KX_ROW(KestrixPort_MDLGet, kWait, nullptr, &KestrixPort::MDLGet)
KX_ROW(KestrixPort_MDLMaximumGet, kWait, nullptr, &KestrixPort::MDLMaximumGet)

// Layer slots and control
KX_ROW(KestrixPort_Layer2EthIISet, kWait, nullptr, &KestrixPort::Layer2EthIISet)
KX_ROW(KestrixPort_Layer2EthIIGet, kLocal, nullptr, &KestrixPort::Layer2EthIIGet)
KX_ROW(KestrixPort_Layer3IPv4Set, kWait, nullptr, &KestrixPort::Layer3IPv4Set)
KX_ROW(KestrixPort_Layer3IPv4Get, kLocal, nullptr, &KestrixPort::Layer3IPv4Get)
KX_ROW(KestrixPort_Layer3IPv6Set, kWait, nullptr, &KestrixPort::Layer3IPv6Set)
KX_ROW(KestrixPort_Layer3IPv6Get, kLocal, nullptr, &KestrixPort::Layer3IPv6Get)
KX_ROW(KestrixPort_Start, kWait, nullptr, &KestrixPort::Start)
KX_ROW(KestrixPort_Stop, kWait, nullptr, &KestrixPort::Stop)

// Child lists
KX_ROW(KestrixPort_Layer25VlanAdd, kWait, kVlanAddDoc, &KestrixPort::Layer25VlanAdd)
KX_ROW(KestrixPort_Layer25VlanGet, kLocal, nullptr, &KestrixPort::Layer25VlanGet)
KX_ROW(KestrixPort_Layer25VlanRemove, kWait, kPrivateDoc, &KestrixPort::Layer25VlanRemove)
KX_ROW(KestrixPort_Layer25PPPoEAdd, kWait, kPPPoEAddDoc, &KestrixPort::Layer25PPPoEAdd)
KX_ROW(KestrixPort_Layer25PPPoEGet, kLocal, nullptr, &KestrixPort::Layer25PPPoEGet)
KX_ROW(KestrixPort_Layer25PPPoERemove, kWait, kPrivateDoc, &KestrixPort::Layer25PPPoERemove)
KX_ROW(KestrixPort_ProtocolHttpServerAdd, kWait, nullptr, &KestrixPort::ProtocolHttpServerAdd)
KX_ROW(KestrixPort_ProtocolHttpServerGet, kLocal, nullptr, &KestrixPort::ProtocolHttpServerGet)
KX_ROW(KestrixPort_ProtocolHttpServerRemove, kWait, nullptr, &KestrixPort::ProtocolHttpServerRemove)
KX_ROW(KestrixPort_ProtocolHttpClientAdd, kWait, nullptr, &KestrixPort::ProtocolHttpClientAdd)
KX_ROW(KestrixPort_ProtocolHttpClientGet, kLocal, nullptr, &KestrixPort::ProtocolHttpClientGet)
KX_ROW(KestrixPort_ProtocolHttpClientRemove, kWait, nullptr, &KestrixPort::ProtocolHttpClientRemove)

// HTTP client
KX_ROW(HTTPClient_RequestStartTypeSet, kWait, nullptr, &API::HTTPClient::RequestStartTypeSet)
KX_ROW(HTTPClient_RequestStartTypeGet, kLocal, nullptr, &API::HTTPClient::RequestStartTypeGet)

// Capabilities
KX_ROW(KestrixPort_CapabilityListGet, kWait, nullptr, &KestrixPort::CapabilityListGet)
KX_ROW(KestrixPort_CapabilityGetByName, kWait, nullptr, &KestrixPort::CapabilityGetByName)
KX_ROW(KestrixPort_CapabilityIsSupported, kWait, nullptr, &KestrixPort::CapabilityIsSupported)

// Ethernet
KX_ROW(EthernetConfiguration_MacSet, kWait, nullptr, &EthernetConfiguration::MacSet)
KX_ROW(EthernetConfiguration_MacGet, kLocal, nullptr, &EthernetConfiguration::MacGet)
KX_ROW(EthernetConfiguration_TypeSet, kLocal, nullptr, &EthernetConfiguration::TypeSet)
KX_ROW(EthernetConfiguration_TypeGet, kLocal, nullptr, &EthernetConfiguration::TypeGet)
KX_ROW(EthernetConfiguration_IsValidMacAddress, kLocal, nullptr, &EthernetConfiguration::IsValidMacAddress)
KX_ROW(ConvertEthernetEncodingToString, kLocal, nullptr, &API::ConvertEthernetEncodingToString)
KX_ROW(ParseEthernetEncoding, kLocal, nullptr, &API::ParseEthernetEncoding)

// VLAN tag
KX_ROW(VLANTag_IDGet, kWait, nullptr, &VLANTag::IDGet)
KX_ROW(VLANTag_IDSet, kWait, nullptr, &VLANTag::IDSet)
KX_ROW(VLANTag_PriorityGet, kWait, nullptr, &VLANTag::PriorityGet)
KX_ROW(VLANTag_PrioritySet, kWait, "\n\n:param priority: 0 to 7\n:type priority: int\n", &VLANTag::PrioritySet)
KX_ROW(VLANTag_DropEligibleGet, kWait, nullptr, &VLANTag::DropEligibleGet)
KX_ROW(VLANTag_DropEligibleSet, kWait, nullptr, &VLANTag::DropEligibleSet)
KX_ROW(VLANTag_ProtocolIDGet, kWait, nullptr, &VLANTag::ProtocolIDGet)
KX_ROW(VLANTag_ProtocolIDSet, kWait, nullptr, &VLANTag::ProtocolIDSet)
