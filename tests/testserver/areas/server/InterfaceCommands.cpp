// Commands on one logical interface, named by its remote id.
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;

std::shared_ptr<Interface> Target(Request& request) {
    request.args.expectCount(1);
    return request.state.objects.get<Interface>(request.args.remoteId(0));
}

RecursiveAttribute GetSwitchId(Request& request) { return wire::Int64(Target(request)->switchId); }

RecursiveAttribute GetSpeed(Request& request) { return wire::Int64(Target(request)->speed); }

const CommandEntry kCommands[] = {
    {"Interface.GetSwitchId", GetSwitchId},
    {"Interface.GetSpeed", GetSpeed},
};

}  // namespace

void RegisterInterfaceCommands(TestServer& server) { server.registerCommands(kCommands); }

}  // namespace testserver
}  // namespace kestrix
