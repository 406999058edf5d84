// Example requests of the server and interface commands (core/Examples.h).
#include <vector>

#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;

// The first logical interface of the first physical one, as one id.
RecursiveAttribute FirstLogicalInterface(const RecursiveAttribute& interfaces) {
    // Each descriptor in the GetInterfaces reply holds its logical-interface ids at element 2; the
    // first of the first descriptor's is returned as an INT64 node. at throws if there is none.
    const auto& first = interfaces.checkedElements<RecursiveAttribute>().at(0);
    return wire::Int64(first.checkedElements<RecursiveAttribute>().at(2).checkedElements<long long>().at(0));
}

}  // namespace

// The setup step stores the first logical interface under "interface". The port commands get an
// empty id list, so no port is touched, and the other server queries take no arguments.
static void RegisterServerExamples(TestServer& server) {
    ExampleBook& book = server.examples();
    book.addSetup({{"Server.GetInterfaces", {}, "interface", FirstLogicalInterface}});
    // A vector of int becomes an INT32 node, which is how an empty id list travels.
    const RecursiveAttribute noPorts(std::vector<int>{});
    book.add({{"Server.StartPorts", {noPorts}}, {"Server.StopPorts", {noPorts}}});
    for (const char* command : {"Server.GetInterfaces", "Server.GetCurrentTimestamp", "Server.GetUsers",
                                "Server.GetVersion", "Server.GetMachineId", "Server.GetServiceID",
                                "Server.GetServiceType", "Server.GetSeries", "Server.GetType"}) {
        book.add({{command, {}}});
    }
}

static void RegisterInterfaceExamples(TestServer& server) {
    // Both interface queries run against the id the server setup stores under "interface".
    server.examples().add(ExamplesOn("interface", {"Interface.GetSwitchId", "Interface.GetSpeed"}));
}

KESTRIX_TESTSERVER_EXAMPLES(server) {
    RegisterServerExamples(server);
    RegisterInterfaceExamples(server);
}

}  // namespace testserver
}  // namespace kestrix
