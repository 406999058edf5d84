/*
 * Unit tests pin down how RecursiveAttribute values are built by Pack and read back by Unpack.
 * They fix the mapping from C++ types to node kinds, the rule that Unpack never converts between
 * kinds, and how empty and moved-from values behave. Further tests show that copies share one
 * node, that equality compares kinds and exact bits, and that copies made and dropped on several
 * threads leave a shared tree intact.
 */
#include "rpc/RecursiveAttribute.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <typeinfo>

using Orvanta::RPC::Pack;
using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::Unpack;
using Kind = RecursiveAttribute::Kind;

namespace {

// Exact what() text expected when a scalar is unpacked from a moved-from value.
const char* const kEmptyMessage = "Tried to read from empty RecursiveAttribute.";

// Both values are INT32 nodes with no elements. A vector unpack therefore yields empty, while an
// int unpack throws out_of_range because element 0 is missing. An unpack into long long reports
// the kind mismatch as bad_cast even though no element exists. In both failure cases the target
// keeps its old value.
TEST(RecursiveAttribute, DefaultAndEmptyVectorAreInt32WithoutElements) {
    for (const RecursiveAttribute& a : {RecursiveAttribute(), Pack(std::vector<int>{})}) {
        EXPECT_EQ(a.kind(), Kind::INT32);
        EXPECT_EQ(a.size(), 0u);
        std::vector<int> v{9};
        Unpack(a, v);
        EXPECT_TRUE(v.empty());
        int i = 3;
        EXPECT_THROW(Unpack(a, i), std::out_of_range);
        EXPECT_EQ(i, 3);
        long long l = 4;
        EXPECT_THROW(Unpack(a, l), std::bad_cast);
        EXPECT_EQ(l, 4);
    }
}

// Notable rows: bool packs as INT32, long as INT64 and a C string as STRING. An empty byte vector
// is one STRING element (size 1), while an empty double vector is a DOUBLE node with size 0.
TEST(RecursiveAttribute, PackGivesOneNodeOfTheRightKind) {
    struct Case {
        const char* name;
        RecursiveAttribute value;
        Kind kind;
        std::size_t size;
    };
    const Case cases[] = {
        {"int", Pack(7), Kind::INT32, 1},
        {"bool", Pack(true), Kind::INT32, 1},
        {"long long", Pack(7LL), Kind::INT64, 1},
        {"long", Pack(7L), Kind::INT64, 1},
        {"double", Pack(1.5), Kind::DOUBLE, 1},
        {"text", Pack(std::string("x")), Kind::STRING, 1},
        {"c text", Pack("x"), Kind::STRING, 1},
        {"empty bytes", Pack(std::vector<unsigned char>{}), Kind::STRING, 1},
        {"int64s", Pack(std::vector<long long>{1, 2, 3}), Kind::INT64, 3},
        {"doubles", Pack(std::vector<double>{}), Kind::DOUBLE, 0},
        {"texts", Pack(std::vector<std::string>{"a", "b"}), Kind::STRING, 2},
        {"list", Pack(std::vector<RecursiveAttribute>{Pack(1), Pack(2)}), Kind::LIST, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.kind(), c.kind);
        EXPECT_EQ(c.value.size(), c.size);
    }
}

// Any nonzero INT32 element unpacks as true, e.g. 7.
TEST(RecursiveAttribute, BooleansTravelAsInt32) {
    EXPECT_EQ(Pack(true), RecursiveAttribute(std::vector<int>{1}));
    EXPECT_EQ(Pack(false), RecursiveAttribute(std::vector<int>{0}));
    bool b = false;
    Unpack(RecursiveAttribute(std::vector<int>{7}), b);
    EXPECT_TRUE(b);
    Unpack(RecursiveAttribute(std::vector<int>{0}), b);
    EXPECT_FALSE(b);
}

// Elements 6 and 7 are ignored; only element 0 reaches the scalar.
TEST(RecursiveAttribute, ScalarsReadElementZeroOnly) {
    int i = 0;
    Unpack(RecursiveAttribute(std::vector<int>{5, 6, 7}), i);
    EXPECT_EQ(i, 5);
}

// No widening or narrowing: int into long long, long long into int, double into long long and int
// into string all throw bad_cast, as does a STRING node unpacked as list children.
TEST(RecursiveAttribute, NoConversionBetweenKinds) {
    int i = 0;
    long long l = 0;
    double d = 0;
    std::string s;
    EXPECT_THROW(Unpack(Pack(1LL), i), std::bad_cast);
    EXPECT_THROW(Unpack(Pack(1), l), std::bad_cast);
    EXPECT_THROW(Unpack(Pack(1.0), l), std::bad_cast);
    EXPECT_THROW(Unpack(Pack(1), d), std::bad_cast);
    EXPECT_THROW(Unpack(Pack(1), s), std::bad_cast);
    std::vector<RecursiveAttribute> children;
    EXPECT_THROW(Unpack(Pack(std::vector<std::string>{}), children), std::bad_cast);
}

// Embedded zero bytes survive both the string and the byte-vector routes. Empty bytes are one
// empty STRING element, so unpacking them as texts gives {""} rather than an empty vector.
TEST(RecursiveAttribute, BytesAndTextsKeepZeroBytes) {
    const std::string withZero("a\0b", 3);
    std::string s;
    Unpack(Pack(withZero), s);
    EXPECT_EQ(s, withZero);

    std::vector<unsigned char> bytes{0, 1, 0, 255};
    std::vector<unsigned char> back;
    Unpack(Pack(bytes), back);
    EXPECT_EQ(back, bytes);

    std::vector<unsigned char> empty{1};
    Unpack(Pack(std::vector<unsigned char>{}), empty);
    EXPECT_TRUE(empty.empty());
    std::vector<std::string> texts;
    Unpack(Pack(std::vector<unsigned char>{}), texts);
    EXPECT_EQ(texts, std::vector<std::string>{""});
}

// The target is replaced, not appended to: {9, 9, 9, 9} becomes {1, 2}.
TEST(RecursiveAttribute, VectorUnpackReplacesContent) {
    std::vector<long long> v{9, 9, 9, 9};
    Unpack(Pack(std::vector<long long>{1, 2}), v);
    EXPECT_EQ(v, (std::vector<long long>{1, 2}));
}

// Packing a moved RecursiveAttribute takes its node and leaves the source empty. Scalar and vector
// unpacks from it throw runtime_error, whereas unpacking into a RecursiveAttribute makes the
// target empty without throwing. A copy of an empty value is empty as well.
TEST(RecursiveAttribute, MovedFromValueIsEmpty) {
    RecursiveAttribute source = Pack(5);
    RecursiveAttribute taken = Pack(std::move(source));
    EXPECT_TRUE(source.isEmpty());  // NOLINT(bugprone-use-after-move)
    int i = 0;
    try {
        Unpack(source, i);
        FAIL() << "expected runtime_error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), kEmptyMessage);
    }
    std::vector<int> v;
    EXPECT_THROW(Unpack(source, v), std::runtime_error);

    RecursiveAttribute other = Pack(1);
    Unpack(source, other);
    EXPECT_TRUE(other.isEmpty());

    RecursiveAttribute copy(source);
    EXPECT_TRUE(copy.isEmpty());
    Unpack(taken, i);
    EXPECT_EQ(i, 5);
}

// Each list child points at the leaf's node, and the leaf stays readable after the list is
// destroyed. Reassigning `a` later leaves `b`, which shares a's old node, still reading 1.
TEST(RecursiveAttribute, CopiesShareNodes) {
    RecursiveAttribute leaf = Pack(std::vector<std::string>{"shared"});
    const auto* node = leaf.node();
    {
        RecursiveAttribute list(std::vector<RecursiveAttribute>{leaf, leaf, leaf});
        std::vector<RecursiveAttribute> children;
        Unpack(list, children);
        ASSERT_EQ(children.size(), 3u);
        for (const auto& c : children) EXPECT_EQ(c.node(), node);
    }
    std::string s;
    Unpack(leaf, s);
    EXPECT_EQ(s, "shared");

    RecursiveAttribute a = Pack(1);
    RecursiveAttribute b = a;
    const RecursiveAttribute& self = b;
    b = self;  // self-assignment keeps the node
    EXPECT_EQ(b.node(), a.node());
    a = Pack(2);
    int i = 0;
    Unpack(b, i);
    EXPECT_EQ(i, 1);
}

// 0.0 and -0.0 differ bit for bit, INT32 1 differs from INT64 1, and the default INT32 value
// differs from an empty LIST.
TEST(RecursiveAttribute, DeepEqualityComparesKindsAndBits) {
    EXPECT_EQ(Pack(std::vector<double>{0.0}), Pack(std::vector<double>{0.0}));
    EXPECT_NE(Pack(std::vector<double>{0.0}), Pack(std::vector<double>{-0.0}));
    EXPECT_NE(Pack(1), Pack(1LL));
    EXPECT_NE(RecursiveAttribute(), RecursiveAttribute(std::vector<RecursiveAttribute>{}));
    EXPECT_EQ(Pack(std::vector<RecursiveAttribute>{Pack("a"), Pack(2)}),
              Pack(std::vector<RecursiveAttribute>{Pack("a"), Pack(2)}));
}

TEST(RecursiveAttribute, SharedTreeIsReleasedOnManyThreads) {
    // Copies made and dropped on several threads must balance the count.
    RecursiveAttribute tree(std::vector<RecursiveAttribute>{Pack("x"), Pack(std::vector<long long>(64, 1))});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread captures its own copy of `tree` and copies and unpacks it 10000 times; after
        // the joins the tree must still report its two children.
        threads.emplace_back([tree] {
            for (int i = 0; i < 10000; ++i) {
                RecursiveAttribute copy = tree;
                std::vector<RecursiveAttribute> children;
                Unpack(copy, children);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(tree.size(), 2u);
}

}  // namespace
