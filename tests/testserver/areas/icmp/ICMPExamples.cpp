// Example requests of the ICMP echo commands (core/Examples.h): a session
// on each stack, pinging the neighbour.
#include <string>

#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

struct EchoFamily {
    const char* area;
    const char* port;         // a port with a stack of the family
    const char* destination;  // the neighbour's address
    const char* hops;
    const char* trafficClass;
};

}  // namespace

KESTRIX_TESTSERVER_EXAMPLES(icmp) {
    ExampleBook& book = server.examples();
    const EchoFamily families[] = {{"ICMPv4", "port4", "10.0.0.2", "SetTTL", "SetTypeOfService"},
                                   {"ICMPv6", "port6", "2001:db8:5::1", "SetHopLimit", "SetTrafficClass"}};
    for (const EchoFamily& family : families) {
        const std::string prefix = std::string(family.area) + ".";
        const std::string session = std::string("echo") + family.area;
        book.addSetup({{prefix + "CreateSession", {Kept(family.port), wire::Int32(1)}, session},
                       {prefix + "SetDestinationIP", {Kept(session), wire::Text(family.destination)}}});
        book.add({{prefix + "CreateSession", {Kept(family.port), wire::Int32(1)}},
                  {prefix + "DestroySession", {Kept(prefix + "CreateSession")}},
                  {prefix + "SetDestinationIP", {Kept(session), wire::Text(family.destination)}},
                  {prefix + "SetDataSize", {Kept(session), wire::Int32(1)}},
                  {prefix + family.hops, {Kept(session), wire::Int32(1)}},
                  {prefix + family.trafficClass, {Kept(session), wire::Int32(1)}},
                  {prefix + "SetEchoLoopInterval", {Kept(session), wire::Int64(1000)}},
                  {prefix + "SetEchoLoopCount", {Kept(session), wire::Int64(1000)}}});
        // A batch command takes a list of ids: here a list of one.
        book.add(ExamplesOn(session,
                            {"SendEchoRequest", "StartEchoLoop", "StopEchoLoop", "ClearStats", "GetStats",
                             "SessionInfo.GetCumulativeSnapshot", "SessionInfo.GetCumulativeSnapshot/Batch"},
                            prefix));
    }
}

}  // namespace testserver
}  // namespace kestrix
