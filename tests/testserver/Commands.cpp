/*
 * Registers the RPC, server, interface and port command tables for traffic servers, and only the
 * RPC table for rendezvous servers.
 */
#include "Commands.h"

namespace kestrix {
namespace testserver {

void RegisterTrafficCommands(TestServer& server) {
    RegisterRpcCommands(server);
    RegisterServerCommands(server);
    RegisterInterfaceCommands(server);
    RegisterPortCommands(server);
}

void RegisterRendezvousCommands(TestServer& server) { RegisterRpcCommands(server); }

}  // namespace testserver
}  // namespace kestrix
