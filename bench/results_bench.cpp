// API::Kestrix::ResultsRefresh of 10,000 port counter snapshots spread over
// 4 simulated traffic servers on loopback (2,500 ports each), side by side:
//
//   ResultsRefresh/Batched    the servers list "Port.GetCounters/Batch": one
//                             request per server, all sent before the first
//                             reply is taken in
//   ResultsRefresh/OneByOne   the servers do not list it: one
//                             "Port.GetCounters" per snapshot, each awaited
//                             before the next is sent
//
// OneByOne also reports batched_ms, one_by_one_ms and the ratio
// one_by_one_ms / batched_ms (the gain of batching). The setup (creating
// the ports and their snapshots) runs once per variant, outside the timing.
// Run the whole program: the ratio needs both variants.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/port/KestrixPort.h"
#include "api/port/results/KestrixPortResultSnapshot.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "tests/testserver/core/TestServer.h"

namespace {

namespace ts = kestrix::testserver;

constexpr int kServers = 4;
constexpr int kPortsPerServer = 2500;
constexpr long long kConnectTimeout = 10000000000LL;

// A simulated traffic server running on a thread of its own.
class Server {
public:
    explicit Server(bool batch) {
        ts::Options options;
        options.host = "127.0.0.1";
        options.port = 0;
        if (!batch) options.scenario.removedCommands.insert("Port.GetCounters/Batch");
        server_ = std::make_unique<ts::TestServer>(std::move(options));
        thread_ = std::thread([this] {
            try {
                server_->run();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "test server failed: %s\n", e.what());
            }
        });
    }
    ~Server() {
        server_->stop();
        thread_.join();
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    const std::string& host() const { return server_->host(); }
    unsigned short port() const { return server_->port(); }

private:
    std::unique_ptr<ts::TestServer> server_;
    std::thread thread_;
};

// A root of its own, so both variants can live side by side.
struct BenchRoot : API::Kestrix {};

// The servers, a root connected to them and the snapshots of all ports.
struct Setup {
    explicit Setup(bool batch) {
        for (int i = 0; i < kServers; ++i) servers.push_back(std::make_unique<Server>(batch));
        root = API::ChildObject<API::Kestrix>(new BenchRoot);
        root->Initialize();
        for (const auto& server : servers) {
            API::KestrixServer* connection = root->ServerAdd(server->host(), server->port(), kConnectTimeout);
            for (int p = 0; p < kPortsPerServer; ++p) {
                API::KestrixPort* port = connection->PortCreate("trunk-1-" + std::to_string(1 + p % 4));
                port->Start();
                snapshots.push_back(port->ResultGet());
            }
        }
    }
    ~Setup() {
        snapshots.clear();
        root.reset();  // the connections go before the servers
        servers.clear();
    }

    std::vector<std::unique_ptr<Server>> servers;
    API::ChildObject<API::Kestrix> root;
    std::vector<API::AbstractRefreshableResult*> snapshots;
};

double g_batchedMs = 0;

double Refresh(benchmark::State& state, bool batch) {
    Setup setup(batch);
    double totalMs = 0;
    long long runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        setup.root->ResultsRefresh(setup.snapshots);
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(setup.snapshots.size()));
    return runs ? totalMs / static_cast<double>(runs) : 0;
}

void BM_ResultsRefreshBatched(benchmark::State& state) {
    g_batchedMs = Refresh(state, true);
    state.counters["batched_ms"] = g_batchedMs;
}

void BM_ResultsRefreshOneByOne(benchmark::State& state) {
    const double oneByOneMs = Refresh(state, false);
    state.counters["one_by_one_ms"] = oneByOneMs;
    if (g_batchedMs > 0) {
        state.counters["batched_ms"] = g_batchedMs;
        state.counters["ratio"] = oneByOneMs / g_batchedMs;
    }
}

}  // namespace

// A fixed iteration count runs each variant's function once, so its setup
// (10,000 ports) is built once.
BENCHMARK(BM_ResultsRefreshBatched)->Name("ResultsRefresh/Batched")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_ResultsRefreshOneByOne)->Name("ResultsRefresh/OneByOne")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(10);
