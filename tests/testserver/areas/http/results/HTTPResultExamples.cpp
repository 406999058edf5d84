// Example requests of the HTTP session information commands
// (core/Examples.h): a client whose request runs against a server on the
// IPv4 address of a port of its own, and the session seen from both
// sides.
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

KESTRIX_TESTSERVER_EXAMPLES(http_results) {
    ExampleBook& book = server.examples();
    const ExampleArgument client = Kept("httpSessionClient");
    // The client's schedule starts before its server-client id is kept and "httpClientInfo" is
    // made, so the server can take the client's request before CreateServerInfoForClient looks the
    // client up by that id.
    book.addSetup({{"Port.Create", {Kept("interface"), wire::Text("a@h")}, "httpServerPort"},
                   {"Port.SetMAC", {Kept("httpServerPort"), wire::Text("02:00:00:00:00:41")}},
                   {"IPv4.AddIPv4Protocol", {Kept("httpServerPort")}, "httpServerStack"},
                   {"IPv4.SetIP", {Kept("httpServerStack"), wire::Text("10.0.0.41")}},
                   {"HTTP.Server.Create", {Kept("httpServerPort")}, "httpSessionServer"},
                   {"HTTP.Client.Create", {Kept("port")}, "httpSessionClient"},
                   {"HTTP.Client.SetRemoteAddress", {client, wire::Text("10.0.0.41")}},
                   {"HTTP.Client.SetRequestDuration", {client, wire::Int64(60000000000LL)}},
                   {"HTTP.Client.CreatePageRequestSchedule", {client}, "httpSessionSchedule"},
                   {"Schedule.Start", {Kept("httpSessionSchedule")}},
                   {"HTTP.Client.GetServerClientId", {client}, "httpSessionClientId"},
                   {"HTTP.SessionInfo.CreateClientInfo", {client}, "httpClientInfo"}});
    // Destroy takes the id kept from the CreateClientInfo example just before it, so the setup's
    // "httpClientInfo" stays for the examples below.
    book.add({{"HTTP.SessionInfo.CreateClientInfo", {client}},
              {"HTTP.SessionInfo.Destroy", {Kept("HTTP.SessionInfo.CreateClientInfo")}},
              {"HTTP.SessionInfo.CreateServerInfoForClient",
               {Kept("httpSessionServer"), Kept("httpSessionClientId")}}});
    book.add(ExamplesOn("httpClientInfo",
                        {"HTTP.SessionInfo.GetRequestType", "HTTP.SessionInfo.GetRequestValue",
                         "HTTP.SessionInfo.GetMethod", "HTTP.SessionInfo.GetRequestStatus",
                         "HTTP.SessionInfo.GetCumulativeSnapshot", "HTTP.SessionInfo.GetCumulativeSnapshot/Batch",
                         "HTTP.SessionInfo.GetCombinedSnapshotHistory",
                         "HTTP.SessionInfo.GetCombinedSnapshotHistory/Batch", "HTTP.SessionInfo.GetIntervalDuration",
                         "HTTP.SessionInfo.GetBufferLength"}));
    // 500000000 ns gives half-second history intervals; 30 is the number of kept samples.
    book.add({{"HTTP.SessionInfo.SetIntervalDuration", {Kept("httpClientInfo"), wire::Int64(500000000)}},
              {"HTTP.SessionInfo.SetIntervalBufferLength", {Kept("httpClientInfo"), wire::Int64(30)}}});
}

}  // namespace testserver
}  // namespace kestrix
