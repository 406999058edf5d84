// Value-tree encoding and framing throughput.
//
//   Serialize/Deserialize  LIST of 1000 one-element INT64 counters
//   Serialize/Deserialize  one INT64 node of 1000 counters (baseline shape)
//   Serialize/Deserialize  LIST of 200 STRING nodes of 64 bytes
//   FrameBuild/FrameInflate  1 MiB compressible body
#include <benchmark/benchmark.h>

#include <cstring>

#include "rpc/Message.h"
#include "rpc/Serialize.h"

namespace RPC = Orvanta::RPC;
using RPC::MessageProtocol::Message;

namespace {

// Each of the 1000 children is packed as its own INT64 node, so Serialize walks a LIST of 1000
// separate nodes; the values are i * 1000003, from 0 up to 999 * 1000003 = 999002997.
RPC::RecursiveAttribute CounterList() {
    std::vector<RPC::RecursiveAttribute> v;
    for (long long i = 0; i < 1000; ++i) v.push_back(RPC::Pack(i * 1000003));
    return RPC::RecursiveAttribute(std::move(v));
}

// Holds the same 1000 values as CounterList, but in a single node built from one vector of long
// long, with no per-value child nodes.
RPC::RecursiveAttribute CounterVector() {
    std::vector<long long> v;
    for (long long i = 0; i < 1000; ++i) v.push_back(i * 1000003);
    return RPC::RecursiveAttribute(std::move(v));
}

RPC::RecursiveAttribute StringList() {
    std::vector<RPC::RecursiveAttribute> v;
    // Each string is 64 copies of one letter, and the letter cycles through a..z with i % 26; for
    // example i = 27 gives 'b'.
    for (int i = 0; i < 200; ++i) v.push_back(RPC::Pack(std::string(64, static_cast<char>('a' + i % 26))));
    return RPC::RecursiveAttribute(std::move(v));
}

std::string CompressibleBody() {
    std::string body;
    body.reserve(1 << 20);
    // Appends pieces such as "counter=5;" with the number cycling through 0..976 until at least 1
    // MiB is built, so the text repeats. The resize then trims the last piece so the body is
    // exactly 1 << 20 bytes.
    for (int i = 0; body.size() < (1u << 20); ++i) body += "counter=" + std::to_string(i % 977) + ";";
    body.resize(1 << 20);
    return body;
}

template <RPC::RecursiveAttribute (*Make)()>
void BM_Serialize(benchmark::State& state) {
    const RPC::RecursiveAttribute tree = Make();
    // Serialized once before the loop to learn the wire size, which feeds both the
    // bytes-per-second figure and the wire_bytes counter.
    const std::size_t bytes = RPC::Serialize(tree).size();
    for (auto _ : state) benchmark::DoNotOptimize(RPC::Serialize(tree));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["wire_bytes"] = double(bytes);
}

template <RPC::RecursiveAttribute (*Make)()>
void BM_Deserialize(benchmark::State& state) {
    // The input is serialized once, outside the timing, so the loop measures only Deserialize;
    // throughput is counted in wire bytes.
    const std::string bytes = RPC::Serialize(Make());
    for (auto _ : state) benchmark::DoNotOptimize(RPC::Deserialize(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_FrameBuild(benchmark::State& state) {
    const std::string body = CompressibleBody();
    for (auto _ : state) benchmark::DoNotOptimize(Message(body));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
    // Builds one more frame after the loop so frame_bytes reports the framed size, to set against
    // the 1 MiB body.
    state.counters["frame_bytes"] = double(Message(body).data().size());
}

void BM_FrameInflate(benchmark::State& state) {
    const std::string body = CompressibleBody();
    const Message sent(body);
    for (auto _ : state) {
        Message in;
        // Mirrors the receive path: the header is copied and decoded first, because body_size() is
        // read only after decode_header. The body bytes follow, then inflate_body runs on them.
        std::memcpy(in.header(), sent.data().data(), RPC::MessageProtocol::kHeaderSize);
        in.decode_header();
        std::memcpy(in.body(), sent.data().data() + RPC::MessageProtocol::kHeaderSize, in.body_size());
        in.inflate_body();
        benchmark::DoNotOptimize(in.data().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

}  // namespace

// Each tree shape is registered once for Serialize and once for Deserialize, under an explicit
// name.
BENCHMARK_TEMPLATE(BM_Serialize, CounterList)->Name("Serialize/List1000Int64");
BENCHMARK_TEMPLATE(BM_Deserialize, CounterList)->Name("Deserialize/List1000Int64");
BENCHMARK_TEMPLATE(BM_Serialize, CounterVector)->Name("Serialize/Int64x1000");
BENCHMARK_TEMPLATE(BM_Deserialize, CounterVector)->Name("Deserialize/Int64x1000");
BENCHMARK_TEMPLATE(BM_Serialize, StringList)->Name("Serialize/List200String64");
BENCHMARK_TEMPLATE(BM_Deserialize, StringList)->Name("Deserialize/List200String64");
BENCHMARK(BM_FrameBuild)->Name("Frame/Build1MiB");
BENCHMARK(BM_FrameInflate)->Name("Frame/Inflate1MiB");
