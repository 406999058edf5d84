// The simulated server, driven by the library's RPC client and by raw
// sockets: the command list, the server and interface commands' answers
// and errors, the scenario, the journal, and its behaviour towards broken
// clients.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "areas/port/PortObjects.h"
#include "communication/ServerTypes.h"
#include "core/Errors.h"
#include "core/ServerState.h"
#include "core/TestServerFixture.h"
#include "rpc/Client.h"
#include "rpc/Serialize.h"
#include "tests/rpc/RawFrameClient.h"

namespace RPC = Orvanta::RPC;
namespace Communication = Orvanta::Communication;
using Communication::Server::PhysicalInterfaceDescriptor;
using RPC::RecursiveAttribute;
using RPC::RemoteId;
using RPC::Testing::RawFrameClient;

// Typed commands of the wire names under test, for the client's own
// argument packing and reply decoding.
namespace cmd {
using Communication::Command;
struct GetInterfaces : Command<std::vector<PhysicalInterfaceDescriptor>()> {
    static constexpr const char* kName = "Server.GetInterfaces";
};
struct StartPorts : Command<void(std::vector<RemoteId>)> {
    static constexpr const char* kName = "Server.StartPorts";
};
struct StopPorts : Command<void(std::vector<RemoteId>)> {
    static constexpr const char* kName = "Server.StopPorts";
};
struct GetCurrentTimestamp : Command<long long()> {
    static constexpr const char* kName = "Server.GetCurrentTimestamp";
};
struct GetUsers : Command<std::map<RemoteId, std::vector<std::string>>()> {
    static constexpr const char* kName = "Server.GetUsers";
};
struct GetSwitchId : Command<long long(RemoteId)> {
    static constexpr const char* kName = "Interface.GetSwitchId";
};
struct GetSpeed : Command<long long(RemoteId)> {
    static constexpr const char* kName = "Interface.GetSpeed";
};
}  // namespace cmd

namespace Orvanta {
namespace Communication {
#define TEST_COMMAND_NAME(Type) \
    template <>                 \
    struct CommandName<Type> {  \
        static std::string make() { return Type::kName; } \
    }
TEST_COMMAND_NAME(cmd::GetInterfaces);
TEST_COMMAND_NAME(cmd::StartPorts);
TEST_COMMAND_NAME(cmd::StopPorts);
TEST_COMMAND_NAME(cmd::GetCurrentTimestamp);
TEST_COMMAND_NAME(cmd::GetUsers);
TEST_COMMAND_NAME(cmd::GetSwitchId);
TEST_COMMAND_NAME(cmd::GetSpeed);
#undef TEST_COMMAND_NAME
}  // namespace Communication
}  // namespace Orvanta

namespace Orvanta {
namespace RPC {
// Trees in failure messages, in the journal's form.
void PrintTo(const RecursiveAttribute& tree, std::ostream* os) { *os << kestrix::testserver::TreeToJson(tree).dump(); }
}  // namespace RPC
}  // namespace Orvanta

namespace kestrix {
namespace testserver {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kTrafficCommands = {
    "HTTP.Client.Create",        "HTTP.Client.CreatePageRequestSchedule", "HTTP.Client.Destroy",
    "HTTP.Server.Create",        "HTTP.Server.Destroy",
    "Interface.GetSpeed",        "Interface.GetSwitchId", "PPPoE.Client.Create",
    "Port.CapabilitiesGet",      "Port.Create",
    "Port.Destroy",              "Port.GetCounters",      "Port.GetCounters/Batch", "Port.GetHistoryCounters",
    "Port.GetHistoryCounters/Batch", "Port.GetIntervalCount", "Port.GetIntervalDuration",
    "Port.GetMDL",               "Port.GetMaximumMDL",    "Port.ResetCounters",     "Port.SetIntervalCount",
    "Port.SetIntervalDuration",  "Port.SetMAC",
    "Port.SetMDL",               "Port.Start",            "Port.Stop",              "RPC.Server.GetCommands",
    "Schedule.Destroy",          "Schedule.Prepare",      "Schedule.SetInitialTimeToWait", "Schedule.Start",
    "Schedule.Stop",             "ScheduleGroup.Prepare", "ScheduleGroup.Start",    "ScheduleGroup.Stop",
    "Server.GetCurrentTimestamp", "Server.GetInterfaces", "Server.GetMachineId",    "Server.GetSeries",
    "Server.GetServiceID",       "Server.GetServiceType", "Server.GetType",         "Server.GetUsers",
    "Server.GetVersion",         "Server.StartPorts",     "Server.StopPorts",       "VLAN.AddVLANTag",
    "VLAN.GetCount",             "VLAN.GetDropEligible",  "VLAN.GetDropEligibleByIndex", "VLAN.GetId",
    "VLAN.GetIdByIndex",         "VLAN.GetPriority",      "VLAN.GetPriorityByIndex", "VLAN.GetProtocolIdByIndex",
    "VLAN.SetDropEligible",      "VLAN.SetDropEligibleByIndex", "VLAN.SetId",       "VLAN.SetIdByIndex",
    "VLAN.SetPriority",          "VLAN.SetPriorityByIndex", "VLAN.SetProtocolIdByIndex",
};

RecursiveAttribute L(std::vector<RecursiveAttribute> items = {}) { return RecursiveAttribute(std::move(items)); }
RecursiveAttribute S(std::vector<std::string> v) { return RecursiveAttribute(std::move(v)); }
RecursiveAttribute I32(std::vector<int> v) { return RecursiveAttribute(std::move(v)); }
RecursiveAttribute I64(std::vector<long long> v) { return RecursiveAttribute(std::move(v)); }
RecursiveAttribute D(std::vector<double> v) { return RecursiveAttribute(std::move(v)); }

std::vector<std::string> Names(const char* shortName) { return ErrorTypeNames(shortName); }

// A decoded reply.
struct Answer {
    int code = 0;
    RecursiveAttribute payload;

    std::vector<std::string> errorNames() const {
        return RPC::Extract<std::vector<std::string>>(payload.checkedElements<RecursiveAttribute>().at(0));
    }
    std::string errorMessage() const {
        return RPC::Extract<std::string>(payload.checkedElements<RecursiveAttribute>().at(1));
    }
};

Answer ReadAnswer(RawFrameClient& raw, uint32_t* id = nullptr) {
    RPC::Testing::Frame frame;
    if (raw.readFrame(frame) != RawFrameClient::Status::Ok) throw std::runtime_error("no reply frame");
    if (id != nullptr) *id = frame.id;
    const RPC::Testing::Reply reply = RPC::Testing::DecodeReply(frame.body);
    return Answer{reply.code, reply.payload};
}

Answer Call(RawFrameClient& raw, const std::string& name, const RecursiveAttribute& args = L()) {
    const uint32_t sent = raw.sendRequest(name, args);
    uint32_t received = 0;
    Answer answer = ReadAnswer(raw, &received);
    EXPECT_EQ(received, sent) << name;
    return answer;
}

Answer Call(const RPC::Client& client, const std::string& name, const RecursiveAttribute& args = L()) {
    std::future<std::string> raw = client.sendImpl(name, args);
    if (raw.wait_for(10s) != std::future_status::ready) throw std::runtime_error("no reply to " + name);
    auto reply = RPC::SplitReply(raw.get());
    return Answer{static_cast<int>(reply.first), reply.second};
}

std::unique_ptr<RPC::Client> Connect(const InProcessServer& server) {
    return std::make_unique<RPC::Client>(server.host(), server.port(), 10);
}

// Adds a port owned by `owner` on interface `interface`; returns its id.
RemoteId AddPort(InProcessServer& server, long long interface, const std::string& owner) {
    return server.onLoop([&] {
        auto port = std::make_shared<Port>();
        port->interface = RemoteId(interface);
        port->owner = owner;
        return server.server().state().objects.add(port);
    });
}

bool PortRunning(InProcessServer& server, const RemoteId& id) {
    return server.onLoop([&] { return server.server().state().objects.get<Port>(id)->running(); });
}

std::string TempPath(const std::string& name) {
    static int counter = 0;
    return ::testing::TempDir() + "testserver-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) +
           "-" + name;
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// ---- commands -----------------------------------------------------------------------

class TestServerCommands : public TestServerFixture {};

TEST_F(TestServerCommands, CommandListNamesEveryTrafficCommandAndIsJournaled) {
    auto client = Connect(server());
    EXPECT_EQ(client->do_send<RPC::Detail::GetCommands>({}), kTrafficCommands);
    for (const std::string& name : kTrafficCommands) EXPECT_TRUE(client->hasCommandImpl(name)) << name;

    const std::vector<Json> journal = server().journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0]["command"].asString(), "RPC.Server.GetCommands");
    EXPECT_EQ(journal[0]["args"].dump(), R"({"LIST": []})");
    EXPECT_GT(journal[1]["id"].asInt(), journal[0]["id"].asInt()) << "message ids of one client grow";
}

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
        auto client = Connect(start(c.scenario));
        for (const auto& expected : c.answers) {
            const Answer answer = Call(*client, expected.first);
            ASSERT_EQ(answer.code, 100) << expected.first;
            EXPECT_EQ(RPC::Extract<std::string>(answer.payload), expected.second) << expected.first;
            EXPECT_EQ(server().journal(expected.first).back()["args"].dump(), R"({"LIST": []})");
        }
    }
}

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
    EXPECT_EQ(descriptors[0], usb);
    // Ids not given are the lowest free ones, physical interface first.
    EXPECT_EQ(descriptors[1].getPhysicalInterfaceId(), RemoteId(1LL));
    EXPECT_EQ(descriptors[1].getInterfaceIds(), (std::vector<RemoteId>{2LL, 3LL}));
    EXPECT_EQ(descriptors[1].getInterfaceType(), "Trunk");
    EXPECT_EQ(descriptors[1].getMACAddress(), "02:00:00:00:00:02");
    EXPECT_TRUE(descriptors[2].getInterfaceIds().empty());

    EXPECT_EQ(client->do_send<cmd::GetSpeed>(std::make_tuple(RemoteId(40LL))), 480000000);
    EXPECT_EQ(client->do_send<cmd::GetSwitchId>(std::make_tuple(RemoteId(40LL))), 3);
    EXPECT_EQ(client->do_send<cmd::GetSwitchId>(std::make_tuple(RemoteId(3LL))), 2147483648LL);

    // An empty inventory is an empty LIST.
    start(R"({"inventory": []})");
    EXPECT_EQ(Call(*Connect(server()), "Server.GetInterfaces").payload, L());
}

TEST_F(TestServerCommands, UsersComeFromTheScenarioAndFromPortOwners) {
    // Without users: no keys (the empty id list) and no name lists.
    {
        auto client = Connect(server());
        const Answer empty = Call(*client, "Server.GetUsers");
        ASSERT_EQ(empty.code, 100);
        EXPECT_EQ(empty.payload, L({I32({}), L()}));
    }

    start(R"({"inventory": [{"type": "trunk", "interfaces": 3,
                             "users": [["alice@a"], [], ["bob@b", "carol@c"]]}]})");
    // Server 1, physical interface 2, logical interfaces 3, 4 and 5.
    AddPort(server(), 4, "dave@d");
    AddPort(server(), 3, "alice@a");
    AddPort(server(), 5, "erin@e");
    auto client = Connect(server());
    const std::map<RemoteId, std::vector<std::string>> expected = {
        {3LL, {"alice@a"}}, {4LL, {"dave@d"}}, {5LL, {"bob@b", "carol@c", "erin@e"}}};
    EXPECT_EQ(client->do_send<cmd::GetUsers>({}), expected);
    const Answer raw = Call(*client, "Server.GetUsers");
    EXPECT_EQ(raw.payload.checkedElements<RecursiveAttribute>().at(0), I64({3, 4, 5}));
}

TEST_F(TestServerCommands, StartAndStopPortsChangeOnlyTheNamedPorts) {
    const RemoteId first = AddPort(server(), 2, "a@h");
    const RemoteId second = AddPort(server(), 2, "a@h");
    auto client = Connect(server());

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
    EXPECT_EQ(server().journal("Server.StartPorts").back()["args"].dump(), R"({"LIST": [{"INT32": []}]})");
    EXPECT_EQ(Call(*client, "Server.StopPorts", L({I32({})})).payload, L());
}

TEST(TestServerPort, RunningTimeAccumulatesOnlyWhileStarted) {
    Port port;
    port.start(100);
    EXPECT_EQ(port.runningTime(150), 50);
    port.start(120);  // already running
    EXPECT_EQ(port.runningTime(150), 50);
    port.stop(170);
    EXPECT_EQ(port.runningTime(500), 70);
    port.start(1000);
    EXPECT_EQ(port.runningTime(1010), 80);
}

TEST_F(TestServerCommands, TimestampIsTheServerClock) {
    auto client = Connect(server());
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
    RawFrameClient raw(server().port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Answer answer = Call(raw, c.command, c.args);
        ASSERT_EQ(answer.code, 101);
        EXPECT_EQ(answer.errorNames(), Names(c.error));
        EXPECT_EQ(answer.errorMessage(), c.message);
    }

    const Answer unknown = Call(raw, "Port.Nonexistent");
    ASSERT_EQ(unknown.code, 101);
    EXPECT_EQ(unknown.errorNames(), std::vector<std::string>{"UnknownCommand"});
    EXPECT_EQ(unknown.errorMessage(), "Port.Nonexistent");

    // Through the client the same reply is the remote error.
    auto client = Connect(server());
    try {
        client->do_send<cmd::GetSpeed>(std::make_tuple(RemoteId("x")));
        ADD_FAILURE() << "no error";
    } catch (const RPC::Exception& e) {
        EXPECT_EQ(e.getTypeNames(), Names("InvalidConfig"));
        EXPECT_EQ(e.getMessage(), "no object with remote id x");
    }
}

TEST_F(TestServerCommands, RendezvousRoleOffersOnlyTheCommandList) {
    start("{}", Role::Rendezvous);
    auto client = Connect(server());
    EXPECT_EQ(client->do_send<RPC::Detail::GetCommands>({}), std::vector<std::string>{"RPC.Server.GetCommands"});
    RawFrameClient raw(server().port());
    EXPECT_EQ(Call(raw, "Server.GetVersion").errorNames(), std::vector<std::string>{"UnknownCommand"});
}

// ---- scenario -----------------------------------------------------------------------

class TestServerScenario : public TestServerFixture {};

TEST_F(TestServerScenario, RemovedCommandsAreNeitherListedNorServed) {
    start(R"({"remove_commands": ["Server.GetMachineId", "Interface.GetSpeed"],
              "replies": {"Server.GetMachineId": {"payload": {"STRING": ["m"]}}}})");
    auto client = Connect(server());
    std::vector<std::string> expected;
    for (const std::string& name : kTrafficCommands) {
        if (name != "Server.GetMachineId" && name != "Interface.GetSpeed") expected.push_back(name);
    }
    EXPECT_EQ(client->do_send<RPC::Detail::GetCommands>({}), expected);
    EXPECT_FALSE(client->hasCommandImpl("Server.GetMachineId"));

    RawFrameClient raw(server().port());
    const Answer removed = Call(raw, "Server.GetMachineId");
    EXPECT_EQ(removed.code, 101);
    EXPECT_EQ(removed.errorNames(), std::vector<std::string>{"UnknownCommand"});
    EXPECT_EQ(removed.errorMessage(), "Server.GetMachineId");
}

TEST_F(TestServerScenario, WithoutTheCommandListTheClientCannotConnect) {
    start(R"({"remove_commands": ["RPC.Server.GetCommands"]})");
    try {
        Connect(server());
        ADD_FAILURE() << "connected";
    } catch (const RPC::Exception& e) {
        EXPECT_EQ(e.getTypeNames(), std::vector<std::string>{"UnknownCommand"});
    }
}

TEST_F(TestServerScenario, FixedRepliesAreUsedInOrderThenTheSimulatedAnswer) {
    start(R"({"replies": {
        "Server.GetVersion": [
            {"payload": {"STRING": ["9.9"]}, "once": true},
            {"error": "BadIPv4Address", "message": "bad", "once": true},
            {"error": ["DomainError", "Unheard"], "once": true},
            {"code": 42}],
        "Server.GetSeries": {"payload": {"STRING": ["fixed"]}, "once": true},
        "RPC.Server.GetCommands": {"payload": {"STRING": ["Server.GetVersion"]}, "once": true}}})");
    auto client = Connect(server());
    EXPECT_TRUE(client->hasCommandImpl("Server.GetVersion"));
    EXPECT_FALSE(client->hasCommandImpl("Server.GetSeries")) << "the fixed command list was not used";

    struct Expected {
        const char* command;
        int code;
        RecursiveAttribute payload;
    };
    const Expected sequence[] = {
        {"Server.GetVersion", 100, S({"9.9"})},
        {"Server.GetVersion", 101, L({S(Names("BadIPv4Address")), S({"bad"})})},
        {"Server.GetVersion", 101, L({S({"DomainError", "Unheard"}), S({""})})},
        {"Server.GetVersion", 42, L()},
        {"Server.GetVersion", 42, L()},
        {"Server.GetSeries", 100, S({"fixed"})},
        {"Server.GetSeries", 100, S({"Simulated"})},
    };
    RawFrameClient raw(server().port());
    for (const Expected& e : sequence) {
        const Answer answer = Call(raw, e.command);
        EXPECT_EQ(answer.code, e.code) << e.command;
        EXPECT_EQ(answer.payload, e.payload) << e.command;
    }
}

TEST_F(TestServerScenario, FixedRepliesOfAnUnsimulatedCommandListIt) {
    start(R"({"replies": {"Stream.Create": {"payload": {"INT64": [500]}, "once": true}}})");
    auto client = Connect(server());
    EXPECT_TRUE(client->hasCommandImpl("Stream.Create"));
    const Answer first = Call(*client, "Stream.Create", L({I64({2}), S({"a@h"})}));
    EXPECT_EQ(first.code, 100);
    EXPECT_EQ(first.payload, I64({500}));
    const Answer second = Call(*client, "Stream.Create", L({I64({2}), S({"a@h"})}));
    EXPECT_EQ(second.code, 101);
    EXPECT_EQ(second.errorNames(), Names("TechnicalError"));
    EXPECT_EQ(second.errorMessage(), "Stream.Create is not simulated");
}

TEST_F(TestServerScenario, DelayedReplyLetsLaterRequestsPass) {
    start(R"({"delays": {"Server.GetVersion": 500},
              "replies": {"Server.GetSeries": {"payload": {"STRING": ["late"]}, "delay_ms": 1000, "once": true}}})");
    RawFrameClient raw(server().port());
    const uint32_t version = raw.sendRequest("Server.GetVersion", L());
    const uint32_t series = raw.sendRequest("Server.GetSeries", L());
    const uint32_t type = raw.sendRequest("Server.GetType", L());
    std::vector<uint32_t> order;
    for (int i = 0; i < 3; ++i) {
        uint32_t id = 0;
        ASSERT_EQ(ReadAnswer(raw, &id).code, 100);
        order.push_back(id);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{type, version, series}));
    EXPECT_EQ(server().journal().size(), 3u) << "requests are journaled when they arrive";
}

TEST_F(TestServerScenario, CloseAfterEndsEachConnectionAtRequestNPlusOne) {
    start(R"({"close_after": 2})");
    RawFrameClient first(server().port());
    EXPECT_EQ(Call(first, "Server.GetVersion").code, 100);
    EXPECT_EQ(Call(first, "Server.GetSeries").code, 100);
    first.sendRequest("Server.GetType", L());
    RPC::Testing::Frame frame;
    EXPECT_EQ(first.readFrame(frame), RawFrameClient::Status::Closed);
    EXPECT_TRUE(server().waitJournal("Server.GetType")) << "the unanswered request is journaled";

    // Counted per connection.
    RawFrameClient second(server().port());
    EXPECT_EQ(Call(second, "Server.GetVersion").code, 100);
    EXPECT_EQ(Call(second, "Server.GetSeries").code, 100);
}

TEST_F(TestServerScenario, CloseAfterFailsTheClientsCallInFlight) {
    start(R"({"close_after": 1})");
    auto client = Connect(server());  // its command-list request is the first
    EXPECT_THROW(client->do_send<cmd::GetCurrentTimestamp>({}), RPC::TransportConnectionError);

    start(R"({"close_after": 0})");
    EXPECT_ANY_THROW(Connect(server()));
}

TEST_F(TestServerScenario, SilentAfterJournalsLaterRequestsAndNeverAnswers) {
    start(R"({"silent_after": 1})");
    RawFrameClient first(server().port());
    EXPECT_EQ(Call(first, "Server.GetVersion").code, 100);
    first.sendRequest("Server.GetSeries", L());
    EXPECT_TRUE(server().waitJournal("Server.GetSeries")) << "the unanswered request is journaled";
    RPC::Testing::Frame frame;
    EXPECT_EQ(first.readFrame(frame, std::chrono::milliseconds(300)), RawFrameClient::Status::Timeout)
        << "no reply, and the connection stays open";

    // Counted per connection; 0 answers nothing at all.
    RawFrameClient second(server().port());
    EXPECT_EQ(Call(second, "Server.GetVersion").code, 100);
    start(R"({"silent_after": 0})");
    RawFrameClient third(server().port());
    third.sendRequest("RPC.Server.GetCommands", L());
    EXPECT_TRUE(server().waitJournal("RPC.Server.GetCommands"));
    EXPECT_EQ(third.readFrame(frame, std::chrono::milliseconds(300)), RawFrameClient::Status::Timeout);
}

TEST(TestServerScenarioFile, MistakesAreRefusedWithTheirPlace) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {"{", "scenario: file: json:"},
        {R"({"bogus": 1})", R"(top level: unknown key "bogus")"},
        {R"({"replies": {"X": {"error": "NoSuchError"}}})", R"(no server error named "NoSuchError")"},
        {R"({"replies": {"X": {"error": "BadFilter", "code": 100}}})", "replies.X: \"error\" excludes"},
        {R"({"replies": {"X": [{"payload": {"FLOAT": []}}]}})", "replies.X.payload: json: unknown tree kind FLOAT"},
        {R"({"replies": {"X": {"code": 100, "message": "m"}}})", R"("message" belongs to "error")"},
        {R"({"delays": {"X": -1}})", "delays.X: negative delay"},
        {R"({"close_after": "2"})", "close_after: json: not an integer"},
        {R"({"silent_after": -1})", "silent_after: negative count"},
        {R"({"identity": {"version": 3}})", "identity.version: json: not a string"},
        {R"({"identity": {"name": "x"}})", R"(identity: unknown key "name")"},
        {R"({"inventory": [{"users": [[], []]}]})", "inventory[0].users: more user lists than logical interfaces"},
        {R"({"inventory": [{"id": 4, "interfaces": [4]}]})", "scenario: inventory: remote id 4 is already in use"},
        {R"({"server_id": 2, "inventory": [{"id": 2}]})", "scenario: inventory: remote id 2 is already in use"},
    };
    for (const Case& c : cases) {
        try {
            TestServer server(ScenarioOptions(c.json));
            ADD_FAILURE() << c.json << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.json << ": " << e.what();
        }
    }
}

// ---- journal -------------------------------------------------------------------------

TEST(TestServerJournal, FileHoldsOneLinePerRequestInTheTreeForm) {
    const std::string path = TempPath("journal.jsonl");
    Options options;
    options.journalPath = path;
    {
        InProcessServer server(options);
        RawFrameClient raw(server.port());
        const uint32_t id1 = raw.sendRequest("RPC.Server.GetCommands");
        ReadAnswer(raw);
        const uint32_t id2 = raw.sendRequest(
            "Server.GetVersion", L({S({std::string("a\xff\0b", 4)}), I32({1, -2}), I64({1LL << 40}), D({0.5}), L({L()})}));
        ReadAnswer(raw);
        const uint32_t id3 = raw.sendBody(RPC::Serialize(I32({5})));
        ReadAnswer(raw);
        const uint32_t id4 = raw.sendBody("\x08");  // not a value tree
        ReadAnswer(raw);

        const auto id = [](uint32_t n) { return ", \"id\": " + std::to_string(n) + "}"; };
        const std::vector<std::string> lines = ReadLines(path);
        const std::vector<std::string> expected = {
            R"({"args": {"LIST": []}, "command": "RPC.Server.GetCommands")" + id(id1),
            R"({"args": {"LIST": [{"STRING": ["a\u00ff\u0000b"]}, {"INT32": [1, -2]}, {"INT64": [1099511627776]}, )"
            R"({"DOUBLE": [0.5]}, {"LIST": [{"LIST": []}]}]}, "command": "Server.GetVersion")" + id(id2),
            R"({"args": {"INT32": [5]}, "command": null)" + id(id3),
            R"({"args": null, "command": null)" + id(id4),
        };
        EXPECT_EQ(lines, expected) << "written while the server runs";
        const std::vector<Json> kept = server.journal();
        ASSERT_EQ(kept.size(), lines.size());
        for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].dump(), lines[i]);
    }
    std::remove(path.c_str());
}

// ---- broken clients --------------------------------------------------------------------

std::string Header(uint8_t version, uint8_t flags, uint16_t options, uint32_t id, uint32_t length) {
    const unsigned char b[12] = {version,
                                 flags,
                                 static_cast<unsigned char>(options >> 8),
                                 static_cast<unsigned char>(options),
                                 static_cast<unsigned char>(id >> 24),
                                 static_cast<unsigned char>(id >> 16),
                                 static_cast<unsigned char>(id >> 8),
                                 static_cast<unsigned char>(id),
                                 static_cast<unsigned char>(length >> 24),
                                 static_cast<unsigned char>(length >> 16),
                                 static_cast<unsigned char>(length >> 8),
                                 static_cast<unsigned char>(length)};
    return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

class TestServerRobustness : public TestServerFixture {};

TEST_F(TestServerRobustness, BrokenFramesEndOnlyTheirOwnConnection) {
    struct Case {
        const char* label;
        std::string bytes;
        bool serverCloses;  // otherwise the test hangs up itself
    };
    std::mt19937 random(4);
    std::string noise(256, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const Case cases[] = {
        {"version 2", Header(2, 0, 0, 1, 20) + std::string(8, 'x'), true},
        {"options set", Header(1, 0, 1, 1, 12), true},
        {"length below the header", Header(1, 0, 0, 1, 5), true},
        {"length above the limit", Header(1, 0, 0, 1, 104857601), true},
        {"body is no zlib stream", Header(1, 1, 0, 1, 20) + std::string(8, '\x55'), true},
        {"noise", noise, false},
        {"frame cut short", Header(1, 0, 0, 1, 100) + std::string(20, 'x'), false},
    };
    auto client = Connect(server());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        {
            RawFrameClient raw(server().port());
            raw.sendBytes(c.bytes);
            if (c.serverCloses) {
                EXPECT_EQ(raw.waitClosed(), RawFrameClient::Status::Closed);
            }
        }
        const Answer answer = Call(*client, "Server.GetVersion");
        EXPECT_EQ(answer.code, 100);
        EXPECT_EQ(answer.payload, S({"2.24.0"}));
    }
}

TEST_F(TestServerRobustness, BodiesThatAreNoRequestAreAnsweredAndTheConnectionGoesOn) {
    const std::string cases[] = {
        std::string("\xff\xff", 2),
        RPC::Serialize(I32({5})),
        RPC::Serialize(L({S({"Server.GetVersion"})})),
        RPC::Serialize(L({I32({1}), L()})),
        RPC::Serialize(L({S({"a", "b"}), L()})),
    };
    RawFrameClient raw(server().port());
    for (const std::string& body : cases) {
        const uint32_t id = raw.sendBody(body);
        uint32_t replyId = 0;
        const Answer answer = ReadAnswer(raw, &replyId);
        EXPECT_EQ(replyId, id);
        ASSERT_EQ(answer.code, 101);
        EXPECT_EQ(answer.errorNames(), Names("TechnicalError"));
        EXPECT_EQ(answer.errorMessage().rfind("malformed request: ", 0), 0u) << answer.errorMessage();
        EXPECT_EQ(Call(raw, "Server.GetVersion").code, 100);
    }
    EXPECT_EQ(server().journal("Server.GetVersion").size(), std::size(cases));
}

TEST(TestServerShutdown, StopEndsConnectionsAndDropsPendingReplies) {
    InProcessServer server(ScenarioOptions(R"({"delays": {"Server.GetVersion": 60000}})"));
    RawFrameClient raw(server.port());
    auto client = Connect(server);
    raw.sendRequest("Server.GetVersion", L());
    ASSERT_TRUE(server.waitJournal("Server.GetVersion"));
    server.stop();
    EXPECT_EQ(raw.waitClosed(), RawFrameClient::Status::Closed);
    EXPECT_EQ(server.error(), nullptr);
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
