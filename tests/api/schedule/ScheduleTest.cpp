// Port child lists, schedules and schedule groups end to end against the
// simulated server.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/http/HTTPClient.h"
#include "api/http/HTTPScheduleRequestPage.h"
#include "api/http/HTTPServer.h"
#include "api/port/KestrixPort.h"
#include "api/port/VLANTag.h"
#include "api/pppoe/PPPoEClient.h"
#include "api/schedule/Schedule.h"
#include "api/schedule/ScheduleGroup.h"
#include "api/schedule/ScheduleGroup.h"
#include "api/server/KestrixServer.h"
#include "api/stream/Stream.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"

namespace {

using namespace srvtest;
using API::HTTPClient;
using API::KestrixPort;
using API::Schedule;
using API::ScheduleGroup;
using API::ScheduleGroupStatus;
namespace PE = API::PrivateExceptions;

// The ids a journal entry carries in its first argument.
std::vector<std::string> Ids(const Json& entry) {
    // Collects every integer of the entry's first argument as decimal text, so the list compares
    // directly with Id(...) strings.
    std::vector<std::string> ids;
    for (long long value : FirstArgumentInts(entry)) ids.push_back(std::to_string(value));
    return ids;
}

// Takes the first id of each entry, in journal order. at(0) throws for an entry whose first
// argument holds no integer.
std::vector<std::string> IdsOf(const std::vector<Json>& entries) {
    std::vector<std::string> ids;
    for (const Json& entry : entries) ids.push_back(Ids(entry).at(0));
    return ids;
}

// An HTTP client that may hold several page-request schedules, so that the
// owner's list operations can be seen on more than one.
class MultiScheduleClient : public HTTPClient {
public:
    using HTTPClient::HTTPClient;
    // Creates a page-request schedule through the client's own factory and lists it, once per
    // call. In the tests below, RequestStartTypeSet leaves a single schedule instead.
    Schedule* Add() { return addSchedule(createSchedule(typeid(API::HTTPScheduleRequestPage))); }
};

// An owner without a server above it.
class Orphan : public API::SchedulableObject {
public:
    // Hangs under a parent that has no server above it, so any server lookup through it fails.
    explicit Orphan(API::AbstractObject& parent, const Orvanta::RPC::Client& client)
        : SchedulableObject(parent, "Orphan"), client_(client) {}
    // Answers with the client it was given, so the object has a connection even without a server.
    const Orvanta::RPC::Client& getClient() const override { return client_; }
    // Makes no schedules for any type.
    Schedule* createSchedule(const std::type_info&) override { return nullptr; }

private:
    // Held by reference, so the client passed in must outlive the orphan.
    const Orvanta::RPC::Client& client_;
};

struct OrphanSchedule : API::ScheduleHelper<OrphanSchedule> {
    // Builds a schedule on the orphan. The test below expects this constructor to throw, because
    // the owner has no server.
    explicit OrphanSchedule(Orphan& owner) : ScheduleHelper(owner, Orvanta::RPC::RemoteId(9), "Orphaned") {}
};

class ScheduleTest : public ConnectionTest {
protected:
    // Connects to the given server and creates one port there, which lets a test hold ports on two
    // servers.
    KestrixPort* port(InProcessServer& s) { return connect(s)->PortCreate("trunk-1-1"); }
    KestrixPort* port() {
        // The default server's port is made on the first call and reused by every later call in
        // the test.
        if (!port_) port_ = port(server());
        return port_;
    }
    // A client outside the port's list, owned by the test.
    MultiScheduleClient* multiClient() {
        // A fresh client owned by multi_ and not listed by the port, so the port's list operations
        // never see it. Initialize runs before the client is handed out.
        multi_ = API::ChildObject<HTTPClient>(new MultiScheduleClient(*port()));
        multi_->Initialize();
        return static_cast<MultiScheduleClient*>(multi_.Get());
    }
    // Releases the client before teardown, for tests that need the owner gone first.
    void releaseMultiClient() { multi_.reset(); }
    // The command name of every journal entry, in order, for checks on order across different
    // commands.
    std::vector<std::string> commands() {
        std::vector<std::string> names;
        for (const Json& entry : server().journal()) names.push_back(entry["command"].asString());
        return names;
    }
    void TearDown() override {
        // The client is released before the base teardown, while the port it hangs under still
        // exists.
        multi_.reset();
        ConnectionTest::TearDown();
    }

private:
    KestrixPort* port_ = nullptr;
    API::ChildObject<HTTPClient> multi_;
};

// ---- Child lists ------------------------------------------------------------------

// One family of the port's children: its accessors and what it sends.
template <class T>
struct Family;

template <>
struct Family<API::VLANTag> {
    // VLAN and PPPoE children sit on layer 2.5 and need layer 2 set first. Their kDestroy is null,
    // and the tests then skip the destroy checks.
    static API::VLANTag* Add(KestrixPort& p) { return p.Layer25VlanAdd(); }
    static std::vector<API::VLANTag*> Get(KestrixPort& p) { return p.Layer25VlanGet(); }
    static void Remove(KestrixPort& p, API::VLANTag& c) { p.Layer25VlanRemove(c); }
    static constexpr bool kNeedsLayer2 = true;
    static constexpr const char* kCreate = "VLAN.AddVLANTag";
    static constexpr const char* kDestroy = nullptr;
};

template <>
struct Family<API::PPPoEClient> {
    static API::PPPoEClient* Add(KestrixPort& p) { return p.Layer25PPPoEAdd(); }
    static std::vector<API::PPPoEClient*> Get(KestrixPort& p) { return p.Layer25PPPoEGet(); }
    static void Remove(KestrixPort& p, API::PPPoEClient& c) { p.Layer25PPPoERemove(c); }
    static constexpr bool kNeedsLayer2 = true;
    static constexpr const char* kCreate = "PPPoE.Client.Create";
    static constexpr const char* kDestroy = nullptr;
};

template <>
struct Family<API::HTTPServer> {
    // Servers, clients and streams need no layer 2, and each has a destroy command that the tests
    // count.
    static API::HTTPServer* Add(KestrixPort& p) { return p.ProtocolHttpServerAdd(); }
    static std::vector<API::HTTPServer*> Get(KestrixPort& p) { return p.ProtocolHttpServerGet(); }
    static void Remove(KestrixPort& p, API::HTTPServer& c) { p.ProtocolHttpServerRemove(c); }
    static constexpr bool kNeedsLayer2 = false;
    static constexpr const char* kCreate = "HTTP.Server.Create";
    static constexpr const char* kDestroy = "HTTP.Server.Destroy";
};

template <>
struct Family<HTTPClient> {
    static HTTPClient* Add(KestrixPort& p) { return p.ProtocolHttpClientAdd(); }
    static std::vector<HTTPClient*> Get(KestrixPort& p) { return p.ProtocolHttpClientGet(); }
    static void Remove(KestrixPort& p, HTTPClient& c) { p.ProtocolHttpClientRemove(c); }
    static constexpr bool kNeedsLayer2 = false;
    static constexpr const char* kCreate = "HTTP.Client.Create";
    static constexpr const char* kDestroy = "HTTP.Client.Destroy";
};

template <>
struct Family<API::Stream> {
    static API::Stream* Add(KestrixPort& p) { return p.TxStreamAdd(); }
    static std::vector<API::Stream*> Get(KestrixPort& p) { return p.TxStreamGet(); }
    static void Remove(KestrixPort& p, API::Stream& c) { p.TxStreamRemove(c); }
    static constexpr bool kNeedsLayer2 = false;
    static constexpr const char* kCreate = "Stream.Create";
    static constexpr const char* kDestroy = "Stream.Destroy";
};

template <class T>
class ChildListTest : public ScheduleTest {
protected:
    using F = Family<T>;
    KestrixPort& ready(KestrixPort* p) {
        // Sets Ethernet II only for the families that need it, so the other families run on a bare
        // port.
        if (F::kNeedsLayer2) p->Layer2EthIISet();
        return *p;
    }
};

using Families = ::testing::Types<API::VLANTag, API::PPPoEClient, API::HTTPServer, HTTPClient, API::Stream>;
TYPED_TEST_SUITE(ChildListTest, Families);

TYPED_TEST(ChildListTest, AddGetRemoveKeepTheOrderOfAddition) {
    using F = Family<TypeParam>;
    KestrixPort& p = this->ready(this->port());
    EXPECT_TRUE(F::Get(p).empty());
    TypeParam* a = F::Add(p);
    TypeParam* b = F::Add(p);
    TypeParam* c = F::Add(p);
    EXPECT_EQ(F::Get(p), (std::vector<TypeParam*>{a, b, c}));
    // Each add sends one create request.
    EXPECT_EQ(this->server().journal(F::kCreate).size(), 3u);

    // Removing the middle child keeps the other two in order.
    F::Remove(p, *b);
    EXPECT_EQ(F::Get(p), (std::vector<TypeParam*>{a, c}));
    if (F::kDestroy) {
        // The destroy is waited for before it is counted, and only one is expected.
        ASSERT_TRUE(this->server().waitJournal(F::kDestroy));
        EXPECT_EQ(this->server().journal(F::kDestroy).size(), 1u);
    }

    // The returned vector is a copy.
    std::vector<TypeParam*> copy = F::Get(p);
    // Clearing the copy leaves the port's list at two.
    copy.clear();
    EXPECT_EQ(F::Get(p).size(), 2u);

    F::Remove(p, *a);
    F::Remove(p, *c);
    EXPECT_TRUE(F::Get(p).empty());
}

TYPED_TEST(ChildListTest, RemoveOfAnotherPortsChildChangesNeitherPort) {
    using F = Family<TypeParam>;
    KestrixPort& p = this->ready(this->port());
    // A second port on the same server, prepared the same way.
    KestrixPort& other = this->ready(p.ServerGet()->PortCreate("trunk-1-2"));
    TypeParam* mine = F::Add(p);
    TypeParam* theirs = F::Add(other);
    // Passing the other port's child changes neither list. For families with a destroy command,
    // none is sent.
    F::Remove(p, *theirs);
    EXPECT_EQ(F::Get(p), std::vector<TypeParam*>{mine});
    EXPECT_EQ(F::Get(other), std::vector<TypeParam*>{theirs});
    if (F::kDestroy) {
        EXPECT_TRUE(this->server().journal(F::kDestroy).empty());
    }
}

TYPED_TEST(ChildListTest, LayerTwoPointFiveNeedsALayerTwoAndSendsNothingWithout) {
    using F = Family<TypeParam>;
    KestrixPort* p = this->port();
    if (!F::kNeedsLayer2) {
        // A family without layer 2 need only show that adding works on a bare port.
        EXPECT_NE(F::Add(*p), nullptr);
        return;
    }
    // Without layer 2 the add throws before any request: the list stays empty and no create
    // command is journaled.
    EXPECT_THROW(F::Add(*p), PE::Layer2NotSet);
    EXPECT_TRUE(F::Get(*p).empty());
    EXPECT_TRUE(this->server().journal(F::kCreate).empty());
}

TEST_F(ScheduleTest, AFailedCreateLeavesTheListUnchanged) {
    // The first create is refused once, and the refusal leaves nothing in the list. The next add
    // succeeds and is the only child listed.
    start(R"({"replies": {"HTTP.Client.Create": {"error": "UnsupportedConfig", "message": "busy", "once": true}}})");
    KestrixPort* p = port();
    EXPECT_THROW(p->ProtocolHttpClientAdd(), PE::UnsupportedConfig);
    EXPECT_TRUE(p->ProtocolHttpClientGet().empty());
    EXPECT_NE(p->ProtocolHttpClientAdd(), nullptr);
    EXPECT_EQ(p->ProtocolHttpClientGet().size(), 1u);
}

TEST_F(ScheduleTest, PortFinalizeReleasesChildListsBeforeThePort) {
    KestrixPort* p = port();
    p->Layer2EthIISet();
    p->Layer25PPPoEAdd();
    HTTPClient* client = p->ProtocolHttpClientAdd();
    client->RequestStartTypeSet(HTTPClient::RequestStartType::Scheduled);
    p->ProtocolHttpServerAdd();
    // Destroying the port releases its children first; the test waits until Port.Destroy is
    // journaled.
    p->ServerGet()->PortDestroy(*p);
    ASSERT_TRUE(server().waitJournal("Port.Destroy"));

    std::vector<std::string> order;
    for (const std::string& name : commands()) {
        const std::string suffix = ".Destroy";
        // Keeps only command names that end in ".Destroy" and are longer than the suffix itself.
        // PPPoE sends no destroy here and so does not appear.
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            order.push_back(name);
        }
    }
    // HTTP clients (their schedules first) go before HTTP servers.
    EXPECT_EQ(order, (std::vector<std::string>{"Schedule.Destroy", "HTTP.Client.Destroy", "HTTP.Server.Destroy",
                                               "Port.Destroy"}));
}

// ---- Schedules ----------------------------------------------------------------------

TEST_F(ScheduleTest, ScheduledStartMakesOnePageRequestSchedule) {
    HTTPClient* client = port()->ProtocolHttpClientAdd();
    EXPECT_TRUE(client->ScheduleGet().empty());
    // Setting Scheduled twice leaves one schedule. Only one CreatePageRequestSchedule request is
    // journaled, and it carries the client's id.
    client->RequestStartTypeSet(HTTPClient::RequestStartType::Scheduled);
    client->RequestStartTypeSet(HTTPClient::RequestStartType::Scheduled);
    ASSERT_EQ(client->ScheduleGet().size(), 1u);
    Schedule* schedule = client->ScheduleGet()[0];
    EXPECT_NE(dynamic_cast<API::HTTPScheduleRequestPage*>(schedule), nullptr);
    ASSERT_EQ(server().journal("HTTP.Client.CreatePageRequestSchedule").size(), 1u);
    EXPECT_EQ(Ids(server().journal("HTTP.Client.CreatePageRequestSchedule")[0]), std::vector<std::string>{Id(*client)});
    // The schedule knows its owner and reaches the same server as the port.
    EXPECT_EQ(schedule->GetSchedulableObject(), client);
    EXPECT_EQ(schedule->ServerGet(), port()->ServerGet());
    EXPECT_EQ(client->ServerGet(), port()->ServerGet());
    // The client makes schedules only for the page-request type; any other type throws.
    EXPECT_THROW(client->createSchedule(typeid(int)), std::runtime_error);
}

TEST_F(ScheduleTest, InitialTimeToWaitIsStoredOnlyWhenTheServerAccepts) {
    MultiScheduleClient* client = multiClient();
    Schedule* schedule = client->Add();
    // The value starts at 0 with no request sent, and the description names the field.
    EXPECT_EQ(schedule->InitialTimeToWaitGet(), 0);
    EXPECT_NE(schedule->DescriptionGet().find("InitialTimeToWait"), std::string::npos);

    // 5000000000 exceeds 32 bits and goes as INT64, as the second argument after the schedule's
    // id.
    schedule->InitialTimeToWaitSet(5000000000LL);
    EXPECT_EQ(schedule->InitialTimeToWaitGet(), 5000000000LL);
    const std::vector<Json> sets = server().journal("Schedule.SetInitialTimeToWait");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(FirstArgumentInts(sets[0]), std::vector<long long>{std::stoll(Id(*schedule))});
    EXPECT_EQ(sets[0]["args"]["LIST"].asArray().at(1)["INT64"].asArray().at(0).asInt(), 5000000000LL);

    // A negative value is sent as it is; the server refuses it.
    EXPECT_THROW(schedule->InitialTimeToWaitSet(-1), API::ConfigError);
    // Two requests are now journaled, and the cache still holds 5000000000.
    EXPECT_EQ(server().journal("Schedule.SetInitialTimeToWait").size(), 2u);
    EXPECT_EQ(schedule->InitialTimeToWaitGet(), 5000000000LL);
}

TEST_F(ScheduleTest, EachCommandSendsOneRequestAndStoresNothing) {
    Schedule* schedule = multiClient()->Add();
    schedule->Prepare();
    schedule->Start();
    schedule->Stop();
    // A second Stop sends again, since nothing is remembered that would skip it.
    schedule->Stop();
    for (const auto& [command, count] : std::vector<std::pair<std::string, std::size_t>>{
             {"Schedule.Prepare", 1}, {"Schedule.Start", 1}, {"Schedule.Stop", 2}}) {
        const std::vector<Json> entries = server().journal(command);
        EXPECT_EQ(entries.size(), count) << command;
        // Each request carries only the schedule's id.
        for (const Json& entry : entries) EXPECT_EQ(Ids(entry), std::vector<std::string>{Id(*schedule)});
    }
}

TEST_F(ScheduleTest, ScheduleStartStopsAtTheFirstFailure) {
    // The first Start is answered with code 100 once, and the second with an InvalidConfig error
    // once.
    start(R"({"replies": {"Schedule.Start": [{"code": 100, "once": true},
                                             {"error": "InvalidConfig", "message": "refused", "once": true}]}})");
    MultiScheduleClient* client = multiClient();
    client->ScheduleStart();  // nothing listed, nothing sent
    EXPECT_TRUE(server().journal("Schedule.Start").empty());
    Schedule* a = client->Add();
    Schedule* b = client->Add();
    client->Add();
    // With three schedules listed, the first starts and the second is refused and throws
    // ConfigError. The third is never sent, so the journal holds a and b only.
    EXPECT_THROW(client->ScheduleStart(), API::ConfigError);
    EXPECT_EQ(IdsOf(server().journal("Schedule.Start")), (std::vector<std::string>{Id(*a), Id(*b)}));

    // Stop has no refusal configured and is sent to all three schedules.
    client->ScheduleStop();
    EXPECT_EQ(server().journal("Schedule.Stop").size(), 3u);
}

TEST_F(ScheduleTest, RemoveDestroysOnlyListedSchedulesInListOrder) {
    MultiScheduleClient* client = multiClient();
    Schedule* a = client->Add();
    Schedule* b = client->Add();
    Schedule* c = client->Add();
    const std::string idA = Id(*a), idB = Id(*b), idC = Id(*c);

    HTTPClient* other = port()->ProtocolHttpClientAdd();
    other->RequestStartTypeSet(HTTPClient::RequestStartType::Scheduled);
    // A schedule owned by another client is not in this list, so removing it here changes neither
    // owner.
    client->ScheduleRemove(*other->ScheduleGet()[0]);
    EXPECT_EQ(client->ScheduleGet().size(), 3u);
    EXPECT_EQ(other->ScheduleGet().size(), 1u);

    // Removal takes b out of the list and sends Schedule.Destroy with its id; the destroy is
    // waited for before it is checked.
    client->ScheduleRemove(*b);
    EXPECT_EQ(client->ScheduleGet(), (std::vector<Schedule*>{a, c}));
    ASSERT_TRUE(server().waitJournal("Schedule.Destroy"));
    EXPECT_EQ(IdsOf(server().journal("Schedule.Destroy")), std::vector<std::string>{idB});

    // RemoveAll destroys the rest in list order, a then c. A second call on the now empty list
    // sends nothing more, leaving three destroys in all.
    client->ScheduleRemoveAll();
    client->ScheduleRemoveAll();
    EXPECT_TRUE(client->ScheduleGet().empty());
    ASSERT_TRUE(server().waitJournal("Schedule.Destroy", 3));
    EXPECT_EQ(IdsOf(server().journal("Schedule.Destroy")), (std::vector<std::string>{idB, idA, idC}));
}

TEST_F(ScheduleTest, AnOwnerWithoutServerCannotMakeSchedules) {
    port();
    // A parent with no parent of its own, so nothing above the orphan holds a server.
    omtest::Node top(nullptr, "top");
    Orphan orphan(top, port()->getClient());
    // ServerGet throws a runtime_error reading "There is no server" rather than returning null.
    try {
        orphan.ServerGet();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "There is no server");
    }
    EXPECT_THROW(OrphanSchedule{orphan}, std::runtime_error);
}

TEST_F(ScheduleTest, ASchedulePassedToNoOwnerIsDestroyedOnTheServerWhenDeleted) {
    MultiScheduleClient* client = multiClient();
    // A schedule built on the client but never listed, so the owner's list stays empty.
    auto* loose = new API::HTTPScheduleRequestPage(*client);
    const std::string id = Id(*loose);
    EXPECT_TRUE(client->ScheduleGet().empty());
    // Deleting it destroys it on the server.
    delete loose;
    ASSERT_TRUE(server().waitJournal("Schedule.Destroy"));
    EXPECT_EQ(IdsOf(server().journal("Schedule.Destroy")), std::vector<std::string>{id});

    // Its owner may go first: the schedule is left without one.
    auto* survivor = new API::HTTPScheduleRequestPage(*client);
    const std::string survivorId = Id(*survivor);
    // The owner goes first. The schedule is then left with no owner but still reaches its server,
    // and deleting it still sends a destroy.
    releaseMultiClient();
    EXPECT_EQ(survivor->GetSchedulableObject(), nullptr);
    EXPECT_NE(survivor->ServerGet(), nullptr);
    delete survivor;
    ASSERT_TRUE(server().waitJournal("Schedule.Destroy", 2));
    EXPECT_EQ(IdsOf(server().journal("Schedule.Destroy")), (std::vector<std::string>{id, survivorId}));

    // Once its server is gone, deleting it sends nothing and touches nothing.
    auto* orphaned = new API::HTTPScheduleRequestPage(*port()->ProtocolHttpClientAdd());
    // Once the root goes, the schedule's server is null and deleting it journals nothing.
    releaseRoot();
    EXPECT_EQ(orphaned->ServerGet(), nullptr);
    delete orphaned;
}

// ---- Schedule groups ----------------------------------------------------------------

class GroupTest : public ScheduleTest {
protected:
    // Each call creates a new group under the root.
    ScheduleGroup* group() { return root().ScheduleGroupCreate(); }
    // A port's HTTP client with its page-request schedule.
    HTTPClient* scheduledClient(KestrixPort* p) {
        HTTPClient* client = p->ProtocolHttpClientAdd();
        client->RequestStartTypeSet(HTTPClient::RequestStartType::Scheduled);
        return client;
    }
};

TEST_F(GroupTest, StatusFollowsTheOperationsAndEmptyGroupsSendNothing) {
    ScheduleGroup* g = group();
    EXPECT_EQ(g->StatusGet(), ScheduleGroupStatus::Configuration);
    EXPECT_EQ(g->MembersLengthGet(), 0);
    // An empty group still enforces the order: Start and Stop throw until Prepare has run.
    EXPECT_THROW(g->Start(), PE::ScheduleNotPrepared);
    EXPECT_THROW(g->Stop(), PE::ScheduleNotPrepared);
    g->Prepare();
    EXPECT_EQ(g->StatusGet(), ScheduleGroupStatus::Prepared);
    // Stop on a prepared but unstarted group throws and leaves it prepared.
    EXPECT_THROW(g->Stop(), PE::ScheduleNotPrepared);
    EXPECT_EQ(g->StatusGet(), ScheduleGroupStatus::Prepared);
    g->Start();
    EXPECT_EQ(g->StatusGet(), ScheduleGroupStatus::Started);
    g->Stop();
    EXPECT_EQ(g->StatusGet(), ScheduleGroupStatus::Stopped);
    // After Stop, the group must be prepared again before Start.
    EXPECT_THROW(g->Start(), PE::ScheduleNotPrepared);
    connect(server());
    // None of these operations on an empty group sent a request.
    EXPECT_TRUE(server().journal("ScheduleGroup.Prepare").empty());
    EXPECT_TRUE(server().journal("ScheduleGroup.Start").empty());

    // The description carries the member count and the status text, which reads "stopped" here.
    const std::string description = g->DescriptionGet();
    EXPECT_NE(description.find("Number of members"), std::string::npos) << description;
    EXPECT_NE(description.find("stopped"), std::string::npos) << description;
}

TEST_F(GroupTest, AddingResetsThePreparationAndIsRefusedWhileStarted) {
    HTTPClient* client = scheduledClient(port());
    ScheduleGroup* g = group();
    g->MembersAdd(*client);
    g->Prepare();
    // Adding a member the group already has changes no count. It still returns the group to
    // Configuration, so Start throws until Prepare runs again.
    g->MembersAdd(*client);  // already a member
    EXPECT_EQ(g->MembersLengthGet(), 1);
    EXPECT_EQ(g->StatusGet(), ScheduleGroupStatus::Configuration);
    EXPECT_THROW(g->Start(), PE::ScheduleNotPrepared);

    g->Prepare();
    g->Start();
    // While started, adding is refused, even for a schedule, and the status stays Started.
    EXPECT_THROW(g->MembersAdd(*client->ScheduleGet()[0]), PE::ScheduleNotPrepared);
    EXPECT_EQ(g->StatusGet(), ScheduleGroupStatus::Started);
    // Removal and clearing are allowed while started and leave the status unchanged. Removing the
    // same member a second time does nothing.
    g->MembersRemove(*client);
    g->MembersRemove(*client);  // not a member any more: nothing happens
    g->MembersClear();
    EXPECT_EQ(g->StatusGet(), ScheduleGroupStatus::Started);
    EXPECT_EQ(g->MembersLengthGet(), 0);
}

TEST_F(GroupTest, SchedulesAreSentButNeitherListedNorCounted) {
    KestrixPort* p = port();
    HTTPClient* first = scheduledClient(p);
    HTTPClient* second = scheduledClient(p);
    ScheduleGroup* g = group();
    // Two schedules and one client are added, but only the client is listed and counted.
    g->MembersAdd(*first->ScheduleGet()[0]);
    g->MembersAdd(*second->ScheduleGet()[0]);
    g->MembersAdd(*first);
    EXPECT_EQ(g->MembersLengthGet(), 1);
    EXPECT_EQ(g->MembersGet(), std::vector<API::AbstractObject*>{first});

    // Prepare still sends all three ids in one request, with the client's id first.
    g->Prepare();
    const std::vector<Json> prepares = server().journal("ScheduleGroup.Prepare");
    ASSERT_EQ(prepares.size(), 1u);
    const std::vector<std::string> ids = Ids(prepares[0]);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], Id(*first));  // HTTP clients before schedules
    std::vector<std::string> schedules(ids.begin() + 1, ids.end());
    std::vector<std::string> expected{Id(*first->ScheduleGet()[0]), Id(*second->ScheduleGet()[0])};
    // The order of the two schedules is not fixed, so both sides are sorted before comparing.
    std::sort(schedules.begin(), schedules.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(schedules, expected);
}

TEST_F(GroupTest, OneRequestPerServerAndAFailureStopsTheWalk) {
    // A second server that refuses every ScheduleGroup.Start.
    InProcessServer second(kestrix::testserver::ScenarioOptions(
        R"({"replies": {"ScheduleGroup.Start": {"error": "InvalidConfig", "message": "refused"}}})"));
    HTTPClient* onFirst = scheduledClient(port());
    HTTPClient* onSecond = scheduledClient(port(second));
    ScheduleGroup* g = group();
    // The first server's member is an HTTP client and the second's only a
    // schedule, so the first server is addressed first.
    g->MembersAdd(*onFirst);
    g->MembersAdd(*onSecond->ScheduleGet()[0]);
    // Prepare sends one request per server, each carrying only that server's member.
    g->Prepare();
    ASSERT_EQ(server().journal("ScheduleGroup.Prepare").size(), 1u);
    ASSERT_EQ(second.journal("ScheduleGroup.Prepare").size(), 1u);
    EXPECT_EQ(Ids(server().journal("ScheduleGroup.Prepare")[0]), std::vector<std::string>{Id(*onFirst)});
    EXPECT_EQ(Ids(second.journal("ScheduleGroup.Prepare")[0]),
              std::vector<std::string>{Id(*onSecond->ScheduleGet()[0])});

    // The first server's Start went through and the second's was refused. The group throws
    // ConfigError and stays Prepared.
    EXPECT_THROW(g->Start(), API::ConfigError);
    EXPECT_EQ(g->StatusGet(), ScheduleGroupStatus::Prepared);
    EXPECT_EQ(server().journal("ScheduleGroup.Start").size(), 1u);
    EXPECT_EQ(second.journal("ScheduleGroup.Start").size(), 1u);
    // The root holds a port on the local `second`, so it is released before `second` goes out of
    // scope.
    releaseRoot();
}

TEST_F(GroupTest, SetScheduleGroupMovesAMemberOutOfItsFormerGroupOnly) {
    HTTPClient* client = scheduledClient(port());
    ScheduleGroup* g1 = group();
    ScheduleGroup* g2 = group();
    g1->MembersAdd(*client);
    // The client is now recorded as in g1, so a repeat set to g1 changes nothing.
    client->SetScheduleGroup(*g1);
    client->SetScheduleGroup(*g1);  // the recorded one: nothing happens
    EXPECT_EQ(g1->MembersLengthGet(), 1);
    // Moving to g2 removes the client from g1 but does not add it to g2.
    client->SetScheduleGroup(*g2);
    EXPECT_EQ(g1->MembersLengthGet(), 0);
    EXPECT_EQ(g2->MembersLengthGet(), 0);
    // Removing through the base class finds the member's set.
    g2->MembersAdd(*client);
    g2->MembersRemove(static_cast<API::GroupSchedulableObject&>(*client));
    EXPECT_EQ(g2->MembersLengthGet(), 0);
}

// Members destroyed while listed leave their groups: nothing freed is read
// (AddressSanitizer runs these), and later operations skip them.
TEST_F(GroupTest, DestroyedMembersAreSkipped) {
    KestrixPort* p = port();
    HTTPClient* kept = scheduledClient(p);
    HTTPClient* removed = scheduledClient(p);
    MultiScheduleClient* owner = multiClient();
    Schedule* schedule = owner->Add();
    ScheduleGroup* g = group();
    g->MembersAdd(*kept);
    g->MembersAdd(*removed);
    g->MembersAdd(*removed->ScheduleGet()[0]);
    g->MembersAdd(*schedule);
    removed->SetScheduleGroup(*g);

    // Removing the owner's schedule and the port's client, along with that client's schedule,
    // drops all three from the group. Only kept stays listed, and it is the only id Prepare sends.
    owner->ScheduleRemove(*schedule);
    p->ProtocolHttpClientRemove(*removed);
    EXPECT_EQ(g->MembersGet(), std::vector<API::AbstractObject*>{kept});
    g->Prepare();
    EXPECT_EQ(Ids(server().journal("ScheduleGroup.Prepare")[0]), std::vector<std::string>{Id(*kept)});

    // A new member at a reused address is a member like any other.
    HTTPClient* fresh = p->ProtocolHttpClientAdd();
    // The new client may sit at the removed one's address; it is counted alongside kept, two in
    // all.
    g->MembersAdd(*fresh);
    EXPECT_EQ(g->MembersLengthGet(), 2);
    g->MembersClear();
    EXPECT_EQ(g->MembersLengthGet(), 0);
}

TEST_F(GroupTest, DestroyingThePortOrTheRootWithLiveMembersIsSafe) {
    KestrixPort* p = port();
    HTTPClient* client = scheduledClient(p);
    ScheduleGroup* g = group();
    g->MembersAdd(*client);
    g->MembersAdd(*client->ScheduleGet()[0]);
    client->SetScheduleGroup(*g);
    // Destroying the port takes its client and schedule out of the group, so the count is 0 and
    // Prepare sends nothing.
    p->ServerGet()->PortDestroy(*p);
    EXPECT_EQ(g->MembersLengthGet(), 0);
    g->Prepare();
    EXPECT_TRUE(server().journal("ScheduleGroup.Prepare").empty());

    HTTPClient* other = scheduledClient(port(server()));
    ScheduleGroup* g2 = group();
    g2->MembersAdd(*other);
    g2->MembersAdd(*other->ScheduleGet()[0]);
    other->SetScheduleGroup(*g2);
    // The root is released while g2 still holds a live client and its schedule.
    releaseRoot();
}

TEST(ScheduleGroupStatusText, NamesAndRefusesOutOfRange) {
    // The status names need not match the enumerators: Configuration prints as "configure".
    EXPECT_EQ(API::ConvertScheduleGroupStatusToString(ScheduleGroupStatus::Configuration), "configure");
    EXPECT_EQ(API::ConvertScheduleGroupStatusToString(ScheduleGroupStatus::Error), "error");
    // A value outside the enumerators throws InvalidEnumException.
    EXPECT_THROW(API::ConvertScheduleGroupStatusToString(static_cast<ScheduleGroupStatus>(5)),
                 API::InvalidEnumException<ScheduleGroupStatus>);
}

}  // namespace
