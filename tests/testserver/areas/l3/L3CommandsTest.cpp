// The simulated server's layer-3 commands, driven by the library's RPC
// client: one stack per port, what goes with the port, and the errors a
// real server gives for what it cannot use.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <tuple>
#include <vector>

#include "areas/dhcp/DHCPObjects.h"
#include "areas/l3/L3Objects.h"
#include "areas/port/PortClientFixture.h"
#include "communication/Layer3Commands.h"
#include "communication/MLDCommands.h"
#include "core/Errors.h"
#include "core/Wire.h"
#include "rpc/Client.h"

namespace kestrix {
namespace testserver {
namespace {

namespace C = Orvanta::Communication;
using Orvanta::RPC::RecursiveAttribute;
using L3Commands = PortClientFixture;
using L3Names = std::vector<std::string>;

// Checks the order in which a port's layer-3 objects can be made. Each refused call is caught by
// ErrorOf, which returns the error's type names and fills `message` with its text.
TEST_F(L3Commands, OnePortHoldsOneStackAndItsObjectsGoWithThePort) {
    std::string message;
    // DHCPv4.Create takes the port, not a stack, and fails with IncompleteConfig while the port
    // has no IPv4 stack.
    EXPECT_EQ(ErrorOf([&] { client().do_send<C::DHCPv4::Create>(std::make_tuple(port_)); }, &message),
              ErrorTypeNames("IncompleteConfig"));
    EXPECT_EQ(message, "port " + port_.toString() + " has no IPv4 stack");

    // The stack's id is kept because IGMP and MLD are created on the stack id, not on the port.
    const RemoteId stack = client().do_send<C::IPv4::AddIPv4Protocol>(std::make_tuple(port_));
    const std::vector<std::function<void()>> adds = {
        [&] { client().do_send<C::IPv4::AddIPv4Protocol>(std::make_tuple(port_)); },
        [&] { client().do_send<C::IPv6::AddIPv6Protocol>(std::make_tuple(port_)); },
    };
    // Either family is refused once the port has a layer 3, so an IPv6 stack on an IPv4 port fails
    // the same way as a second IPv4 stack.
    for (const auto& add : adds) {
        EXPECT_EQ(ErrorOf(add, &message), ErrorTypeNames("ConfigError"));
        EXPECT_EQ(message, "port " + port_.toString() + " has a layer 3 already");
    }
    // With the stack in place, the same DHCPv4.Create that failed above now succeeds.
    client().do_send<C::DHCPv4::Create>(std::make_tuple(port_));
    const RemoteId igmp = client().do_send<C::IGMP::Create>(std::make_tuple(stack));
    // IGMP is made on the stack, DHCPv6 needs an IPv6 stack.
    EXPECT_EQ(ErrorOf([&] { client().do_send<C::IGMP::Create>(std::make_tuple(port_)); }, &message),
              ErrorTypeNames("InvalidConfig"));
    EXPECT_EQ(message, "remote id " + port_.toString() + " is of kind Port, not IPv4");
    // MLD.Create on the IPv4 stack's id fails, because MLD needs an id of kind IPv6.
    EXPECT_EQ(ErrorOf([&] { client().do_send<C::MLD::Create>(std::make_tuple(stack)); }, &message),
              ErrorTypeNames("InvalidConfig"));
    EXPECT_EQ(message, "remote id " + stack.toString() + " is of kind IPv4, not IPv6");
    // After destroying and recreating IGMP, the count below still expects exactly one IGMP object,
    // so the destroy must have removed the first one.
    client().do_send<C::IGMP::Destroy>(std::make_tuple(igmp));
    client().do_send<C::IGMP::Create>(std::make_tuple(stack));

    auto counts = [this] {
        // Reads the object store through onLoop, because the layer-3 objects may only be touched
        // on the loop thread.
        return server().onLoop([this] {
            return std::vector<std::size_t>{state().objects.all<IPv4Stack>().size(),
                                            state().objects.all<DHCPv4Client>().size(),
                                            state().objects.all<IGMPObject>().size()};
        });
    };
    EXPECT_EQ(counts(), (std::vector<std::size_t>{1, 1, 1}));
    // Destroying the port must take the stack, the DHCPv4 client and the IGMP object with it,
    // leaving all three counts at zero.
    client().do_send<C::Port::Destroy>(std::make_tuple(port_));
    EXPECT_EQ(counts(), (std::vector<std::size_t>{0, 0, 0}));
}

// Each row holds a call, the error type names it must raise and the exact message text.
TEST_F(L3Commands, IPv4TextsAndValuesARealServerRefuses) {
    const RemoteId stack = client().do_send<C::IPv4::AddIPv4Protocol>(std::make_tuple(port_));
    struct Row {
        std::function<void()> call;
        L3Names names;
        std::string message;
    };
    auto setIP = [&](std::string text) {
        return [this, stack, text] { client().do_send<C::IPv4::SetIP>(std::make_tuple(stack, text)); };
    };
    // A request with arguments of the caller's choice.
    auto raw = [this](std::string name, RecursiveAttribute arguments) {
        // Builds the request by name from hand-made arguments, skipping do_send's typed tuple, so
        // the server receives argument types a typed call could not send.
        return [this, name, arguments] {
            std::future<std::string> reply = client().sendImpl(name, arguments);
            // Decodes the reply as void, so an error reply still surfaces to ErrorOf.
            client().deserialize_maybe_result<void>(client().awaitReply(reply));
        };
    };
    // Like the row for the out-of-range octet 300, this text is expected to come back unchanged as
    // the whole message.
    const std::string overlong = std::string(60, '0') + "1.2.3.4";  // parses, but is not read
    // The raw ResolveIP row sends the integer 2 where the typed call sends a bool, and
    // InvalidConfig names the value. The raw SetIP row sends INT32 instead of text, and the server
    // names the command, the argument position and both types.
    const std::vector<Row> rows = {
        {setIP("10.0.0.300"), ErrorTypeNames("BadIPAddress"), "10.0.0.300"},
        {setIP(overlong), ErrorTypeNames("BadIPAddress"), overlong},
        {setIP("224.0.0.1"), ErrorTypeNames("BadIPAddress"), "224.0.0.1 is not a unicast address"},
        {setIP("0.0.0.0"), ErrorTypeNames("BadIPAddress"), "0.0.0.0 is not a unicast address"},
        {[&] { client().do_send<C::IPv4::SetNetmask>(std::make_tuple(stack, std::string("255.0.255.0"))); },
         ErrorTypeNames("ConfigError"), "255.0.255.0 is not a netmask"},
        {[&] { client().do_send<C::IPv4::ResolveIP>(std::make_tuple(stack, std::string("10.0.0.1"), true)); },
         ErrorTypeNames("AddressResolutionFailed"), "10.0.0.1: the port has no address"},
        {[&] { client().do_send<C::IPv4::SendGratuitousARPReply>(std::make_tuple(stack)); },
         ErrorTypeNames("IncompleteConfig"), "the port has no IPv4 address"},
        {raw("IPv4.ResolveIP", wire::List({wire::Id(stack), wire::Text("10.0.0.1"), wire::Int32(2)})),
         ErrorTypeNames("InvalidConfig"), "2"},
        {raw("IPv4.SetIP", wire::List({wire::Id(stack), wire::Int32(7)})), ErrorTypeNames("TechnicalError"),
         "IPv4.SetIP: argument 2: expected STRING[1], got INT32[1]"},
    };
    // The row index is streamed into each expectation so that a failure names its row.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string message;
        EXPECT_EQ(ErrorOf(rows[i].call, &message), rows[i].names) << i;
        EXPECT_EQ(message, rows[i].message) << i;
    }
}

TEST_F(L3Commands, IPv6ManualAddressesAndPrefixRange) {
    const RemoteId stack = client().do_send<C::IPv6::AddIPv6Protocol>(std::make_tuple(port_));
    std::string message;
    // -1 and 129 lie just outside the 0 to 128 bits of an IPv6 prefix, and the message is the bare
    // number.
    for (int bad : {-1, 129}) {
        EXPECT_EQ(ErrorOf([&] { client().do_send<C::IPv6::AddManualIP>(std::make_tuple(stack, std::string("fe80::1"), bad)); },
                          &message),
                  ErrorTypeNames("InvalidConfig"));
        EXPECT_EQ(message, std::to_string(bad));
    }
    // The unspecified address "::" and the multicast "ff02::1" are refused as non-unicast.
    for (const char* bad : {"::", "ff02::1"}) {
        EXPECT_EQ(ErrorOf([&] { client().do_send<C::IPv6::AddManualIP>(std::make_tuple(stack, std::string(bad), 64)); },
                          &message),
                  ErrorTypeNames("BadIPAddress"));
        EXPECT_EQ(message, std::string(bad) + " is not a unicast address");
    }
    client().do_send<C::IPv6::AddManualIP>(std::make_tuple(stack, std::string("2001:db8::1"), 64));
    // The second add is the same address in other text, so it replaces the prefix length instead
    // of adding an entry. GetManualIPs then returns one entry with /48, written in full lowercase
    // zero-padded groups.
    client().do_send<C::IPv6::AddManualIP>(std::make_tuple(stack, std::string("2001:DB8:0::1"), 48));  // the same address
    EXPECT_EQ(client().do_send<C::IPv6::GetManualIPs>(std::make_tuple(stack)),
              std::vector<std::string>{"2001:0db8:0000:0000:0000:0000:0000:0001/48"});
    // Without a MAC address the interface id comes from six zero bytes.
    EXPECT_EQ(client().do_send<C::IPv6::GetLinkLocalIP>(std::make_tuple(stack)),
              "fe80:0000:0000:0000:0200:00ff:fe00:0000");
    // With no gateway set, the reply is empty text rather than an error.
    EXPECT_EQ(client().do_send<C::IPv6::GetGateway>(std::make_tuple(stack)), "");
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
