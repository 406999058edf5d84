// Example requests of the interface monitor commands (core/Examples.h).
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

// Registers example requests for the monitor commands. A setup step creates one monitor kept as
// "interfaceMonitor". The first list shows creation and each setter with a value. The last runs
// every command that takes only that monitor.
KESTRIX_TESTSERVER_EXAMPLES(monitor) {
    ExampleBook& book = server.examples();
    // Kept refers to an object kept under that name; the setup below keeps the monitor it creates
    // as "interfaceMonitor".
    const ExampleArgument monitor = Kept("interfaceMonitor");
    const char* filter = "len >= 60 and ether[0] == 0x00";
    book.addSetup({{"InterfaceMonitor.Create", {Kept("interface")}, "interfaceMonitor"}});
    book.add({{"InterfaceMonitor.Create", {Kept("interface")}},
              {"InterfaceMonitor.SetFilter", {monitor, wire::Text(filter)}},
              {"InterfaceMonitor.SetRxFilter", {monitor, wire::Text(filter)}},
              {"InterfaceMonitor.SetTxFilter", {monitor, wire::Text("")}},
              {"InterfaceMonitor.SetRxEnabled", {monitor, wire::Int32(1)}},
              {"InterfaceMonitor.SetTxEnabled", {monitor, wire::Int32(0)}},
              {"InterfaceMonitor.SetIntervalDuration", {monitor, wire::Int64(100000000)}},
              {"InterfaceMonitor.SetIntervalBufferLength", {monitor, wire::Int64(10)}}});
    // A batch command takes a list of ids: here a list of one.
    book.add(ExamplesOn("interfaceMonitor",
                        {"InterfaceMonitor.Start", "InterfaceMonitor.GetCounters", "InterfaceMonitor.GetCounters/Batch",
                         "InterfaceMonitor.GetHistoryCounters", "InterfaceMonitor.GetHistoryCounters/Batch",
                         "InterfaceMonitor.GetIntervalDuration", "InterfaceMonitor.GetIntervalBufferLength",
                         "InterfaceMonitor.ClearCounters", "InterfaceMonitor.Stop"}));
}

}  // namespace testserver
}  // namespace kestrix
