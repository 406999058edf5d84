// Building a transmit stream against a simulated traffic server on
// loopback, side by side with one bare round trip to the same server:
//
//   Stream/Build100x64   TxStreamAdd, 100 frames of 64 bytes (FrameAdd,
//                        BytesSet) and Start; counting the requests and
//                        removing the stream run outside the timing
//   Port/RoundTrip       one "Port.GetMDL", the cost of one awaited request
//
// Build100x64 reports requests (sent per stream, read from the server's
// journal) and s_per_request; compare the latter with RoundTrip, and
// both with RawSocket/PingPong of rpc_bench (plain sockets).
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
#include "api/stream/Frame.h"
#include "api/stream/Stream.h"
#include "bench/PortBench.h"

namespace {

using portbench::Bench;

constexpr int kFrames = 100;
// 64 bytes: broadcast destination, a local source, type 0x0800 and zeros.
const std::string kFrame64 = "ffffffffffff020000000001" "0800" + std::string(2 * 50, '0');

void BM_StreamBuild(benchmark::State& state) {
    Bench bench;
    long long requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long long before = bench.requests();
        state.ResumeTiming();
        API::Stream* stream = bench.port().TxStreamAdd();
        for (int i = 0; i < kFrames; ++i) stream->FrameAdd()->BytesSet(kFrame64);
        stream->Start();
        state.PauseTiming();
        requests += bench.requests() - before;
        bench.port().TxStreamRemove(*stream);
        state.ResumeTiming();
    }
    const double perStream = static_cast<double>(requests) / static_cast<double>(state.iterations());
    state.counters["requests"] = perStream;
    // Timed seconds over all requests.
    state.counters["s_per_request"] =
        benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RoundTrip(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) benchmark::DoNotOptimize(bench.port().MDLGet());
}

}  // namespace

BENCHMARK(BM_StreamBuild)->Name("Stream/Build100x64")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoundTrip)->Name("Port/RoundTrip")->Unit(benchmark::kMicrosecond)->UseRealTime();
