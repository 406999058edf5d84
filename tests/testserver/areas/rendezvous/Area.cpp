// Registers the area's command tables, in this order.
#include "core/Commands.h"

namespace kestrix {
namespace testserver {

void RegisterDaemonCommands(TestServer& server);
void RegisterEndpointCommands(TestServer& server);
void RegisterEndpointSettingsCommands(TestServer& server);

KESTRIX_TESTSERVER_AREA(rendezvous) {
    RegisterDaemonCommands(server);
    RegisterEndpointCommands(server);
    RegisterEndpointSettingsCommands(server);
}

}  // namespace testserver
}  // namespace kestrix
