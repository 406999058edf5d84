// API::Kestrix::ResultsRefresh of 10,000 counter snapshots spread over 4
// simulated traffic servers on loopback (2,500 each), side by side, for
// port snapshots (2,500 ports per server) and stream snapshots (2,500
// streams of one port per server):
//
//   ResultsRefresh/Batched         the servers list "Port.GetCounters/Batch":
//                                  one request per server, all sent before
//                                  the first reply is taken in
//   ResultsRefresh/OneByOne        the servers do not list it: one
//                                  "Port.GetCounters" per snapshot, each
//                                  awaited before the next is sent
//   StreamResultsRefresh/Batched   the same with "Stream.GetCounters/Batch"
//   StreamResultsRefresh/OneByOne  and "Stream.GetCounters"
//   HTTPResultsRefresh/Batched     the same with HTTP session snapshots (2,500
//                                  HTTP clients of one port per server) and
//                                  "HTTP.SessionInfo.GetCumulativeSnapshot/Batch"
//   HTTPResultsRefresh/OneByOne    and "HTTP.SessionInfo.GetCumulativeSnapshot"
//
// Each OneByOne also reports batched_ms, one_by_one_ms and the ratio
// one_by_one_ms / batched_ms (the gain of batching) of its family. The
// setup (creating the objects and their snapshots) runs once per variant,
// outside the timing. Run the whole program: the ratios need both variants.
//
//   PortCounterRead/unrelated:N    one port's counter snapshot refreshed
//                                  ("Port.GetCounters") on a simulated
//                                  server that also holds N unrelated
//                                  objects: a third each of other ports,
//                                  streams of those ports (a frame each,
//                                  never started: a started stream sends to
//                                  every port) and HTTP clients of those
//                                  ports. The read port has an HTTP server,
//                                  an HTTP client and a stream of its own.
//                                  Its time should not grow with N.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/http/HTTPClient.h"
#include "api/http/results/HTTPResultSnapshot.h"
#include "api/port/KestrixPort.h"
#include "api/port/results/KestrixPortResultSnapshot.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "api/stream/Stream.h"
#include "api/stream/StreamResultSnapshot.h"
#include "tests/testserver/core/TestServer.h"

namespace {

namespace ts = kestrix::testserver;

constexpr int kServers = 4;
constexpr int kPerServer = 2500;

// Whose snapshots are refreshed.
enum class Family { Port, Stream, HTTP };
// The batched command of each family, in Family order.
const char* const kBatchCommands[] = {"Port.GetCounters/Batch", "Stream.GetCounters/Batch",
                                      "HTTP.SessionInfo.GetCumulativeSnapshot/Batch"};
constexpr long long kConnectTimeout = 10000000000LL;

// A simulated traffic server running on a thread of its own.
class Server {
public:
    Server(bool batch, Family family) {
        ts::Options options;
        options.host = "127.0.0.1";
        options.port = 0;
        if (!batch) options.scenario.removedCommands.insert(kBatchCommands[static_cast<int>(family)]);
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

// The servers, a root connected to them and the snapshots of all ports or
// streams.
struct Setup {
    Setup(bool batch, Family family) {
        for (int i = 0; i < kServers; ++i) servers.push_back(std::make_unique<Server>(batch, family));
        root = API::ChildObject<API::Kestrix>(new BenchRoot);
        root->Initialize();
        for (const auto& server : servers) {
            API::KestrixServer* connection = root->ServerAdd(server->host(), server->port(), kConnectTimeout);
            if (family == Family::Port) {
                for (int p = 0; p < kPerServer; ++p) {
                    API::KestrixPort* port = connection->PortCreate("trunk-1-" + std::to_string(1 + p % 4));
                    port->Start();
                    snapshots.push_back(port->ResultGet());
                }
                continue;
            }
            API::KestrixPort* port = connection->PortCreate("trunk-1-1");
            if (family == Family::HTTP) {
                for (int c = 0; c < kPerServer; ++c) snapshots.push_back(port->ProtocolHttpClientAdd()->ResultGet());
                continue;
            }
            for (int s = 0; s < kPerServer; ++s) {
                API::Stream* stream = port->TxStreamAdd();
                stream->FrameAdd();
                snapshots.push_back(stream->ResultGet());
            }
            port->Start();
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

double g_batchedMs[3] = {0, 0, 0};

double Refresh(benchmark::State& state, bool batch, Family family) {
    Setup setup(batch, family);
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

template <Family F>
void BM_Batched(benchmark::State& state) {
    g_batchedMs[static_cast<int>(F)] = Refresh(state, true, F);
    state.counters["batched_ms"] = g_batchedMs[static_cast<int>(F)];
}

template <Family F>
void BM_OneByOne(benchmark::State& state) {
    const double oneByOneMs = Refresh(state, false, F);
    const double batchedMs = g_batchedMs[static_cast<int>(F)];
    state.counters["one_by_one_ms"] = oneByOneMs;
    if (batchedMs > 0) {
        state.counters["batched_ms"] = batchedMs;
        state.counters["ratio"] = oneByOneMs / batchedMs;
    }
}

void BM_PortCounterRead(benchmark::State& state) {
    const long long unrelated = state.range(0);
    Server server(true, Family::Port);
    API::ChildObject<API::Kestrix> root(new BenchRoot);
    root->Initialize();
    API::KestrixServer* connection = root->ServerAdd(server.host(), server.port(), kConnectTimeout);
    API::KestrixPort* port = connection->PortCreate("trunk-1-1");
    port->ProtocolHttpServerAdd();
    port->ProtocolHttpClientAdd();
    port->TxStreamAdd()->FrameAdd();
    const long long others = unrelated / 3;
    std::vector<API::KestrixPort*> otherPorts;
    for (long long p = 0; p < others; ++p) {
        otherPorts.push_back(connection->PortCreate("trunk-1-" + std::to_string(2 + p % 3)));
    }
    for (long long s = 0; s < others; ++s) otherPorts[static_cast<std::size_t>(s)]->TxStreamAdd()->FrameAdd();
    for (long long c = 0; c < unrelated - 2 * others; ++c) {
        otherPorts[static_cast<std::size_t>(c % others)]->ProtocolHttpClientAdd();
    }
    API::AbstractRefreshableResult* snapshot = port->ResultGet();
    for (auto _ : state) root->ResultsRefresh({snapshot});
    state.counters["unrelated"] = static_cast<double>(unrelated);
    root.reset();  // the connection goes before the server
}

}  // namespace

// A fixed iteration count runs each variant's function once, so its setup
// (10,000 ports) is built once.
BENCHMARK(BM_Batched<Family::Port>)->Name("ResultsRefresh/Batched")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_OneByOne<Family::Port>)->Name("ResultsRefresh/OneByOne")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_Batched<Family::Stream>)->Name("StreamResultsRefresh/Batched")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(10);
BENCHMARK(BM_OneByOne<Family::Stream>)->Name("StreamResultsRefresh/OneByOne")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(10);
BENCHMARK(BM_Batched<Family::HTTP>)->Name("HTTPResultsRefresh/Batched")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(10);
BENCHMARK(BM_OneByOne<Family::HTTP>)->Name("HTTPResultsRefresh/OneByOne")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(10);
BENCHMARK(BM_PortCounterRead)->Name("PortCounterRead")->ArgName("unrelated")->Arg(1000)->Arg(10000)
    ->Unit(benchmark::kMicrosecond)->UseRealTime();
