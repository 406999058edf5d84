// The kestrix-testserver executable as the Python tests run it: a child
// process that reports its address, offers the commands the areas
// register, answers each one's example request, journals to a file and
// stops cleanly on SIGTERM and SIGINT.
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

#include "core/ExampleChecks.h"
#include "core/Json.h"
#include "core/TestServer.h"
#include "rpc/Client.h"

// posix_spawn below hands the child this process's environment.
extern char** environ;

namespace kestrix {
namespace testserver {
namespace {

namespace RPC = Orvanta::RPC;
using namespace std::chrono_literals;

// Sends one request, waits up to 10 s for the raw reply and throws when none comes, then splits
// the reply into result code and payload.
std::pair<RPC::ResultCode, RPC::RecursiveAttribute> Send(const RPC::Client& client, const std::string& name,
                                                         const RPC::RecursiveAttribute& args) {
    auto raw = client.sendImpl(name, args);
    if (raw.wait_for(10s) != std::future_status::ready) throw std::runtime_error("no reply to " + name);
    return RPC::SplitReply(raw.get());
}

// The process id and a counter that grows with each call keep the names apart: the third call in
// process 4321 yields "...testserver-process-4321-3-<name>".
std::string TempPath(const std::string& name) {
    static int counter = 0;
    return ::testing::TempDir() + "testserver-process-" + std::to_string(::getpid()) + "-" +
           std::to_string(++counter) + "-" + name;
}

// One child process with its standard output on a pipe.
class Child {
public:
    // Puts the executable path in front of `args` as argv[0]. The child's standard output goes to
    // a pipe that the parent reads, and its standard error goes to /dev/null.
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
        // The parent has just closed its write end, so a read returns end of file once the child
        // exits; only the read end is kept.
        out_ = out[0];
        // A failed spawn closes the pipe and throws from the constructor, so the destructor never
        // runs and nothing is killed.
        if (rc != 0) {
            ::close(out_);
            throw std::runtime_error("cannot start " + args[0]);
        }
    }
    ~Child() {
        // A child not yet reaped is killed and then waited for, so the test never leaves it
        // running or unreaped.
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
        // Reads a single byte at a time, so nothing past the first newline is taken from the pipe.
        while (line.empty() || line.back() != '\n') {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            // A deadline that has passed or a failed poll yields an empty string; end of file
            // below yields whatever was read, which may be empty.
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
            char c;
            if (::read(out_, &c, 1) != 1) return line;
            line += c;
        }
        // Drops the trailing newline that ended the loop.
        line.pop_back();
        return line;
    }

    void signal(int number) { ::kill(pid_, number); }

    // The exit status, or nothing when the child runs on past the wait.
    std::optional<int> wait(std::chrono::milliseconds timeout) {
        // Checks waitpid without blocking every 5 ms until the child ends or the timeout passes;
        // once a status is known, later calls return it at once because the child is already
        // reaped.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!status_) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                // The exit code for a normal exit, otherwise 128 plus the signal number: SIGKILL
                // (9) gives 137.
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
    // Built only to list the commands and example requests that the child must offer too.
    const TestServer registry{Options()};  // the areas' commands and examples; never run
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const std::string scenario = TempPath("scenario.json");
        const std::string journal = TempPath("journal.jsonl");
        // The scenario sets the version that the Server.GetVersion example must report.
        std::ofstream(scenario) << R"({"identity": {"version": "5.5"}})";

        // Port 0 lets the child pick a port, which it prints on its first line of output.
        Child child({"--port", "0", "--scenario", scenario, "--journal", journal});
        const std::string line = child.firstLine();
        const std::string prefix = "listening on 127.0.0.1:";
        // rfind at position 0 tests that the line starts with the prefix.
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        const int port = std::stoi(line.substr(prefix.size()));
        ASSERT_GT(port, 0);
        // The journal must show these commands in this order: first the GetCommands the client
        // sends on its own, then the one do_send sends below.
        std::vector<std::string> sent = {"RPC.Server.GetCommands"};  // the client's own request
        {
            RPC::Client client("127.0.0.1", static_cast<unsigned short>(port), 10);
            const std::vector<std::string> names = client.do_send<RPC::Detail::GetCommands>({});
            sent.push_back("RPC.Server.GetCommands");
            ExpectCommandListCovered(names, registry.commandNames(), registry.examples());

            // Every offered command answers 100 to its example.
            std::vector<std::string> versions;
            const auto send = [&](const std::string& name, const RPC::RecursiveAttribute& args) {
                const auto reply = Send(client, name, args);
                return std::make_pair(static_cast<int>(reply.first), reply.second);
            };
            // Each example sent is appended, in order, for the comparison with the journal.
            for (const ExampleExchange& exchange : ExpectExamplesAnswered(registry.examples(), send)) {
                sent.push_back(exchange.command);
                if (exchange.command == "Server.GetVersion") {
                    versions.push_back(RPC::Extract<std::string>(exchange.reply));
                }
            }
            EXPECT_EQ(versions, std::vector<std::string>{"5.5"});
        }
        // The client's block has closed its connection, so the signal must lead to a clean exit
        // with status 0.
        child.signal(signal);
        EXPECT_EQ(child.wait(10s), std::optional<int>(0));

        std::ifstream in(journal);
        std::vector<std::string> commands;
        long long lastId = -1;
        // Each journal line is one JSON entry; ids must grow strictly, and the commands must equal
        // `sent` exactly.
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
    // A negative close_after and a delay for a command name the server lacks are both scenario
    // errors.
    std::ofstream(badScenario) << R"({"close_after": -1})";
    const std::string misspeltScenario = TempPath("misspelt.json");
    std::ofstream(misspeltScenario) << R"({"delays": {"Port.Craete": 2000}})";
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Argument and scenario errors must exit with 2; the bad host and the journal path in a
    // missing directory must exit with 1.
    const Case cases[] = {
        {{"--port", "70000"}, 2},
        {{"--both", "--traffic-port", "-1"}, 2},
        {{"--port"}, 2},
        {{"--verbose"}, 2},
        {{"--scenario", TempPath("missing.json")}, 2},
        {{"--scenario", badScenario}, 2},
        {{"--scenario", misspeltScenario}, 2},
        {{"--host", "not-an-address"}, 1},
        {{"--journal", "/nonexistent-directory/journal.jsonl"}, 1},
    };
    for (const Case& c : cases) {
        // The case's last argument labels it in failure output.
        SCOPED_TRACE(c.args.back());
        Child child(c.args);
        // An empty first line means the child exited without reporting that it listens.
        EXPECT_EQ(child.firstLine(), "");
        EXPECT_EQ(child.wait(10s), std::optional<int>(c.status));
    }
    std::remove(badScenario.c_str());
    std::remove(misspeltScenario.c_str());
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
