// Example requests of the sequence checker commands (core/Examples.h).
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

// Registers example requests for the sequence checker commands in the server's example book, each
// naming a command and its arguments.
KESTRIX_TESTSERVER_EXAMPLES(outofsequence) {
    ExampleBook& book = server.examples();
    // The setup's third element names its result, so the examples below can address this checker
    // as Kept("sequenceChecker") through `checker`.
    book.addSetup({{"OutOfSequence.Create", {Kept("port")}, "sequenceChecker"}});
    const ExampleArgument checker = Kept("sequenceChecker");
    // Destroy gets the kept result of the Create example listed before it, not the setup's
    // checker, so the shared checker stays for the examples that follow.
    book.add({{"OutOfSequence.Create", {Kept("port")}},
              {"OutOfSequence.Destroy", {Kept("OutOfSequence.Create")}},
              {"OutOfSequence.SetFilter", {checker, wire::Text("ip && udp")}},
              {"OutOfSequence.SetTagFormat", {checker, wire::List({wire::Int32(1), wire::Int32(1)})}},
              {"OutOfSequence.SetTagMetrics", {checker, wire::List({wire::Int32(6), wire::Int32(1)})}},
              {"OutOfSequence.SetTagPosition", {checker, wire::Int32(16)}},
              {"OutOfSequence.SetIntervalDuration", {checker, wire::Int64(100000000)}},
              {"OutOfSequence.SetIntervalBufferLength", {checker, wire::Int64(10)}}});
    // A batch command takes a list of ids: here a list of one.
    book.add(ExamplesOn("sequenceChecker",
                        {"OutOfSequence.ClearCounters", "OutOfSequence.SetDefaultTagFormat",
                         "OutOfSequence.SetDefaultTagMetrics", "OutOfSequence.SetDefaultTagPosition",
                         "OutOfSequence.GetTagFormat", "OutOfSequence.GetTagMetrics", "OutOfSequence.GetTagPosition",
                         "OutOfSequence.GetCounters", "OutOfSequence.GetCounters/Batch",
                         "OutOfSequence.GetHistoryCounters", "OutOfSequence.GetHistoryCounters/Batch",
                         "OutOfSequence.GetIntervalDuration", "OutOfSequence.GetIntervalBufferLength"}));
}

}  // namespace testserver
}  // namespace kestrix
