// api/server: the root object, traffic and rendezvous server connections,
// service information, physical and logical interfaces, users,
// capabilities, their list types and the link enumerations' conversions.
#include <ostream>
#include <vector>

#include "api/capture/PacketDump.h"
#include "api/monitor/InterfaceMonitor.h"
#include "api/port/KestrixPort.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "api/results/RefreshableResult.h"
#include "api/schedule/Schedule.h"
#include "api/schedule/ScheduleGroup.h"
#include "api/server/Capability.h"
#include "api/server/CapabilityValue.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixServer.h"
#include "api/server/KestrixServerServiceInfo.h"
#include "api/server/LinkStatus.h"
#include "api/server/PhysicalInterface.h"
#include "api/server/Rallex.h"
#include "api/server/ServiceInfo.h"
#include "api/server/User.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::Kestrix;
using API::KestrixInterface;
using API::KestrixServer;
using API::KestrixServerServiceInfo;
using API::PhysicalInterface;

namespace {
// The connect time-out of ServerAdd and RallexAdd, declared as int64_t.
using TimeoutNs = Declared<long long, names::kInt64>;
}  // namespace

KX_CLASS(KestrixServer, KestrixServer, API::AbstractObject)
KX_CLASS(Rallex, API::Rallex, API::AbstractObject)

// ---- the root object ----
namespace {
constexpr const char kInstanceDoc[] =
    "\n\nThe process-wide root object, created on first use.\n\n:rtype: Kestrix\n";
constexpr const char kVersionDoc[] = "\n\nThe library's version.\n\n:rtype: str\n";
constexpr const char kServerAddDoc[] =
    "\n\nConnects to a traffic server and adds it.\n\n"
    ":param host: host name or address\n:type host: str\n"
    ":param port: TCP port (default 9002)\n:type port: int\n"
    ":param timeout: connect time-out in nanoseconds (default 10000000000)\n:type timeout: int\n"
    ":rtype: KestrixServer\n:raises KestrixServerUnreachable: when the server cannot be reached\n"
    ":raises KestrixServerIncompatible: when the server is too old\n";
constexpr const char kRallexAddDoc[] =
    "\n\nConnects to a rendezvous server and adds it.\n\n"
    ":param host: host name or address\n:type host: str\n"
    ":param port: TCP port (default 9101)\n:type port: int\n"
    ":param timeout: connect time-out in nanoseconds (default 10000000000)\n:type timeout: int\n"
    ":rtype: Rallex\n:raises RallexUnreachable: when the server cannot be reached\n";
constexpr const char kStartDoc[] =
    "\n\nStarts the wireless endpoints of one rendezvous server at a common time.\n\n"
    ":param endpoints: the endpoints\n:type endpoints: WirelessEndpointList\n"
    ":return: the start time on the local clock, nanoseconds since the epoch\n:rtype: int\n";
}  // namespace

KX_CLASS(Kestrix, Kestrix, API::AbstractObject)
KX_METHOD(Kestrix, InstanceGet, kWait, kInstanceDoc)
KX_ROW(KX, kWait, kInstanceDoc, &Kestrix::InstanceGet)
KX_METHOD(Kestrix, DestroyInstance, kWait, nullptr)
KX_METHOD(Kestrix, APIVersionGet, kLocal, kVersionDoc)
KX_TYPED(Kestrix, ServerAdd, kWait, kServerAddDoc, API::KestrixServer*(const std::string&, Int32, TimeoutNs),
         Kestrix::kDefaultServerPort, Kestrix::kDefaultTimeout)
KX_METHOD(Kestrix, ServerGet, kLocal, nullptr)
KX_TYPED(Kestrix, ServerRemove, kWait, nullptr, void(Removed<KestrixServer>))
KX_METHOD(Kestrix, ServerRemoveAll, kWait, nullptr)
KX_METHOD(Kestrix, ServerCount, kLocal, nullptr)
KX_TYPED(Kestrix, RallexAdd, kWait, kRallexAddDoc, API::Rallex*(const std::string&, Int32, TimeoutNs),
         Kestrix::kDefaultRallexPort, Kestrix::kDefaultTimeout)
KX_METHOD(Kestrix, RallexGet, kLocal, nullptr)
KX_TYPED(Kestrix, RallexRemove, kWait, nullptr, void(Removed<API::Rallex>))
KX_METHOD(Kestrix, RallexRemoveAll, kWait, nullptr)
KX_METHOD(Kestrix, PortsStart, kWait, nullptr)
KX_METHOD(Kestrix, PortsStop, kWait, nullptr)
KX_METHOD(Kestrix, PortsStartAll, kWait, nullptr)
KX_METHOD(Kestrix, PortsStopAll, kWait, nullptr)
KX_METHOD(Kestrix, WirelessEndpointsStart, kWait, kStartDoc)
KX_METHOD(Kestrix, WirelessEndpointsStartAndWait, kWait, nullptr)
KX_METHOD(Kestrix, WirelessEndpointsPrepare, kWait, nullptr)
KX_METHOD(Kestrix, WirelessEndpointsPrepareAsync, kWait, nullptr)
KX_METHOD(Kestrix, ResultsRefresh, kWait, nullptr)
KX_METHOD(Kestrix, SchedulesStart, kWait, nullptr)
KX_METHOD(Kestrix, SchedulesStop, kWait, nullptr)
KX_METHOD(Kestrix, ScheduleGroupCreate, kWait, nullptr)
KX_METHOD(Kestrix, ScheduleGroupGet, kLocal, nullptr)

// ---- the traffic-server connection ----
KX_METHOD(KestrixServer, PhysicalInterfacesGet, kWait,
          KX_DOC("Gets a list of Physical Interfaces", "PhysicalInterfaceList"))
KX_METHOD(KestrixServer, PhysicalInterfacesGetByType, kWait,
          KX_DOC("Gets a list of Physical Interfaces for a given type", "PhysicalInterfaceList"))
KX_METHOD(KestrixServer, InterfaceNamesGet, kWait,
          "\n\nShows the available physical Kestrix interfaces on the Kestrix server.\n\n"
          "A trunk's logical interfaces are named \"trunk-X-Y\", a non-trunk interface \"nontrunk-X\";\n"
          "a 48-port trunk 1 gives \"trunk-1-1\" to \"trunk-1-48\".\n\n:rtype: StringList\n")
KX_METHOD(KestrixServer, InterfaceGetByName, kWait, KX_DOC("Gets a specific Kestrix Interface", "KestrixInterface"))
KX_METHOD(KestrixServer, Update, kWait,
          KX_DOC("Updates dynamic interfaces (e.g. USB) on the connected server.", "None"))
KX_OVERLOADED(KestrixServer, PortCreate, kWait, KX_DOC("Creates a port on a Kestrix Interface.", "KestrixPort"),
              API::KestrixPort*(KestrixInterface&), API::KestrixPort*(const std::string&),
              API::KestrixPort*(PhysicalInterface&, Int))
KX_TYPED(KestrixServer, PortDestroy, kWait, KX_DOC("Removes a port.", "None"), void(Removed<API::KestrixPort>))
KX_OVERLOADED(KestrixServer, PacketDumpCreate, kWait, KX_DOC("Adds a Packet Dumper to a Kestrix Interface.", "PacketDump"),
              API::PacketDump*(KestrixInterface&), API::PacketDump*(const std::string&))
KX_TYPED(KestrixServer, PacketDumpDestroy, kWait, KX_DOC("Removes a Packet Dumper.", "None"),
         void(Removed<API::PacketDump>))
KX_OVERLOADED(KestrixServer, InterfaceMonitorCreate, kWait,
              KX_DOC("Creates an InterfaceMonitor on a Kestrix Interface.", "InterfaceMonitor"),
              API::InterfaceMonitor*(KestrixInterface&), API::InterfaceMonitor*(const std::string&))
KX_TYPED(KestrixServer, InterfaceMonitorDestroy, kWait, KX_DOC("Destroys an InterfaceMonitor.", "None"),
         void(Removed<API::InterfaceMonitor>))
KX_METHOD(KestrixServer, PortGet, kWait, KX_DOC("Returns the ports created on this server.", "KestrixPortList"))
KX_METHOD(KestrixServer, PortsStart, kWait, KX_DOC("Starts the given ports at once.", "None"))
KX_METHOD(KestrixServer, PortsStop, kWait, KX_DOC("Stops the given ports at once.", "None"))
KX_METHOD(KestrixServer, PortsStartAll, kWait, KX_DOC("Starts every port on this server.", "None"))
KX_METHOD(KestrixServer, PortsStopAll, kWait, KX_DOC("Stops every port on this server.", "None"))
KX_METHOD(KestrixServer, TimestampGet, kWait,
          KX_DOC("Returns the server's current time in nanoseconds since the epoch.", "int"))
KX_METHOD(KestrixServer, ResultsRefreshAll, kWait, KX_DOC("Refreshes every result on this server.", "None"))
KX_METHOD(KestrixServer, ServiceInfoGet, kLocal,
          KX_DOC("Returns the service information of this server.", "KestrixServerServiceInfo"))
KX_METHOD(KestrixServer, UsersGet, kWait, KX_DOC("Returns the users of this server's interfaces.", "UserList"))

// ---- service information ----
KX_CLASS(ServiceInfo, API::ServiceInfo, API::AbstractObject)
KX_METHOD(ServiceInfo, TypeGet, kWait, nullptr)
KX_METHOD(ServiceInfo, SeriesGet, kWait, nullptr)
KX_METHOD(ServiceInfo, VersionGet, kWait, nullptr)
KX_METHOD(ServiceInfo, MachineIDGet, kWait, nullptr)
KX_METHOD(ServiceInfo, ServiceIDGet, kWait, nullptr)

KX_CLASS(KestrixServerServiceInfo, KestrixServerServiceInfo, API::ServiceInfo)
KX_METHOD(KestrixServerServiceInfo, ConnectionPortNumberGet, kLocal,
          "\n\nReturns the TCP port number of the connected server.\n\n"
          "Example::\n\n    port = server.ServiceInfoGet().ConnectionPortNumberGet()\n\n:rtype: int\n")
KX_METHOD(KestrixServerServiceInfo, ConnectionHostGet, kLocal,
          "\n\nReturns the host (a registered name or an IP address) used to connect to the server.\n\n"
          "Example::\n\n    host = server.ServiceInfoGet().ConnectionHostGet()\n\n:rtype: str\n")
KX_METHOD(KestrixServerServiceInfo, ConnectionIPAddressGet, kLocal,
          "\n\nReturns the IP address used to connect to the server.\n\n"
          "Example::\n\n    address = server.ServiceInfoGet().ConnectionIPAddressGet()\n\n:rtype: str\n")
KX_METHOD(KestrixServerServiceInfo, ManagementIPAddressGet, kWait,
          "\n\nReturns all management IP addresses of the server.\n\n"
          "Example::\n\n    addresses = server.ServiceInfoGet().ManagementIPAddressGet()\n\n:rtype: StringList\n")

// ---- physical interfaces ----
KX_CLASS(PhysicalInterface, PhysicalInterface, API::AbstractObject)
KX_METHOD(PhysicalInterface, IdGet, kLocal, KX_DOC("Returns the ID for this Physical Interface", "int"))
KX_METHOD(PhysicalInterface, NameGet, kLocal, nullptr)
KX_METHOD(PhysicalInterface, TypeGet, kLocal, KX_DOC("Returns the type of this Physical Interface", "int"))
KX_METHOD(PhysicalInterface, MacAddressGet, kLocal, KX_DOC("Returns the MAC Address of this Physical Interface", "str"))
KX_METHOD(PhysicalInterface, KestrixInterfaceGet, kLocal,
          KX_DOC("Returns Kestrix Interfaces on this Physical Interface", "KestrixInterfaceList"))
KX_METHOD(PhysicalInterface, KestrixInterfaceCountGet, kLocal,
          KX_DOC("Returns the number of Kestrix Interfaces on this Physical Interface", "int"))
KX_METHOD(PhysicalInterface, LinkStatusGet, kLocal,
          KX_DOC("Returns the physical link status of this Physical Interface", "int"))
KX_METHOD(PhysicalInterface, LinkTypeGet, kLocal,
          KX_DOC("Returns the physical link type of this Physical Interface", "int"))
KX_METHOD(PhysicalInterface, VendorNameGet, kLocal, KX_DOC("Returns the VendorName of the NIC on the server", "str"))
KX_METHOD(PhysicalInterface, ProductNameGet, kLocal, KX_DOC("Returns the ProductName of the NIC on the server", "str"))

// ---- logical interfaces ----
KX_CLASS(KestrixInterface, KestrixInterface, API::AbstractObject)
KX_METHOD(KestrixInterface, GetPhysicalInterface, kLocal, ":meta private:")
KX_METHOD(KestrixInterface, NameGet, kLocal, KX_DOC("Returns the name of the Kestrix Interface", "str"))
KX_METHOD(KestrixInterface, SpeedGet, kWait, KX_DOC("Returns the speed of a Kestrix Interface", "int"))
KX_METHOD(KestrixInterface, PortIdGet, kLocal,
          KX_DOC("Returns the ID of this interface on the Physical Interface", "int"))
KX_ROW(KestrixInterface_PortCountGet, kLocal, KX_DOC("Returns the number of created ports on this interface", "int"),
       [](const KestrixInterface& i) { return static_cast<long long>(i.PortCountGet()); })
KX_METHOD(KestrixInterface, PortGet, kLocal,
          KX_DOC("Returns a list of created Kestrix ports on this Kestrix Interface", "KestrixPortList"))
KX_METHOD(KestrixInterface, PortCreate, kWait,
          KX_DOC("Creates a new Kestrix Port on this KestrixInterface.", "KestrixPort"))
KX_TYPED(KestrixInterface, PortDestroy, kWait, KX_DOC("Removes a Kestrix Port from this interface", "None"),
         void(Removed<API::KestrixPort>))
KX_METHOD(KestrixInterface, PacketDumpCreate, kWait,
          "\n\nAdds a Packet Dumper to this interface\n\nA packet dump captures all bidirectional traffic on the interface.\n\n"
          ":rtype: PacketDump\n")
KX_TYPED(KestrixInterface, PacketDumpDestroy, kWait, KX_DOC("removes a PacketDump from this interface", "None"),
         void(Removed<API::PacketDump>))
KX_METHOD(KestrixInterface, InterfaceMonitorCreate, kWait,
          "\n\nCreates an InterfaceMonitor on this interface.\n\nDashboard object sampling Rx/Tx counters.\n\n"
          ":rtype: InterfaceMonitor\n")
KX_TYPED(KestrixInterface, InterfaceMonitorDestroy, kWait,
         KX_DOC("Destroys an InterfaceMonitor created on this interface.", "None"), void(Removed<API::InterfaceMonitor>))
KX_METHOD(KestrixInterface, SwitchIdGet, kWait,
          KX_DOC("Returns the ID of the switch where the Kestrix Interface resides", "int"))

// ---- users ----
KX_CLASS(User, API::User, API::AbstractObject)
KX_METHOD(User, NameGet, kLocal, nullptr)
KX_METHOD(User, InterfaceGet, kLocal, nullptr)

// ---- capabilities ----
KX_CLASS(Capability, API::Capability, API::AbstractObject)
KX_DISOWNING_DESTRUCTOR(Capability, API::Capability, kLocal)
KX_METHOD(Capability, NameGet, kLocal, nullptr)
KX_METHOD(Capability, CapabilityDescriptionGet, kLocal, nullptr)
KX_METHOD(Capability, VersionAddedGet, kLocal, nullptr)
KX_METHOD(Capability, ValueGet, kLocal, nullptr)

KX_CLASS(CapabilityValue, API::CapabilityValue, API::AbstractObject)
KX_METHOD(CapabilityValue, TypeGet, kLocal, nullptr)
KX_METHOD(CapabilityValue, BooleanGet, kLocal, nullptr)
KX_METHOD(CapabilityValue, IntegerGet, kLocal, nullptr)
KX_METHOD(CapabilityValue, StringGet, kLocal, nullptr)
KX_ROW(__lshift__, kLocal | kOperator, nullptr,
       [](std::ostream& os, API::CapabilityValue::Type type) -> std::ostream& { return os << type; })

// ---- list types ----
namespace {
using KestrixServerVector = std::vector<API::KestrixServer*>;
using RallexVector = std::vector<API::Rallex*>;
using CapabilityVector = std::vector<API::Capability*>;
using PhysicalInterfaceVector = std::vector<API::PhysicalInterface*>;
using KestrixInterfaceVector = std::vector<API::KestrixInterface*>;
using UserVector = std::vector<API::User*>;
}  // namespace

KX_VECTOR(KestrixServerList, KestrixServerVector)
KX_VECTOR_APPEND(KestrixServerList, KestrixServerVector)

KX_VECTOR(RallexList, RallexVector)
KX_VECTOR_APPEND(RallexList, RallexVector)
KX_VECTOR_SIZE(RallexList, RallexVector)

KX_VECTOR(CapabilityList, CapabilityVector)
KX_VECTOR(PhysicalInterfaceList, PhysicalInterfaceVector)
KX_VECTOR(KestrixInterfaceList, KestrixInterfaceVector)

KX_VECTOR(UserList, UserVector)
KX_VECTOR_EMPTY(UserList, UserVector)
KX_VECTOR_SIZE(UserList, UserVector)

// ---- link enumerations ----
KX_ROW(ConvertLinkStatusToString, kLocal, nullptr, &API::ConvertLinkStatusToString)
KX_ROW(ParseLinkStatus, kLocal, nullptr, &API::ParseLinkStatus)
KX_ROW(ConvertLinkTypeToString, kLocal, nullptr, &API::ConvertLinkTypeToString)
KX_ROW(ParseLinkType, kLocal, nullptr, &API::ParseLinkType)
KX_ROW(ConvertPhysicalInterfaceTypeToString, kLocal, nullptr, &API::ConvertPhysicalInterfaceTypeToString)
KX_ROW(ParsePhysicalInterfaceType, kLocal, nullptr, &API::ParsePhysicalInterfaceType)
