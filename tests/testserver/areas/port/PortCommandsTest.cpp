// The simulated server's port, Ethernet and VLAN commands, driven by the
// library's RPC client: what they keep and the errors a real server gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "areas/port/PortClientFixture.h"
#include "areas/port/PortObjects.h"
#include "communication/PortCommands.h"
#include "rpc/Client.h"
#include "rpc/Exception.h"

namespace kestrix {
namespace testserver {
namespace {

namespace Port = Orvanta::Communication::Port;
namespace VLAN = Orvanta::Communication::VLAN;
using Orvanta::RPC::RemoteId;

using PortCommands = PortClientFixture;

using Names = std::vector<std::string>;

// Times are plain numbers given to the port: a repeated start at 120 keeps the first start at 100,
// the stop at 170 adds 70, and 10 more after restarting at 1000 gives 80.
TEST(PortObject, RunningTimeAccumulatesOnlyWhileStarted) {
    testserver::Port port;
    port.start(100);
    EXPECT_EQ(port.runningTime(150), 50);
    port.start(120);  // already running
    EXPECT_EQ(port.runningTime(150), 50);
    port.stop(170);
    EXPECT_EQ(port.runningTime(500), 70);
    port.start(1000);
    EXPECT_EQ(port.runningTime(1010), 80);
}

TEST_F(PortCommands, CreateKeepsTheOwnerAndDestroyForgetsThePort) {
    // Server state is read on the loop thread through onLoop.
    EXPECT_EQ(server().onLoop([this] { return server().server().state().objects.get<testserver::Port>(port_)->owner; }),
              "tester@host");
    std::string message;
    // An unknown interface yields the error's type chain, most general first, and the store's
    // message.
    EXPECT_EQ(ErrorOf([&] { client().do_send<Port::Create>(std::make_tuple(RemoteId(999), std::string("a@h"))); },
                      &message),
              (Names{"DomainError", "ConfigError", "InvalidConfig"}));
    EXPECT_EQ(message, "no object with remote id 999");
    // A port id is not an interface id.
    EXPECT_FALSE(ErrorOf([&] { client().do_send<Port::Create>(std::make_tuple(port_, std::string("a@h"))); }).empty());

    client().do_send<Port::Destroy>(std::make_tuple(port_));
    // After Destroy the id no longer resolves, so any use of it fails.
    EXPECT_FALSE(ErrorOf([&] { client().do_send<Port::GetMDL>(std::make_tuple(port_)); }).empty());
}

TEST_F(PortCommands, MacMustBeAUnicastAddress) {
    struct Case {
        const char* mac;
        bool accepted;
    };
    // Cases cover each separator style, multicast and broadcast first octets, a short address and
    // a non-hex digit.
    for (const Case& c : std::vector<Case>{{"00:11:22:33:44:55", true},
                                           {"0a1b.2c3d.4e5f", true},
                                           {"02-00-00-00-00-01", true},
                                           {"01:00:5e:00:00:01", false},
                                           {"ff:ff:ff:ff:ff:ff", false},
                                           {"00:11:22:33:44", false},
                                           {"00:11:22:33:44:gg", false}}) {
        const Names error = ErrorOf([&] { client().do_send<Port::SetMAC>(std::make_tuple(port_, std::string(c.mac))); });
        EXPECT_EQ(error.empty(), c.accepted) << c.mac;
        if (!c.accepted) {
            // Malformed and group addresses alike give the same BadMACAddress chain.
            EXPECT_EQ(error, (Names{"DomainError", "ConfigError", "BadMACAddress"})) << c.mac;
        }
    }
}

TEST_F(PortCommands, MdlRangeAndDefaults) {
    // A fresh port starts at the default MDL.
    EXPECT_EQ(client().do_send<Port::GetMDL>(std::make_tuple(port_)), 1514);
    const int maximum = client().do_send<Port::GetMaximumMDL>(std::make_tuple(port_));
    client().do_send<Port::SetMDL>(std::make_tuple(port_, maximum));
    EXPECT_EQ(client().do_send<Port::GetMDL>(std::make_tuple(port_)), maximum);
    // One above the maximum, one below the minimum of 64, and a negative value; each message is
    // the value in decimal.
    for (int bad : {maximum + 1, 63, -1}) {
        std::string message;
        EXPECT_EQ(ErrorOf([&] { client().do_send<Port::SetMDL>(std::make_tuple(port_, bad)); }, &message).back(),
                  "InvalidConfig");
        EXPECT_EQ(message, std::to_string(bad));
    }
    // The refused sets left the earlier maximum in place.
    EXPECT_EQ(client().do_send<Port::GetMDL>(std::make_tuple(port_)), maximum);
}

TEST_F(PortCommands, VlanStackChecksIndexesValuesAndItsLimit) {
    // No tag yet: the single-tag commands have nothing to address.
    EXPECT_EQ(ErrorOf([&] { client().do_send<VLAN::GetId>(std::make_tuple(port_)); }).back(), "IncompleteConfig");
    // Fills the stack to its limit of four, checking the count after each add.
    for (int i = 1; i <= 4; ++i) {
        client().do_send<VLAN::AddVLANTag>(std::make_tuple(port_));
        EXPECT_EQ(client().do_send<VLAN::GetCount>(std::make_tuple(port_)), i);
    }
    EXPECT_EQ(ErrorOf([&] { client().do_send<VLAN::AddVLANTag>(std::make_tuple(port_)); }).back(),
              "MaxVLANCountExceeded");
    // C-TAG on the innermost (last added) tag, S-TAG below it.
    EXPECT_EQ(client().do_send<VLAN::GetProtocolIdByIndex>(std::make_tuple(port_, 3)), 0x8100);
    EXPECT_EQ(client().do_send<VLAN::GetProtocolIdByIndex>(std::make_tuple(port_, 0)), 0x88a8);

    struct Case {
        const char* what;
        std::function<void()> call;
    };
    // Each value is one past its field's range, or an index outside 0 to 3; all come back as
    // InvalidConfig.
    const std::vector<Case> refused = {
        {"id 4096", [&] { client().do_send<VLAN::SetIdByIndex>(std::make_tuple(port_, 0, 4096)); }},
        {"id -1", [&] { client().do_send<VLAN::SetId>(std::make_tuple(port_, -1)); }},
        {"priority 8", [&] { client().do_send<VLAN::SetPriorityByIndex>(std::make_tuple(port_, 1, 8)); }},
        {"tpid 65536", [&] { client().do_send<VLAN::SetProtocolIdByIndex>(std::make_tuple(port_, 1, 65536)); }},
        {"index 4", [&] { client().do_send<VLAN::GetIdByIndex>(std::make_tuple(port_, 4)); }},
        {"index -1", [&] { client().do_send<VLAN::GetIdByIndex>(std::make_tuple(port_, -1)); }},
    };
    for (const Case& c : refused) EXPECT_EQ(ErrorOf(c.call).back(), "InvalidConfig") << c.what;

    client().do_send<VLAN::SetIdByIndex>(std::make_tuple(port_, 1, 4095));
    client().do_send<VLAN::SetDropEligibleByIndex>(std::make_tuple(port_, 1, true));
    EXPECT_EQ(client().do_send<VLAN::GetIdByIndex>(std::make_tuple(port_, 1)), 4095);
    EXPECT_TRUE(client().do_send<VLAN::GetDropEligibleByIndex>(std::make_tuple(port_, 1)));
    // Setting index 1 left its neighbour at the default id 0.
    EXPECT_EQ(client().do_send<VLAN::GetIdByIndex>(std::make_tuple(port_, 2)), 0);
    // The single-tag commands address the top of the stack.
    client().do_send<VLAN::SetPriority>(std::make_tuple(port_, 6));
    // After four adds the top is index 3, so SetPriority wrote that tag.
    EXPECT_EQ(client().do_send<VLAN::GetPriorityByIndex>(std::make_tuple(port_, 3)), 6);
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
