// Example requests of the capture, packet dump and HTTP capture commands
// (core/Examples.h).
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

KESTRIX_TESTSERVER_EXAMPLES(capture) {
    // Setup steps run before the examples and keep their results under the names given as the
    // third element.
    ExampleBook& book = server.examples();
    // Refers to the capture that the setup's Capture.Add keeps under "capture".
    const ExampleArgument capture = Kept("capture");
    const ExampleArgument dump = Kept("packetDump");
    // Order matters here: SetCaptureEnabled uses the client that the step just before it keeps.
    book.addSetup({{"Capture.Add", {Kept("port")}, "capture"},
                   {"PacketDump.Create", {Kept("interface")}, "packetDump"},
                   {"HTTP.Client.Create", {Kept("port")}, "capturingHTTPClient"},
                   {"HTTP.Client.SetCaptureEnabled", {Kept("capturingHTTPClient"), wire::Int32(1)}}});
    // Destroy gets what the Capture.Add example answered, so the setup's capture stays for the
    // examples that follow.
    book.add({{"Capture.Add", {Kept("port")}},
              {"Capture.Destroy", {Kept("Capture.Add")}},
              {"Capture.SetFilter", {capture, wire::Text("len >= 60")}}});
    // ExamplesOn gives each listed command one example whose only argument is the kept object.
    book.add(ExamplesOn("capture", {"Capture.Start", "Capture.Stop", "Capture.GetStatus", "Capture.Clear"}));
    // The batched form takes one list per argument: here lists of one.
    book.add({{"Capture.GetFrames", {capture, wire::Int64(0), wire::Int64(1000)}},
              {"Capture.GetFrames/Batch", {capture, wire::Int64(0), wire::Int64(1000)}},
              {"PacketDump.Create", {Kept("interface")}},
              {"PacketDump.Destroy", {Kept("PacketDump.Create")}},
              {"PacketDump.SetFilter", {dump, wire::Text("len >= 60")}},
              {"PacketDump.SetSnapshotLength", {dump, wire::Int32(1500)}}});
    book.add(ExamplesOn("packetDump", {"PacketDump.GetFilter", "PacketDump.GetSnapshotLength", "PacketDump.Start"}));
    // Offset 0 and maximum 1048576 lie inside DownloadPart's accepted ranges, and this example
    // comes after Start and before Stop.
    book.add({{"PacketDump.DownloadPart", {dump, wire::Int64(0), wire::Int32(1048576)}}});
    book.add(ExamplesOn("packetDump", {"PacketDump.Stop"}));
    // The setup enabled capture on this client.
    book.add(ExamplesOn("capturingHTTPClient", {"HTTP.Client.GetCapture"}));
}

}  // namespace testserver
}  // namespace kestrix
