// The sequence-checking receiver's wire records as the client decodes them:
// the field-by-field leniency and the errors that end a decode.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "communication/OutOfSequenceTypes.h"
#include "rpc/WireForms.h"
#include "tests/testserver/core/Wire.h"

namespace {

using Orvanta::RPC::RecursiveAttribute;
namespace Sequence = Orvanta::Communication::OutOfSequence;
namespace wire = kestrix::testserver::wire;

// A counter map on the wire: a two-element list of INT32 ids and INT64 values.
RecursiveAttribute Map(std::vector<int> ids, std::vector<long long> values) {
    return wire::List({RecursiveAttribute(std::move(ids)), RecursiveAttribute(std::move(values))});
}

// Reads the ids through size() and keys() in stored order, so the test sees the order the wire
// sent. {120, 100, 999} stays in that order.
std::vector<int> Ids(const Sequence::CounterMap& map) {
    std::vector<int> ids;
    for (std::size_t i = 0; i < map.size(); ++i) ids.push_back(static_cast<int>(map.keys()[i]));
    return ids;
}

// Consecutive ints from `from`, `count` of them: Numbers(1, 21) gives 1 to 21.
std::vector<int> Numbers(int from, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(from + i);
    return out;
}

// Each field decodes on its own. A counter map that is too long comes out empty without an error,
// while the time stamp beside it is kept. An empty INT64 array or an empty list gives time stamp
// 0.
TEST(OutOfSequenceRecords, ResultFieldsDecodeOnTheirOwn) {
    struct Case {
        const char* name;
        RecursiveAttribute tree;
        long long timestamp;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"whole", wire::List({wire::Int64(5), Map({120, 100, 999}, {1, 2, 3})}), 5, {120, 100, 999}},
        {"time stamp only", wire::List({wire::Int64(7)}), 7, {}},
        {"21 ids", wire::List({wire::Int64(9), Map(Numbers(1, 21), {1})}), 9, {}},
        {"21 values", wire::List({wire::Int64(9), Map({100}, std::vector<long long>(21, 1))}), 9, {}},
        {"time stamp without elements", wire::List({RecursiveAttribute(std::vector<long long>{}), Map({100}, {4})}),
         0, {100}},
        {"empty list", wire::List(), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sequence::Result result;
        Orvanta::RPC::Codec<Sequence::Result>::unpack(c.tree, result);
        EXPECT_EQ(result.refreshTimestamp, c.timestamp);
        EXPECT_EQ(Ids(result.counters), c.ids);
    }
    Sequence::Result whole;
    Orvanta::RPC::Codec<Sequence::Result>::unpack(cases[0].tree, whole);
    // The unknown id 999 is stored with its value 3, not dropped.
    EXPECT_EQ(whole.counters.at(static_cast<Sequence::CounterId>(999)), 3);
}

// A map that fails to decode ends its list at that point. The maps before it are kept, and it and
// every later map are dropped.
TEST(OutOfSequenceRecords, HistoryListsKeepTheMapsBeforeABadOne) {
    const RecursiveAttribute bad = Map({100}, std::vector<long long>(21, 1));
    Sequence::History history;
    // The cumulative list holds maps 2, 3, the bad map, then 4, so only 2 and 3 survive.
    Orvanta::RPC::Codec<Sequence::History>::unpack(
        wire::List({wire::Int64(40), wire::List({Map({120}, {1})}),
                    wire::List({Map({120}, {2}), Map({120}, {3}), bad, Map({120}, {4})})}),
        history);
    EXPECT_EQ(history.refreshTimestamp, 40);
    ASSERT_EQ(history.interval.size(), 1u);
    ASSERT_EQ(history.cumulative.size(), 2u);
    EXPECT_EQ(history.cumulative[1].at(Sequence::CounterId::Timestamp), 3);

    // A history without its third element leaves the cumulative list empty.
    Sequence::History twoNodes;
    Orvanta::RPC::Codec<Sequence::History>::unpack(
        wire::List({wire::Int64(41), wire::List({Map({120}, {1}), Map({120}, {2})})}), twoNodes);
    EXPECT_EQ(twoNodes.refreshTimestamp, 41);
    EXPECT_EQ(twoNodes.interval.size(), 2u);
    EXPECT_TRUE(twoNodes.cumulative.empty());
}

TEST(OutOfSequenceRecords, WrongKindsAndEmptyNodesEndTheDecode) {
    struct Case {
        const char* name;
        RecursiveAttribute tree;
        const char* error;  // the error's text; "bad_cast" for std::bad_cast
    };
    // Wrong node kinds fail with std::bad_cast: an INT32 time stamp, INT64 ids, a non-list record,
    // and a default-constructed node.
    const Case results[] = {
        {"INT32 time stamp", wire::List({wire::Int32(5), Map({100}, {1})}), "bad_cast"},
        {"INT64 ids", wire::List({wire::Int64(5), wire::List({wire::Int64(100), wire::Int64(1)})}), "bad_cast"},
        {"record not a LIST", wire::Int64(5), "bad_cast"},
        {"empty record", RecursiveAttribute(), "bad_cast"},
    };
    // No case expects a runtime_error text, so the second handler only reports any such error as a
    // mismatch. Exceptions of other types escape the loop and fail the test.
    for (const Case& c : results) {
        SCOPED_TRACE(c.name);
        Sequence::Result result;
        try {
            Orvanta::RPC::Codec<Sequence::Result>::unpack(c.tree, result);
            ADD_FAILURE() << "no error";
        } catch (const std::bad_cast&) {
            EXPECT_STREQ(c.error, "bad_cast");
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    Sequence::History history;
    // A non-map element inside a history list throws std::bad_cast. It does not truncate the list
    // the way a too-long map does.
    EXPECT_THROW(Orvanta::RPC::Codec<Sequence::History>::unpack(
                     wire::List({wire::Int64(1), wire::List({Map({100}, {1}), wire::Int64(3)})}), history),
                 std::bad_cast);
}

}  // namespace
