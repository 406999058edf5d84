// A traffic-server connection and its children: service information,
// physical and logical interfaces, users; plus the classes of the objects
// they create (their own rows live with their features).
#include "api/capture/PacketDump.h"
#include "api/monitor/InterfaceMonitor.h"
#include "api/port/KestrixPort.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixServer.h"
#include "api/server/KestrixServerServiceInfo.h"
#include "api/server/PhysicalInterface.h"
#include "api/server/User.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;
using API::KestrixInterface;
using API::KestrixServer;
using API::KestrixServerServiceInfo;
using API::PhysicalInterface;

#define KX_DOC(Sentence, Type) "\n\n" Sentence "\n\n:rtype: " Type "\n"

KX_CLASS(PacketDump, API::PacketDump, API::AbstractObject)
KX_CLASS(InterfaceMonitor, API::InterfaceMonitor, API::AbstractObject)

// ---- the connection ----
KX_ROW(KestrixServer_PhysicalInterfacesGet, kWait, KX_DOC("Gets a list of Physical Interfaces", "PhysicalInterfaceList"),
       &KestrixServer::PhysicalInterfacesGet)
KX_ROW(KestrixServer_PhysicalInterfacesGetByType, kWait,
       KX_DOC("Gets a list of Physical Interfaces for a given type", "PhysicalInterfaceList"),
       &KestrixServer::PhysicalInterfacesGetByType)
KX_ROW(KestrixServer_InterfaceNamesGet, kWait,
       "\n\nShows the available physical Kestrix interfaces on the Kestrix server.\n\n"
       "A trunk's logical interfaces are named \"trunk-X-Y\", a non-trunk interface \"nontrunk-X\";\n"
       "a 48-port trunk 1 gives \"trunk-1-1\" to \"trunk-1-48\".\n\n:rtype: StringList\n",
       &KestrixServer::InterfaceNamesGet)
KX_ROW(KestrixServer_InterfaceGetByName, kWait, KX_DOC("Gets a specific Kestrix Interface", "KestrixInterface"),
       &KestrixServer::InterfaceGetByName)
KX_ROW(KestrixServer_Update, kWait, KX_DOC("Updates dynamic interfaces (e.g. USB) on the connected server.", "None"),
       &KestrixServer::Update)
KX_ROW(KestrixServer_PortCreate, kWait, KX_DOC("Creates a port on a Kestrix Interface.", "KestrixPort"),
       Overloads(static_cast<API::KestrixPort* (KestrixServer::*)(KestrixInterface&)>(&KestrixServer::PortCreate),
                 static_cast<API::KestrixPort* (KestrixServer::*)(const std::string&)>(&KestrixServer::PortCreate),
                 static_cast<API::KestrixPort* (KestrixServer::*)(PhysicalInterface&, int)>(&KestrixServer::PortCreate)))
KX_ROW(KestrixServer_PortDestroy, kWait, KX_DOC("Removes a port.", "None"), &KestrixServer::PortDestroy)
KX_ROW(KestrixServer_PacketDumpCreate, kWait, KX_DOC("Adds a Packet Dumper to a Kestrix Interface.", "PacketDump"),
       Overloads(static_cast<API::PacketDump* (KestrixServer::*)(KestrixInterface&)>(&KestrixServer::PacketDumpCreate),
                 static_cast<API::PacketDump* (KestrixServer::*)(const std::string&)>(&KestrixServer::PacketDumpCreate)))
KX_ROW(KestrixServer_PacketDumpDestroy, kWait, KX_DOC("Removes a Packet Dumper.", "None"),
       &KestrixServer::PacketDumpDestroy)
KX_ROW(KestrixServer_InterfaceMonitorCreate, kWait,
       KX_DOC("Creates an InterfaceMonitor on a Kestrix Interface.", "InterfaceMonitor"),
       Overloads(static_cast<API::InterfaceMonitor* (KestrixServer::*)(KestrixInterface&)>(
                     &KestrixServer::InterfaceMonitorCreate),
                 static_cast<API::InterfaceMonitor* (KestrixServer::*)(const std::string&)>(
                     &KestrixServer::InterfaceMonitorCreate)))
KX_ROW(KestrixServer_InterfaceMonitorDestroy, kWait, KX_DOC("Destroys an InterfaceMonitor.", "None"),
       &KestrixServer::InterfaceMonitorDestroy)
KX_ROW(KestrixServer_PortGet, kWait, KX_DOC("Returns the ports created on this server.", "KestrixPortList"),
       &KestrixServer::PortGet)
KX_ROW(KestrixServer_PortsStart, kWait, KX_DOC("Starts the given ports at once.", "None"), &KestrixServer::PortsStart)
KX_ROW(KestrixServer_PortsStop, kWait, KX_DOC("Stops the given ports at once.", "None"), &KestrixServer::PortsStop)
KX_ROW(KestrixServer_PortsStartAll, kWait, KX_DOC("Starts every port on this server.", "None"),
       &KestrixServer::PortsStartAll)
KX_ROW(KestrixServer_PortsStopAll, kWait, KX_DOC("Stops every port on this server.", "None"), &KestrixServer::PortsStopAll)
KX_ROW(KestrixServer_TimestampGet, kWait, KX_DOC("Returns the server's current time in nanoseconds since the epoch.", "int"),
       &KestrixServer::TimestampGet)
KX_ROW(KestrixServer_ResultsRefreshAll, kWait, KX_DOC("Refreshes every result on this server.", "None"),
       &KestrixServer::ResultsRefreshAll)
KX_ROW(KestrixServer_ServiceInfoGet, kLocal, KX_DOC("Returns the service information of this server.", "KestrixServerServiceInfo"),
       &KestrixServer::ServiceInfoGet)
KX_ROW(KestrixServer_UsersGet, kWait, KX_DOC("Returns the users of this server's interfaces.", "UserList"),
       &KestrixServer::UsersGet)

// ---- service information ----
KX_CLASS(KestrixServerServiceInfo, KestrixServerServiceInfo, API::ServiceInfo)
KX_ROW(KestrixServerServiceInfo_ConnectionPortNumberGet, kLocal,
       "\n\nReturns the TCP port number of the connected server.\n\n:rtype: int\n\n"
       "Example::\n\n    port = server.ServiceInfoGet().ConnectionPortNumberGet()\n",
       &KestrixServerServiceInfo::ConnectionPortNumberGet)
KX_ROW(KestrixServerServiceInfo_ConnectionHostGet, kLocal,
       "\n\nReturns the host (a registered name or an IP address) used to connect to the server.\n\n:rtype: str\n\n"
       "Example::\n\n    host = server.ServiceInfoGet().ConnectionHostGet()\n",
       &KestrixServerServiceInfo::ConnectionHostGet)
KX_ROW(KestrixServerServiceInfo_ConnectionIPAddressGet, kLocal,
       "\n\nReturns the IP address used to connect to the server.\n\n:rtype: str\n\n"
       "Example::\n\n    address = server.ServiceInfoGet().ConnectionIPAddressGet()\n",
       &KestrixServerServiceInfo::ConnectionIPAddressGet)
KX_ROW(KestrixServerServiceInfo_ManagementIPAddressGet, kWait,
       "\n\nReturns all management IP addresses of the server.\n\n:rtype: StringList\n\n"
       "Example::\n\n    addresses = server.ServiceInfoGet().ManagementIPAddressGet()\n",
       &KestrixServerServiceInfo::ManagementIPAddressGet)

// ---- physical interfaces ----
KX_CLASS(PhysicalInterface, PhysicalInterface, API::AbstractObject)
KX_ROW(PhysicalInterface_IdGet, kLocal, KX_DOC("Returns the ID for this Physical Interface", "int"), &PhysicalInterface::IdGet)
KX_ROW(PhysicalInterface_NameGet, kLocal, "", &PhysicalInterface::NameGet)
KX_ROW(PhysicalInterface_TypeGet, kLocal, KX_DOC("Returns the type of this Physical Interface", "int"),
       &PhysicalInterface::TypeGet)
KX_ROW(PhysicalInterface_MacAddressGet, kLocal, KX_DOC("Returns the MAC Address of this Physical Interface", "str"),
       &PhysicalInterface::MacAddressGet)
KX_ROW(PhysicalInterface_KestrixInterfaceGet, kLocal,
       KX_DOC("Returns Kestrix Interfaces on this Physical Interface", "KestrixInterfaceList"),
       &PhysicalInterface::KestrixInterfaceGet)
KX_ROW(PhysicalInterface_KestrixInterfaceCountGet, kLocal,
       KX_DOC("Returns the number of Kestrix Interfaces on this Physical Interface", "int"),
       &PhysicalInterface::KestrixInterfaceCountGet)
KX_ROW(PhysicalInterface_LinkStatusGet, kLocal, KX_DOC("Returns the physical link status of this Physical Interface", "int"),
       &PhysicalInterface::LinkStatusGet)
KX_ROW(PhysicalInterface_LinkTypeGet, kLocal, KX_DOC("Returns the physical link type of this Physical Interface", "int"),
       &PhysicalInterface::LinkTypeGet)
KX_ROW(PhysicalInterface_VendorNameGet, kLocal, KX_DOC("Returns the VendorName of the NIC on the server", "str"),
       &PhysicalInterface::VendorNameGet)
KX_ROW(PhysicalInterface_ProductNameGet, kLocal, KX_DOC("Returns the ProductName of the NIC on the server", "str"),
       &PhysicalInterface::ProductNameGet)

// ---- logical interfaces ----
KX_CLASS(KestrixInterface, KestrixInterface, API::AbstractObject)
KX_ROW(KestrixInterface_GetPhysicalInterface, kLocal, ":meta private:", &KestrixInterface::GetPhysicalInterface)
KX_ROW(KestrixInterface_NameGet, kLocal, KX_DOC("Returns the name of the Kestrix Interface", "str"), &KestrixInterface::NameGet)
KX_ROW(KestrixInterface_SpeedGet, kWait, KX_DOC("Returns the speed of a Kestrix Interface", "int"), &KestrixInterface::SpeedGet)
KX_ROW(KestrixInterface_PortIdGet, kLocal, KX_DOC("Returns the ID of this interface on the Physical Interface", "int"),
       &KestrixInterface::PortIdGet)
KX_ROW(KestrixInterface_PortCountGet, kLocal, KX_DOC("Returns the number of created ports on this interface", "int"),
       [](const KestrixInterface& i) { return static_cast<long long>(i.PortCountGet()); })
KX_ROW(KestrixInterface_PortGet, kLocal, KX_DOC("Returns a list of created Kestrix ports on this Kestrix Interface", "KestrixPortList"),
       &KestrixInterface::PortGet)
KX_ROW(KestrixInterface_PortCreate, kWait, KX_DOC("Creates a new Kestrix Port on this KestrixInterface.", "KestrixPort"),
       &KestrixInterface::PortCreate)
KX_ROW(KestrixInterface_PortDestroy, kWait, KX_DOC("Removes a Kestrix Port from this interface", "None"),
       &KestrixInterface::PortDestroy)
KX_ROW(KestrixInterface_PacketDumpCreate, kWait,
       "\n\nAdds a Packet Dumper to this interface\n\nA packet dump captures all bidirectional traffic on the interface.\n\n"
       ":rtype: PacketDump\n",
       &KestrixInterface::PacketDumpCreate)
KX_ROW(KestrixInterface_PacketDumpDestroy, kWait, KX_DOC("removes a PacketDump from this interface", "None"),
       &KestrixInterface::PacketDumpDestroy)
KX_ROW(KestrixInterface_InterfaceMonitorCreate, kWait,
       "\n\nCreates an InterfaceMonitor on this interface.\n\nDashboard object sampling Rx/Tx counters.\n\n"
       ":rtype: InterfaceMonitor\n",
       &KestrixInterface::InterfaceMonitorCreate)
KX_ROW(KestrixInterface_InterfaceMonitorDestroy, kWait,
       KX_DOC("Destroys an InterfaceMonitor created on this interface.", "None"), &KestrixInterface::InterfaceMonitorDestroy)
KX_ROW(KestrixInterface_SwitchIdGet, kWait,
       KX_DOC("Returns the ID of the switch where the Kestrix Interface resides", "int"), &KestrixInterface::SwitchIdGet)

// ---- users ----
KX_CLASS(User, API::User, API::AbstractObject)
KX_ROW(User_NameGet, kLocal, nullptr, &API::User::NameGet)
KX_ROW(User_InterfaceGet, kLocal, nullptr, &API::User::InterfaceGet)
