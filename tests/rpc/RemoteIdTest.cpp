/*
 * Tests RemoteId, a value that holds nothing, a 64-bit integer or a string. The tests cover its
 * text form, its kind checks and accessors, its ordering, and how Pack and Unpack map it onto
 * RecursiveAttribute nodes. Integer and string ids pack exactly like plain long long and
 * std::string values, and a list of ids packs as one node of a single kind. Unpacking a node of
 * another kind gives an id without a value instead of an error, but an empty integer or string
 * node throws out_of_range.
 */
#include "rpc/RemoteId.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <typeinfo>

using Orvanta::RPC::Pack;
using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;
using Orvanta::RPC::Unpack;

namespace {

TEST(RemoteId, TextForm) {
    // Each case checks that toString and operator<< produce the same text; an id without a value
    // prints as "RemoteId()" rather than an empty string.
    const std::pair<RemoteId, const char*> cases[] = {
        {RemoteId(42LL), "42"},
        {RemoteId(-7LL), "-7"},
        {RemoteId(std::string("port-1")), "port-1"},
        {RemoteId(), "RemoteId()"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.first.toString(), c.second);
        std::ostringstream os;
        os << c.first;
        EXPECT_EQ(os.str(), c.second);
    }
}

TEST(RemoteId, KindsAndAccessors) {
    // none holds no value, so both kind checks are false. The wrong accessor throws bad_cast
    // instead of converting, so the integer 5 and the string "5" stay unequal.
    RemoteId none, n(5LL), s(std::string("5"));
    EXPECT_FALSE(none.isInt64());
    EXPECT_FALSE(none.isString());
    EXPECT_TRUE(n.isInt64());
    EXPECT_TRUE(s.isString());
    EXPECT_EQ(n.asInt64(), 5);
    EXPECT_EQ(s.asString(), "5");
    EXPECT_THROW(n.asString(), std::bad_cast);
    EXPECT_THROW(s.asInt64(), std::bad_cast);
    EXPECT_NE(n, s);
}

TEST(RemoteId, StrictWeakOrder) {
    // Each id sorts strictly before every later one.
    const std::vector<RemoteId> ascending = {
        RemoteId(),
        RemoteId(std::string()),
        RemoteId(std::string("5")),
        RemoteId(std::string("ab")),
        RemoteId(std::string("abc")),
        RemoteId(std::string("b")),
        RemoteId(std::string("zzz")),
        RemoteId(std::string("\xff")),  // bytes compare unsigned
        RemoteId(std::numeric_limits<long long>::min()),
        RemoteId(-1000LL),
        RemoteId(-1LL),
        RemoteId(0LL),
        RemoteId(5LL),
    };
    // Every ordered pair is compared, so both < and == are checked in both directions; for
    // example, i=2, j=1 expects the string "5" not to sort before the empty string.
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        for (std::size_t j = 0; j < ascending.size(); ++j) {
            SCOPED_TRACE(ascending[i].toString() + " vs " + ascending[j].toString());
            EXPECT_EQ(ascending[i] < ascending[j], i < j);
            EXPECT_EQ(ascending[i] == ascending[j], i == j);
        }
    }
    EXPECT_EQ(RemoteId(7LL), RemoteId(7LL));
    EXPECT_EQ(RemoteId(std::string("a")), RemoteId(std::string("a")));
}

TEST(RemoteId, PackOne) {
    EXPECT_EQ(Pack(RemoteId(42LL)), Pack(42LL));
    EXPECT_EQ(Pack(RemoteId(std::string("p"))), Pack(std::string("p")));
    // An id without a value has nothing to put on the wire, so Pack refuses it with logic_error.
    EXPECT_THROW(Pack(RemoteId()), std::logic_error);
}

TEST(RemoteId, UnpackOne) {
    RemoteId id;
    // An integer list node unpacks into one id from its first element, 7; the 8 is not used.
    Unpack(RecursiveAttribute(std::vector<long long>{7, 8}), id);
    EXPECT_EQ(id, RemoteId(7LL));
    Unpack(Pack(std::string("x")), id);
    EXPECT_EQ(id, RemoteId(std::string("x")));

    // Nodes of another kind give an id without a value, not an error; one
    // and a list alike.
    const RecursiveAttribute otherKinds[] = {Pack(7), Pack(1.0), RecursiveAttribute(std::vector<RecursiveAttribute>{}),
                                             RecursiveAttribute(std::vector<RecursiveAttribute>{Pack(7LL)}),
                                             RecursiveAttribute(std::vector<int>{})};
    // A single id is reset to no value, while a list target is left as it was, still holding {2}.
    for (const auto& node : otherKinds) {
        SCOPED_TRACE(static_cast<int>(node.kind()));
        RemoteId replaced(1LL);
        Unpack(node, replaced);
        EXPECT_FALSE(replaced.hasValue());
        EXPECT_EQ(replaced.toString(), "RemoteId()");
        std::vector<RemoteId> list{RemoteId(2LL)};
        Unpack(node, list);
        EXPECT_EQ(list, std::vector<RemoteId>{RemoteId(2LL)});
    }
    // Unlike the empty int32 node in otherKinds, an empty int64 or string node is read as one of
    // the id's own kinds, and it has no first element.
    EXPECT_THROW(Unpack(RecursiveAttribute(std::vector<long long>{}), id), std::out_of_range);
    EXPECT_THROW(Unpack(RecursiveAttribute(std::vector<std::string>{}), id), std::out_of_range);
}

TEST(RemoteId, ListsTravelAsOneNode) {
    EXPECT_EQ(Pack(std::vector<RemoteId>{RemoteId(1LL), RemoteId(2LL), RemoteId(3LL)}),
              Pack(std::vector<long long>{1, 2, 3}));
    EXPECT_EQ(Pack(std::vector<RemoteId>{RemoteId(std::string("a")), RemoteId(std::string("b"))}),
              Pack(std::vector<std::string>{"a", "b"}));
    // An empty list of ids packs to the default node, not to an empty int64 or string node.
    EXPECT_EQ(Pack(std::vector<RemoteId>{}), RecursiveAttribute());
    // Mixed kinds throw bad_cast whichever kind comes first, so the first element does not fix the
    // list's kind.
    EXPECT_THROW(Pack(std::vector<RemoteId>{RemoteId(1LL), RemoteId(std::string("b"))}), std::bad_cast);
    EXPECT_THROW(Pack(std::vector<RemoteId>{RemoteId(std::string("a")), RemoteId(1LL)}), std::bad_cast);

    std::vector<RemoteId> ids;
    Unpack(Pack(std::vector<RemoteId>{}), ids);
    EXPECT_TRUE(ids.empty());
    // Unpack replaces the list's contents rather than appending to them.
    Unpack(Pack(std::vector<long long>{4, 5}), ids);
    EXPECT_EQ(ids, (std::vector<RemoteId>{RemoteId(4LL), RemoteId(5LL)}));
}

}  // namespace
