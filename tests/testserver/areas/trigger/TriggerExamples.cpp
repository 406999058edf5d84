// Example requests of the basic trigger and size distribution commands
// (core/Examples.h).
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

// Two sets are registered on the server's example book: setup requests whose results later
// examples refer to by name, and the examples themselves.
KESTRIX_TESTSERVER_EXAMPLES(trigger) {
    ExampleBook& book = server.examples();
    // The setup results are kept under "trigger" and "sizeDistribution", and the examples below
    // refer to them by those names; both setup creates take the kept "port".
    book.addSetup({{"Trigger.CreateBasic", {Kept("port")}, "trigger"},
                   {"SizeDistribution.Create", {Kept("port")}, "sizeDistribution"}});
    // Used by both SetFilter examples.
    const char* filter = "len >= 60 and ether[0] == 0x00";
    // Each Destroy example takes the object made by the Create example listed just before it, not
    // the setup object, so "trigger" and "sizeDistribution" stay alive for the later examples.
    book.add({{"Trigger.CreateBasic", {Kept("port")}},
              {"Trigger.Destroy", {Kept("Trigger.CreateBasic")}},
              {"Trigger.SetFilter", {Kept("trigger"), wire::Text(filter)}},
              {"Trigger.SetIntervalDuration", {Kept("trigger"), wire::Int64(100000000)}},
              {"Trigger.SetIntervalBufferLength", {Kept("trigger"), wire::Int64(10)}},
              {"SizeDistribution.Create", {Kept("port")}},
              {"SizeDistribution.Destroy", {Kept("SizeDistribution.Create")}},
              {"SizeDistribution.SetFilter", {Kept("sizeDistribution"), wire::Text(filter)}}});
    // A batch command takes a list of ids: here a list of one.
    book.add(ExamplesOn("trigger", {"Trigger.ClearCounters", "Trigger.GetCounters", "Trigger.GetCounters/Batch",
                                    "Trigger.GetHistoryCounters", "Trigger.GetHistoryCounters/Batch",
                                    "Trigger.GetIntervalDuration", "Trigger.GetIntervalBufferLength"}));
    // Every listed command gets the kept "sizeDistribution" id, the same way the trigger list
    // above gets "trigger".
    book.add(ExamplesOn("sizeDistribution", {"SizeDistribution.ClearCounters", "SizeDistribution.GetCounters",
                                             "SizeDistribution.GetCounters/Batch"}));
}

}  // namespace testserver
}  // namespace kestrix
