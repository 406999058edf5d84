// A TCP tunnel through a simulated traffic server on loopback, side by side
// with a direct loopback connection to the same echo service:
//
//   Tunnel/Throughput/Compressible     kTransfer bytes of one repeated
//                                      letter written in 1 MiB blocks by one
//                                      thread to the tunnel's local port and
//                                      read back whole by another (each byte
//                                      crosses the tunnel twice); MB (10^6
//                                      bytes) per second of the bytes sent
//   Tunnel/Throughput/Incompressible   the same with pseudo-random bytes,
//                                      which the RPC connection's zlib cannot
//                                      shrink: what real data (compressed
//                                      files, encrypted sessions) gets
//   Direct/Throughput/...              the same two straight to the echo
//                                      service (the baseline)
//   Tunnel/RoundTrip                   one byte out and back on an open
//                                      connection
//   Direct/RoundTrip                   the same straight to the echo service
//
// The remote side of a tunnel is polled every 20 ms while no reply is in,
// so its round trip is bounded below by the server's answer, not by the
// sockets. Run them in one program so they share the machine's state.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "api/port/KestrixPort.h"
#include "api/tunnel/TCPTunnel.h"
#include "bench/IncompressibleBytes.h"
#include "bench/PortBench.h"
#include "tests/api/tunnel/LoopbackPeers.h"
#include "tests/support/ServerTestSupport.h"

namespace {

using tunneltest::Service;
using tunneltest::Stream;

constexpr std::size_t kTransfer = 64 << 20;
constexpr std::size_t kBlock = 1 << 20;

// A simulated server that keeps no journal (its Send requests carry the
// whole transfer), a port on it, an echo service and a started tunnel to it.
class TunnelBench {
public:
    TunnelBench() : echo_(&Service::Echo), bench_(false) {
        API::TCPTunnel* tunnel = bench_.port().TunnelTcpAdd();
        localPort_ = srvtest::ClosedPort();
        tunnel->LocalPortSet(localPort_);
        tunnel->RemotePortSet(echo_.port());
        tunnel->RemoteAddressSet("127.0.0.1");
        tunnel->Start();
    }

    unsigned short tunnelPort() const { return localPort_; }
    unsigned short echoPort() const { return echo_.port(); }

private:
    Service echo_;  // outlives the tunnel's connections to it
    portbench::Bench bench_;
    unsigned short localPort_ = 0;
};

TunnelBench& Fixture() {
    static TunnelBench bench;  // released at exit, after the runs
    return bench;
}

const std::string& CompressibleBlock() {
    static const std::string block(kBlock, 't');
    return block;
}

// Bytes zlib finds nothing to shrink in.
const std::string& IncompressibleBlock() {
    static const std::string block = benchdata::IncompressibleBytes(kBlock);
    return block;
}

void Transfer(benchmark::State& state, unsigned short port, const std::string& block) {
    for (auto _ : state) {
        std::unique_ptr<Stream> conn = Stream::Connect(port);
        std::thread writer([&] {
            for (std::size_t sent = 0; sent < kTransfer; sent += kBlock) conn->sendAll(block);
            conn->shutdownSend();
        });
        const std::size_t received = conn->readAll().size();
        writer.join();
        if (received != kTransfer) state.SkipWithError("the echo came back short");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTransfer));
}

void RoundTrip(benchmark::State& state, unsigned short port) {
    std::unique_ptr<Stream> conn = Stream::Connect(port);
    for (auto _ : state) {
        conn->sendAll("p");
        if (conn->read(1) != "p") state.SkipWithError("no echo");
    }
}

void BM_TunnelCompressible(benchmark::State& state) {
    Transfer(state, Fixture().tunnelPort(), CompressibleBlock());
}
void BM_TunnelIncompressible(benchmark::State& state) {
    Transfer(state, Fixture().tunnelPort(), IncompressibleBlock());
}
void BM_DirectCompressible(benchmark::State& state) { Transfer(state, Fixture().echoPort(), CompressibleBlock()); }
void BM_DirectIncompressible(benchmark::State& state) {
    Transfer(state, Fixture().echoPort(), IncompressibleBlock());
}
void BM_TunnelRoundTrip(benchmark::State& state) { RoundTrip(state, Fixture().tunnelPort()); }
void BM_DirectRoundTrip(benchmark::State& state) { RoundTrip(state, Fixture().echoPort()); }

BENCHMARK(BM_TunnelCompressible)->Name("Tunnel/Throughput/Compressible")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TunnelIncompressible)
    ->Name("Tunnel/Throughput/Incompressible")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DirectCompressible)->Name("Direct/Throughput/Compressible")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectIncompressible)
    ->Name("Direct/Throughput/Incompressible")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TunnelRoundTrip)->Name("Tunnel/RoundTrip")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DirectRoundTrip)->Name("Direct/RoundTrip")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
