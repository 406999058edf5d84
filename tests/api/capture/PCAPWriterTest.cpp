/*
 * Checks the PCAP file writer against expected bytes for both timestamp precisions. It covers a
 * per-record payload cap, the replacement of an existing file, and the writer's destructor
 * flushing what it buffers. It also checks system errors that name the path, the refusal of a name
 * holding a NUL, and a read-back with tcpdump when it is installed. Each test works in its own
 * temporary directory, and the frames it writes stay owned under one parent node until the test
 * ends.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "api/capture/CapturedFrame.h"
#include "api/capture/PCAPWriter.h"
#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "CaptureTestSupport.h"
#include "support/ObjectModelSupport.h"

namespace {

using API::CapturedFrame;
using capturetest::Pattern;
using API::Detail::PCAPPrecision;
using API::Detail::PCAPWriter;
namespace PE = API::PrivateExceptions;

// Bytes from hexadecimal digits; blanks only separate fields for reading.
std::string Hex(const std::string& digits) {
    std::string bytes;
    std::string pair;
    for (char c : digits) {
        // Blanks are skipped, so the grouping in the literals carries no meaning; a lone trailing
        // digit never completes a pair and is dropped.
        if (c == ' ') continue;
        pair += c;
        if (pair.size() == 2) {
            // stoi with base 16 turns each pair into one byte, for example "ab" into 171.
            bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
            pair.clear();
        }
    }
    return bytes;
}

std::string Text(const std::vector<uint8_t>& bytes, std::size_t count) {
    // Copies only the first count bytes, which builds the cut payload expected for a capped
    // record.
    return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}
std::string Text(const std::vector<uint8_t>& bytes) { return Text(bytes, bytes.size()); }

// An ARP request of `length` bytes (zero padding after the request).
std::vector<uint8_t> ArpFrame(std::size_t length) {
    // The request is 42 bytes; resize pads it with zero bytes up to the frame length.
    const std::string request = Hex(
        "ffffffffffff 020000000001 0806 0001 0800 06 04 0001 020000000001 0a000001 000000000000 0a000002");
    std::vector<uint8_t> bytes(request.begin(), request.end());
    bytes.resize(length, 0);
    return bytes;
}

// The two headers differ only in their first four bytes, which is where the precision is told
// apart.
const std::string kMicrosecondHeader = Hex("d4c3b2a1 0200 0400 00000000 00000000 ffff0000 01000000");
const std::string kNanosecondHeader = Hex("4d3cb2a1 0200 0400 00000000 00000000 ffff0000 01000000");

// The offset of the first byte where the two differ (the shorter length when
// one is a prefix of the other), npos when they are equal.
std::size_t FirstDifference(const std::string& a, const std::string& b) {
    // Reporting one offset keeps a failure readable when the files run to hundreds of kilobytes.
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) return i;
    }
    return a.size() == b.size() ? std::string::npos : common;
}

struct FrameSpec {
    int64_t timestamp;
    std::vector<uint8_t> bytes;
};

// The frames of one file, under a common parent, in a temporary directory
// removed with everything in it.
class PCAPFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place and creates the directory, so pattern
        // then holds the name that was made.
        char pattern[] = "/tmp/kestrix_pcap_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::vector<CapturedFrame*> Frames(const std::vector<FrameSpec>& specs) {
        std::vector<CapturedFrame*> frames;
        for (const FrameSpec& spec : specs) {
            // held owns every frame until the fixture ends, so the raw pointers returned stay
            // valid while the file is written; frames from earlier loop cases also stay under
            // root.
            held.push_back(
                API::ChildObject<CapturedFrame>::Create(new CapturedFrame(root, spec.timestamp, spec.bytes)));
            frames.push_back(held.back().Get());
        }
        return frames;
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    omtest::Node root{nullptr, "Root"};
    std::vector<API::ChildObject<CapturedFrame>> held;
    std::string dir;
};

TEST_F(PCAPFileTest, WritesWholeFilesByteForByte) {
    const std::vector<uint8_t> sixty = Pattern(60);
    const std::vector<uint8_t> fourteen = Pattern(14);
    const std::vector<uint8_t> one = {0x5a};
    // 128000 bytes is the most a record keeps: capped fits exactly, while overCap and jumbo are
    // written as their first 128000 bytes only.
    const std::vector<uint8_t> capped = Pattern(128000);
    const std::vector<uint8_t> overCap = Pattern(128001);
    const std::vector<uint8_t> jumbo = Pattern(130000);
    // 1.5 s before the epoch; 2^32 + 7 s and 999999999 ns after it.
    const int64_t beforeEpoch = -1500000000;
    const int64_t pastSecondsField = 4294967303999999999;
    const std::vector<FrameSpec> several = {
        {1500000000123456789, sixty}, {beforeEpoch, {}}, {pastSecondsField, fourteen}};

    struct Case {
        const char* name;
        PCAPPrecision precision;
        std::vector<FrameSpec> frames;
        std::string expected;
    };
    // Worked timestamp: 1500000000123456789 ns gives 1500000000 s and 123456789 ns; microsecond
    // files keep 123456 µs, dropping the last three digits rather than rounding them.
    const std::vector<Case> cases = {
        {"no frames, microseconds", PCAPPrecision::Microseconds, {}, kMicrosecondHeader},
        {"no frames, nanoseconds", PCAPPrecision::Nanoseconds, {}, kNanosecondHeader},
        {"one frame, microseconds", PCAPPrecision::Microseconds, {{1500000000123456789, sixty}},
         kMicrosecondHeader + Hex("002f6859 40e20100 3c000000 3c000000") + Text(sixty)},
        {"one frame, nanoseconds", PCAPPrecision::Nanoseconds, {{1500000000123456789, sixty}},
         kNanosecondHeader + Hex("002f6859 15cd5b07 3c000000 3c000000") + Text(sixty)},
        {"several frames, microseconds", PCAPPrecision::Microseconds, several,
         kMicrosecondHeader + Hex("002f6859 40e20100 3c000000 3c000000") + Text(sixty) +
             Hex("ffffffff e05ef8ff 00000000 00000000") + Hex("07000000 3f420f00 0e000000 0e000000") +
             Text(fourteen)},
        {"several frames, nanoseconds", PCAPPrecision::Nanoseconds, several,
         kNanosecondHeader + Hex("002f6859 15cd5b07 3c000000 3c000000") + Text(sixty) +
             Hex("ffffffff 009b32e2 00000000 00000000") + Hex("07000000 ffc99a3b 0e000000 0e000000") +
             Text(fourteen)},
        {"record cap", PCAPPrecision::Microseconds, {{1000, capped}, {2000, overCap}, {3000, jumbo}, {4000, one}},
         kMicrosecondHeader + Hex("00000000 01000000 00f40100 00f40100") + Text(capped) +
             Hex("00000000 02000000 00f40100 01f40100") + Text(overCap, 128000) +
             Hex("00000000 03000000 00f40100 d0fb0100") + Text(jumbo, 128000) +
             Hex("00000000 04000000 01000000 01000000 5a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/frames.pcap";
        // Every case reuses one path, so each write must replace the file left by the case before.
        API::Detail::WritePCAPFile(path, c.precision, Frames(c.frames));
        const std::string written = ReadFile(path);
        EXPECT_EQ(c.expected.size(), written.size());
        EXPECT_EQ(std::string::npos, FirstDifference(c.expected, written));
    }
}

TEST_F(PCAPFileTest, SavingAgainReplacesTheFile) {
    const std::string path = dir + "/again.pcap";
    API::Detail::WritePCAPFile(path, PCAPPrecision::Microseconds,
                               Frames({{1000, Pattern(60)}, {2000, Pattern(1514)}}));
    // The second file is shorter and of the other precision; an exact match shows the old bytes
    // were removed, not just overwritten at the front. Its 1000 ns timestamp lands as 0 s and 1000
    // ns.
    API::Detail::WritePCAPFile(path, PCAPPrecision::Nanoseconds, Frames({{1000, {0x5a}}}));
    EXPECT_EQ(kNanosecondHeader + Hex("00000000 e8030000 01000000 01000000 5a"), ReadFile(path));
}

// The writer takes exactly `length` bytes, and its destructor writes out
// what it still buffers.
TEST_F(PCAPFileTest, WriterWithoutExplicitClose) {
    const std::string path = dir + "/writer.pcap";
    const std::vector<uint8_t> buffer = Pattern(10);
    {
        PCAPWriter writer(path, PCAPPrecision::Nanoseconds);
        // Writes bytes 2 through 5 of the pattern; leaving the block runs the destructor, which
        // must flush them together with the header.
        writer.write(1500000000123456789, buffer.data() + 2, 4);
    }
    EXPECT_EQ(kNanosecondHeader + Hex("002f6859 15cd5b07 04000000 04000000") + Text(Pattern(10)).substr(2, 4),
              ReadFile(path));
}

TEST_F(PCAPFileTest, FileThatCannotBeWrittenRaisesNamingIt) {
    struct Case {
        const char* name;
        std::string path;
        std::vector<FrameSpec> frames;
        std::string message;
    };
    const std::string missing = dir + "/missing/frames.pcap";
    // /dev/full opens but fails every write with no space left. One case has only the header
    // pending, and the other writes a 130000-byte record, so the error is raised in both
    // situations.
    const std::vector<Case> cases = {
        {"missing directory", missing, {{1000, Pattern(60)}},
         "System error: cannot open " + missing + " for writing: No such file or directory"},
        {"a directory", dir, {}, "System error: cannot open " + dir + " for writing: Is a directory"},
        {"full device, buffered header", "/dev/full", {},
         "System error: cannot write /dev/full: No space left on device"},
        {"full device, large record", "/dev/full", {{1000, Pattern(130000)}},
         "System error: cannot write /dev/full: No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            API::Detail::WritePCAPFile(c.path, PCAPPrecision::Microseconds, Frames(c.frames));
            ADD_FAILURE() << "no exception";
        } catch (const PE::SystemError& e) {
            EXPECT_EQ(c.message, e.getMessage());
            // The exception's public name is ConfigError while its code stays SystemError.
            EXPECT_EQ("ConfigError", e.GetPublicName());
            EXPECT_EQ("SystemError", e.GetCode());
        }
    }
    // The writer must not create the missing directory on the way.
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
}

TEST_F(PCAPFileTest, NameWithNulByteIsRefusedBeforeOpening) {
    // Through c_str the system would see only dir + "/a", so the name must be refused before any
    // open; an empty directory afterwards shows no file was made.
    const std::string path = dir + "/a" + std::string(1, '\0') + "b.pcap";
    try {
        PCAPWriter writer(path, PCAPPrecision::Microseconds);
        ADD_FAILURE() << "no exception";
    } catch (const PE::InvalidArgumentException& e) {
        EXPECT_EQ("Invalid argument: File name with a NUL character", e.getMessage());
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// Reads the files as a user would, with the packet printer.
TEST_F(PCAPFileTest, PacketPrinterReadsBothVariants) {
    // Without tcpdump the test is skipped rather than failed.
    if (std::system("command -v tcpdump >/dev/null 2>&1") != 0) GTEST_SKIP() << "tcpdump is not installed";

    const std::vector<FrameSpec> arp = {{1500000000123456789, ArpFrame(60)},
                                        {1500000001000005005, ArpFrame(1514)},
                                        {1500000002999999999, ArpFrame(130000)}};
    // tcpdump gives the frame length first, then the ARP length without the 14-byte Ethernet
    // header: 1514 becomes 1500 and 130000 becomes 129986. That full length is printed even though
    // the file keeps only 128000 bytes of the last frame.
    const std::string prefix = " 02:00:00:00:00:01 > ff:ff:ff:ff:ff:ff, ethertype ARP (0x0806), length ";
    const std::string request = ": Request who-has 10.0.0.2 tell 10.0.0.1, length ";
    auto lines = [&](const char* first, const char* second, const char* third) {
        return std::string(first) + prefix + "60" + request + "46\n" + second + prefix + "1514" + request + "1500\n" +
               third + prefix + "130000" + request + "129986\n";
    };
    struct Case {
        const char* name;
        PCAPPrecision precision;
        std::vector<FrameSpec> frames;
        const char* options;
        std::string packets;
    };
    // Without --nano, tcpdump shows six fraction digits and truncates 999999999 to 999999; with
    // it, microsecond files gain three trailing zeros.
    const std::vector<Case> cases = {
        {"microseconds", PCAPPrecision::Microseconds, arp, "",
         lines("1500000000.123456", "1500000001.000005", "1500000002.999999")},
        {"nanoseconds", PCAPPrecision::Nanoseconds, arp, " --nano",
         lines("1500000000.123456789", "1500000001.000005005", "1500000002.999999999")},
        {"nanoseconds shown in microseconds", PCAPPrecision::Nanoseconds, arp, "",
         lines("1500000000.123456", "1500000001.000005", "1500000002.999999")},
        {"microseconds shown in nanoseconds", PCAPPrecision::Microseconds, arp, " --nano",
         lines("1500000000.123456000", "1500000001.000005000", "1500000002.999999000")},
        {"no frames", PCAPPrecision::Nanoseconds, {}, " --nano", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/read.pcap";
        API::Detail::WritePCAPFile(path, c.precision, Frames(c.frames));
        // -nn turns off name lookups, -tt prints raw epoch seconds and -e prints link-level
        // addresses; 2>&1 folds the reading-from-file line into the captured output.
        const std::string command = "tcpdump -r '" + path + "' -nn -tt -e" + c.options + " 2>&1";
        std::FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(nullptr, pipe);
        std::string output;
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0;) output.append(chunk, n);
        // pclose returns tcpdump's exit status, which must be 0 for a readable file.
        EXPECT_EQ(0, ::pclose(pipe));
        EXPECT_EQ("reading from file " + path + ", link-type EN10MB (Ethernet), snapshot length 65535\n" + c.packets,
                  output);
    }
}

}  // namespace
