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

// Registers the traffic and rendezvous server connection classes, each with API::AbstractObject as
// the third argument. Most classes registered here use that third argument; only
// KestrixServerServiceInfo names API::ServiceInfo instead. These two come before the root's
// section, whose ServerAdd and RallexAdd entries name API::KestrixServer* and API::Rallex* as
// return types. The KestrixServer methods themselves are registered further down, under the
// traffic-server connection heading.
KX_CLASS(KestrixServer, KestrixServer, API::AbstractObject)
KX_CLASS(Rallex, API::Rallex, API::AbstractObject)

// ---- the root object ----
namespace {
// Doc text shared by two registrations. Kestrix.InstanceGet and the KX row both point at it, and
// KX is bound to &Kestrix::InstanceGet, so one function is offered under two names. The
// RuntimeError line quotes the message a script would see, and kDestroyInstanceDoc states the same
// rule from the other side, so the two texts change together. Each doc array in these anonymous
// namespaces starts with two newlines, as most texts handed straight to KX_METHOD do; the first
// arguments of KX_DOC and KX_DOC_PARAMS are given without them.
constexpr const char kInstanceDoc[] =
    "\n\nThe process-wide root object, created on first use; every later call returns the same object.\n\n"
    ":rtype: Kestrix\n"
    ":raises RuntimeError: after DestroyInstance (\"KX Instance already destroyed.\")\n";
// Teardown order as the text gives it: traffic servers first, then rendezvous servers, then
// schedule groups. Each traffic server destroys its ports and the objects made on them, sending
// each destroy command without awaiting its reply, before its connection closes. Because the root
// stays gone for the rest of the process, calling KX() after DestroyInstance gets the RuntimeError
// that kInstanceDoc names.
constexpr const char kDestroyInstanceDoc[] =
    "\n\nReleases the root and everything below it: every traffic server (its ports and the objects made on "
    "them are destroyed on the server, each destroy command sent without waiting for its reply, then the "
    "connection is closed), every rendezvous server, then every schedule group. Objects the script still "
    "holds must not be used afterwards, and InstanceGet and KX raise RuntimeError for the rest of the "
    "process.\n";
// Text for APIVersionGet, which is registered with kLocal. The same flag is carried by ServerGet,
// ServerCount and the other root getters whose texts say they send nothing. The promised form,
// three dot-separated numbers, matches what Capability.VersionAddedGet describes further down.
constexpr const char kVersionDoc[] =
    "\n\nThe library's version, three numbers separated by dots. Sends nothing.\n\n:rtype: str\n";
// Text for the KX_TYPED ServerAdd entry. Its signature takes the host as a string, the port as
// Int32 and the time-out as TimeoutNs, with Kestrix::kDefaultServerPort and
// Kestrix::kDefaultTimeout supplied for the last two; the 9002 and 10000000000 printed here
// describe those constants and must follow them. The time-out is read in whole seconds: 3000000000
// means 3 seconds, while 900000000, being below one second, means 10 seconds. Only the set-up is
// bounded; later calls on the connection wait for their replies without a limit.
constexpr const char kServerAddDoc[] =
    "\n\nConnects to a traffic server and adds it.\n\n"
    "Waits until the connection is set up: the connect, the server's command list and its interface list "
    "(\"Server.GetInterfaces\") must all complete within the time-out. The connection is kept until "
    "ServerRemove, ServerRemoveAll or DestroyInstance; later calls on it wait for their replies without a "
    "time-out."
    "\n\nExample::\n\n    root = kestrix.KX()\n    server = root.ServerAdd(\"127.0.0.1\", 9002)\n\n"
    ":param host: host name or IPv4 address\n:type host: str\n"
    ":param port: TCP port, 0 to 65535 (default 9002)\n:type port: int\n"
    ":param timeout: time-out of the set-up in nanoseconds, counted in whole seconds; below one second "
    "10 seconds are used (default 10000000000)\n:type timeout: int\n"
    ":rtype: KestrixServer\n"
    ":raises KestrixServerUnreachable: when the connection cannot be made or set up in time, or the host "
    "name cannot be resolved\n"
    ":raises KestrixServerIncompatible: when the host runs a server of an older, incompatible generation\n"
    ":raises ConfigError: for a port outside 0 to 65535\n";
// Text for RallexAdd, typed like ServerAdd but defaulting the port from
// Kestrix::kDefaultRallexPort, which the 9101 here describes. Its set-up is shorter than a traffic
// server's: only the connect and the command list, with no interface list, must finish within the
// time-out. That time-out is read in whole seconds, with the same 10-second fallback below one
// second. Its only connection error is RallexUnreachable; the incompatible-generation and
// name-resolution cases listed for ServerAdd are not part of this text. The example goes through
// KX_EXAMPLE, where ServerAdd writes its example out by hand.
constexpr const char kRallexAddDoc[] =
    "\n\nConnects to a rendezvous server and adds it.\n\n"
    "Waits until the connection is set up: the connect and the server's command list must complete within "
    "the time-out. The connection is kept until RallexRemove, RallexRemoveAll or DestroyInstance."
    KX_EXAMPLE("rallex = root.RallexAdd(\"127.0.0.1\", 9101)") "\n\n"
    ":param host: host name or IPv4 address\n:type host: str\n"
    ":param port: TCP port, 0 to 65535 (default 9101)\n:type port: int\n"
    ":param timeout: time-out of the set-up in nanoseconds, counted in whole seconds; below one second "
    "10 seconds are used (default 10000000000)\n:type timeout: int\n"
    ":rtype: Rallex\n:raises RallexUnreachable: when the connection cannot be made or set up in time\n"
    ":raises ConfigError: for a port outside 0 to 65535\n";
// Text for ServerRemove, whose typed signature takes Removed<KestrixServer>. Removal runs in two
// phases. First, destroy commands for the server's ports and their objects go out without awaiting
// replies. Then the connection closes once all outstanding requests are answered or 4 seconds
// pass, whichever comes first. Passing a server the root does not hold, such as one removed
// earlier, does nothing. ServerRemoveAll refers back to this text, so a change here changes what
// it promises too.
constexpr const char kServerRemoveDoc[] =
    "\n\nRemoves a traffic server: its ports and the objects made on them are destroyed on the server (each "
    "destroy command sent without waiting for its reply), then the connection is closed once every request "
    "sent on it has its reply, waiting at most 4 seconds. Objects of that server the script still holds must "
    "not be used afterwards. A server the root does not hold is ignored.\n\n"
    ":param server: the server\n:type server: KestrixServer\n";
// Text for RallexRemove, typed on Removed<API::Rallex> like ServerRemove. What gets released is
// the rendezvous side's own set: its wireless endpoints, users and service information, after
// which the connection closes. Unlike the ServerRemove text, this one names no waiting bound. A
// rendezvous server the root does not hold is ignored, so removing the same one a second time does
// nothing. RallexRemoveAll refers back to these steps.
constexpr const char kRallexRemoveDoc[] =
    "\n\nRemoves a rendezvous server: its wireless endpoints, users and service information are released and "
    "the connection is closed. Objects of that server the script still holds must not be used afterwards. A "
    "rendezvous server the root does not hold is ignored.\n\n"
    ":param rallex: the rendezvous server\n:type rallex: Rallex\n";
// Text for the root's PortsStart, which may mix ports of several traffic servers. The list is
// split by server, and each server gets one Server.StartPorts carrying its own ports' ids in list
// order. Requests go out one server at a time, each awaited before the next. For example, [a1, b1,
// a2], with the a ports on one server and b1 on another, yields one request carrying a1 and a2 and
// another carrying b1. If the second request fails, the call ends and the ports of the first stay
// started.
constexpr const char kPortsStartDoc[] =
    "\n\nStarts the given ports at once: one \"Server.StartPorts\" per traffic server, carrying the ids of "
    "that server's ports in the given order, sent server by server, each waiting for its reply. The first "
    "failing server ends the call: the servers addressed before keep their ports started."
    KX_EXAMPLE("root.PortsStart(kestrix.KestrixPortList([port1, port2]))") "\n\n"
    ":param ports: the ports, of any servers\n:type ports: KestrixPortList\n"
    KX_RAISES_UNREACHABLE;
// Counterpart of kPortsStartDoc for PortsStop. It uses the same split by server into one
// Server.StopPorts each, in list order, awaited one after another, and ends at the first server
// that fails. The per-server PortsStop further down behaves differently. It sends one request even
// for an empty list, and it refuses a port of another connection with ConfigError before anything
// is sent.
constexpr const char kPortsStopDoc[] =
    "\n\nStops the given ports at once: one \"Server.StopPorts\" per traffic server, carrying the ids of "
    "that server's ports in the given order, sent server by server, each waiting for its reply. The first "
    "failing server ends the call."
    KX_EXAMPLE("root.PortsStop(kestrix.KestrixPortList([port1, port2]))") "\n\n"
    ":param ports: the ports, of any servers\n:type ports: KestrixPortList\n"
    KX_RAISES_UNREACHABLE;
// Text for WirelessEndpointsStart, which serves a single rendezvous server: endpoints of two or
// more raise TechnicalError before anything is sent. The starts of all endpoints go in one
// request, together with a clock query. The returned value is the common start time on the local
// clock, in nanoseconds since the epoch. An empty list makes no request and returns the current
// local time. WirelessEndpointsStartAndWait reuses this behaviour, then sleeps until that moment
// arrives.
constexpr const char kStartDoc[] =
    "\n\nStarts the wireless endpoints of one rendezvous server at a common time.\n\n"
    "Sends the start of all the endpoints in one request and asks the rendezvous server for its clock, "
    "waiting for both replies; returns the local time of the start. An empty list sends nothing and returns "
    "the local time now." KX_EXAMPLE("start = root.WirelessEndpointsStart(endpoints)") "\n\n"
    ":param endpoints: the endpoints\n:type endpoints: WirelessEndpointList\n"
    ":return: the start time on the local clock, nanoseconds since the epoch\n:rtype: int\n"
    ":raises TechnicalError: for endpoints of more than one rendezvous server (nothing is sent)\n"
    ":raises RallexUnreachable: when the connection to the rendezvous server has ended\n";
// Text for ResultsRefresh. Results are grouped by owning server and by class, and each group
// becomes one request, using the /Batch form of the refresh command when the server offers it.
// Every request is sent before any reply is awaited. For example, a port result and a stream
// result of one server, plus a port result of another server, form three groups and so three
// requests. A server without the batch command gets one awaited request per result. Results under
// no server are skipped, and a lost connection leaves the results refreshed before it with their
// new values.
constexpr const char kResultsRefreshDoc[] =
    "\n\nRefreshes many results at once.\n\n"
    "The results are grouped by their traffic or rendezvous server and by class; each group goes to its "
    "server as one request (the refresh command named with \"/Batch\" when the server offers it), and every "
    "request is sent before the first reply is awaited, so the servers answer at the same time. On a server "
    "without the batch command each result of the group is refreshed by its own request, waiting for each "
    "reply. A result below no server is skipped."
    "\n\nExample::\n\n    results = kestrix.AbstractRefreshableResultList([port.ResultGet(), stream.ResultGet()])\n"
    "    root.ResultsRefresh(results)\n\n"
    ":param results: the results, of any classes and servers\n:type results: AbstractRefreshableResultList\n"
    ":raises KestrixServerUnreachable: when the connection to a traffic server has ended (RallexUnreachable "
    "for a rendezvous server); the results refreshed before keep their new values\n";
}  // namespace

// Registers the root class and its entries. KX_METHOD entries name only the member; KX_TYPED ones
// also spell out the C++ signature and, after it, defaults for trailing parameters, as ServerAdd
// and RallexAdd do for port and time-out. The KX row points at &Kestrix::InstanceGet with the same
// text. kLocal appears on APIVersionGet, ServerGet, ServerCount, RallexGet and ScheduleGroupGet;
// every other entry, including InstanceGet, DestroyInstance and ScheduleGroupCreate, carries
// kWait. SchedulesStart and SchedulesStop group schedules by server and raise RuntimeError before
// sending when a schedule's server is gone.
KX_CLASS(Kestrix, Kestrix, API::AbstractObject)
KX_METHOD(Kestrix, InstanceGet, kWait, kInstanceDoc)
KX_ROW(KX, kWait, kInstanceDoc, &Kestrix::InstanceGet)
KX_METHOD(Kestrix, DestroyInstance, kWait, kDestroyInstanceDoc)
KX_METHOD(Kestrix, APIVersionGet, kLocal, kVersionDoc)
KX_TYPED(Kestrix, ServerAdd, kWait, kServerAddDoc, API::KestrixServer*(const std::string&, Int32, TimeoutNs),
         Kestrix::kDefaultServerPort, Kestrix::kDefaultTimeout)
KX_METHOD(Kestrix, ServerGet, kLocal,
          KX_DOC("Returns the traffic servers of the root in the order they were added, as a new list; sends "
                 "nothing." KX_EXAMPLE("servers = root.ServerGet()"),
                 "KestrixServerList"))
KX_TYPED(Kestrix, ServerRemove, kWait, kServerRemoveDoc, void(Removed<KestrixServer>))
KX_METHOD(Kestrix, ServerRemoveAll, kWait,
          "\n\nRemoves every traffic server, in the order they were added, as ServerRemove does.\n")
KX_METHOD(Kestrix, ServerCount, kLocal,
          KX_DOC("Returns the number of traffic servers of the root; sends nothing.", "int"))
KX_TYPED(Kestrix, RallexAdd, kWait, kRallexAddDoc, API::Rallex*(const std::string&, Int32, TimeoutNs),
         Kestrix::kDefaultRallexPort, Kestrix::kDefaultTimeout)
KX_METHOD(Kestrix, RallexGet, kLocal,
          KX_DOC("Returns the rendezvous servers of the root in the order they were added, as a new list; sends "
                 "nothing.",
                 "RallexList"))
KX_TYPED(Kestrix, RallexRemove, kWait, kRallexRemoveDoc, void(Removed<API::Rallex>))
KX_METHOD(Kestrix, RallexRemoveAll, kWait,
          "\n\nRemoves every rendezvous server, in the order they were added, as RallexRemove does.\n")
KX_METHOD(Kestrix, PortsStart, kWait, kPortsStartDoc)
KX_METHOD(Kestrix, PortsStop, kWait, kPortsStopDoc)
KX_METHOD(Kestrix, PortsStartAll, kWait,
          "\n\nStarts every port of every traffic server: one \"Server.StartPorts\" per server, in the order the "
          "servers were added, each waiting for its reply. The first failing server ends the call.\n\n"
          KX_RAISES_UNREACHABLE)
KX_METHOD(Kestrix, PortsStopAll, kWait,
          "\n\nStops every port of every traffic server: one \"Server.StopPorts\" per server, in the order the "
          "servers were added, each waiting for its reply. The first failing server ends the call.\n\n"
          KX_RAISES_UNREACHABLE)
KX_METHOD(Kestrix, WirelessEndpointsStart, kWait, kStartDoc)
KX_METHOD(Kestrix, WirelessEndpointsStartAndWait, kWait,
          "\n\nStarts the wireless endpoints as WirelessEndpointsStart does, then sleeps until their common start "
          "time has come on the local clock.\n\n"
          ":param endpoints: the endpoints, of one rendezvous server\n:type endpoints: WirelessEndpointList\n"
          ":raises TechnicalError: for endpoints of more than one rendezvous server (nothing is sent)\n"
          ":raises RallexUnreachable: when the connection to the rendezvous server has ended\n")
KX_METHOD(Kestrix, WirelessEndpointsPrepare, kWait,
          "\n\nPrepares the scenario of each endpoint in the given order, as WirelessEndpoint.Prepare does: each "
          "waits for its reply. The first failure ends the call.\n\n"
          ":param endpoints: the endpoints\n:type endpoints: WirelessEndpointList\n"
          ":raises ResponseTimeout: when an endpoint's reply does not come in time\n"
          ":raises RallexUnreachable: when the connection to a rendezvous server has ended\n")
KX_METHOD(Kestrix, WirelessEndpointsPrepareAsync, kWait,
          "\n\nSends the prepare command of each endpoint in the given order without waiting, as "
          "WirelessEndpoint.PrepareAsync does; each endpoint's Prepare collects its reply.\n\n"
          ":param endpoints: the endpoints\n:type endpoints: WirelessEndpointList\n"
          ":raises RallexUnreachable: when the connection to a rendezvous server has ended\n")
KX_METHOD(Kestrix, ResultsRefresh, kWait, kResultsRefreshDoc)
KX_METHOD(Kestrix, SchedulesStart, kWait,
          "\n\nStarts the given schedules: one \"Schedule.Start\" per schedule, grouped by traffic server and in "
          "the given order within a server, each waiting for its reply. The first failure ends the call; the "
          "schedules started before stay started.\n\n"
          ":param schedules: the schedules, of any servers\n:type schedules: ScheduleList\n"
          ":raises RuntimeError: when a schedule's server is gone (\"There is no server\"; nothing is sent)\n"
          KX_RAISES_UNREACHABLE)
KX_METHOD(Kestrix, SchedulesStop, kWait,
          "\n\nStops the given schedules: one \"Schedule.Stop\" per schedule, grouped by traffic server and in "
          "the given order within a server, each waiting for its reply. The first failure ends the call.\n\n"
          ":param schedules: the schedules, of any servers\n:type schedules: ScheduleList\n"
          ":raises RuntimeError: when a schedule's server is gone (\"There is no server\"; nothing is sent)\n"
          KX_RAISES_UNREACHABLE)
KX_METHOD(Kestrix, ScheduleGroupCreate, kWait,
          KX_DOC("Creates a schedule group, kept by the root until DestroyInstance; sends nothing."
                     KX_EXAMPLE("group = root.ScheduleGroupCreate()"),
                 "ScheduleGroup"))
KX_METHOD(Kestrix, ScheduleGroupGet, kLocal,
          KX_DOC("Returns the schedule groups of the root in the order they were created, as a new list; sends "
                 "nothing.",
                 "ScheduleGroupList"))

// ---- the traffic-server connection ----
namespace {
// Text for the three PortCreate overloads registered below: a KestrixInterface object, a
// logical-interface name, or a PhysicalInterface plus an Int index. Each sends Port.Create with
// the interface and the caller's login@host, then waits for the reply. With a physical interface,
// a trunk named N and index 3 select the logical interface N-3; on a non-trunk interface the index
// has no effect. A name matching no logical interface raises ConfigError, and one matching several
// raises TechnicalError.
constexpr const char kPortCreateDoc[] =
    "\n\nCreates a port on a Kestrix Interface.\n\n"
    "Sends \"Port.Create\" with the interface and the caller's identity (login@host) and waits for the server's "
    "reply. The interface is given as an object, by name (\"trunk-1-1\", see InterfaceNamesGet), or as a "
    "physical interface and an index: on a trunk the index picks the logical interface \"<name>-<index>\", "
    "otherwise it is ignored. The port belongs to its interface until PortDestroy or the server's removal."
    "\n\nExample::\n\n    server = root.ServerAdd(\"127.0.0.1\")\n    port = server.PortCreate(\"trunk-1-1\")\n\n"
    ":param interface: the logical interface, or its name, or a physical interface\n"
    ":type interface: KestrixInterface or str or PhysicalInterface\n"
    ":param index: with a physical interface, the index of a trunk's logical interface\n:type index: int\n"
    ":rtype: KestrixPort\n"
    ":raises ConfigError: when no logical interface has that name, or the server refuses the port\n"
    ":raises TechnicalError: when several logical interfaces have that name\n" KX_RAISES_UNREACHABLE;
}  // namespace

// Methods of a traffic-server connection. PortCreate, PacketDumpCreate and InterfaceMonitorCreate
// are overloaded on an interface object or its name. The Destroy entries are typed on
// Removed<...>, accept an object of any connection, act on that object's own interface and ignore
// one removed already. PortsStart and PortsStop here send one request even for an empty list.
// PhysicalInterfacesGetByType returns an empty list for an unknown type number.
// InterfaceMonitorCreate raises UnsupportedFeature without sending anything when the server offers
// no monitors. Only ServiceInfoGet is kLocal here.
KX_METHOD(KestrixServer, PhysicalInterfacesGet, kWait,
          KX_DOC("Gets a list of Physical Interfaces", "PhysicalInterfaceList"))
KX_METHOD(KestrixServer, PhysicalInterfacesGetByType, kWait,
          KX_DOC_PARAMS("Gets a list of Physical Interfaces for a given type",
                        KX_PARAM("type",
                                 "PhysicalInterfaceType_Trunk, PhysicalInterfaceType_NonTrunk or "
                                 "PhysicalInterfaceType_NonTrunkUSB; any other number gives an empty list",
                                 "int"),
                        "PhysicalInterfaceList"))
KX_METHOD(KestrixServer, InterfaceNamesGet, kWait,
          "\n\nShows the available physical Kestrix interfaces on the Kestrix server.\n\n"
          "A trunk's logical interfaces are named \"trunk-X-Y\", a non-trunk interface \"nontrunk-X\";\n"
          "a 48-port trunk 1 gives \"trunk-1-1\" to \"trunk-1-48\".\n\n:rtype: StringList\n")
KX_METHOD(KestrixServer, InterfaceGetByName, kWait,
          KX_DOC_PARAMS("Gets a specific Kestrix Interface",
                        KX_PARAM("name", "the logical interface's name, as InterfaceNamesGet lists it (\"trunk-1-1\")",
                                 "str"),
                        "KestrixInterface")
          ":raises ConfigError: when no logical interface has that name\n"
          ":raises TechnicalError: when several logical interfaces have that name\n")
KX_METHOD(KestrixServer, Update, kWait,
          KX_DOC("Updates dynamic interfaces (e.g. USB) on the connected server.", "None"))
KX_OVERLOADED(KestrixServer, PortCreate, kWait, kPortCreateDoc,
              API::KestrixPort*(KestrixInterface&), API::KestrixPort*(const std::string&),
              API::KestrixPort*(PhysicalInterface&, Int))
KX_TYPED(KestrixServer, PortDestroy, kWait,
         KX_DOC_PARAMS("Removes a port.",
                       KX_PARAM("port",
                                "the port, of this or another server connection: it is removed from its own "
                                "interface and its object becomes unusable; a port removed already is ignored",
                                "KestrixPort"),
                       "None"),
         void(Removed<API::KestrixPort>))
KX_OVERLOADED(KestrixServer, PacketDumpCreate, kWait,
              KX_DOC_PARAMS("Adds a Packet Dumper to a Kestrix Interface.",
                            KX_PARAM("interface", "the logical interface, or its name (\"trunk-1-1\")",
                                     "KestrixInterface or str"),
                            "PacketDump")
              ":raises ConfigError: when no logical interface has that name\n",
              API::PacketDump*(KestrixInterface&), API::PacketDump*(const std::string&))
KX_TYPED(KestrixServer, PacketDumpDestroy, kWait,
         KX_DOC_PARAMS("Removes a Packet Dumper.",
                       KX_PARAM("dump",
                                "the packet dump, of this or another server connection: it is removed from its own "
                                "interface and its object becomes unusable; a dump removed already is ignored",
                                "PacketDump"),
                       "None")
         ":raises ConfigError: after the removal, when the dump failed to write its file and had not said so yet "
         "(\"Could not write <file>\")\n",
         void(Removed<API::PacketDump>))
KX_OVERLOADED(KestrixServer, InterfaceMonitorCreate, kWait,
              KX_DOC_PARAMS("Creates an InterfaceMonitor on a Kestrix Interface.",
                            KX_PARAM("interface", "the logical interface, or its name (\"trunk-1-1\")",
                                     "KestrixInterface or str"),
                            "InterfaceMonitor")
              ":raises ConfigError: when no logical interface has that name\n"
              ":raises UnsupportedFeature: when the server offers no interface monitors (nothing is sent)\n",
              API::InterfaceMonitor*(KestrixInterface&), API::InterfaceMonitor*(const std::string&))
KX_TYPED(KestrixServer, InterfaceMonitorDestroy, kWait,
         KX_DOC_PARAMS("Destroys an InterfaceMonitor.",
                       KX_PARAM("monitor",
                                "the monitor, of this or another server connection: it is removed from its own "
                                "interface and its object becomes unusable; a monitor removed already is ignored",
                                "InterfaceMonitor"),
                       "None"),
         void(Removed<API::InterfaceMonitor>))
KX_METHOD(KestrixServer, PortGet, kWait, KX_DOC("Returns the ports created on this server.", "KestrixPortList"))
KX_METHOD(KestrixServer, PortsStart, kWait,
          KX_DOC_PARAMS("Starts the given ports at once. Sends one \"Server.StartPorts\" with the ports' ids in the "
                        "given order, also for an empty list, and waits for the server's reply.",
                        KX_PARAM("ports", "ports of this server connection", "KestrixPortList"), "None")
          ":raises ConfigError: for a port of another server connection (nothing is sent)\n")
KX_METHOD(KestrixServer, PortsStop, kWait,
          KX_DOC_PARAMS("Stops the given ports at once. Sends one \"Server.StopPorts\" with the ports' ids in the "
                        "given order, also for an empty list, and waits for the server's reply.",
                        KX_PARAM("ports", "ports of this server connection", "KestrixPortList"), "None")
          ":raises ConfigError: for a port of another server connection (nothing is sent)\n")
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
// The service facts of a traffic or a rendezvous server: asked once, kept.
#define KX_SERVICE_FACT_DOC(Text, Code)                                                                        \
    "\n\nReturns " Text ". Asked of the server until a call succeeds, then answered from the text kept."        \
    KX_EXAMPLE(Code) "\n\n:rtype: str\n"                                                                       \
    ":raises KestrixServerUnreachable: when the connection to a traffic server has ended (RallexUnreachable " \
    "for a rendezvous server)\n"
KX_METHOD(ServiceInfo, TypeGet, kWait,
          KX_SERVICE_FACT_DOC("the type of the service, the kind of server that answers",
                              "kind = server.ServiceInfoGet().TypeGet()"))
KX_METHOD(ServiceInfo, SeriesGet, kWait,
          KX_SERVICE_FACT_DOC("the series of the connected machine", "series = server.ServiceInfoGet().SeriesGet()"))
KX_METHOD(ServiceInfo, VersionGet, kWait,
          KX_SERVICE_FACT_DOC("the software version of the service, three numbers separated by dots",
                              "version = server.ServiceInfoGet().VersionGet()"))
KX_METHOD(ServiceInfo, MachineIDGet, kWait,
          KX_SERVICE_FACT_DOC("the id of the physical machine, made when it was installed and shared by every "
                              "service on it",
                              "machine = server.ServiceInfoGet().MachineIDGet()"))
KX_METHOD(ServiceInfo, ServiceIDGet, kWait,
          KX_SERVICE_FACT_DOC("the id of the service, made on its first start and kept across restarts",
                              "service = server.ServiceInfoGet().ServiceIDGet()"))
#undef KX_SERVICE_FACT_DOC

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
       [](This<const KestrixInterface> i) { return static_cast<long long>(i.p->PortCountGet()); })
KX_METHOD(KestrixInterface, PortGet, kLocal,
          KX_DOC("Returns a list of created Kestrix ports on this Kestrix Interface", "KestrixPortList"))
KX_METHOD(KestrixInterface, PortCreate, kWait,
          KX_DOC("Creates a new Kestrix Port on this KestrixInterface.", "KestrixPort"))
KX_TYPED(KestrixInterface, PortDestroy, kWait,
         KX_DOC_PARAMS("Removes a Kestrix Port from this interface",
                       KX_PARAM("port",
                                "a port of this interface, whose object becomes unusable; a port of another "
                                "interface, or one removed already, is left alone",
                                "KestrixPort"),
                       "None"),
         void(Removed<API::KestrixPort>))
KX_METHOD(KestrixInterface, PacketDumpCreate, kWait,
          "\n\nAdds a Packet Dumper to this interface\n\nA packet dump captures all bidirectional traffic on the interface.\n\n"
          ":rtype: PacketDump\n")
KX_TYPED(KestrixInterface, PacketDumpDestroy, kWait,
         KX_DOC_PARAMS("removes a PacketDump from this interface",
                       KX_PARAM("dump",
                                "a packet dump of this interface, whose object becomes unusable; a dump of another "
                                "interface, or one removed already, is left alone",
                                "PacketDump"),
                       "None")
         ":raises ConfigError: after the removal, when the dump failed to write its file and had not said so yet "
         "(\"Could not write <file>\")\n",
         void(Removed<API::PacketDump>))
KX_METHOD(KestrixInterface, InterfaceMonitorCreate, kWait,
          "\n\nCreates an InterfaceMonitor on this interface.\n\nDashboard object sampling Rx/Tx counters.\n\n"
          ":rtype: InterfaceMonitor\n")
KX_TYPED(KestrixInterface, InterfaceMonitorDestroy, kWait,
         KX_DOC_PARAMS("Destroys an InterfaceMonitor created on this interface.",
                       KX_PARAM("monitor",
                                "a monitor of this interface, whose object becomes unusable; a monitor of another "
                                "interface, or one removed already, is left alone",
                                "InterfaceMonitor"),
                       "None"),
         void(Removed<API::InterfaceMonitor>))
KX_METHOD(KestrixInterface, SwitchIdGet, kWait,
          KX_DOC("Returns the ID of the switch where the Kestrix Interface resides", "int"))

// ---- users ----
KX_CLASS(User, API::User, API::AbstractObject)
KX_METHOD(User, NameGet, kLocal,
          KX_DOC("Returns the name of the user, as the server reported it; sends nothing." KX_EXAMPLE(
                     "name = user.NameGet()"),
                 "str"))
KX_METHOD(User, InterfaceGet, kLocal,
          KX_DOC("Returns the logical interface on which the user holds ports; sends nothing." KX_EXAMPLE(
                     "interface = user.InterfaceGet()"),
                 "KestrixInterface"))

// ---- capabilities ----
KX_CLASS(Capability, API::Capability, API::AbstractObject)
KX_DISOWNING_DESTRUCTOR(Capability, API::Capability, kLocal)
KX_METHOD(Capability, NameGet, kLocal,
          KX_DOC("Returns the name of the capability, for example \"IPv4\", \"Vlan.Stacking\" or \"Tx.Latency\": "
                 "the name CapabilityGetByName and CapabilityIsSupported take. Sends nothing."
                     KX_EXAMPLE("name = capability.NameGet()"),
                 "str"))
KX_METHOD(Capability, CapabilityDescriptionGet, kLocal,
          KX_DOC("Returns the description of the capability; sends nothing."
                     KX_EXAMPLE("text = capability.CapabilityDescriptionGet()"),
                 "str"))
KX_METHOD(Capability, VersionAddedGet, kLocal,
          KX_DOC("Returns the software version since which the capability exists, three numbers separated by dots "
                 "(for example \"2.9.0\"); sends nothing." KX_EXAMPLE("version = capability.VersionAddedGet()"),
                 "str"))
KX_METHOD(Capability, ValueGet, kLocal,
          KX_DOC("Returns the value of the capability: a flag, a number or a text, which CapabilityValue.TypeGet "
                 "tells. The value belongs to the capability; sends nothing."
                     KX_EXAMPLE("value = capability.ValueGet()"),
                 "CapabilityValue"))

KX_CLASS(CapabilityValue, API::CapabilityValue, API::AbstractObject)
KX_METHOD(CapabilityValue, TypeGet, kLocal,
          KX_DOC("Returns the kind of the value: CapabilityValue_Type_BOOLEAN (0), CapabilityValue_Type_INTEGER (1) "
                 "or CapabilityValue_Type_STRING (2)." KX_EXAMPLE("kind = value.TypeGet()"),
                 "int"))
KX_METHOD(CapabilityValue, BooleanGet, kLocal,
          "\n\nReturns the flag of a boolean value." KX_EXAMPLE("supported = value.BooleanGet()")
          "\n\n:rtype: bool\n:raises TechnicalError: when the value is not a boolean (\"Capability value is not a "
          "boolean!\")\n")
KX_METHOD(CapabilityValue, IntegerGet, kLocal,
          "\n\nReturns the number of an integer value, or 1 or 0 for a boolean value."
          KX_EXAMPLE("depth = value.IntegerGet()") "\n\n:rtype: int\n"
          ":raises TechnicalError: when the value is a text\n")
KX_METHOD(CapabilityValue, StringGet, kLocal,
          "\n\nReturns the text of a text value." KX_EXAMPLE("text = value.StringGet()")
          "\n\n:rtype: str\n:raises TechnicalError: when the value is not a text (\"Capability value is not a "
          "string!\")\n")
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

// Registers the Python list types returned by the getters above, each over a vector of raw API
// pointers. Their names are the ones the :rtype: texts cite, such as KestrixServerList for
// ServerGet and UserList for UsersGet, so renaming one means editing those texts. The extra
// entries differ per list: KestrixServerList and RallexList get an append entry, RallexList and
// UserList a size entry, and UserList an empty entry. CapabilityList, PhysicalInterfaceList and
// KestrixInterfaceList get only the base registration.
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
