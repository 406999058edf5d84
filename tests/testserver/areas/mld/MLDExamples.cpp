// Example requests of the MLD commands (core/Examples.h).
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

KESTRIX_TESTSERVER_EXAMPLES(mld) {
    ExampleBook& book = server.examples();
    // A protocol object on the IPv6 stack with a session of each version, a
    // listen schedule and a statistics object of each kind.
    book.addSetup({{"MLD.Create", {Kept("stack6")}, "mld"},
                   {"MLD.CreateSession", {Kept("mld"), wire::Int32(1), wire::Text("ff02::1:3")}, "mldV1"},
                   {"MLD.CreateSession", {Kept("mld"), wire::Int32(2), wire::Text("ff02::1:4")}, "mldV2"},
                   {"MLD.CreateIPMulticastListenSchedule", {Kept("mldV2")}, "mldListen"},
                   {"MLD.ProtocolInfo.Create", {Kept("mld")}, "mldProtocolInfo"},
                   {"MLD.SessionInfo.CreateSessionInfo", {Kept("mldV1")}, "mldSessionInfo"}});
    book.add({{"MLD.Create", {Kept("stack6")}},
              {"MLD.Destroy", {Kept("MLD.Create")}},
              {"MLD.CreateSession", {Kept("mld"), wire::Int32(1), wire::Text("ff02::1:5")}},
              {"MLD.DestroySession", {Kept("MLD.CreateSession")}}});
    book.add(ExamplesOn("mldV1", {"MLD.StartListening", "MLD.StopListening", "MLD.CreateStartSchedule",
                                  "MLD.CreateStopSchedule"}));
    book.add({{"MLD.IPv6MulticastListen", {Kept("mldV2"), wire::Int32(0), wire::List()}},
              {"MLD.CreateIPMulticastListenSchedule", {Kept("mldV2")}},
              {"MLD.Schedule.SetFilterMode", {Kept("mldListen"), wire::Int32(1)}},
              {"MLD.Schedule.SetSourceList", {Kept("mldListen"), wire::List({wire::Text("2001:db8::7")})}},
              {"MLD.ProtocolInfo.Create", {Kept("mld")}},
              {"MLD.ProtocolInfo.Destroy", {Kept("MLD.ProtocolInfo.Create")}},
              {"MLD.SessionInfo.CreateSessionInfo", {Kept("mldV1")}},
              {"MLD.SessionInfo.Destroy", {Kept("MLD.SessionInfo.CreateSessionInfo")}}});
    // A batch command takes a list of ids: here a list of one.
    book.add(ExamplesOn("mldProtocolInfo",
                        {"MLD.ProtocolInfo.GetCumulativeSnapshot", "MLD.ProtocolInfo.GetCumulativeSnapshot/Batch"}));
    book.add(ExamplesOn("mldSessionInfo",
                        {"MLD.SessionInfo.GetCumulativeSnapshot", "MLD.SessionInfo.GetCumulativeSnapshot/Batch"}));
}

}  // namespace testserver
}  // namespace kestrix
