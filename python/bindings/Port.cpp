// The traffic port, its layer objects and VLAN tags. Objects handed out
// are borrowed: the port owns them.
#include "api/Capability.h"
#include "api/EthernetConfiguration.h"
#include "api/IPv4Configuration.h"
#include "api/IPv6Configuration.h"
#include "api/KestrixPort.h"
#include "api/KestrixServer.h"
#include "api/Layer25Configuration.h"
#include "api/Layer2Configuration.h"
#include "api/Layer3Configuration.h"
#include "api/VLANTag.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;
using API::EthernetConfiguration;
using API::KestrixPort;
using API::VLANTag;

// The three layer types are declared before the concrete configurations that name them as base:
// EthernetConfiguration over Layer2Configuration, VLANTag over Layer25Configuration, and
// IPv4Configuration and IPv6Configuration over Layer3Configuration. Each layer type sits over
// API::AbstractObject. The port's layer getters and Layer25VlanAdd below hand out objects of these
// classes. ConvertEthernetEncodingToString and ParseEthernetEncoding are bound as plain functions
// with no instance.
KX_CLASS(Layer2Configuration, API::Layer2Configuration, API::AbstractObject)
KX_CLASS(Layer25Configuration, API::Layer25Configuration, API::AbstractObject)
KX_CLASS(Layer3Configuration, API::Layer3Configuration, API::AbstractObject)
KX_CLASS(EthernetConfiguration, EthernetConfiguration, API::Layer2Configuration)
KX_CLASS(VLANTag, VLANTag, API::Layer25Configuration)
KX_CLASS(IPv4Configuration, API::IPv4Configuration, API::Layer3Configuration)
KX_CLASS(IPv6Configuration, API::IPv6Configuration, API::Layer3Configuration)

namespace {
// The Sphinx ":meta private:" field hides a member from autodoc output. It is the doc of ServerGet
// and Layer25VlanRemove, so both rows are still registered but left out of the generated
// reference.
constexpr const char kPrivateDoc[] = ":meta private:";
constexpr const char kVlanAddDoc[] =
    "\n\nAdds a VLAN tag on top of the port's stack; needs a layer 2.\n"
    "A layer-2.5 configuration, once added, is not removed.\n\n:rtype: VLANTag\n";
}  // namespace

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

// VLAN tags of the port
KX_ROW(KestrixPort_Layer25VlanAdd, kWait, kVlanAddDoc, &KestrixPort::Layer25VlanAdd)
KX_ROW(KestrixPort_Layer25VlanGet, kLocal | kTuple, nullptr, &KestrixPort::Layer25VlanGet)
KX_ROW(KestrixPort_Layer25VlanRemove, kWait, kPrivateDoc, &KestrixPort::Layer25VlanRemove)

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
