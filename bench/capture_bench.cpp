// Capture downloads from a simulated traffic server on loopback, side by
// side with a plain socket transfer:
//
//   Capture/Download/<n>     a raw capture of one port holds the <n> frames
//                            (64 bytes) that a stream of another port sent;
//                            timed: ResultGet, the fresh snapshot's download
//                            of all of them (items/s = frames/s). Adding,
//                            filling and removing the capture run outside
//                            the timing.
//   PacketDump/Download      a packet dump of the stream's interface while
//                            the stream sends kDumpFrames frames of 1514
//                            bytes; timed: Start into a local file, the
//                            stream's start, the download of the whole dump
//                            stream and Stop (which closes the file)
//   RawSocket/Transfer       the same number of bytes over one loopback TCP
//                            connection, written in 1 MiB blocks by one
//                            thread and read by another (the baseline)
//
// The byte benchmarks report MB (10^6 bytes) per second; PacketDump also
// the parts it asked for per download. Run them in one program so they
// share the machine's state.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "api/capture/Capture.h"
#include "api/capture/CaptureResultSnapshot.h"
#include "api/capture/PacketDump.h"
#include "api/port/KestrixPort.h"
#include "api/server/KestrixServer.h"
#include "api/stream/Frame.h"
#include "api/stream/Stream.h"
#include "bench/PortBench.h"

namespace {

using portbench::Bench;

constexpr long long kDumpFrames = 5000;
constexpr std::size_t kDumpFrameBytes = 1514;
// The dump stream: the PCAP file header, then a 16-byte record header and
// the bytes of each frame.
constexpr long long kDumpBytes = 24 + kDumpFrames * static_cast<long long>(16 + kDumpFrameBytes);

// `bytes` bytes in hex: broadcast destination, a local source, type
// 0x0800, then zeros.
std::string FrameHex(std::size_t bytes) {
    return "ffffffffffff020000000001" "0800" + std::string(2 * (bytes - 14), '0');
}

// A stream on `port` sending `count` frames of `bytes` bytes back to back;
// not started.
API::Stream* BackToBack(API::KestrixPort& port, long long count, std::size_t bytes) {
    API::Stream* stream = port.TxStreamAdd();
    stream->FrameAdd()->BytesSet(FrameHex(bytes));
    stream->NumberOfFramesSet(count);
    stream->InterFrameGapSet(0);
    return stream;
}

void BM_CaptureDownload(benchmark::State& state) {
    const long long frames = state.range(0);
    Bench bench;
    API::KestrixPort& receiver = bench.port();
    API::Stream* stream = BackToBack(*receiver.ServerGet()->PortCreate("trunk-1-2"), frames, 64);
    for (auto _ : state) {
        state.PauseTiming();
        API::CaptureRawPacket* capture = receiver.RxCaptureBasicAdd();
        capture->Start();
        stream->Start();
        // The frames leave 1 ns apart: all have left well within this.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        capture->Stop();
        state.ResumeTiming();

        const API::CaptureResultSnapshot* snapshot = capture->ResultGet();

        state.PauseTiming();
        const long long held = snapshot->PacketCountGet();
        receiver.RxCaptureBasicRemove(*capture);
        state.ResumeTiming();
        if (held != frames) {
            state.SkipWithError(("the capture held " + std::to_string(held) + " frames").c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

// Bytes per second in MB (10^6 bytes).
benchmark::Counter MegabytesPerSecond(const benchmark::State& state, long long bytes) {
    return benchmark::Counter(static_cast<double>(bytes) * static_cast<double>(state.iterations()) / 1e6,
                              benchmark::Counter::kIsRate);
}

long long FileSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<long long>(size);
}

void BM_PacketDumpDownload(benchmark::State& state) {
    Bench bench;
    API::Stream* stream = BackToBack(bench.port(), kDumpFrames, kDumpFrameBytes);
    API::PacketDump* dump = bench.port().ServerGet()->PacketDumpCreate(bench.port().InterfaceNameGet());
    const std::string file =
        (std::filesystem::temp_directory_path() / ("capture_bench_" + std::to_string(::getpid()) + ".pcap")).string();
    long long parts = 0;
    for (auto _ : state) {
        const long long before = bench.requests("PacketDump.DownloadPart");
        dump->Start(file);
        stream->Start();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (dump->FileSizeGet() < kDumpBytes && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        dump->Stop();

        state.PauseTiming();
        parts += bench.requests("PacketDump.DownloadPart") - before;
        const long long written = FileSize(file);
        state.ResumeTiming();
        if (written != kDumpBytes) {
            state.SkipWithError(("the dump file holds " + std::to_string(written) + " bytes").c_str());
            break;
        }
    }
    std::remove(file.c_str());
    state.counters["MB"] = MegabytesPerSecond(state, kDumpBytes);
    state.counters["parts"] = static_cast<double>(parts) / static_cast<double>(state.iterations());
}

// One loopback TCP connection: both ends.
class LoopbackPair {
public:
    LoopbackPair() {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("loopback listener");
        }
        writer_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (writer_ < 0 || ::connect(writer_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("loopback connect");
        }
        reader_ = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        if (reader_ < 0) throw std::runtime_error("loopback accept");
    }
    ~LoopbackPair() {
        ::close(writer_);
        ::close(reader_);
    }
    LoopbackPair(const LoopbackPair&) = delete;
    LoopbackPair& operator=(const LoopbackPair&) = delete;

    int writer() const { return writer_; }
    int reader() const { return reader_; }

private:
    int writer_ = -1;
    int reader_ = -1;
};

void BM_RawTransfer(benchmark::State& state) {
    LoopbackPair pair;
    const std::vector<char> block(1048576, 'x');
    std::vector<char> in(1048576);
    for (auto _ : state) {
        std::thread writer([&] {
            for (long long left = kDumpBytes; left > 0;) {
                const ssize_t n = ::write(pair.writer(), block.data(),
                                          static_cast<std::size_t>(std::min<long long>(left, 1048576)));
                if (n <= 0) return;
                left -= n;
            }
        });
        long long got = 0;
        while (got < kDumpBytes) {
            const ssize_t n = ::read(pair.reader(), in.data(), in.size());
            if (n <= 0) break;
            got += n;
        }
        writer.join();
        if (got != kDumpBytes) {
            state.SkipWithError("the transfer ended early");
            break;
        }
    }
    state.counters["MB"] = MegabytesPerSecond(state, kDumpBytes);
}

}  // namespace

BENCHMARK(BM_CaptureDownload)->Name("Capture/Download")->Arg(10000)->Arg(50000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PacketDumpDownload)->Name("PacketDump/Download")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawTransfer)->Name("RawSocket/Transfer")->Unit(benchmark::kMillisecond)->UseRealTime();
