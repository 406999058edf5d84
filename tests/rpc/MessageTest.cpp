/*
 * Tests the wire frame that Message builds and reads: a 12-byte header, then the body. The header
 * holds the version, the flags, two option bytes, a big-endian id and a big-endian total length.
 * On sending, the constructor assigns an id, compresses large bodies and refuses oversize ones. On
 * receiving, bytes are copied into header(), decode_header() checks and sizes the frame, the body
 * is copied into body(), and inflate_body() undoes compression. Also covers the zlib helpers with
 * their inflation bound, plus Replace and Demangle.
 */
#include "rpc/Message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>

#include "rpc/Compression.h"
#include "rpc/Demangle.h"
#include "rpc/Logger.h"

namespace RPC = Orvanta::RPC;
namespace Logging = Orvanta::Logging;
using RPC::MessageProtocol::Message;

namespace {

// Reads the four bytes at `at` as a big-endian unsigned integer.
uint32_t Be32(const std::string& s, std::size_t at) {
    auto b = reinterpret_cast<const unsigned char*>(s.data() + at);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

// Builds a raw header with every field chosen freely, writing id and length big-endian.
std::string Header(uint8_t version, uint8_t flags, uint8_t opt0, uint8_t opt1, uint32_t id, uint32_t length) {
    std::string h = {char(version), char(flags), char(opt0), char(opt1)};
    for (uint32_t v : {id, length})
        for (int shift = 24; shift >= 0; shift -= 8) h.push_back(char(v >> shift));
    return h;
}

std::string RandomBytes(std::size_t n) {
    // The fixed seed makes every call with the same n return the same bytes.
    std::mt19937 gen(7);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

// `n` bytes that zlib cannot shrink, cheap at any size: 64 KiB of random
// bytes repeated. An earlier copy of the block lies 64 KiB back, beyond
// deflate's 32 KiB window, so no copy can refer to another.
std::string IncompressibleBytes(std::size_t n) {
    const std::string block = RandomBytes(64 * 1024);
    std::string s;
    s.reserve(n);
    while (s.size() < n) s.append(block, 0, std::min(block.size(), n - s.size()));
    return s;
}

// Collects the logger's lines for the lifetime of the fixture.
class CapturedLog : public ::testing::Test {
protected:
    void SetUp() override {
        Logging::Logger::Instance().setFlushFunction([this](const Logging::LogLine& l) { lines.push_back(l.second); });
    }
    void TearDown() override { Logging::Logger::Instance().setFlushFunction(Logging::FlushFunction()); }
    std::vector<std::string> lines;
};

TEST(MessageFrame, HeaderLayout) {
    // get_unique_id() takes an id itself, so the next message gets before + 1.
    const uint32_t before = Message::get_unique_id();
    Message m(std::string("abc"));
    const std::string& d = m.data();
    // 12 header bytes plus the 3-byte body give 15, which is also the length written in the
    // header.
    ASSERT_EQ(d.size(), 15u);
    EXPECT_EQ(d.substr(0, 4), std::string({1, 0, 0, 0}));
    EXPECT_EQ(Be32(d, 4), before + 1);
    EXPECT_EQ(Be32(d, 8), 15u);
    EXPECT_EQ(d.substr(12), "abc");

    // An explicit id is written as given, most significant byte first.
    Message reply(std::string("r"), 0x01020304u);
    EXPECT_EQ(reply.data().substr(4, 4), std::string({1, 2, 3, 4}));
}

TEST(MessageFrame, IdsAreBigEndianAndConsecutive) {
    Message a(std::string{});
    Message b(std::string{});
    EXPECT_EQ(b.id(), a.id() + 1);
    Message one(std::string{}, 1);
    EXPECT_EQ(one.data().substr(4, 4), std::string({0, 0, 0, 1}));
}

TEST(MessageFrame, EmptyBodyIsTwelveBytes) {
    Message m{std::string()};
    EXPECT_EQ(m.data().size(), 12u);
    EXPECT_EQ(m.length(), 12u);
    // Compressing nothing yields an empty string, not a zlib stream.
    EXPECT_EQ(RPC::Compress(std::string()), "");
}

TEST(MessageFrame, CompressionThreshold) {
    struct Case {
        const char* name;
        std::string body;
        bool compressed;
    };
    // Compression starts at 10000 bytes, but random bytes of that size stay plain, and a
    // compressed frame is expected to be smaller than its body.
    const Case cases[] = {
        {"9999 compressible bytes stay plain", std::string(9999, 'a'), false},
        {"10000 compressible bytes are compressed", std::string(10000, 'a'), true},
        {"10000 random bytes stay plain", RandomBytes(10000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Message m(c.body);
        EXPECT_EQ(m.flags(), c.compressed ? 1 : 0);
        EXPECT_EQ(m.length(), m.data().size());
        if (c.compressed) {
            EXPECT_EQ(m.data().substr(12), RPC::Compress(c.body));
            EXPECT_LT(m.data().size(), c.body.size());
        } else {
            EXPECT_EQ(m.data().substr(12), c.body);
        }
        // What a receiver does: header, then body, then inflation.
        Message in;
        // decode_header() sizes the frame from the length field, so the body can only be copied
        // after it.
        std::copy(m.data().begin(), m.data().begin() + 12, in.header());
        ASSERT_TRUE(in.decode_header());
        std::copy(m.data().begin() + 12, m.data().end(), in.body());
        in.inflate_body();
        // inflate_body() clears the compression flag as well as restoring the body.
        EXPECT_EQ(in.flags(), 0);
        EXPECT_EQ(in.take_body(), c.body);
    }
}

TEST(MessageFrame, TooLongBodyIsRefusedWithoutTakingAnId) {
    // The body is one byte over the limit, and the repeated random blocks keep compression from
    // bringing it under.
    const std::string body = IncompressibleBytes(RPC::MessageProtocol::kMaxBodySize + 1);
    const uint32_t before = Message::get_unique_id();
    try {
        Message m(body);
        FAIL() << "expected runtime_error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Message is too long: " + std::to_string(body.size()));
    }
    // The failed construction consumed no id, so only the get_unique_id() calls advanced the
    // counter.
    EXPECT_EQ(Message::get_unique_id(), before + 1);
}

TEST_F(CapturedLog, HeaderChecks) {
    struct Case {
        const char* name;
        std::string header;
        bool accepted;
        std::string log;
    };
    // A length of 104857600 is the largest total accepted, and one more is refused. The log pairs
    // that length with 104857588, which is the maximum less the 12 header bytes. Flag bits are not
    // checked, but any nonzero option byte, a version other than 1 or a length under 12 is
    // refused.
    const Case cases[] = {
        {"max length", Header(1, 0, 0, 0, 5, 104857600), true, ""},
        {"empty body", Header(1, 0, 0, 0, 5, 12), true, ""},
        {"flags ignored", Header(1, 0xFE, 0, 0, 5, 20), true, ""},
        {"too long", Header(1, 0, 0, 0, 5, 104857601), false,
         "RPC Error: Message exceeds maximum allowed length 104857601/104857588"},
        {"version 2", Header(2, 0, 0, 0, 5, 12), false, "RPC Error: unsupported version: 2"},
        {"version 0", Header(0, 0, 0, 0, 5, 12), false, "RPC Error: unsupported version: 0"},
        {"options", Header(1, 0, 0, 1, 5, 12), false, "RPC Error: Unsupported Message options detected."},
        {"shorter than header", Header(1, 0, 0, 0, 5, 11), false, "RPC Error: Message length 11 is shorter than its header"},
        {"zero length", Header(1, 0, 0, 0, 5, 0), false, "RPC Error: Message length 0 is shorter than its header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        Message m;
        std::copy(c.header.begin(), c.header.end(), m.header());
        EXPECT_EQ(m.decode_header(), c.accepted);
        if (c.accepted) {
            // An accepted header sizes data() to the whole frame length it states.
            EXPECT_EQ(m.data().size(), Be32(c.header, 8));
            EXPECT_TRUE(lines.empty());
        } else {
            // Each refusal logs exactly one line.
            EXPECT_EQ(lines, std::vector<std::string>{c.log});
        }
    }
}

TEST(MessageFrame, PlainBodyWithHighFlagBitsIsNotInflated) {
    Message m;
    // 0xFE sets every flag bit except the lowest, so the 3-byte body of this 15-byte frame is left
    // as it is.
    const std::string h = Header(1, 0xFE, 0, 0, 1, 15);
    std::copy(h.begin(), h.end(), m.header());
    ASSERT_TRUE(m.decode_header());
    std::copy_n("xyz", 3, m.body());
    m.inflate_body();
    EXPECT_EQ(m.take_body(), "xyz");
}

TEST(Compression, RoundTripAndErrors) {
    for (std::size_t n : {1u, 100u, 70000u}) {
        // Half random bytes and half a run of one byte, so the data is only partly compressible.
        const std::string data = RandomBytes(n) + std::string(n, 'z');
        EXPECT_EQ(RPC::Uncompress(RPC::Compress(data)), data);
    }
    // Far more than twice its size: many doublings.
    const std::string big(5 * 1048576, 'k');
    EXPECT_EQ(RPC::Uncompress(RPC::Compress(big)), big);
    // Empty input uncompresses to an empty string, matching Compress of an empty string.
    EXPECT_EQ(RPC::Uncompress(std::string()), "");

    // Both garbage and a stream cut to its first 20 bytes produce the same runtime_error text.
    for (const std::string& bad : {std::string("not zlib"), RPC::Compress(big).substr(0, 20)}) {
        try {
            RPC::Uncompress(bad);
            FAIL();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Data error occurred during decompression.");
        }
    }
}

TEST(Compression, InflationIsBounded) {
    const std::string bomb = RPC::Compress(std::string(1 << 20, '\0'));
    // The second argument caps the output size. Exactly 1 MiB is allowed, and one byte less raises
    // the same data error.
    EXPECT_EQ(RPC::Uncompress(bomb, 1 << 20).size(), std::size_t(1) << 20);
    try {
        RPC::Uncompress(bomb, (1 << 20) - 1);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Data error occurred during decompression.");
    }
}

TEST(TextHelpers, Replace) {
    const struct {
        std::string text, pattern, replacement, expected;
    } cases[] = {
        {"A::B::C", "::", ".", "A.B.C"},
        {"A::B", "", ".", "A::B"},
        {"aaa", "a", "aa", "aaaaaa"},  // inserted text is not searched again
        {"Orvanta::Communication::Port::Start", "Orvanta::Communication::", "", "Port::Start"},
        {":::", "::", ".", ".:"},
    };
    // Matches are replaced left to right without overlap, so ":::" becomes ".:", and an empty
    // pattern changes nothing.
    for (const auto& c : cases) {
        std::string t = c.text;
        RPC::Replace(t, c.pattern, c.replacement);
        EXPECT_EQ(t, c.expected) << c.text;
    }
}

namespace Outer { struct Inner {}; }

TEST(TextHelpers, Demangle) {
    // A type in the anonymous namespace demangles with "(anonymous namespace)" in front. A string
    // that is not a mangled name comes back unchanged.
    EXPECT_EQ(RPC::Demangle(typeid(Outer::Inner).name()), "(anonymous namespace)::Outer::Inner");
    EXPECT_EQ(RPC::Demangle("not a mangled name"), "not a mangled name");
}

}  // namespace
