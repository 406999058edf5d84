// Example requests of the network-information and monitor commands
// (core/Examples.h), on the endpoint the rendezvous setup keeps.
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

KESTRIX_TESTSERVER_EXAMPLES(netinfo) {
    ExampleBook& book = server.examples();
    const ExampleArgument monitor = Kept("networkInfoMonitor");
    book.addSetup({{"MobileDevice.NetworkInfoMonitorCreate", {Kept("endpoint")}, "networkInfoMonitor"}});
    book.add(ExamplesOn("endpoint", {"MobileDevice.NetworkInfoExtendGet", "MobileDevice.NetworkInfoGet",
                                     "MobileDevice.DeviceIPv4Get"}));
    book.add({{"MobileDevice.NetworkInfoMonitorCreate", {Kept("endpoint")}},
              {"MobileDevice.NetworkInfoMonitorDestroy", {Kept("MobileDevice.NetworkInfoMonitorCreate")}},
              {"MobileDevice.NetworkInfoMonitorIntervalDurationSet", {monitor, wire::Int64(500000000)}}});
    // A batch command takes a list of ids: here a list of one.
    book.add(ExamplesOn("networkInfoMonitor",
                        {"MobileDevice.NetworkInfoMonitorHistoryGet", "MobileDevice.NetworkInfoMonitorHistoryGet/Batch",
                         "MobileDevice.NetworkInfoMonitorIntervalDurationGet"}));
}

}  // namespace testserver
}  // namespace kestrix
