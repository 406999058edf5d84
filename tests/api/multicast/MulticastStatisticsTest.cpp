// The shared design of the multicast statistics classes, held to the wire
// with fixed replies of the simulated server: what construction, refresh,
// the batched refresh and Finalize send, how a snapshot record decodes
// (every lenient and strict case) and what the cache keeps after each.
// Two small statistics classes stand for the protocol family (destroy,
// then drop the cache) and the session family (the other order).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/multicast/MulticastStatistics.h"
#include "tests/api/l3/Layer3TestSupport.h"

namespace {

namespace Wire = Orvanta::Communication;
namespace PE = API::PrivateExceptions;
using l3test::Sent;

// Traits that bind MulticastStatistics to the protocol-info wire commands. DestroyThenDiscard
// keeps the cache until a destroy succeeds, as the Finalize test shows by reading Rx after a
// refused destroy.
struct StatsProtocolFamily {
    using Parent = API::KestrixPort;
    using Create = Wire::IGMP::ProtocolInfo::Create;
    using Destroy = Wire::IGMP::ProtocolInfo::Destroy;
    using Snapshot = Wire::IGMP::ProtocolInfo::GetCumulativeSnapshot;
    static constexpr const char* kObjectName = "StatsProtocol";
    static constexpr API::StatisticsFinalizeOrder kFinalizeOrder = API::StatisticsFinalizeOrder::DestroyThenDiscard;
};

// Same parent and command shape, but objects are created with CreateMemberInfo. DiscardThenDestroy
// drops the cache before the destroy is sent, so a refused destroy still leaves the object
// unusable.
struct StatsSessionFamily {
    using Parent = API::KestrixPort;
    using Create = Wire::IGMP::SessionInfo::CreateMemberInfo;
    using Destroy = Wire::IGMP::SessionInfo::Destroy;
    using Snapshot = Wire::IGMP::SessionInfo::GetCumulativeSnapshot;
    static constexpr const char* kObjectName = "StatsSession";
    static constexpr API::StatisticsFinalizeOrder kFinalizeOrder = API::StatisticsFinalizeOrder::DiscardThenDestroy;
};

// The class passes itself as the first template argument of MulticastStatistics, together with the
// family that supplies the commands and the finalize order.
class StatsProtocol : public API::MulticastStatistics<StatsProtocol, StatsProtocolFamily> {
public:
    explicit StatsProtocol(API::KestrixPort& port) : MulticastStatistics(port) {}
    // The registered names, in this order, are the lines DescriptionGet prints after the time
    // stamp. RxQueries is not registered, so it never appears there.
    void RegisterAttributes() {
        RegisterAttribute("Rx", &StatsProtocol::RxGet);
        RegisterAttribute("Tx", &StatsProtocol::TxGet);
    }
    // CounterGet reads the cached snapshot only and sends nothing. A code absent from the last
    // snapshot throws std::runtime_error "Key not found in stats: <code>".
    std::int64_t RxGet() const { return CounterGet(Wire::IGMP::ProtocolInfo::Rx); }
    std::int64_t RxQueriesGet() const { return CounterGet(Wire::IGMP::ProtocolInfo::RxQueries); }
    std::int64_t TxGet() const { return CounterGet(Wire::IGMP::ProtocolInfo::Tx); }
    API::KestrixPort* PortGet() const { return &StatisticsParentGet(); }
    // The whole cache: every counter the last snapshot carried.
    std::map<std::int32_t, long long> Counters() const {
        std::map<std::int32_t, long long> all;
        // Every code from 0 to 999 is probed and the ones that throw are skipped, so only codes in
        // that range can show up. The tests keep their ids there (7, 100, 101, 200, 999).
        for (std::int32_t code = 0; code < 1000; ++code) {
            try {
                all[code] = CounterGet(static_cast<CounterId>(code));
            } catch (const std::runtime_error&) {
            }
        }
        return all;
    }
};

class StatsSession : public API::MulticastStatistics<StatsSession, StatsSessionFamily> {
public:
    explicit StatsSession(API::KestrixPort& port) : MulticastStatistics(port) {}
    void RegisterAttributes() { RegisterAttribute("Tx", &StatsSession::TxGet); }
    std::int64_t TxGet() const { return CounterGet(Wire::IGMP::SessionInfo::Tx); }
};

// Command names used both as keys of the reply tables and in the expected send journals. kBatch
// must equal StatsProtocol::BatchName(), as one test asserts.
constexpr const char* kCreate = "IGMP.ProtocolInfo.Create";
constexpr const char* kSnapshot = "IGMP.ProtocolInfo.GetCumulativeSnapshot";
constexpr const char* kBatch = "IGMP.ProtocolInfo.GetCumulativeSnapshot/Batch";
constexpr const char* kDestroy = "IGMP.ProtocolInfo.Destroy";

// A snapshot record in the journal's JSON form.
std::string Record(long long stamp, const std::string& ids, const std::string& values) {
    // The layout is LIST[INT64[stamp], LIST[INT32[ids], INT64[values]]]. For example, Record(6,
    // "100, 200", "5") gives two ids and one value, which is the count-mismatch case.
    return R"({"LIST": [{"INT64": [)" + std::to_string(stamp) + R"(]}, {"LIST": [{"INT32": [)" + ids +
           R"(]}, {"INT64": [)" + values + "]}]}]}";
}

// A fixed reply with `payload`, used once.
std::string Once(const std::string& payload) { return R"({"payload": )" + payload + R"(, "once": true})"; }

class MulticastStatisticsTest : public l3test::Layer3Test {
protected:
    // A server whose protocol statistics commands answer with `replies`
    // (a JSON object body: "command": REPLY or [REPLY, ...]).
    API::KestrixPort* serve(const std::string& replies, const std::string& more = "") {
        // Objects from the previous serve are released before the root and connection go, and the
        // journal mark is reset before the new server starts.
        handles_.clear();
        releaseRoot();
        connection_ = nullptr;
        mark_ = 0;
        start(R"({"replies": {)" + replies + "}" + (more.empty() ? "" : ", " + more) + "}");
        API::KestrixPort* p = port("02:00:00:00:00:01");
        // Marking after the port is fetched keeps port traffic out of every sentSinceMark
        // comparison.
        mark();
        return p;
    }
    static std::string Id(long long n) {
        // The INT64 here becomes the created object's remote id: Id(41) makes getRemoteId() print
        // "41", and later commands carry that id.
        return R"({"payload": {"INT64": [)" + std::to_string(n) + "]}, \"once\": true}";
    }
    template <class T>
    T* make(API::KestrixPort& p) {
        // Each object is wrapped in a ChildObject handle kept in handles_, so it lives until the
        // next serve or TearDown. Get returns the AbstractObject, which is cast back to T.
        handles_.emplace_back(
            new API::ChildObject<API::AbstractObject>(API::ChildObject<API::AbstractObject>::Create(new T(p))));
        return static_cast<T*>(handles_.back()->Get());
    }
    void TearDown() override {
        // Handles are cleared before the base teardown, in the same order as serve.
        handles_.clear();
        Layer3Test::TearDown();
    }
    std::string errorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const std::exception& e) {
            // The result is the exception's class name and what(), or "" when the call returns
            // normally.
            return API::Detail::ExceptionTypeName(e) + ": " + e.what();
        }
        return "";
    }
    std::vector<std::unique_ptr<API::ChildObject<API::AbstractObject>>> handles_;
};

// ---- Construction and the single refresh -------------------------------------

TEST_F(MulticastStatisticsTest, ConstructionCreatesThenCachesTheFirstSnapshot) {
    // 3000000000 does not fit in 32 bits, so the Tx check shows counter values are carried as
    // 64-bit.
    API::KestrixPort* p = serve(std::string("\"") + kCreate + "\": " + Id(41) + ", \"" + kSnapshot +
                                "\": " + Once(Record(1700000000123456789, "100, 200, 999", "5, 3000000000, 1")));
    StatsProtocol* stats = make<StatsProtocol>(*p);
    // Construction sends create with the port's id, then the first snapshot with the new id 41, in
    // that order.
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{kCreate, {p->getRemoteId().toString()}}, {kSnapshot, {"41"}}}));
    EXPECT_EQ(stats->getRemoteId().toString(), "41");
    EXPECT_EQ(stats->RefreshTimestampGet(), 1700000000123456789);
    EXPECT_EQ(stats->RxGet(), 5);
    EXPECT_EQ(stats->TxGet(), 3000000000);
    EXPECT_EQ(stats->Counters(), (std::map<std::int32_t, long long>{{100, 5}, {200, 3000000000}, {999, 1}}));
    // The snapshot has no entry for RxQueries' code, so its getter throws instead of returning
    // zero.
    EXPECT_EQ(errorOf([&] { stats->RxQueriesGet(); }), "std::runtime_error: Key not found in stats: 101");
    EXPECT_EQ(stats->PortGet(), p);
    EXPECT_EQ(stats->ParentGet(), p);
    // Reading sends nothing.
    EXPECT_EQ(sentSinceMark(), std::vector<Sent>{});
}

TEST_F(MulticastStatisticsTest, DescriptionRefreshesAndShowsAMissingCounterAsCaught) {
    // The first reply is used by construction and the second by DescriptionGet. The second lacks
    // code 100 and has a negative stamp, which is printed unchanged.
    API::KestrixPort* p = serve(std::string("\"") + kCreate + "\": " + Id(7) + ", \"" + kSnapshot + "\": [" +
                                Once(Record(10, "100, 200", "1, 2")) + ", " + Once(Record(-20, "200", "-3")) + "]");
    StatsProtocol* stats = make<StatsProtocol>(*p);
    mark();
    EXPECT_EQ(stats->DescriptionGet(),
              "StatsProtocol: {\n  Refresh timestamp: -20\n"
              "  Rx: (Caught exception: Key not found in stats: 100)\n  Tx: -3\n}\n");
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{kSnapshot, {"7"}}}));
}

TEST_F(MulticastStatisticsTest, RefusedCreationOrFirstSnapshotLeavesNoObject) {
    // Create is refused: the constructor throws InvalidConfig, and the port's metadata children
    // are unchanged, so no object was attached.
    API::KestrixPort* p = serve(std::string("\"") + kCreate + R"(": {"error": "InvalidConfig", "message": "no"})");
    const std::vector<API::MetaData*> children = p->GetMetaDataChildren();
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { make<StatsProtocol>(*p); }), "Invalid config: no");
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{kCreate, {p->getRemoteId().toString()}}}));
    EXPECT_EQ(p->GetMetaDataChildren(), children);

    // Here create succeeds with id 9 but the first snapshot is refused, and construction still
    // fails.
    p = serve(std::string("\"") + kCreate + "\": " + Id(9) + ", \"" + kSnapshot +
              R"(": {"error": "InvalidConfig", "message": "late"})");
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { make<StatsProtocol>(*p); }), "Invalid config: late");
    // The server object made by the create command is not destroyed.
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{kCreate, {p->getRemoteId().toString()}}, {kSnapshot, {"9"}}}));
}

// Each row: the second snapshot's payload, and what the cache holds after
// refreshing with it (or the error, the cache keeping the first snapshot).
TEST_F(MulticastStatisticsTest, SnapshotRecordsDecodeLenientlyWhereAPartIsMissingAndStrictlyElsewhere) {
    struct Row {
        std::string name;
        std::string payload;
        std::string error;
        long long stamp;
        std::map<std::int32_t, long long> counters;
    };
    // The first snapshot, which every failing row expects to remain along with its stamp 5.
    const std::map<std::int32_t, long long> first = {{100, 1}, {101, 2}, {200, 3}};
    const std::string mismatch =
        "std::runtime_error: Deserialization failed for std::map: number of keys != "
        "number of values.";
    // Lenient rows: a missing stamp value decodes as 0, a missing or one-list counter map decodes
    // as empty, and the new map replaces the old one whole. Strict rows: count mismatches and
    // wrong element kinds throw and change nothing.
    const std::vector<Row> rows = {
        {"a counter the first snapshot had is gone", Record(6, "200", "9"), "", 6, {{200, 9}}},
        {"a repeated id keeps its later value", Record(6, "100, 100", "4, 8"), "", 6, {{100, 8}}},
        {"an unknown code is kept", Record(6, "7", "70"), "", 6, {{7, 70}}},
        {"only the time stamp", R"({"LIST": [{"INT64": [6]}]})", "", 6, {}},
        {"no elements", R"({"LIST": []})", "", 0, {}},
        {"a time stamp without a value",
         R"({"LIST": [{"INT64": []}, {"LIST": [{"INT32": [100]}, {"INT64": [5]}]}]})",
         "",
         0,
         {{100, 5}}},
        {"a counter map of one list", R"({"LIST": [{"INT64": [6]}, {"LIST": [{"INT32": [100]}]}]})", "", 6, {}},
        {"a counter map without lists", R"({"LIST": [{"INT64": [6]}, {"LIST": []}]})", "", 6, {}},
        {"more ids than values", Record(6, "100, 200", "5"), mismatch, 5, first},
        {"more values than ids", Record(6, "100", "5, 6"), mismatch, 5, first},
        {"ids of the wrong kind", R"({"LIST": [{"INT64": [6]}, {"LIST": [{"INT64": [100]}, {"INT64": [5]}]}]})",
         "std::bad_cast: std::bad_cast", 5, first},
        {"a time stamp of the wrong kind",
         R"({"LIST": [{"INT32": [6]}, {"LIST": [{"INT32": [100]}, {"INT64": [5]}]}]})", "std::bad_cast: std::bad_cast",
         5, first},
        // The counters decode first: their error wins over the time stamp's.
        {"both wrong", R"({"LIST": [{"INT32": [6]}, {"LIST": [{"INT32": [100]}, {"INT64": []}]}]})", mismatch, 5,
         first},
        {"not a list", R"({"INT64": [6]})", "std::bad_cast: std::bad_cast", 5, first},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh server per row: the first once-reply serves construction and the row's payload
        // serves the Refresh.
        API::KestrixPort* p = serve(std::string("\"") + kCreate + "\": " + Id(3) + ", \"" + kSnapshot + "\": [" +
                                    Once(Record(5, "100, 101, 200", "1, 2, 3")) + ", " + Once(row.payload) + "]");
        StatsProtocol* stats = make<StatsProtocol>(*p);
        EXPECT_EQ(errorOf([&] { stats->Refresh(); }), row.error);
        EXPECT_EQ(stats->RefreshTimestampGet(), row.stamp);
        EXPECT_EQ(stats->Counters(), row.counters);
        // Every row sends exactly one refresh after construction, whether decoding succeeded or
        // failed.
        EXPECT_EQ(
            sentSinceMark(),
            (std::vector<Sent>{{kCreate, {p->getRemoteId().toString()}}, {kSnapshot, {"3"}}, {kSnapshot, {"3"}}}));
    }
}

TEST_F(MulticastStatisticsTest, ARefusedRefreshKeepsTheCache) {
    API::KestrixPort* p = serve(
        std::string("\"") + kCreate + "\": " + Id(3) + ", \"" + kSnapshot + "\": [" + Once(Record(5, "100", "1")) +
        R"(, {"error": "InvalidConfig", "message": "gone", "once": true}, {"code": 102, "once": true}])");
    StatsProtocol* stats = make<StatsProtocol>(*p);
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { stats->Refresh(); }), "Invalid config: gone");
    EXPECT_EQ(errorOf([&] { stats->Refresh(); }), "API::TechnicalError: Technical error: BadResultCode (102)");
    EXPECT_EQ(stats->RefreshTimestampGet(), 5);
    EXPECT_EQ(stats->Counters(), (std::map<std::int32_t, long long>{{100, 1}}));
}

// ---- The batched refresh -------------------------------------------------------

// Two objects of one class on one server: one "/Batch" request when the
// server lists it, else one request each, in order.
TEST_F(MulticastStatisticsTest, BatchedRefreshSendsOneRequestOrFallsBackOneByOne) {
    for (bool batched : {true, false}) {
        SCOPED_TRACE(batched);
        // Creates answer 11 and then 12 in the order of the make calls, and the first two snapshot
        // replies serve construction.
        std::string replies = std::string("\"") + kCreate + "\": [" + Id(11) + ", " + Id(12) + "], \"" + kSnapshot +
                              "\": [" + Once(Record(1, "100", "1")) + ", " + Once(Record(1, "100", "2"));
        if (batched) {
            // A batch reply is a LIST of records matched to the objects by position: a gets stamp
            // 2 and b gets stamp 3.
            replies += std::string("], \"") + kBatch +
                       "\": " + Once(R"({"LIST": [)" + Record(2, "100", "10") + ", " + Record(3, "200", "20") + "]}");
        } else {
            replies += ", " + Once(Record(2, "100", "10")) + ", " + Once(Record(3, "200", "20")) + "]";
        }
        API::KestrixPort* p =
            serve(replies, batched ? "" : std::string(R"("remove_commands": [")") + kBatch + "\"]");
        StatsProtocol* a = make<StatsProtocol>(*p);
        StatsProtocol* b = make<StatsProtocol>(*p);
        mark();
        API::Detail::ResultsRefresh({a, b});
        if (batched) {
            // The batch request carries the ids joined by a comma, in the order the objects were
            // passed.
            EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{kBatch, {"11,12"}}}));
        } else {
            EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{kSnapshot, {"11"}}, {kSnapshot, {"12"}}}));
        }
        EXPECT_EQ(a->RefreshTimestampGet(), 2);
        EXPECT_EQ(a->Counters(), (std::map<std::int32_t, long long>{{100, 10}}));
        EXPECT_EQ(b->RefreshTimestampGet(), 3);
        EXPECT_EQ(b->Counters(), (std::map<std::int32_t, long long>{{200, 20}}));
    }
}

// A reply with more records than objects updates them all, then fails; a
// reply that does not decode changes no object.
TEST_F(MulticastStatisticsTest, BatchRepliesOfTheWrongLengthOrShape) {
    // This snapshot reply has no "once", so it answers both constructions.
    const std::string create = std::string("\"") + kCreate + "\": [" + Id(11) + ", " + Id(12) + "], \"" + kSnapshot +
                               "\": " + R"({"payload": )" + Record(1, "100", "1") + "}, ";
    // The first batch reply holds three records for two objects. The second holds two, but its
    // second record has two ids and one value.
    API::KestrixPort* p =
        serve(create + "\"" + kBatch + "\": [" +
              Once(R"({"LIST": [)" + Record(2, "100", "2") + ", " + Record(3, "100", "3") + ", " +
                   Record(4, "100", "4") + "]}") +
              ", " + Once(R"({"LIST": [)" + Record(5, "100", "5") + ", " + Record(6, "100, 200", "6") + "]}") + "]");
    StatsProtocol* a = make<StatsProtocol>(*p);
    StatsProtocol* b = make<StatsProtocol>(*p);
    // With extra records, a and b are still updated from the first two before out_of_range reports
    // the count.
    EXPECT_EQ(errorOf([&] {
                  API::Detail::ResultsRefresh({a, b});
              }),
              "std::out_of_range: IGMP.ProtocolInfo.GetCumulativeSnapshot/Batch: reply holds 3 entries for 2 requests");
    EXPECT_EQ(a->RxGet(), 2);
    EXPECT_EQ(b->RxGet(), 3);
    // Record 5 for a is valid, yet a keeps stamp 2, so the whole reply is decoded before any
    // object is updated.
    EXPECT_EQ(errorOf([&] {
                  API::Detail::ResultsRefresh({a, b});
              }),
              "std::runtime_error: Deserialization failed for std::map: number of keys != number of values.");
    EXPECT_EQ(a->RefreshTimestampGet(), 2);
    EXPECT_EQ(a->RxGet(), 2);
    EXPECT_EQ(b->RxGet(), 3);
}

TEST_F(MulticastStatisticsTest, ABatchMustHoldObjectsOfOneClass) {
    API::KestrixPort* p =
        serve(std::string("\"") + kCreate + "\": " + Id(11) + ", \"" + kSnapshot + R"(": {"payload": )" +
              Record(1, "100", "1") + "}, \"IGMP.SessionInfo.CreateMemberInfo\": " + Id(12) +
              R"(, "IGMP.SessionInfo.GetCumulativeSnapshot": {"payload": )" + Record(1, "200", "1") + "}");
    StatsProtocol* a = make<StatsProtocol>(*p);
    StatsSession* b = make<StatsSession>(*p);
    // Objects of different classes in one batch throw std::bad_cast.
    EXPECT_EQ(errorOf([&] { StatsProtocol::RefreshObjects(p->getClient(), {a, b}); }), "std::bad_cast: std::bad_cast");
    EXPECT_EQ(StatsProtocol::BatchName(), kBatch);
}

// ---- Finalize -------------------------------------------------------------------

// Both families wait for the destroy reply; they differ in when the cache
// goes, which shows when the server refuses the destroy command.
TEST_F(MulticastStatisticsTest, FinalizeWaitsForDestroyAndDropsTheCacheInTheFamilysOrder) {
    // The protocol destroy is refused once and then accepted. The session destroy is always
    // refused.
    API::KestrixPort* p =
        serve(std::string("\"") + kCreate + "\": " + Id(11) + ", \"" + kSnapshot + R"(": {"payload": )" +
              Record(1, "100", "1") + "}, \"" + kDestroy +
              R"(": [{"error": "InvalidConfig", "message": "busy", "once": true}, {"once": true}], )" +
              R"("IGMP.SessionInfo.CreateMemberInfo": )" + Id(12) +
              R"(, "IGMP.SessionInfo.GetCumulativeSnapshot": {"payload": )" + Record(1, "200", "1") +
              R"(}, "IGMP.SessionInfo.Destroy": {"error": "InvalidConfig", "message": "busy"})");
    // These objects are made with plain new and no handle, so the test finalizes and deletes them
    // itself.
    auto* protocol = new StatsProtocol(*p);
    auto* session = new StatsSession(*p);
    mark();
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { protocol->Finalize(); }), "Invalid config: busy");
    EXPECT_EQ(protocol->RxGet(), 1);  // the cache stays
    // The second Finalize succeeds and returns true, and afterwards every getter throws
    // logic_error.
    EXPECT_TRUE(protocol->Finalize());
    EXPECT_EQ(errorOf([&] { protocol->RxGet(); }),
              "std::logic_error: (anonymous namespace)::StatsProtocol: used after Finalize");
    // With DiscardThenDestroy, the cache is gone even though the destroy was refused.
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { session->Finalize(); }), "Invalid config: busy");
    EXPECT_EQ(errorOf([&] { session->TxGet(); }),
              "std::logic_error: (anonymous namespace)::StatsSession: used after Finalize");
    // The refused protocol destroy is sent again with the same id on the second Finalize.
    EXPECT_EQ(sentSinceMark(),
              (std::vector<Sent>{{kDestroy, {"11"}}, {kDestroy, {"11"}}, {"IGMP.SessionInfo.Destroy", {"12"}}}));
    delete protocol;
    delete session;
}

// Releasing the handle logs a refused destroy and deletes the object.
TEST_F(MulticastStatisticsTest, ReleaseLogsARefusedDestroyAndDeletesTheObject) {
    API::KestrixPort* p =
        serve(std::string("\"") + kCreate + "\": " + Id(11) + ", \"" + kSnapshot + R"(": {"payload": )" +
              Record(1, "100", "1") + "}, \"" + kDestroy + R"(": {"error": "InvalidConfig", "message": "busy"})");
    const std::vector<API::MetaData*> children = p->GetMetaDataChildren();
    {
        API::ChildObject<StatsProtocol> handle = API::ChildObject<StatsProtocol>::Create(new StatsProtocol(*p));
        mark();
        omtest::LogCapture capture(Orvanta::Logging::WARNING);
        // Assigning an empty handle releases the old one, which runs finalize. The refused destroy
        // is caught and logged as one warning, not thrown.
        handle = API::ChildObject<StatsProtocol>();
        const auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].second,
                  "API::ChildObject<(anonymous namespace)::StatsProtocol>*: Caught "
                  "API::PrivateExceptions::InvalidConfig(Invalid config: busy) during finalize");
    }
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{kDestroy, {"11"}}}));
    // The port's children are back to their earlier list, so the object was removed despite the
    // refused destroy.
    EXPECT_EQ(p->GetMetaDataChildren(), children);
}

}  // namespace
