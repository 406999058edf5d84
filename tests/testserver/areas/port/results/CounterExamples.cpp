// Example requests of the port counter commands (core/Examples.h).
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

// Adds this area's port counter examples to the server's example book.
KESTRIX_TESTSERVER_EXAMPLES(port_results) {
    ExampleBook& book = server.examples();
    // The getters, the reset and the interval readers are listed by command name only; the two
    // setters below are written out because each also needs its Int64 value after the kept port.
    book.add(ExamplesOn("port", {"Port.GetCounters", "Port.GetCounters/Batch", "Port.GetHistoryCounters",
                                 "Port.GetHistoryCounters/Batch", "Port.ResetCounters", "Port.GetIntervalDuration",
                                 "Port.GetIntervalCount"}));
    book.add({{"Port.SetIntervalDuration", {Kept("port"), wire::Int64(100000000)}},
              {"Port.SetIntervalCount", {Kept("port"), wire::Int64(100)}}});
}

}  // namespace testserver
}  // namespace kestrix
