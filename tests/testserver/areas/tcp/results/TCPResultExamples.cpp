// Example requests of the TCP session information commands
// (core/Examples.h), on the connection beneath the HTTP session of the
// HTTP session information examples.
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

KESTRIX_TESTSERVER_EXAMPLES(tcp_results) {
    ExampleBook& book = server.examples();
    book.addSetup({{"TCP.SessionInfo.Create", {Kept("httpClientInfo")}, "tcpClientInfo"}});
    book.add({{"TCP.SessionInfo.Create", {Kept("httpClientInfo")}}});
    book.add(ExamplesOn("tcpClientInfo",
                        {"TCP.SessionInfo.GetConnectionState", "TCP.SessionInfo.GetCongestionAvoidanceAlgorithm",
                         "TCP.SessionInfo.GetMaximumSegmentSize", "TCP.SessionInfo.IsPragueEnabled",
                         "TCP.SessionInfo.GetCumulativeSnapshot", "TCP.SessionInfo.GetCumulativeSnapshot/Batch",
                         "TCP.SessionInfo.GetCombinedSnapshotHistory",
                         "TCP.SessionInfo.GetCombinedSnapshotHistory/Batch", "TCP.SessionInfo.GetIntervalDuration",
                         "TCP.SessionInfo.GetBufferLength"}));
    book.add({{"TCP.SessionInfo.SetIntervalDuration", {Kept("tcpClientInfo"), wire::Int64(500000000)}},
              {"TCP.SessionInfo.SetIntervalBufferLength", {Kept("tcpClientInfo"), wire::Int64(30)}}});
}

}  // namespace testserver
}  // namespace kestrix
