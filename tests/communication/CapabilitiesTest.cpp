// Capability records and the capability name table.
#include "communication/Capabilities.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "rpc/Serialize.h"

namespace {

using Orvanta::Communication::BaseCapability;
using Orvanta::Communication::Capability;
using Orvanta::Communication::CapabilityDescription;
using Orvanta::Communication::CapabilityList;
using Orvanta::Communication::CapabilityToName;
using Orvanta::Communication::CapabilityType;
using Orvanta::Communication::NameToCapability;
using Orvanta::RPC::Extract;
using Orvanta::RPC::RecursiveAttribute;

// Each helper wraps a vector of one element kind in a RecursiveAttribute node, and L nests nodes
// into a list. A record field on the wire is a one-element vector, such as I32({1}), so I32({}) is
// a field with no element.
RecursiveAttribute I32(std::vector<int> v) { return RecursiveAttribute(std::move(v)); }
RecursiveAttribute I64(std::vector<long long> v) { return RecursiveAttribute(std::move(v)); }
RecursiveAttribute Str(std::vector<std::string> v) { return RecursiveAttribute(std::move(v)); }
RecursiveAttribute L(std::vector<RecursiveAttribute> v) { return RecursiveAttribute(std::move(v)); }

// Casts any int to CapabilityType, including values with no table row, so the tests can probe
// values such as -2, 105 or 999.
CapabilityType T(int v) { return static_cast<CapabilityType>(v); }

// One expected row of the capability table: the numeric kind, its exact name and its exact
// description.
struct TableRow {
    int value;
    const char* name;
    const char* description;
};

// The published table, verbatim.
const std::vector<TableRow> kRows = {
    {0, "Unknown", "Unknown capability"},
    {1, "IPv4", "True when IPv4 traffic is supported"},
    {2, "IPv6", "True when IPv6 traffic is supported"},
    {3, "Vlan.Stacking", "Maximum number of stacked VLANs supported on this Kestrix interface"},
    {100, "Tx.Latency", "True when Latency tagging in streams is supported"},
    {101, "Rx.Latency.Basic", "True when basic Latency processing is supported"},
    {102, "Rx.Latency.Distribution", "True when LatencyDistribution measurement is supported"},
    {103, "Combine.L4Checksum.TxTimestamp",
     "True when UDP/TCP checksum auto-correction can be combined with TX timestamp insertion"},
    {104, "Rx.Latency.Distribution.OverTime", "True when LatencyDistribution measurement over time is supported"},
    {110, "Tx.OutOfSequence", "True when sequence number tagging in streams is supported"},
    {111, "Rx.OutOfSequence.Basic", "True when basic sequence number processing is supported"},
    {120, "Tcp.Restart", "True when basic TCP restart is supported"},
    {121, "Http.Request.Duration", "True when the HTTP Client supports duration based requests"},
    {122, "Http.Request.Size", "True when the HTTP Client supports size based requests"},
    {123, "Http.Request.Uri", "True when the HTTP Client supports trivial URI requests"},
    {124, "Tcp.L4S", "True when the device supports L4S flows"},
    {130, "PacketDump", "True when bidirectional capturing on the interface is supported"},
    {140, "Monitor.NetworkInfo",
     "True when the Endpoint is able to monitor network information like IP, link speed, SSID, BSSID."},
    {150, "Scenario.Stop", "True when the Endpoint is able to stop a running scenario."},
    {160, "Scenario.LiveResultUpdates", "True when the Endpoint is able to provide live result updates."},
};

TEST(CapabilityTable, EveryKindHasItsNameDescriptionAndReverse) {
    // Fixes the row count, so a row dropped from kRows fails here instead of shrinking what the
    // loop checks.
    ASSERT_EQ(kRows.size(), 20u);
    for (const TableRow& row : kRows) {
        // The kind is streamed into the failure message, so a mismatch names the failing row.
        EXPECT_EQ(CapabilityToName(T(row.value)), row.name) << row.value;
        EXPECT_EQ(CapabilityDescription(T(row.value)), row.description) << row.value;
        EXPECT_EQ(NameToCapability(row.name), T(row.value)) << row.name;
        // A locally built BaseCapability takes its description from the table by kind, whatever
        // version string it is given.
        EXPECT_EQ(BaseCapability(T(row.value), "1.0.0").getDescription(), row.description) << row.value;
    }
    // Spot-checks that the enumerator names sit on the table's numbers at both ends of the range.
    EXPECT_EQ(CapabilityType::VlanStacking, T(3));
    EXPECT_EQ(CapabilityType::ScenarioLiveResultUpdates, T(160));
}

// Walks every int from -2 to 200 that has no row. The name fallback is "UNKNOWN" in capitals,
// while the description fallback is the same text as row 0's description.
TEST(CapabilityTable, ValuesOutsideTheTable) {
    std::set<int> known;
    for (const TableRow& row : kRows) known.insert(row.value);
    for (int v = -2; v <= 200; ++v) {
        if (known.count(v)) continue;
        EXPECT_EQ(CapabilityToName(T(v)), "UNKNOWN") << v;
        EXPECT_EQ(CapabilityDescription(T(v)), "Unknown capability") << v;
    }
    // Row 0 is named "Unknown" in mixed case, so only the name, not the description, separates row
    // 0 from an unlisted value such as 105 or -1.
    EXPECT_EQ(CapabilityToName(T(105)), "UNKNOWN");
    EXPECT_EQ(CapabilityToName(T(-1)), "UNKNOWN");
    EXPECT_EQ(CapabilityToName(T(0)), "Unknown");
}

struct NameCase {
    const char* name;
    int expected;
};

// Name lookup is exact. Case, trailing spaces and prefixes all fail and give 0, and so do
// "UNKNOWN" and "". "Unknown" also gives 0, but as row 0's real name.
TEST(CapabilityTable, NameToCapability) {
    const std::vector<NameCase> cases = {
        {"Tx.Latency", 100}, {"tx.latency", 0}, {"UNKNOWN", 0},    {"Unknown", 0},        {"", 0},
        {"Tx.Latency ", 0},  {"Tx", 0},         {"Vlan.Stacking", 3}, {"Tcp.L4S", 124}, {"IPV4", 0},
    };
    // The name is quoted in the message so that an empty name or a trailing space shows in a
    // failure.
    for (const auto& c : cases) EXPECT_EQ(NameToCapability(c.name), T(c.expected)) << '"' << c.name << '"';
    // Unknown names add nothing: known names still map as before.
    EXPECT_EQ(NameToCapability("Tx.Latency"), T(100));
}

// Eight threads each look up every row in both directions at the same time. Any thread that sees a
// partly built table counts a failure.
TEST(CapabilityTable, FirstUseFromManyThreads) {
    // The tables are function-local statics; concurrent first use is safe
    // (run under TSan to check). Here: every thread sees complete tables.
    std::vector<std::thread> threads;
    // Each thread counts only into its own slot, failures[t], so the test's own writes never share
    // an element.
    std::vector<int> failures(8, 0);
    for (std::size_t t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            for (const TableRow& row : kRows) {
                if (NameToCapability(row.name) != T(row.value)) ++failures[t];
                if (CapabilityToName(T(row.value)) != row.name) ++failures[t];
            }
        });
    }
    // All threads are joined before the counts are read, so every increment is visible to the
    // checks below.
    for (auto& th : threads) th.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

// A record built from a kind and a version fills its description from the table and keeps the
// version as given.
TEST(CapabilityRecord, LocallyBuilt) {
    BaseCapability l4s(T(124), "2.20.0");
    EXPECT_EQ(l4s.getType(), CapabilityType::TcpL4S);
    EXPECT_EQ(l4s.getDescription(), "True when the device supports L4S flows");
    EXPECT_EQ(l4s.getVersionAdded(), "2.20.0");
    // A kind with no row, here 7, gets the table's fallback description.
    EXPECT_EQ(BaseCapability(T(7), "1.0.0").getDescription(), "Unknown capability");

    Capability<bool> b(CapabilityType::IPv6, true, "1.2.3");
    EXPECT_TRUE(b.getValue());
    EXPECT_EQ(b.getDescription(), "True when IPv6 traffic is supported");
    Capability<long long> i(CapabilityType::VlanStacking, 4, "2.0.0");
    EXPECT_EQ(i.getValue(), 4);
    // A string-valued record accepts an unlisted kind, 999, and still gets the fallback
    // description.
    Capability<std::string> s(T(999), "text", "0.0.1");
    EXPECT_EQ(s.getDescription(), "Unknown capability");

    // Polymorphic through the base.
    const BaseCapability& base = i;
    // The dynamic_cast succeeds through a BaseCapability reference, so Capability<long long>
    // derives from a polymorphic BaseCapability.
    EXPECT_NE(dynamic_cast<const Capability<long long>*>(&base), nullptr);
}

// A default-constructed record does not consult the table. Its kind is Unknown, yet its
// description is empty rather than "Unknown capability", and its version is "0.0.0".
TEST(CapabilityRecord, DefaultsOfAReceivedRecord) {
    Capability<bool> def;
    EXPECT_EQ(def.getType(), CapabilityType::Unknown);
    EXPECT_FALSE(def.getValue());
    EXPECT_EQ(def.getDescription(), "");
    EXPECT_EQ(def.getVersionAdded(), "0.0.0");
}

TEST(CapabilityRecord, WireForm) {
    Capability<bool> b(CapabilityType::IPv4, true, "1.0.0");
    // The wire form is a list of four children in order: kind as I32, value, description, version.
    // A bool value of true packs as I32({1}).
    EXPECT_EQ(Orvanta::RPC::Pack(b), L({I32({1}), I32({1}), Str({"True when IPv4 traffic is supported"}), Str({"1.0.0"})}));
    Capability<long long> i(CapabilityType::VlanStacking, -5, "2.0.0");
    // The value child follows the value type. long long packs as I64, keeping the sign of -5, and
    // std::string packs as Str.
    EXPECT_EQ(Orvanta::RPC::Pack(i).checkedElements<RecursiveAttribute>()[1], I64({-5}));
    Capability<std::string> s(T(150), "v", "3.0.0");
    EXPECT_EQ(Orvanta::RPC::Pack(s).checkedElements<RecursiveAttribute>()[1], Str({"v"}));
    // Packing and then extracting gives back an equal record for each of the three value types.
    EXPECT_EQ(Extract<Capability<bool>>(Orvanta::RPC::Pack(b)), b);
    EXPECT_EQ(Extract<Capability<long long>>(Orvanta::RPC::Pack(i)), i);
    EXPECT_EQ(Extract<Capability<std::string>>(Orvanta::RPC::Pack(s)), s);
}

// One received node together with the kind, value, description and version that extraction must
// yield from it.
struct ReceivedCase {
    const char* name;
    RecursiveAttribute node;
    int type;
    bool value;
    const char* description;
    const char* version;
};

TEST(CapabilityRecord, ReceivedWithMissingFields) {
    // Missing trailing children fall back to the defaults of a default record. Extra children are
    // ignored. Kinds are not checked against the table, so 4242 is kept. A nonzero int such as 7
    // reads as true, and a kind field with no element gives 0.
    const std::vector<ReceivedCase> cases = {
        {"kind and value", L({I32({1}), I32({1})}), 1, true, "", "0.0.0"},
        {"empty", L({}), 0, false, "", "0.0.0"},
        {"kind only", L({I32({100})}), 100, false, "", "0.0.0"},
        {"no version", L({I32({2}), I32({7}), Str({"sent"})}), 2, true, "sent", "0.0.0"},
        {"all", L({I32({2}), I32({0}), Str({"sent"}), Str({"9.9.9"})}), 2, false, "sent", "9.9.9"},
        {"extra child", L({I32({2}), I32({0}), Str({"d"}), Str({"1.1.1"}), Str({"x"})}), 2, false, "d", "1.1.1"},
        {"unknown kind kept", L({I32({4242}), I32({1})}), 4242, true, "", "0.0.0"},
        {"kind without element", L({I32({}), I32({1})}), 0, true, "", "0.0.0"},
    };
    for (const auto& c : cases) {
        auto r = Extract<Capability<bool>>(c.node);
        EXPECT_EQ(r.getType(), T(c.type)) << c.name;
        EXPECT_EQ(r.getValue(), c.value) << c.name;
        EXPECT_EQ(r.getDescription(), c.description) << c.name;
        EXPECT_EQ(r.getVersionAdded(), c.version) << c.name;
    }
    // The received record keeps the sender's description, not the table's.
    auto r = Extract<Capability<bool>>(L({I32({1}), I32({1})}));
    // The table lookup by kind still works on a received record even though the record's
    // description stayed empty.
    EXPECT_EQ(CapabilityToName(r.getType()), "IPv4");
    EXPECT_EQ(r.getDescription(), "");
}

TEST(CapabilityRecord, WrongKindsPropagate) {
    // A child of the wrong element kind throws std::bad_cast. Examples are I64 where a bool is
    // expected, I32 where a long long is expected, or a bare I32 where the record's list is
    // expected.
    EXPECT_THROW(Extract<Capability<bool>>(L({I32({1}), I64({1})})), std::bad_cast);
    EXPECT_THROW(Extract<Capability<long long>>(L({I32({1}), I32({1})})), std::bad_cast);
    EXPECT_THROW(Extract<Capability<std::string>>(I32({1})), std::bad_cast);
    RecursiveAttribute a;
    RecursiveAttribute moved(std::move(a));
    // Extracting from a moved-from attribute throws std::runtime_error, not std::bad_cast.
    EXPECT_THROW(Extract<Capability<bool>>(a), std::runtime_error);  // NOLINT(bugprone-use-after-move)
}

// A default list holds three empty vectors, one per value type.
TEST(CapabilityListTest, DefaultAndConstructed) {
    CapabilityList empty;
    EXPECT_TRUE(empty.getBooleanCapabilities().empty());
    EXPECT_TRUE(empty.getIntegerCapabilities().empty());
    EXPECT_TRUE(empty.getStringCapabilities().empty());

    std::vector<Capability<bool>> bools{{CapabilityType::IPv4, true, "1.0.0"}};
    std::vector<Capability<long long>> ints{{CapabilityType::VlanStacking, 2, "1.0.0"}};
    std::vector<Capability<std::string>> texts;
    CapabilityList list(bools, ints, texts);
    // Clearing the source vector after construction leaves the list's boolean entry in place, so
    // the list holds its own copy.
    bools.clear();  // copied
    EXPECT_EQ(list.getBooleanCapabilities().size(), 1u);
    EXPECT_EQ(list.getIntegerCapabilities()[0].getValue(), 2);

    // A packed list has exactly three children, in the order boolean, integer, string. An empty
    // vector packs as an empty list, L({}).
    RecursiveAttribute wire = Orvanta::RPC::Pack(list);
    ASSERT_EQ(wire.size(), 3u);
    EXPECT_EQ(wire.checkedElements<RecursiveAttribute>()[2], L({}));
    // Serializing to bytes and deserializing back must keep the packed node intact enough to
    // extract an equal list.
    RecursiveAttribute back = Orvanta::RPC::Deserialize(Orvanta::RPC::Serialize(wire));
    EXPECT_EQ(Extract<CapabilityList>(back), list);
}

TEST(CapabilityListTest, ReceivedWithOnlyBooleans) {
    // A list node with only the boolean child yields empty integer and string lists. Each record
    // keeps its own partial fields, such as the description "d" with no version.
    auto list = Extract<CapabilityList>(L({L({L({I32({1}), I32({1})}), L({I32({100}), I32({0}), Str({"d"})})})}));
    ASSERT_EQ(list.getBooleanCapabilities().size(), 2u);
    EXPECT_EQ(list.getBooleanCapabilities()[1].getType(), CapabilityType::TxLatency);
    EXPECT_EQ(list.getBooleanCapabilities()[1].getDescription(), "d");
    EXPECT_TRUE(list.getIntegerCapabilities().empty());
    EXPECT_TRUE(list.getStringCapabilities().empty());

    // An empty node extracts to the same value as a default-constructed list.
    auto none = Extract<CapabilityList>(L({}));
    EXPECT_EQ(none, CapabilityList());

    // An empty first child is allowed. A string record carrying only a kind and a value gets the
    // default version "0.0.0".
    auto mixed = Extract<CapabilityList>(
        L({L({}), L({L({I32({3}), I64({4}), Str({"v"}), Str({"1.2.3"})})}), L({L({I32({140}), Str({"wifi"})})})}));
    EXPECT_EQ(mixed.getIntegerCapabilities()[0].getValue(), 4);
    EXPECT_EQ(mixed.getStringCapabilities()[0].getValue(), "wifi");
    EXPECT_EQ(mixed.getStringCapabilities()[0].getVersionAdded(), "0.0.0");
}

TEST(CapabilityListTest, MalformedLists) {
    // A list that is not a LIST, or a record of the wrong kind, propagates.
    EXPECT_THROW(Extract<CapabilityList>(L({I32({1})})), std::bad_cast);
    // Here the boolean list holds a bare I32 instead of a record list, so record extraction fails
    // as it would for a top-level I32.
    EXPECT_THROW(Extract<CapabilityList>(L({L({I32({1})})})), std::bad_cast);
    // A top-level node that is not a list throws std::bad_cast.
    EXPECT_THROW(Extract<CapabilityList>(Str({"x"})), std::bad_cast);
}

}  // namespace
