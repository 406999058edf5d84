// Round trips on loopback, side by side:
//
//   RawSocket/PingPong    blocking sockets exchanging frames of the size of
//                         the do_send request and reply (the baseline)
//   Client/DoSend         do_send round trips against the request server
//                         (about 60-byte request body)
//   Client/DoSendRawPeer  do_send round trips against a blocking echo peer
//                         answering frames of the same sizes: the client's
//                         cost alone
//   Client/Async64        do_send_async with 64 requests in flight
//   Client/Batch10000     one batch request carrying 10,000 ids
//   Server/Dispatch       the request server handling one DoSend request
//                         body in memory (decode, lookup, handler, reply)
//
// After the table the program prints each figure per call (per id for the
// batch) as a ratio to the raw ping-pong, and the dispatch's share of a
// DoSend round trip; with repetitions the medians are used.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

#include "rpc/Client.h"
#include "rpc/Command.h"
#include "rpc/Message.h"
#include "rpc/Serialize.h"
#include "rpc/Server.h"

namespace Orvanta {
namespace Communication {
namespace Bench {
// Echo takes a string and a long long and returns a string; GetCounter takes a RemoteId and
// returns a long long.
ORVANTA_COMMAND(Echo, std::string(std::string, long long));
ORVANTA_COMMAND(GetCounter, long long(RPC::RemoteId));
}  // namespace Bench
}  // namespace Communication
}  // namespace Orvanta

namespace RPC = Orvanta::RPC;
namespace Bench = Orvanta::Communication::Bench;
using RPC::MessageProtocol::Message;

namespace {

// A 24-byte payload; together with the command name and the framing, it gives the request size
// quoted in the comment.
const std::string kPayload(24, 'p');  // request body of about 60 bytes

// The library's request server on a thread, for the lifetime of the process.
class BenchServer {
public:
    // All handlers are registered before bind. Binding to port 0 lets the system choose a free
    // port, which is stored for clients; listen then runs on the server's own thread.
    BenchServer() {
        server_.registerCommand<Bench::Echo>([](RPC::ClientSession&, const std::string& s, long long) { return s; });
        server_.registerCommand<Bench::GetCounter>([](RPC::ClientSession&, const RPC::RemoteId& id) {
            return id.asInt64() * 3;
        });
        // Registered by name rather than through a command type. The handler unpacks the first
        // argument as a list of ids and answers id * 3 for each, in the same order. It completes
        // at once by passing a ready future to done. If args is empty, at(0) throws.
        server_.registerCommandImpl("Bench.GetCounter/Batch",
                                    [](RPC::ClientSession&, RPC::RecursiveAttribute args, RPC::CompletionCallback done) {
                                        std::vector<RPC::RemoteId> ids;
                                        RPC::Unpack(args.checkedElements<RPC::RecursiveAttribute>().at(0), ids);
                                        std::vector<RPC::RecursiveAttribute> results;
                                        results.reserve(ids.size());
                                        for (const RPC::RemoteId& id : ids) results.push_back(RPC::Pack(id.asInt64() * 3));
                                        std::promise<RPC::RecursiveAttribute> p;
                                        p.set_value(RPC::RecursiveAttribute(std::move(results)));
                                        done(p.get_future());
                                    });
        port_ = server_.bind("127.0.0.1", 0);
        thread_ = std::thread([this] { server_.listen(); });
    }
    ~BenchServer() {
        server_.stop();
        thread_.join();
    }
    unsigned short port() const { return port_; }

    // A function-local static, built on first use and destroyed at process exit, so every
    // benchmark that uses it shares one server.
    static BenchServer& Instance() {
        static BenchServer server;
        return server;
    }

private:
    RPC::Server server_;
    unsigned short port_ = 0;
    std::thread thread_;
};

RPC::Client& SharedClient() {
    // One client for the whole process. BM_DoSend, BM_Async64 and BM_Batch10000 all reuse its
    // connection to the shared server.
    static RPC::Client client("127.0.0.1", BenchServer::Instance().port(), 5);
    return client;
}

// A blocking echo peer answering each frame with the frame of `replyBody`
// under the frame's id; the first frame with `firstReply` when one is given.
class RawEchoPeer {
public:
    // Both reply frames are built once with id 0, and serve patches in each request's id. An empty
    // firstReply means every frame gets reply_.
    explicit RawEchoPeer(const std::string& replyBody, const std::string& firstReply = std::string())
        : reply_(Message(replyBody, 0).data()), firstReply_(firstReply.empty() ? "" : Message(firstReply, 0).data()) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The address is zeroed, so the port is 0 and the system picks one; getsockname then reads
        // it back. A backlog of 1 is enough because serve accepts a single connection.
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 1) != 0)
            throw std::runtime_error("raw peer: bind/listen failed");
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The join waits until serve returns, which happens only when the client closes its socket or
    // a read or write fails. The client connection must therefore be closed before the peer is
    // destroyed.
    ~RawEchoPeer() {
        thread_.join();
        ::close(listen_);
    }
    unsigned short port() const { return port_; }

private:
    void serve() {
        // Only one connection is ever accepted. TCP_NODELAY keeps the small replies from being
        // held back by Nagle's algorithm.
        int fd = ::accept(listen_, nullptr, nullptr);
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char header[12];
        std::string body;
        bool first = true;
        // Each pass reads the 12-byte header, decodes it to learn the body size, reads the body
        // and then discards it. The loop ends on EOF, a short read, a header that fails to decode,
        // or a failed write.
        while (ReadAll(fd, header, 12)) {
            Message m;
            std::memcpy(m.header(), header, 12);
            if (!m.decode_header()) break;
            if (!ReadAll(fd, m.body(), m.body_size())) break;
            // A copy is taken each time, so the id written into it never changes the stored
            // templates.
            std::string reply = first && !firstReply_.empty() ? firstReply_ : reply_;
            first = false;
            std::memcpy(&reply[4], header + 4, 4);  // echo the id
            if (!WriteAll(fd, reply.data(), reply.size())) break;
        }
        ::close(fd);
    }

public:
    // Loops over partial reads. Any read returning 0 (EOF) or -1 gives false, and the caller is
    // not told how many bytes arrived.
    static bool ReadAll(int fd, char* p, std::size_t n) {
        while (n > 0) {
            ssize_t r = ::read(fd, p, n);
            if (r <= 0) return false;
            p += r;
            n -= static_cast<std::size_t>(r);
        }
        return true;
    }
    static bool WriteAll(int fd, const char* p, std::size_t n) {
        while (n > 0) {
            ssize_t r = ::write(fd, p, n);
            if (r <= 0) return false;
            p += r;
            n -= static_cast<std::size_t>(r);
        }
        return true;
    }

private:
    std::string reply_;
    std::string firstReply_;
    int listen_ = -1;
    unsigned short port_ = 0;
    std::thread thread_;
};

// A LIST of the command name and the packed argument tuple. BM_RawPingPong sends it and
// BM_ServerDispatch feeds it to the server; request_bytes adds the 12 header bytes to its size.
std::string RequestBody() {
    return RPC::Serialize(RPC::RecursiveAttribute(std::vector<RPC::RecursiveAttribute>{
        RPC::Pack(std::string("Bench.Echo")), RPC::PackValue(std::make_tuple(kPayload, 7LL))}));
}

// BM_ServerDispatch checks that the server's reply to RequestBody equals this body exactly.
std::string ReplyBody() {
    return RPC::Serialize(
        RPC::RecursiveAttribute(std::vector<RPC::RecursiveAttribute>{RPC::Pack(100), RPC::Pack(kPayload)}));
}

void BM_RawPingPong(benchmark::State& state) {
    const std::string request = RequestBody();
    RawEchoPeer peer(ReplyBody());
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(peer.port());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Sized to one whole reply frame, the 12-byte header plus ReplyBody, so each ReadAll takes
    // exactly one reply.
    std::string reply(12 + ReplyBody().size(), '\0');
    for (auto _ : state) {
        // The frame is built inside the loop, so the baseline also pays the framing cost a client
        // pays per call.
        Message m(request);
        RawEchoPeer::WriteAll(fd, m.data().data(), m.data().size());
        RawEchoPeer::ReadAll(fd, &reply[0], reply.size());
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations());
    state.counters["request_bytes"] = double(12 + request.size());
}

void BM_DoSend(benchmark::State& state) {
    RPC::Client& client = SharedClient();
    for (auto _ : state) benchmark::DoNotOptimize(client.do_send<Bench::Echo>(std::make_tuple(kPayload, 7LL)));
    state.SetItemsProcessed(state.iterations());
    state.counters["request_bytes"] = double(12 + RequestBody().size());
}

void BM_DoSendRawPeer(benchmark::State& state) {
    // The peer answers the client's first frame with this list naming Bench.Echo, and every later
    // frame with the Echo reply.
    const std::string commands = RPC::Serialize(RPC::RecursiveAttribute(std::vector<RPC::RecursiveAttribute>{
        RPC::Pack(100), RPC::RecursiveAttribute(std::vector<std::string>{"Bench.Echo"})}));
    RawEchoPeer peer(ReplyBody(), commands);
    {
        // The client lives in its own block so its connection closes before the peer's destructor
        // joins the serving thread.
        RPC::Client client("127.0.0.1", peer.port(), 5);
        for (auto _ : state) benchmark::DoNotOptimize(client.do_send<Bench::Echo>(std::make_tuple(kPayload, 7LL)));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["request_bytes"] = double(12 + RequestBody().size());
}

// Measures the server's handling of one request with no sockets involved. The first call checks
// the reply against ReplyBody and skips the benchmark on any mismatch.
void BM_ServerDispatch(benchmark::State& state) {
    RPC::Server server;
    server.registerCommand<Bench::Echo>([](RPC::ClientSession&, const std::string& s, long long) { return s; });
    const std::string request = RequestBody();
    if (server.TEST_Dispatch(request) != ReplyBody()) {
        state.SkipWithError("unexpected reply");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(server.TEST_Dispatch(request));
    state.SetItemsProcessed(state.iterations());
}

void BM_Async64(benchmark::State& state) {
    RPC::Client& client = SharedClient();
    constexpr int kInFlight = 64;
    std::vector<RPC::Future<std::string>> window;
    window.reserve(kInFlight);
    for (auto _ : state) {
        // All 64 requests are issued before any reply is awaited, so up to 64 are outstanding at
        // once. clear() keeps the capacity reserved for the next iteration.
        for (int i = 0; i < kInFlight; ++i)
            window.push_back(client.do_send_async<Bench::Echo>(std::make_tuple(kPayload, 7LL)));
        for (auto& f : window) benchmark::DoNotOptimize(f.get());
        window.clear();
    }
    state.SetItemsProcessed(state.iterations() * kInFlight);
}

void BM_Batch10000(benchmark::State& state) {
    RPC::Client& client = SharedClient();
    using BatchCmd = Orvanta::Communication::Batch<Orvanta::Communication::Bound<Bench::GetCounter>>;
    // The batch of ids 0..9999 is built once, outside the timing. A reply of any length other than
    // 10000 marks the run as failed.
    BatchCmd batch;
    for (long long i = 0; i < 10000; ++i) batch.append(RPC::RemoteId(i));
    for (auto _ : state) {
        std::vector<long long> results = client.do_send<BatchCmd>(batch.arguments());
        if (results.size() != 10000) state.SkipWithError("short batch reply");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

}  // namespace

// The console table, then the ratios of the closing note: every figure per
// call (per id for the batch) over the raw ping-pong's round trip.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    // Keeps one real time per benchmark name, in ns. With repetitions only the median aggregate is
    // kept; without them, the single iteration run. Errored runs are ignored.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            // GetAdjustedRealTime is expressed in the run's time_unit, so NanosPer converts it to
            // ns and runs with different units can be compared.
            if (median || single) nanos_[run.run_name.function_name] = run.GetAdjustedRealTime() * NanosPer(run.time_unit);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto raw = nanos_.find("RawSocket/PingPong");
        // Nothing extra is printed when RawSocket/PingPong was not run, for example because a
        // filter excluded it.
        if (raw == nanos_.end()) return;
        std::ostream& out = GetOutputStream();
        out << "\nPer call over RawSocket/PingPong (" << raw->second << " ns):\n";
        // Each divisor is the number of calls, or ids, per iteration. For example, Async64 at
        // 640000 ns per iteration over a raw 20000 ns gives 640000 / 64 / 20000 = 0.5.
        const std::pair<const char*, double> rows[] = {
            {"Client/DoSend", 1}, {"Client/DoSendRawPeer", 1}, {"Client/Async64", 64}, {"Client/Batch10000", 10000}};
        for (const auto& row : rows) {
            const auto found = nanos_.find(row.first);
            if (found == nanos_.end()) continue;
            out << "  " << row.first << (row.second == 64 ? " (per call)" : row.second > 1 ? " (per id)" : "") << ": "
                << found->second / row.second / raw->second << "\n";
        }
        const auto dispatch = nanos_.find("Server/Dispatch");
        const auto doSend = nanos_.find("Client/DoSend");
        if (dispatch != nanos_.end() && doSend != nanos_.end()) {
            // Dispatch time as a percentage of a full DoSend round trip; for example, 2000 ns over
            // 20000 ns prints 10 %.
            out << "  Server/Dispatch share of Client/DoSend: " << 100.0 * dispatch->second / doSend->second
                << " %\n";
        }
    }

private:
    static double NanosPer(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kSecond:
                return 1e9;
            case benchmark::kMillisecond:
                return 1e6;
            case benchmark::kMicrosecond:
                return 1e3;
            default:
                // Covers nanoseconds and any other unit.
                return 1;
        }
    }

    // Keyed by the name each benchmark was registered with, which is what Finalize looks up.
    std::map<std::string, double> nanos_;
};

BENCHMARK(BM_RawPingPong)->Name("RawSocket/PingPong")->UseRealTime();
BENCHMARK(BM_DoSend)->Name("Client/DoSend")->UseRealTime();
BENCHMARK(BM_DoSendRawPeer)->Name("Client/DoSendRawPeer")->UseRealTime();
BENCHMARK(BM_Async64)->Name("Client/Async64")->UseRealTime();
BENCHMARK(BM_Batch10000)->Name("Client/Batch10000")->UseRealTime();
BENCHMARK(BM_ServerDispatch)->Name("Server/Dispatch")->UseRealTime();

// A custom main instead of BENCHMARK_MAIN, so RatioReporter can be installed. The build type is
// recorded in the context header.
int main(int argc, char** argv) {
#ifdef NDEBUG
    benchmark::AddCustomContext("kestrix_build", "optimized");
#else
    benchmark::AddCustomContext("kestrix_build", "DEBUG - numbers are not representative");
#endif
    benchmark::Initialize(&argc, argv);
    // Color is used only when stdout is a terminal.
    RatioReporter reporter(::isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                                   : benchmark::ConsoleReporter::OO_None);
    // The reporter passed here replaces the default console display, so the ratios print after the
    // table.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
