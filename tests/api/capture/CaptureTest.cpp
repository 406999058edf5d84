// Raw packet captures end to end against the simulated server: creation,
// filters and removal, frames of a stream sent from another port
// downloaded in chunks, single and batched refreshes, clears by Start and
// FilterSet, PCAP files of what was downloaded, and the replies a real
// server may give that the simulated one does not (scripted).
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "api/capture/Capture.h"
#include "api/capture/CaptureResultSnapshot.h"
#include "api/capture/CapturedFrame.h"
#include "api/core/Exception.h"
#include "api/core/Proxy.h"
#include "api/port/KestrixPort.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "api/stream/Frame.h"
#include "api/stream/Stream.h"
#include "communication/CaptureTypes.h"
#include "rpc/WaitScope.h"
#include "rpc/WireForms.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"
#include "tests/testserver/core/Wire.h"

namespace {

using namespace srvtest;
using API::CapturedFrame;
using API::CaptureRawPacket;
using API::CaptureResultSnapshot;
using API::KestrixPort;
using API::Stream;
using kestrix::testserver::FixedReply;
using kestrix::testserver::Options;
using Orvanta::RPC::RecursiveAttribute;
namespace CaptureWire = Orvanta::Communication::Capture;
namespace wire = kestrix::testserver::wire;

// LIST[ids, values] of a status.
RecursiveAttribute Status(std::vector<int> ids, std::vector<long long> values) {
    return wire::List({RecursiveAttribute(std::move(ids)), RecursiveAttribute(std::move(values))});
}

// A frame reply at `time` with `count` frames of `size` bytes, frame i's
// bytes all (first + i) % 256 and time stamp time + first + i.
RecursiveAttribute FramesReply(long long time, int first, int count, std::size_t size = 60) {
    std::vector<RecursiveAttribute> frames;
    for (int i = first; i < first + count; ++i) {
        frames.push_back(wire::List({wire::Int64(time + i), wire::Text(std::string(size, static_cast<char>(i % 256)))}));
    }
    return wire::List({wire::Int64(time), wire::List(std::move(frames))});
}

// A node without a value.
RecursiveAttribute EmptyNode() {
    RecursiveAttribute node;
    RecursiveAttribute taken(std::move(node));
    return node;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CaptureTest : public ConnectionTest {
protected:
    KestrixPort* port(InProcessServer& s, const char* name = "trunk-1-1") {
        if (connection_ == nullptr) connection_ = connect(s);
        return connection_->PortCreate(name);
    }
    // A stream on `sender` that sends `count` frames at once, cycling
    // through frames of 60 and 61 bytes filled with 0x11 and 0x22.
    static Stream* Send(KestrixPort& sender, long long count) {
        Stream* stream = sender.TxStreamAdd();
        stream->FrameAdd()->BytesSet(std::string(120, '1'));
        stream->FrameAdd()->BytesSet(std::string(122, '2'));
        stream->NumberOfFramesSet(count);
        stream->InterFrameGapSet(0);
        stream->Start();
        return stream;
    }
    std::string path(const char* name) {
        const std::string p = ::testing::TempDir() + "capture_test_" + std::to_string(getpid()) + "_" + name;
        std::remove(p.c_str());
        files_.push_back(p);
        return p;
    }
    void TearDown() override {
        ConnectionTest::TearDown();
        for (const std::string& p : files_) std::remove(p.c_str());
    }

    API::KestrixServer* connection_ = nullptr;
    std::vector<std::string> files_;
};

// ---- creation, filters, removal ---------------------------------------------

// A new capture is made with the port's id and gets the empty filter; its
// remote file name is told without a request.
TEST_F(CaptureTest, AddingSendsAddAndTheEmptyFilter) {
    InProcessServer& s = server();
    KestrixPort* p = port(s);
    std::size_t mark = s.journal().size();
    CaptureRawPacket* capture = p->RxCaptureBasicAdd();
    const std::string id = Id(*capture);
    EXPECT_EQ(CommandsSince(s, mark),
              (std::vector<std::string>{"Capture.Add [" + Id(*p) + "]", "Capture.SetFilter [" + id + "] []"}));
    mark = s.journal().size();
    EXPECT_EQ(capture->FilterGet(), "");
    EXPECT_EQ(capture->FileNameRemoteGet(), "Capture_" + id + ".out");
    EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{});
    EXPECT_EQ(capture->DescriptionGet(), "CaptureRawPacket: {\n  Filter: (empty)\n}\n");
    EXPECT_EQ(p->RxCaptureBasicGet(), std::vector<CaptureRawPacket*>{capture});
}

// A text remote id stands as it is in the remote file name.
TEST_F(CaptureTest, RemoteFileNameOfATextId) {
    InProcessServer& s =
        startWith({{"Capture.Add", {Reply(wire::Text("cap-7"))}}, {"Capture.SetFilter", {Reply(wire::List({}))}}});
    CaptureRawPacket* capture = port(s)->RxCaptureBasicAdd();
    EXPECT_EQ(capture->FileNameRemoteGet(), "Capture_cap-7.out");
}

// A refused creation or first filter leaves no capture; a refused first
// filter destroys the remote capture again.
TEST_F(CaptureTest, RefusedCreationOrFirstFilterLeavesNoCapture) {
    InProcessServer& s =
        startWith({{"Capture.Add", {ErrorReply("no")}}, {"Capture.SetFilter", {ErrorReply("bad")}}});
    KestrixPort* p = port(s);
    EXPECT_EQ(Raised([&] { p->RxCaptureBasicAdd(); }), "ConfigError: Invalid config: no");
    EXPECT_EQ(Raised([&] { p->RxCaptureBasicAdd(); }), "ConfigError: Invalid config: bad");
    EXPECT_EQ(p->RxCaptureBasicGet(), std::vector<CaptureRawPacket*>{});
    EXPECT_TRUE(s.waitJournal("Capture.Destroy", 1));
}

// Filters are cached once accepted; a refused one keeps the former. Once
// a snapshot exists, an accepted filter drops what it downloaded and
// clears the capture, as Start does; Stop touches nothing.
TEST_F(CaptureTest, FiltersStartAndStop) {
    InProcessServer& s = server();
    CaptureRawPacket* capture = port(s)->RxCaptureBasicAdd();
    const std::string id = Id(*capture);
    std::size_t mark = s.journal().size();
    capture->FilterSet("len >= 100");
    capture->Start();
    capture->Stop();
    EXPECT_EQ(capture->FilterGet(), "len >= 100");
    EXPECT_EQ(CommandsSince(s, mark),
              (std::vector<std::string>{"Capture.SetFilter [" + id + "] [len >= 100]", "Capture.Start [" + id + "]",
                                        "Capture.Stop [" + id + "]"}));
    EXPECT_EQ(Raised([&] { capture->FilterSet("tcp port"); }), "ConfigError: Bad filter: tcp port");
    EXPECT_EQ(capture->FilterGet(), "len >= 100");

    CaptureResultSnapshot* snapshot = capture->ResultGet();
    EXPECT_EQ(capture->ResultGet(), snapshot);
    mark = s.journal().size();
    capture->Start();
    capture->Stop();
    capture->FilterSet("len < 100");
    EXPECT_EQ(capture->ResultGet(), snapshot);
    EXPECT_EQ(CommandsSince(s, mark),
              (std::vector<std::string>{"Capture.Start [" + id + "]", "Capture.Clear [" + id + "]",
                                        "Capture.Stop [" + id + "]", "Capture.SetFilter [" + id + "] [len < 100]",
                                        "Capture.Clear [" + id + "]"}));
}

// Removing a capture releases its snapshot (clearing the capture) before
// the destroy command; one without a snapshot sends the destroy alone.
TEST_F(CaptureTest, RemovalClearsBeforeDestroying) {
    InProcessServer& s = server();
    KestrixPort* p = port(s);
    CaptureRawPacket* with = p->RxCaptureBasicAdd();
    CaptureRawPacket* without = p->RxCaptureBasicAdd();
    proxy::Proxy<CaptureResultSnapshot> snapshot(with->ResultGet());
    proxy::Proxy<CaptureRawPacket> held(with);
    const std::string withId = Id(*with);
    const std::string withoutId = Id(*without);
    const std::size_t mark = s.journal().size();
    p->RxCaptureBasicRemove(*with);
    p->RxCaptureBasicRemove(*with);  // no longer listed: ignored
    p->RxCaptureBasicRemove(*without);
    EXPECT_FALSE(snapshot);
    EXPECT_FALSE(held);
    EXPECT_EQ(p->RxCaptureBasicGet(), std::vector<CaptureRawPacket*>{});
    EXPECT_TRUE(s.waitJournal("Capture.Destroy", 2));
    EXPECT_EQ(CommandsSince(s, mark),
              (std::vector<std::string>{"Capture.Clear [" + withId + "]", "Capture.Destroy [" + withId + "]",
                                        "Capture.Destroy [" + withoutId + "]"}));
}

// ---- capturing on the simulated server ------------------------------------------

// 2,500 frames a stream of another port sent come down in chunks of 1000
// between two status reads, in order and whole; a later refresh fetches
// only the new ones; the counters and state follow the capture.
TEST_F(CaptureTest, AStreamOfAnotherPortIsDownloadedInChunks) {
    InProcessServer& s = server();
    KestrixPort* receiver = port(s, "trunk-1-1");
    KestrixPort* sender = port(s, "trunk-1-2");
    CaptureRawPacket* capture = receiver->RxCaptureBasicAdd();
    const std::string id = Id(*capture);
    capture->Start();
    Stream* stream = Send(*sender, 2500);

    std::size_t mark = s.journal().size();
    CaptureResultSnapshot* snapshot = capture->ResultGet();
    EXPECT_EQ(CommandsSince(s, mark),
              (std::vector<std::string>{"Capture.GetStatus [" + id + "]", "Capture.GetFrames [" + id + "] [0] [1000]",
                                        "Capture.GetFrames [" + id + "] [1000] [1000]",
                                        "Capture.GetFrames [" + id + "] [2000] [500]",
                                        "Capture.GetStatus [" + id + "]"}));
    const std::vector<CapturedFrame*> frames = snapshot->FramesGet();
    ASSERT_EQ(frames.size(), 2500u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::size_t length = i % 2 == 0 ? 60 : 61;
        ASSERT_EQ(frames[i]->BytesGet(), std::string(2 * length, i % 2 == 0 ? '1' : '2')) << i;
        if (i > 0) {
            ASSERT_LE(frames[i - 1]->TimestampGet(), frames[i]->TimestampGet()) << i;
        }
    }
    EXPECT_EQ(snapshot->FramesGetByIndex(2499), frames.back());
    EXPECT_EQ(snapshot->PacketCountGet(), 2500);
    EXPECT_EQ(snapshot->ByteCountGet(), 1250 * (60 + 61));
    EXPECT_EQ(snapshot->ErrorCountGet(), 0);
    EXPECT_EQ(snapshot->StateNameGet(), "active");
    EXPECT_GT(snapshot->CaptureDurationGet(), 0);
    EXPECT_GT(snapshot->RefreshTimestampGet(), 0);
    EXPECT_EQ(Raised([&] { snapshot->FramesGetByIndex(2500); }), "ConfigError: Value outside of allowed range");

    stream->NumberOfFramesSet(100);
    stream->Start();
    mark = s.journal().size();
    snapshot->Refresh();
    EXPECT_EQ(CommandsSince(s, mark),
              (std::vector<std::string>{"Capture.GetStatus [" + id + "]", "Capture.GetFrames [" + id + "] [2500] [100]",
                                        "Capture.GetStatus [" + id + "]"}));
    EXPECT_EQ(snapshot->FramesGet().size(), 2600u);
    EXPECT_EQ(snapshot->FramesGet().front(), frames.front());

    capture->Stop();
    snapshot->Refresh();
    EXPECT_EQ(snapshot->StateNameGet(), "inactive");
}

// Start drops the frames downloaded: frames a caller holds die, the
// counters are gone until the next refresh, and the next download starts
// at frame 0 of the new capture.
TEST_F(CaptureTest, StartDropsTheDownloadedFrames) {
    InProcessServer& s = server();
    KestrixPort* receiver = port(s, "trunk-1-1");
    CaptureRawPacket* capture = receiver->RxCaptureBasicAdd();
    capture->Start();
    Stream* stream = Send(*port(s, "trunk-1-2"), 3);
    CaptureResultSnapshot* snapshot = capture->ResultGet();
    ASSERT_EQ(snapshot->FramesGet().size(), 3u);
    proxy::Proxy<CapturedFrame> held(snapshot->FramesGetByIndex(0));
    const std::int64_t refreshed = snapshot->RefreshTimestampGet();

    capture->Start();
    EXPECT_FALSE(held);
    EXPECT_EQ(snapshot->FramesGet(), std::vector<CapturedFrame*>{});
    EXPECT_EQ(snapshot->RefreshTimestampGet(), refreshed);
    EXPECT_EQ(Raised([&] { snapshot->PacketCountGet(); }), "DomainError: The counter PacketCount is unavailable");
    EXPECT_EQ(Raised([&] { snapshot->StateNameGet(); }), "DomainError: The counter State is unavailable");
    stream->NumberOfFramesSet(2);
    stream->Start();
    const std::size_t mark = s.journal().size();
    snapshot->Refresh();
    EXPECT_EQ(CommandsSince(s, mark)[1], "Capture.GetFrames [" + Id(*capture) + "] [0] [2]");
    EXPECT_EQ(snapshot->PacketCountGet(), 2);
}

// The batch refresh asks for at most 1000 new frames per snapshot and
// leaves the counters; a server without the batched command gets a whole
// single refresh per snapshot.
TEST_F(CaptureTest, BatchRefreshFetchesAThousandFramesPerSnapshot) {
    for (const bool batched : {true, false}) {
        SCOPED_TRACE(batched ? "batched" : "single");
        releaseRoot();
        connection_ = nullptr;
        InProcessServer& s = batched ? startWith({}) : startWith({}, {"Capture.GetFrames/Batch"});
        KestrixPort* receiver = port(s, "trunk-1-1");
        CaptureRawPacket* a = receiver->RxCaptureBasicAdd();
        CaptureRawPacket* b = receiver->RxCaptureBasicAdd();
        CaptureResultSnapshot* sa = a->ResultGet();
        CaptureResultSnapshot* sb = b->ResultGet();
        a->Start();
        b->Start();
        Send(*port(s, "trunk-1-2"), 2500);
        const std::size_t mark = s.journal().size();
        root().ResultsRefresh({sa, sb});
        if (batched) {
            EXPECT_EQ(CommandsSince(s, mark),
                      std::vector<std::string>{"Capture.GetFrames/Batch [" + Id(*a) + "," + Id(*b) + "] [0,0] [1000,1000]"});
            EXPECT_EQ(sa->FramesGet().size(), 1000u);
            EXPECT_EQ(Raised([&] { sa->PacketCountGet(); }), "DomainError: The counter PacketCount is unavailable");
            root().ResultsRefresh({sa, sb});
            root().ResultsRefresh({sa, sb});
            EXPECT_EQ(CommandsSince(s, mark).back(),
                      "Capture.GetFrames/Batch [" + Id(*a) + "," + Id(*b) + "] [2000,2000] [1000,1000]");
        } else {
            EXPECT_EQ(CommandsSince(s, mark).size(), 2u * 5u);
            EXPECT_EQ(sa->PacketCountGet(), 2500);
        }
        EXPECT_EQ(sa->FramesGet().size(), 2500u);
        EXPECT_EQ(sb->FramesGet().size(), 2500u);
        EXPECT_EQ(sb->FramesGetByIndex(1)->LengthGet(), 61u);
    }
}

// ---- PCAP files of what was downloaded ------------------------------------------

// A save writes what the snapshot holds without a request; a file that
// cannot be written raises an error naming it and keeps the last name.
TEST_F(CaptureTest, SavingWritesTheFramesHeld) {
    InProcessServer& s = startWith({{"Capture.GetStatus", {Reply(Status({100}, {2})), Reply(Status({}, {}))}},
                                    {"Capture.GetFrames", {Reply(FramesReply(1500000000123456789LL, 0, 2))}}});
    CaptureResultSnapshot* snapshot = port(s)->RxCaptureBasicAdd()->ResultGet();
    const std::string micro = path("micro.pcap");
    const std::string nano = path("nano.pcap");
    const std::size_t mark = s.journal().size();
    EXPECT_EQ(snapshot->PcapLastFileNameGet(), "");
    snapshot->PcapSave(micro);
    snapshot->PcapNanoSave(nano);
    EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{});
    EXPECT_EQ(snapshot->PcapLastFileNameGet(), nano);
    const std::string microBytes = FileBytes(micro);
    const std::string nanoBytes = FileBytes(nano);
    ASSERT_EQ(microBytes.size(), 24u + 2 * (16 + 60));
    EXPECT_EQ(microBytes.substr(0, 4), "\xd4\xc3\xb2\xa1");
    EXPECT_EQ(nanoBytes.substr(0, 4), "\x4d\x3c\xb2\xa1");
    // The second record: 1500000000 s and 123456790 ns, 60 bytes of 0x01.
    EXPECT_EQ(microBytes.substr(24 + 76, 16), std::string("\x00\x2f\x68\x59\x40\xe2\x01\x00\x3c\x00\x00\x00\x3c\x00\x00\x00", 16));
    EXPECT_EQ(nanoBytes.substr(24 + 76 + 4, 4), std::string("\x16\xcd\x5b\x07", 4));
    EXPECT_EQ(microBytes.substr(24 + 76 + 16), std::string(60, '\x01'));

    const std::string missing = ::testing::TempDir() + "no-such-directory/capture.pcap";
    const std::string raised = Raised([&] { snapshot->PcapSave(missing); });
    EXPECT_EQ(raised, "ConfigError: System error: cannot open " + missing + " for writing: No such file or directory");
    EXPECT_EQ(snapshot->PcapLastFileNameGet(), nano);
}

// ---- replies a real server may give (scripted) ----------------------------------

// Refreshes against scripted status and frame replies: what is requested
// and what is kept.
TEST_F(CaptureTest, SingleRefreshFollowsTheStatusTotal) {
    struct Row {
        const char* label;
        std::vector<FixedReply> status;
        std::vector<FixedReply> frames;
        std::vector<std::string> requests;  // GetFrames arguments, then "status" for each GetStatus
        std::size_t held;
        std::size_t limit = CaptureResultSnapshot::kFrameLimit;  // frames a snapshot holds at most
    };
    const FixedReply noTotal = Reply(Status({110}, {5}));
    const std::vector<Row> rows = {
        {"no total: no frames asked, the status still read twice", {noTotal, noTotal}, {}, {"status", "status"}, 0},
        {"a longer reply than asked adds what was asked",
         {Reply(Status({100}, {1000})), Reply(Status({100}, {1200}))},
         {Reply(FramesReply(50, 0, 1200))},
         {"status", "[0] [1000]", "status"},
         1000},
        {"an endless total ends at what the snapshot holds",
         {Reply(Status({100}, {1000000000000LL})), Reply(Status({100}, {1000000000000LL}))},
         {Reply(FramesReply(50, 0, 1000), false)},
         {"status", "[0] [1000]", "[1000] [1000]", "[2000] [500]", "status"},
         2500,
         2500},
        {"a reply without frames ends the download",
         {Reply(Status({100}, {2500})), Reply(Status({100}, {2500}))},
         {Reply(FramesReply(50, 0, 1000)), Reply(FramesReply(60, 0, 0))},
         {"status", "[0] [1000]", "[1000] [1000]", "status"},
         1000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        releaseRoot();
        connection_ = nullptr;
        InProcessServer& s = startWith({{"Capture.GetStatus", row.status}, {"Capture.GetFrames", row.frames}});
        CaptureRawPacket* capture = port(s)->RxCaptureBasicAdd();
        const std::string id = Id(*capture);
        const std::size_t mark = s.journal().size();
        CaptureResultSnapshot::TEST_FrameLimitSet(row.limit);
        CaptureResultSnapshot* snapshot = capture->ResultGet();
        CaptureResultSnapshot::TEST_FrameLimitSet(CaptureResultSnapshot::kFrameLimit);
        std::vector<std::string> expected;
        for (const std::string& r : row.requests) {
            expected.push_back(r == "status" ? "Capture.GetStatus [" + id + "]" : "Capture.GetFrames [" + id + "] " + r);
        }
        EXPECT_EQ(CommandsSince(s, mark), expected);
        EXPECT_EQ(snapshot->FramesGet().size(), row.held);
    }
}

// A refresh against an endless total whose frames come one per fast reply
// looks at the thread's interrupt check as it goes, though no reply keeps
// it waiting a slice: a check that asks to stop ends the refresh.
TEST_F(CaptureTest, ARunOfFastRepliesLooksAtTheInterruptCheck) {
    InProcessServer& s = startWith({{"Capture.GetStatus", {Reply(Status({100}, {1000000000000LL}), false)}},
                                    {"Capture.GetFrames", {Reply(FramesReply(50, 0, 1), false)}}});
    CaptureRawPacket* capture = port(s)->RxCaptureBasicAdd();
    CaptureResultSnapshot::TEST_FrameLimitSet(100000);
    int checks = 0;
    bool interrupted = false;
    {
        const Orvanta::RPC::WaitInterruptScope scope(
            [](void* count) {
                ++*static_cast<int*>(count);
                return true;
            },
            &checks);
        try {
            capture->ResultGet();
        } catch (const Orvanta::RPC::WaitInterrupted&) {
            interrupted = true;
        }
    }
    CaptureResultSnapshot::TEST_FrameLimitSet(CaptureResultSnapshot::kFrameLimit);
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(checks, 1);
    // The connection goes on: after the chunk whose wait was interrupted
    // (journaled once the server took it) comes the next call.
    capture->Stop();
    const std::vector<std::string> commands = CommandsSince(s, 0);
    const auto lastChunk = std::find_if(commands.rbegin(), commands.rend(), [](const std::string& command) {
        return command.rfind("Capture.GetFrames", 0) == 0;
    });
    ASSERT_NE(lastChunk, commands.rend());
    EXPECT_EQ(std::vector<std::string>(lastChunk.base(), commands.end()),
              std::vector<std::string>{"Capture.Stop [" + Id(*capture) + "]"});
}

// A server that holds frames of 32 KiB fills a snapshot up to its byte
// limit and no further: the frame that does not fit and every later one
// are left out, with a WARNING line, until a clear makes room.
TEST_F(CaptureTest, AHostileServerFillsASnapshotUpToItsByteLimit) {
    const RecursiveAttribute frames = FramesReply(50, 0, 1000, 32768);
    InProcessServer& s = startWith({{"Capture.GetStatus", {Reply(Status({100}, {2500}), false)}},
                                    {"Capture.GetFrames", {Reply(frames, false)}},
                                    {"Capture.GetFrames/Batch", {Reply(wire::List({frames}), false)}}});
    CaptureRawPacket* capture = port(s)->RxCaptureBasicAdd();
    const std::string id = Id(*capture);
    struct ByteLimit {
        ByteLimit() { CaptureResultSnapshot::TEST_ByteLimitSet(100000); }  // three frames of 32 KiB
        ~ByteLimit() { CaptureResultSnapshot::TEST_ByteLimitSet(CaptureResultSnapshot::kByteLimit); }
    } limit;
    const auto held = [](CaptureResultSnapshot& snapshot) {
        std::vector<std::string> out;  // time stamp and length of each frame
        for (CapturedFrame* frame : snapshot.FramesGet()) {
            out.push_back(std::to_string(frame->TimestampGet()) + " " + std::to_string(frame->LengthGet()));
        }
        return out;
    };
    const std::vector<std::string> three = {"50 32768", "51 32768", "52 32768"};
    const std::string status = "Capture.GetStatus [" + id + "]";
    const std::string firstChunk = "Capture.GetFrames [" + id + "] [0] [1000]";
    const std::string leftOut = "CaptureResult: a snapshot keeps 100000 bytes of frames at most; frames from 3 on are left out";
    omtest::LogCapture log(Orvanta::Logging::WARNING);

    std::size_t mark = s.journal().size();
    CaptureResultSnapshot* snapshot = capture->ResultGet();
    EXPECT_EQ(CommandsSince(s, mark), (std::vector<std::string>{status, firstChunk, status}));
    EXPECT_EQ(held(*snapshot), three);
    EXPECT_EQ(omtest::Warnings(log), std::vector<std::string>{leftOut});

    // Later refreshes, single and batched, ask for no frame.
    mark = s.journal().size();
    snapshot->Refresh();
    root().ResultsRefresh({snapshot});
    EXPECT_EQ(CommandsSince(s, mark),
              (std::vector<std::string>{status, status, "Capture.GetFrames/Batch [" + id + "] [3] [0]"}));
    EXPECT_EQ(held(*snapshot), three);
    EXPECT_EQ(omtest::Warnings(log), (std::vector<std::string>{leftOut, leftOut}));

    // A clear makes room again.
    mark = s.journal().size();
    snapshot->Clear();
    snapshot->Refresh();
    EXPECT_EQ(CommandsSince(s, mark),
              (std::vector<std::string>{"Capture.Clear [" + id + "]", status, firstChunk, status}));
    EXPECT_EQ(held(*snapshot), three);
    EXPECT_EQ(omtest::Warnings(log), (std::vector<std::string>{leftOut, leftOut, leftOut}));
}

// A total below what is held asks for nothing and drops nothing; a failed
// chunk keeps the chunks before it and the former counters.
TEST_F(CaptureTest, FewerFramesOnTheServerOrAFailedChunk) {
    InProcessServer& s = startWith(
        {{"Capture.GetStatus",
          {Reply(Status({100, 140}, {1500, 3})), Reply(Status({100, 140}, {1500, 3})), Reply(Status({100}, {10})),
           Reply(Status({100, 140}, {10, 2})), Reply(Status({100}, {3000}))}},
         {"Capture.GetFrames",
          {Reply(FramesReply(70, 0, 1000)), Reply(FramesReply(80, 1000, 500)), Reply(FramesReply(90, 1500, 1000)),
           ErrorReply("gone")}}});
    CaptureRawPacket* capture = port(s)->RxCaptureBasicAdd();
    CaptureResultSnapshot* snapshot = capture->ResultGet();
    ASSERT_EQ(snapshot->FramesGet().size(), 1500u);
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 80);

    snapshot->Refresh();  // the server reports 10
    EXPECT_EQ(snapshot->FramesGet().size(), 1500u);
    EXPECT_EQ(snapshot->StateNameGet(), "inactive");
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 80);
    EXPECT_EQ(snapshot->FramesGetByIndex(1499)->TimestampGet(), 80 + 1499);

    EXPECT_EQ(Raised([&] { snapshot->Refresh(); }), "ConfigError: Invalid config: gone");
    EXPECT_EQ(snapshot->FramesGet().size(), 2500u);
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 90);
    EXPECT_EQ(snapshot->PacketCountGet(), 10);
}

// The state texts of every code, and the counters' descriptions.
TEST_F(CaptureTest, StateTextsAndDescription) {
    const std::vector<std::pair<long long, std::string>> states = {
        {0, "unknown"}, {1, "unavailable"}, {2, "inactive"}, {3, "active"}, {4, "invalid"}, {5, "invalid"}, {-1, "invalid"}};
    std::vector<FixedReply> replies;
    for (const auto& state : states) {
        const bool last = state == states.back();
        replies.push_back(Reply(Status({100, 110, 120, 130, 140}, {0, 10, 1, 2500, state.first})));
        replies.push_back(Reply(Status({100, 110, 120, 130, 140}, {0, 10, 1, 2500, state.first}), !last));
    }
    InProcessServer& s = startWith({{"Capture.GetStatus", replies}});
    CaptureResultSnapshot* snapshot = port(s)->RxCaptureBasicAdd()->ResultGet();
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (i > 0) snapshot->Refresh();
        EXPECT_EQ(snapshot->StateNameGet(), states[i].second) << states[i].first;
    }
    EXPECT_EQ(snapshot->DescriptionGet(),
              "CaptureResult: {\n  Active for: 2500\n  ByteCount: 10\n  ErrorCount: 1\n  PacketCount: 0\n"
              "  Pcap.LastFileName: (empty)\n  Refresh.Timestamp: 0\n  State: invalid\n}\n");
}

// ---- records ------------------------------------------------------------------

TEST(CaptureRecords, StatusIdTexts) {
    const std::vector<std::pair<int, std::string>> rows = {{100, "PacketCount"}, {110, "ByteCount"},
                                                           {120, "ErrorCount"},  {130, "Duration"},
                                                           {140, "State"},       {99, "StatusInfoId(99)"},
                                                           {-3, "StatusInfoId(-3)"}};
    for (const auto& row : rows) {
        EXPECT_EQ(CaptureWire::ConvertStatusInfoId(static_cast<CaptureWire::StatusInfoId>(row.first)), row.second);
    }
}

// Short records keep their trailing defaults; an empty node or a node of
// the wrong kind fails.
TEST(CaptureRecords, DecodingIsLenientAboutLengthOnly) {
    using CaptureWire::CaptureResult;
    const RecursiveAttribute frame = wire::List({wire::Int64(7), wire::Text("ab")});
    struct Row {
        const char* label;
        RecursiveAttribute node;
        std::string error;  // "" when it decodes
        long long timestamp;
        std::vector<std::pair<long long, std::string>> frames;
    };
    const std::vector<Row> rows = {
        {"whole", wire::List({wire::Int64(9), wire::List({frame, frame})}), "", 9, {{7, "ab"}, {7, "ab"}}},
        {"no frames", wire::List({wire::Int64(9)}), "", 9, {}},
        {"empty list", wire::List({}), "", 0, {}},
        {"a frame without bytes", wire::List({wire::Int64(9), wire::List({wire::List({wire::Int64(3)})})}), "", 9, {{3, ""}}},
        {"an empty time stamp", wire::List({EmptyNode()}), "std::runtime_error: Tried to read from empty RecursiveAttribute.", 0, {}},
        {"a frame that is no list", wire::List({wire::Int64(9), wire::List({wire::Int64(3)})}), "std::bad_cast", 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        CaptureResult result;
        std::string error;
        try {
            result = Orvanta::RPC::Extract<CaptureResult>(row.node);
        } catch (const std::runtime_error& e) {
            error = std::string("std::runtime_error: ") + e.what();
        } catch (const std::bad_cast&) {
            error = "std::bad_cast";
        }
        EXPECT_EQ(error, row.error);
        if (!row.error.empty()) continue;
        EXPECT_EQ(result.timestamp, row.timestamp);
        std::vector<std::pair<long long, std::string>> frames;
        for (const CaptureWire::FrameInfo& f : result.frames) frames.emplace_back(f.timestamp, f.bytes);
        EXPECT_EQ(frames, row.frames);
    }
}

}  // namespace
