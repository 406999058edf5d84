// Example requests of the IGMP commands (core/Examples.h); IGMP.Create and
// IGMP.Destroy are layer-3 commands.
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

KESTRIX_TESTSERVER_EXAMPLES(igmp) {
    ExampleBook& book = server.examples();
    // A protocol on the IPv4 stack with a version-1 and a version-3 session,
    // a listen schedule and both statistics objects.
    book.addSetup({{"IGMP.Create", {Kept("stack4")}, "igmp"},
                   {"IGMP.CreateSession", {Kept("igmp"), wire::Int32(1), wire::Text("239.0.0.1")}, "igmpV1"},
                   {"IGMP.CreateSession", {Kept("igmp"), wire::Int32(3), wire::Text("239.0.0.3")}, "igmpV3"},
                   {"IGMP.CreateIPMulticastListenSchedule", {Kept("igmpV3")}, "igmpListen"},
                   {"IGMP.ProtocolInfo.Create", {Kept("igmp")}, "igmpProtocolInfo"},
                   {"IGMP.SessionInfo.CreateMemberInfo", {Kept("igmpV1")}, "igmpMemberInfo"}});
    book.add({{"IGMP.CreateSession", {Kept("igmp"), wire::Int32(1), wire::Text("239.0.0.9")}},
              {"IGMP.DestroySession", {Kept("IGMP.CreateSession")}}});
    book.add(ExamplesOn("igmpV1", {"IGMP.Join", "IGMP.Leave", "IGMP.CreateJoinSchedule", "IGMP.CreateLeaveSchedule"}));
    book.add({{"IGMP.IPMulticastListen", {Kept("igmpV3"), wire::Int32(0), wire::List()}},
              {"IGMP.CreateIPMulticastListenSchedule", {Kept("igmpV3")}},
              {"IGMP.Schedule.SetFilterMode", {Kept("igmpListen"), wire::Int32(1)}},
              {"IGMP.Schedule.SetSourceList", {Kept("igmpListen"), wire::List({wire::Text("10.0.0.7")})}},
              {"IGMP.ProtocolInfo.Create", {Kept("igmp")}},
              {"IGMP.ProtocolInfo.Destroy", {Kept("IGMP.ProtocolInfo.Create")}},
              {"IGMP.SessionInfo.CreateMemberInfo", {Kept("igmpV1")}},
              {"IGMP.SessionInfo.Destroy", {Kept("IGMP.SessionInfo.CreateMemberInfo")}}});
    // A batch command takes a list of ids: here a list of one.
    book.add(ExamplesOn("igmpProtocolInfo", {"IGMP.ProtocolInfo.GetCumulativeSnapshot",
                                             "IGMP.ProtocolInfo.GetCumulativeSnapshot/Batch"}));
    book.add(ExamplesOn("igmpMemberInfo", {"IGMP.SessionInfo.GetCumulativeSnapshot",
                                           "IGMP.SessionInfo.GetCumulativeSnapshot/Batch"}));
}

}  // namespace testserver
}  // namespace kestrix
