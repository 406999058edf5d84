// A stream-level size setter over a stream of 100 frames against a
// simulated traffic server on loopback, beside one bare round trip:
//
//   StreamSizeModifier/MaximumSet100   MaximumSet on a stream-level growing
//                                      size modifier whose stream holds 100
//                                      frames, alternating 1600 and 1514;
//                                      the frames, the modifier and the
//                                      request count are made outside the
//                                      timing
//   Port/RoundTrip                     one "Port.GetMDL"
//
// MaximumSet100 reports requests (per setter call, read from the server's
// journal) and s_per_request; compare the latter with RoundTrip.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "api/core/ChildObject.h"
#include "api/port/KestrixPort.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "api/stream/Stream.h"
#include "api/stream/StreamSizeModifier.h"
#include "tests/testserver/core/Json.h"
#include "tests/testserver/core/TestServer.h"

namespace {

namespace ts = kestrix::testserver;

constexpr int kFrames = 100;
constexpr long long kConnectTimeout = 10000000000LL;

// A simulated traffic server on a thread of its own, a root connected to
// it and one port.
class Bench {
public:
    Bench() {
        ts::Options options;
        options.host = "127.0.0.1";
        options.port = 0;
        options.keepJournal = true;
        server_ = std::make_unique<ts::TestServer>(std::move(options));
        thread_ = std::thread([this] {
            try {
                server_->run();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "test server failed: %s\n", e.what());
            }
        });
        root_ = API::ChildObject<API::Kestrix>(new BenchRoot);
        root_->Initialize();
        port_ = root_->ServerAdd(server_->host(), server_->port(), kConnectTimeout)->PortCreate("trunk-1-1");
    }
    ~Bench() {
        root_.reset();  // the connection goes before the server
        server_->stop();
        thread_.join();
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    API::KestrixPort& port() { return *port_; }
    // Requests the server has received, destroy commands aside (those of a
    // removed stream arrive without being awaited).
    long long requests() const {
        long long count = 0;
        for (const ts::Json& entry : server_->journal()) {
            const std::string command = entry["command"].asString();
            if (command.size() < 8 || command.compare(command.size() - 8, 8, ".Destroy") != 0) ++count;
        }
        return count;
    }

private:
    struct BenchRoot : API::Kestrix {};

    std::unique_ptr<ts::TestServer> server_;
    std::thread thread_;
    API::ChildObject<API::Kestrix> root_;
    API::KestrixPort* port_ = nullptr;
};

void BM_StreamSizeSetter(benchmark::State& state) {
    Bench bench;
    API::Stream* stream = bench.port().TxStreamAdd();
    for (int i = 0; i < kFrames; ++i) stream->FrameAdd();
    API::StreamGrowingSizeModifier* modifier = stream->GrowingSizeModifierAdd();
    long long requests = 0;
    long long maximum = 1514;
    for (auto _ : state) {
        state.PauseTiming();
        const long long before = bench.requests();
        maximum = maximum == 1514 ? 1600 : 1514;
        state.ResumeTiming();
        modifier->MaximumSet(maximum);
        state.PauseTiming();
        requests += bench.requests() - before;
        state.ResumeTiming();
    }
    state.counters["requests"] = static_cast<double>(requests) / static_cast<double>(state.iterations());
    // Timed seconds over all requests.
    state.counters["s_per_request"] =
        benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SizeRoundTrip(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) benchmark::DoNotOptimize(bench.port().MDLGet());
}

}  // namespace

BENCHMARK(BM_StreamSizeSetter)->Name("StreamSizeModifier/MaximumSet100")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SizeRoundTrip)->Name("Port/RoundTrip")->Unit(benchmark::kMicrosecond)->UseRealTime();
