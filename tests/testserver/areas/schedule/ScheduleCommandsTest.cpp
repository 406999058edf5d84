// The simulated server's HTTP, PPPoE, schedule and schedule group commands,
// driven by the library's RPC client: what they create and keep, what goes
// with a destroyed owner, and the errors a real server gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "areas/port/PortClientFixture.h"
#include "areas/http/HTTPObjects.h"
#include "areas/schedule/ScheduleObjects.h"
#include "communication/ProtocolCommands.h"
#include "communication/ScheduleCommands.h"

namespace kestrix {
namespace testserver {
namespace {

using Orvanta::RPC::RemoteId;
using Ids = std::vector<RemoteId>;
using Names = std::vector<std::string>;
namespace Port = Orvanta::Communication::Port;
using HTTPClientCreate = Orvanta::Communication::HTTP::Client::Create;
using HTTPClientDestroy = Orvanta::Communication::HTTP::Client::Destroy;
using CreatePageRequestSchedule = Orvanta::Communication::HTTP::Client::CreatePageRequestSchedule;
using HTTPServerCreate = Orvanta::Communication::HTTP::Server::Create;
using HTTPServerDestroy = Orvanta::Communication::HTTP::Server::Destroy;
using PPPoEClientCreate = Orvanta::Communication::PPPoE::Client::Create;
using Orvanta::Communication::Schedule::Destroy;
using Orvanta::Communication::Schedule::Prepare;
using Orvanta::Communication::Schedule::SetInitialTimeToWait;
using Orvanta::Communication::Schedule::Start;
using Orvanta::Communication::Schedule::Stop;
using GroupPrepare = Orvanta::Communication::ScheduleGroup::Prepare;
using GroupStart = Orvanta::Communication::ScheduleGroup::Start;
using GroupStop = Orvanta::Communication::ScheduleGroup::Stop;

// What the server keeps of a schedulable object.
struct Status {
    // The run state the server keeps; together with the two counters it is what statusOf reads and
    // what the expectations compare.
    RunState state;
    // Counts every start, including a restart of an object already started; stops counts only
    // stops of a started object.
    int starts;
    int stops;
    // Memberwise equality, so EXPECT_EQ can compare a whole Status in one check.
    bool operator==(const Status& o) const { return state == o.state && starts == o.starts && stops == o.stops; }
};
// Lets gtest print a Status in a failure message, e.g. "prepared starts=0 stops=0". kNames is
// indexed by the enum's value, so its order has to follow the RunState declaration.
void PrintTo(const Status& run, std::ostream* os) {
    static const char* const kNames[] = {"configured", "prepared", "started", "stopped"};
    *os << kNames[static_cast<int>(run.state)] << " starts=" << run.starts << " stops=" << run.stops;
}

// A newly created schedulable object, configured and never started or stopped; any object left out
// of every request keeps this status.
const Status kFresh{RunState::Configured, 0, 0};

// Builds on PortClientFixture, which supplies client, server, port_, interface_ and newPort. Every
// helper that reads server state goes through onLoop, since stored objects are used on the loop
// thread only.
class ScheduleCommands : public PortClientFixture {
protected:
    // Sends a create command whose only argument is the owner and returns the remote id the
    // command answers with.
    template <class Cmd>
    RemoteId create(const RemoteId& owner) {
        return client().do_send<Cmd>(std::make_tuple(owner));
    }
    // Sends any command with its arguments packed in a tuple and drops the answer; tests wrap it
    // in ErrorOf where a refusal is expected.
    template <class Cmd, class... Args>
    void send(Args... args) {
        client().do_send<Cmd>(std::make_tuple(args...));
    }

    // The stored object's kind and owner; kind "" when it is gone.
    std::pair<std::string, RemoteId> lookup(const RemoteId& id) {
        // Runs on the loop thread and hands back the lambda's result; an id not in the store gives
        // an empty kind and a default RemoteId.
        return server().onLoop([&] {
            auto object = state().objects.find(id);
            return object ? std::make_pair(std::string(object->kind()), object->owner())
                          : std::make_pair(std::string(), RemoteId());
        });
    }
    // Relies on every stored kind having a non-empty name, so an empty kind can only mean the
    // object is gone.
    bool exists(const RemoteId& id) { return !lookup(id).first.empty(); }
    // Counts stored objects of any kind; it shows that refused requests neither add nor drop one.
    std::size_t objectCount() {
        return server().onLoop([this] { return state().objects.size(); });
    }

    // Reads the object as type T, so it is called only with ids known to exist and to be of that
    // type; the Status is copied out on the loop thread.
    template <class T>
    Status statusOf(const RemoteId& id) {
        return server().onLoop([&] {
            auto object = state().objects.get<T>(id);
            return Status{object->state(), object->starts(), object->stops()};
        });
    }
    // The nanoseconds the schedule keeps, as set by Schedule.SetInitialTimeToWait.
    long long initialTimeToWait(const RemoteId& id) {
        return server().onLoop([&] { return state().objects.get<Schedule>(id)->initialTimeToWait; });
    }

    // Prepare, Start and Stop of a group.
    std::vector<std::function<void(const Ids&)>> groupCommands() {
        // Gives Prepare, Start and Stop of a group in that order, so one list of cases can run
        // against each of the three commands.
        return {[this](const Ids& ids) { send<GroupPrepare>(ids); }, [this](const Ids& ids) { send<GroupStart>(ids); },
                [this](const Ids& ids) { send<GroupStop>(ids); }};
    }
};

// The error names ErrorOf gives for every refused request in these tests.
const Names kInvalidConfig{"DomainError", "ConfigError", "InvalidConfig"};

// Checks that each create stores the right kind with the right owner: a schedule belongs to its
// HTTP client and the rest to the port. New schedulables must be fresh, and all fourteen commands
// must be offered.
TEST_F(ScheduleCommands, CreatedObjectsBelongToTheirOwnerAndAreJournaled) {
    const RemoteId http = create<HTTPClientCreate>(port_);
    const RemoteId schedule = create<CreatePageRequestSchedule>(http);
    const RemoteId httpServer = create<HTTPServerCreate>(port_);
    const RemoteId pppoe = create<PPPoEClientCreate>(port_);

    EXPECT_EQ(lookup(http), std::make_pair(std::string("HTTPClient"), port_));
    EXPECT_EQ(lookup(schedule), std::make_pair(std::string("Schedule"), http));
    EXPECT_EQ(lookup(httpServer), std::make_pair(std::string("HTTPServer"), port_));
    EXPECT_EQ(lookup(pppoe), std::make_pair(std::string("PPPoEClient"), port_));
    EXPECT_EQ(statusOf<Schedule>(schedule), kFresh);
    EXPECT_EQ(statusOf<HTTPClient>(http), kFresh);
    EXPECT_EQ(initialTimeToWait(schedule), 0);

    // The command names the server reports through the RPC GetCommands request; each name below
    // must be among them, and a missing one is printed with the failure.
    const std::vector<std::string> offered = client().do_send<Orvanta::RPC::Detail::GetCommands>({});
    for (const char* name :
         {"HTTP.Client.Create", "HTTP.Client.Destroy", "HTTP.Client.CreatePageRequestSchedule", "HTTP.Server.Create",
          "HTTP.Server.Destroy", "PPPoE.Client.Create", "Schedule.SetInitialTimeToWait", "Schedule.Prepare",
          "Schedule.Start", "Schedule.Stop", "Schedule.Destroy", "ScheduleGroup.Prepare", "ScheduleGroup.Start",
          "ScheduleGroup.Stop"}) {
        EXPECT_NE(std::find(offered.begin(), offered.end(), name), offered.end()) << name;
    }

    // A group request carries every id in one node, in list order.
    send<GroupPrepare>(Ids{schedule, http});
    // The journal holds one entry per received ScheduleGroup.Prepare, so exactly one is expected
    // here.
    const std::vector<Json> journal = server().journal("ScheduleGroup.Prepare");
    ASSERT_EQ(journal.size(), 1u);
    // The request's first argument is a single INT64 list node holding both ids, the schedule
    // first and then the HTTP client, as they were sent.
    const Json& ids = journal[0]["args"]["LIST"].asArray().at(0)["INT64"];
    ASSERT_EQ(ids.asArray().size(), 2u);
    EXPECT_EQ(ids.asArray()[0].asInt(), schedule.asInt64());
    EXPECT_EQ(ids.asArray()[1].asInt(), http.asInt64());
}

// Each refused request must fail with InvalidConfig and the exact message. A missing owner or
// target gives "no object with remote id", and a wrong one names its kind and the kind wanted.
TEST_F(ScheduleCommands, UnknownIdsAndIdsOfAnotherKindAreRefused) {
    const RemoteId http = create<HTTPClientCreate>(port_);
    const RemoteId schedule = create<CreatePageRequestSchedule>(http);
    const RemoteId httpServer = create<HTTPServerCreate>(port_);
    // The test relies on no stored object having id 999.
    const RemoteId missing(999);
    const std::string p = port_.toString(), h = http.toString(), v = httpServer.toString();
    // The stored count before the refused requests, compared after them.
    const std::size_t stored = objectCount();

    struct Case {
        std::string message;
        std::function<void()> call;
    };
    // Create commands check the owner's kind: Port for an HTTP server or PPPoE client, HTTPClient
    // for a schedule. Other commands check their target's kind, so an HTTP client can neither be
    // destroyed as a server nor started as a schedule.
    const std::vector<Case> cases = {
        {"no object with remote id 999", [&] { create<HTTPClientCreate>(missing); }},
        {"remote id " + interface_.toString() + " is of kind Interface, not Port",
         [&] { create<HTTPServerCreate>(interface_); }},
        {"remote id " + h + " is of kind HTTPClient, not Port", [&] { create<PPPoEClientCreate>(http); }},
        {"remote id " + p + " is of kind Port, not HTTPClient", [&] { create<CreatePageRequestSchedule>(port_); }},
        {"remote id " + v + " is of kind HTTPServer, not HTTPClient", [&] { send<HTTPClientDestroy>(httpServer); }},
        {"remote id " + h + " is of kind HTTPClient, not HTTPServer", [&] { send<HTTPServerDestroy>(http); }},
        {"remote id " + h + " is of kind HTTPClient, not Schedule", [&] { send<Start>(http); }},
        {"remote id " + p + " is of kind Port, not Schedule", [&] { send<SetInitialTimeToWait>(port_, 1); }},
        {"no object with remote id 999", [&] { send<Destroy>(missing); }},
        {"remote id " + h + " is of kind HTTPClient, not Schedule", [&] { send<Destroy>(http); }},
    };
    for (const Case& c : cases) {
        std::string message;
        // ErrorOf fills message with the error text; c.message is printed when the names differ.
        EXPECT_EQ(ErrorOf(c.call, &message), kInvalidConfig) << c.message;
        EXPECT_EQ(message, c.message);
    }
    // Nothing was created or dropped by the refused requests.
    EXPECT_EQ(objectCount(), stored);
    // The objects used as wrong targets all survive, so no refused destroy dropped anything.
    EXPECT_TRUE(exists(http) && exists(schedule) && exists(httpServer) && exists(port_));
}

// Destroying a port drops the objects on it and, through their owner, the schedules of its HTTP
// client. The chain on a second port stays and still works.
TEST_F(ScheduleCommands, PortDestroyDropsWhatIsOnItAndNothingElse) {
    const RemoteId http = create<HTTPClientCreate>(port_);
    const RemoteId schedules[] = {create<CreatePageRequestSchedule>(http), create<CreatePageRequestSchedule>(http)};
    const RemoteId httpServer = create<HTTPServerCreate>(port_);
    const RemoteId pppoe = create<PPPoEClientCreate>(port_);
    const RemoteId otherPort = newPort();
    const RemoteId otherHttp = create<HTTPClientCreate>(otherPort);
    const RemoteId otherSchedule = create<CreatePageRequestSchedule>(otherHttp);

    client().do_send<Port::Destroy>(std::make_tuple(port_));
    for (const RemoteId& id : {port_, http, schedules[0], schedules[1], httpServer, pppoe}) {
        EXPECT_FALSE(exists(id)) << id;
    }
    for (const RemoteId& id : {otherPort, otherHttp, otherSchedule}) EXPECT_TRUE(exists(id)) << id;

    std::string message;
    // A dropped schedule is then unknown rather than of another kind, so the message is "no object
    // with remote id" plus its id.
    EXPECT_EQ(ErrorOf([&] { send<Start>(schedules[1]); }, &message), kInvalidConfig);
    EXPECT_EQ(message, "no object with remote id " + schedules[1].toString());
    EXPECT_EQ(ErrorOf([&] { send<HTTPServerDestroy>(httpServer); }), kInvalidConfig);
    // A schedule on the other port still starts, so the destroy left it usable.
    send<Start>(otherSchedule);
    EXPECT_EQ(statusOf<Schedule>(otherSchedule).state, RunState::Started);
}

// Destroying one schedule leaves its sibling and its owner. Destroying a client drops its own
// schedule but not another client's, and every later request on a destroyed id is refused.
TEST_F(ScheduleCommands, DestroyOfAClientOrAScheduleDropsOnlyWhatItOwns) {
    const RemoteId first = create<HTTPClientCreate>(port_);
    const RemoteId second = create<HTTPClientCreate>(port_);
    const RemoteId a = create<CreatePageRequestSchedule>(first);
    const RemoteId b = create<CreatePageRequestSchedule>(first);
    const RemoteId c = create<CreatePageRequestSchedule>(second);

    send<Destroy>(b);
    EXPECT_FALSE(exists(b));
    EXPECT_TRUE(exists(a) && exists(first));
    // A second destroy of the same id is refused, since b is no longer stored.
    EXPECT_EQ(ErrorOf([&] { send<Destroy>(b); }), kInvalidConfig);

    send<HTTPClientDestroy>(first);
    EXPECT_FALSE(exists(first) || exists(a));
    EXPECT_TRUE(exists(second) && exists(c) && exists(port_));
    EXPECT_EQ(ErrorOf([&] { send<HTTPClientDestroy>(first); }), kInvalidConfig);
    // A destroyed client can no longer own new schedules.
    EXPECT_EQ(ErrorOf([&] { create<CreatePageRequestSchedule>(first); }), kInvalidConfig);

    const RemoteId httpServer = create<HTTPServerCreate>(port_);
    send<HTTPServerDestroy>(httpServer);
    EXPECT_FALSE(exists(httpServer));
    EXPECT_TRUE(exists(port_));
}

// Each case is sent in turn; an accepted value replaces the kept one and a refused one leaves it.
// Trace: 5000000000 is kept, -1 is refused (still 5000000000), 0 is kept, max is kept, and min is
// refused (still max).
TEST_F(ScheduleCommands, InitialTimeToWaitRefusesNegativeValuesAndKeepsTheLastAccepted) {
    const RemoteId schedule = create<CreatePageRequestSchedule>(create<HTTPClientCreate>(port_));
    struct Case {
        std::int64_t value;
        bool accepted;
    };
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    long long kept = 0;
    // 5000000000 does not fit in 32 bits, so this also checks that the full Int64 argument is
    // kept.
    for (const Case& c : std::vector<Case>{{5000000000, true}, {-1, false}, {0, true}, {max, true}, {min, false}}) {
        std::string message;
        const Names error = ErrorOf([&] { send<SetInitialTimeToWait>(schedule, c.value); }, &message);
        if (c.accepted) {
            EXPECT_TRUE(error.empty()) << c.value;
            kept = c.value;
        } else {
            EXPECT_EQ(error, kInvalidConfig) << c.value;
            // A refusal's message is only the value itself, e.g. "-1".
            EXPECT_EQ(message, std::to_string(c.value));
        }
        EXPECT_EQ(initialTimeToWait(schedule), kept) << c.value;
    }
}

// Traces the state machine. Stop before Start changes nothing, each Start counts even when already
// started, only a Stop of a started schedule counts, and Prepare keeps both counters.
TEST_F(ScheduleCommands, ScheduleStepsMoveItsStateAndStopOnlyStopsAStartedOne) {
    const RemoteId schedule = create<CreatePageRequestSchedule>(create<HTTPClientCreate>(port_));
    struct Step {
        std::function<void()> call;
        Status after;
    };
    // Counters per step: two Starts give starts 1 then 2, two Stops give stops 1 and then still 1,
    // and the final Prepare and Start give starts 3.
    const std::vector<Step> steps = {
        {[&] { send<Stop>(schedule); }, kFresh},
        {[&] { send<Prepare>(schedule); }, {RunState::Prepared, 0, 0}},
        {[&] { send<Stop>(schedule); }, {RunState::Prepared, 0, 0}},
        {[&] { send<Start>(schedule); }, {RunState::Started, 1, 0}},
        {[&] { send<Start>(schedule); }, {RunState::Started, 2, 0}},
        {[&] { send<Stop>(schedule); }, {RunState::Stopped, 2, 1}},
        {[&] { send<Stop>(schedule); }, {RunState::Stopped, 2, 1}},
        {[&] { send<Prepare>(schedule); }, {RunState::Prepared, 2, 1}},
        {[&] { send<Start>(schedule); }, {RunState::Started, 3, 1}},
    };
    // The step index is printed so a failing step can be found.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].call();
        EXPECT_EQ(statusOf<Schedule>(schedule), steps[i].after) << "step " << i;
    }
}

// A group acts on the listed ids only. An HTTP client can be a member beside schedules, and
// outside stays fresh even though other, a schedule of the same owner, is listed.
TEST_F(ScheduleCommands, GroupCommandsDriveEveryMember) {
    const RemoteId http = create<HTTPClientCreate>(port_);
    const RemoteId own = create<CreatePageRequestSchedule>(http);
    const RemoteId otherHttp = create<HTTPClientCreate>(newPort());
    const RemoteId other = create<CreatePageRequestSchedule>(otherHttp);
    const RemoteId outside = create<CreatePageRequestSchedule>(otherHttp);
    const Ids members{own, http, other};

    send<Start>(own);  // a member already running starts over
    // Prepare moves own out of Started without touching its counters.
    send<GroupPrepare>(members);
    for (const RemoteId& id : {own, other}) EXPECT_EQ(statusOf<Schedule>(id).state, RunState::Prepared) << id;
    EXPECT_EQ(statusOf<HTTPClient>(http), (Status{RunState::Prepared, 0, 0}));
    send<GroupStart>(members);
    send<GroupStop>(members);
    // own counts the start before the group and the group start (2), then the group stop (1);
    // other and http start only once.
    EXPECT_EQ(statusOf<Schedule>(own), (Status{RunState::Stopped, 2, 1}));
    EXPECT_EQ(statusOf<Schedule>(other), (Status{RunState::Stopped, 1, 1}));
    EXPECT_EQ(statusOf<HTTPClient>(http), (Status{RunState::Stopped, 1, 1}));
    // outside and otherHttp were not listed, so they are still fresh.
    EXPECT_EQ(statusOf<Schedule>(outside), kFresh);
    EXPECT_EQ(statusOf<HTTPClient>(otherHttp), kFresh);

    // Stopping members that are not running changes nothing; an empty list
    // is accepted.
    send<GroupStop>(Ids{own, otherHttp});
    EXPECT_EQ(statusOf<Schedule>(own), (Status{RunState::Stopped, 2, 1}));
    EXPECT_EQ(statusOf<HTTPClient>(otherHttp), kFresh);
    // An empty id list passes the checks and drives nothing, so each group command returns without
    // error.
    for (const auto& group : groupCommands()) EXPECT_TRUE(ErrorOf([&] { group(Ids{}); }).empty());
}

// Each refused group request fails with the first bad id's message and changes none of the valid
// members listed, whichever of the three commands it is.
TEST_F(ScheduleCommands, GroupCommandsCheckEveryIdBeforeChangingAny) {
    const RemoteId http = create<HTTPClientCreate>(port_);
    const RemoteId schedule = create<CreatePageRequestSchedule>(http);
    const RemoteId httpServer = create<HTTPServerCreate>(port_);
    const RemoteId pppoe = create<PPPoEClientCreate>(port_);
    // gone is created and then destroyed, so its id was real but is no longer stored.
    const RemoteId gone = create<CreatePageRequestSchedule>(http);
    send<Destroy>(gone);

    struct Case {
        Ids ids;
        std::string message;
    };
    // The wanted kinds are listed in the order they were added to GroupMembers: Schedule,
    // HTTPClient, Stream.
    const auto kindError = [](const RemoteId& id, const char* kind) {
        return "remote id " + id.toString() + " is of kind " + kind + ", not Schedule or HTTPClient or Stream";
    };
    // The bad id stands last, in the middle or first. The HTTP server and PPPoE client are stored
    // objects whose kinds were not added as members.
    const std::vector<Case> cases = {
        {{schedule, http, RemoteId(999)}, "no object with remote id 999"},
        {{schedule, gone, http}, "no object with remote id " + gone.toString()},
        {{http, schedule, port_}, kindError(port_, "Port")},
        {{schedule, httpServer}, kindError(httpServer, "HTTPServer")},
        {{pppoe, schedule}, kindError(pppoe, "PPPoEClient")},
    };
    for (const auto& group : groupCommands()) {
        for (const Case& c : cases) {
            std::string message;
            EXPECT_EQ(ErrorOf([&] { group(c.ids); }, &message), kInvalidConfig) << c.message;
            EXPECT_EQ(message, c.message);
        }
    }
    // After fifteen refused requests the valid members are still fresh, so no part of a list was
    // applied.
    EXPECT_EQ(statusOf<Schedule>(schedule), kFresh);
    EXPECT_EQ(statusOf<HTTPClient>(http), kFresh);

    // A refused stop leaves running members running.
    send<GroupStart>(Ids{schedule, http});
    // The stop is refused on httpServer after schedule and http were checked, and both stay
    // Started with no stop counted.
    EXPECT_EQ(ErrorOf([&] { send<GroupStop>(Ids{schedule, http, httpServer}); }), kInvalidConfig);
    EXPECT_EQ(statusOf<Schedule>(schedule), (Status{RunState::Started, 1, 0}));
    EXPECT_EQ(statusOf<HTTPClient>(http), (Status{RunState::Started, 1, 0}));
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
