// The command tables. An area's command source includes this header for
// the request its handlers take, the CommandEntry lines of its table and
// TestServer::registerCommands (core/TestServer.h), and defines a function
// that registers its table and an example request of each command in it
// (core/Examples.h); areas/Areas.cpp lists those functions by role.
#pragma once

#include "core/TestServer.h"

namespace kestrix {
namespace testserver {

// The areas of each role (areas/Areas.cpp); the server calls the one of
// its role when it is built.
void RegisterTrafficCommands(TestServer& server);
void RegisterRendezvousCommands(TestServer& server);

// "RPC.Server.GetCommands", which every role offers (core/RpcCommands.cpp).
void RegisterRpcCommands(TestServer& server);

}  // namespace testserver
}  // namespace kestrix
