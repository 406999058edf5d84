// The endpointtraffic area of the simulated rendezvous server: the traffic
// objects of endpoint handles (EndpointTrafficCommands.cpp) and their HTTP
// clients (EndpointHTTPCommands.cpp); endpoint datagrams to port addresses
// reach the ports.
#include "areas/endpointtraffic/EndpointTrafficObjects.h"
#include "core/Commands.h"

namespace kestrix {
namespace testserver {

void RegisterEndpointTrafficCommands(TestServer& server);
void RegisterEndpointHTTPCommands(TestServer& server);

KESTRIX_TESTSERVER_AREA(endpointtraffic) {
    RegisterEndpointTrafficCommands(server);
    RegisterEndpointHTTPCommands(server);
    SendEndpointDatagramsToPorts(server.state());
}

}  // namespace testserver
}  // namespace kestrix
