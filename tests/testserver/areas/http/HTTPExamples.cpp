// Example requests of the HTTP client and server commands (core/Examples.h).
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

KESTRIX_TESTSERVER_EXAMPLES(http) {
    ExampleBook& book = server.examples();
    // Every client entry below passes this same value as its first argument, so they all refer to
    // the one client made by the "HTTP.Client.Create" example, which itself takes what
    // Kept("port") refers to.
    const ExampleArgument client = Kept("HTTP.Client.Create");
    // Each entry pairs a command name with its arguments: the client, then the value. Times are in
    // nanoseconds, so 1000000 is 1 ms and 1000000000 is 1 s. Flags are passed as Int32 1.
    book.add({{"HTTP.Client.Create", {Kept("port")}},
              {"HTTP.Client.CreatePageRequestSchedule", {client}},
              {"HTTP.Client.SetRequestSize", {client, wire::Int64(1000)}},
              {"HTTP.Client.SetRequestDuration", {client, wire::Int64(1000000)}},
              {"HTTP.Client.SetRateLimit", {client, wire::Int64(1000)}},
              {"HTTP.Client.SetRequestInitialTimeToWait", {client, wire::Int64(0)}},
              {"HTTP.Client.SetMethod", {client, wire::Text("PUT")}},
              {"HTTP.Client.SetRemoteAddress", {client, wire::Text("10.0.0.2")}},
              {"HTTP.Client.SetLocalPort", {client, wire::Int32(8080)}},
              {"HTTP.Client.SetRemotePort", {client, wire::Int32(80)}},
              {"HTTP.Client.SetTypeOfService", {client, wire::Int32(16)}},
              {"HTTP.Client.SetLatencyEnabled", {client, wire::Int32(1)}},
              {"HTTP.Client.EnableTcpRestart", {client, wire::Int32(1)}},
              {"HTTP.Client.SetPragueEnabled", {client, wire::Int32(1)}},
              {"HTTP.Client.SetHistoryIntervalDuration", {client, wire::Int64(1000000000)}},
              {"HTTP.Client.SetCaptureEnabled", {client, wire::Int32(1)}}});
    // These readers are added through ExamplesOn, keyed by the creating command, instead of one
    // argument list each.
    book.add(ExamplesOn("HTTP.Client.Create",
                        {"HTTP.Client.GetMethod", "HTTP.Client.GetRemoteAddress", "HTTP.Client.GetLocalPort",
                         "HTTP.Client.GetRemotePort", "HTTP.Client.IsPragueEnabled",
                         "HTTP.Client.GetHistoryIntervalDuration", "HTTP.Client.GetRequestStatus",
                         "HTTP.Client.RethrowException", "HTTP.Client.GetClientId", "HTTP.Client.GetServerId",
                         "HTTP.Client.GetServerClientId"}));
    // The server pair refers to its own creation through Kept("HTTP.Server.Create"), just as the
    // client entries do through `client`.
    book.add({{"HTTP.Client.Destroy", {client}},
              {"HTTP.Server.Create", {Kept("port")}},
              {"HTTP.Server.Destroy", {Kept("HTTP.Server.Create")}}});
}

}  // namespace testserver
}  // namespace kestrix
