// Example requests of the IPv4 and IPv6 commands and of the protocol
// objects created on a port's layer 3 (core/Examples.h).
#include <string>
#include <vector>

#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

// A port with a MAC address of its own, kept as `name`.
void AddAddressedPort(std::vector<ExampleStep>& steps, const std::string& name, const char* mac) {
    steps.push_back({"Port.Create", {Kept("interface"), wire::Text("a@h")}, name});
    steps.push_back({"Port.SetMAC", {Kept(name), wire::Text(mac)}});
}

}  // namespace

KESTRIX_TESTSERVER_EXAMPLES(l3) {
    // A port with an IPv4 stack and one with an IPv6 stack, a neighbour on
    // a port of its own for each, and a port without a stack for each
    // family to add one to.
    std::vector<ExampleStep> setup;
    AddAddressedPort(setup, "port4", "02:00:00:00:00:11");
    setup.push_back({"IPv4.AddIPv4Protocol", {Kept("port4")}, "stack4"});
    AddAddressedPort(setup, "peerPort4", "02:00:00:00:00:12");
    setup.push_back({"IPv4.AddIPv4Protocol", {Kept("peerPort4")}, "peer4"});
    for (const auto& [stack, ip] : {std::pair("stack4", "10.0.0.1"), std::pair("peer4", "10.0.0.2")}) {
        setup.push_back({"IPv4.SetIP", {Kept(stack), wire::Text(ip)}});
        setup.push_back({"IPv4.SetNetmask", {Kept(stack), wire::Text("255.255.255.0")}});
    }
    AddAddressedPort(setup, "port6", "02:00:00:00:00:21");
    setup.push_back({"IPv6.AddIPv6Protocol", {Kept("port6")}, "stack6"});
    AddAddressedPort(setup, "peerPort6", "02:00:00:00:00:22");
    setup.push_back({"IPv6.AddIPv6Protocol", {Kept("peerPort6")}, "peer6"});
    setup.push_back({"IPv6.AddManualIP", {Kept("peer6"), wire::Text("2001:db8:5::1"), wire::Int32(64)}});
    AddAddressedPort(setup, "bare4", "02:00:00:00:00:31");
    AddAddressedPort(setup, "bare6", "02:00:00:00:00:32");
    ExampleBook& book = server.examples();
    book.addSetup(std::move(setup));

    book.add({{"IPv4.AddIPv4Protocol", {Kept("bare4")}},
              {"IPv4.SetIP", {Kept("stack4"), wire::Text("10.0.0.1")}},
              {"IPv4.SetNetmask", {Kept("stack4"), wire::Text("255.255.255.0")}},
              {"IPv4.SetGateway", {Kept("stack4"), wire::Text("10.0.0.254")}},
              {"IPv4.ResolveIP", {Kept("stack4"), wire::Text("10.0.0.2"), wire::Int32(1)}}});
    book.add(ExamplesOn("stack4", {"IPv4.GetIP", "IPv4.GetNetmask", "IPv4.GetGateway",
                                   "IPv4.SendGratuitousARPRequest", "IPv4.SendGratuitousARPReply"}));
    // The neighbour's link-local address comes from its MAC address.
    book.add({{"IPv6.AddIPv6Protocol", {Kept("bare6")}},
              {"IPv6.AddManualIP", {Kept("stack6"), wire::Text("2001:db8::1"), wire::Int32(64)}},
              {"IPv6.RemoveManualIP", {Kept("stack6"), wire::Text("2001:db8::1")}},
              {"IPv6.SetGateway", {Kept("stack6"), wire::Text("2001:db8::99")}},
              {"IPv6.NeighborDiscovery", {Kept("stack6"), wire::Text("fe80::ff:fe00:22")}},
              {"IPv6.Resolve", {Kept("stack6"), wire::Text("fe80::ff:fe00:22")}},
              {"IPv6.SelectSourceAddress", {Kept("stack6"), wire::Text("2001:db8:5::7")}}});
    book.add(ExamplesOn("stack6", {"IPv6.ClearManualIPs", "IPv6.StatelessAutoconfiguration", "IPv6.GetManualIPs",
                                   "IPv6.GetStatelessIPs", "IPv6.GetDHCPIPs", "IPv6.GetRouters",
                                   "IPv6.GetLinkLocalIP", "IPv6.GetGateway"}));
    // Protocols of a port's layer 3.
    book.add({{"DHCPv4.Create", {Kept("port4")}},
              {"DHCPv6.Create", {Kept("port6")}},
              {"IGMP.Create", {Kept("stack4")}},
              {"IGMP.Destroy", {Kept("IGMP.Create")}}});
}

}  // namespace testserver
}  // namespace kestrix
