// The root object, and the classes of the objects it hands out (their own
// rows live with their subsystems).
#include "api/port/KestrixPort.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "api/results/RefreshableResult.h"
#include "api/schedule/Schedule.h"
#include "api/schedule/ScheduleGroup.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "api/server/Rallex.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;
using API::Kestrix;

// These are the classes of the objects the root object returns and of the lists it takes. Schedule
// is the only one here declared with two bases, API::AbstractObject and
// API::GroupSchedulableObject.
KX_CLASS(KestrixServer, API::KestrixServer, API::AbstractObject)
KX_CLASS(Rallex, API::Rallex, API::AbstractObject)
KX_CLASS(ScheduleGroup, API::ScheduleGroup, API::AbstractObject)
KX_CLASS(KestrixPort, API::KestrixPort, API::AbstractObject)
KX_CLASS(WirelessEndpoint, API::WirelessEndpoint, API::AbstractObject)
KX_CLASS(Schedule, API::Schedule, API::AbstractObject, API::GroupSchedulableObject)

namespace {
// Shared by Kestrix_InstanceGet and KX. Both rows bind Kestrix::InstanceGet, so KX is a shorter
// name for the same call with the same documentation.
constexpr const char kInstanceDoc[] =
    "\n\nThe process-wide root object, created on first use.\n\n:rtype: Kestrix\n";
constexpr const char kVersionDoc[] = "\n\nThe library's version.\n\n:rtype: str\n";
// The defaults here are literal text. The values actually used come from
// Kestrix::kDefaultServerPort and Kestrix::kDefaultTimeout through Defaults in the ServerAdd row,
// so changing either constant needs this text changed too. 10000000000 nanoseconds is 10 seconds.
constexpr const char kServerAddDoc[] =
    "\n\nConnects to a traffic server and adds it.\n\n"
    ":param host: host name or address\n:type host: str\n"
    ":param port: TCP port (default 9002)\n:type port: int\n"
    ":param timeout: connect time-out in nanoseconds (default 10000000000)\n:type timeout: int\n"
    ":rtype: KestrixServer\n:raises KestrixServerUnreachable: when the server cannot be reached\n"
    ":raises KestrixServerIncompatible: when the server is too old\n";
// Same layout as the server text, with kDefaultRallexPort as the port and the shared
// kDefaultTimeout. It names only RallexUnreachable, with no counterpart of
// KestrixServerIncompatible.
constexpr const char kRallexAddDoc[] =
    "\n\nConnects to a rendezvous server and adds it.\n\n"
    ":param host: host name or address\n:type host: str\n"
    ":param port: TCP port (default 9101)\n:type port: int\n"
    ":param timeout: connect time-out in nanoseconds (default 10000000000)\n:type timeout: int\n"
    ":rtype: Rallex\n:raises RallexUnreachable: when the server cannot be reached\n";
// Only WirelessEndpointsStart carries this text; the StartAndWait, Prepare and PrepareAsync rows
// have none. The endpoints argument is the WirelessEndpointList declared with the list types.
constexpr const char kStartDoc[] =
    "\n\nStarts the wireless endpoints of one rendezvous server at a common time.\n\n"
    ":param endpoints: the endpoints\n:type endpoints: WirelessEndpointList\n"
    ":return: the start time on the local clock, nanoseconds since the epoch\n:rtype: int\n";
}  // namespace

// The Defaults rows make the trailing port and timeout parameters optional, so ServerAdd('host')
// uses the default port and time-out. Every other row binds the member directly. Unlike the
// classes above, Kestrix is declared together with its rows.
KX_CLASS(Kestrix, Kestrix, API::AbstractObject)
KX_ROW(Kestrix_InstanceGet, kWait, kInstanceDoc, &Kestrix::InstanceGet)
KX_ROW(KX, kWait, kInstanceDoc, &Kestrix::InstanceGet)
KX_ROW(Kestrix_DestroyInstance, kWait, nullptr, &Kestrix::DestroyInstance)
KX_ROW(Kestrix_APIVersionGet, kLocal, kVersionDoc, &Kestrix::APIVersionGet)
KX_ROW(Kestrix_ServerAdd, kWait, kServerAddDoc,
       Defaults(&Kestrix::ServerAdd, Kestrix::kDefaultServerPort, Kestrix::kDefaultTimeout))
KX_ROW(Kestrix_ServerGet, kLocal, nullptr, &Kestrix::ServerGet)
KX_ROW(Kestrix_ServerRemove, kWait, nullptr, &Kestrix::ServerRemove)
KX_ROW(Kestrix_ServerRemoveAll, kWait, nullptr, &Kestrix::ServerRemoveAll)
KX_ROW(Kestrix_ServerCount, kLocal, nullptr, &Kestrix::ServerCount)
KX_ROW(Kestrix_RallexAdd, kWait, kRallexAddDoc,
       Defaults(&Kestrix::RallexAdd, Kestrix::kDefaultRallexPort, Kestrix::kDefaultTimeout))
KX_ROW(Kestrix_RallexGet, kLocal, nullptr, &Kestrix::RallexGet)
KX_ROW(Kestrix_RallexRemove, kWait, nullptr, &Kestrix::RallexRemove)
KX_ROW(Kestrix_RallexRemoveAll, kWait, nullptr, &Kestrix::RallexRemoveAll)
KX_ROW(Kestrix_PortsStart, kWait, nullptr, &Kestrix::PortsStart)
KX_ROW(Kestrix_PortsStop, kWait, nullptr, &Kestrix::PortsStop)
KX_ROW(Kestrix_PortsStartAll, kWait, nullptr, &Kestrix::PortsStartAll)
KX_ROW(Kestrix_PortsStopAll, kWait, nullptr, &Kestrix::PortsStopAll)
KX_ROW(Kestrix_WirelessEndpointsStart, kWait, kStartDoc, &Kestrix::WirelessEndpointsStart)
KX_ROW(Kestrix_WirelessEndpointsStartAndWait, kWait, nullptr, &Kestrix::WirelessEndpointsStartAndWait)
KX_ROW(Kestrix_WirelessEndpointsPrepare, kWait, nullptr, &Kestrix::WirelessEndpointsPrepare)
KX_ROW(Kestrix_WirelessEndpointsPrepareAsync, kWait, nullptr, &Kestrix::WirelessEndpointsPrepareAsync)
KX_ROW(Kestrix_ResultsRefresh, kWait, nullptr, &Kestrix::ResultsRefresh)
KX_ROW(Kestrix_SchedulesStart, kWait, nullptr, &Kestrix::SchedulesStart)
KX_ROW(Kestrix_SchedulesStop, kWait, nullptr, &Kestrix::SchedulesStop)
KX_ROW(Kestrix_ScheduleGroupCreate, kWait, nullptr, &Kestrix::ScheduleGroupCreate)
KX_ROW(Kestrix_ScheduleGroupGet, kLocal, nullptr, &Kestrix::ScheduleGroupGet)
