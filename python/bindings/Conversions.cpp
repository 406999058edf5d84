// The free conversion functions between enumeration values and their texts.
#include "api/http/HTTPEnumerations.h"
#include "api/multicast/MulticastEnumerations.h"
#include "api/port/results/KestrixPortResultRxData.h"
#include "api/pppoe/PPPoEClient.h"
#include "api/rendezvous/EndpointEnumerations.h"
#include "api/schedule/ScheduleGroup.h"
#include "api/server/LinkStatus.h"
#include "api/stream/StreamRuntimeStatus.h"
#include "api/tcp/TCPConnectionState.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;

// Registers conversion functions of the API namespace as binding rows, one KX_ROW per function,
// each giving an exported name equal to the function's own name, the kLocal flag, a null third
// argument and a pointer to that function. Most enumerations get a pair of rows, one function
// turning a value into text and one parsing text back into a value. Schedule group status, counter
// type, the three runtime transmit statuses, PPPoE status, HTTP multi-client status and network
// interface type are registered only in the direction toward text. The log level is registered
// only in the direction from text.
KX_ROW(ConvertLinkStatusToString, kLocal, nullptr, &API::ConvertLinkStatusToString)
KX_ROW(ParseLinkStatus, kLocal, nullptr, &API::ParseLinkStatus)
KX_ROW(ConvertLinkTypeToString, kLocal, nullptr, &API::ConvertLinkTypeToString)
KX_ROW(ParseLinkType, kLocal, nullptr, &API::ParseLinkType)
KX_ROW(ConvertPhysicalInterfaceTypeToString, kLocal, nullptr, &API::ConvertPhysicalInterfaceTypeToString)
KX_ROW(ParsePhysicalInterfaceType, kLocal, nullptr, &API::ParsePhysicalInterfaceType)
KX_ROW(ConvertScheduleGroupStatusToString, kLocal, nullptr, &API::ConvertScheduleGroupStatusToString)
KX_ROW(ConvertCounterType, kLocal, nullptr, &API::ConvertCounterType)
KX_ROW(ConvertRuntimeTransmitStatus, kLocal, nullptr, &API::ConvertRuntimeTransmitStatus)
KX_ROW(ConvertRuntimeTransmitErrorStatus, kLocal, nullptr, &API::ConvertRuntimeTransmitErrorStatus)
KX_ROW(ConvertRuntimeTransmitErrorSource, kLocal, nullptr, &API::ConvertRuntimeTransmitErrorSource)
KX_ROW(IGMPVersionToString, kLocal, nullptr, &API::IGMPVersionToString)
KX_ROW(ParseIGMPVersion, kLocal, nullptr, &API::ParseIGMPVersion)
KX_ROW(MulticastFilterToString, kLocal, nullptr, &API::MulticastFilterToString)
KX_ROW(ParseMulticastFilter, kLocal, nullptr, &API::ParseMulticastFilter)
KX_ROW(MLDVersionToString, kLocal, nullptr, &API::MLDVersionToString)
KX_ROW(ParseMLDVersion, kLocal, nullptr, &API::ParseMLDVersion)
KX_ROW(ConvertPPPoEStatusToString, kLocal, nullptr, &API::ConvertPPPoEStatusToString)
KX_ROW(ConvertHTTPRequestMethodToString, kLocal, nullptr, &API::ConvertHTTPRequestMethodToString)
KX_ROW(ParseHTTPRequestMethodFromString, kLocal, nullptr, &API::ParseHTTPRequestMethodFromString)
KX_ROW(ConvertHTTPRequestStatusToString, kLocal, nullptr, &API::ConvertHTTPRequestStatusToString)
KX_ROW(ParseHTTPRequestStatusFromString, kLocal, nullptr, &API::ParseHTTPRequestStatusFromString)
KX_ROW(ConvertHTTPRequestTypeToString, kLocal, nullptr, &API::ConvertHTTPRequestTypeToString)
KX_ROW(ParseHTTPRequestTypeFromString, kLocal, nullptr, &API::ParseHTTPRequestTypeFromString)
KX_ROW(ConvertRequestStartTypeToString, kLocal, nullptr, &API::ConvertRequestStartTypeToString)
KX_ROW(ParseRequestStartType, kLocal, nullptr, &API::ParseRequestStartType)
KX_ROW(ConvertTCPCongestionAvoidanceAlgorithmToString, kLocal, nullptr,
       &API::ConvertTCPCongestionAvoidanceAlgorithmToString)
KX_ROW(ParseTCPCongestionAvoidanceAlgorithmFromString, kLocal, nullptr,
       &API::ParseTCPCongestionAvoidanceAlgorithmFromString)
KX_ROW(ConvertTCPConnectionStateToString, kLocal, nullptr, &API::ConvertTCPConnectionStateToString)
KX_ROW(ParseTCPConnectionStateFromString, kLocal, nullptr, &API::ParseTCPConnectionStateFromString)
KX_ROW(ConvertHTTPMultiClientStatusToString, kLocal, nullptr, &API::ConvertHTTPMultiClientStatusToString)
KX_ROW(ConvertToString, kLocal, nullptr, &API::ConvertToString)
KX_ROW(ConvertLogLevelFromString, kLocal, nullptr, &API::ConvertLogLevelFromString)
KX_ROW(NetworkInterfaceTypeToString, kLocal, nullptr, &API::NetworkInterfaceTypeToString)
