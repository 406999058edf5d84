// IGMP end to end against the simulated server: the protocol object with
// its sessions of each version and their commands, the source-filter cache
// of version 3, the schedules of each version (made by their constructors,
// owned by the caller, in schedule groups), the protocol and session
// statistics with their single and batched refresh, and the order in which
// finalising the protocol sends its commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/core/Proxy.h"
#include "api/igmp/IGMPIPMulticastListen.h"
#include "api/igmp/IGMPJoin.h"
#include "api/igmp/IGMPLeave.h"
#include "api/igmp/IGMPMemberSessionInfo.h"
#include "api/igmp/IGMPProtocol.h"
#include "api/igmp/IGMPProtocolInfo.h"
#include "api/igmp/IGMPv1MemberSession.h"
#include "api/igmp/IGMPv2MemberSession.h"
#include "api/igmp/IGMPv3MemberSession.h"
#include "api/l3/IPv4Configuration.h"
#include "api/results/RefreshableResult.h"
#include "api/schedule/ScheduleGroup.h"
#include "api/server/Kestrix.h"
#include "tests/api/l3/Layer3TestSupport.h"

namespace {

using API::IGMPIPMulticastListen;
using API::IGMPJoin;
using API::IGMPLeave;
using API::IGMPMemberSession;
using API::IGMPProtocol;
using API::IGMPv1MemberSession;
using API::IGMPv2MemberSession;
using API::IGMPv3MemberSession;
using API::MulticastSourceFilter;
using l3test::Json;
namespace PE = API::PrivateExceptions;

// One request: its command and one text per argument; the values of one
// node joined by ",", a LIST written as "[...]".
using Call = std::pair<std::string, std::vector<std::string>>;

// NodeText turns one argument node into text. A LIST node becomes "[" plus its children, each
// rendered by this same function, joined by "," and closed with "]". Any other node joins its
// INT64, INT32 and STRING values with ",". A node holding only the INT32 value 3 yields "3", and a
// node with none of these keys yields "".
std::string NodeText(const Json& node) {
    if (node.has("LIST")) {
        std::string text = "[";
        bool first = true;
        for (const Json& child : node["LIST"].asArray()) {
            if (!first) text += ",";
            first = false;
            text += NodeText(child);
        }
        return text + "]";
    }
    std::string text;
    bool first = true;
    // The kinds are read in this fixed order, so a node holding both INT64 and INT32 values lists
    // its INT64 ones first, whatever order they were written in.
    for (const char* kind : {"INT64", "INT32", "STRING"}) {
        if (!node.has(kind)) continue;
        for (const Json& v : node[kind].asArray()) {
            if (!first) text += ",";
            first = false;
            // String values are taken as they are. Every other value is read as an integer and
            // printed in decimal.
            text += v.type() == Json::Type::String ? v.asString() : std::to_string(v.asInt());
        }
    }
    return text;
}

// Id gives the text of an object's remote id, the same text in which objects appear as request
// arguments in a Call.
template <class T>
std::string Id(const T& object) {
    return object.getRemoteId().toString();
}

class IGMPTest : public l3test::Layer3Test {
protected:
    // Tests that pass no MAC all work on the IGMP protocol of the IPv4 layer 3 on the same port.
    IGMPProtocol* protocol(const std::string& mac = "02:00:00:00:00:01") {
        return port(mac)->Layer3IPv4Set()->ProtocolIgmpGet();
    }
    // The requests since the last call, as calls.
    std::vector<Call> calls() {
        // Only journal entries from mark_ on are converted. mark_ is then moved to the journal's
        // end, so two successive calls() never report the same request twice.
        const std::vector<Json> journal = server().journal();
        std::vector<Call> out;
        for (std::size_t i = mark_; i < journal.size(); ++i) {
            Call call{journal[i]["command"].asString(), {}};
            // Each node of the request's argument LIST becomes one text. A session creation
            // therefore reads as {protocol id, version, group}.
            for (const Json& node : journal[i]["args"]["LIST"].asArray()) call.second.push_back(NodeText(node));
            out.push_back(call);
        }
        mark_ = journal.size();
        return out;
    }
    // The class and message of what `call` throws ("" when nothing).
    static std::string errorOf(const std::function<void()>& call) {
        // API exceptions are caught first so their getMessage text is used, and other standard
        // exceptions give what(). An exception of neither kind escapes errorOf and fails the test.
        try {
            call();
        } catch (const API::Exception& e) {
            return API::Detail::ExceptionTypeName(e) + ": " + e.getMessage();
        } catch (const std::exception& e) {
            return API::Detail::ExceptionTypeName(e) + ": " + e.what();
        }
        return "";
    }
};

// ---- The protocol object and its sessions ------------------------------------

TEST_F(IGMPTest, SessionsOfEachVersionAreCreatedInOrderWithoutClientSideChecks) {
    IGMPProtocol* p = protocol();
    const std::string me = Id(*p);
    mark();
    // A fresh protocol has no sessions.
    EXPECT_EQ(p->SessionGet(), std::vector<IGMPMemberSession*>{});
    IGMPv1MemberSession* s1 = p->SessionV1Add("235.0.0.1");
    IGMPv3MemberSession* s3 = p->SessionV3Add("235.0.0.1");
    IGMPv2MemberSession* s2 = p->SessionV2Add("239.000.01.2");
    // The same group and version as s2 are created a second time. The client sends the request
    // again instead of refusing it, and keeps both sessions.
    IGMPv2MemberSession* twin = p->SessionV2Add("239.0.1.2");
    EXPECT_EQ(calls(), (std::vector<Call>{{"IGMP.CreateSession", {me, "1", "235.0.0.1"}},
                                          {"IGMP.CreateSession", {me, "3", "235.0.0.1"}},
                                          {"IGMP.CreateSession", {me, "2", "239.0.1.2"}},
                                          {"IGMP.CreateSession", {me, "2", "239.0.1.2"}}}));
    // Sessions are listed in creation order, not grouped by version or by group address.
    EXPECT_EQ(p->SessionGet(), (std::vector<IGMPMemberSession*>{s1, s3, s2, twin}));
    const std::vector<API::IGMPVersion> versions = {s1->VersionGet(), s2->VersionGet(), s3->VersionGet()};
    EXPECT_EQ(versions, (std::vector<API::IGMPVersion>{API::IGMPVersion::IGMPv1, API::IGMPVersion::IGMPv2,
                                                       API::IGMPVersion::IGMPv3}));
    EXPECT_EQ(s2->MulticastAddressGet(), "239.0.1.2");
    EXPECT_EQ(s3->GetIGMPProtocol(), p);
    EXPECT_EQ(s1->ScheduleGet(), std::vector<API::Schedule*>{});

    // Texts that are no IPv4 address send nothing; the server refuses a
    // group that is no multicast group.
    for (const std::string text : {"host", "ff02::1", "239.0.0.256", ""}) {
        EXPECT_EQ(errorOf([&] { p->SessionV2Add(text); }), "Orvanta::IPv4Address::ParseError: IPv4Address.ParseError")
            << text;
    }
    EXPECT_EQ(calls(), std::vector<Call>{});
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { p->SessionV1Add("10.0.0.1"); }),
              "Invalid config: 10.0.0.1 is not a multicast group");
    EXPECT_EQ(calls(), (std::vector<Call>{{"IGMP.CreateSession", {me, "1", "10.0.0.1"}}}));
    EXPECT_EQ(p->SessionGet(), (std::vector<IGMPMemberSession*>{s1, s3, s2, twin}));

    // The description lists sessions in creation order. Only the version 3 session shows its
    // cached filter mode, include by default, and its source list, written "(empty)" when there
    // are no sources.
    EXPECT_EQ(p->DescriptionGet(),
              "IGMPProtocol: {\n"
              "  IGMPMemberSession: {\n    MulticastAddress: 235.0.0.1\n    Version: 1\n  }\n"
              "  IGMPMemberSession: {\n    MulticastAddress: 235.0.0.1\n    SourceFilterMode: include\n"
              "    SourceList: (empty)\n    Version: 3\n  }\n"
              "  IGMPMemberSession: {\n    MulticastAddress: 239.0.1.2\n    Version: 2\n  }\n"
              "  IGMPMemberSession: {\n    MulticastAddress: 239.0.1.2\n    Version: 2\n  }\n"
              "}\n");
}

TEST_F(IGMPTest, SessionDestroyKeepsTheOrderAndIgnoresSessionsOfAnotherProtocol) {
    IGMPProtocol* p = protocol("02:00:00:00:00:01");
    // Each MAC gives a separate port and therefore a separate protocol, so a session of `other` is
    // foreign to p.
    IGMPProtocol* other = protocol("02:00:00:00:00:02");
    IGMPv1MemberSession* a = p->SessionV1Add("239.0.0.1");
    IGMPv2MemberSession* b = p->SessionV2Add("239.0.0.2");
    IGMPv3MemberSession* c = p->SessionV3Add("239.0.0.3");
    IGMPv2MemberSession* foreign = other->SessionV2Add("239.0.0.2");
    const std::string bId = Id(*b);
    mark();
    // Destroying the middle session leaves a and c in their original order.
    p->SessionDestroy(*b);
    EXPECT_EQ(p->SessionGet(), (std::vector<IGMPMemberSession*>{a, c}));
    // A session of another protocol is ignored. Nothing is sent, and neither protocol's list
    // changes.
    p->SessionDestroy(*foreign);
    EXPECT_EQ(p->SessionGet(), (std::vector<IGMPMemberSession*>{a, c}));
    EXPECT_EQ(other->SessionGet(), (std::vector<IGMPMemberSession*>{foreign}));
    // Only b's destroy reached the server.
    EXPECT_EQ(calls(), (std::vector<Call>{{"IGMP.DestroySession", {bId}}}));
}

// Sessions first to last (each with its statistics first), then the
// protocol statistics, then the protocol; a refused command of one session
// stops nothing.
TEST_F(IGMPTest, FinalisingTheProtocolSendsItsCommandsInOrder) {
    // The first IGMP.DestroySession is answered with an InvalidConfig error named "busy" once;
    // every later one succeeds, so only the first session's destroy is refused.
    start(R"({"replies": {"IGMP.DestroySession": {"error": "InvalidConfig", "message": "busy", "once": true}}})");
    API::KestrixPort* owner = port("02:00:00:00:00:01");
    IGMPProtocol* p = owner->Layer3IPv4Set()->ProtocolIgmpGet();
    IGMPv1MemberSession* a = p->SessionV1Add("239.0.0.1");
    API::IGMPMemberSessionInfo* aInfo = a->SessionInfoGet();
    IGMPv3MemberSession* b = p->SessionV3Add("239.0.0.2");
    API::IGMPProtocolInfo* info = p->ProtocolInfoGet();
    const std::vector<std::string> ids = {Id(*aInfo), Id(*a), Id(*b), Id(*info), Id(*p)};
    mark();
    omtest::LogCapture capture(Orvanta::Logging::WARNING);
    // Destroying the owning port finalises the protocol together with its sessions and statistics.
    connection_->PortDestroy(*owner);
    port("02:00:00:00:00:09");  // a waited request: the ones before it have arrived
    std::vector<Call> igmp;
    for (const Call& call : calls()) {
        // Only commands starting with "IGMP." are kept, because destroying the port also sends
        // commands for its other layers.
        if (call.first.compare(0, 5, "IGMP.") == 0) igmp.push_back(call);
    }
    // aInfo is destroyed before its session a, and b follows even though a's destroy was refused.
    // The protocol statistics come next, and the protocol itself is destroyed last.
    EXPECT_EQ(igmp, (std::vector<Call>{{"IGMP.SessionInfo.Destroy", {ids[0]}},
                                       {"IGMP.DestroySession", {ids[1]}},
                                       {"IGMP.DestroySession", {ids[2]}},
                                       {"IGMP.ProtocolInfo.Destroy", {ids[3]}},
                                       {"IGMP.Destroy", {ids[4]}}}));
    std::vector<std::string> lines;
    for (const auto& line : capture.lines()) lines.push_back(line.second);
    // The refused destroy shows up as exactly one warning naming the child type and the server's
    // message, and finalisation carried on.
    EXPECT_EQ(lines, (std::vector<std::string>{"API::ChildObject<API::IGMPMemberSession>*: Caught "
                                               "API::PrivateExceptions::InvalidConfig(Invalid config: busy) "
                                               "during finalize"}));
}

// A stored version code outside 1..3 has no API value.
TEST_F(IGMPTest, AnUnknownStoredVersionIsRefused) {
    // The session is built directly with the stored version code 7, which VersionGet cannot map.
    // createSchedule only returns nullptr because it is never exercised here.
    class StrangeSession : public IGMPMemberSession {
    public:
        StrangeSession(IGMPProtocol& p, const Orvanta::RPC::RemoteId& id)
            : IGMPMemberSession(p, id, static_cast<Orvanta::Communication::IGMP::Version>(7),
                                Orvanta::IPv4Address::FromString("239.0.0.7")) {}
        API::Schedule* createSchedule(const std::type_info&) override { return nullptr; }
    };
    IGMPProtocol* p = protocol();
    // The protocol's own remote id is reused as the session's id.
    StrangeSession strange(*p, p->getRemoteId());
    // The error names the enum type and the raw code 7.
    EXPECT_EQ(errorOf([&] { strange.VersionGet(); }),
              "API::InvalidEnumException<Orvanta::Communication::IGMP::Version>: "
              "localhost\tInvalidEnumException\tOrvanta::Communication::IGMP::Version: 7");
}

// ---- Joining, leaving and listening -----------------------------------------------

TEST_F(IGMPTest, JoinAndLeaveSendTheirCommandEveryTime) {
    IGMPProtocol* p = protocol();
    IGMPv1MemberSession* v1 = p->SessionV1Add("239.0.0.1");
    IGMPv2MemberSession* v2 = p->SessionV2Add("239.0.0.2");
    mark();
    // Leave is sent even before any Join, and a repeated Join is sent again. The client keeps no
    // joined state of its own.
    v2->Leave();
    v2->Join();
    v2->Join();
    v1->Join();
    v1->Leave();
    EXPECT_EQ(calls(), (std::vector<Call>{{"IGMP.Leave", {Id(*v2)}},
                                          {"IGMP.Join", {Id(*v2)}},
                                          {"IGMP.Join", {Id(*v2)}},
                                          {"IGMP.Join", {Id(*v1)}},
                                          {"IGMP.Leave", {Id(*v1)}}}));
}

// The filter is checked first, then each source; only an accepted listen
// changes the cache, which keeps the texts as given.
TEST_F(IGMPTest, MulticastListenCachesOnlyWhatTheServerAccepted) {
    // The replies are used in order: the first two listens that reach the server are accepted with
    // code 100, and the third is refused. Rows that fail before sending use up no reply, so the
    // refusal lands on the fifth row, which is only the third listen actually sent.
    start(R"({"replies": {"IGMP.IPMulticastListen": [{"code": 100, "once": true},
                                                     {"code": 100, "once": true},
                                                     {"error": "InvalidConfig", "message": "no", "once": true}]}})");
    IGMPv3MemberSession* s = protocol()->SessionV3Add("239.0.0.3");
    const std::string me = Id(*s);
    // A new version 3 session caches Include with no sources.
    EXPECT_EQ(s->SourceFilterModeGet(), MulticastSourceFilter::Include);
    EXPECT_EQ(s->SourceListGet(), std::vector<std::string>{});
    // filter is a raw int cast to MulticastSourceFilter, so values outside the enum can be tried.
    // sent is what must reach the server, while cachedFilter and cachedSources are what the
    // session reports afterwards.
    struct Row {
        std::string name;
        int filter;
        std::vector<std::string> sources;
        std::string error;
        std::vector<Call> sent;
        MulticastSourceFilter cachedFilter;
        std::vector<std::string> cachedSources;
    };
    const std::vector<std::string> written = {"10.0.0.1", "010.000.000.002", "10.0.0.1"};
    // Rows run in order on one session, and each row sees the cache the previous one left. Row 1
    // caches Exclude with nothing, and row 2 caches Include with the written texts. Rows 3 to 5
    // fail and leave that cache untouched. In row 3 the bad filter 2 is reported instead of the
    // bad source "host", so the filter is checked first.
    const std::vector<Row> rows = {
        {"exclude nothing",
         0,
         {},
         "",
         {{"IGMP.IPMulticastListen", {me, "0", "[]"}}},
         MulticastSourceFilter::Exclude,
         {}},
        {"include a list",
         1,
         written,
         "",
         {{"IGMP.IPMulticastListen", {me, "1", "[10.0.0.1,10.0.0.2,10.0.0.1]"}}},
         MulticastSourceFilter::Include,
         written},
        {"a filter without a code, before the sources",
         2,
         {"host"},
         "API::PrivateExceptions::ParseEnumException: Failed to parse enum string: 2",
         {},
         MulticastSourceFilter::Include,
         written},
        {"a bad second source",
         0,
         {"10.0.0.3", "host"},
         "Orvanta::IPv4Address::ParseError: IPv4Address.ParseError",
         {},
         MulticastSourceFilter::Include,
         written},
        {"refused by the server",
         0,
         {"10.0.0.4"},
         "API::PrivateExceptions::InvalidConfig: Invalid config: no",
         {{"IGMP.IPMulticastListen", {me, "0", "[10.0.0.4]"}}},
         MulticastSourceFilter::Include,
         written},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        mark();
        // errorOf returns "" on success, so a row whose error is empty must not throw.
        EXPECT_EQ(errorOf([&] { s->MulticastListen(static_cast<MulticastSourceFilter>(row.filter), row.sources); }),
                  row.error);
        EXPECT_EQ(calls(), row.sent);
        EXPECT_EQ(s->SourceFilterModeGet(), row.cachedFilter);
        EXPECT_EQ(s->SourceListGet(), row.cachedSources);
    }
    EXPECT_EQ(s->DescriptionGet(),
              "IGMPMemberSession: {\n  MulticastAddress: 239.0.0.3\n  SourceFilterMode: include\n"
              "  SourceList: 10.0.0.1, 010.000.000.002, 10.0.0.1\n  Version: 3\n}\n");
}

// ---- Schedules ---------------------------------------------------------------------

TEST_F(IGMPTest, SessionsMakeOnlyTheirOwnScheduleKinds) {
    IGMPProtocol* p = protocol();
    IGMPv1MemberSession* v1 = p->SessionV1Add("239.0.0.1");
    IGMPv2MemberSession* v2 = p->SessionV2Add("239.0.0.2");
    IGMPv3MemberSession* v3 = p->SessionV3Add("239.0.0.3");
    // The session is held as a SchedulableObject so createSchedule is called through that base.
    // made is the object name that starts the schedule's description, or else the expected error
    // text.
    struct Row {
        API::SchedulableObject* session;
        const std::type_info& type;
        std::string made;  // the schedule's object name, or the error
    };
    // Version 1 and 2 sessions make join and leave schedules, and version 3 makes only listen
    // schedules. Asking for any other kind, or for the plain Schedule type, throws a
    // TechnicalError naming the session class and the requested type.
    const std::vector<Row> rows = {
        {v1, typeid(IGMPJoin), "IgmpJoin"},
        {v1, typeid(IGMPLeave), "IGMPLeave"},
        {v1, typeid(IGMPIPMulticastListen),
         "API::TechnicalError: Technical error: IGMPv1MemberSession::createSchedule did not implement: "
         "API::IGMPIPMulticastListen"},
        {v2, typeid(IGMPJoin), "IgmpJoin"},
        {v2, typeid(IGMPLeave), "IGMPLeave"},
        {v2, typeid(IGMPIPMulticastListen),
         "API::TechnicalError: Technical error: IGMPv2MemberSession::createSchedule did not implement: "
         "API::IGMPIPMulticastListen"},
        {v3, typeid(IGMPIPMulticastListen), "IpMulticastListen"},
        {v3, typeid(IGMPJoin),
         "API::TechnicalError: Technical error: IGMPv3MemberSession::createSchedule did not implement: API::IGMPJoin"},
        {v3, typeid(API::Schedule),
         "API::TechnicalError: Technical error: IGMPv3MemberSession::createSchedule did not implement: API::Schedule"},
    };
    for (const Row& row : rows) {
        std::unique_ptr<API::Schedule> made;
        // The caller owns the returned schedule, so it is held in a unique_ptr and deleted at the
        // end of each loop pass.
        const std::string error = errorOf([&] { made.reset(row.session->createSchedule(row.type)); });
        if (made) {
            const auto& schedule = *made;
            // typeid of a polymorphic reference gives the dynamic type, which checks that the
            // exact requested subclass was made.
            EXPECT_EQ(typeid(schedule), row.type);
            EXPECT_EQ(made->GetSchedulableObject(), row.session);
            EXPECT_EQ(made->DescriptionGet(), row.made + ": {\n}\n");
        } else {
            EXPECT_EQ(error, row.made);
        }
        // A schedule made this way never shows up in the session's ScheduleGet.
        EXPECT_EQ(row.session->ScheduleGet(), std::vector<API::Schedule*>{});
    }
}

TEST_F(IGMPTest, JoinAndLeaveSchedulesAreMadeForTheirSessionAndDeletedSilently) {
    IGMPProtocol* p = protocol();
    IGMPv1MemberSession* v1 = p->SessionV1Add("239.0.0.1");
    IGMPv2MemberSession* v2 = p->SessionV2Add("239.0.0.2");
    mark();
    // Each constructor sends its creation command with the session's id, in construction order.
    auto join1 = std::make_unique<IGMPJoin>(*v1);
    auto join2 = std::make_unique<IGMPJoin>(*v2);
    auto leave2 = std::make_unique<IGMPLeave>(*v2);
    EXPECT_EQ(calls(), (std::vector<Call>{{"IGMP.CreateJoinSchedule", {Id(*v1)}},
                                          {"IGMP.CreateJoinSchedule", {Id(*v2)}},
                                          {"IGMP.CreateLeaveSchedule", {Id(*v2)}}}));
    // The join and the leave schedule on the same session are separate server objects.
    EXPECT_NE(Id(*join2), Id(*leave2));
    // A new join schedule waits 0 before it starts.
    EXPECT_EQ(join2->InitialTimeToWaitGet(), 0);
    EXPECT_EQ(v2->ScheduleGet(), std::vector<API::Schedule*>{});
    // ScheduleGet stays empty, but the description lists the live schedules made for the session
    // in creation order.
    EXPECT_EQ(v2->DescriptionGet(),
              "IGMPMemberSession: {\n  MulticastAddress: 239.0.0.2\n  Version: 2\n"
              "  IgmpJoin: {\n  }\n  IGMPLeave: {\n  }\n}\n");
    // Proxy acts as a weak handle. Once the unique_ptr deletes join2 the handle reads null, and
    // the session's description drops the IgmpJoin entry.
    proxy::Proxy<IGMPJoin> weak(join2.get());
    join2.reset();
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(v2->DescriptionGet(),
              "IGMPMemberSession: {\n  MulticastAddress: 239.0.0.2\n  Version: 2\n"
              "  IGMPLeave: {\n  }\n}\n");
    // Acting through the server's schedule; deleting sends nothing.
    const std::string leaveId = Id(*leave2), joinId = Id(*join1);
    mark();
    // Starting a schedule sends Schedule.Start with the schedule's own id. Starting join1 makes
    // the server count one version 1 report for v1.
    leave2->Start();
    join1->Start();
    // Getting the session statistics sends CreateMemberInfo, and reading a counter sends
    // GetCumulativeSnapshot.
    API::IGMPMemberSessionInfo* info = v1->SessionInfoGet();
    EXPECT_EQ(info->TxVersion1ReportsGet(), 1);
    // Deleting both schedules sends nothing, so the journal ends with the statistics requests.
    leave2.reset();
    join1.reset();
    EXPECT_EQ(calls(), (std::vector<Call>{{"Schedule.Start", {leaveId}},
                                          {"Schedule.Start", {joinId}},
                                          {"IGMP.SessionInfo.CreateMemberInfo", {Id(*v1)}},
                                          {"IGMP.SessionInfo.GetCumulativeSnapshot", {Id(*info)}}}));
}

// The filter mode is sent at construction; each setter sends every time
// and caches only what the server accepted.
TEST_F(IGMPTest, TheListenScheduleCachesItsAcceptedFilterAndSources) {
    // SetSourceList is accepted once and then refused once. SetFilterMode is accepted three times
    // and then refused. The constructor's mode takes the first accept and the two Include sets
    // take the next two. The value 2 fails before sending, so the refusal falls on the Exclude
    // set.
    start(R"({"replies": {"IGMP.Schedule.SetSourceList": [{"code": 100, "once": true},
                                                          {"error": "InvalidConfig", "message": "no", "once": true}],
                          "IGMP.Schedule.SetFilterMode": [{"code": 100, "once": true},
                                                          {"code": 100, "once": true},
                                                          {"code": 100, "once": true},
                                                          {"error": "InvalidConfig", "message": "no", "once": true}]}})");
    IGMPv3MemberSession* v3 = protocol()->SessionV3Add("239.0.0.3");
    mark();
    IGMPIPMulticastListen listen(*v3);
    const std::string me = Id(listen);
    EXPECT_EQ(calls(), (std::vector<Call>{{"IGMP.CreateIPMulticastListenSchedule", {Id(*v3)}},
                                          {"IGMP.Schedule.SetFilterMode", {me, "0"}}}));
    // The constructor sends Exclude as "0" and caches it.
    EXPECT_EQ(listen.SourceFilterGet(), MulticastSourceFilter::Exclude);
    EXPECT_EQ(listen.MulticastSourcesGet(), std::vector<std::string>{});

    listen.SourceFilterSet(MulticastSourceFilter::Include);
    listen.SourceFilterSet(MulticastSourceFilter::Include);
    // The cast value 2 fails on the client and is not sent.
    EXPECT_EQ(errorOf([&] { listen.SourceFilterSet(static_cast<MulticastSourceFilter>(2)); }),
              "API::PrivateExceptions::ParseEnumException: Failed to parse enum string: 2");
    EXPECT_EQ(errorOf([&] { listen.SourceFilterSet(MulticastSourceFilter::Exclude); }),
              "API::PrivateExceptions::InvalidConfig: Invalid config: no");
    // The refused Exclude leaves the cached Include in place.
    EXPECT_EQ(listen.SourceFilterGet(), MulticastSourceFilter::Include);
    EXPECT_EQ(calls(), (std::vector<Call>{{"IGMP.Schedule.SetFilterMode", {me, "1"}},
                                          {"IGMP.Schedule.SetFilterMode", {me, "1"}},
                                          {"IGMP.Schedule.SetFilterMode", {me, "0"}}}));

    const std::vector<std::string> written = {"10.0.0.1", "10.0.0.01", "10.0.0.1"};
    listen.MulticastSourcesSet(written);
    // "10.0.0" does not parse, so nothing of this list is sent, even though its first entry is
    // valid.
    EXPECT_EQ(errorOf([&] {
                  listen.MulticastSourcesSet({"10.0.0.2", "10.0.0"});
              }),
              "Orvanta::IPv4Address::ParseError: IPv4Address.ParseError");
    // An empty list goes out as "[]". It is refused, so the cache still holds `written`.
    EXPECT_EQ(errorOf([&] { listen.MulticastSourcesSet({}); }),
              "API::PrivateExceptions::InvalidConfig: Invalid config: no");
    EXPECT_EQ(listen.MulticastSourcesGet(), written);
    EXPECT_EQ(calls(), (std::vector<Call>{{"IGMP.Schedule.SetSourceList", {me, "[10.0.0.1,10.0.0.1,10.0.0.1]"}},
                                          {"IGMP.Schedule.SetSourceList", {me, "[]"}}}));
}

// A schedule group starts and stops IGMP schedules with the others; the
// server's listen schedule gives the session its filter.
TEST_F(IGMPTest, SchedulesJoinScheduleGroups) {
    IGMPProtocol* p = protocol();
    IGMPv2MemberSession* v2 = p->SessionV2Add("239.0.0.2");
    IGMPv3MemberSession* v3 = p->SessionV3Add("239.0.0.3");
    IGMPJoin join(*v2);
    IGMPIPMulticastListen listen(*v3);
    // The listen schedule gets one source before the group runs.
    listen.MulticastSourcesSet({"10.0.0.1"});
    API::ScheduleGroup* group = root().ScheduleGroupCreate();
    group->MembersAdd(join);
    group->MembersAdd(listen);
    mark();
    group->Prepare();
    group->Start();
    group->Stop();
    // The group keeps its schedules ordered by identity (address).
    const bool joinFirst = std::less<const API::GroupSchedulableObject*>()(&join, &listen);
    // The order depends on where the two objects sit in memory, so the expected text is built from
    // the same comparison instead of being fixed.
    const std::string both = joinFirst ? Id(join) + "," + Id(listen) : Id(listen) + "," + Id(join);
    EXPECT_EQ(calls(),
              (std::vector<Call>{
                  {"ScheduleGroup.Prepare", {both}}, {"ScheduleGroup.Start", {both}}, {"ScheduleGroup.Stop", {both}}}));
    // After the run, the protocol statistics count one version 2 report from the join schedule and
    // one version 3 report from the listen schedule.
    API::IGMPProtocolInfo* info = p->ProtocolInfoGet();
    EXPECT_EQ(info->TxVersion2ReportsGet(), 1);
    EXPECT_EQ(info->TxVersion3ReportsGet(), 1);
    // Both members are removed from the group while the schedules on the stack still exist.
    group->MembersRemove(join);
    group->MembersRemove(listen);
}

// Destroying a session deletes the schedules made for it (sending nothing
// for them): weak handles read null and their group forgets them (an empty
// group sends nothing).
TEST_F(IGMPTest, ASessionTakesItsLeftoverSchedulesAlong) {
    IGMPProtocol* p = protocol();
    IGMPv1MemberSession* v1 = p->SessionV1Add("239.0.0.1");
    IGMPv3MemberSession* v3 = p->SessionV3Add("239.0.0.3");
    // These schedules are created with new and held only through weak Proxy handles, so the
    // session teardown is what deletes them.
    proxy::Proxy<IGMPJoin> join(new IGMPJoin(*v1));
    proxy::Proxy<IGMPLeave> leave(new IGMPLeave(*v1));
    proxy::Proxy<IGMPIPMulticastListen> listen(new IGMPIPMulticastListen(*v3));
    API::ScheduleGroup* group = root().ScheduleGroupCreate();
    group->MembersAdd(*join.get());
    const std::string v1Id = Id(*v1), v3Id = Id(*v3), pId = Id(*p);
    mark();
    // Destroying v1 deletes the join and leave schedules made for it, while the listen schedule
    // made for v3 survives.
    p->SessionDestroy(*v1);
    EXPECT_EQ(join.get(), nullptr);
    EXPECT_EQ(leave.get(), nullptr);
    EXPECT_NE(listen.get(), nullptr);
    // The group's only member was deleted, so Prepare sends nothing.
    group->Prepare();
    // Destroying the port finalises the protocol, which deletes v3 and its listen schedule.
    connection_->PortDestroy(p->OwnerGet().GetKestrixPort());
    EXPECT_EQ(listen.get(), nullptr);
    port("02:00:00:00:00:09");  // a waited request: the ones before it have arrived
    std::vector<Call> igmp;
    for (const Call& call : calls()) {
        // The "Schedule" prefix also matches ScheduleGroup commands, so the expected list proves
        // that neither a schedule nor a group request was sent.
        if (call.first.compare(0, 5, "IGMP.") == 0 || call.first.compare(0, 8, "Schedule") == 0) igmp.push_back(call);
    }
    EXPECT_EQ(igmp, (std::vector<Call>{
                        {"IGMP.DestroySession", {v1Id}}, {"IGMP.DestroySession", {v3Id}}, {"IGMP.Destroy", {pId}}}));
}

TEST_F(IGMPTest, ARefusedScheduleCreationLeavesNothing) {
    // Without "once", every CreateJoinSchedule and every SetFilterMode is refused.
    start(R"({"replies": {"IGMP.CreateJoinSchedule": {"error": "InvalidConfig", "message": "no"},
                          "IGMP.Schedule.SetFilterMode": {"error": "InvalidConfig", "message": "mode"}}})");
    IGMPProtocol* p = protocol();
    IGMPv2MemberSession* v2 = p->SessionV2Add("239.0.0.2");
    IGMPv3MemberSession* v3 = p->SessionV3Add("239.0.0.3");
    // A refused creation throws out of the constructor.
    EXPECT_EQ(errorOf([&] { IGMPJoin join(*v2); }), "API::PrivateExceptions::InvalidConfig: Invalid config: no");
    mark();
    // The listen constructor fails at its second step: its creation was accepted, then its filter
    // mode was refused.
    EXPECT_EQ(errorOf([&] { IGMPIPMulticastListen listen(*v3); }),
              "API::PrivateExceptions::InvalidConfig: Invalid config: mode");
    const std::vector<Call> sent = calls();
    // Exactly two requests are sent, the creation and the filter mode. No further request follows
    // the failed construction.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (Call{"IGMP.CreateIPMulticastListenSchedule", {Id(*v3)}}));
    EXPECT_EQ(sent[1].first, "IGMP.Schedule.SetFilterMode");
    // Neither session keeps a metadata child for the schedules that failed to build.
    EXPECT_EQ(v2->GetMetaDataChildren(), std::vector<API::MetaData*>{});
    EXPECT_EQ(v3->GetMetaDataChildren(), std::vector<API::MetaData*>{});
}

}  // namespace
