// Packet dumps against the simulated server with fixed replies: what
// creating, setting, starting and stopping send, the download of the
// stream into a file part by part (offsets, the pause after an empty part,
// retries after a failed request, a part longer than asked refused), and
// the files it leaves: opened before the start and truncated only once the
// server accepted it, cut back to the last whole record at the stop, also
// when the server never answers the part under way, the file header alone
// when nothing arrived, ended by a write error that the next call (or the
// removal) raises; the bounds of the fetch after the stop, also for a pipe
// nobody reads.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "api/capture/PacketDump.h"
#include "api/core/Exception.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixServer.h"
#include "rpc/WaitScope.h"
#include "tests/api/capture/CaptureTestSupport.h"
#include "tests/api/l3/Layer3TestSupport.h"
#include "tests/support/ObjectModelSupport.h"

namespace {

using API::PacketDump;
using capturetest::DumpTimesScope;
using l3test::Sent;

// `bytes` inside a JSON text of the scenario: control characters, quotes
// and backslashes escaped, every other byte as it is.
std::string JsonBytes(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || c == '"' || c == '\\') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", b);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

// A part reply of these bytes, for one request.
std::string Part(const std::string& bytes) {
    return R"({"payload": {"STRING": [")" + JsonBytes(bytes) + R"("]}, "once": true})";
}
// An empty part that the server holds back for an hour.
const char* const kHeldPart = R"({"payload": {"STRING": [""]}, "delay_ms": 3600000})";

std::string LittleU32(std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
// A PCAP file header (little-endian, microseconds, Ethernet), and a record of `body`.
std::string DumpHeaderOf(std::uint32_t snapshotLength) {
    return LittleU32(0xa1b2c3d4) + std::string("\x02\x00\x04\x00", 4) + LittleU32(0) + LittleU32(0) +
           LittleU32(snapshotLength) + LittleU32(1);
}
const std::string kDumpHeader = DumpHeaderOf(65535);
std::string DumpRecord(const std::string& body) {
    return LittleU32(1700000000) + LittleU32(5) + LittleU32(static_cast<std::uint32_t>(body.size())) +
           LittleU32(static_cast<std::uint32_t>(body.size())) + body;
}
const char* const kEmptyPart = R"({"payload": {"STRING": [""]}})";

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A FIFO whose reader, open before the dump's writer, reads nothing until
// Bytes() (or, so that a writer blocked in the system ends all the same,
// for 10 s); then it reads all until the writer closes.
class StalledFifo {
public:
    explicit StalledFifo(const std::string& path) {
        if (::mkfifo(path.c_str(), 0600) == 0) fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0) capacity_ = ::fcntl(fd_, F_SETPIPE_SZ, 65536);
        reader_ = std::thread([this] { Read(); });
    }
    ~StalledFifo() {
        Release();
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    StalledFifo(const StalledFifo&) = delete;
    StalledFifo& operator=(const StalledFifo&) = delete;

    // The bytes the pipe holds; -1 when it could not be made.
    int capacity() const { return capacity_; }
    // Everything the writer wrote, once it closed.
    std::string Bytes() {
        Release();
        if (reader_.joinable()) reader_.join();
        return bytes_;
    }

private:
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        wake_.notify_all();
    }
    void Read() {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
        }
        for (int i = 0; fd_ >= 0 && i < 3000; ++i) {
            pollfd readable{fd_, POLLIN, 0};
            ::poll(&readable, 1, 10);
            char block[65536];
            const ssize_t n = ::read(fd_, block, sizeof block);
            if (n == 0) break;  // the writer closed
            if (n > 0) bytes_.append(block, static_cast<std::size_t>(n));
        }
    }

    int fd_ = -1;
    int capacity_ = -1;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
    std::string bytes_;  // the reader's until joined
    std::thread reader_;
};

// How long `f` ran.
template <class F>
std::chrono::milliseconds DumpCallTime(F&& f) {
    const auto began = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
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
    // The WARNING lines of `log`, with `file` written FILE.
    static std::vector<std::string> warningsNaming(const omtest::LogCapture& log, const std::string& file) {
        std::vector<std::string> warnings;
        for (std::string line : omtest::Warnings(log)) {
            const std::size_t at = line.find(file);
            if (at != std::string::npos) line.replace(at, file.size(), "FILE");
            warnings.push_back(line);
        }
        return warnings;
    }
    // The requests since the last mark, each as its command and last argument.
    std::vector<std::string> sentWithLastArgument() {
        std::vector<std::string> sent;
        for (const Sent& s : sentSinceMark()) sent.push_back(s.first + " " + s.second.back());
        return sent;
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

// A filter whose request would inflate past what the server accepts is
// refused at the call, however well it compresses; the connection goes on.
TEST_F(PacketDumpTest, AFilterPastWhatTheServerInflatesIsRefusedAtTheCall) {
    restart(R"("PacketDump.SetFilter": {})");
    PacketDump* d = dump();
    mark();
    const std::string error = errorOf([&] { d->FilterSet(std::string(std::size_t(100) << 20, 'a')); });
    EXPECT_TRUE(std::regex_match(error, std::regex("std::runtime_error: Message is too long: 1048[0-9]{5}"))) << error;
    EXPECT_TRUE(d->FilterGet() == "tcp");  // not EXPECT_EQ: a failure would print 100 MiB
    d->FilterSet("udp");
    EXPECT_EQ(d->FilterGet(), "udp");
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"PacketDump.SetFilter", {"700", "udp"}}}));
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
    std::ofstream(file) << "what an earlier run left, longer than the dump";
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
        {"a file that cannot be opened", "", true, "", {}},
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

// The server held a record's first bytes only when the download stopped:
// the stop asks for what is left up to an empty part, then cuts the file
// back to the last whole record.
TEST_F(PacketDumpTest, StopAsksForTheRestAndCutsTheFileBackToTheLastWholeRecord) {
    const std::string whole = kDumpHeader + DumpRecord("abcd");
    const std::string cut = DumpRecord("efghij").substr(0, 5);
    restart(R"("PacketDump.DownloadPart": [)" + Part(whole + cut) + "," + kEmptyPart + "]");
    PacketDump* d = dump();
    const std::string file = path("cut");
    omtest::LogCapture log(Orvanta::Logging::WARNING);
    mark();
    d->Start(file);
    awaitSize(*d, static_cast<std::int64_t>(whole.size() + cut.size()));
    ASSERT_TRUE(server().waitJournal("PacketDump.DownloadPart", 2));
    d->Stop();
    EXPECT_EQ(FileText(file), whole);
    EXPECT_EQ(d->FileSizeGet(), 44);
    EXPECT_EQ(omtest::Warnings(log),
              std::vector<std::string>{"PacketDump: " + file + " ended inside a record; cut from 49 to 44 bytes"});
    // After the stop, parts are asked until one comes empty.
    std::vector<Sent> sent = sentSinceMark();
    const auto stop = std::find(sent.begin(), sent.end(), Sent{"PacketDump.Stop", {"700"}});
    ASSERT_NE(stop, sent.end());
    EXPECT_EQ(std::vector<Sent>(stop, sent.end()),
              (std::vector<Sent>{{"PacketDump.Stop", {"700"}}, {"PacketDump.DownloadPart", {"700", "49", "1048576"}}}));
}

// A part request the server never answers: the stop, and the removal of
// the dump, give it up a few seconds after the stop, cut the file back to
// the last whole record and leave the dump idle; an interrupt check that
// asks to stop ends the wait at once, with the file cut all the same.
TEST_F(PacketDumpTest, APartTheServerNeverAnswersIsGivenUpAfterTheStop) {
    const std::string whole = kDumpHeader + DumpRecord("abcd");
    const std::string cut = DumpRecord("efghij").substr(0, 5);
    const struct {
        const char* label;
        bool remove;
        bool interrupt;
        std::vector<std::string> warnings;
    } cases[] = {
        {"Stop", false, false,
         {"PacketDump: no answer to the part at 49 within 5 s of the stop; given up",
          "PacketDump: FILE ended inside a record; cut from 49 to 44 bytes"}},
        {"the removal", true, false,
         {"PacketDump: no answer to the part at 49 within 5 s of the stop; given up",
          "PacketDump: FILE ended inside a record; cut from 49 to 44 bytes"}},
        {"Stop, interrupted", false, true,
         {"PacketDump: the wait for the part at 49 was interrupted; given up",
          "PacketDump: FILE ended inside a record; cut from 49 to 44 bytes"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        restart(R"("PacketDump.DownloadPart": [)" + Part(whole + cut) + "," + kHeldPart + "]");
        PacketDump* d = dump();
        const std::string file = path("held");
        omtest::LogCapture log(Orvanta::Logging::WARNING);
        mark();
        d->Start(file);
        ASSERT_TRUE(server().waitJournal("PacketDump.DownloadPart", 2));
        bool interrupted = false;
        if (k.remove) {
            connection_->PacketDumpDestroy(*d);
            ASSERT_TRUE(server().waitJournal("PacketDump.Destroy", 1));
        } else if (k.interrupt) {
            const Orvanta::RPC::WaitInterruptScope scope([](void*) { return true; }, nullptr);
            try {
                d->Stop();
            } catch (const Orvanta::RPC::WaitInterrupted&) {
                interrupted = true;
            }
        } else {
            d->Stop();
        }
        EXPECT_EQ(interrupted, k.interrupt);
        EXPECT_EQ(FileText(file), whole);
        std::vector<std::string> warnings;
        for (std::string line : omtest::Warnings(log)) {
            const std::size_t at = line.find(file);
            if (at != std::string::npos) line.replace(at, file.size(), "FILE");
            warnings.push_back(line);
        }
        EXPECT_EQ(warnings, k.warnings);
        std::vector<std::string> sent;
        for (const Sent& s : sentSinceMark()) sent.push_back(s.first + " " + s.second.back());
        std::vector<std::string> expected = {"PacketDump.Start 700", "PacketDump.DownloadPart 1048576",
                                             "PacketDump.DownloadPart 1048576", "PacketDump.Stop 700"};
        if (k.remove) expected.push_back("PacketDump.Destroy 700");
        EXPECT_EQ(sent, expected);
        if (!k.remove) {
            EXPECT_EQ(d->FileSizeGet(), 44);
            EXPECT_EQ(d->GetAttributeGetters().at("Status")(), "Inactive");
        }
    }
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

// Bytes that never reached the disk are not counted, and the failure is
// raised by the stop that follows, also when the stop comes before any
// flush (the next part comes 300 ms late).
TEST_F(PacketDumpTest, AWriteErrorBeforeTheStopIsRaisedByTheStop) {
    restart(R"("PacketDump.DownloadPart": [)" + Part("abcdef") + R"(, {"payload": {"STRING": ["gh"]}, "once": true,
            "delay_ms": 300}, )" + kEmptyPart + "]");
    PacketDump* d = dump();
    mark();
    d->Start("/dev/full");
    ASSERT_TRUE(server().waitJournal("PacketDump.DownloadPart", 1));
    EXPECT_EQ(errorOf([&] { d->Stop(); }),
              "API::PrivateExceptions::SystemError: System error: Could not write /dev/full");
    EXPECT_EQ(d->FileSizeGet(), 0);
    EXPECT_EQ(d->GetAttributeGetters().at("Status")(), "Inactive");
    EXPECT_EQ(errorOf([&] { d->Stop(); }), "no error");
}

// Describing the dump, or its server, shows the size and leaves a write
// error for the script's next call.
TEST_F(PacketDumpTest, ADescriptionLeavesTheWriteErrorForTheNextCall) {
    restart(R"("PacketDump.DownloadPart": [)" + Part("abc") + "," + kEmptyPart + "]");
    PacketDump* d = dump();
    const int threads = capturetest::ProcessThreads();
    d->Start("/dev/full");
    // The download ends on the error: its thread goes.
    for (int i = 0; i < 500 && capturetest::ProcessThreads() != threads; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(capturetest::ProcessThreads(), threads);
    const std::string description = "PacketDump: {\n"
                                    "  File: /dev/full\n"
                                    "  Filter: tcp\n"
                                    "  Size: 0 B\n"
                                    "  SnapshotLength: 96\n"
                                    "  Status: Active\n"
                                    "}\n";
    EXPECT_EQ(d->DescriptionGet(), description);
    EXPECT_EQ(d->DescriptionGet(), description);
    // The server's description holds the dump's; the error stays here too.
    EXPECT_EQ(connection_->DescriptionGet().find("Could not write"), std::string::npos);
    EXPECT_EQ(errorOf([&] { d->FileSizeGet(); }),
              "API::PrivateExceptions::SystemError: System error: Could not write /dev/full");
    EXPECT_EQ(errorOf([&] { d->FileSizeGet(); }), "no error");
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

// Stopped before any part arrived, the file holds the file header that the
// server's stream begins with (the snapshot length of the start,
// Ethernet) and no record, which tcpdump reads as an empty capture; a
// header cut short is replaced by it.
TEST_F(PacketDumpTest, ADumpStoppedBeforeItsFirstPartHoldsTheFileHeaderAlone) {
    const struct {
        const char* label;
        std::string firstPart;  // before the held one; "" for none
        std::int32_t snapshotLength;  // set before the start; 0 to keep 96
        bool interrupt;
        std::vector<std::string> warnings;
    } cases[] = {
        {"parts withheld", "", 0, false, {"PacketDump: no answer to the part at 0 within 0.3 s of the stop; given up"}},
        {"parts withheld, snapshot length set", "", 200, false,
         {"PacketDump: no answer to the part at 0 within 0.3 s of the stop; given up"}},
        {"parts withheld, the stop interrupted", "", 0, true,
         {"PacketDump: the wait for the part at 0 was interrupted; given up"}},
        {"a header cut short", kDumpHeader.substr(0, 10), 0, false,
         {"PacketDump: no answer to the part at 10 within 0.3 s of the stop; given up",
          "PacketDump: FILE ended inside a record; cut from 10 to 0 bytes"}},
    };
    const DumpTimesScope times(std::chrono::milliseconds(1000), std::chrono::milliseconds(300),
                               std::chrono::milliseconds(30000));
    // Held past the bound, not so long that the connection's close waits for it.
    const std::string heldPart = R"({"payload": {"STRING": [""]}, "delay_ms": 800})";
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        restart(R"("PacketDump.SetSnapshotLength": {}, "PacketDump.DownloadPart": [)" +
                (k.firstPart.empty() ? "" : Part(k.firstPart) + ", ") + heldPart + "]");
        PacketDump* d = dump();
        if (k.snapshotLength != 0) d->SnapshotLengthSet(k.snapshotLength);
        const std::int32_t snapshotLength = k.snapshotLength != 0 ? k.snapshotLength : 96;
        const std::string file = path("header");
        omtest::LogCapture log(Orvanta::Logging::WARNING);
        mark();
        d->Start(file);
        ASSERT_TRUE(server().waitJournal("PacketDump.DownloadPart", k.firstPart.empty() ? 1 : 2));
        bool interrupted = false;
        if (k.interrupt) {
            const Orvanta::RPC::WaitInterruptScope scope([](void*) { return true; }, nullptr);
            try {
                d->Stop();
            } catch (const Orvanta::RPC::WaitInterrupted&) {
                interrupted = true;
            }
        } else {
            d->Stop();
        }
        EXPECT_EQ(interrupted, k.interrupt);
        EXPECT_EQ(FileText(file), DumpHeaderOf(static_cast<std::uint32_t>(snapshotLength)));
        EXPECT_EQ(d->FileSizeGet(), 24);
        EXPECT_EQ(warningsNaming(log, file), k.warnings);
        std::vector<std::string> expected = {"PacketDump.Start 700", "PacketDump.DownloadPart 1048576"};
        if (!k.firstPart.empty()) expected.push_back("PacketDump.DownloadPart 1048576");
        expected.push_back("PacketDump.Stop 700");
        ASSERT_TRUE(server().waitJournal("PacketDump.Stop", 1));
        EXPECT_EQ(sentWithLastArgument(), expected);
        if (capturetest::RunCommand("command -v tcpdump >/dev/null 2>&1").second != 0) continue;
        EXPECT_EQ(capturetest::RunCommand("tcpdump -nn -r '" + file + "' 2>&1"),
                  std::make_pair("reading from file " + file + ", link-type EN10MB (Ethernet), snapshot length " +
                                     std::to_string(snapshotLength) + "\n",
                                 0));
    }
}

// A FIFO whose reader stops reading holds the download's write up: once
// the dump stops, the write is given up within the bounds (or at once when
// the stop is interrupted), the pipe keeps what went in and the dump is
// idle; nothing is asked after the stop.
TEST_F(PacketDumpTest, AWriteToAPipeNobodyReadsIsGivenUpWithinTheBounds) {
    std::string stream = kDumpHeader;
    for (int i = 0; i < 100; ++i) stream += DumpRecord(std::string(984, static_cast<char>('a' + i % 26)));
    const struct {
        const char* label;
        bool remove;
        bool interrupt;
        std::chrono::milliseconds partLimit, drainLimit;
        std::string firstWarning;  // N: the bytes written
    } cases[] = {
        {"Stop", false, false, std::chrono::milliseconds(300), std::chrono::milliseconds(30000),
         "PacketDump: FILE took no more bytes within 0.3 s; given up at N bytes"},
        {"the removal", true, false, std::chrono::milliseconds(300), std::chrono::milliseconds(30000),
         "PacketDump: FILE took no more bytes within 0.3 s; given up at N bytes"},
        {"Stop, interrupted", false, true, std::chrono::milliseconds(5000), std::chrono::milliseconds(30000),
         "PacketDump: the write to FILE was interrupted; given up at N bytes"},
        {"the whole fetch's bound", false, false, std::chrono::milliseconds(5000), std::chrono::milliseconds(400),
         "PacketDump: the fetch after the stop took longer than 0.4 s; ended at N bytes"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        const DumpTimesScope times(std::chrono::milliseconds(1000), k.partLimit, k.drainLimit);
        restart(R"("PacketDump.DownloadPart": [)" + Part(stream) + "," + kEmptyPart + "]");
        PacketDump* d = dump();
        const std::string file = path("fifo");
        StalledFifo fifo(file);
        ASSERT_GT(fifo.capacity(), 0);
        ASSERT_LT(fifo.capacity(), static_cast<int>(stream.size()));
        const std::string written = std::to_string(fifo.capacity());
        omtest::LogCapture log(Orvanta::Logging::WARNING);
        mark();
        d->Start(file);
        awaitSize(*d, fifo.capacity());
        bool interrupted = false;
        const std::chrono::milliseconds took = DumpCallTime([&] {
            if (k.remove) {
                connection_->PacketDumpDestroy(*d);
            } else if (k.interrupt) {
                const Orvanta::RPC::WaitInterruptScope scope([](void*) { return true; }, nullptr);
                try {
                    d->Stop();
                } catch (const Orvanta::RPC::WaitInterrupted&) {
                    interrupted = true;
                }
            } else {
                d->Stop();
            }
        });
        // A stop held by the pipe lasts until the reader gives in, 10 s.
        EXPECT_LT(took, std::chrono::seconds(5));
        EXPECT_EQ(interrupted, k.interrupt);
        EXPECT_TRUE(fifo.Bytes() == stream.substr(0, static_cast<std::size_t>(fifo.capacity())));
        const int whole = 24 + (fifo.capacity() - 24) / 1000 * 1000;
        std::string first = k.firstWarning;
        first.replace(first.find('N'), 1, written);
        EXPECT_EQ(warningsNaming(log, file),
                  (std::vector<std::string>{first, "PacketDump: FILE ended inside a record at " + written +
                                                       " bytes; its last whole record ends at " +
                                                       std::to_string(whole)}));
        if (k.remove) {
            ASSERT_TRUE(server().waitJournal("PacketDump.Destroy", 1));
        } else {
            EXPECT_EQ(d->FileSizeGet(), fifo.capacity());
            EXPECT_EQ(d->GetAttributeGetters().at("Status")(), "Inactive");
        }
        std::vector<std::string> expected = {"PacketDump.Start 700", "PacketDump.DownloadPart 1048576",
                                             "PacketDump.Stop 700"};
        if (k.remove) expected.push_back("PacketDump.Destroy 700");
        ASSERT_TRUE(server().waitJournal("PacketDump.Stop", 1));
        EXPECT_EQ(sentWithLastArgument(), expected);
    }
}

// A write error that no call has raised yet: removing the dump raises it
// once the dump is gone; releasing the server or the root (as the
// interpreter's exit does) logs it. Raised once, it is not reported again.
TEST_F(PacketDumpTest, AWriteErrorNotYetRaisedIsReportedAtTheRemoval) {
    enum class Removal { Interface, Server, ServerRemove, Root };
    const struct {
        const char* label;
        Removal removal;
        bool stopFirst;
        std::string error;
        std::vector<std::string> warnings;
    } cases[] = {
        {"the interface's PacketDumpDestroy", Removal::Interface, false,
         "API::PrivateExceptions::SystemError: System error: Could not write /dev/full", {}},
        {"the server's PacketDumpDestroy", Removal::Server, false,
         "API::PrivateExceptions::SystemError: System error: Could not write /dev/full", {}},
        {"the server's removal", Removal::ServerRemove, false, "no error",
         {"PacketDump: removed after a write error: Could not write /dev/full"}},
        {"the root's release", Removal::Root, false, "no error",
         {"PacketDump: removed after a write error: Could not write /dev/full"}},
        {"the removal after Stop raised it", Removal::Interface, true, "no error", {}},
        {"the server's removal after Stop raised it", Removal::ServerRemove, true, "no error", {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        restart(R"("PacketDump.DownloadPart": [)" + Part("abc") + "," + kEmptyPart + "]");
        PacketDump* d = dump();
        API::KestrixInterface* interface = connection_->InterfaceGetByName("trunk-1-1");
        mark();
        d->Start("/dev/full");
        ASSERT_TRUE(server().waitJournal("PacketDump.DownloadPart", 1));
        if (k.stopFirst) {
            EXPECT_EQ(errorOf([&] { d->Stop(); }),
                      "API::PrivateExceptions::SystemError: System error: Could not write /dev/full");
        }
        omtest::LogCapture log(Orvanta::Logging::WARNING);
        const std::string error = errorOf([&] {
            switch (k.removal) {
                case Removal::Interface:
                    interface->PacketDumpDestroy(*d);
                    break;
                case Removal::Server:
                    connection_->PacketDumpDestroy(*d);
                    break;
                case Removal::ServerRemove:
                    root().ServerRemove(*connection_);
                    connection_ = nullptr;
                    break;
                case Removal::Root:
                    releaseRoot();
                    connection_ = nullptr;
                    break;
            }
        });
        EXPECT_EQ(error, k.error);
        EXPECT_EQ(omtest::Warnings(log), k.warnings);
        ASSERT_TRUE(server().waitJournal("PacketDump.Destroy", 1));
        std::vector<std::string> sent;
        for (const Sent& s : sentSinceMark()) {
            if (s.first.rfind("PacketDump.", 0) == 0 && s.first != "PacketDump.DownloadPart") sent.push_back(s.first);
        }
        EXPECT_EQ(sent, (std::vector<std::string>{"PacketDump.Start", "PacketDump.Stop", "PacketDump.Destroy"}));
    }
}

// A part longer than the 1 MiB asked for is not written: the download
// ends there, and the stop cuts the file back to its last whole record.
TEST_F(PacketDumpTest, APartLongerThanAskedEndsTheDownload) {
    const std::string whole = kDumpHeader + DumpRecord("abcd");
    const std::string cut = DumpRecord("efghij").substr(0, 5);
    restart(R"("PacketDump.DownloadPart": [)" + Part(whole + cut) + "," + Part(std::string(1117624, 'x')) + "," +
            kEmptyPart + "]");
    PacketDump* d = dump();
    const std::string file = path("oversized");
    const int threads = capturetest::ProcessThreads();
    omtest::LogCapture log(Orvanta::Logging::WARNING);
    mark();
    d->Start(file);
    // The download ends on the refusal: its thread goes.
    ASSERT_TRUE(server().waitJournal("PacketDump.DownloadPart", 2));
    for (int i = 0; i < 500 && capturetest::ProcessThreads() != threads; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(capturetest::ProcessThreads(), threads);
    d->Stop();
    EXPECT_EQ(FileText(file), whole);
    EXPECT_EQ(d->FileSizeGet(), 44);
    EXPECT_EQ(warningsNaming(log, file),
              (std::vector<std::string>{
                  "PacketDump: the part at 49 holds 1117624 bytes, more than the 1048576 asked; refused, ended at 49 "
                  "bytes",
                  "PacketDump: FILE ended inside a record; cut from 49 to 44 bytes"}));
    ASSERT_TRUE(server().waitJournal("PacketDump.Stop", 1));
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"PacketDump.Start", {"700"}},
                                                  {"PacketDump.DownloadPart", {"700", "0", "1048576"}},
                                                  {"PacketDump.DownloadPart", {"700", "49", "1048576"}},
                                                  {"PacketDump.Stop", {"700"}}}));
}

// Parts answered just under the bound of one reply: the bound of the whole
// fetch after the stop ends the wait for the next one, not its answer.
TEST_F(PacketDumpTest, TheWholeFetchsBoundEndsTheWaitForAPart) {
    const DumpTimesScope times(std::chrono::hours(1), std::chrono::milliseconds(900), std::chrono::milliseconds(1000));
    restart(R"("PacketDump.DownloadPart": [)" + Part("a") + "," +
            R"({"payload": {"STRING": [""]}, "once": true}, {"payload": {"STRING": ["b"]}, "delay_ms": 800}])");
    PacketDump* d = dump();
    const std::string file = path("slow");
    omtest::LogCapture log(Orvanta::Logging::WARNING);
    d->Start(file);
    awaitSize(*d, 1);
    ASSERT_TRUE(server().waitJournal("PacketDump.DownloadPart", 2));
    mark();
    const std::chrono::milliseconds took = DumpCallTime([&] { d->Stop(); });
    EXPECT_GE(took, std::chrono::milliseconds(1000));
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    EXPECT_EQ(FileText(file), "ab");
    EXPECT_EQ(omtest::Warnings(log),
              std::vector<std::string>{"PacketDump: the fetch after the stop took longer than 1 s; ended at 2 bytes"});
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"PacketDump.Stop", {"700"}},
                                                  {"PacketDump.DownloadPart", {"700", "1", "1048576"}},
                                                  {"PacketDump.DownloadPart", {"700", "2", "1048576"}}}));
}

}  // namespace
