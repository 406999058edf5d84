// The MLD protocol object and its listener sessions end to end against the
// simulated server: what adding, driving and destroying sessions sends, the
// version 2 filter caches, the schedules made for a session, and the order
// of the destroy commands when the protocol object goes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "api/core/Proxy.h"
#include "api/mld/MLDProtocolInfo.h"
#include "tests/api/mld/MLDTestSupport.h"

namespace {

using API::MLDMulticastListenerSession;
using API::MLDProtocol;
using API::MLDv1MulticastListenerSession;
using API::MLDv1StartListening;
using API::MLDv1StopListening;
using API::MLDv2IPMulticastListen;
using API::MLDv2MulticastListenerSession;
using API::MulticastSourceFilter;
using mldtest::kGroup;
using mldtest::MLDTest;
using mldtest::Sent;
namespace PE = API::PrivateExceptions;

// ---- Protocol object and sessions ----------------------------------------------

TEST_F(MLDTest, SessionsOfBothVersionsCarryTheFullGroupTextAndKeepTheirOrder) {
    MLDProtocol* p = protocol();
    EXPECT_EQ(p->SessionGet(), std::vector<MLDMulticastListenerSession*>{});
    // Draining the journal here keeps what creating the protocol sent out of the next check, so it
    // sees only the three session creations.
    sent();
    MLDv1MulticastListenerSession* a = p->SessionV1Add("ff02::1:3");
    // Upper-case and fully written-out text is accepted. It reaches the server as the same
    // canonical kGroup as the short lower-case form.
    MLDv2MulticastListenerSession* b = p->SessionV2Add("FF02:0:0:0:0:0:1:3");
    // Adding a group that already has a session is allowed and creates a separate session with its
    // own id, as checked below.
    MLDv1MulticastListenerSession* c = p->SessionV1Add("ff02::1:3");  // the same group again
    const std::string me = id(*p);
    // Each creation carries the protocol's id, the version as "1" or "2", and the group in
    // canonical form, in call order.
    EXPECT_EQ(sent(), (std::vector<Sent>{{"MLD.CreateSession", {me, "1", kGroup}},
                                         {"MLD.CreateSession", {me, "2", kGroup}},
                                         {"MLD.CreateSession", {me, "1", kGroup}}}));
    // SessionGet returns the sessions of both versions mixed in the order they were created.
    EXPECT_EQ(p->SessionGet(), (std::vector<MLDMulticastListenerSession*>{a, b, c}));
    EXPECT_EQ(a->MulticastAddressGet(), kGroup);
    EXPECT_EQ(b->MulticastAddressGet(), kGroup);
    EXPECT_EQ(a->VersionGet(), API::MLDVersion::MLDv1);
    EXPECT_EQ(b->VersionGet(), API::MLDVersion::MLDv2);
    EXPECT_EQ(a->GetMLDProtocol(), p);
    EXPECT_EQ(b->GetMLDProtocol(), p);
    EXPECT_NE(id(*a), id(*c));
    // Only version 2 blocks carry a filter mode and source list. A fresh version 2 session shows
    // include with an empty list. Groups print in full 32-digit form.
    EXPECT_EQ(p->DescriptionGet(),
              "MLDProtocol: {\n"
              "  MLDMulticastListenerSession: {\n"
              "    MulticastAddress: ff02:0000:0000:0000:0000:0000:0001:0003\n    Version: 1\n  }\n"
              "  MLDMulticastListenerSession: {\n"
              "    MulticastAddress: ff02:0000:0000:0000:0000:0000:0001:0003\n"
              "    SourceFilterMode: include\n    SourceList: (empty)\n    Version: 2\n  }\n"
              "  MLDMulticastListenerSession: {\n"
              "    MulticastAddress: ff02:0000:0000:0000:0000:0000:0001:0003\n    Version: 1\n  }\n"
              "}\n");
    EXPECT_EQ(sent(), std::vector<Sent>{});  // descriptions answer from the client
}

TEST_F(MLDTest, AGroupThatIsNoIPv6AddressSendsNothing) {
    MLDProtocol* p = protocol();
    MLDv1MulticastListenerSession* kept = p->SessionV1Add("ff02::2");
    sent();
    const std::vector<std::string> texts = {"group.example", "10.0.0.1", "ff02::12345", "", "ff02::1%eth0"};
    for (const std::string& text : texts) {
        // Each text is rejected by the IPv6 parser for both versions: a host name, an IPv4
        // address, a group part too long, the empty string and a zoned address. The streamed text
        // names the failing input in a gtest failure.
        EXPECT_EQ(whatOf<Orvanta::IPv6Address::ParseError>([&] { p->SessionV2Add(text); }), "IPv6Address.ParseError")
            << text;
        EXPECT_EQ(whatOf<Orvanta::IPv6Address::ParseError>([&] { p->SessionV1Add(text); }), "IPv6Address.ParseError")
            << text;
    }
    // Rejection happens before any command is sent, and the session added earlier is still the
    // only one listed, so a failed parse adds no entry.
    EXPECT_EQ(sent(), std::vector<Sent>{});
    EXPECT_EQ(p->SessionGet(), std::vector<MLDMulticastListenerSession*>{kept});
}

TEST_F(MLDTest, ARefusedCreationLeavesTheListUnchanged) {
    // The configured reply refuses MLD.CreateSession with InvalidConfig and message "full". "once"
    // limits the refusal to a single reply.
    start(R"({"replies": {"MLD.CreateSession": {"error": "InvalidConfig", "message": "full", "once": true}}})");
    MLDProtocol* p = protocol();
    // The server's refusal surfaces as InvalidConfig, whose text is "Invalid config: " followed by
    // the server's message.
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { p->SessionV2Add("ff05::1"); }), "Invalid config: full");
    EXPECT_EQ(p->SessionGet(), std::vector<MLDMulticastListenerSession*>{});
    // No destroy is sent for the refused session, since no client session exists to clean up.
    EXPECT_EQ(server().journal("MLD.DestroySession").size(), 0u);
}

TEST_F(MLDTest, DestroyingASessionKeepsTheOthersInOrderAndIgnoresForeignOnes) {
    MLDProtocol* p = protocol();
    // A second protocol, built from a different argument, owns the session that is then offered to
    // the first protocol.
    MLDProtocol* other = protocol("02:00:00:00:00:02");
    MLDv1MulticastListenerSession* a = p->SessionV1Add("ff02::1");
    MLDv2MulticastListenerSession* b = p->SessionV2Add("ff02::2");
    MLDv1MulticastListenerSession* c = p->SessionV1Add("ff02::3");
    MLDv2MulticastListenerSession* foreign = other->SessionV2Add("ff02::4");
    const std::string bId = id(*b);
    sent();
    p->SessionDestroy(*b);
    // Destroying one session sends exactly one MLD.DestroySession carrying that session's id.
    EXPECT_EQ(sent(), (std::vector<Sent>{{"MLD.DestroySession", {bId}}}));
    // A session owned by another protocol is ignored: no command is sent and it stays in its own
    // protocol's list.
    p->SessionDestroy(*foreign);
    EXPECT_EQ(sent(), std::vector<Sent>{});
    EXPECT_EQ(p->SessionGet(), (std::vector<MLDMulticastListenerSession*>{a, c}));
    EXPECT_EQ(other->SessionGet(), std::vector<MLDMulticastListenerSession*>{foreign});
}

// The protocol's destroy goes first and is awaited; the sessions follow in
// creation order, a refusal of one stopping nothing, then the statistics; a
// refused "MLD.Destroy" is logged and the children still go in that order.
TEST_F(MLDTest, FinalisingSendsTheProtocolsDestroyFirstThenEachSessions) {
    // In the false round only the first MLD.DestroySession is refused. In the true round every
    // MLD.Destroy is refused.
    for (const bool refused : {false, true}) {
        start(refused ? R"({"replies": {"MLD.Destroy": {"error": "SessionUnavailable", "message": "gone"}}})"
                      : R"({"replies": {"MLD.DestroySession": {"error": "SessionUnavailable", "message": "gone",
                                                               "once": true}}})");
        connection_ = nullptr;
        MLDProtocol* p = protocol();
        const std::string a = id(*p->SessionV1Add("ff02::1"));
        const std::string b = id(*p->SessionV2Add("ff02::2"));
        // The statistics object is fetched so that it exists as a child and its destroy command
        // can be checked last among the children.
        const std::string statistics = id(*p->ProtocolInfoGet());
        const std::string me = id(*p);
        // The port owning the protocol is destroyed through the connection, which drives the whole
        // chain of destroy commands.
        API::KestrixPort* owner = &p->OwnerGet().PortGet();
        const std::string portText = owner->getRemoteId().toString();
        sent();
        std::vector<std::string> warnings;
        {
            // The capture only collects WARNING lines while the port destroy runs. The scope
            // closes before the checks, so later log output is excluded.
            omtest::LogCapture log(Orvanta::Logging::WARNING);
            connection_->PortDestroy(*owner);
            for (const auto& line : log.lines()) warnings.push_back(line.second);
        }
        // Waiting until the server journal holds Port.Destroy ensures the full sequence has
        // arrived before sent() is read.
        ASSERT_TRUE(server().waitJournal("Port.Destroy"));
        // Both rounds give the same order, so neither a refused protocol destroy nor a refused
        // session destroy skips or reorders the later commands. The port's destroy comes last.
        EXPECT_EQ(sent(), (std::vector<Sent>{{"MLD.Destroy", {me}},
                                             {"MLD.DestroySession", {a}},
                                             {"MLD.DestroySession", {b}},
                                             {"MLD.ProtocolInfo.Destroy", {statistics}},
                                             {"Port.Destroy", {portText}}}))
            << refused;
        // Exactly one warning appears per round. It names the child wrapper whose destroy was
        // refused: the protocol's in the refused round, the first session's otherwise.
        const std::string who = refused ? "API::ChildObject<API::MLDProtocol>*" : "API::ChildObject<API::MLDMulticastListenerSession>*";
        EXPECT_EQ(warnings, std::vector<std::string>{who + ": Caught API::PrivateExceptions::SessionUnavailable(Session is "
                                                           "not available: gone) during finalize"})
            << refused;
        releaseRoot();
    }
}

// ---- Version 1 sessions ----------------------------------------------------------

TEST_F(MLDTest, ListeningIsForwardedAsItComesAndARefusalChangesNothing) {
    // The first MLD.StopListening reply is accepted with code 100 and the second is refused, each
    // used once.
    start(R"({"replies": {"MLD.StopListening": [{"code": 100, "once": true},
                                                 {"error": "InvalidConfig", "message": "no", "once": true}]}})");
    MLDv1MulticastListenerSession* s = protocol()->SessionV1Add("ff02::1:3");
    const std::string me = id(*s);
    sent();
    // A stop before any start and two starts in a row are all forwarded unchanged; the session
    // filters none of these calls.
    s->ListeningStop();
    s->ListeningStart();
    s->ListeningStart();
    // The refusal only raises. The session keeps its group and stays usable.
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { s->ListeningStop(); }), "Invalid config: no");
    EXPECT_EQ(sent(), (std::vector<Sent>{{"MLD.StopListening", {me}},
                                         {"MLD.StartListening", {me}},
                                         {"MLD.StartListening", {me}},
                                         {"MLD.StopListening", {me}}}));
    EXPECT_EQ(s->MulticastAddressGet(), kGroup);
}

// Schedules made for a session: their create command, their place in the
// tree, and that the session neither lists, starts nor destroys them.
TEST_F(MLDTest, ScheduleKindsOfAVersion1Session) {
    MLDProtocol* p = protocol();
    MLDv1MulticastListenerSession* s = p->SessionV1Add("ff02::1:3");
    const std::string me = id(*s);
    sent();
    // createSchedule picks the schedule class from the typeid and sends the matching create
    // command carrying the session's id.
    API::Schedule* made = s->createSchedule(typeid(MLDv1StartListening));
    auto* start = dynamic_cast<MLDv1StartListening*>(made);
    ASSERT_NE(start, nullptr);
    auto* stop = dynamic_cast<MLDv1StopListening*>(s->createSchedule(typeid(MLDv1StopListening)));
    ASSERT_NE(stop, nullptr);
    // Constructing a schedule directly sends the same create command as createSchedule does.
    MLDv1StopListening direct(*s);
    EXPECT_EQ(sent(), (std::vector<Sent>{{"MLD.CreateStartSchedule", {me}},
                                         {"MLD.CreateStopSchedule", {me}},
                                         {"MLD.CreateStopSchedule", {me}}}));
    EXPECT_NE(id(*start), id(*stop));
    EXPECT_EQ(start->GetSchedulableObject(), s);
    // The session lists none of its schedules, so ScheduleStart has nothing to start and sends
    // nothing.
    EXPECT_EQ(s->ScheduleGet(), std::vector<API::Schedule*>{});
    s->ScheduleStart();
    EXPECT_EQ(sent(), std::vector<Sent>{});
    // The description still shows every schedule, including the directly constructed one, as an
    // empty child block in creation order.
    EXPECT_EQ(s->DescriptionGet(),
              "MLDMulticastListenerSession: {\n"
              "  MulticastAddress: ff02:0000:0000:0000:0000:0000:0001:0003\n  Version: 1\n"
              "  MLDv1StartListening: {\n  }\n  MLDv1StopListening: {\n  }\n  MLDv1StopListening: {\n  }\n"
              "}\n");
    start->Start();
    // Starting a schedule itself sends Schedule.Start with the schedule's own id, not the
    // session's.
    EXPECT_EQ(sent(), (std::vector<Sent>{{"Schedule.Start", {id(*start)}}}));
    delete start;
    delete stop;
    EXPECT_EQ(sent(), std::vector<Sent>{});  // deleting sends nothing

    // Each row pairs a createSchedule call with the TechnicalError text it must raise.
    struct Refused {
        std::function<API::Schedule*()> make;
        std::string message;
    };
    // The version 2 session exists only for the cross-version row. Its creation is drained so the
    // final check sees only the refusals.
    MLDv2MulticastListenerSession* v2 = p->SessionV2Add("ff02::1:3");
    sent();
    // A version 1 session refuses the version 2 listen schedule and the base Schedule type, and a
    // version 2 session refuses the version 1 start. Each message names the session class and the
    // requested type.
    const std::vector<Refused> refused = {
        {[&] { return s->createSchedule(typeid(MLDv2IPMulticastListen)); },
         "Technical error: MLDv1MulticastListenerSession::createSchedule did not implement: API::MLDv2IPMulticastListen"},
        {[&] { return s->createSchedule(typeid(API::Schedule)); },
         "Technical error: MLDv1MulticastListenerSession::createSchedule did not implement: API::Schedule"},
        {[&] { return v2->createSchedule(typeid(MLDv1StartListening)); },
         "Technical error: MLDv2MulticastListenerSession::createSchedule did not implement: API::MLDv1StartListening"},
    };
    for (const Refused& row : refused) {
        EXPECT_EQ(messageOf<API::TechnicalError>([&] { row.make(); }), row.message);
    }
    // Unsupported kinds are refused before any create command is sent.
    EXPECT_EQ(sent(), std::vector<Sent>{});
}

TEST_F(MLDTest, ARefusedScheduleCreationLeavesNoChildBehind) {
    start(R"({"replies": {"MLD.CreateStartSchedule": {"error": "InvalidConfig", "message": "no", "once": true}}})");
    MLDv1MulticastListenerSession* s = protocol()->SessionV1Add("ff02::1:3");
    // The constructor throws once the server refuses the creation.
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { MLDv1StartListening refused(*s); }), "Invalid config: no");
    // No metadata child is left attached to the session after the refused construction.
    EXPECT_EQ(s->GetMetaDataChildren().size(), 0u);
}

// A schedule that the session does not list goes with the session, without
// a command; weak handles to it empty.
TEST_F(MLDTest, UnlistedSchedulesAreDeletedWithTheirSession) {
    MLDProtocol* p = protocol();
    MLDv1MulticastListenerSession* s = p->SessionV1Add("ff02::1:3");
    MLDv2MulticastListenerSession* t = p->SessionV2Add("ff02::1:4");
    // Proxy holds a handle whose get() returns null once its target is deleted, which is how the
    // deletion is observed here.
    proxy::Proxy<MLDv1StartListening> start(new MLDv1StartListening(*s));
    proxy::Proxy<MLDv2IPMulticastListen> listen(new MLDv2IPMulticastListen(*t));
    const std::string sId = id(*s), tId = id(*t);
    sent();
    // Destroying one session deletes only its own schedule. The other session's schedule survives
    // until its session goes.
    p->SessionDestroy(*s);
    EXPECT_EQ(start.get(), nullptr);
    EXPECT_NE(listen.get(), nullptr);
    p->SessionDestroy(*t);
    EXPECT_EQ(listen.get(), nullptr);
    // Only the two session destroys are sent; the schedules go with no command of their own.
    EXPECT_EQ(sent(), (std::vector<Sent>{{"MLD.DestroySession", {sId}}, {"MLD.DestroySession", {tId}}}));
}

// ---- Version 2 sessions ------------------------------------------------------------

TEST_F(MLDTest, MulticastListenSendsParsedSourcesAndCachesTheCallersTexts) {
    MLDv2MulticastListenerSession* s = protocol()->SessionV2Add("ff02::1:3");
    const std::string me = id(*s);
    EXPECT_EQ(s->SourceFilterModeGet(), MulticastSourceFilter::Include);
    EXPECT_EQ(s->SourceListGet(), std::vector<std::string>{});
    sent();
    // Exclude is sent as "0" and an empty source list as "[]".
    s->MulticastListen(MulticastSourceFilter::Exclude, {});
    EXPECT_EQ(s->SourceFilterModeGet(), MulticastSourceFilter::Exclude);
    // Include is sent as "1". The sources are parsed and sent in full form, in the given order,
    // with the duplicate kept.
    s->MulticastListen(MulticastSourceFilter::Include, {"FF05::1", "2001:db8::7", "FF05::1"});
    EXPECT_EQ(sent(), (std::vector<Sent>{
                          {"MLD.IPv6MulticastListen", {me, "0", "[]"}},
                          {"MLD.IPv6MulticastListen",
                           {me, "1",
                            "[ff05:0000:0000:0000:0000:0000:0000:0001 2001:0db8:0000:0000:0000:0000:0000:0007 "
                            "ff05:0000:0000:0000:0000:0000:0000:0001]"}},
                      }));
    EXPECT_EQ(s->SourceFilterModeGet(), MulticastSourceFilter::Include);
    // SourceListGet returns a copy: clearing it leaves the cached list at its three entries.
    std::vector<std::string> copy = s->SourceListGet();
    EXPECT_EQ(copy, (std::vector<std::string>{"FF05::1", "2001:db8::7", "FF05::1"}));
    copy.clear();
    EXPECT_EQ(s->SourceListGet().size(), 3u);
    // The description prints the cached texts as the caller wrote them, not the canonical forms
    // the server received.
    const std::string description = s->DescriptionGet();
    EXPECT_EQ(description,
              "MLDMulticastListenerSession: {\n"
              "  MulticastAddress: ff02:0000:0000:0000:0000:0000:0001:0003\n"
              "  SourceFilterMode: include\n  SourceList: FF05::1, 2001:db8::7, FF05::1\n  Version: 2\n}\n");
}

// A bad filter goes before a bad source, both before anything is sent; a
// refusal by the server keeps mode and list together.
TEST_F(MLDTest, RefusedListensKeepTheLastAcceptedPair) {
    start(R"({"replies": {"MLD.IPv6MulticastListen": [{"code": 100, "once": true},
                                                       {"error": "InvalidConfig", "message": "no", "once": true}]}})");
    MLDv2MulticastListenerSession* s = protocol()->SessionV2Add("ff02::1:3");
    s->MulticastListen(MulticastSourceFilter::Exclude, {"ff02::9"});
    sent();
    // Two is not one of the named filter values. Its conversion fails with ParseEnumException
    // before the invalid source "bad" is parsed.
    const auto two = static_cast<MulticastSourceFilter>(2);
    EXPECT_EQ(messageOf<PE::ParseEnumException>([&] { s->MulticastListen(two, {"bad"}); }),
              "Failed to parse enum string: 2");
    // One unparsable source rejects the whole call even though the first source is valid.
    EXPECT_EQ(whatOf<Orvanta::IPv6Address::ParseError>(
                  [&] { s->MulticastListen(MulticastSourceFilter::Include, {"ff02::1", "no address"}); }),
              "IPv6Address.ParseError");
    EXPECT_EQ(sent(), std::vector<Sent>{});
    // The accepted reply was used by the setup call above, so this call meets the refusal.
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { s->MulticastListen(MulticastSourceFilter::Include, {}); }),
              "Invalid config: no");
    EXPECT_EQ(sent().size(), 1u);
    // After the refusal, mode and list both still hold the pair last accepted: Exclude with
    // ff02::9.
    EXPECT_EQ(s->SourceFilterModeGet(), MulticastSourceFilter::Exclude);
    EXPECT_EQ(s->SourceListGet(), std::vector<std::string>{"ff02::9"});
}

TEST_F(MLDTest, TheListenScheduleSetsExcludeOnceAndCachesWhatTheServerAccepted) {
    // The accepted first reply is used by the schedule's constructor for its initial filter; the
    // second reply refuses the next set.
    start(R"({"replies": {"MLD.Schedule.SetFilterMode": [{"code": 100, "once": true},
                                                          {"error": "InvalidConfig", "message": "no", "once": true}]}})");
    MLDv2MulticastListenerSession* s = protocol()->SessionV2Add("ff02::1:3");
    sent();
    MLDv2IPMulticastListen* schedule = dynamic_cast<MLDv2IPMulticastListen*>(s->createSchedule(typeid(MLDv2IPMulticastListen)));
    ASSERT_NE(schedule, nullptr);
    const std::string me = id(*schedule);
    // Constructing the listen schedule sends the create command with the session's id, then sets
    // the filter to "0", Exclude, on the schedule's own id.
    EXPECT_EQ(sent(), (std::vector<Sent>{{"MLD.CreateIPMulticastListenSchedule", {id(*s)}},
                                         {"MLD.Schedule.SetFilterMode", {me, "0"}}}));
    EXPECT_EQ(schedule->SourceFilterGet(), MulticastSourceFilter::Exclude);
    EXPECT_EQ(schedule->MulticastSourcesGet(), std::vector<std::string>{});
    // The refused set leaves the cached filter at Exclude.
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { schedule->SourceFilterSet(MulticastSourceFilter::Include); }),
              "Invalid config: no");
    EXPECT_EQ(schedule->SourceFilterGet(), MulticastSourceFilter::Exclude);
    // With the configured replies used up, the repeated set is accepted and sent again.
    schedule->SourceFilterSet(MulticastSourceFilter::Include);
    schedule->MulticastSourcesSet({"FF05::1"});
    EXPECT_EQ(schedule->MulticastSourcesGet(), std::vector<std::string>{"FF05::1"});
    // A list with one unparsable entry is rejected and nothing is sent for it.
    EXPECT_EQ(whatOf<Orvanta::IPv6Address::ParseError>([&] { schedule->MulticastSourcesSet({"ff05::2", "x"}); }),
              "IPv6Address.ParseError");
    schedule->MulticastSourcesSet({});
    EXPECT_EQ(schedule->MulticastSourcesGet(), std::vector<std::string>{});
    EXPECT_EQ(sent(), (std::vector<Sent>{{"MLD.Schedule.SetFilterMode", {me, "1"}},
                                         {"MLD.Schedule.SetFilterMode", {me, "1"}},
                                         {"MLD.Schedule.SetSourceList", {me, "[ff05:0000:0000:0000:0000:0000:0000:0001]"}},
                                         {"MLD.Schedule.SetSourceList", {me, "[]"}}}));
    // An out-of-range filter value is rejected on the client and sends nothing.
    EXPECT_EQ(messageOf<PE::ParseEnumException>(
                  [&] { schedule->SourceFilterSet(static_cast<MulticastSourceFilter>(7)); }),
              "Failed to parse enum string: 7");
    // Deleting the schedule sends no command, and the session never listed it.
    delete schedule;
    EXPECT_EQ(sent(), std::vector<Sent>{});
    EXPECT_EQ(s->ScheduleGet(), std::vector<API::Schedule*>{});
}

// A refused initial filter leaves no object (the server's schedule stays).
TEST_F(MLDTest, ARefusedInitialFilterLeavesNoSchedule) {
    start(R"({"replies": {"MLD.Schedule.SetFilterMode": {"error": "InvalidConfig", "message": "no", "once": true}}})");
    MLDv2MulticastListenerSession* s = protocol()->SessionV2Add("ff02::1:3");
    sent();
    // The constructor sends its create command, then throws when the initial filter is refused.
    EXPECT_EQ(messageOf<PE::InvalidConfig>([&] { MLDv2IPMulticastListen refused(*s); }), "Invalid config: no");
    const std::vector<Sent> got = sent();
    // Both commands went out before the failure.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, "MLD.CreateIPMulticastListenSchedule");
    EXPECT_EQ(got[1].first, "MLD.Schedule.SetFilterMode");
    // No child remains attached to the session.
    EXPECT_EQ(s->GetMetaDataChildren().size(), 0u);
}

}  // namespace
