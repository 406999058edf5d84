// The IGMP protocol and session statistics against the simulated server:
// one object per owner until it is destroyed, the counters as the server's
// membership rules move them, every getter's "Key not found in stats" text,
// the descriptions, and the batched refresh with its fallback.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/igmp/IGMPMemberSessionInfo.h"
#include "api/igmp/IGMPProtocol.h"
#include "api/igmp/IGMPProtocolInfo.h"
#include "api/igmp/IGMPv1MemberSession.h"
#include "api/igmp/IGMPv2MemberSession.h"
#include "api/igmp/IGMPv3MemberSession.h"
#include "api/l3/IPv4Configuration.h"
#include "api/server/Kestrix.h"
#include "tests/api/l3/Layer3TestSupport.h"

namespace {

using API::IGMPMemberSessionInfo;
using API::IGMPProtocol;
using API::IGMPProtocolInfo;
using l3test::Sent;

class IGMPStatisticsTest : public l3test::Layer3Test {
protected:
    // Walks from the port with this MAC through its IPv4 layer-3 set to its IGMP protocol; two
    // different MACs give the protocols of two different ports.
    IGMPProtocol* protocol(const std::string& mac = "02:00:00:00:00:01") {
        return port(mac)->Layer3IPv4Set()->ProtocolIgmpGet();
    }
    // Returns the exception's type name, ": " and its what() text, or an empty string when the
    // call returns normally, so tests can assert success by comparing with "". Only std::exception
    // and types derived from it are caught.
    static std::string errorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return API::Detail::ExceptionTypeName(e) + ": " + e.what();
        }
        return "";
    }
    template <class T>
    static std::string id(const T& object) {
        return object.getRemoteId().toString();
    }
};

// Each family: Get makes one object and hands it out again; Destroy
// checks what it is given; a later Get makes a new server object.
TEST_F(IGMPStatisticsTest, OneStatisticsObjectPerOwnerUntilItIsDestroyed) {
    IGMPProtocol* p = protocol("02:00:00:00:00:01");
    IGMPProtocol* other = protocol("02:00:00:00:00:02");
    API::IGMPv2MemberSession* s = p->SessionV2Add("239.0.0.2");
    API::IGMPv2MemberSession* t = p->SessionV2Add("239.0.0.3");

    // The argument expression creates other's statistics object, but p has none yet, so p's own
    // child slot is empty and Destroy fails with "value not set" before it looks at what it was
    // given.
    EXPECT_EQ(errorOf([&] { p->ProtocolInfoDestroy(*other->ProtocolInfoGet()); }),
              "std::runtime_error: API::ChildObject<API::IGMPProtocolInfo>*: value not set.");
    // Same case for sessions: t gets statistics of its own, while s has none yet.
    EXPECT_EQ(errorOf([&] { s->SessionInfoDestroy(*t->SessionInfoGet()); }),
              "std::runtime_error: API::ChildObject<API::IGMPMemberSessionInfo>*: value not set.");
    // The mark comes after the two failed Destroys, so the commands that created other's and t's
    // statistics are left out of the list below.
    mark();
    IGMPProtocolInfo* info = p->ProtocolInfoGet();
    IGMPMemberSessionInfo* sessionInfo = s->SessionInfoGet();
    // A second Get hands back the same pointer, and the expected list below shows it sends nothing
    // more.
    EXPECT_EQ(p->ProtocolInfoGet(), info);
    EXPECT_EQ(s->SessionInfoGet(), sessionInfo);
    EXPECT_EQ(info->GetIGMPProtocol(), p);
    EXPECT_EQ(sessionInfo->GetIGMPMemberSession(), s);
    // Each first Get sends a create command naming its owner, then a cumulative snapshot naming
    // the new object, so the getters have values from the start.
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"IGMP.ProtocolInfo.Create", {id(*p)}},
                                                  {"IGMP.ProtocolInfo.GetCumulativeSnapshot", {id(*info)}},
                                                  {"IGMP.SessionInfo.CreateMemberInfo", {id(*s)}},
                                                  {"IGMP.SessionInfo.GetCumulativeSnapshot", {id(*sessionInfo)}}}));

    // Now that p holds its own object, a foreign one fails a different check and gets the "not
    // registered" message.
    EXPECT_EQ(errorOf([&] { p->ProtocolInfoDestroy(*other->ProtocolInfoGet()); }),
              "std::runtime_error: IGMPProtocol: IGMPProtocolInfo not registered.");
    EXPECT_EQ(errorOf([&] { s->SessionInfoDestroy(*t->SessionInfoGet()); }),
              "std::runtime_error: IGMPMemberSession: IGMPMemberSessionInfo not registered.");
    // Neither failed Destroy released p's object.
    EXPECT_EQ(p->ProtocolInfoGet(), info);
    // The ids are saved before Destroy so the expected commands can name them without reading info
    // or sessionInfo afterwards.
    const std::string oldInfo = id(*info), oldSessionInfo = id(*sessionInfo);
    mark();
    p->ProtocolInfoDestroy(*info);
    s->SessionInfoDestroy(*sessionInfo);
    IGMPProtocolInfo* again = p->ProtocolInfoGet();
    IGMPMemberSessionInfo* sessionAgain = s->SessionInfoGet();
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"IGMP.ProtocolInfo.Destroy", {oldInfo}},
                                                  {"IGMP.SessionInfo.Destroy", {oldSessionInfo}},
                                                  {"IGMP.ProtocolInfo.Create", {id(*p)}},
                                                  {"IGMP.ProtocolInfo.GetCumulativeSnapshot", {id(*again)}},
                                                  {"IGMP.SessionInfo.CreateMemberInfo", {id(*s)}},
                                                  {"IGMP.SessionInfo.GetCumulativeSnapshot", {id(*sessionAgain)}}}));
    // The object from the second Get carries a new server id rather than reusing the destroyed
    // one.
    EXPECT_NE(id(*again), oldInfo);
    EXPECT_NE(id(*sessionAgain), oldSessionInfo);
}

// A refused destroy command is logged; the object goes all the same and a
// later Get makes a new one.
TEST_F(IGMPStatisticsTest, ARefusedDestroyStillReleasesTheStatistics) {
    // The simulated server answers both destroy commands with an InvalidConfig error whose message
    // is "busy".
    start(R"({"replies": {"IGMP.ProtocolInfo.Destroy": {"error": "InvalidConfig", "message": "busy"},
                          "IGMP.SessionInfo.Destroy": {"error": "InvalidConfig", "message": "busy"}}})");
    IGMPProtocol* p = protocol();
    API::IGMPv2MemberSession* s = p->SessionV2Add("239.0.0.2");
    IGMPProtocolInfo* info = p->ProtocolInfoGet();
    IGMPMemberSessionInfo* sessionInfo = s->SessionInfoGet();
    const std::string infoId = id(*info), sessionInfoId = id(*sessionInfo);
    mark();
    // Only log lines at WARNING level are captured; the error reply is expected to show up there
    // rather than as an exception.
    omtest::LogCapture capture(Orvanta::Logging::WARNING);
    // Destroy returns normally even though the server refused.
    EXPECT_EQ(errorOf([&] { p->ProtocolInfoDestroy(*info); }), "");
    EXPECT_EQ(errorOf([&] { s->SessionInfoDestroy(*sessionInfo); }), "");
    std::vector<std::string> lines;
    for (const auto& line : capture.lines()) lines.push_back(line.second);
    // Each refusal is logged once, named after the child slot's type and marked "during finalize".
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "API::ChildObject<API::IGMPProtocolInfo>*: Caught API::PrivateExceptions::InvalidConfig("
                         "Invalid config: busy) during finalize",
                         "API::ChildObject<API::IGMPMemberSessionInfo>*: Caught "
                         "API::PrivateExceptions::InvalidConfig(Invalid config: busy) during finalize"}));
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"IGMP.ProtocolInfo.Destroy", {infoId}},
                                                  {"IGMP.SessionInfo.Destroy", {sessionInfoId}}}));
    // The protocol's children list only the session, and the session has none, so both statistics
    // objects are gone on the client side.
    EXPECT_EQ(p->GetMetaDataChildren(), std::vector<API::MetaData*>{s});
    EXPECT_EQ(s->GetMetaDataChildren(), std::vector<API::MetaData*>{});
    // The next Get creates a new object with a new id.
    EXPECT_NE(id(*p->ProtocolInfoGet()), infoId);
}

// The counters as the simulated server moves them: reports for joins and
// listens, a leave for a version-2 member; getters read the last refresh.
TEST_F(IGMPStatisticsTest, CountersFollowTheSessionsAfterARefresh) {
    IGMPProtocol* p = protocol();
    API::IGMPv1MemberSession* v1 = p->SessionV1Add("239.0.0.1");
    API::IGMPv2MemberSession* v2 = p->SessionV2Add("239.0.0.2");
    API::IGMPv3MemberSession* v3 = p->SessionV3Add("239.0.0.3");
    IGMPProtocolInfo* info = p->ProtocolInfoGet();
    IGMPMemberSessionInfo* info2 = v2->SessionInfoGet();
    // Expected sends: v1 one version-1 report; v2 two version-2 reports and one leave; v3 one
    // version-3 report. That gives Tx 5 and TxReports 4 (1 + 2 + 1), with the leave counted only
    // in Tx and TxVersion2Leaves.
    v1->Join();
    v2->Join();
    v2->Join();
    v2->Leave();
    v3->MulticastListen(API::MulticastSourceFilter::Exclude, {});
    // Nothing read yet: the getters keep the first snapshot.
    EXPECT_EQ(info->TxGet(), 0);
    EXPECT_EQ(info2->TxGet(), 0);
    const std::int64_t before = info->RefreshTimestampGet();
    mark();
    // Only v2 has a session statistics object, so the refresh sends two snapshot requests, the
    // session's before the protocol's. v1 and v3 send none.
    p->Refresh();
    EXPECT_EQ(sentSinceMark(), (std::vector<Sent>{{"IGMP.SessionInfo.GetCumulativeSnapshot", {id(*info2)}},
                                                  {"IGMP.ProtocolInfo.GetCumulativeSnapshot", {id(*info)}}}));
    // GE rather than GT, because the simulated clock may not advance between the two snapshots.
    EXPECT_GE(info->RefreshTimestampGet(), before);
    const std::vector<std::int64_t> protocolCounts = {info->RxGet(),
                                                      info->RxQueriesGet(),
                                                      info->RxReportsGet(),
                                                      info->RxVersion1QueriesGet(),
                                                      info->RxVersion1ReportsGet(),
                                                      info->RxVersion2QueriesGet(),
                                                      info->RxVersion2ReportsGet(),
                                                      info->RxVersion2LeavesGet(),
                                                      info->RxVersion3QueriesGet(),
                                                      info->RxVersion3ReportsGet(),
                                                      info->TxGet(),
                                                      info->TxReportsGet(),
                                                      info->TxVersion1ReportsGet(),
                                                      info->TxVersion2ReportsGet(),
                                                      info->TxVersion2LeavesGet(),
                                                      info->TxVersion3ReportsGet()};
    // Every Rx counter stays 0 because no query was received.
    EXPECT_EQ(protocolCounts, (std::vector<std::int64_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 4, 1, 2, 1, 1}));
    const std::vector<std::int64_t> sessionCounts = {info2->RxGet(),
                                                     info2->RxQueriesGet(),
                                                     info2->RxVersion1ReportsGet(),
                                                     info2->RxVersion2ReportsGet(),
                                                     info2->TxGet(),
                                                     info2->TxVersion1ReportsGet(),
                                                     info2->TxVersion2ReportsGet(),
                                                     info2->TxVersion2LeavesGet(),
                                                     info2->TxVersion3ReportsGet()};
    // v2 alone: two reports plus one leave gives Tx 3.
    EXPECT_EQ(sessionCounts, (std::vector<std::int64_t>{0, 0, 0, 0, 3, 0, 2, 1, 0}));
    const std::string description = info2->DescriptionGet();
    // The description lists fields in alphabetical order, so TxVersion2Leaves comes before
    // TxVersion2Reports, unlike the getter order above.
    EXPECT_EQ(description,
              "IGMPMemberSessionInfo: {\n  Refresh timestamp: " + std::to_string(info2->RefreshTimestampGet()) +
                  "\n  Rx: 0\n  RxQueries: 0\n  RxVersion1Reports: 0\n  RxVersion2Reports: 0\n  Tx: 3\n"
                  "  TxVersion1Reports: 0\n  TxVersion2Leaves: 1\n  TxVersion2Reports: 2\n  TxVersion3Reports: 0\n}\n");
}

// A snapshot carrying only codes 100 and 200 (and one no getter knows):
// every other getter names its own code, and the descriptions show it.
TEST_F(IGMPStatisticsTest, EveryGetterNamesItsCodeWhenTheSnapshotLacksIt) {
    // A timestamp of 77 followed by matching lists of codes and values; code 999 is never asked
    // for, and 3000000000 is larger than a 32-bit integer can hold.
    const std::string partial =
        R"({"payload": {"LIST": [{"INT64": [77]}, {"LIST": [{"INT32": [100, 200, 999]}, {"INT64": [3000000000, 4, 5]}]}]}})";
    // Both families get the same reply, including the first snapshot that each Get requests.
    start(R"({"replies": {"IGMP.ProtocolInfo.GetCumulativeSnapshot": )" + partial +
          R"(, "IGMP.SessionInfo.GetCumulativeSnapshot": )" + partial + "}}");
    IGMPProtocol* p = protocol();
    IGMPProtocolInfo* info = p->ProtocolInfoGet();
    IGMPMemberSessionInfo* sessionInfo = p->SessionV2Add("239.0.0.2")->SessionInfoGet();
    struct Row {
        std::function<std::int64_t()> get;
        int code;  // 0: present
    };
    // Protocol codes run 101 to 109 for the Rx getters and 201 to 205 for the Tx getters, in
    // getter order; Rx and Tx are the two present codes.
    const std::vector<Row> protocolRows = {
        {[&] { return info->RxGet(); }, 0},
        {[&] { return info->RxQueriesGet(); }, 101},
        {[&] { return info->RxReportsGet(); }, 102},
        {[&] { return info->RxVersion1QueriesGet(); }, 103},
        {[&] { return info->RxVersion1ReportsGet(); }, 104},
        {[&] { return info->RxVersion2QueriesGet(); }, 105},
        {[&] { return info->RxVersion2ReportsGet(); }, 106},
        {[&] { return info->RxVersion2LeavesGet(); }, 107},
        {[&] { return info->RxVersion3QueriesGet(); }, 108},
        {[&] { return info->RxVersion3ReportsGet(); }, 109},
        {[&] { return info->TxGet(); }, 0},
        {[&] { return info->TxReportsGet(); }, 201},
        {[&] { return info->TxVersion1ReportsGet(); }, 202},
        {[&] { return info->TxVersion2ReportsGet(); }, 203},
        {[&] { return info->TxVersion2LeavesGet(); }, 204},
        {[&] { return info->TxVersion3ReportsGet(); }, 205},
    };
    // Session codes are numbered on their own list, so a counter named like a protocol one can
    // have another code, for example RxVersion1Reports is 104 for the protocol and 102 for the
    // session.
    const std::vector<Row> sessionRows = {
        {[&] { return sessionInfo->RxGet(); }, 0},
        {[&] { return sessionInfo->RxQueriesGet(); }, 101},
        {[&] { return sessionInfo->RxVersion1ReportsGet(); }, 102},
        {[&] { return sessionInfo->RxVersion2ReportsGet(); }, 103},
        {[&] { return sessionInfo->TxGet(); }, 0},
        {[&] { return sessionInfo->TxVersion1ReportsGet(); }, 201},
        {[&] { return sessionInfo->TxVersion2ReportsGet(); }, 202},
        {[&] { return sessionInfo->TxVersion2LeavesGet(); }, 203},
        {[&] { return sessionInfo->TxVersion3ReportsGet(); }, 204},
    };
    // Outcomes are gathered into vectors so that one mismatch shows the whole table at once, not
    // only the first failing getter.
    for (const auto* rows : {&protocolRows, &sessionRows}) {
        std::vector<std::string> got, expected;
        for (const Row& row : *rows) {
            // The returned value is thrown away; only whether the getter throws, and what it says,
            // is compared.
            got.push_back(errorOf([&] { row.get(); }));
            expected.push_back(row.code ? "std::runtime_error: Key not found in stats: " + std::to_string(row.code)
                                        : "");
        }
        EXPECT_EQ(got, expected);
    }
    // The full 64-bit value arrives intact.
    EXPECT_EQ(info->RxGet(), 3000000000);
    EXPECT_EQ(sessionInfo->TxGet(), 4);
    // The refresh timestamp is read from the first element of the payload.
    EXPECT_EQ(info->RefreshTimestampGet(), 77);
    // In descriptions a missing counter becomes this text in parentheses in place of its value, so
    // DescriptionGet itself does not throw.
    const auto caught = [](int code) {
        return "(Caught exception: Key not found in stats: " + std::to_string(code) + ")";
    };
    // Alphabetical order again: RxVersion2Leaves (107) is listed before RxVersion2Queries (105),
    // and Tx shows the value 4 from the shared payload.
    EXPECT_EQ(info->DescriptionGet(),
              "IGMPProtocolInfo: {\n  Refresh timestamp: 77\n  Rx: 3000000000\n  RxQueries: " + caught(101) +
                  "\n  RxReports: " + caught(102) + "\n  RxVersion1Queries: " + caught(103) +
                  "\n  RxVersion1Reports: " + caught(104) + "\n  RxVersion2Leaves: " + caught(107) +
                  "\n  RxVersion2Queries: " + caught(105) + "\n  RxVersion2Reports: " + caught(106) +
                  "\n  RxVersion3Queries: " + caught(108) + "\n  RxVersion3Reports: " + caught(109) +
                  "\n  Tx: 4\n  TxReports: " + caught(201) + "\n  TxVersion1Reports: " + caught(202) +
                  "\n  TxVersion2Leaves: " + caught(204) + "\n  TxVersion2Reports: " + caught(203) +
                  "\n  TxVersion3Reports: " + caught(205) + "\n}\n");
}

// Two session statistics and a protocol statistics object of one server:
// one "/Batch" request per family when the server lists them, else one
// request per object in order.
TEST_F(IGMPStatisticsTest, BatchedRefreshAndItsFallback) {
    // The first pass uses the server's default command set. The second removes both "/Batch"
    // commands so the refresh has to fall back.
    for (bool batched : {true, false}) {
        SCOPED_TRACE(batched);
        start(batched ? "{}" : R"({"remove_commands": ["IGMP.SessionInfo.GetCumulativeSnapshot/Batch",
                                                "IGMP.ProtocolInfo.GetCumulativeSnapshot/Batch"]})");
        // Reset on each pass, together with the new start, so the pass does not carry over the
        // previous pass's connection or mark.
        connection_ = nullptr;
        mark_ = 0;
        IGMPProtocol* p = protocol();
        API::IGMPv1MemberSession* a = p->SessionV1Add("239.0.0.1");
        API::IGMPv2MemberSession* b = p->SessionV2Add("239.0.0.2");
        // bInfo is created before aInfo, and the list passed to the refresh keeps that order.
        IGMPMemberSessionInfo* bInfo = b->SessionInfoGet();
        IGMPMemberSessionInfo* aInfo = a->SessionInfoGet();
        IGMPProtocolInfo* info = p->ProtocolInfoGet();
        a->Join();
        mark();
        // The protocol statistics object sits between the two session objects in this list, but
        // both expected command lists group requests by family, sessions first.
        root().ResultsRefresh({bInfo, info, aInfo});
        const std::vector<Sent> sent = sentSinceMark();
        if (batched) {
            // In a batch, one request carries the session ids joined by a comma in list order, b
            // then a.
            EXPECT_EQ(sent, (std::vector<Sent>{
                                {"IGMP.SessionInfo.GetCumulativeSnapshot/Batch", {id(*bInfo) + "," + id(*aInfo)}},
                                {"IGMP.ProtocolInfo.GetCumulativeSnapshot/Batch", {id(*info)}}}));
        } else {
            // In the fallback, each object gets its own request, still grouped by family.
            EXPECT_EQ(sent, (std::vector<Sent>{{"IGMP.SessionInfo.GetCumulativeSnapshot", {id(*bInfo)}},
                                               {"IGMP.SessionInfo.GetCumulativeSnapshot", {id(*aInfo)}},
                                               {"IGMP.ProtocolInfo.GetCumulativeSnapshot", {id(*info)}}}));
        }
        // Only a joined, once with a version-1 report, so in both modes the values show that the
        // replies reached the right objects.
        EXPECT_EQ(aInfo->TxVersion1ReportsGet(), 1);
        EXPECT_EQ(bInfo->TxVersion1ReportsGet(), 0);
        EXPECT_EQ(info->TxReportsGet(), 1);
        // Released at the end of each pass so the next start begins with a fresh root.
        releaseRoot();
    }
}

}  // namespace
