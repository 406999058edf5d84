// Example requests of the multi-session HTTP commands (core/Examples.h): a
// client whose runs go to a started server on the IPv4 address of a port
// of its own.
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

KESTRIX_TESTSERVER_EXAMPLES(http_multi) {
    ExampleBook& book = server.examples();
    // Both handles name objects the setup keeps, so every setter below configures the same client
    // and server that the later Start, reads and Stops use.
    const ExampleArgument client = Kept("multiClient");
    const ExampleArgument multiServer = Kept("multiServer");
    book.addSetup({{"Port.Create", {Kept("interface"), wire::Text("a@h")}, "multiServerPort"},
                   {"Port.SetMAC", {Kept("multiServerPort"), wire::Text("02:00:00:00:00:42")}},
                   {"IPv4.AddIPv4Protocol", {Kept("multiServerPort")}, "multiServerStack"},
                   {"IPv4.SetIP", {Kept("multiServerStack"), wire::Text("10.0.0.42")}},
                   {"HTTP.MultiServer.Create", {Kept("multiServerPort")}, "multiServer"},
                   {"HTTP.MultiClient.Create", {Kept("port")}, "multiClient"}});
    // The Create/Destroy pairs name their argument by the Create command, not by a setup name, so
    // Destroy never names the kept client or server. With these values a Start plans 10000-byte
    // sessions at 100000 bytes per second, each 100000000 ns. The total of 1000000 bytes needs 100
    // sessions, which fits the connection limit of 100. Four at a time, that is 25 waves, ending
    // 2500000000 ns after the run begins, inside the 60000000000 ns total duration. The segment
    // size is min(1400, 1460) = 1400, and PUT makes the client send the payload.
    book.add({{"HTTP.MultiClient.Create", {Kept("port")}},
              {"HTTP.MultiClient.Destroy", {Kept("HTTP.MultiClient.Create")}},
              {"HTTP.MultiClient.SetTotalDuration", {client, wire::Int64(60000000000LL)}},
              {"HTTP.MultiClient.SetTotalSize", {client, wire::Int64(1000000)}},
              {"HTTP.MultiClient.SetSessionDuration", {client, wire::Int64(0)}},
              {"HTTP.MultiClient.SetSessionSize", {client, wire::Int64(10000)}},
              {"HTTP.MultiClient.SetSessionRateLimit", {client, wire::Int64(100000)}},
              {"HTTP.MultiClient.SetInitialTimeToWait", {client, wire::Int64(0)}},
              {"HTTP.MultiClient.SetMaximumConcurrentRequests", {client, wire::Int32(4)}},
              {"HTTP.MultiClient.SetCumulativeConnectionLimit", {client, wire::Int32(100)}},
              {"HTTP.MultiClient.SetRemoteAddress", {client, wire::Text("10.0.0.42")}},
              {"HTTP.MultiClient.SetRemotePort", {client, wire::Int32(80)}},
              {"HTTP.MultiClient.SetTypeOfService", {client, wire::Int32(16)}},
              {"HTTP.MultiClient.SetFlowLabel", {client, wire::Int32(7)}},
              {"HTTP.MultiClient.SetMaximumConcurrentConnectionAttempts", {client, wire::Int32(8)}},
              {"HTTP.MultiClient.SetMaximumSegmentSize", {client, wire::Int32(1400)}},
              {"HTTP.MultiClient.SetReceiveWindowScale", {client, wire::Int32(4)}},
              {"HTTP.MultiClient.SetSnapshotInterval", {client, wire::Int64(500000000)}},
              {"HTTP.MultiClient.SetSnapshotBufferLength", {client, wire::Int64(30)}},
              {"HTTP.MultiClient.SetHTTPMethod", {client, wire::Text("PUT")}},
              {"HTTP.MultiClient.SetLocalPortRange", {client, wire::Int32(30000), wire::Int32(40000)}},
              {"HTTP.MultiClient.SetPragueEnabled", {client, wire::Int32(1)}},
              {"HTTP.MultiClient.SetInitialWindowSize", {client, wire::Int32(32768)}},
              {"HTTP.MultiClient.SetWindowScaleEnabled", {client, wire::Int32(1)}},
              {"HTTP.MultiClient.SetSlowStartThreshold", {client, wire::Int32(65535)}},
              {"HTTP.MultiClient.SetCongestionAvoidanceAlgorithm", {client, wire::Text("sack")}},
              {"HTTP.MultiServer.Create", {Kept("multiServerPort")}},
              {"HTTP.MultiServer.Destroy", {Kept("HTTP.MultiServer.Create")}},
              {"HTTP.MultiServer.SetPort", {multiServer, wire::Int32(80)}},
              {"HTTP.MultiServer.SetMaximumSegmentSize", {multiServer, wire::Int32(1460)}},
              {"HTTP.MultiServer.SetInitialWindowSize", {multiServer, wire::Int32(65535)}},
              {"HTTP.MultiServer.SetWindowScaleEnabled", {multiServer, wire::Int32(1)}},
              {"HTTP.MultiServer.SetWindowScaleFactor", {multiServer, wire::Int32(7)}},
              {"HTTP.MultiServer.SetSlowStartThreshold", {multiServer, wire::Int32(65535)}},
              {"HTTP.MultiServer.SetCongestionAvoidanceAlgorithm", {multiServer, wire::Text("newreno-with-cubic")}},
              {"HTTP.MultiServer.SetPragueEnabled", {multiServer, wire::Int32(0)}},
              {"HTTP.MultiServer.SetSnapshotInterval", {multiServer, wire::Int64(500000000)}},
              {"HTTP.MultiServer.SetSnapshotBufferLength", {multiServer, wire::Int64(30)}}});
    // The server's Start is added ahead of the client's list so that a started server already
    // listens on port 80 when the client's Start looks for one.
    book.add(ExamplesOn("multiServer", {"HTTP.MultiServer.Start"}));
    // Start comes first and Stop last, so the status, snapshot and history reads in between see a
    // run that exists and may still be going.
    book.add(ExamplesOn("multiClient",
                        {"HTTP.MultiClient.Start", "HTTP.MultiClient.GetStatus", "HTTP.MultiClient.IsFinished",
                         "HTTP.MultiClient.GetMaximumConcurrentConnectionAttempts",
                         "HTTP.MultiClient.GetMaximumSegmentSize", "HTTP.MultiClient.GetReceiveWindowScale",
                         "HTTP.MultiClient.GetSnapshotInterval", "HTTP.MultiClient.GetSnapshotBufferLength",
                         "HTTP.MultiClient.GetHTTPMethod", "HTTP.MultiClient.GetLocalPortRange",
                         "HTTP.MultiClient.IsPragueEnabled", "HTTP.MultiClient.GetInitialWindowSize",
                         "HTTP.MultiClient.IsWindowScaleEnabled", "HTTP.MultiClient.GetSlowStartThreshold",
                         "HTTP.MultiClient.GetCongestionAvoidanceAlgorithm",
                         "HTTP.MultiClient.GetCumulativeSnapshot", "HTTP.MultiClient.GetCumulativeSnapshot/Batch",
                         "HTTP.MultiClient.GetHistory", "HTTP.MultiClient.GetHistory/Batch",
                         "HTTP.MultiClient.Stop"}));
    // The server's Stop comes after the client's list. Stopping a server halts every run it took
    // as reset by peer, unless that run has already ended.
    book.add(ExamplesOn("multiServer",
                        {"HTTP.MultiServer.GetPort", "HTTP.MultiServer.GetMaximumSegmentSize",
                         "HTTP.MultiServer.GetInitialWindowSize", "HTTP.MultiServer.IsWindowScaleEnabled",
                         "HTTP.MultiServer.GetWindowScaleFactor", "HTTP.MultiServer.GetSlowStartThreshold",
                         "HTTP.MultiServer.GetCongestionAvoidanceAlgorithm", "HTTP.MultiServer.IsPragueEnabled",
                         "HTTP.MultiServer.GetSnapshotInterval", "HTTP.MultiServer.GetSnapshotBufferLength",
                         "HTTP.MultiServer.GetCumulativeSnapshot", "HTTP.MultiServer.GetCumulativeSnapshot/Batch",
                         "HTTP.MultiServer.GetHistory", "HTTP.MultiServer.GetHistory/Batch",
                         "HTTP.MultiServer.Stop"}));
}

}  // namespace testserver
}  // namespace kestrix
