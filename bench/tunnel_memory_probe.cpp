// What a TCP tunnel holds in memory, in the library's process and in the
// simulated server's (kestrix-testserver, run as a process of its own):
//
//   transfer   a loopback service writes kTransfer incompressible bytes and
//              closes; a local program reads them through the tunnel.
//              Peak resident size over the transfer (VmHWM, reset before
//              it), above the resident size before it, of both processes;
//              the bytes that came, and the throughput of a whole transfer.
//   reply      the server answers the first Receive with kBigReply bytes of
//              one letter (a small compressed frame); the local program
//              reads them. Peak resident size of the library's process
//              while that one reply comes in and is written out.
//   flood      a loopback service writes incompressible bytes as fast as
//              the tunnel takes them, to a local program that reads
//              nothing, for kFloodTime. Resident size growth of both
//              processes over that time.
//
// Each run is a fresh process of this program (--one transfer|flood) with
// a fresh server, so no run inherits another's heap; the medians over the
// runs are printed.
//
//   tunnel_memory_probe [runs]     (default 5)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/port/KestrixPort.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "api/tunnel/TCPTunnel.h"
#include "bench/IncompressibleBytes.h"
#include "tests/api/tunnel/LoopbackPeers.h"

extern char** environ;

namespace {

using tunneltest::Service;
using tunneltest::Stream;

constexpr std::size_t kTransfer = 200000000;
constexpr std::size_t kBigReply = std::size_t(64) << 20;
constexpr std::chrono::seconds kFloodTime{3};
constexpr std::size_t kFloodLimit = std::size_t(4) << 30;  // bounds the flood's loop

// 4 MiB of incompressible bytes, repeated.
const std::string& RandomBlock() {
    static const std::string block = benchdata::IncompressibleBytes(std::size_t(4) << 20);
    return block;
}

void WriteRandom(Stream& stream, std::size_t total) {
    const std::string& block = RandomBlock();
    for (std::size_t sent = 0; sent < total; sent += block.size()) {
        if (!stream.sendAll(block.substr(0, std::min(block.size(), total - sent)))) return;
    }
}
void TransferSource(Stream& stream) { WriteRandom(stream, kTransfer); }
void FloodSource(Stream& stream) { WriteRandom(stream, kFloodLimit); }

// A field of /proc/<pid>/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, key.size() + 1, key + ":") == 0) return std::stol(line.substr(key.size() + 1));
    }
    throw std::runtime_error("no " + key + " for process " + std::to_string(pid));
}

// Sets the process's peak resident size to its current one.
void ResetPeak(pid_t pid) {
    std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
    clear << "5";
}

// kestrix-testserver on a port of the system's choice, with the scenario
// file `scenario` unless empty; ended on destruction.
class ServerProcess {
public:
    explicit ServerProcess(std::string scenario = "") {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char path[] = KESTRIX_TESTSERVER;
        char portFlag[] = "--port";
        char zero[] = "0";
        char scenarioFlag[] = "--scenario";
        char* argv[] = {path, portFlag, zero, scenarioFlag, &scenario[0], nullptr};
        if (scenario.empty()) argv[3] = nullptr;
        const int failed = posix_spawn(&pid_, path, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (failed != 0) throw std::runtime_error(std::string("cannot start ") + path);
        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const std::size_t colon = line.rfind(':');
        if (line.compare(0, 13, "listening on ") != 0 || colon == std::string::npos) {
            throw std::runtime_error("unexpected server output: " + line);
        }
        port_ = static_cast<unsigned short>(std::stoi(line.substr(colon + 1)));
    }
    ~ServerProcess() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    pid_t pid() const { return pid_; }
    unsigned short port() const { return port_; }

private:
    pid_t pid_ = -1;
    unsigned short port_ = 0;
};

struct ProbeRoot : API::Kestrix {};

// A loopback port on which nothing listens (bound, then released).
unsigned short FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A scenario file whose first Receive answer is kBigReply letters; removed
// on destruction.
class BigReplyScenario {
public:
    BigReplyScenario() {
        char name[] = "/tmp/tunnel-probe-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0) throw std::runtime_error("mkstemp");
        ::close(fd);
        path_ = name;
        std::ofstream out(path_);
        out << R"({"replies": {"TCP.Socket.Receive": [{"payload": {"STRING": [")" << std::string(kBigReply, 'r')
            << R"("]}, "once": true}]}})";
    }
    ~BigReplyScenario() { ::unlink(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// One run in this process; prints "<name> <value>" lines.
int RunOne(const std::string& what) {
    std::unique_ptr<BigReplyScenario> scenario;
    if (what == "reply") scenario = std::make_unique<BigReplyScenario>();
    ServerProcess server(scenario ? scenario->path() : "");
    Service source(what == "transfer" ? &TransferSource : what == "flood" ? &FloodSource : &Service::Echo);
    RandomBlock();
    API::ChildObject<API::Kestrix> root(new ProbeRoot);
    root->Initialize();
    API::KestrixPort* port = root->ServerAdd("127.0.0.1", server.port(), 10000000000LL)->PortCreate("trunk-1-1");
    API::TCPTunnel* tunnel = port->TunnelTcpAdd();
    const unsigned short local = FreePort();
    tunnel->LocalPortSet(local);
    tunnel->RemotePortSet(source.port());
    tunnel->RemoteAddressSet("127.0.0.1");
    tunnel->Start();

    const pid_t self = ::getpid();
    ResetPeak(self);
    ResetPeak(server.pid());
    const long clientBefore = StatusKiB(self, "VmRSS");
    const long serverBefore = StatusKiB(server.pid(), "VmRSS");
    std::unique_ptr<Stream> conn = Stream::Connect(local);
    if (what == "transfer") {
        const auto began = std::chrono::steady_clock::now();
        std::size_t received = 0;
        std::vector<char> buffer(std::size_t(1) << 20);
        for (;;) {
            const ssize_t n = ::recv(conn->fd(), buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            received += static_cast<std::size_t>(n);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::printf("client_peak_mib %.1f\n", (StatusKiB(self, "VmHWM") - clientBefore) / 1024.0);
        std::printf("server_peak_mib %.1f\n", (StatusKiB(server.pid(), "VmHWM") - serverBefore) / 1024.0);
        std::printf("received_mb %.1f\n", received / 1e6);
        if (received == kTransfer) std::printf("throughput_mb_s %.1f\n", kTransfer / 1e6 / seconds);
    } else if (what == "reply") {
        // Read and checked in pieces, so that only the tunnel holds the reply.
        std::size_t matching = 0;
        for (std::string piece; matching < kBigReply; matching += piece.size()) {
            piece = conn->read(std::min(kBigReply - matching, std::size_t(1) << 20));
            if (piece.empty() || piece.find_first_not_of('r') != std::string::npos) break;
        }
        if (matching != kBigReply) {
            std::fprintf(stderr, "the reply came wrong after %zu bytes\n", matching);
            return 1;
        }
        std::printf("client_peak_mib %.1f\n", (StatusKiB(self, "VmHWM") - clientBefore) / 1024.0);
    } else {
        std::this_thread::sleep_for(kFloodTime);
        std::printf("client_growth_mib %.1f\n", (StatusKiB(self, "VmRSS") - clientBefore) / 1024.0);
        std::printf("server_growth_mib %.1f\n", (StatusKiB(server.pid(), "VmRSS") - serverBefore) / 1024.0);
    }
    conn.reset();
    root.reset();
    return 0;
}

// Runs `--one what` in a child process; its "<name> <value>" lines.
std::vector<std::pair<std::string, double>> RunChild(const char* self, const std::string& what) {
    const std::string command = std::string(self) + " --one " + what;
    FILE* child = ::popen(command.c_str(), "r");
    if (!child) throw std::runtime_error("cannot run " + command);
    std::vector<std::pair<std::string, double>> values;
    char line[256];
    while (std::fgets(line, sizeof line, child)) {
        std::istringstream fields(line);
        std::string name;
        double value = 0;
        if (fields >> name >> value) values.emplace_back(name, value);
    }
    if (::pclose(child) != 0) values.emplace_back("failed_runs", 1);
    return values;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--one") return RunOne(argv[2]);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
#ifdef NDEBUG
    std::printf("build: optimized; runs: %d; transfer %zu bytes; reply %zu bytes; flood %lld s\n", runs, kTransfer,
                kBigReply, static_cast<long long>(kFloodTime.count()));
#else
    std::printf("build: DEBUG - numbers are not representative; runs: %d\n", runs);
#endif
    for (const char* what : {"transfer", "reply", "flood"}) {
        std::vector<std::string> names;
        std::vector<std::vector<double>> samples;
        for (int run = 0; run < runs; ++run) {
            for (const auto& value : RunChild(argv[0], what)) {
                auto at = std::find(names.begin(), names.end(), value.first);
                if (at == names.end()) {
                    names.push_back(value.first);
                    samples.emplace_back();
                    at = names.end() - 1;
                }
                samples[static_cast<std::size_t>(at - names.begin())].push_back(value.second);
            }
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::printf("%-9s %-18s median %8.1f  (min %.1f, max %.1f)\n", what, names[i].c_str(),
                        Median(samples[i]), *std::min_element(samples[i].begin(), samples[i].end()),
                        *std::max_element(samples[i].begin(), samples[i].end()));
        }
    }
    return 0;
}
