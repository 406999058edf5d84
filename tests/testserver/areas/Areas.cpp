// The areas each role offers. An area is a folder under areas/ whose
// sources define a function that registers its command table (one per
// table); a new area adds its sources to CMakeLists.txt and its function
// here, declared and called, and touches no shared header. Schedule comes
// before HTTP: schedule group errors name the member kinds in the order
// areas add them.
#include "core/Commands.h"

namespace kestrix {
namespace testserver {

void RegisterServerCommands(TestServer& server);     // areas/server/ServerCommands.cpp
void RegisterInterfaceCommands(TestServer& server);  // areas/server/InterfaceCommands.cpp
void RegisterPortCommands(TestServer& server);       // areas/port/PortCommands.cpp
void RegisterCounterCommands(TestServer& server);    // areas/port/results/CounterCommands.cpp
void RegisterScheduleCommands(TestServer& server);   // areas/schedule/ScheduleCommands.cpp
void RegisterHTTPCommands(TestServer& server);       // areas/http/HTTPCommands.cpp
void RegisterPPPoECommands(TestServer& server);      // areas/pppoe/PPPoECommands.cpp
void RegisterStreamCommands(TestServer& server);     // areas/stream/StreamCommands.cpp
void RegisterStreamResultCommands(TestServer& server);  // areas/stream/ResultCommands.cpp
void RegisterFrameTagCommands(TestServer& server);   // areas/stream/FrameTagCommands.cpp
void RegisterStreamModifierCommands(TestServer& server);  // areas/stream/ModifierCommands.cpp
void RegisterTriggerCommands(TestServer& server);    // areas/trigger/TriggerCommands.cpp
void RegisterLayer3Commands(TestServer& server);     // areas/l3/L3Commands.cpp
void RegisterDHCPCommands(TestServer& server);       // areas/dhcp/DHCPCommands.cpp
void RegisterICMPCommands(TestServer& server);       // areas/icmp/ICMPCommands.cpp
void RegisterMLDCommands(TestServer& server);        // areas/mld/MLDCommands.cpp
void RegisterIGMPCommands(TestServer& server);       // areas/igmp/IGMPCommands.cpp
void RegisterOutOfSequenceCommands(TestServer& server);  // areas/outofsequence/OutOfSequenceCommands.cpp
void RegisterLatencyCommands(TestServer& server);    // areas/latency/LatencyCommands.cpp

void RegisterTrafficCommands(TestServer& server) {
    RegisterRpcCommands(server);
    RegisterServerCommands(server);
    RegisterInterfaceCommands(server);
    RegisterPortCommands(server);
    RegisterCounterCommands(server);
    RegisterScheduleCommands(server);
    RegisterHTTPCommands(server);
    RegisterPPPoECommands(server);
    RegisterStreamCommands(server);
    RegisterStreamResultCommands(server);
    RegisterFrameTagCommands(server);
    RegisterStreamModifierCommands(server);
    RegisterTriggerCommands(server);
    RegisterLayer3Commands(server);
    RegisterDHCPCommands(server);
    RegisterICMPCommands(server);
    RegisterMLDCommands(server);
    RegisterIGMPCommands(server);
    RegisterOutOfSequenceCommands(server);
    RegisterLatencyCommands(server);
}

void RegisterRendezvousCommands(TestServer& server) { RegisterRpcCommands(server); }

}  // namespace testserver
}  // namespace kestrix
