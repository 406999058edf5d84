// The simulated server's server and interface commands, driven by the
// library's RPC client and by raw sockets: the command list, the identity
// texts, the inventory, users, starting and stopping ports, and the errors
// a real server gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "areas/port/PortObjects.h"
#include "core/ServerState.h"
#include "core/TestServerFixture.h"
#include "core/WireCallSupport.h"

namespace kestrix {
namespace testserver {
namespace {

// Adds a port owned by `owner` on interface `interface`; returns its id.
RemoteId AddPort(InProcessServer& server, long long interface, const std::string& owner) {
    // The object store is reached only inside onLoop, so the port is built and added on the
    // server's loop thread, and the id handed back is the one the store assigns.
    return server.onLoop([&] {
        auto port = std::make_shared<Port>();
        port->interface = RemoteId(interface);
        port->owner = owner;
        return server.server().state().objects.add(port);
    });
}

// get<Port> looks the id up as a Port on the loop thread, so a test can read the running flag
// while the client talks to the same server.
bool PortRunning(InProcessServer& server, const RemoteId& id) {
    return server.onLoop([&] { return server.server().state().objects.get<Port>(id)->running(); });
}

class TestServerCommands : public TestServerFixture {};

// The order counts: vectors compare element by element, so the reply must list the registered
// names in the same order.
TEST_F(TestServerCommands, CommandListNamesEveryTrafficCommandAndIsJournaled) {
    auto client = Connect(server());
    const std::vector<std::string> registered = server().onLoop([this] { return server().server().commandNames(); });
    EXPECT_EQ(client->do_send<RPC::Detail::GetCommands>({}), registered);
    // Each name the server offers must also be known to the client library, and a missing one is
    // reported by its name.
    for (const std::string& name : registered) EXPECT_TRUE(client->hasCommandImpl(name)) << name;

    const std::vector<Json> journal = server().journal();
    // The assertion guards the indexing below: after these calls the journal holds exactly two
    // requests, the first being GetCommands with an empty argument LIST.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0]["command"].asString(), "RPC.Server.GetCommands");
    EXPECT_EQ(journal[0]["args"].dump(), R"({"LIST": []})");
    EXPECT_GT(journal[1]["id"].asInt(), journal[0]["id"].asInt()) << "message ids of one client grow";
}

// The first case is the default scenario. The second shows GetType joining type and series with a
// space ("T" and "S x" give "T S x"). The third shows type_text replacing that joined text.
TEST_F(TestServerCommands, IdentityQueriesAnswerTheScenarioTexts) {
    struct Case {
        const char* scenario;
        std::map<std::string, std::string> answers;
    };
    const Case cases[] = {
        {"{}",
         {{"Server.GetVersion", "2.24.0"},
          {"Server.GetServiceType", "KestrixServer"},
          {"Server.GetSeries", "Simulated"},
          {"Server.GetType", "KestrixServer Simulated"},
          {"Server.GetMachineId", "simulated-machine-1"},
          {"Server.GetServiceID", "simulated-service-1"}}},
        {R"({"identity": {"version": "7.1", "type": "T", "series": "S x", "machine_id": "m", "service_id": "s"}})",
         {{"Server.GetVersion", "7.1"},
          {"Server.GetServiceType", "T"},
          {"Server.GetSeries", "S x"},
          {"Server.GetType", "T S x"},
          {"Server.GetMachineId", "m"},
          {"Server.GetServiceID", "s"}}},
        {R"({"identity": {"type_text": "OnlyOneWord"}})", {{"Server.GetType", "OnlyOneWord"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        // start replaces the running server with one built from this scenario, so the server()
        // used for the journal below is that new one.
        auto client = Connect(start(c.scenario));
        for (const auto& expected : c.answers) {
            const Answer answer = Call(*client, expected.first);
            // 100 is the code of a successful reply; the error tests below expect 101.
            ASSERT_EQ(answer.code, 100) << expected.first;
            EXPECT_EQ(RPC::Extract<std::string>(answer.payload), expected.second) << expected.first;
            // Even argument-free queries are journaled with an empty LIST as their arguments.
            EXPECT_EQ(server().journal(expected.first).back()["args"].dump(), R"({"LIST": []})");
        }
    }
}

// By default the server has id 1, a trunk with four logical interfaces and a non-trunk with one.
TEST_F(TestServerCommands, DefaultInventoryIsATrunkOfFourAndOneNonTrunk) {
    auto client = Connect(server());
    const auto descriptors = client->do_send<cmd::GetInterfaces>({});
    ASSERT_EQ(descriptors.size(), 2u);

    const PhysicalInterfaceDescriptor& trunk = descriptors[0];
    EXPECT_EQ(trunk.getServerId(), RemoteId(1LL));
    EXPECT_EQ(trunk.getInterfaceType(), "trunk");
    EXPECT_EQ(trunk.getLinkStatus(), "Online");
    EXPECT_EQ(trunk.getMACAddress(), "02:00:00:00:00:01");
    EXPECT_EQ(trunk.getVendorName(), "Simulated");
    EXPECT_EQ(trunk.getProductName(), "Loopback Ethernet");
    EXPECT_EQ(trunk.getInterfaceIds().size(), 4u);
    const PhysicalInterfaceDescriptor& nontrunk = descriptors[1];
    EXPECT_EQ(nontrunk.getInterfaceType(), "nontrunk");
    EXPECT_EQ(nontrunk.getMACAddress(), "02:00:00:00:00:02");
    ASSERT_EQ(nontrunk.getInterfaceIds().size(), 1u);

    // The set collects the server id, both physical ids and the five logical ids: 1 + 2 + 5 = 8,
    // which only holds if no id repeats.
    std::set<RemoteId> ids = {trunk.getServerId(), trunk.getPhysicalInterfaceId(), nontrunk.getPhysicalInterfaceId()};
    for (const auto* d : {&trunk, &nontrunk}) {
        for (const RemoteId& id : d->getInterfaceIds()) {
            ids.insert(id);
            EXPECT_EQ(client->do_send<cmd::GetSwitchId>(std::make_tuple(id)), 1);
            EXPECT_EQ(client->do_send<cmd::GetSpeed>(std::make_tuple(id)), 1000000000);
        }
    }
    EXPECT_EQ(ids.size(), 8u) << "remote ids must be distinct";
}

// The first entry fixes every field. The second leaves its ids to the server and keeps "Trunk" as
// written. The third has no logical interfaces.
TEST_F(TestServerCommands, InventoryComesFromTheScenario) {
    start(R"({"server_id": 77, "inventory": [
        {"type": "usb", "link_status": "Unplugged", "mac": "aa:bb", "vendor": "V", "product": "P", "id": 5,
         "interfaces": [40], "speed": 480000000, "switch_id": 3},
        {"type": "Trunk", "interfaces": 2, "switch_id": 2147483648},
        {"type": "trunk", "interfaces": 0}]})");
    auto client = Connect(server());
    const auto descriptors = client->do_send<cmd::GetInterfaces>({});
    ASSERT_EQ(descriptors.size(), 3u);

    PhysicalInterfaceDescriptor usb;
    usb.setServerId(77LL);
    usb.setPhysicalInterfaceId(5LL);
    usb.setInterfaceIds({40LL});
    usb.setInterfaceType("usb");
    usb.setLinkStatus("Unplugged");
    usb.setMACAddress("aa:bb");
    usb.setVendorName("V");
    usb.setProductName("P");
    // The whole descriptor is compared, so every field the scenario did not set must equal a
    // default-built descriptor's.
    EXPECT_EQ(descriptors[0], usb);
    // Ids not given are the lowest free ones, physical interface first.
    EXPECT_EQ(descriptors[1].getPhysicalInterfaceId(), RemoteId(1LL));
    // With 5, 40 and the server's 77 taken, the free ids 1, 2 and 3 go to the second entry: 1 to
    // the physical interface, then 2 and 3 to the logical ones.
    EXPECT_EQ(descriptors[1].getInterfaceIds(), (std::vector<RemoteId>{2LL, 3LL}));
    EXPECT_EQ(descriptors[1].getInterfaceType(), "Trunk");
    // A MAC the scenario leaves out follows the entry's position, here the second.
    EXPECT_EQ(descriptors[1].getMACAddress(), "02:00:00:00:00:02");
    EXPECT_TRUE(descriptors[2].getInterfaceIds().empty());

    EXPECT_EQ(client->do_send<cmd::GetSpeed>(std::make_tuple(RemoteId(40LL))), 480000000);
    EXPECT_EQ(client->do_send<cmd::GetSwitchId>(std::make_tuple(RemoteId(40LL))), 3);
    // Interface 3 is the second entry's second logical interface, and its switch id 2147483648 is
    // one above the INT32 maximum, so it must come back whole as a 64-bit value.
    EXPECT_EQ(client->do_send<cmd::GetSwitchId>(std::make_tuple(RemoteId(3LL))), 2147483648LL);

    // An empty inventory is an empty LIST.
    start(R"({"inventory": []})");
    // The raw payload is checked here because an empty inventory must be an empty LIST, not a LIST
    // holding empty nodes.
    EXPECT_EQ(Call(*Connect(server()), "Server.GetInterfaces").payload, L());
}

TEST_F(TestServerCommands, UsersComeFromTheScenarioAndFromPortOwners) {
    // Without users: no keys (the empty id list) and no name lists.
    {
        auto client = Connect(server());
        const Answer empty = Call(*client, "Server.GetUsers");
        ASSERT_EQ(empty.code, 100);
        // The reply is LIST[ids, name lists]; with no users the id list is an empty INT32 node,
        // next to an empty LIST.
        EXPECT_EQ(empty.payload, L({I32({}), L()}));
    }

    start(R"({"inventory": [{"type": "trunk", "interfaces": 3,
                             "users": [["alice@a"], [], ["bob@b", "carol@c"]]}]})");
    // Server 1, physical interface 2, logical interfaces 3, 4 and 5.
    AddPort(server(), 4, "dave@d");
    // Ports are added out of id order. An owner already listed for the interface ("alice@a" on 3)
    // is not repeated, and new owners come after the scenario's users, as "erin@e" after "bob@b"
    // and "carol@c" on 5.
    AddPort(server(), 3, "alice@a");
    AddPort(server(), 5, "erin@e");
    auto client = Connect(server());
    const std::map<RemoteId, std::vector<std::string>> expected = {
        {3LL, {"alice@a"}}, {4LL, {"dave@d"}}, {5LL, {"bob@b", "carol@c", "erin@e"}}};
    EXPECT_EQ(client->do_send<cmd::GetUsers>({}), expected);
    const Answer raw = Call(*client, "Server.GetUsers");
    // The raw reply lists the keys as INT64 in ascending order, whatever order the ports were
    // added in.
    EXPECT_EQ(raw.payload.checkedElements<RecursiveAttribute>().at(0), I64({3, 4, 5}));
}

TEST_F(TestServerCommands, StartAndStopPortsChangeOnlyTheNamedPorts) {
    const RemoteId first = AddPort(server(), 2, "a@h");
    const RemoteId second = AddPort(server(), 2, "a@h");
    auto client = Connect(server());

    // A repeated id is accepted and starts the port once, while the other port stays stopped.
    client->do_send<cmd::StartPorts>(std::make_tuple(std::vector<RemoteId>{first, first}));
    EXPECT_TRUE(PortRunning(server(), first));
    EXPECT_FALSE(PortRunning(server(), second));

    // One bad id refuses the whole request.
    for (const RemoteId& bad : {RemoteId(424242LL), RemoteId(2LL)}) {
        const Answer refused = Call(*client, "Server.StartPorts", L({RPC::Pack(std::vector<RemoteId>{second, bad})}));
        EXPECT_EQ(refused.code, 101);
        EXPECT_EQ(refused.errorNames(), Names("InvalidConfig"));
        EXPECT_FALSE(PortRunning(server(), second));
    }

    client->do_send<cmd::StopPorts>(std::make_tuple(std::vector<RemoteId>{first}));
    EXPECT_FALSE(PortRunning(server(), first));
    // The empty list travels as an empty INT32 node and is accepted.
    client->do_send<cmd::StartPorts>(std::make_tuple(std::vector<RemoteId>{}));
    // The journal shows how an empty id list is encoded: as an INT32 node with no elements inside
    // the argument LIST.
    EXPECT_EQ(server().journal("Server.StartPorts").back()["args"].dump(), R"({"LIST": [{"INT32": []}]})");
    EXPECT_EQ(Call(*client, "Server.StopPorts", L({I32({})})).payload, L());
}


TEST_F(TestServerCommands, TimestampIsTheServerClock) {
    auto client = Connect(server());
    // Both bounds come from ServerState::Now on the test thread, so the reply must fall between
    // two readings of the same clock.
    const long long before = ServerState::Now();
    const long long stamp = client->do_send<cmd::GetCurrentTimestamp>({});
    const long long after = ServerState::Now();
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);
}

TEST_F(TestServerCommands, BadRequestsAreAnsweredWithServerErrors) {
    struct Case {
        const char* command;
        RecursiveAttribute args;
        const char* error;
        std::string message;
    };
    // The cases cover a wrong argument count, a non-LIST argument node, a malformed remote id, an
    // id of no object, an id of the wrong kind, and an id list sent as a LIST rather than INT64 or
    // STRING.
    const Case cases[] = {
        {"Server.GetVersion", L({I32({1})}), "TechnicalError",
         "Server.GetVersion: expected a LIST of 0 arguments, got LIST[1]"},
        {"RPC.Server.GetCommands", I32({}), "TechnicalError",
         "RPC.Server.GetCommands: expected a LIST of 0 arguments, got INT32[0]"},
        {"Interface.GetSpeed", L(), "TechnicalError",
         "Interface.GetSpeed: expected a LIST of 1 arguments, got LIST[0]"},
        {"Interface.GetSpeed", L({I64({2, 3})}), "TechnicalError",
         "Interface.GetSpeed: argument 1: expected a remote id (INT64[1] or STRING[1]), got INT64[2]"},
        {"Interface.GetSwitchId", L({S({"x"})}), "InvalidConfig", "no object with remote id x"},
        {"Interface.GetSwitchId", L({I64({1})}), "InvalidConfig", "remote id 1 is of kind Server, not Interface"},
        {"Server.StartPorts", L({L({I64({1})})}), "TechnicalError",
         "Server.StartPorts: argument 1: expected a remote-id list (INT64 or STRING), got LIST[1]"},
        {"Server.StopPorts", L({I64({424242})}), "InvalidConfig", "no object with remote id 424242"},
        {"Server.StartPorts", L({I64({2})}), "InvalidConfig", "remote id 2 is of kind PhysicalInterface, not Port"},
        {"Server.GetUsers", L({L()}), "TechnicalError", "Server.GetUsers: expected a LIST of 0 arguments, got LIST[1]"},
    };
    // A raw frame client sends arguments as given, with no client-side checks, so malformed shapes
    // reach the server.
    RawFrameClient raw(server().port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Answer answer = Call(raw, c.command, c.args);
        ASSERT_EQ(answer.code, 101);
        EXPECT_EQ(answer.errorNames(), Names(c.error));
        EXPECT_EQ(answer.errorMessage(), c.message);
    }

    // An unknown command gets its own error name, with the command itself as the message.
    const Answer unknown = Call(raw, "Port.Nonexistent");
    ASSERT_EQ(unknown.code, 101);
    EXPECT_EQ(unknown.errorNames(), std::vector<std::string>{"UnknownCommand"});
    EXPECT_EQ(unknown.errorMessage(), "Port.Nonexistent");

    // Through the client the same reply is the remote error.
    auto client = Connect(server());
    try {
        client->do_send<cmd::GetSpeed>(std::make_tuple(RemoteId("x")));
        // This is reached only if do_send returns instead of throwing the remote error.
        ADD_FAILURE() << "no error";
    } catch (const RPC::Exception& e) {
        EXPECT_EQ(e.getTypeNames(), Names("InvalidConfig"));
        EXPECT_EQ(e.getMessage(), "no object with remote id x");
    }
}

TEST_F(TestServerCommands, RendezvousRoleSharesOnlyTheCommandListAndTheEndpointTrafficFamilies) {
    start("{}", Role::Rendezvous);
    auto client = Connect(server());
    const std::vector<std::string> offered = client->do_send<RPC::Detail::GetCommands>({});
    // std::set_intersection needs both ranges sorted, so this comparison relies on both command
    // lists coming back in sorted order.
    const std::vector<std::string> traffic = TestServer(Options()).commandNames();
    std::vector<std::string> shared;
    std::set_intersection(offered.begin(), offered.end(), traffic.begin(), traffic.end(), std::back_inserter(shared));
    // An endpoint's traffic objects speak the command families of a port's.
    std::set<std::string> families;
    // A family is the name up to its last dot, so "HTTP.Client.X" belongs to "HTTP.Client".
    for (const std::string& name : shared) families.insert(name.substr(0, name.rfind('.')));
    EXPECT_EQ(families, (std::set<std::string>{"Frame", "HTTP.Client", "HTTP.SessionInfo", "Latency.Basic",
                                               "Latency.Tracker", "RPC.Server", "Stream", "Trigger"}));
    RawFrameClient raw(server().port());
    // Server commands are not offered in the Rendezvous role, so they fail as unknown.
    EXPECT_EQ(Call(raw, "Server.GetVersion").errorNames(), std::vector<std::string>{"UnknownCommand"});
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
