#include "core/Commands.h"

namespace kestrix {
namespace testserver {

void RegisterTrafficCommands(TestServer& server) {
    RegisterRpcCommands(server);
    RegisterServerCommands(server);
    RegisterInterfaceCommands(server);
    RegisterPortCommands(server);
    RegisterCounterCommands(server);
    RegisterApplicationCommands(server);
    RegisterScheduleCommands(server);
}

void RegisterRendezvousCommands(TestServer& server) { RegisterRpcCommands(server); }

}  // namespace testserver
}  // namespace kestrix
