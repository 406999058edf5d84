// The command areas of the simulated server. Each area source holds a table
// of CommandEntry lines and registers it; Commands.cpp puts the areas of
// each role together. A new area is one source and one line there.
#pragma once

#include "core/TestServer.h"

namespace kestrix {
namespace testserver {

void RegisterRpcCommands(TestServer& server);        // RpcCommands.cpp
void RegisterServerCommands(TestServer& server);     // ServerCommands.cpp
void RegisterInterfaceCommands(TestServer& server);  // InterfaceCommands.cpp
void RegisterPortCommands(TestServer& server);       // PortCommands.cpp
void RegisterCounterCommands(TestServer& server);    // CounterCommands.cpp
void RegisterApplicationCommands(TestServer& server);  // ApplicationCommands.cpp
void RegisterScheduleCommands(TestServer& server);     // ScheduleCommands.cpp

}  // namespace testserver
}  // namespace kestrix
