// The end of the last whole record of a PCAP byte stream: every prefix of
// a stream, fed in every two pieces, against the record ends the stream was
// built from; streams that are no PCAP are never cut.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/capture/PCAPRecordBounds.h"

namespace {

using API::Detail::PCAPRecordBounds;

std::string BigOrLittleU32(std::uint32_t v, bool bigEndian) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[bigEndian ? 3 - i : i] = static_cast<char>(v >> (8 * i));
    return out;
}

// A stream of the given magic and record lengths, and the offsets at which
// its file header and each record end.
struct BuiltStream {
    std::string bytes;
    std::vector<std::size_t> ends;
};

BuiltStream BuildStream(std::uint32_t magic, bool bigEndian, const std::vector<std::uint32_t>& lengths) {
    BuiltStream s;
    s.bytes = BigOrLittleU32(magic, bigEndian) + std::string(20, '\x01');
    s.ends.push_back(s.bytes.size());
    for (const std::uint32_t length : lengths) {
        s.bytes += BigOrLittleU32(7, bigEndian) + BigOrLittleU32(9, bigEndian) + BigOrLittleU32(length, bigEndian) + BigOrLittleU32(length + 4, bigEndian);
        s.bytes += std::string(length, '\xa1');
        s.ends.push_back(s.bytes.size());
    }
    return s;
}

TEST(PCAPRecordBounds, EveryPrefixInEveryTwoPiecesEndsAtTheLastWholeRecord) {
    const struct {
        const char* label;
        BuiltStream stream;
    } cases[] = {
        {"microseconds, little-endian", BuildStream(0xa1b2c3d4, false, {3, 0, 70000})},
        {"nanoseconds, big-endian", BuildStream(0xa1b23c4d, true, {5, 1})},
        {"microseconds, big-endian", BuildStream(0xa1b2c3d4, true, {0, 2})},
        {"nanoseconds, little-endian", BuildStream(0xa1b23c4d, false, {1})},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        const std::string& bytes = k.stream.bytes;
        // Small records: every prefix and split; the large one only around its ends.
        for (std::size_t n = 0; n <= bytes.size(); ++n) {
            if (n > 100 && n + 100 < bytes.size()) continue;
            std::size_t expected = 0;
            for (const std::size_t end : k.stream.ends) {
                if (end <= n) expected = end;
            }
            for (std::size_t split = 0; split <= n; split += (n > 100 ? 997 : 1)) {
                PCAPRecordBounds bounds;
                bounds.Feed(bytes.data(), split);
                bounds.Feed(bytes.data() + split, n - split);
                ASSERT_EQ(bounds.WholeGet(), static_cast<std::int64_t>(expected)) << "prefix " << n << " split " << split;
                ASSERT_EQ(bounds.FedGet(), static_cast<std::int64_t>(n));
            }
        }
    }
}

TEST(PCAPRecordBounds, AStreamThatIsNoPCAPIsWholeAsItComes) {
    const struct {
        std::string bytes;
        std::int64_t whole;
    } cases[] = {
        {"abcdefg", 7},
        {"", 0},
        {std::string("\xd4\xc3", 2), 0},           // may still become a magic
        {std::string("\xd4\xc3\xb2\x00zz", 6), 6},  // cannot
        {std::string("\xa1\xb2\x3c", 3), 0},
        {std::string("\x4d\x3c\xb2\xa1", 4), 0},  // a magic: its header is not whole yet
    };
    for (const auto& k : cases) {
        PCAPRecordBounds bounds;
        for (const char c : k.bytes) bounds.Feed(&c, 1);
        EXPECT_EQ(bounds.WholeGet(), k.whole) << k.bytes;
    }
}

}  // namespace
