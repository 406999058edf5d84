// A blocking call's time on a connection that one other thread floods
// with fire-and-forget requests (setter-sized bodies, about 70 bytes),
// against the library's request server on loopback (in a child process):
//
//   BlockingCall/0   no flood: the plain round trip
//   BlockingCall/1   the flood runs for the whole measurement
//
// Each iteration is one blocking call, timed by hand. Counters: the median
// and 99th percentile of the call (us), the most bytes seen waiting to be
// written (MiB), the growth of the process's resident memory over the run
// (MiB) and the flood's requests per second.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "rpc/Client.h"
#include "rpc/Command.h"
#include "rpc/Server.h"

namespace Orvanta {
namespace Communication {
namespace QueueBench {
ORVANTA_COMMAND(Set, int(long long, std::string));
ORVANTA_COMMAND(Echo, long long(long long));
}  // namespace QueueBench
}  // namespace Communication
}  // namespace Orvanta

namespace RPC = Orvanta::RPC;
namespace QueueBench = Orvanta::Communication::QueueBench;

namespace {

// The library's request server in a child process, so that the resident
// memory measured is the client's alone.
class QueueBenchServer {
public:
    QueueBenchServer() {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::close(pipeFds[0]);
            RPC::Server server;
            server.registerCommand<QueueBench::Set>([](RPC::ClientSession&, long long, const std::string&) { return 0; });
            server.registerCommand<QueueBench::Echo>([](RPC::ClientSession&, long long v) { return v; });
            const unsigned short port = server.bind("127.0.0.1", 0);
            if (::write(pipeFds[1], &port, sizeof port) != sizeof port) ::_exit(1);
            ::close(pipeFds[1]);
            server.listen();
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        const bool read = ::read(pipeFds[0], &port_, sizeof port_) == sizeof port_;
        ::close(pipeFds[0]);
        if (!read) throw std::runtime_error("the server process did not start");
    }
    ~QueueBenchServer() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    unsigned short port() const { return port_; }

private:
    pid_t pid_ = -1;
    unsigned short port_ = 0;
};

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_BlockingCall(benchmark::State& state) {
    const bool flooding = state.range(0) != 0;
    QueueBenchServer server;
    auto client = std::make_unique<RPC::Client>("127.0.0.1", server.port(), 5);
    const double residentBefore = ResidentMiB();

    std::atomic<bool> stop{false};
    std::atomic<long long> sent{0};
    std::atomic<std::size_t> mostQueued{0};
    std::thread flood;
    if (flooding) {
        flood = std::thread([&] {
            const std::string value(32, 'v');
            for (long long i = 0; !stop.load(std::memory_order_relaxed); ++i) {
                client->send_no_return<QueueBench::Set>(i, value);
                if ((i & 255) == 0) mostQueued = std::max(mostQueued.load(), client->queuedBytes());
                sent.store(i + 1, std::memory_order_relaxed);
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the flood set in
    }

    std::vector<double> micros;
    const auto start = std::chrono::steady_clock::now();
    long long n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(client->do_send<QueueBench::Echo>(std::make_tuple(++n)));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
        state.SetIterationTime(took.count());
        micros.push_back(took.count() * 1e6);
    }
    const std::chrono::duration<double> ran = std::chrono::steady_clock::now() - start;
    const double residentAfter = ResidentMiB();
    stop = true;
    if (flood.joinable()) flood.join();

    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros.empty() ? 0 : micros[micros.size() / 2];
    state.counters["p99_us"] = micros.empty() ? 0 : micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["queued_max_MiB"] = double(mostQueued.load()) / (1024.0 * 1024.0);
    state.counters["rss_growth_MiB"] = residentAfter - residentBefore;
    state.counters["flood_per_s"] = double(sent.load()) / ran.count();

    // What the flood queued goes out before the next run (bounded).
    for (int i = 0; i < 600000 && client->queuedBytes() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    client.reset();
}
BENCHMARK(BM_BlockingCall)->Arg(0)->Arg(1)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMicrosecond);

}  // namespace
