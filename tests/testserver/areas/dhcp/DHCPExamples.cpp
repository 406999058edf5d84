// Example requests of the DHCPv4 and DHCPv6 client commands
// (core/Examples.h).
#include "communication/DHCPCommands.h"
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

// A DHCPv6 timing setting of the given value type.
template <class T>
Orvanta::RPC::RecursiveAttribute TimingExample();
// The specialization is chosen by the Type each timing entry names, so 64-bit timing settings get
// an Int64 argument and int ones an Int32.
template <>
Orvanta::RPC::RecursiveAttribute TimingExample<long long>() {
    return wire::Int64(1000);
}
template <>
Orvanta::RPC::RecursiveAttribute TimingExample<int>() {
    return wire::Int32(1);
}

}  // namespace

// Registers the DHCP area's example requests: first the setup requests that make the clients, then
// each client command with its arguments.
KESTRIX_TESTSERVER_EXAMPLES(dhcp) {
    // A setup entry with a third text keeps its result under that name, and later entries pass it
    // on through Kept(...).
    ExampleBook& book = server.examples();
    // A lease changes the address of its port's stack: a port of its own
    // for the DHCPv4 client. The DHCPv6 client is on the IPv6 stack's port.
    book.addSetup({{"Port.Create", {Kept("interface"), wire::Text("a@h")}, "dhcpPort4"},
                   {"Port.SetMAC", {Kept("dhcpPort4"), wire::Text("02:00:00:00:00:41")}},
                   {"IPv4.AddIPv4Protocol", {Kept("dhcpPort4")}},
                   {"DHCPv4.Create", {Kept("dhcpPort4")}, "dhcp4"},
                   {"DHCPv6.Create", {Kept("port6")}, "dhcp6"}});

    const ExampleArgument v4 = Kept("dhcp4");
    // Perform and Release come before the setters here, so those examples run on a client with
    // default settings.
    book.add(ExamplesOn("dhcp4", {"DHCPv4.Perform", "DHCPv4.Release"}));
    book.add({{"DHCPv4.SetBroadcastFlag", {v4, wire::Int32(1)}},
              {"DHCPv4.SetReleaseEnabled", {v4, wire::Int32(1)}},
              {"DHCPv4.SetRetransmissionPolicy", {v4, wire::Int32(110)}},
              {"DHCPv4.SetInitialDiscoverTimeout", {v4, wire::Int64(1000)}},
              {"DHCPv4.SetMaximumDiscoverRetries", {v4, wire::Int32(1)}},
              {"DHCPv4.SetInitialRequestTimeout", {v4, wire::Int64(1000)}},
              {"DHCPv4.SetMaximumRequestRetries", {v4, wire::Int32(1)}}});
    // The getters come after the setters, so they read back the values the setters stored.
    book.add(ExamplesOn("dhcp4", {"DHCPv4.GetBroadcastFlag", "DHCPv4.GetReleaseEnabled",
                                  "DHCPv4.GetRetransmissionPolicy", "DHCPv4.GetInitialDiscoverTimeout",
                                  "DHCPv4.GetMaximumDiscoverRetries", "DHCPv4.GetInitialRequestTimeout",
                                  "DHCPv4.GetMaximumRequestRetries", "DHCPv4.SessionInfo.CreateSessionInfo"}));
    // The first argument names the CreateSessionInfo command listed in the batch above, so these
    // getters run on the session information that example made.
    book.add(ExamplesOn("DHCPv4.SessionInfo.CreateSessionInfo",
                        {"DHCPv4.SessionInfo.GetCurrentStats", "DHCPv4.SessionInfo.GetTransactionID",
                         "DHCPv4.SessionInfo.GetLeaseTime", "DHCPv4.SessionInfo.GetSiAddr",
                         "DHCPv4.SessionInfo.GetGiAddr", "DHCPv4.SessionInfo.GetDHCPServerAddr",
                         "DHCPv4.SessionInfo.GetDHCPOptions"}));

    const ExampleArgument v6 = Kept("dhcp6");
    book.add(ExamplesOn("dhcp6", {"DHCPv6.Perform", "DHCPv6.Release"}));
    book.add({{"DHCPv6.SetReleaseEnabled", {v6, wire::Int32(1)}},
              {"DHCPv6.SetRetransmissionPolicy", {v6, wire::Int32(110)}}});
// Adjacent string literals join, so an entry (Solicit, InitialTimeout, long long) would yield
// "DHCPv6.SetSolicitInitialTimeout" with an Int64 argument, paired with its getter.
#define KESTRIX_DHCPV6_TIMING_EXAMPLES(Exchange, Parameter, Type)                 \
    book.add({{"DHCPv6.Set" #Exchange #Parameter, {v6, TimingExample<Type>()}}, \
              {"DHCPv6.Get" #Exchange #Parameter, {v6}}});
    // Expands once per timing entry in the list; the #undef after it keeps the macro local to this
    // function.
    KESTRIX_DHCPV6_TIMINGS(KESTRIX_DHCPV6_TIMING_EXAMPLES)
#undef KESTRIX_DHCPV6_TIMING_EXAMPLES
    book.add(ExamplesOn("dhcp6", {"DHCPv6.GetReleaseEnabled", "DHCPv6.GetRetransmissionPolicy",
                                  "DHCPv6.SessionInfo.CreateSessionInfo"}));
    book.add(ExamplesOn("DHCPv6.SessionInfo.CreateSessionInfo", {"DHCPv6.SessionInfo.GetCurrentStats"}));
}

}  // namespace testserver
}  // namespace kestrix
