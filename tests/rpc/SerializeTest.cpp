/*
 * Tests Serialize and Deserialize of RecursiveAttribute trees against fixed byte strings, against
 * other encodings of the same tree that a protobuf parser accepts, and against malformed input,
 * which must throw and leave the target unchanged. Random trees are serialized and compared byte
 * for byte with Detail::SerializeThroughMessage, the generated message class path. Mutated byte
 * strings must then be read, or refused, exactly as Detail::DeserializeThroughMessage reads them.
 * Bytes builds the inputs and Hex prints them, so a failed comparison shows readable hex.
 */
#include "rpc/Serialize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

using Orvanta::RPC::Deserialize;
using Orvanta::RPC::Pack;
using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::Serialize;

namespace {

// Each int becomes one char, so byte values 0 to 255 can be written directly and embedded zero
// bytes are kept.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s.push_back(static_cast<char>(c));
    return s;
}

// Prints uppercase two-digit pairs separated by spaces; for example, bytes {0x0A, 0xFF} give "0A
// FF", since 0xFF >> 4 and 0xFF & 15 are both 15, which selects 'F'.
std::string Hex(const std::string& s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Wraps the given children in a list node; List({}) is an empty list node, which differs from the
// default node.
RecursiveAttribute List(std::vector<RecursiveAttribute> v) { return RecursiveAttribute(std::move(v)); }

// One expected encoding: a label for SCOPED_TRACE, the tree, and its exact bytes.
struct Golden {
    const char* name;
    RecursiveAttribute value;
    std::string bytes;
};

TEST(Serialize, GoldenBytes) {
    const Golden cases[] = {
        {"default", RecursiveAttribute(), Bytes({0x08, 0x02})},
        {"empty list", List({}), Bytes({0x08, 0x01})},
        {"empty string node", Pack(std::vector<std::string>{}), Bytes({0x08, 0x05})},
        {"one empty string", Pack(std::string()), Bytes({0x08, 0x05, 0x32, 0x00})},
        {"int32 1", Pack(1), Bytes({0x08, 0x02, 0x1A, 0x01, 0x01})},
        {"int32 -1", Pack(-1),
         Bytes({0x08, 0x02, 0x1A, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
        {"int64 300", Pack(300LL), Bytes({0x08, 0x03, 0x22, 0x02, 0xAC, 0x02})},
        {"double 1.0", Pack(1.0), Bytes({0x08, 0x04, 0x2A, 0x08, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
        {"string ab", Pack(std::string("ab")), Bytes({0x08, 0x05, 0x32, 0x02, 0x61, 0x62})},
        {"list", List({Pack(1), Pack(std::string("x"))}),
         Bytes({0x08, 0x01, 0x12, 0x05, 0x08, 0x02, 0x1A, 0x01, 0x01, 0x12, 0x05, 0x08, 0x05, 0x32, 0x01, 0x78})},
    };
    // Each golden case is checked in both directions: serialization must match the bytes exactly,
    // and those bytes must read back to the same tree.
    for (const Golden& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(Serialize(c.value)), Hex(c.bytes));
        EXPECT_EQ(Deserialize(c.bytes), c.value);
    }
}

TEST(Serialize, ReadsProtobufVariantsOfTheSameTree) {
    // Each byte string differs from what Serialize writes, but per the inline notes a reader must
    // still arrive at the listed tree.
    const Golden cases[] = {
        // int64 elements unpacked, one key 0x20 each
        {"unpacked int64", Pack(std::vector<long long>{1, 300}), Bytes({0x08, 0x03, 0x20, 0x01, 0x20, 0xAC, 0x02})},
        // fields of another kind are ignored
        {"int32 with strings", Pack(5), Bytes({0x08, 0x02, 0x1A, 0x01, 0x05, 0x32, 0x01, 0x61})},
        // a repeated type field leaves the last one
        {"type twice", Pack(std::vector<long long>{}), Bytes({0x08, 0x02, 0x08, 0x03})},
        // unknown fields are skipped
        {"unknown field", RecursiveAttribute(), Bytes({0x08, 0x02, 0x38, 0x07})},
        // a ten-byte varint in a packed run (bits past 64 dropped)
        {"ten-byte packed varint", Pack(std::vector<long long>{-1, 2}),
         Bytes({0x08, 0x03, 0x22, 0x0B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x02})},
        // a list child of a node of another kind is read, not kept
        {"int32 with a child", Pack(5), Bytes({0x08, 0x02, 0x12, 0x02, 0x08, 0x01, 0x18, 0x05})},
    };
    for (const Golden& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Deserialize(c.bytes), c.value);
    }
}

TEST(Serialize, MalformedInputFailsAndLeavesTargetUnchanged) {
    // Every case must throw runtime_error with the one fixed message. The target is set to
    // Pack(42) first and must still equal it afterwards, so a failed read may not leave a partly
    // built tree behind.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", std::string()},
        {"nested list entry without type", Bytes({0x08, 0x01, 0x12, 0x00})},
        {"type 0", Bytes({0x08, 0x00})},
        {"type 6", Bytes({0x08, 0x06})},
        {"truncated", Bytes({0x08, 0x05, 0x32, 0x05, 0x61})},
        {"garbage", Bytes({0xFF, 0xFF, 0xFF})},
        {"packed run ending inside a varint", Bytes({0x08, 0x03, 0x22, 0x02, 0x01, 0x81})},
        {"eleven-byte packed varint",
         Bytes({0x08, 0x03, 0x22, 0x0B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
        {"malformed child of an int32 node", Bytes({0x08, 0x02, 0x18, 0x05, 0x12, 0x02, 0x08, 0x00})},
        {"malformed child of an empty node", Bytes({0x08, 0x05, 0x12, 0x02, 0x08, 0x07})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        RecursiveAttribute target = Pack(42);
        try {
            Deserialize(c.second, target);
            // Reached only if Deserialize returned normally, which counts as a failure for every
            // malformed case.
            FAIL() << "expected runtime_error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Failed to deserialize message.");
        }
        EXPECT_EQ(target, Pack(42));
    }
}

// Wraps Pack(1) in the given number of list nodes; for example, Nested(2) is
// List({List({Pack(1)})}).
RecursiveAttribute Nested(int levels) {
    RecursiveAttribute v = Pack(1);
    for (int i = 0; i < levels; ++i) v = List({v});
    return v;
}

// 100 list wrappers around one int32 node still read back, but one more wrapper makes Deserialize
// throw. Serialize itself accepts the deeper tree.
TEST(Serialize, NestingLimitIsOneHundredLevels) {
    EXPECT_EQ(Deserialize(Serialize(Nested(100))), Nested(100));
    EXPECT_THROW(Deserialize(Serialize(Nested(101))), std::runtime_error);
}

TEST(Serialize, RoundTripsEveryKind) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Covers the extremes of every kind: int and long long minimum and maximum, negative zero,
    // NaN, infinity, the subnormal 1e-310, strings with embedded zero bytes, a 1000-byte string,
    // and empty list, default and unsigned char nodes. The round trip must give a tree that
    // compares equal even with NaN present.
    const RecursiveAttribute tree = List({
        Pack(std::vector<int>{std::numeric_limits<int>::min(), -1, 0, 1, std::numeric_limits<int>::max()}),
        Pack(std::vector<long long>{std::numeric_limits<long long>::min(), 0, std::numeric_limits<long long>::max()}),
        Pack(std::vector<double>{-0.0, nan, std::numeric_limits<double>::infinity(), 1e-310}),
        Pack(std::vector<std::string>{std::string("\0\xff\0", 3), "", std::string(1000, 'q')}),
        List({List({}), RecursiveAttribute(), Pack(std::vector<unsigned char>{})}),
    });
    EXPECT_EQ(Deserialize(Serialize(tree)), tree);
}

TEST(Serialize, EmptyValueIsRefused) {
    RecursiveAttribute source = Pack(1);
    // After the move, source is the empty value that Serialize refuses, whether alone or as a
    // child inside a list.
    RecursiveAttribute taken = std::move(source);
    EXPECT_THROW(Serialize(source), std::logic_error);  // NOLINT(bugprone-use-after-move)
    EXPECT_THROW(Serialize(List({source})), std::logic_error);
}

}  // namespace

namespace {

// Random trees of every kind, bounded in depth and size.
RecursiveAttribute RandomTree(std::mt19937_64& gen, int depth) {
    // At depth 0 only the leaf kinds 1 to 4 are picked, so recursion stops; RandomTree(gen, 4)
    // nests at most four list levels. Each node has 0 to 5 elements.
    const int kind = depth <= 0 ? 1 + int(gen() % 4) : int(gen() % 5);
    const std::size_t n = gen() % 6;
    switch (kind) {
        case 0: {
            std::vector<RecursiveAttribute> v;
            for (std::size_t i = 0; i < n; ++i) v.push_back(RandomTree(gen, depth - 1));
            return RecursiveAttribute(std::move(v));
        }
        case 1: {
            std::vector<int> v;
            // Shifting by a random 0 to 63 bits spreads the magnitudes, so both short and long
            // varints occur; the cast keeps the low bits, which can make values negative.
            for (std::size_t i = 0; i < n; ++i) v.push_back(static_cast<int>(gen() >> (gen() % 64)));
            return RecursiveAttribute(std::move(v));
        }
        case 2: {
            std::vector<long long> v;
            for (std::size_t i = 0; i < n; ++i) v.push_back(static_cast<long long>(gen() >> (gen() % 64)));
            return RecursiveAttribute(std::move(v));
        }
        case 3: {
            std::vector<double> v;
            for (std::size_t i = 0; i < n; ++i) {
                // Any 64 random bits are reinterpreted as a double, which also produces NaNs with
                // payloads, infinities and subnormals.
                uint64_t bits = gen();
                double d;
                std::memcpy(&d, &bits, 8);
                v.push_back(d);
            }
            return RecursiveAttribute(std::move(v));
        }
        default: {
            std::vector<std::string> v;
            // Each string holds 0 to 199 copies of one random byte.
            for (std::size_t i = 0; i < n; ++i) v.emplace_back(gen() % 200, static_cast<char>(gen()));
            return RecursiveAttribute(std::move(v));
        }
    }
}

TEST(Serialize, MatchesTheGeneratedMessageEncoding) {
    // A fixed seed makes the 500 trees the same on every run.
    std::mt19937_64 gen(20261213);
    for (int i = 0; i < 500; ++i) {
        const RecursiveAttribute tree = RandomTree(gen, 4);
        const std::string bytes = Serialize(tree);
        // ASSERT stops at the first mismatch, and the message names the tree's index so the case
        // can be reproduced.
        ASSERT_EQ(Hex(bytes), Hex(Orvanta::RPC::Detail::SerializeThroughMessage(tree))) << "tree " << i;
        ASSERT_EQ(Deserialize(bytes), tree) << "tree " << i;
    }
}

}  // namespace

namespace {

// Field encodings a real peer rarely sends but a parser must take or refuse
// like the generated message class: unknown fields of every wire type,
// groups, known numbers with another wire type, long and overlong varints,
// wrong packed lengths, bad tags.
std::vector<std::string> OddFields() {
    // Each entry is one complete field meant to be placed into an otherwise valid message; the
    // inline notes say what each is.
    std::vector<std::string> odd = {
        Bytes({0x38, 0x07}),                                // unknown varint
        Bytes({0x3D, 1, 2, 3, 4}),                          // unknown fixed32
        Bytes({0x39, 1, 2, 3, 4, 5, 6, 7, 8}),              // unknown fixed64
        Bytes({0x3A, 0x02, 0x08, 0x01}),                    // unknown bytes
        Bytes({0x3B, 0x08, 0x01, 0x3C}),                    // group 7 holding a varint
        Bytes({0x3B, 0x43, 0x44, 0x3C}),                    // nested groups
        Bytes({0x3B, 0x3C}),                                // empty group
        Bytes({0x3B, 0x44}),                                // group closed by another number
        Bytes({0x3B}),                                      // group never closed
        Bytes({0x0C}),                                      // end of a group that was not opened
        Bytes({0x00}),                                      // tag 0
        Bytes({0x02, 0x00}),                                // field number 0
        Bytes({0x3E}), Bytes({0x3F}),                       // wire types 6 and 7
        Bytes({0x19, 1, 2, 3, 4, 5, 6, 7, 8}),              // int32 number as fixed64
        Bytes({0x0A, 0x01, 0x02}),                          // type as bytes
        Bytes({0x10, 0x05}),                                // list as varint
        Bytes({0x29, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}),        // one double, unpacked
        Bytes({0x2A, 0x07, 0, 0, 0, 0, 0, 0, 0}),           // packed doubles of 7 bytes
        Bytes({0x1A, 0x02, 0x81, 0x81}),                    // packed varint cut by its length
        Bytes({0x18, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}),       // 10-byte varint
        Bytes({0x18, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), // 11 bytes
        Bytes({0x08, 0x81, 0x80, 0x80, 0x80, 0x10}),        // type 1 plus bits above 32
        Bytes({0x08, 0x07}),                                // type 7, unknown
        Bytes({0x88, 0x80, 0x80, 0x80, 0x00, 0x03}),        // type key in five bytes
        Bytes({0x88, 0x80, 0x80, 0x80, 0x80, 0x00, 0x03}),  // type key in six bytes
        Bytes({0x32, 0x80, 0x80, 0x80, 0x80, 0x08}),        // string of 2 GiB
        Bytes({0x12, 0x02, 0x08, 0x02}),                    // one list entry
        Bytes({0x12, 0x03, 0x08, 0x02, 0x3B}),              // list entry with an open group
        Bytes({0x12, 0x01, 0x08, 0x02}),                    // list entry cut inside a field
    };
    return odd;
}

// Turns the runtime_error of a refused input into false; out holds a result only when this returns
// true.
bool ReadDirect(const std::string& bytes, RecursiveAttribute& out) {
    try {
        Deserialize(bytes, out);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// Both readers start from default trees. They must agree on whether the bytes are accepted and,
// when accepted, on the tree they produce.
void ExpectSameReading(const std::string& bytes) {
    RecursiveAttribute direct, reference;
    const bool directOk = ReadDirect(bytes, direct);
    const bool referenceOk = Orvanta::RPC::Detail::DeserializeThroughMessage(bytes.data(), bytes.size(), reference);
    ASSERT_EQ(directOk, referenceOk) << Hex(bytes);
    if (directOk) {
        ASSERT_EQ(direct, reference) << Hex(bytes);
    }
}

TEST(Serialize, ReadsExactlyWhatTheGeneratedMessageReads) {
    const std::vector<std::string> odd = OddFields();
    for (const std::string& field : odd) {
        SCOPED_TRACE(Hex(field));
        // Each odd field is tried after the type field, before it, and inside a nested list entry.
        // The nested form writes its length in one byte, which only fits sizes below 0x80.
        ExpectSameReading(Bytes({0x08, 0x02}) + field);
        ExpectSameReading(field + Bytes({0x08, 0x01}));
        const std::string inner = Bytes({0x08, 0x02}) + field;
        if (inner.size() < 0x80) ExpectSameReading(Bytes({0x08, 0x01, 0x12, static_cast<int>(inner.size())}) + inner);
    }

    // Groups count towards the nesting limit, with the messages around them.
    for (int levels : {98, 99, 100, 101}) {
        // levels opening group tags followed by as many closing tags; 98 to 101 straddle the
        // nesting limit of 100.
        SCOPED_TRACE(levels);
        const std::string groups = std::string(levels, '\x3B') + std::string(levels, '\x3C');
        ExpectSameReading(Bytes({0x08, 0x02}) + groups);
        // The inner message has one group level fewer, since the list entry it sits in is itself a
        // nesting level; with 0x01 after it, the size byte forms a two-byte length, as noted.
        const std::string inner = Bytes({0x08, 0x02}) + std::string(levels - 1, '\x3B') + std::string(levels - 1, '\x3C');
        ExpectSameReading(Bytes({0x08, 0x01, 0x12, static_cast<int>(inner.size()), 0x01}) + inner);  // two-byte length
    }

    std::mt19937_64 gen(1213);
    // 20000 serialized random trees, each damaged in one of four ways, must be read alike by both
    // readers.
    for (int i = 0; i < 20000; ++i) {
        std::string bytes = Serialize(RandomTree(gen, 3));
        switch (gen() % 4) {
            case 0:  // one byte changed
                if (!bytes.empty()) bytes[gen() % bytes.size()] = static_cast<char>(gen());
                break;
            case 1:  // cut short
                // gen() % (size + 1) allows cutting to zero bytes as well as keeping every byte.
                bytes.resize(gen() % (bytes.size() + 1));
                break;
            case 2:  // an odd field somewhere
                bytes.insert(gen() % (bytes.size() + 1), odd[gen() % odd.size()]);
                break;
            default:  // odd fields after the type
                for (int k = int(gen() % 4); k >= 0; --k) bytes += odd[gen() % odd.size()];
        }
        ExpectSameReading(bytes);
        // A failed ASSERT only returns from ExpectSameReading, so the loop has to check for it and
        // stop itself.
        if (HasFatalFailure()) return;
    }
}

}  // namespace
