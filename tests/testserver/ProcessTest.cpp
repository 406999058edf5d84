// The kestrix-testserver executable as the Python tests run it: a child
// process that reports its address, serves the RPC client, journals to a
// file and stops cleanly on SIGTERM and SIGINT.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Json.h"
#include "rpc/Client.h"

extern char** environ;

namespace kestrix {
namespace testserver {
namespace {

namespace RPC = Orvanta::RPC;
using namespace std::chrono_literals;

RPC::RecursiveAttribute List(std::vector<RPC::RecursiveAttribute> items = {}) {
    return RPC::RecursiveAttribute(std::move(items));
}

std::pair<RPC::ResultCode, RPC::RecursiveAttribute> Send(const RPC::Client& client, const std::string& name,
                                                         const RPC::RecursiveAttribute& args) {
    auto raw = client.sendImpl(name, args);
    if (raw.wait_for(10s) != std::future_status::ready) throw std::runtime_error("no reply to " + name);
    return RPC::SplitReply(raw.get());
}

std::string TempPath(const std::string& name) {
    static int counter = 0;
    return ::testing::TempDir() + "testserver-process-" + std::to_string(::getpid()) + "-" +
           std::to_string(++counter) + "-" + name;
}

// One child process with its standard output on a pipe.
class Child {
public:
    explicit Child(std::vector<std::string> args) {
        args.insert(args.begin(), KESTRIX_TESTSERVER_PATH);
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = out[0];
        if (rc != 0) {
            ::close(out_);
            throw std::runtime_error("cannot start " + args[0]);
        }
    }
    ~Child() {
        if (!status_) {
            ::kill(pid_, SIGKILL);
            wait(10s);
        }
        ::close(out_);
    }

    // The first line of standard output; empty when none comes within 10 s.
    std::string firstLine() {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (line.empty() || line.back() != '\n') {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
            char c;
            if (::read(out_, &c, 1) != 1) return line;
            line += c;
        }
        line.pop_back();
        return line;
    }

    void signal(int number) { ::kill(pid_, number); }

    // The exit status, or nothing when the child runs on past the wait.
    std::optional<int> wait(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!status_) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else if (std::chrono::steady_clock::now() > deadline) {
                break;
            } else {
                std::this_thread::sleep_for(5ms);
            }
        }
        return status_;
    }

private:
    pid_t pid_ = 0;
    int out_ = -1;
    std::optional<int> status_;
};

TEST(TestServerProcess, ServesUntilSignalledAndExitsZero) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const std::string scenario = TempPath("scenario.json");
        const std::string journal = TempPath("journal.jsonl");
        std::ofstream(scenario) << R"({"identity": {"version": "5.5"}})";

        Child child({"--port", "0", "--scenario", scenario, "--journal", journal});
        const std::string line = child.firstLine();
        const std::string prefix = "listening on 127.0.0.1:";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        const int port = std::stoi(line.substr(prefix.size()));
        ASSERT_GT(port, 0);
        std::vector<std::string> sent = {"RPC.Server.GetCommands"};  // the client's own request
        {
            RPC::Client client("127.0.0.1", static_cast<unsigned short>(port), 10);
            const std::vector<std::string> names = client.do_send<RPC::Detail::GetCommands>({});
            sent.push_back("RPC.Server.GetCommands");
            EXPECT_EQ(names.size(), 381u);

            // A logical interface's id, for the Interface commands.
            const auto inventory = Send(client, "Server.GetInterfaces", List());
            sent.push_back("Server.GetInterfaces");
            const auto& first = inventory.second.checkedElements<RPC::RecursiveAttribute>().at(0);
            const long long interface =
                first.checkedElements<RPC::RecursiveAttribute>().at(2).checkedElements<long long>().at(0);

            // A port with one VLAN tag, for the Port and VLAN commands.
            const RPC::RecursiveAttribute interfaceId(std::vector<long long>{interface});
            const RPC::RecursiveAttribute owner(std::vector<std::string>{"a@h"});
            const RPC::RecursiveAttribute port = Send(client, "Port.Create", List({interfaceId, owner})).second;
            sent.push_back("Port.Create");
            Send(client, "VLAN.AddVLANTag", List({port}));
            sent.push_back("VLAN.AddVLANTag");
            RPC::RecursiveAttribute created = port;  // the port that "Port.Destroy" takes
            // An HTTP client with a schedule, for the HTTP, Schedule and ScheduleGroup commands.
            const RPC::RecursiveAttribute httpClient = Send(client, "HTTP.Client.Create", List({port})).second;
            sent.push_back("HTTP.Client.Create");
            const RPC::RecursiveAttribute schedule =
                Send(client, "HTTP.Client.CreatePageRequestSchedule", List({httpClient})).second;
            sent.push_back("HTTP.Client.CreatePageRequestSchedule");
            // A stream with one frame, for the Stream and Frame commands.
            const RPC::RecursiveAttribute stream = Send(client, "Stream.Create", List({port})).second;
            sent.push_back("Stream.Create");
            const RPC::RecursiveAttribute frame = Send(client, "Frame.Create", List({stream})).second;
            sent.push_back("Frame.Create");
            RPC::RecursiveAttribute createdClient, createdServer, createdSchedule;  // what the destroys take
            RPC::RecursiveAttribute createdStream, createdFrame;
            RPC::RecursiveAttribute createdFieldModifier, createdRandomFieldModifier;
            const RPC::RecursiveAttribute zero(std::vector<int>{0});
            const RPC::RecursiveAttribute one(std::vector<int>{1});
            auto text = [](const char* value) { return RPC::RecursiveAttribute(std::vector<std::string>{value}); };
            // Layer 3: a port with an IPv4 stack and one with an IPv6 stack, a
            // neighbour for each, and a port without a stack for each creation.
            auto step = [&](const std::string& name, const RPC::RecursiveAttribute& args) {
                const auto reply = Send(client, name, args);
                sent.push_back(name);
                EXPECT_EQ(static_cast<int>(reply.first), 100) << name;
                return reply.second;
            };
            auto l3Port = [&](const char* mac, const char* stackCommand) {
                const RPC::RecursiveAttribute created = step("Port.Create", List({interfaceId, owner}));
                step("Port.SetMAC", List({created, text(mac)}));
                return stackCommand ? step(stackCommand, List({created})) : created;
            };
            const RPC::RecursiveAttribute port4 = l3Port("02:00:00:00:00:11", nullptr);
            const RPC::RecursiveAttribute stack4 = step("IPv4.AddIPv4Protocol", List({port4}));
            const RPC::RecursiveAttribute peer4 = l3Port("02:00:00:00:00:12", "IPv4.AddIPv4Protocol");
            for (const auto& [stack, ip] : {std::pair(stack4, "10.0.0.1"), std::pair(peer4, "10.0.0.2")}) {
                step("IPv4.SetIP", List({stack, text(ip)}));
                step("IPv4.SetNetmask", List({stack, text("255.255.255.0")}));
            }
            const RPC::RecursiveAttribute port6 = l3Port("02:00:00:00:00:21", nullptr);
            const RPC::RecursiveAttribute stack6 = step("IPv6.AddIPv6Protocol", List({port6}));
            const RPC::RecursiveAttribute peer6 = l3Port("02:00:00:00:00:22", "IPv6.AddIPv6Protocol");
            step("IPv6.AddManualIP", List({peer6, text("2001:db8:5::1"), RPC::RecursiveAttribute(std::vector<int>{64})}));
            const RPC::RecursiveAttribute bare4 = l3Port("02:00:00:00:00:31", nullptr);
            const RPC::RecursiveAttribute bare6 = l3Port("02:00:00:00:00:32", nullptr);
            RPC::RecursiveAttribute createdIgmp;
            // DHCP leases change the address of their port's stack: a port of its own.
            const RPC::RecursiveAttribute dhcpPort4 = l3Port("02:00:00:00:00:41", nullptr);
            step("IPv4.AddIPv4Protocol", List({dhcpPort4}));
            RPC::RecursiveAttribute createdDhcp4, createdDhcp6, createdInfo4, createdInfo6;
            // ICMP echo: a session on each stack, pinging the neighbour.
            const RPC::RecursiveAttribute session4 = step("ICMPv4.CreateSession", List({port4, one}));
            const RPC::RecursiveAttribute session6 = step("ICMPv6.CreateSession", List({port6, one}));
            step("ICMPv4.SetDestinationIP", List({session4, text("10.0.0.2")}));
            step("ICMPv6.SetDestinationIP", List({session6, text("2001:db8:5::1")}));
            RPC::RecursiveAttribute createdSession;
            // MLD: a protocol object on the IPv6 stack with a session of each
            // version, a listen schedule and a statistics object of each kind.
            const RPC::RecursiveAttribute mld = step("MLD.Create", List({stack6}));
            const RPC::RecursiveAttribute mldV1 = step("MLD.CreateSession", List({mld, one, text("ff02::1:3")}));
            const RPC::RecursiveAttribute mldV2 =
                step("MLD.CreateSession", List({mld, RPC::RecursiveAttribute(std::vector<int>{2}), text("ff02::1:4")}));
            const RPC::RecursiveAttribute mldListen = step("MLD.CreateIPMulticastListenSchedule", List({mldV2}));
            const RPC::RecursiveAttribute mldProtocolInfo = step("MLD.ProtocolInfo.Create", List({mld}));
            const RPC::RecursiveAttribute mldSessionInfo = step("MLD.SessionInfo.CreateSessionInfo", List({mldV1}));
            RPC::RecursiveAttribute createdMld, createdMldSession, createdMldProtocolInfo, createdMldSessionInfo;
            // IGMP: a protocol with a version-1 and a version-3 session, a
            // listen schedule and both statistics objects.
            const RPC::RecursiveAttribute igmp4 = step("IGMP.Create", List({stack4}));
            const RPC::RecursiveAttribute member1 =
                step("IGMP.CreateSession", List({igmp4, one, text("239.0.0.1")}));
            const RPC::RecursiveAttribute three(std::vector<int>{3});
            const RPC::RecursiveAttribute member3 = step("IGMP.CreateSession", List({igmp4, three, text("239.0.0.3")}));
            const RPC::RecursiveAttribute listen = step("IGMP.CreateIPMulticastListenSchedule", List({member3}));
            const RPC::RecursiveAttribute protocolInfo = step("IGMP.ProtocolInfo.Create", List({igmp4}));
            const RPC::RecursiveAttribute memberInfo = step("IGMP.SessionInfo.CreateMemberInfo", List({member1}));
            RPC::RecursiveAttribute createdMember, createdProtocolInfo, createdMemberInfo;
            auto igmpArgs = [&](const std::string& command) {
                if (command == "CreateSession") return List({igmp4, one, text("239.0.0.9")});
                if (command == "DestroySession") return List({createdMember});
                if (command == "CreateIPMulticastListenSchedule") return List({member3});
                if (command == "IPMulticastListen") return List({member3, zero, List()});
                if (command == "Schedule.SetFilterMode") return List({listen, one});
                if (command == "Schedule.SetSourceList") return List({listen, List({text("10.0.0.7")})});
                if (command == "ProtocolInfo.Create") return List({igmp4});
                if (command == "ProtocolInfo.Destroy") return List({createdProtocolInfo});
                if (command.rfind("ProtocolInfo.", 0) == 0) return List({protocolInfo});  // one id, or a list of one
                if (command == "SessionInfo.Destroy") return List({createdMemberInfo});
                if (command.rfind("SessionInfo.Get", 0) == 0) return List({memberInfo});
                return List({member1});
            };
            // A sequence checker on the port, for the OutOfSequence commands.
            const RPC::RecursiveAttribute checker = step("OutOfSequence.Create", List({port}));
            RPC::RecursiveAttribute createdChecker;
            // A basic trigger and a size distribution, for the Trigger and SizeDistribution commands.
            const RPC::RecursiveAttribute trigger = step("Trigger.CreateBasic", List({port}));
            const RPC::RecursiveAttribute sizes = step("SizeDistribution.Create", List({port}));
            RPC::RecursiveAttribute createdTrigger, createdSizes;
            // A basic latency receiver and a latency distribution on the port.
            const RPC::RecursiveAttribute latencyBasic = step("Latency.Basic.Create", List({port}));
            const RPC::RecursiveAttribute latencyTracker = step("Latency.Tracker.Create", List({port}));
            RPC::RecursiveAttribute createdLatency;

            // Every offered command answers 100 to a well-formed request.
            for (const std::string& name : names) {
                RPC::RecursiveAttribute args = List();
                const bool byIndex = name.find("ByIndex") != std::string::npos;
                const bool setter = name.rfind("VLAN.Set", 0) == 0;
                if (name == "Server.StartPorts" || name == "Server.StopPorts") {
                    args = List({RPC::RecursiveAttribute(std::vector<int>())});
                } else if (name.rfind("Interface.", 0) == 0) {
                    args = List({interfaceId});
                } else if (name == "HTTP.Client.Create" || name == "HTTP.Server.Create" || name == "PPPoE.Client.Create") {
                    args = List({port});
                } else if (name == "HTTP.Client.CreatePageRequestSchedule") {
                    args = List({httpClient});
                } else if (name == "HTTP.Client.Destroy") {
                    args = List({createdClient});
                } else if (name == "HTTP.Server.Destroy") {
                    args = List({createdServer});
                } else if (name == "Schedule.Destroy") {
                    args = List({createdSchedule});
                } else if (name == "Schedule.SetInitialTimeToWait") {
                    args = List({schedule, RPC::RecursiveAttribute(std::vector<long long>{1000})});
                } else if (name.rfind("Schedule", 0) == 0) {
                    args = List({schedule});  // one id, or a list of one
                } else if (name == "Trigger.CreateBasic" || name == "SizeDistribution.Create") {
                    args = List({port});
                } else if (name == "Trigger.Destroy" || name == "SizeDistribution.Destroy") {
                    args = List({name[0] == 'T' ? createdTrigger : createdSizes});
                } else if (name == "Trigger.SetFilter" || name == "SizeDistribution.SetFilter") {
                    args = List({name[0] == 'T' ? trigger : sizes, text("len >= 60 and ether[0] == 0x00")});
                } else if (name == "Trigger.SetIntervalDuration") {
                    args = List({trigger, RPC::RecursiveAttribute(std::vector<long long>{100000000})});
                } else if (name == "Trigger.SetIntervalBufferLength") {
                    args = List({trigger, RPC::RecursiveAttribute(std::vector<long long>{10})});
                } else if (name.rfind("Trigger.", 0) == 0 || name.rfind("SizeDistribution.", 0) == 0) {
                    args = List({name[0] == 'T' ? trigger : sizes});  // one id, or a list of one
                } else if (name == "Stream.Create") {
                    args = List({port});
                } else if (name == "Stream.Destroy") {
                    args = List({createdStream});
                } else if (name == "Stream.SetIntervalDuration" || name == "Frame.SetIntervalDuration") {
                    args = List({name[0] == 'S' ? stream : frame, RPC::RecursiveAttribute(std::vector<long long>{100000000})});
                } else if (name == "Stream.SetIntervalBufferLength" || name == "Frame.SetIntervalBufferLength") {
                    args = List({name[0] == 'S' ? stream : frame, RPC::RecursiveAttribute(std::vector<long long>{10})});
                } else if (name == "Stream.SetMultipleBurstModifier") {
                    args = List({stream, RPC::RecursiveAttribute(std::vector<long long>{1000}),
                                 RPC::RecursiveAttribute(std::vector<long long>{10})});
                } else if (name.rfind("Stream.Set", 0) == 0) {
                    args = List({stream, RPC::RecursiveAttribute(std::vector<long long>{1000})});
                } else if (name.rfind("Stream.", 0) == 0) {
                    args = List({stream});
                } else if (name == "Frame.Create") {
                    args = List({stream});
                } else if (name == "Frame.Destroy") {
                    args = List({createdFrame});
                } else if (name == "Frame.EnableTag") {
                    args = List({frame, one, one});
                } else if (name == "Frame.SetTagPosition") {
                    args = List({frame, zero, RPC::RecursiveAttribute(std::vector<int>{64})});
                } else if (name.find("Tag") != std::string::npos && name.rfind("Frame.", 0) == 0) {
                    args = List({frame, one});
                } else if (name == "Frame.SetBytes") {
                    args = List({frame, RPC::RecursiveAttribute(std::vector<std::string>{std::string(60, '\0')})});
                } else if (name == "Frame.SetGrowingSizeModifier" || name == "Frame.SetRandomSizeModifier") {
                    std::vector<RPC::RecursiveAttribute> values = {frame};
                    for (long long v : {60LL, 1514LL, 1LL, 1LL}) values.emplace_back(std::vector<long long>{v});
                    values.erase(values.begin() + (name == "Frame.SetRandomSizeModifier" ? 3 : 5), values.end());
                    args = List(values);
                } else if (name.rfind("FrameModifier.Add", 0) == 0) {
                    args = List({frame});
                } else if (name == "FrameModifier.DestroyFieldModifier") {
                    args = List({createdRandomFieldModifier});
                } else if (name == "FrameModifier.SetFieldModifierMinimumValue") {
                    args = List({createdFieldModifier, RPC::RecursiveAttribute(std::vector<long long>{10})});
                } else if (name.rfind("FrameModifier.Set", 0) == 0) {
                    args = List({createdFieldModifier, name.find("Offset") != std::string::npos ||
                                                               name.find("Length") != std::string::npos
                                                           ? one
                                                           : RPC::RecursiveAttribute(std::vector<long long>{1000})});
                } else if (name.rfind("FrameModifier.", 0) == 0) {
                    args = List({createdFieldModifier});
                } else if (name.rfind("Frame.Set", 0) == 0) {
                    args = List({frame, one});
                } else if (name.rfind("Frame.", 0) == 0) {
                    args = List({frame});
                } else if (name == "DHCPv4.Create") {
                    args = List({dhcpPort4});
                } else if (name == "DHCPv6.Create") {
                    args = List({port6});
                } else if (name.rfind("DHCPv", 0) == 0) {
                    const bool v4 = name[5] == '4';
                    const bool info = name.find(".SessionInfo.") != std::string::npos;
                    const RPC::RecursiveAttribute& target = info && name.find(".Create") == std::string::npos
                                                                ? (v4 ? createdInfo4 : createdInfo6)
                                                                : (v4 ? createdDhcp4 : createdDhcp6);
                    if (name.find("RetransmissionPolicy") != std::string::npos && name.find(".Set") != std::string::npos)
                        args = List({target, RPC::RecursiveAttribute(std::vector<int>{110})});
                    else if (name.find(".Set") != std::string::npos && name.find("Retries") != std::string::npos)
                        args = List({target, one});
                    else if (name.find(".Set") != std::string::npos && (name.find("Time") != std::string::npos ||
                                                                       name.find("Duration") != std::string::npos))
                        args = List({target, RPC::RecursiveAttribute(std::vector<long long>{1000})});
                    else if (name.find(".Set") != std::string::npos)
                        args = List({target, one});
                    else
                        args = List({target});
                } else if (name.rfind("IGMP.", 0) == 0 && name != "IGMP.Create" && name != "IGMP.Destroy") {
                    args = igmpArgs(name.substr(5));
                } else if (name == "IGMP.Create") {
                    args = List({stack4});
                } else if (name == "IGMP.Destroy") {
                    args = List({createdIgmp});
                } else if (name.rfind("MLD.", 0) == 0) {
                    const std::string command = name.substr(4);
                    if (command == "Create") args = List({stack6});
                    else if (command == "CreateSession") args = List({mld, one, text("ff02::1:5")});
                    else if (command == "CreateStartSchedule" || command == "CreateStopSchedule") args = List({mldV1});
                    else if (command == "CreateIPMulticastListenSchedule") args = List({mldV2});
                    else if (command == "Destroy") args = List({createdMld});
                    else if (command == "DestroySession") args = List({createdMldSession});
                    else if (command == "IPv6MulticastListen") args = List({mldV2, zero, List()});
                    else if (command == "Schedule.SetFilterMode") args = List({mldListen, one});
                    else if (command == "Schedule.SetSourceList") args = List({mldListen, List({text("2001:db8::7")})});
                    else if (command == "ProtocolInfo.Create") args = List({mld});
                    else if (command == "ProtocolInfo.Destroy") args = List({createdMldProtocolInfo});
                    else if (command.rfind("ProtocolInfo.", 0) == 0) args = List({mldProtocolInfo});
                    else if (command == "SessionInfo.CreateSessionInfo") args = List({mldV1});
                    else if (command == "SessionInfo.Destroy") args = List({createdMldSessionInfo});
                    else if (command.rfind("SessionInfo.", 0) == 0) args = List({mldSessionInfo});
                    else args = List({mldV1});  // StartListening, StopListening
                } else if (name == "IPv4.AddIPv4Protocol") {
                    args = List({bare4});
                } else if (name == "IPv6.AddIPv6Protocol") {
                    args = List({bare6});
                } else if (name == "IPv4.ResolveIP") {
                    args = List({stack4, text("10.0.0.2"), one});
                } else if (name == "IPv4.SetIP") {
                    args = List({stack4, text("10.0.0.1")});
                } else if (name == "IPv4.SetNetmask") {
                    args = List({stack4, text("255.255.255.0")});
                } else if (name == "IPv4.SetGateway") {
                    args = List({stack4, text("10.0.0.254")});
                } else if (name.rfind("IPv4.", 0) == 0) {
                    args = List({stack4});
                } else if (name == "IPv6.AddManualIP") {
                    args = List({stack6, text("2001:db8::1"), RPC::RecursiveAttribute(std::vector<int>{64})});
                } else if (name == "IPv6.RemoveManualIP") {
                    args = List({stack6, text("2001:db8::1")});
                } else if (name == "IPv6.SetGateway") {
                    args = List({stack6, text("2001:db8::99")});
                } else if (name == "IPv6.NeighborDiscovery" || name == "IPv6.Resolve") {
                    args = List({stack6, text("fe80::ff:fe00:22")});
                } else if (name == "IPv6.SelectSourceAddress") {
                    args = List({stack6, text("2001:db8:5::7")});
                } else if (name.rfind("IPv6.", 0) == 0) {
                    args = List({stack6});
                } else if (name.rfind("ICMPv", 0) == 0) {
                    const bool v4 = name.rfind("ICMPv4.", 0) == 0;
                    const std::string command = name.substr(7);
                    const RPC::RecursiveAttribute& session = v4 ? session4 : session6;
                    if (command == "CreateSession") args = List({v4 ? port4 : port6, one});
                    else if (command == "DestroySession") args = List({createdSession});
                    else if (command == "SetDestinationIP")
                        args = List({session, text(v4 ? "10.0.0.2" : "2001:db8:5::1")});
                    else if (command.rfind("SetEchoLoop", 0) == 0)
                        args = List({session, RPC::RecursiveAttribute(std::vector<long long>{1000})});
                    else if (command.rfind("Set", 0) == 0) args = List({session, one});
                    else args = List({session});  // one id, or a list of one
                } else if (name == "OutOfSequence.Create") {
                    args = List({port});
                } else if (name == "OutOfSequence.Destroy") {
                    args = List({createdChecker});
                } else if (name == "OutOfSequence.SetFilter") {
                    args = List({checker, text("ip && udp")});
                } else if (name == "OutOfSequence.SetTagFormat") {
                    args = List({checker, List({one, one})});
                } else if (name == "OutOfSequence.SetTagMetrics") {
                    args = List({checker, List({RPC::RecursiveAttribute(std::vector<int>{6}), one})});
                } else if (name == "OutOfSequence.SetTagPosition") {
                    args = List({checker, RPC::RecursiveAttribute(std::vector<int>{16})});
                } else if (name == "OutOfSequence.SetIntervalDuration") {
                    args = List({checker, RPC::RecursiveAttribute(std::vector<long long>{100000000})});
                } else if (name == "OutOfSequence.SetIntervalBufferLength") {
                    args = List({checker, RPC::RecursiveAttribute(std::vector<long long>{10})});
                } else if (name.rfind("OutOfSequence.", 0) == 0) {
                    args = List({checker});  // one id, or a list of one
                } else if (name.rfind("Latency.", 0) == 0) {
                    const bool basic = name.rfind("Latency.Basic.", 0) == 0;
                    const std::string command = name.substr(basic ? 14 : 16);
                    const RPC::RecursiveAttribute& rx = basic ? latencyBasic : latencyTracker;
                    auto int32 = [](int v) { return RPC::RecursiveAttribute(std::vector<int>{v}); };
                    auto int64 = [](long long v) { return RPC::RecursiveAttribute(std::vector<long long>{v}); };
                    if (command == "Create") args = List({port});
                    else if (command == "Destroy") args = List({createdLatency});
                    else if (command == "SetFilter") args = List({rx, text("udp")});
                    else if (command == "SetTagFormat") args = List({rx, List({zero, int32(2)})});
                    else if (command == "SetTagMetrics") args = List({rx, List({int32(10), int32(2)})});
                    else if (command == "SetTagPosition") args = List({rx, int32(64)});
                    else if (command == "SetIntervalDuration") args = List({rx, int64(100000000)});
                    else if (command == "SetIntervalBufferLength") args = List({rx, int64(10)});
                    else if (command == "SetRange") args = List({rx, int64(0), int64(1000000)});
                    else args = List({rx});  // one id, or a list of one
                } else if (name == "Port.Create") {
                    args = List({interfaceId, owner});
                } else if (name == "Port.Destroy") {
                    args = List({created});
                } else if (name == "Port.SetMDL") {
                    args = List({port, RPC::RecursiveAttribute(std::vector<int>{1500})});
                } else if (name == "Port.SetMAC") {
                    args = List({port, RPC::RecursiveAttribute(std::vector<std::string>{"02:00:00:00:00:01"})});
                } else if (name == "Port.SetIntervalDuration") {
                    args = List({port, RPC::RecursiveAttribute(std::vector<long long>{100000000})});
                } else if (name == "Port.SetIntervalCount") {
                    args = List({port, RPC::RecursiveAttribute(std::vector<long long>{100})});
                } else if (name.rfind("Port.", 0) == 0 || name == "VLAN.AddVLANTag" || name == "VLAN.GetCount") {
                    args = List({port});
                } else if (name.rfind("VLAN.", 0) == 0) {
                    if (byIndex && setter) args = List({port, zero, one});
                    else if (byIndex) args = List({port, zero});
                    else if (setter) args = List({port, one});
                    else args = List({port});
                }
                const auto reply = Send(client, name, args);
                sent.push_back(name);
                EXPECT_EQ(static_cast<int>(reply.first), 100) << name;
                if (name == "Port.Create") created = reply.second;
                if (name == "HTTP.Client.Create") createdClient = reply.second;
                if (name == "IGMP.Create") createdIgmp = reply.second;
                if (name == "MLD.Create") createdMld = reply.second;
                if (name == "MLD.CreateSession") createdMldSession = reply.second;
                if (name == "MLD.ProtocolInfo.Create") createdMldProtocolInfo = reply.second;
                if (name == "MLD.SessionInfo.CreateSessionInfo") createdMldSessionInfo = reply.second;
                if (name == "IGMP.CreateSession") createdMember = reply.second;
                if (name == "IGMP.ProtocolInfo.Create") createdProtocolInfo = reply.second;
                if (name == "IGMP.SessionInfo.CreateMemberInfo") createdMemberInfo = reply.second;
                if (name == "DHCPv4.Create") createdDhcp4 = reply.second;
                if (name == "DHCPv6.Create") createdDhcp6 = reply.second;
                if (name == "DHCPv4.SessionInfo.CreateSessionInfo") createdInfo4 = reply.second;
                if (name == "DHCPv6.SessionInfo.CreateSessionInfo") createdInfo6 = reply.second;
                if (name.rfind("ICMP", 0) == 0 && name.find(".CreateSession") != std::string::npos) createdSession = reply.second;
                if (name == "HTTP.Server.Create") createdServer = reply.second;
                if (name == "HTTP.Client.CreatePageRequestSchedule") createdSchedule = reply.second;
                if (name == "Stream.Create") createdStream = reply.second;
                if (name == "Trigger.CreateBasic") createdTrigger = reply.second;
                if (name == "SizeDistribution.Create") createdSizes = reply.second;
                if (name == "Latency.Basic.Create" || name == "Latency.Tracker.Create") createdLatency = reply.second;
                if (name == "Frame.Create") createdFrame = reply.second;
                if (name == "OutOfSequence.Create") createdChecker = reply.second;
                if (name == "FrameModifier.AddIncrementalFieldModifier") createdFieldModifier = reply.second;
                if (name == "FrameModifier.AddRandomFieldModifier") createdRandomFieldModifier = reply.second;
                if (name == "Server.GetVersion") {
                    EXPECT_EQ(RPC::Extract<std::string>(reply.second), "5.5");
                }
            }
        }
        child.signal(signal);
        EXPECT_EQ(child.wait(10s), std::optional<int>(0));

        std::ifstream in(journal);
        std::vector<std::string> commands;
        long long lastId = -1;
        for (std::string text; std::getline(in, text);) {
            const Json entry = Json::parse(text);
            EXPECT_GT(entry["id"].asInt(), lastId) << "message ids of one client grow";
            lastId = entry["id"].asInt();
            commands.push_back(entry["command"].asString());
        }
        EXPECT_EQ(commands, sent);
        std::remove(scenario.c_str());
        std::remove(journal.c_str());
    }
}

TEST(TestServerProcess, BadStartsExitWithoutListening) {
    const std::string badScenario = TempPath("bad.json");
    std::ofstream(badScenario) << R"({"close_after": -1})";
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"--port", "70000"}, 2},
        {{"--port"}, 2},
        {{"--verbose"}, 2},
        {{"--scenario", TempPath("missing.json")}, 2},
        {{"--scenario", badScenario}, 2},
        {{"--host", "not-an-address"}, 1},
        {{"--journal", "/nonexistent-directory/journal.jsonl"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        Child child(c.args);
        EXPECT_EQ(child.firstLine(), "");
        EXPECT_EQ(child.wait(10s), std::optional<int>(c.status));
    }
    std::remove(badScenario.c_str());
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
