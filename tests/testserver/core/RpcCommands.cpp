// Commands of the RPC layer itself.
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;

// Every offered command, byte-wise ascending, as one STRING node.
RecursiveAttribute GetCommands(Request& request) {
    request.args.expectCount(0);
    return wire::Texts(request.server.commandNames(request.connection.role));
}

const CommandEntry kRpcCommands[] = {
    {"RPC.Server.GetCommands", GetCommands},
};

}  // namespace

void RegisterRpcCommands(TestServer& server) {
    server.registerCommands(kRpcCommands);
    server.examples().add({{"RPC.Server.GetCommands", {}}});
}

}  // namespace testserver
}  // namespace kestrix
