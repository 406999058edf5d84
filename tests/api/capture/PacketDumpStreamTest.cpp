// Packet dumps against the simulated server's own dump stream: streams of
// the interface's ports send while the download runs, and the file left
// behind is the server's stream byte for byte, which tcpdump reads frame by
// frame, also when no part of it arrived; removing a dump whose download
// runs stops and joins the download before the destroy.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "api/capture/PacketDump.h"
#include "api/port/KestrixPort.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixServer.h"
#include "api/stream/Frame.h"
#include "api/stream/Stream.h"
#include "support/ServerTestSupport.h"
#include "tests/api/capture/CaptureTestSupport.h"
#include "tests/testserver/areas/capture/CaptureObjects.h"
#include "tests/testserver/areas/stream/StreamObjects.h"

namespace {

using namespace srvtest;
using capturetest::RunCommand;
using API::KestrixPort;
using API::PacketDump;
using API::Stream;
namespace ts = kestrix::testserver;

std::string DumpFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A frame's hex text: broadcast destination, source 02:00:00:00:00:0<tag>,
// the local experimental type 0x88b5, then pattern bytes up to `size`.
std::string DumpFrameHex(std::size_t size, char tag) {
    static const char digits[] = "0123456789abcdef";
    std::string hex = std::string("ffffffffffff02000000000") + tag + "88b5";
    for (const uint8_t byte : capturetest::Pattern(size - 14)) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

class PacketDumpStreamTest : public ConnectionTest {
protected:
    // One stream's part of the traffic.
    struct Sender {
        std::size_t size;
        char tag;
        long long frames;
        long long gap;  // nanoseconds
    };

    void SetUp() override {
        connection_ = connect(server());
        interface_ = connection_->InterfaceGetByName("trunk-1-1");
    }
    void TearDown() override {
        ConnectionTest::TearDown();
        for (const std::string& p : files_) std::remove(p.c_str());
    }
    // A file of this process alone: runs of the program may overlap.
    std::string path(const char* name) {
        const std::string p =
            ::testing::TempDir() + "packet_dump_stream_test_" + std::to_string(::getpid()) + "_" + name;
        std::remove(p.c_str());
        files_.push_back(p);
        return p;
    }

    // A stream of its own port on the interface; not started.
    Stream* stream(const Sender& sender) {
        Stream* made = connection_->PortCreate("trunk-1-1")->TxStreamAdd();
        made->FrameAdd()->BytesSet(DumpFrameHex(sender.size, sender.tag));
        made->NumberOfFramesSet(sender.frames);
        made->InterFrameGapSet(sender.gap);
        return made;
    }
    // Waits (at most 20 s) until the dump has written `bytes`.
    static void awaitSize(PacketDump& dump, std::int64_t bytes) {
        for (int i = 0; i < 2000 && dump.FileSizeGet() < bytes; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(dump.FileSizeGet(), bytes);
    }
    // The dump stream the server holds for `dump`.
    std::string heldStream(const PacketDump& dump) {
        InProcessServer& s = server();
        const Orvanta::RPC::RemoteId id = dump.getRemoteId();
        return s.onLoop([&] {
            const std::vector<unsigned char>& bytes = s.server().state().objects.get<ts::InterfaceDump>(id)->stream;
            return std::string(bytes.begin(), bytes.end());
        });
    }
    // When frame k of the stream left, for k below `count`.
    std::vector<long long> sendTimes(const Stream& sent, long long count) {
        InProcessServer& s = server();
        const Orvanta::RPC::RemoteId id = sent.getRemoteId();
        return s.onLoop([&] {
            const auto remote = s.server().state().objects.get<ts::Stream>(id);
            std::vector<long long> times;
            for (long long k = 0; k < count; ++k) times.push_back(remote->frameTime(k));
            return times;
        });
    }

    API::KestrixServer* connection_ = nullptr;
    API::KestrixInterface* interface_ = nullptr;
    std::vector<std::string> files_;
};

// Two streams of two ports on the interface send 2,700 frames while the
// download runs; after Stop the file holds the server's stream (2.8 MB)
// whole, and tcpdump reads every frame at its send time with its length,
// in the order they left.
TEST_F(PacketDumpStreamTest, TheFileIsTheServersDumpStream) {
    const std::vector<Sender> senders = {{1514, '1', 1200, 20000}, {700, '2', 1500, 30000}};
    std::int64_t expected = 24;
    for (const Sender& sender : senders) expected += sender.frames * static_cast<std::int64_t>(16 + sender.size);
    ASSERT_GE(expected, 2621440);

    std::vector<Stream*> streams;
    for (const Sender& sender : senders) streams.push_back(stream(sender));
    PacketDump* dump = interface_->PacketDumpCreate();
    const std::string file = path("whole.pcap");
    dump->Start(file);
    for (Stream* s : streams) s->Start();
    awaitSize(*dump, expected);
    dump->Stop();

    const std::string held = heldStream(*dump);
    const std::string written = DumpFileBytes(file);
    ASSERT_EQ(held.size(), static_cast<std::size_t>(expected));
    ASSERT_EQ(written.size(), held.size());
    EXPECT_TRUE(written == held) << "the file differs from byte "
                                 << std::mismatch(written.begin(), written.end(), held.begin()).first - written.begin();
    EXPECT_EQ(dump->FileSizeGet(), expected);

    // tcpdump's line of each frame, in the order the frames left (the
    // first stream's first at equal times).
    std::vector<std::tuple<long long, std::size_t, std::string>> frames;
    for (std::size_t i = 0; i < senders.size(); ++i) {
        for (const long long at : sendTimes(*streams[i], senders[i].frames)) {
            char time[32];
            std::snprintf(time, sizeof time, "%lld.%06lld", at / 1000000000, at % 1000000000 / 1000);
            frames.emplace_back(at, i,
                                std::string(time) + " 02:00:00:00:00:0" + senders[i].tag +
                                    " > ff:ff:ff:ff:ff:ff, Unknown Ethertype (0x88b5), length " +
                                    std::to_string(senders[i].size) + ": \n");
        }
    }
    std::sort(frames.begin(), frames.end());
    std::string lines;
    for (const auto& frame : frames) lines += std::get<2>(frame);

    if (RunCommand("command -v tcpdump >/dev/null 2>&1").second != 0) GTEST_SKIP() << "tcpdump is not installed";
    EXPECT_EQ(RunCommand("tcpdump -nn -e -tt -q -r '" + file + "' 2>/dev/null"), std::make_pair(lines, 0));
}

// Start and stop cycles while a stream sends about 4 MB/s: each stop
// fetches what the server still holds, so the file is the server's whole
// stream, which tcpdump reads to its end.
TEST_F(PacketDumpStreamTest, EachStopWhileFramesFlowLeavesTheServersWholeStream) {
    const Sender sender = {1514, '4', 1000000, 400000};
    Stream* sent = stream(sender);
    PacketDump* dump = interface_->PacketDumpCreate();
    sent->Start();
    const bool tcpdump = RunCommand("command -v tcpdump >/dev/null 2>&1").second == 0;
    for (int cycle = 0; cycle < 5; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const std::string file = path(("cycle" + std::to_string(cycle) + ".pcap").c_str());
        dump->Start(file);
        for (int i = 0; i < 4000 && dump->FileSizeGet() < 1048576; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        dump->Stop();
        const std::string held = heldStream(*dump);
        const std::string written = DumpFileBytes(file);
        ASSERT_GT(held.size(), 1048576u);
        EXPECT_EQ(written.size(), held.size());
        EXPECT_TRUE(written == held);
        EXPECT_EQ(dump->FileSizeGet(), static_cast<std::int64_t>(written.size()));
        if (!tcpdump) continue;
        // Standard error only: tcpdump names the file, and complains of a cut record.
        EXPECT_EQ(RunCommand("tcpdump -nn -q -r '" + file + "' 2>&1 >/dev/null"),
                  std::make_pair("reading from file " + file + ", link-type EN10MB (Ethernet), snapshot length 65535\n",
                                 0));
    }
    sent->Stop();
}

// The server answers no part before the stop's bound: the file holds the
// file header the server's stream begins with (the snapshot length set
// before the start), the whole stream of a dump that took in nothing.
TEST_F(PacketDumpStreamTest, ADumpStoppedBeforeItsFirstPartHoldsTheStreamsHeader) {
    releaseRoot();
    // Held past the bound, not so long that the connection's close waits for it.
    start(R"({"delays": {"PacketDump.DownloadPart": 800}})");
    connection_ = connect(server());
    const capturetest::DumpTimesScope times(std::chrono::milliseconds(1000), std::chrono::milliseconds(200),
                                            std::chrono::milliseconds(30000));
    PacketDump* dump = connection_->InterfaceGetByName("trunk-1-1")->PacketDumpCreate();
    dump->SnapshotLengthSet(200);
    const std::string file = path("header.pcap");
    dump->Start(file);
    ASSERT_TRUE(server().waitJournal("PacketDump.DownloadPart", 1));
    dump->Stop();
    const std::string held = heldStream(*dump);
    EXPECT_EQ(held.size(), 24u);
    EXPECT_EQ(DumpFileBytes(file), held);
    EXPECT_EQ(dump->FileSizeGet(), 24);
    if (RunCommand("command -v tcpdump >/dev/null 2>&1").second != 0) GTEST_SKIP() << "tcpdump is not installed";
    EXPECT_EQ(RunCommand("tcpdump -nn -r '" + file + "' 2>&1"),
              std::make_pair("reading from file " + file + ", link-type EN10MB (Ethernet), snapshot length 200\n", 0));
}

// Removing a dump whose download runs sends Stop, joins the download
// thread, then sends Destroy: no part is asked after the destroy and the
// thread is gone when the removal returns; the file is complete.
TEST_F(PacketDumpStreamTest, RemovingARunningDumpStopsAndJoinsItsDownloadFirst) {
    const Sender sender = {200, '3', 300, 1000};
    const std::int64_t expected = 24 + sender.frames * static_cast<std::int64_t>(16 + sender.size);
    Stream* sent = stream(sender);
    PacketDump* dump = interface_->PacketDumpCreate();
    const std::string id = Id(*dump);
    const std::string file = path("removed.pcap");
    const int threads = capturetest::ProcessThreads();
    dump->Start(file);
    EXPECT_EQ(capturetest::ProcessThreads(), threads + 1);
    sent->Start();
    awaitSize(*dump, expected);
    const std::string held = heldStream(*dump);

    const std::size_t mark = server().journal().size();
    interface_->PacketDumpDestroy(*dump);
    // A joined thread leaves the process's task list a moment after the join.
    for (int i = 0; i < 100 && capturetest::ProcessThreads() != threads; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(capturetest::ProcessThreads(), threads);
    ASSERT_TRUE(server().waitJournal("PacketDump.Destroy", 1));

    // Every command after the removal began, with its arguments; the parts
    // asked meanwhile apart, all before the destroy.
    std::vector<std::string> commands;
    std::size_t lastPart = 0;  // positions from 1; 0: none
    std::size_t destroyed = 0;
    const std::vector<Json> journal = server().journal();
    for (std::size_t i = mark; i < journal.size(); ++i) {
        const std::string command = journal[i]["command"].asString();
        if (command == "PacketDump.DownloadPart") {
            lastPart = i + 1;
            continue;
        }
        if (command == "PacketDump.Destroy") destroyed = i + 1;
        std::string line = command;
        for (const std::string& arg : JournalArgs(journal[i])) line += " [" + arg + "]";
        commands.push_back(line);
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"PacketDump.Stop [" + id + "]", "PacketDump.Destroy [" + id + "]"}));
    EXPECT_LT(lastPart, destroyed);
    EXPECT_EQ(DumpFileBytes(file), held);
}

}  // namespace
