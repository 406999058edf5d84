// Commands on one logical interface, named by its remote id.
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;

RecursiveAttribute GetSwitchId(Request& request) { return wire::Int64(Target<Interface>(request, 1)->switchId); }

RecursiveAttribute GetSpeed(Request& request) { return wire::Int64(Target<Interface>(request, 1)->speed); }

const CommandEntry kInterfaceCommands[] = {
    {"Interface.GetSwitchId", GetSwitchId},
    {"Interface.GetSpeed", GetSpeed},
};

}  // namespace

void RegisterInterfaceCommands(TestServer& server) { server.registerCommands(kInterfaceCommands); }

}  // namespace testserver
}  // namespace kestrix
