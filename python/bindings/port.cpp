// api/port: the traffic port, its layer-2 and layer-2.5 configuration and
// its child lists, and the port's list type. Objects handed out are
// borrowed: the port owns them. The classes of the layers and protocols the
// port adds live with their areas (l3, pppoe, http), its counters with
// port/results.
#include <vector>

#include "api/http/HTTPClient.h"
#include "api/http/HTTPServer.h"
#include "api/l3/IPv4Configuration.h"
#include "api/l3/IPv6Configuration.h"
#include "api/outofsequence/OutOfSequence.h"
#include "api/latency/LatencyBasic.h"
#include "api/latency/LatencyDistribution.h"
#include "api/port/EthernetConfiguration.h"
#include "api/port/KestrixPort.h"
#include "api/port/Layer25Configuration.h"
#include "api/port/Layer2Configuration.h"
#include "api/port/Layer3Configuration.h"
#include "api/port/VLANTag.h"
#include "api/port/results/KestrixPortResultHistory.h"
#include "api/port/results/KestrixPortResultSnapshot.h"
#include "api/pppoe/PPPoEClient.h"
#include "api/server/Capability.h"
#include "api/server/KestrixServer.h"
#include "api/stream/Stream.h"
#include "api/trigger/TriggerBasic.h"
#include "api/trigger/TriggerSizeDistribution.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::EthernetConfiguration;
using API::KestrixPort;
using API::VLANTag;

KX_CLASS(KestrixPort, API::KestrixPort, API::AbstractObject)
KX_CLASS(Layer2Configuration, API::Layer2Configuration, API::AbstractObject)
KX_CLASS(Layer25Configuration, API::Layer25Configuration, API::AbstractObject)
KX_CLASS(Layer3Configuration, API::Layer3Configuration, API::AbstractObject)
KX_CLASS(EthernetConfiguration, EthernetConfiguration, API::Layer2Configuration)
KX_CLASS(VLANTag, VLANTag, API::Layer25Configuration)

namespace {
constexpr const char kPrivateDoc[] = ":meta private:";
constexpr const char kVlanAddDoc[] =
    "\n\nAdds a VLAN tag on top of the port's stack; needs a layer 2.\n"
    "A layer-2.5 configuration, once added, is not removed.\n\n:rtype: VLANTag\n";
constexpr const char kPPPoEAddDoc[] =
    "\n\nAdds a PPPoE client on top of the port's stack; needs a layer 2.\n"
    "A layer-2.5 configuration, once added, is not removed.\n\n:rtype: PPPoEClient\n";
using KestrixPortVector = std::vector<KestrixPort*>;
using VLANTagVector = std::vector<VLANTag*>;
}  // namespace

KX_VECTOR(KestrixPortList, KestrixPortVector)
KX_VECTOR_APPEND(KestrixPortList, KestrixPortVector)
KX_VECTOR_EMPTY(KestrixPortList, KestrixPortVector)
KX_VECTOR_SIZE(KestrixPortList, KestrixPortVector)
KX_VECTOR_CLEAR(KestrixPortList, KestrixPortVector)
KX_VECTOR_PUSH_BACK(KestrixPortList, KestrixPortVector)
KX_VECTOR_ERASE(KestrixPortList, KestrixPortVector)

KX_VECTOR(Layer25VlanList, VLANTagVector)

// Port object
KX_METHOD(KestrixPort, InterfaceNameGet, kLocal, nullptr)
KX_METHOD(KestrixPort, InterfaceSpeedGet, kWait, nullptr)
KX_METHOD(KestrixPort, InterfaceSwitchIdGet, kWait, nullptr)
KX_METHOD(KestrixPort, ServerGet, kLocal, kPrivateDoc)
KX_TYPED(KestrixPort, MDLSet, kWait, nullptr, void(UInt32))
KX_METHOD(KestrixPort, MDLGet, kWait, nullptr)
KX_METHOD(KestrixPort, MDLMaximumGet, kWait, nullptr)

// Layer slots and control
KX_METHOD(KestrixPort, Layer2EthIISet, kWait, nullptr)
KX_METHOD(KestrixPort, Layer2EthIIGet, kLocal, nullptr)
KX_METHOD(KestrixPort, Layer3IPv4Set, kWait, nullptr)
KX_METHOD(KestrixPort, Layer3IPv4Get, kLocal, nullptr)
KX_METHOD(KestrixPort, Layer3IPv6Set, kWait, nullptr)
KX_METHOD(KestrixPort, Layer3IPv6Get, kLocal, nullptr)
KX_METHOD(KestrixPort, Start, kWait, nullptr)
KX_METHOD(KestrixPort, Stop, kWait, nullptr)

// Child lists
KX_METHOD(KestrixPort, Layer25VlanAdd, kWait, kVlanAddDoc)
KX_METHOD(KestrixPort, Layer25VlanGet, kLocal, nullptr)
KX_TYPED(KestrixPort, Layer25VlanRemove, kWait, kPrivateDoc, void(Removed<VLANTag>))
KX_METHOD(KestrixPort, Layer25PPPoEAdd, kWait, kPPPoEAddDoc)
KX_METHOD(KestrixPort, Layer25PPPoEGet, kLocal, nullptr)
KX_TYPED(KestrixPort, Layer25PPPoERemove, kWait, kPrivateDoc, void(Removed<API::PPPoEClient>))
KX_METHOD(KestrixPort, ProtocolHttpServerAdd, kWait, nullptr)
KX_METHOD(KestrixPort, ProtocolHttpServerGet, kLocal, nullptr)
KX_TYPED(KestrixPort, ProtocolHttpServerRemove, kWait, nullptr, void(Removed<API::HTTPServer>))
KX_METHOD(KestrixPort, ProtocolHttpClientAdd, kWait, nullptr)
KX_METHOD(KestrixPort, ProtocolHttpClientGet, kLocal, nullptr)
KX_TYPED(KestrixPort, ProtocolHttpClientRemove, kWait, nullptr, void(Removed<API::HTTPClient>))
KX_METHOD(KestrixPort, TxStreamAdd, kWait, nullptr)
KX_METHOD(KestrixPort, TxStreamGet, kLocal, nullptr)
KX_TYPED(KestrixPort, TxStreamRemove, kWait, nullptr, void(Removed<API::Stream>))
KX_METHOD(KestrixPort, RxOutOfSequenceBasicAdd, kWait, nullptr)
KX_METHOD(KestrixPort, RxOutOfSequenceBasicGet, kLocal, nullptr)
KX_TYPED(KestrixPort, RxOutOfSequenceBasicRemove, kWait, nullptr, void(Removed<API::OutOfSequence>))
KX_METHOD(KestrixPort, RxTriggerBasicAdd, kWait, nullptr)
KX_METHOD(KestrixPort, RxTriggerBasicGet, kLocal, nullptr)
KX_TYPED(KestrixPort, RxTriggerBasicRemove, kWait, nullptr, void(Removed<API::TriggerBasic>))
KX_METHOD(KestrixPort, RxTriggerSizeDistributionAdd, kWait, nullptr)
KX_METHOD(KestrixPort, RxTriggerSizeDistributionGet, kLocal, nullptr)
KX_TYPED(KestrixPort, RxTriggerSizeDistributionRemove, kWait, nullptr, void(Removed<API::TriggerSizeDistribution>))
KX_METHOD(KestrixPort, RxLatencyBasicAdd, kWait, nullptr)
KX_METHOD(KestrixPort, RxLatencyBasicGet, kLocal, nullptr)
KX_TYPED(KestrixPort, RxLatencyBasicRemove, kWait, nullptr, void(Removed<API::LatencyBasic>))
KX_METHOD(KestrixPort, RxLatencyDistributionAdd, kWait, nullptr)
KX_METHOD(KestrixPort, RxLatencyDistributionGet, kLocal, nullptr)
KX_TYPED(KestrixPort, RxLatencyDistributionRemove, kWait, nullptr, void(Removed<API::LatencyDistribution>))

// Counters (port/results)
KX_METHOD(KestrixPort, ResultGet, kWait, nullptr)
KX_METHOD(KestrixPort, ResultHistoryGet, kWait, nullptr)
KX_METHOD(KestrixPort, ResultClear, kWait, nullptr)

// Capabilities
KX_METHOD(KestrixPort, CapabilityListGet, kWait, nullptr)
KX_METHOD(KestrixPort, CapabilityGetByName, kWait, nullptr)
KX_METHOD(KestrixPort, CapabilityIsSupported, kWait, nullptr)

// Ethernet
KX_METHOD(EthernetConfiguration, MacSet, kWait, nullptr)
KX_METHOD(EthernetConfiguration, MacGet, kLocal, nullptr)
KX_METHOD(EthernetConfiguration, TypeSet, kLocal, nullptr)
KX_METHOD(EthernetConfiguration, TypeGet, kLocal, nullptr)
KX_METHOD(EthernetConfiguration, IsValidMacAddress, kLocal, nullptr)
KX_ROW(ConvertEthernetEncodingToString, kLocal, nullptr, &API::ConvertEthernetEncodingToString)
KX_ROW(ParseEthernetEncoding, kLocal, nullptr, &API::ParseEthernetEncoding)

// VLAN tag
KX_METHOD(VLANTag, IDGet, kWait, nullptr)
KX_TYPED(VLANTag, IDSet, kWait, nullptr, void(Int32))
KX_METHOD(VLANTag, PriorityGet, kWait, nullptr)
KX_TYPED(VLANTag, PrioritySet, kWait,
         "\n\nSets the priority of the tag.\n\n:param priority: 0 to 7\n:type priority: int\n", void(Int32))
KX_METHOD(VLANTag, DropEligibleGet, kWait, nullptr)
KX_METHOD(VLANTag, DropEligibleSet, kWait, nullptr)
KX_METHOD(VLANTag, ProtocolIDGet, kWait, nullptr)
KX_TYPED(VLANTag, ProtocolIDSet, kWait, nullptr, void(Int32))
