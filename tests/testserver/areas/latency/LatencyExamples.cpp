// Example requests of the latency receiver commands (core/Examples.h).
#include <string>

#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

KESTRIX_TESTSERVER_EXAMPLES(latency) {
    ExampleBook& book = server.examples();
    // The setup creates one basic receiver and one tracker on the kept "port". It keeps them as
    // "latencyBasic" and "latencyTracker", the names that rx picks below for each example of the
    // loop.
    book.addSetup({{"Latency.Basic.Create", {Kept("port")}, "latencyBasic"},
                   {"Latency.Tracker.Create", {Kept("port")}, "latencyTracker"}});
    // What basic receivers and latency distributions share.
    for (const char* kind : {"Basic", "Tracker"}) {
        // For example, kind "Tracker" gives "Latency.Tracker.", which is prepended to every
        // command name of that pass.
        const std::string prefix = std::string("Latency.") + kind + ".";
        // Only "Basic" starts with 'B', so every other kind maps to the tracker receiver.
        const std::string rx = kind[0] == 'B' ? "latencyBasic" : "latencyTracker";
        // Destroy is given Kept(prefix + "Create"), the name of the Create example just before it,
        // rather than a setup receiver. The rest of the examples therefore still find rx.
        book.add({{prefix + "Create", {Kept("port")}},
                  {prefix + "Destroy", {Kept(prefix + "Create")}},
                  {prefix + "SetFilter", {Kept(rx), wire::Text("udp")}},
                  {prefix + "SetTagFormat", {Kept(rx), wire::List({wire::Int32(0), wire::Int32(2)})}},
                  {prefix + "SetTagMetrics", {Kept(rx), wire::List({wire::Int32(10), wire::Int32(2)})}},
                  {prefix + "SetTagPosition", {Kept(rx), wire::Int32(64)}},
                  {prefix + "SetIntervalDuration", {Kept(rx), wire::Int64(100000000)}},
                  {prefix + "SetIntervalBufferLength", {Kept(rx), wire::Int64(10)}}});
        // A batch command takes a list of ids: here a list of one.
        book.add(ExamplesOn(rx,
                            {"SetDefaultTagFormat", "SetDefaultTagMetrics", "SetDefaultTagPosition", "GetTagFormat",
                             "GetTagMetrics", "GetTagPosition", "GetCounters", "GetCounters/Batch",
                             "GetHistoryCounters", "GetHistoryCounters/Batch", "GetIntervalDuration",
                             "GetIntervalBufferLength"},
                            prefix));
    }
    // Clearing counters is shown for the basic receiver only.
    book.add(ExamplesOn("latencyBasic", {"Latency.Basic.ClearCounters"}));
    // SetRange takes two INT64 bounds, here 0 and 1000000.
    book.add({{"Latency.Tracker.SetRange", {Kept("latencyTracker"), wire::Int64(0), wire::Int64(1000000)}}});
    book.add(ExamplesOn("latencyTracker", {"Latency.Tracker.GetRange", "Latency.Tracker.GetBucketWidth",
                                           "Latency.Tracker.GetBucketCount", "Latency.Tracker.Reset"}));
}

}  // namespace testserver
}  // namespace kestrix
