// api/server's rendezvous connection as far as it is not the endpoint
// directory: its clock, results, service information and users.
#include <vector>

#include "api/rendezvous/UserMobile.h"
#include "api/server/Rallex.h"
#include "api/server/RallexServiceInfo.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;

// ---- the connection ----
KX_METHOD(Rallex, ServiceInfoGet, kLocal,
          KX_DOC("Returns the service information of this rendezvous server."
                 KX_EXAMPLE("info = rallex.ServiceInfoGet()"), "RallexServiceInfo"))
KX_METHOD(Rallex, TimestampGet, kWait,
          KX_DOC("Returns the rendezvous server's current time in nanoseconds since the epoch."
                 KX_EXAMPLE("now = rallex.TimestampGet()"), "int"))
KX_METHOD(Rallex, ResultsRefreshAll, kWait,
          KX_DOC("Refreshes every result of the wireless endpoints on this rendezvous server."
                 KX_EXAMPLE("rallex.ResultsRefreshAll()"), "None"))
KX_METHOD(Rallex, UsersGet, kWait,
          KX_DOC("Returns the clients that use wireless endpoints of this rendezvous server, one entry per client "
                 "and endpoint. The entries of an earlier call are no longer valid."
                 KX_EXAMPLE("users = rallex.UsersGet()"), "UserMobileList"))

// ---- service information ----
KX_CLASS(RallexServiceInfo, API::RallexServiceInfo, API::ServiceInfo)
KX_METHOD(RallexServiceInfo, ManagementIPAddressGet, kWait,
          KX_DOC("Returns all management IP addresses of the rendezvous server."
                 KX_EXAMPLE("addresses = rallex.ServiceInfoGet().ManagementIPAddressGet()"), "StringList"))
KX_METHOD(RallexServiceInfo, ConnectionHostGet, kLocal,
          KX_DOC("Returns the host (a registered name or an IP address) used to connect to the rendezvous server."
                 KX_EXAMPLE("host = rallex.ServiceInfoGet().ConnectionHostGet()"), "str"))
KX_METHOD(RallexServiceInfo, ConnectionIPAddressGet, kLocal,
          KX_DOC("Returns the IP address used to connect to the rendezvous server."
                 KX_EXAMPLE("address = rallex.ServiceInfoGet().ConnectionIPAddressGet()"), "str"))
KX_METHOD(RallexServiceInfo, ConnectionPortNumberGet, kLocal,
          KX_DOC("Returns the TCP port number of the connected rendezvous server."
                 KX_EXAMPLE("port = rallex.ServiceInfoGet().ConnectionPortNumberGet()"), "int"))

// ---- users ----
KX_CLASS(UserMobile, API::UserMobile, API::AbstractObject)
KX_METHOD(UserMobile, NameGet, kLocal,
          KX_DOC("Returns the name under which the rendezvous server knows this client."
                 KX_EXAMPLE("name = user.NameGet()"), "str"))
KX_METHOD(UserMobile, UUIDGet, kLocal,
          KX_DOC("Returns the device identifier of the wireless endpoint this client uses."
                 KX_EXAMPLE("device = user.UUIDGet()"), "str"))

namespace {
using UserMobileVector = std::vector<API::UserMobile*>;
}  // namespace

// UserMobileList, returned by the kWait row Rallex.UsersGet, gets only the empty and size rows
// beyond KX_VECTOR. Each entry pairs one client with one endpoint, so a client using three
// endpoints appears three times, each entry giving its own device identifier through the kLocal
// UUIDGet. UsersGet's documentation states that a new call leaves the entries of the earlier one
// invalid, so a list has to be read before UsersGet runs again.
KX_VECTOR(UserMobileList, UserMobileVector)
KX_VECTOR_EMPTY(UserMobileList, UserMobileVector)
KX_VECTOR_SIZE(UserMobileList, UserMobileVector)
