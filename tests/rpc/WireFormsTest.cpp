// Composite wire forms: tuples, pairs, maps, vectors, enums,
// records, the generic record templates, the frame-tag records and the
// physical-interface descriptor.
#include "rpc/WireForms.h"  // first on purpose: the types below come later

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

#include "communication/Exceptions.h"
#include "communication/IPv6Address.h"
#include "communication/PacketTypes.h"
#include "communication/Records.h"
#include "communication/ServerTypes.h"
#include "rpc/RemoteId.h"
#include "rpc/Serialize.h"

namespace {

using Orvanta::RPC::Extract;
using Orvanta::RPC::Pack;
using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;
using Orvanta::RPC::Unpack;
using Kind = RecursiveAttribute::Kind;

// ---- tree builders ----
RecursiveAttribute I32(std::vector<int> v) { return RecursiveAttribute(std::move(v)); }
RecursiveAttribute I64(std::vector<long long> v) { return RecursiveAttribute(std::move(v)); }
RecursiveAttribute Str(std::vector<std::string> v) { return RecursiveAttribute(std::move(v)); }
RecursiveAttribute L(std::vector<RecursiveAttribute> v) { return RecursiveAttribute(std::move(v)); }
RecursiveAttribute Dbl(std::vector<double> v) { return RecursiveAttribute(std::move(v)); }
// Returns the moved-from source, not the moved-to one, so the result is an empty value. Every
// decoder fed it is expected to throw std::runtime_error; the tuple table also expects the message
// "Tried to read from empty RecursiveAttribute.".
RecursiveAttribute Moved() {
    RecursiveAttribute a;
    RecursiveAttribute b(std::move(a));
    return a;  // NOLINT(bugprone-use-after-move): an empty value on purpose
}

// What a decode is expected to do.
enum class Outcome { Ok, RuntimeError, BadCast, OutOfRange, InvalidConfig };

// Used inside EXPECT_EQ so that a failing case prints outcome names such as "bad_cast" instead of
// enum integers.
const char* ToString(Outcome o) {
    switch (o) {
        case Outcome::Ok: return "ok";
        case Outcome::RuntimeError: return "runtime_error";
        case Outcome::BadCast: return "bad_cast";
        case Outcome::OutOfRange: return "out_of_range";
        case Outcome::InvalidConfig: return "InvalidConfig";
    }
    // Reached only for a value outside the listed enumerators, such as a cast integer. The switch
    // has no default, so a compiler can warn when an enumerator is added without a case.
    return "?";
}

// Runs f and sorts the first matching exception into an Outcome. The first matching catch wins, so
// InvalidConfig is classified as such whatever its base class. The message is written only for
// InvalidConfig, out_of_range and runtime_error. On success or bad_cast it keeps whatever an
// earlier call left there. Any other exception type, such as a plain std::logic_error, escapes
// Attempt and fails the test.
Outcome Attempt(const std::function<void()>& f, std::string* message = nullptr) {
    try {
        f();
        return Outcome::Ok;
    } catch (const Orvanta::Communication::InvalidConfig& e) {
        if (message) *message = e.getMessage();
        return Outcome::InvalidConfig;
    } catch (const std::out_of_range& e) {
        if (message) *message = e.what();
        return Outcome::OutOfRange;
    } catch (const std::bad_cast&) {
        return Outcome::BadCast;
    } catch (const std::runtime_error& e) {
        if (message) *message = e.what();
        return Outcome::RuntimeError;
    }
}

// An unscoped enum with a fixed int32 base, so it converts to int. The tuple test expects Blue to
// pack as I32({3}), which shows the numeric value travels.
enum Color : std::int32_t { Red = 1, Green = 2, Blue = 3 };
// The values are not contiguous. Dark packing as I32({7}) shows that the enumerator's number
// travels, not its position in the list.
enum class Shade : std::int32_t { Light = 0, Dark = 7 };

// A record decoded leniently.
struct Rec {
    // Each default differs from every value the tests send, so a field the lenient decode skips is
    // visible afterwards. For example, a missing last child leaves d at 42.
    int a = -1;
    std::string b = "default";
    std::tuple<int, int> c{9, 9};
    long long d = 42;
};
// The fields go onto the wire in argument order (a, b, c, d), which the decode tables rely on:
// child 0 is a, and child 2 is a two-element LIST for c.
Orvanta::RPC::RecursiveAttribute Pack(const Rec& r) { return Orvanta::RPC::Detail::PackStructImpl(r.a, r.b, r.c, r.d); }
// The record decode is lenient, as the table below expects. A missing or too-short child leaves
// that field at its previous value and decoding goes on with the next field. A kind mismatch or an
// empty value still propagates.
void Unpack(const RecursiveAttribute& n, Rec& r) { Orvanta::RPC::Detail::UnpackStructImpl(n, r.a, r.b, r.c, r.d); }
// Needed for EXPECT_EQ on Rec values, on whole vectors of Rec, and for the expected column of the
// record table.
bool operator==(const Rec& x, const Rec& y) { return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d; }

}  // namespace

// ---- types declared after rpc/WireForms.h, in other namespaces ----------------

// (1) found only by ADL.
namespace late {
// Declared after rpc/WireForms.h was included, so Pack and Unpack for Point can only be found by
// argument-dependent lookup when the containers' templates are instantiated.
struct Point {
    int x = 0;
    int y = 0;
};
inline bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
// Packs as a two-element tuple, giving a LIST of two I32 nodes. A vector of vectors of Point is
// therefore three LIST levels deep.
inline Orvanta::RPC::RecursiveAttribute Pack(const Point& p) { return Orvanta::RPC::Pack(std::make_tuple(p.x, p.y)); }
// Uses the lenient record decode, so a Point missing y keeps its previous y.
inline void Unpack(const Orvanta::RPC::RecursiveAttribute& a, Point& p) {
    Orvanta::RPC::Detail::UnpackStructImpl(a, p.x, p.y);
}

// (2) with a codec specialisation (reachable by qualified calls).
struct Tag {
    std::string text;
};
inline bool operator==(const Tag& a, const Tag& b) { return a.text == b.text; }
}  // namespace late

namespace Orvanta {
namespace RPC {
// A full specialisation of the codec template for a type from another namespace. The specialised
// flag marks it, and qualified Orvanta::RPC::Pack and Unpack calls reach it.
template <>
struct Codec<late::Tag> {
    static constexpr bool specialised = true;
    // Packs as one STRING with a "tag:" prefix. For example, Tag{"x"} becomes Str({"tag:x"}).
    static RecursiveAttribute pack(const late::Tag& t) { return Pack("tag:" + t.text); }
    static void unpack(const RecursiveAttribute& a, late::Tag& t) {
        std::string s;
        Unpack(a, s);
        // Keeps what follows the last colon: "tag:z" has its colon at index 3, so the result is
        // "z". Without a colon, rfind gives npos and npos + 1 wraps to 0, so the whole string is
        // kept.
        t.text = s.substr(s.rfind(':') + 1);
    }
};
}  // namespace RPC
}  // namespace Orvanta

namespace {

// ---- tuples -------------------------------------------------------------------

TEST(WireFormsTuple, PacksElementsInOrder) {
    // Each element becomes its own one-value child: int as I32, long long as I64, double as Dbl,
    // string as Str, RemoteId(7LL) as I64, true as I32 1, and the enum Blue as I32 3.
    auto t = std::make_tuple(1, 2LL, 2.5, std::string("x"), RemoteId(7LL), true, Blue);
    EXPECT_EQ(Pack(t), L({I32({1}), I64({2}), Dbl({2.5}), Str({"x"}), I64({7}), I32({1}), I32({3})}));
    // The rvalue form gives the same tree.
    EXPECT_EQ(Pack(std::move(t)), L({I32({1}), I64({2}), Dbl({2.5}), Str({"x"}), I64({7}), I32({1}), I32({3})}));
}

TEST(WireFormsTuple, EmptyTupleIsEmptyList) {
    // The empty tuple gives a LIST with zero children, both from an rvalue and from a const
    // lvalue.
    RecursiveAttribute a = Pack(std::tuple<>());
    EXPECT_EQ(a.kind(), Kind::LIST);
    EXPECT_EQ(a.size(), 0u);
    const std::tuple<> ct;
    EXPECT_EQ(Pack(ct), L({}));
}

TEST(WireFormsTuple, RvalueFormMovesTreesIn) {
    RecursiveAttribute payload = Str({"p"});
    // Keeps the node pointer so the packed tuple can be checked to hold the same node rather than
    // a copy of the payload tree.
    const auto* node = payload.node();
    RecursiveAttribute a = Pack(std::make_tuple(1, std::move(payload)));
    EXPECT_EQ(a.checkedElements<RecursiveAttribute>()[1].node(), node);
}

TEST(WireFormsTuple, EmptyRemoteIdListPacksAsDefaultValue) {
    // An empty vector of RemoteId packs as a default-constructed value, not as an empty I64 node.
    // Contrast this with the map test below, where an empty vector of strings packs as Str({}).
    RecursiveAttribute a = Pack(std::make_tuple(RemoteId(1LL), std::vector<RemoteId>{}));
    EXPECT_EQ(a, L({I64({1}), RecursiveAttribute()}));
}

// One row of a decode table: a label for failure output, the input tree and the expected
// classification.
struct TupleCase {
    const char* name;
    RecursiveAttribute node;
    Outcome outcome;
};

// Tuples decode strictly. Every element needs its child, of the right kind and holding an element.
// Only children beyond the last element are ignored.
TEST(WireFormsTuple, DecodeTable) {
    const std::vector<TupleCase> cases = {
        {"exact", L({I32({1}), Str({"a"}), I64({3})}), Outcome::Ok},
        {"extra children ignored", L({I32({1}), Str({"a"}), I64({3}), Dbl({1.0})}), Outcome::Ok},
        {"one child too few", L({I32({1}), Str({"a"})}), Outcome::OutOfRange},
        {"empty LIST", L({}), Outcome::OutOfRange},
        {"not a LIST", I32({1, 2, 3}), Outcome::BadCast},
        {"element of wrong kind", L({I64({1}), Str({"a"}), I64({3})}), Outcome::BadCast},
        {"scalar child without element", L({I32({}), Str({"a"}), I64({3})}), Outcome::OutOfRange},
        {"empty value", Moved(), Outcome::RuntimeError},
    };
    for (const auto& c : cases) {
        // A fresh tuple per row, so a partial write from an earlier failing row cannot leak into
        // the next comparison.
        std::tuple<int, std::string, long long> t;
        std::string message;
        EXPECT_EQ(ToString(Attempt([&] { Unpack(c.node, t); }, &message)), ToString(c.outcome)) << c.name;
        if (c.outcome == Outcome::Ok) {
            EXPECT_EQ(t, std::make_tuple(1, std::string("a"), 3LL)) << c.name;
        }
        // Only the empty-value row has a fixed message. The other failures' texts come from the
        // standard library and are not compared.
        if (c.outcome == Outcome::RuntimeError) {
            EXPECT_EQ(message, "Tried to read from empty RecursiveAttribute.") << c.name;
        }
    }
}

TEST(WireFormsTuple, ShortTupleKeepsElementsBeforeTheGap) {
    // Elements decode left to right. The first two are overwritten before the missing third child
    // throws, so std::get<2> keeps its 0.
    std::tuple<int, std::string, long long> t{0, "old", 0};
    std::string message;
    EXPECT_EQ(Attempt([&] { Unpack(L({I32({5}), Str({"new"})}), t); }, &message), Outcome::OutOfRange);
    EXPECT_EQ(std::get<0>(t), 5);
    EXPECT_EQ(std::get<1>(t), "new");
    EXPECT_EQ(std::get<2>(t), 0);
    // The standard vector range error names the index and the size.
    EXPECT_NE(message.find('2'), std::string::npos) << message;
}

TEST(WireFormsTuple, NestedVectorElementStartsEmpty) {
    // Unlike a plain vector decode, which appends (see the enum and vector tests), the tuple's
    // vector element ends up holding only the received ids. The 99 pushed beforehand is gone.
    std::tuple<std::vector<RemoteId>> t;
    std::get<0>(t).push_back(RemoteId(99LL));
    Unpack(L({I64({1, 2})}), t);
    EXPECT_EQ(std::get<0>(t), (std::vector<RemoteId>{RemoteId(1LL), RemoteId(2LL)}));
}

TEST(WireFormsPair, RoundTripAndDecodeAsTwoTuple) {
    std::pair<int, RecursiveAttribute> p;
    // A pair decodes like a two-element tuple. The third child I32({0}) is ignored, and a
    // RecursiveAttribute member takes its child as a whole subtree.
    Unpack(L({I32({100}), Str({"payload"}), I32({0})}), p);
    EXPECT_EQ(p.first, 100);
    EXPECT_EQ(p.second, Str({"payload"}));
    auto q = Extract<std::pair<std::string, long long>>(Pack(std::make_pair(std::string("k"), 5LL)));
    EXPECT_EQ(q, std::make_pair(std::string("k"), 5LL));
    // One child for two members is the tuple shortage case, so it throws std::out_of_range.
    EXPECT_THROW((Extract<std::pair<int, int>>(L({I32({1})}))), std::out_of_range);
}

// ---- enumerations ---------------------------------------------------------------

TEST(WireFormsEnum, TravelsAsInt32) {
    EXPECT_EQ(Pack(Green), I32({2}));
    EXPECT_EQ(Pack(Shade::Dark), I32({7}));
    EXPECT_EQ(Extract<Shade>(I32({7})), Shade::Dark);
    // Any received value is stored, named or not.
    EXPECT_EQ(static_cast<int>(Extract<Color>(I32({1000}))), 1000);
    // A 64-bit node for an int32 enum is a kind mismatch, not a narrowing conversion.
    EXPECT_THROW(Extract<Color>(I64({1})), std::bad_cast);
    // The node has the right kind but holds no element, which is a range error.
    EXPECT_THROW(Extract<Color>(I32({})), std::out_of_range);
}

TEST(WireFormsEnum, VectorIsOneInt32Node) {
    std::vector<Color> colors{Red, Blue, Blue};
    // A vector of enums packs as one I32 node of values, not as a LIST of one-value nodes. An
    // empty vector gives an empty I32 node.
    EXPECT_EQ(Pack(colors), I32({1, 3, 3}));
    EXPECT_EQ(Pack(std::vector<Color>{}), I32({}));
    std::vector<Color> out{Green};
    Unpack(I32({3, 1}), out);  // appends
    EXPECT_EQ(out, (std::vector<Color>{Green, Blue, Red}));
    std::vector<Shade> shades;
    // A LIST where the flat I32 node is expected fails with bad_cast.
    EXPECT_THROW(Unpack(L({I32({1})}), shades), std::bad_cast);
    EXPECT_THROW(Unpack(Moved(), shades), std::runtime_error);
}

// ---- vectors of non-scalar elements ----------------------------------------------

TEST(WireFormsVector, VectorOfTuplesAndRecords) {
    std::vector<std::tuple<int, std::string>> tuples{{1, "a"}, {2, "b"}};
    // Tuples are not flat scalars, so a vector of them becomes a LIST with one LIST child per
    // tuple.
    RecursiveAttribute a = Pack(tuples);
    EXPECT_EQ(a, L({L({I32({1}), Str({"a"})}), L({I32({2}), Str({"b"})})}));
    EXPECT_EQ(Extract<decltype(tuples)>(a), tuples);

    // Each child decodes as a lenient Rec. L({I32({1})}) sets only a; L({}) leaves all defaults;
    // the third child sets a = 3 and b = "x".
    std::vector<Rec> recs = Extract<std::vector<Rec>>(L({L({I32({1})}), L({}), L({I32({3}), Str({"x"})})}));
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].a, 1);
    EXPECT_EQ(recs[0].b, "default");
    EXPECT_EQ(recs[1], Rec{});
    EXPECT_EQ(recs[2].b, "x");
    EXPECT_EQ(Extract<std::vector<Rec>>(Pack(recs)), recs);

    // One bad child fails the whole decode.
    using Pairs = std::vector<std::tuple<int, std::string>>;
    // The second pair lacks its string. Tuples are strict, so the whole vector decode throws
    // rather than keeping the first pair.
    EXPECT_THROW(Extract<Pairs>(L({L({I32({1}), Str({"a"})}), L({I32({2})})})), std::out_of_range);
    // Record leniency covers missing children, not kinds: an I32 child where a record LIST is
    // expected throws.
    EXPECT_THROW(Extract<std::vector<Rec>>(L({L({}), I32({1})})), std::bad_cast);
}

TEST(WireFormsVector, DecodingAppends) {
    std::vector<std::tuple<int>> v{std::make_tuple(0)};
    // The existing element stays and the decoded one is appended after it, so the size goes from 1
    // to 2.
    Unpack(L({L({I32({1})})}), v);
    EXPECT_EQ(v.size(), 2u);
}

TEST(WireFormsVector, NestedContainers) {
    std::vector<std::vector<std::string>> vv{{"a", "b"}, {}, {"c"}};
    RecursiveAttribute a = Pack(vv);
    // Inner vectors of strings are flat Str nodes inside a LIST, and the empty inner vector is
    // Str({}).
    EXPECT_EQ(a, L({Str({"a", "b"}), Str({}), Str({"c"})}));
    EXPECT_EQ(Extract<decltype(vv)>(a), vv);

    std::vector<std::vector<std::vector<int>>> vvv{{{1}, {2, 3}}, {}};
    EXPECT_EQ(Extract<decltype(vvv)>(Pack(vvv)), vvv);

    std::vector<std::map<std::string, long long>> vm{{{"x", 1}}, {}};
    // Maps nest inside vectors, each one taking its two-child key/value LIST form.
    EXPECT_EQ(Extract<decltype(vm)>(Pack(vm)), vm);

    // Rvalue packing of a vector of vectors moves each inner vector in.
    std::vector<std::vector<long long>> moved{{1, 2}, {3}};
    EXPECT_EQ(Pack(std::move(moved)), L({I64({1, 2}), I64({3})}));
}

TEST(WireFormsVector, LongAndBool) {
    // long travels as I64, the same as long long.
    std::vector<long> longs{1, -2};
    EXPECT_EQ(Pack(longs), I64({1, -2}));
    EXPECT_EQ(Extract<std::vector<long>>(I64({5})), std::vector<long>{5});
    std::vector<bool> flags{true, false};
    // Unlike other scalar vectors, vector<bool> packs as a LIST of one-value I32 nodes. Decoding
    // accepts any nonzero value, so 7 reads back as true.
    EXPECT_EQ(Pack(flags), L({I32({1}), I32({0})}));
    EXPECT_EQ(Extract<std::vector<bool>>(L({I32({7}), I32({0})})), flags);
}

TEST(WireFormsVector, ListOfIPv6AddressesIsListOfStrings) {
    // Each address packs as its own one-element STRING child, so the list is a LIST of strings
    // rather than one flat Str node.
    std::vector<Orvanta::IPv6Address> addresses{Orvanta::IPv6Address::FromString("fe80::1"),
                                                Orvanta::IPv6Address::FromString("::")};
    RecursiveAttribute a = Pack(addresses);
    ASSERT_EQ(a.kind(), Kind::LIST);
    ASSERT_EQ(a.size(), 2u);
    for (const auto& child : a.checkedElements<RecursiveAttribute>()) {
        EXPECT_EQ(child.kind(), Kind::STRING);
        EXPECT_EQ(child.size(), 1u);
    }
    EXPECT_EQ(Extract<std::vector<Orvanta::IPv6Address>>(a), addresses);
}

// ---- maps -------------------------------------------------------------------------

TEST(WireFormsMap, PacksKeysAndValues) {
    std::map<std::string, long long> m{{"a", 1}, {"b", 2}};
    // A map is a LIST of two children, a keys node and a values node, in the map's key order. An
    // empty map still has both, as empty I32 nodes.
    EXPECT_EQ(Pack(m), L({Str({"a", "b"}), I64({1, 2})}));
    EXPECT_EQ(Pack(std::map<int, int>{}), L({I32({}), I32({})}));
    // The values here are vectors, so the values child is a LIST with one Str node per entry. The
    // empty vector gives Str({}), unlike the empty RemoteId vector, which packs as a default
    // value.
    std::map<RemoteId, std::vector<std::string>> ids{{RemoteId(1LL), {"x", "y"}}, {RemoteId(2LL), {}}};
    EXPECT_EQ(Pack(ids), L({I64({1, 2}), L({Str({"x", "y"}), Str({})})}));
    EXPECT_EQ(Extract<decltype(ids)>(Pack(ids)), ids);
}

// The expected map column is compared only on success. A failing row must leave the map empty.
struct MapCase {
    const char* name;
    RecursiveAttribute node;
    Outcome outcome;
    std::map<int, long long> expected;
};

// Key and value counts must match exactly. Both the "fewer" and "more" rows throw, and the loop
// checks that the map stays empty, so no entry goes in before the counts are compared. With
// repeated keys the later value wins: keys 1, 2, 1 with values 10, 20, 30 give {1:30, 2:20}.
TEST(WireFormsMap, DecodeTable) {
    const std::vector<MapCase> cases = {
        {"two entries", L({I32({1, 2}), I64({10, 20})}), Outcome::Ok, {{1, 10}, {2, 20}}},
        {"repeated key keeps last", L({I32({1, 2, 1}), I64({10, 20, 30})}), Outcome::Ok, {{1, 30}, {2, 20}}},
        {"empty map", L({I32({}), I64({})}), Outcome::Ok, {}},
        {"extra child ignored", L({I32({1}), I64({10}), Str({"x"})}), Outcome::Ok, {{1, 10}}},
        {"fewer values", L({I32({1, 2}), I64({10})}), Outcome::RuntimeError, {}},
        {"more values", L({I32({1}), I64({10, 20})}), Outcome::RuntimeError, {}},
        {"empty LIST", L({}), Outcome::OutOfRange, {}},
        {"keys only", L({I32({1})}), Outcome::OutOfRange, {}},
        {"not a LIST", I32({1}), Outcome::BadCast, {}},
        {"values of wrong kind", L({I32({1}), I32({10})}), Outcome::BadCast, {}},
        {"empty value", Moved(), Outcome::RuntimeError, {}},
    };
    for (const auto& c : cases) {
        std::map<int, long long> m;
        std::string message;
        EXPECT_EQ(ToString(Attempt([&] { Unpack(c.node, m); }, &message)), ToString(c.outcome)) << c.name;
        if (c.outcome == Outcome::Ok) {
            EXPECT_EQ(m, c.expected) << c.name;
        } else {
            EXPECT_TRUE(m.empty()) << c.name;
        }
    }
    std::map<int, long long> m;
    std::string message;
    // Repeats the "fewer values" row to compare its message, which the table loop does not keep.
    Attempt([&] { Unpack(L({I32({1, 2}), I64({10})}), m); }, &message);
    EXPECT_EQ(message, "Deserialization failed for std::map: number of keys != number of values.");
}

TEST(WireFormsMap, EntriesAlreadyPresentStay) {
    // Decoding does not clear the map first: key 5 stays, and key 1 is overwritten from 0 to 10.
    std::map<int, long long> m{{5, 50}, {1, 0}};
    Unpack(L({I32({1}), I64({10})}), m);
    EXPECT_EQ(m, (std::map<int, long long>{{1, 10}, {5, 50}}));
}

TEST(WireFormsMap, EnumKeysAndNestedValues) {
    std::map<Color, std::vector<std::tuple<int, std::string>>> m{{Red, {{1, "a"}}}, {Blue, {}}};
    RecursiveAttribute a = Pack(m);
    // The keys child holds the enum values in map order, Red (1) before Blue (3).
    EXPECT_EQ(a.checkedElements<RecursiveAttribute>()[0], I32({1, 3}));
    EXPECT_EQ(Extract<decltype(m)>(a), m);
}

// ---- records ------------------------------------------------------------------------

struct RecordCase {
    // Fields of one row: the label for failure output, the input node, the expected outcome and,
    // on success, the expected record.
    const char* name;
    RecursiveAttribute node;
    Outcome outcome;
    Rec expected;
};

// Builds an expected record field by field. Any field not given keeps nothing from the defaults,
// since all four are set.
Rec MakeRec(int a, std::string b, std::tuple<int, int> c, long long d) {
    Rec r;
    r.a = a;
    r.b = std::move(b);
    r.c = c;
    r.d = d;
    return r;
}

// Missing trailing children, a nested tuple that is too short, and a scalar without an element are
// absorbed: that field keeps its default and later fields still decode. In the nested row, c stays
// {9, 9} even though a tuple decode writes its first element before failing, so the field is left
// whole. A kind mismatch, a non-LIST node or an empty value still throws.
TEST(WireFormsRecord, LenientDecodeTable) {
    const Rec def;
    const std::vector<RecordCase> cases = {
        {"all fields", L({I32({1}), Str({"x"}), L({I32({2}), I32({3})}), I64({4})}), Outcome::Ok,
         MakeRec(1, "x", {2, 3}, 4)},
        {"last field missing", L({I32({1}), Str({"x"}), L({I32({2}), I32({3})})}), Outcome::Ok,
         MakeRec(1, "x", {2, 3}, 42)},
        {"empty LIST", L({}), Outcome::Ok, def},
        {"extra children", L({I32({1}), Str({"x"}), L({I32({2}), I32({3})}), I64({4}), I64({5})}), Outcome::Ok,
         MakeRec(1, "x", {2, 3}, 4)},
        {"nested tuple too short is absorbed", L({I32({1}), Str({"x"}), L({I32({2})}), I64({4})}), Outcome::Ok,
         MakeRec(1, "x", {9, 9}, 4)},
        {"scalar without element is absorbed", L({I32({}), Str({"x"})}), Outcome::Ok, MakeRec(-1, "x", {9, 9}, 42)},
        {"field of wrong kind propagates", L({I32({1}), I64({2})}), Outcome::BadCast, def},
        {"not a LIST", Str({"x"}), Outcome::BadCast, def},
        {"empty value", Moved(), Outcome::RuntimeError, def},
    };
    for (const auto& c : cases) {
        // A fresh record per row, so defaults are the baseline for each expected value.
        Rec r;
        EXPECT_EQ(ToString(Attempt([&] { Unpack(c.node, r); })), ToString(c.outcome)) << c.name;
        if (c.outcome == Outcome::Ok) {
            EXPECT_EQ(r, c.expected) << c.name;
        }
    }
}

TEST(WireFormsRecord, TupleStrictButRecordLenientOnSameShortage) {
    // The same three-child input, missing d, fed to a strict tuple and to the lenient record.
    RecursiveAttribute shortList = L({I32({1}), Str({"x"}), L({I32({2}), I32({3})})});
    std::tuple<int, std::string, std::tuple<int, int>, long long> t;
    EXPECT_THROW(Unpack(shortList, t), std::out_of_range);
    Rec r;
    EXPECT_NO_THROW(Unpack(shortList, r));
    EXPECT_EQ(r.d, 42);
}

TEST(WireFormsRecord, RoundTrip) {
    // The explicit length keeps the embedded NUL. The string has three bytes and must survive the
    // round trip at that length.
    Rec r = MakeRec(-5, std::string("a\0b", 3), {7, 8}, -1);
    EXPECT_EQ(Extract<Rec>(Pack(r)), r);
}

// ---- types declared after rpc/WireForms.h ---------------------------------------

TEST(WireFormsLookup, TypesDeclaredLaterNestInContainers) {
    std::vector<std::vector<late::Point>> points{{{1, 2}, {3, 4}}, {}};
    RecursiveAttribute a = Pack(points);
    // Three LIST levels: the outer vector, each inner vector, and each Point's two-element tuple.
    // The empty inner vector is L({}).
    EXPECT_EQ(a, L({L({L({I32({1}), I32({2})}), L({I32({3}), I32({4})})}), L({})}));
    EXPECT_EQ(Extract<decltype(points)>(a), points);

    // A RemoteId made from a string packs as a Str key. Each vector of Tag is a LIST of Str nodes,
    // so the values child is a LIST holding one such LIST.
    std::map<RemoteId, std::vector<late::Tag>> tags{{RemoteId(std::string("r")), {late::Tag{"x"}}}};
    RecursiveAttribute b = Pack(tags);
    EXPECT_EQ(b, L({Str({"r"}), L({L({Str({"tag:x"})})})}));
    EXPECT_EQ(Extract<decltype(tags)>(b), tags);

    // Qualified calls reach the specialised codec directly.
    EXPECT_EQ(Orvanta::RPC::Pack(late::Tag{"y"}), Str({"tag:y"}));
    late::Tag t;
    Orvanta::RPC::Unpack(Str({"tag:z"}), t);
    EXPECT_EQ(t.text, "z");
    // And ADL-only types through PackValue / UnpackValue.
    late::Point p;
    // PackValue and UnpackValue reach the ADL-only Point from inside the RPC namespace.
    Orvanta::RPC::UnpackValue(Orvanta::RPC::PackValue(late::Point{5, 6}), p);
    EXPECT_EQ(p, (late::Point{5, 6}));
}

TEST(WireFormsLookup, SurvivesSerialisation) {
    auto t = std::make_tuple(RemoteId(3LL), std::vector<Rec>{MakeRec(1, "q", {1, 1}, 2)},
                             std::map<std::string, std::vector<std::string>>{{"k", {"v"}}});
    // Goes through the byte form and back, so the nested record, map and id forms must also
    // survive serialisation.
    RecursiveAttribute back = Orvanta::RPC::Deserialize(Orvanta::RPC::Serialize(Pack(t)));
    EXPECT_EQ(Extract<decltype(t)>(back), t);
}

}  // namespace

// ---- record templates ---------------------------------------------------------

namespace {

using Orvanta::Communication::FastMap;
using Orvanta::Communication::InvalidConfig;
using Orvanta::Communication::NamedField;
using Orvanta::Communication::NamedTuple;
using Orvanta::Communication::RangedValue;
using Orvanta::Communication::StaticMap;
using Orvanta::Communication::StaticVector;

// Counter ids made up for these tests.
enum class TestCounter : std::int32_t { A = 0, B = 1, C = 2, D = 3 };
using CounterMap16 = StaticMap<TestCounter, long long, 16>;
using CounterMap17 = StaticMap<TestCounter, long long, 17>;

// Builds the two-child counter form with keys 0 to n-1 and values 100 + i. For n = 3 that is keys
// {0, 1, 2} and values {100, 101, 102}.
RecursiveAttribute CounterNode(int n) {
    std::vector<int> keys;
    std::vector<long long> values;
    for (int i = 0; i < n; ++i) {
        keys.push_back(i);
        values.push_back(100 + i);
    }
    return L({I32(keys), I64(values)});
}

TEST(StaticVectorTest, CapacityAndAssign) {
    // Fixed storage of three elements. size counts only the elements pushed, while data() exposes
    // all three slots.
    StaticVector<int, 3> v;
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.capacity(), 3u);
    EXPECT_EQ(v.data()[2], 0);  // zero-filled
    v.push_back(1);
    v.push_back(2);
    v.push_back(3);
    // Pushing past capacity throws std::runtime_error, and the three stored elements stay.
    try {
        v.push_back(4);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "StaticVector Capacity exceeded.");
    }
    EXPECT_EQ(v, (StaticVector<int, 3>{1, 2, 3}));
    std::vector<int> four{1, 2, 3, 4};
    // assign with a range longer than capacity throws std::out_of_range, a different type from
    // push_back's, and leaves the contents unchanged.
    try {
        v.assign(four.begin(), four.end());
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "StaticVector::assign: given range exceeds capacity.");
    }
    EXPECT_EQ(v, (StaticVector<int, 3>{1, 2, 3}));
    std::vector<int> one{9};
    // Assigning one element shrinks size to 1 and zero-fills the slots beyond it.
    v.assign(one.begin(), one.end());
    EXPECT_EQ(v.size(), 1u);
    EXPECT_EQ(v.data()[1], 0);  // the tail is zero again
    int sum = 0;
    for (int x : v) sum += x;
    EXPECT_EQ(sum, 9);
    // at checks against size, not capacity, so slot 1 throws even though the storage exists.
    EXPECT_THROW(v.at(1), std::out_of_range);
}

TEST(StaticVectorTest, TravelsAsVector) {
    StaticVector<long long, 4> v{1, 2};
    EXPECT_EQ(Pack(v), I64({1, 2}));
    // Decoding fills up to capacity. Five values for a capacity of four throw std::out_of_range.
    EXPECT_EQ((Extract<StaticVector<long long, 4>>(I64({5, 6, 7, 8}))), (StaticVector<long long, 4>{5, 6, 7, 8}));
    EXPECT_THROW((Extract<StaticVector<long long, 4>>(I64({1, 2, 3, 4, 5}))), std::out_of_range);
    StaticVector<TestCounter, 2> e{TestCounter::B};
    EXPECT_EQ(Pack(e), I32({1}));
}

// keys and values are the expected sizes of the two halves after the attempt, whether it succeeded
// or not.
struct CounterCase {
    const char* name;
    RecursiveAttribute node;
    Outcome outcome;
    std::size_t keys;
    std::size_t values;
};

// Keys and values are stored separately, so unequal counts are accepted, unlike std::map. Over
// capacity throws, and both halves stay empty.
TEST(StaticMapTest, DecodeTable) {
    const std::vector<CounterCase> cases = {
        {"16 entries fit", CounterNode(16), Outcome::Ok, 16, 16},
        {"17 entries exceed", CounterNode(17), Outcome::OutOfRange, 0, 0},
        {"empty map", L({I32({}), I64({})}), Outcome::Ok, 0, 0},
        {"fewer values accepted", L({I32({0, 1}), I64({5})}), Outcome::Ok, 2, 1},
        {"more values accepted", L({I32({0}), I64({5, 6})}), Outcome::Ok, 1, 2},
        {"empty LIST", L({}), Outcome::OutOfRange, 0, 0},
        {"keys of wrong kind", L({I64({0}), I64({5})}), Outcome::BadCast, 0, 0},
        {"not a LIST", I64({1}), Outcome::BadCast, 0, 0},
        {"17 keys, no values", L({I32(std::vector<int>(17, 0)), I64({})}), Outcome::OutOfRange, 0, 0},
        {"empty value", Moved(), Outcome::RuntimeError, 0, 0},
    };
    for (const auto& c : cases) {
        CounterMap16 m;
        std::string message;
        EXPECT_EQ(ToString(Attempt([&] { Unpack(c.node, m); }, &message)), ToString(c.outcome)) << c.name;
        EXPECT_EQ(m.keys().size(), c.keys) << c.name;
        EXPECT_EQ(m.values().size(), c.values) << c.name;
        // Only rows whose label contains "exceed" check the message. "17 keys, no values" also
        // fails with out_of_range, but its text is not compared.
        if (c.outcome == Outcome::OutOfRange && std::string(c.name).find("exceed") != std::string::npos) {
            EXPECT_EQ(message, "StaticVector::assign: given range exceeds capacity.");
        }
    }
    // Capacity 17 takes the 17 entries.
    CounterMap17 m17;
    // The capacity parameter is the only limit: the same 17-entry node fits once capacity is 17.
    Unpack(CounterNode(17), m17);
    EXPECT_EQ(m17.size(), 17u);
}

TEST(StaticMapTest, LookupAndMissingValues) {
    CounterMap16 m;
    // Keys {2, 0, 2} with values {20}. Key 2 pairs with 20, key 0 sits at index 1 with no value,
    // and the second 2 is never reached by a lookup.
    Unpack(L({I32({2, 0, 2}), I64({20})}), m);  // key 0 and second 2 have no value
    EXPECT_EQ(m.at(TestCounter::C), 20);        // first equal key wins
    EXPECT_EQ(m.at(TestCounter::A), 0);         // reads the zero-filled storage
    EXPECT_TRUE(m.contains(TestCounter::A));
    EXPECT_FALSE(m.contains(TestCounter::B));
    auto absent = m.find(TestCounter::B);
    EXPECT_EQ(absent.first, m.keys().end());
    EXPECT_EQ(absent.second, m.values().end());
    auto present = m.find(TestCounter::A);
    ASSERT_NE(present.first, m.keys().end());
    EXPECT_EQ(*present.second, 0);
    EXPECT_THROW(m.at(TestCounter::B), std::out_of_range);
    // operator[] keeps keys and values aligned.
    m[TestCounter::D] = 4;
    // The values half grew from 1 to 4 along with the key. at(A) below still reads 0, so the slots
    // added between hold zero.
    EXPECT_EQ(m.keys().size(), 4u);
    EXPECT_EQ(m.values().size(), 4u);
    EXPECT_EQ(m.at(TestCounter::D), 4);
    EXPECT_EQ(m.at(TestCounter::A), 0);
}

TEST(StaticMapTest, OperatorIndexOnFullMap) {
    // Capacity two. m[B] += 5 starts a new key's value at 0, giving 5.
    StaticMap<TestCounter, long long, 2> m;
    m[TestCounter::A] = 1;
    m[TestCounter::B] += 5;
    EXPECT_EQ(m[TestCounter::B], 5);
    const auto before = m;
    try {
        // A third distinct key throws the StaticVector capacity error. The map still compares
        // equal to its copy taken before, so neither half was half-appended.
        m[TestCounter::C];
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "StaticVector Capacity exceeded.");
    }
    EXPECT_EQ(m, before);
    EXPECT_EQ(m[TestCounter::A], 1);  // existing key still reachable
    EXPECT_EQ(Pack(m), L({I32({0, 1}), I64({1, 5})}));
}

TEST(StaticMapTest, KeepsOrderReceived) {
    CounterMap16 m;
    // Entries keep the order received, not sorted by key, and pack back in that same order.
    Unpack(L({I32({3, 1, 2}), I64({30, 10, 20})}), m);
    EXPECT_EQ(Pack(m), L({I32({3, 1, 2}), I64({30, 10, 20})}));
}

// A record holding a counter map: the 17-entry map is absorbed.
struct CounterRecord {
    // before and after flank the map so the test can see that the fields around a failed map still
    // decode.
    int before = -1;
    CounterMap16 counters;
    long long after = -1;
};
// The lenient record decode: an over-capacity map is absorbed as a range error in its field.
void Unpack(const RecursiveAttribute& n, CounterRecord& r) {
    Orvanta::RPC::Detail::UnpackStructImpl(n, r.before, r.counters, r.after);
}

TEST(StaticMapTest, OverCapacityInsideRecordLeavesFieldUnchanged) {
    CounterRecord r;
    // The 17-entry map is refused inside the record, so counters stays empty while the fields on
    // both sides decode.
    Unpack(L({I32({1}), CounterNode(17), I64({2})}), r);
    EXPECT_EQ(r.before, 1);
    EXPECT_TRUE(r.counters.empty());
    EXPECT_EQ(r.after, 2);
    Unpack(L({I32({1}), CounterNode(16), I64({2})}), r);
    EXPECT_EQ(r.counters.size(), 16u);
}

TEST(StaticMapTest, VectorOfMaps) {
    // The second map has keys 0 to 2 and values 100 to 102, so key C (2) reads 102.
    auto maps = Extract<std::vector<CounterMap16>>(L({CounterNode(1), CounterNode(3), L({I32({}), I64({})})}));
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(maps[1].at(TestCounter::C), 102);
    EXPECT_TRUE(maps[2].empty());
    // Inside a vector, one over-capacity map fails the whole decode; nothing absorbs it there.
    EXPECT_THROW(Extract<std::vector<CounterMap16>>(L({CounterNode(1), CounterNode(17)})), std::out_of_range);
    // The pair of StaticVectors decodes a counter map as well.
    auto kv = Extract<std::pair<CounterMap16::Keys, CounterMap16::Values>>(CounterNode(2));
    EXPECT_EQ(kv.first.size(), 2u);
}

TEST(FastMapTest, DecodeAndLookup) {
    using Map = FastMap<TestCounter, long long>;
    // Duplicate keys are kept. Lookup returns the first match, so key B (1) reads 10, and packing
    // gives back all three pairs.
    Map m = Extract<Map>(L({I32({1, 2, 1}), I64({10, 20, 30})}));
    EXPECT_EQ(m.at(TestCounter::B), 10);  // first equal key
    EXPECT_EQ(Pack(m), L({I32({1, 2, 1}), I64({10, 20, 30})}));

    // Fewer values than keys: accepted, the key without value is absent.
    Map shortMap = Extract<Map>(L({I32({1, 2, 3}), I64({10})}));
    EXPECT_TRUE(shortMap.contains(TestCounter::B));
    EXPECT_FALSE(shortMap.contains(TestCounter::C));
    EXPECT_FALSE(shortMap.contains(TestCounter::D));
    auto f = shortMap.find(TestCounter::C);
    EXPECT_EQ(f.first, shortMap.keys().end());
    EXPECT_EQ(f.second, shortMap.values().end());
    EXPECT_THROW(shortMap.at(TestCounter::D), std::out_of_range);
    // Assigning to an absent key that is already in the key list does not add a second copy, so
    // the key count stays 3.
    shortMap[TestCounter::C] = 7;  // makes it present without a duplicate key
    EXPECT_EQ(shortMap.keys().size(), 3u);
    EXPECT_EQ(shortMap.at(TestCounter::C), 7);

    // A single child, an empty LIST and a non-LIST node fail the same way as for the other maps.
    EXPECT_THROW(Extract<Map>(L({I32({1})})), std::out_of_range);
    EXPECT_THROW(Extract<Map>(L({})), std::out_of_range);
    EXPECT_THROW(Extract<Map>(I32({1})), std::bad_cast);
}

// The paired map refuses what the plain one accepts: a key without value
// (or a value without key) never reaches a stored map.
TEST(FastMapTest, PairedMapRefusesListsOfDifferentLength) {
    using Map = Orvanta::Communication::PairedFastMap<TestCounter, long long>;
    // Equal counts decode normally. Key 2 is the second key, so it reads 20.
    Map m = Extract<Map>(L({I32({1, 2}), I64({10, 20})}));
    EXPECT_EQ(m.at(TestCounter::C), 20);
    EXPECT_EQ(Pack(m), L({I32({1, 2}), I64({10, 20})}));
    const struct {
        RecursiveAttribute node;
        std::string message;
    } refused[] = {{L({I32({1, 2, 3}), I64({10})}), "Counter map holds 3 ids and 1 values"},
                   {L({I32({1}), I64({10, 20})}), "Counter map holds 1 ids and 2 values"}};
    for (const auto& c : refused) {
        try {
            Extract<Map>(c.node);
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // A missing values child is still a range error, not the count-mismatch message.
    EXPECT_THROW(Extract<Map>(L({I32({1})})), std::out_of_range);
}

// Empty tag types: each names one long long slot of a NamedTuple and is used only as the get<>
// selector.
struct RxBytes : NamedField<long long> {};
struct TxBytes : NamedField<long long> {};

TEST(NamedTupleTest, TravelsAsTuple) {
    // Constructor arguments follow the tag order, and get<> selects by tag rather than by index.
    NamedTuple<RxBytes, TxBytes> c(5, 6);
    EXPECT_EQ(c.get<RxBytes>(), 5);
    EXPECT_EQ(c.get<TxBytes>(), 6);
    EXPECT_EQ(Pack(c), L({I64({5}), I64({6})}));
    // Decodes like a tuple: the third child is ignored, and one child for two fields throws.
    auto d = Extract<NamedTuple<RxBytes, TxBytes>>(L({I64({1}), I64({2}), I64({3})}));
    EXPECT_EQ(d.get<RxBytes>(), 1);
    EXPECT_EQ(d.get<TxBytes>(), 2);
    EXPECT_THROW((Extract<NamedTuple<RxBytes, TxBytes>>(L({I64({1})}))), std::out_of_range);
}

using Port = RangedValue<int, 1, 2147483647>;
using Duration = RangedValue<long long, 1, 9223372036854775807LL>;

TEST(RangedValueTest, Bounds) {
    // A default-constructed value holds the lower bound, 1.
    EXPECT_EQ(Port().get(), 1);
    EXPECT_EQ(Pack(Port(1)), I32({1}));
    EXPECT_EQ(Pack(Port(2147483647)), I32({2147483647}));
    std::string message;
    // Construction below the range throws InvalidConfig. Its message is the rejected value as
    // decimal text, so 0 gives "0".
    EXPECT_EQ(Attempt([&] { Port p(0); }, &message), Outcome::InvalidConfig);
    EXPECT_EQ(message, "0");
    EXPECT_EQ(Attempt([&] { Duration d(-5); }, &message), Outcome::InvalidConfig);
    EXPECT_EQ(message, "-5");
    EXPECT_EQ(Pack(Duration(9223372036854775807LL)), I64({9223372036854775807LL}));
    // Upper bound of a narrower range.
    using Small = RangedValue<int, 1, 10>;
    // The upper bound is checked too: 11 lies above the range 1 to 10.
    EXPECT_THROW(Small(11), InvalidConfig);
    EXPECT_EQ(Extract<Small>(I32({10})).get(), 10);
}

TEST(RangedValueTest, DecodeChecks) {
    EXPECT_EQ(Extract<Port>(I32({80})).get(), 80);
    std::string message;
    // Decoding applies the same range check as construction, with the same message, for 0 and for
    // -7.
    EXPECT_EQ(Attempt([&] { Extract<Port>(I32({0})); }, &message), Outcome::InvalidConfig);
    EXPECT_EQ(message, "0");
    EXPECT_EQ(Attempt([&] { Extract<Port>(I32({-7})); }, &message), Outcome::InvalidConfig);
    EXPECT_EQ(message, "-7");
    EXPECT_THROW(Extract<Port>(I64({80})), std::bad_cast);
    EXPECT_THROW(Extract<Port>(I32({})), std::out_of_range);
    // In an argument tuple, and inside a record InvalidConfig is not absorbed.
    EXPECT_EQ(Pack(std::make_tuple(RemoteId(1LL), Port(8080))), L({I64({1}), I32({8080})}));
    // A single Port field, decoded with the record helper to see whether a range failure is
    // absorbed.
    struct R {
        Port p;
    } r;
    // InvalidConfig is not a range or empty-element error, so it propagates through the record
    // decode, and p keeps its default of 1.
    EXPECT_THROW(Orvanta::RPC::Detail::UnpackStructImpl(L({I32({0})}), r.p), InvalidConfig);
    EXPECT_EQ(r.p.get(), 1);
}

// ---- frame-tag records ---------------------------------------------------------------

TEST(PacketTypesTest, TagMetrics) {
    packet::TagMetrics m{4, 1};
    // The ADL call and the qualified packet::Pack give the same two-I32 LIST.
    EXPECT_EQ(Pack(m), L({I32({4}), I32({1})}));
    EXPECT_EQ(packet::Pack(m), L({I32({4}), I32({1})}));
    packet::TagMetrics out;
    // The third child is ignored, but a missing second child throws, so this record decodes
    // strictly, unlike Rec.
    Unpack(L({I32({8}), I32({2}), I32({99})}), out);
    EXPECT_EQ(out, (packet::TagMetrics{8, 2}));
    EXPECT_THROW(Unpack(L({I32({8})}), out), std::out_of_range);
    EXPECT_THROW(Unpack(L({I64({8}), I32({2})}), out), std::bad_cast);
    EXPECT_THROW(Unpack(Moved(), out), std::runtime_error);
}

TEST(PacketTypesTest, TagFormat) {
    // Packs as the numeric type and format: here I32 1 and I32 1. Inside an argument tuple it
    // becomes a nested LIST.
    packet::TagFormat f{packet::SequenceNumber, packet::TagFormat::SequenceNumber_0_CRC};
    EXPECT_EQ(Pack(f), L({I32({1}), I32({1})}));
    EXPECT_EQ(Pack(std::make_tuple(RemoteId(3LL), f)), L({I64({3}), L({I32({1}), I32({1})})}));

    for (int bad : {2, -1, 1000}) {
        // Types 2, -1 and 1000 are cast into the enum. Packing them throws std::logic_error, and
        // the value compares unequal even to itself.
        packet::TagFormat invalid{static_cast<packet::TagType>(bad), 0};
        try {
            Pack(invalid);
            FAIL() << bad;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Invalid tag format") << bad;
        }
        EXPECT_FALSE(invalid == invalid) << bad;
        // Nothing of a tuple holding it is packed either.
        EXPECT_THROW(Pack(std::make_tuple(RemoteId(1LL), invalid)), std::logic_error);
    }

    packet::TagFormat out;  // type 0, code 0
    // Decoding an unknown type does not throw. out keeps its previous type and format, so code
    // reading it sees the defaults.
    Unpack(L({I32({2}), I32({5})}), out);  // invalid type: unchanged
    EXPECT_EQ(out.type, packet::TimeStamp);
    EXPECT_EQ(out.format, 0);
    Unpack(L({I32({1}), I32({1})}), out);
    EXPECT_EQ(out, f);
    // A missing format child throws, and out keeps the previously decoded value f.
    EXPECT_THROW(Unpack(L({I32({1})}), out), std::out_of_range);
    EXPECT_EQ(out, f);
    // The tag type alone decodes from a plain I32 node.
    EXPECT_EQ(Extract<packet::TagType>(I32({1})), packet::SequenceNumber);
}

// ---- physical-interface descriptor -----------------------------------------------------

using Orvanta::Communication::Server::PhysicalInterfaceDescriptor;

// The product name is built with an explicit length of 8 so that the embedded NUL is kept, where a
// plain literal would stop at "Prod".
PhysicalInterfaceDescriptor SampleDescriptor() {
    PhysicalInterfaceDescriptor d;
    d.setServerId(RemoteId(1LL));
    d.setPhysicalInterfaceId(RemoteId(std::string("phy-0")));
    d.setInterfaceIds({RemoteId(10LL), RemoteId(11LL)});
    d.setInterfaceType("trunk");
    d.setLinkStatus("Online");
    d.setMACAddress("00:ff:12:34:56:78");
    d.setVendorName("Vendor");
    d.setProductName(std::string("Prod\0uct", 8));
    return d;
}

TEST(DescriptorTest, RoundTrip) {
    PhysicalInterfaceDescriptor d = SampleDescriptor();
    RecursiveAttribute a = Pack(d);
    // Eight children in a fixed order: server id, physical-interface id, interface ids, interface
    // type, link status, MAC address, vendor, product.
    EXPECT_EQ(a, L({I64({1}), Str({"phy-0"}), I64({10, 11}), Str({"trunk"}), Str({"Online"}),
                    Str({"00:ff:12:34:56:78"}), Str({"Vendor"}), Str({std::string("Prod\0uct", 8)})}));
    EXPECT_EQ(Orvanta::Communication::Server::Pack(d), a);
    PhysicalInterfaceDescriptor back;
    Orvanta::Communication::Server::Unpack(a, back);
    EXPECT_EQ(back, d);
    EXPECT_EQ(back.getProductName().size(), 8u);
    EXPECT_EQ(back.getInterfaceIds().size(), 2u);
    // The interface listing reply: a LIST of descriptors.
    auto list = Extract<std::vector<PhysicalInterfaceDescriptor>>(
        Orvanta::RPC::Deserialize(Orvanta::RPC::Serialize(L({a, a}))));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1], d);
}

TEST(DescriptorTest, NoInterfaceIdsAndExtraChildren) {
    // A default value in the interface-ids slot decodes to an empty list, and the ninth child is
    // ignored.
    RecursiveAttribute a = L({I64({1}), I64({2}), RecursiveAttribute(), Str({"usb"}), Str({""}), Str({""}),
                              Str({""}), Str({""}), Str({"ignored"})});
    PhysicalInterfaceDescriptor d;
    Unpack(a, d);
    EXPECT_TRUE(d.getInterfaceIds().empty());
    EXPECT_EQ(d.getInterfaceType(), "usb");
    d.setInterfaceIds({});
    // Packing an empty id list gives back the default value in slot 2, matching what was received.
    EXPECT_EQ(Pack(d).checkedElements<RecursiveAttribute>()[2], RecursiveAttribute());
}

TEST(DescriptorTest, ShortDescriptorFails) {
    PhysicalInterfaceDescriptor full = SampleDescriptor();
    std::vector<RecursiveAttribute> children = Pack(full).checkedElements<RecursiveAttribute>();
    // Every prefix of 0 to 7 children throws std::out_of_range, and the last field, the product
    // name, is never reached and stays empty.
    for (std::size_t n = 0; n < 8; ++n) {
        PhysicalInterfaceDescriptor d;
        std::vector<RecursiveAttribute> prefix(children.begin(), children.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(Unpack(L(prefix), d), std::out_of_range) << n;
        EXPECT_EQ(d.getProductName(), "") << n;
    }
    PhysicalInterfaceDescriptor d;
    EXPECT_THROW(Unpack(I64({1}), d), std::bad_cast);
    // The fourth child, the interface type, is an I32 where a string is expected, which gives
    // std::bad_cast.
    EXPECT_THROW(Unpack(L({I64({1}), I64({2}), I64({3}), I32({4}), Str({"a"}), Str({"a"}), Str({"a"}), Str({"a"})}),
                        d),
                 std::bad_cast);
}

// Ids in nodes of another kind are ids without a value, not errors.
TEST(DescriptorTest, IdsOfAnotherKindHaveNoValue) {
    PhysicalInterfaceDescriptor d;
    // The server id is an I32, the physical-interface id a LIST, and the ids a Dbl. None of these
    // kinds is a valid id, yet the string fields that follow still decode.
    Unpack(L({I32({1}), L({}), Dbl({3.0}), Str({"nontrunk"}), Str({"Online"}), Str({"m"}), Str({"v"}), Str({"p"})}), d);
    // An id without a value prints as "RemoteId()".
    EXPECT_EQ(d.getServerId().toString(), "RemoteId()");
    EXPECT_EQ(d.getPhysicalInterfaceId().toString(), "RemoteId()");
    EXPECT_TRUE(d.getInterfaceIds().empty());
    EXPECT_EQ(d.getInterfaceType(), "nontrunk");
    EXPECT_EQ(d.getProductName(), "p");
}

}  // namespace

namespace {

// An unscoped int32 enum. Its enumerators Success and Failure are used unqualified in the checks
// below.
enum ResultCodeForTest : std::int32_t { Success = 100, Failure = 200 };

TEST(WireFormsTuple, ExplicitTemplateArguments) {
    std::tuple<ResultCodeForTest, RecursiveAttribute> reply;
    // Explicit template arguments name the tuple's element types and select the tuple decode
    // overload.
    Orvanta::RPC::Unpack<ResultCodeForTest, RecursiveAttribute>(L({I32({100}), Str({"p"})}), reply);
    EXPECT_EQ(std::get<0>(reply), Success);
    EXPECT_EQ(std::get<1>(reply), Str({"p"}));
    auto args = std::make_tuple(RemoteId(1LL), std::string("x"));
    // The same explicit arguments work for packing from an lvalue and from an rvalue.
    EXPECT_EQ((Orvanta::RPC::Pack<RemoteId, std::string>(args)), L({I64({1}), Str({"x"})}));
    EXPECT_EQ((Orvanta::RPC::Pack<RemoteId, std::string>(std::move(args))), L({I64({1}), Str({"x"})}));
    // The second member takes the empty I32 node as a subtree and does not check it.
    auto split = Extract<std::pair<ResultCodeForTest, RecursiveAttribute>>(L({I32({200}), I32({})}));
    EXPECT_EQ(split.first, Failure);
    // Non-const lvalue, const lvalue and rvalue tuples pack alike.
    std::tuple<int> t{1};
    const std::tuple<int> ct{1};
    EXPECT_EQ(Pack(t), Pack(ct));
    // A prvalue tuple packs to the same tree as the non-const and const lvalues.
    EXPECT_EQ(Pack(t), Pack(std::tuple<int>{1}));
}

}  // namespace
