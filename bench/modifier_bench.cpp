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
#include "bench/PortBench.h"

namespace {

using portbench::Bench;

constexpr int kFrames = 100;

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
