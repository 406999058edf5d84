// Packet dumps against the simulated server with fixed replies: what
// creating, setting, starting and stopping send, the download of the
// stream into a file part by part (offsets, the pause after an empty part,
// retries after a failed request), and the files it leaves: written only
// once the server accepted the start, ended by a write error that the next
// call raises.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "api/capture/PacketDump.h"
#include "api/core/Exception.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixServer.h"
#include "tests/api/l3/Layer3TestSupport.h"
#include "tests/support/ObjectModelSupport.h"

namespace {

using API::PacketDump;
using l3test::Sent;

// A part reply of these bytes, for one request.
std::string Part(const std::string& bytes) {
    return R"({"payload": {"STRING": [")" + bytes + R"("]}, "once": true})";
}
const char* const kEmptyPart = R"({"payload": {"STRING": [""]}})";

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PacketDumpTest : public l3test::Layer3Test {
protected:
    // A server whose dumps are 700 with filter "tcp" and snapshot length 96,
    // with the further replies `more` (members of "replies").
    void restart(const std::string& more = "") {
        releaseRoot();
        connection_ = nullptr;
        mark_ = 0;
        start(R"({"replies": {"PacketDump.Create": {"payload": {"INT64": [700]}},
                   "PacketDump.GetFilter": {"payload": {"STRING": ["tcp"]}},
                   "PacketDump.GetSnapshotLength": {"payload": {"INT32": [96]}},
                   "PacketDump.Start": {}, "PacketDump.Stop": {}, "PacketDump.Destroy": {})" +
              (more.empty() ? "" : ", " + more) + "}}");
        connection_ = connect(server());
    }
    PacketDump* dump() { return connection_->PacketDumpCreate("trunk-1-1"); }
    std::string path(const char* name) {
        const std::string p = ::testing::TempDir() + "packet_dump_test_" + std::to_string(getpid()) + "_" + name;
        std::remove(p.c_str());
        files_.push_back(p);
        return p;
    }
    // Waits (at most 5 s) until the dump has written `bytes`.
    static void awaitSize(PacketDump& d, std::int64_t bytes) {
        for (int i = 0; i < 500 && d.FileSizeGet() < bytes; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(d.FileSizeGet(), bytes);
    }
    // The commands since the last mark once `count` stops are journaled.
    std::vector<std::string> commandsAfterStops(std::size_t count) {
        EXPECT_TRUE(server().waitJournal("PacketDump.Stop", count));
        std::vector<std::string> commands;
        for (const Sent& s : sentSinceMark()) commands.push_back(s.first);
        return commands;
    }
    void TearDown() override {
        Layer3Test::TearDown();
        for (const std::string& p : files_) std::remove(p.c_str());
    }

    std::vector<std::string> files_;
};

TEST_F(PacketDumpTest, CreationReadsTheSettingsBackAndTheSettersHoldOnlyWhatTheServerAccepted) {
    restart(R"("PacketDump.SetFilter": [{"error": "BadFilter", "message": "udp port", "once": true}, {}],
               "PacketDump.SetSnapshotLength": {})");
    const std::string interface = srvtest::Id(*connection_->InterfaceGetByName("trunk-1-1"));
    mark();
    PacketDump* d = dump();
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"PacketDump.Create", {interface}},
                                                  {"PacketDump.GetFilter", {"700"}},
                                                  {"PacketDump.GetSnapshotLength", {"700"}}}));
    EXPECT_EQ(d->DescriptionGet(), "PacketDump: {\n"
                                   "  File: (empty)\n"
                                   "  Filter: tcp\n"
                                   "  Size: 0 B\n"
                                   "  SnapshotLength: 96\n"
                                   "  Status: Inactive\n"
                                   "}\n");
    EXPECT_EQ(errorOf([&] { d->FilterSet("udp port"); }), "API::PrivateExceptions::BadFilter: Bad filter: udp port");
    EXPECT_EQ(d->FilterGet(), "tcp");
    d->FilterSet("udp");
    d->SnapshotLengthSet(128);
    EXPECT_EQ(d->FilterGet(), "udp");
    EXPECT_EQ(d->SnapshotLengthGet(), 128);
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"PacketDump.SetFilter", {"700", "udp port"}},
                                                  {"PacketDump.SetFilter", {"700", "udp"}},
                                                  {"PacketDump.SetSnapshotLength", {"700", "128"}}}));
}

TEST_F(PacketDumpTest, AReadThatFailsAfterTheCreateDestroysTheDumpOnTheServer) {
    restart(R"("PacketDump.GetSnapshotLength": {"error": "ConfigError", "message": "no", "once": true})");
    const std::string interface = srvtest::Id(*connection_->InterfaceGetByName("trunk-1-1"));
    mark();
    EXPECT_EQ(errorOf([&] { dump(); }), "API::ConfigError: Config error: no");
    EXPECT_TRUE(server().waitJournal("PacketDump.Destroy", 1));
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"PacketDump.Create", {interface}},
                                                  {"PacketDump.GetFilter", {"700"}},
                                                  {"PacketDump.GetSnapshotLength", {"700"}},
                                                  {"PacketDump.Destroy", {"700"}}}));
}

TEST_F(PacketDumpTest, ADownloadAppendsEveryPartAtItsOffsetAndStopEndsIt) {
    restart(R"("PacketDump.DownloadPart": [)" + Part("abc") + "," + Part("defg") + "," + kEmptyPart + "]");
    PacketDump* d = dump();
    const std::string file = path("download");
    mark();
    d->Start(file);
    d->Start(path("second"));  // a download runs: nothing happens
    awaitSize(*d, 7);
    ASSERT_TRUE(server().waitJournal("PacketDump.DownloadPart", 3));
    EXPECT_EQ(d->FileNameGet(), file);
    EXPECT_EQ(d->GetAttributeGetters().at("Status")(), "Active");
    d->Stop();
    d->Stop();
    EXPECT_EQ(d->GetAttributeGetters().at("Status")(), "Inactive");
    EXPECT_EQ(d->FileSizeGet(), 7);
    EXPECT_EQ(FileText(file), "abcdefg");
    ASSERT_TRUE(server().waitJournal("PacketDump.Stop", 1));
    const std::vector<Sent> sent = sentSinceMark();
    // Each part is asked at the bytes written before it, 1 MiB at most;
    // the empty part is asked again until the stop.
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ((std::vector<Sent>(sent.begin(), sent.begin() + 4)),
              (std::vector<Sent>{{"PacketDump.Start", {"700"}},
                                 {"PacketDump.DownloadPart", {"700", "0", "1048576"}},
                                 {"PacketDump.DownloadPart", {"700", "3", "1048576"}},
                                 {"PacketDump.DownloadPart", {"700", "7", "1048576"}}}));
    std::vector<Sent> later(sent.begin() + 4, sent.end());
    later.erase(std::remove(later.begin(), later.end(), Sent{"PacketDump.DownloadPart", {"700", "7", "1048576"}}),
                later.end());
    EXPECT_EQ(later, (std::vector<Sent>{{"PacketDump.Stop", {"700"}}}));
}

TEST_F(PacketDumpTest, AStartThatFailsLeavesTheFileAsItWas) {
    const struct {
        const char* label;
        std::string replies;
        bool missingDirectory;
        std::string error;
        std::vector<std::string> sent;
    } cases[] = {
        {"a refused start", R"("PacketDump.Start": {"error": "ConfigError", "message": "busy"})", false,
         "API::ConfigError: Config error: busy", {"PacketDump.Start"}},
        {"a file that cannot be opened", "", true, "", {"PacketDump.Start", "PacketDump.Stop"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        restart(k.replies);
        PacketDump* d = dump();
        const std::string file = k.missingDirectory ? ::testing::TempDir() + "missing/dump.pcap" : path("kept");
        if (!k.missingDirectory) std::ofstream(file) << "earlier";
        mark();
        const std::string error = errorOf([&] { d->Start(file); });
        EXPECT_EQ(error, k.missingDirectory ? "API::PrivateExceptions::InvalidArgumentException: Invalid argument: "
                                              "Could not open " + file
                                            : k.error);
        if (k.missingDirectory) {
            EXPECT_TRUE(server().waitJournal("PacketDump.Stop", 1));
        }
        std::vector<std::string> sent;
        for (const Sent& s : sentSinceMark()) sent.push_back(s.first);
        EXPECT_EQ(sent, k.sent);
        EXPECT_EQ(d->FileNameGet(), "");
        EXPECT_EQ(d->GetAttributeGetters().at("Status")(), "Inactive");
        if (!k.missingDirectory) {
            EXPECT_EQ(FileText(file), "earlier");
        }
    }
    // A name with a NUL character is refused before anything is sent.
    PacketDump* d = dump();
    mark();
    EXPECT_EQ(errorOf([&] { d->Start(std::string("a\0b", 3)); }),
              "API::PrivateExceptions::InvalidArgumentException: Invalid argument: File name with a NUL character");
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
}

TEST_F(PacketDumpTest, AFailedPartRequestIsLoggedAndAskedAgain) {
    restart(R"("PacketDump.DownloadPart": [{"error": "ConfigError", "message": "later", "once": true}, )" +
            Part("xyz") + "," + kEmptyPart + "]");
    PacketDump* d = dump();
    const std::string file = path("retry");
    omtest::LogCapture log(Orvanta::Logging::WARNING);
    d->Start(file);
    awaitSize(*d, 3);
    d->Stop();
    EXPECT_EQ(FileText(file), "xyz");
    EXPECT_EQ(omtest::Warnings(log),
              std::vector<std::string>{"PacketDump: part request failed (Config error: later); trying again"});
}

TEST_F(PacketDumpTest, AWriteErrorEndsTheDownloadAndTheNextCallRaisesIt) {
    restart(R"("PacketDump.DownloadPart": [)" + Part("abc") + "," + kEmptyPart + "]");
    PacketDump* d = dump();
    mark();
    d->Start("/dev/full");
    std::string error = "no error";
    for (int i = 0; i < 500 && error == "no error"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        error = errorOf([&] { d->FileSizeGet(); });
    }
    EXPECT_EQ(error, "API::PrivateExceptions::SystemError: System error: Could not write /dev/full");
    EXPECT_EQ(d->GetAttributeGetters().at("Status")(), "Inactive");
    EXPECT_EQ(errorOf([&] { d->FileSizeGet(); }), "no error");
    const std::vector<std::string> sent = commandsAfterStops(1);
    EXPECT_EQ(sent.front(), "PacketDump.Start");
    EXPECT_EQ(sent.back(), "PacketDump.Stop");
}

TEST_F(PacketDumpTest, ReleasingARunningDumpStopsItBeforeTheDestroy) {
    restart(std::string(R"("PacketDump.DownloadPart": )") + kEmptyPart);
    PacketDump* d = dump();
    d->Start(path("released"));
    mark();
    connection_->PacketDumpDestroy(*d);
    EXPECT_TRUE(server().waitJournal("PacketDump.Destroy", 1));
    std::vector<std::string> sent;
    for (const Sent& s : sentSinceMark()) {
        if (s.first != "PacketDump.DownloadPart") sent.push_back(s.first);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"PacketDump.Stop", "PacketDump.Destroy"}));
}

}  // namespace
