// The command tables. An area's command source includes this header for
// the request its handlers take, the CommandEntry lines of its table and
// TestServer::registerCommands (core/TestServer.h). Each area defines one
// KESTRIX_TESTSERVER_AREA function that registers its tables and, in a
// source named *Examples.cpp, one KESTRIX_TESTSERVER_EXAMPLES function that
// registers an example request of each command in them (core/Examples.h);
// the build calls those of the server's role in area order (AreaList.cpp),
// each area's examples right after its tables.
#pragma once

#include "core/TestServer.h"

namespace kestrix {
namespace testserver {

// The areas of each role, in area order (made by the build); the server
// calls the one of its role when it is built.
void RegisterTrafficCommands(TestServer& server);
void RegisterRendezvousCommands(TestServer& server);

// "RPC.Server.GetCommands", which every role offers (core/RpcCommands.cpp).
void RegisterRpcCommands(TestServer& server);

// Defines the function that registers the commands of the area <ident>
// (its folder name, '/' written '_'):
//   KESTRIX_TESTSERVER_AREA(stream) { RegisterStreamCommands(server); ... }
#define KESTRIX_TESTSERVER_AREA(ident) void RegisterArea_##ident(::kestrix::testserver::TestServer& server)
// Defines the function that registers the area's example requests.
#define KESTRIX_TESTSERVER_EXAMPLES(ident) void RegisterExamples_##ident(::kestrix::testserver::TestServer& server)

}  // namespace testserver
}  // namespace kestrix
