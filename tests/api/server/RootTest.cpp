// The root object: the process-wide instance, the connection lists, the
// bulk operations grouped per connection, and the teardown order.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "api/core/Exception.h"
#include "api/port/KestrixPort.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "api/schedule/Schedule.h"
#include "api/schedule/ScheduleGroup.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixServer.h"
#include "api/server/Rallex.h"
#include "api/server/RallexServiceInfo.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"

namespace {

using namespace srvtest;
using API::KestrixPort;
using API::KestrixServer;
using kestrix::testserver::Role;
using kestrix::testserver::ScenarioOptions;

// Wall-clock nanoseconds since the epoch, read from the same clock on both sides of a call so that
// a start time the call returns can be bracketed, for example between before + 600 and after +
// 600.
long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// ---- The process-wide instance -------------------------------------------------
// Each case runs in a child process of its own: destroying the instance is
// final for the process.

class RootInstance : public ::testing::Test {
protected:
    // The threadsafe style starts the child as a fresh run of the test binary, so each case gets
    // its own process-wide instance and may destroy it without touching the parent or any other
    // case.
    RootInstance() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(RootInstance, IsCreatedOnceAndGoneForGoodAfterDestroy) {
    // Gtest assertions made inside the child never reach the parent, so every check is folded into
    // ok and reported as the exit code; the empty pattern accepts any output on stderr.
    EXPECT_EXIT(
        {
            API::Kestrix* root = API::Kestrix::InstanceGet();
            bool ok = root == API::Kestrix::InstanceGet() && root->APIVersionGet() == "2.24.0" &&
                      root->ServerCount() == 0;
            API::Kestrix::DestroyInstance();
            try {
                // Reaching the next line means InstanceGet returned after the destroy instead of
                // throwing, which clears ok.
                API::Kestrix::InstanceGet();
                ok = false;
            } catch (const std::runtime_error& e) {
                // Combining with ok keeps a failure from the checks made before the destroy.
                ok = ok && std::string(e.what()) == "KX Instance already destroyed.";
            }
            API::Kestrix::DestroyInstance();  // a second time does nothing
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RootInstance, DestroyBeforeFirstUseLeavesNoInstance) {
    EXPECT_EXIT(
        {
            API::Kestrix::DestroyInstance();
            bool ok = false;
            try {
                // A destroy made before any InstanceGet still counts: the first access afterwards
                // throws the same message as after a normal destroy.
                API::Kestrix::InstanceGet();
            } catch (const std::runtime_error& e) {
                ok = std::string(e.what()) == "KX Instance already destroyed.";
            }
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The root made in main outlives every static made after it: its release at
// exit destroys the port still alive with the command's wire name, which was
// first used after the root was made.
TEST_F(RootInstance, ExitReleasesTheRootAfterTheStaticsMadeAfterIt) {
    EXPECT_EXIT(
        {
            // Made before the root, so destroyed after it: sees what the
            // root's release sent.
            struct ServerCheckedAtExit {
                // Port replies for two creates; the expectation below shows the ids they hand out
                // as 501 and then 502.
                InProcessServer server{ScenarioOptions("{\"replies\": {" + PortReplies(2) + "}}")};
                ~ServerCheckedAtExit() {
                    // Two Port.Destroy entries are awaited: one from the explicit PortDestroy and
                    // one from the root's release at exit.
                    server.waitJournal("Port.Destroy", 2);
                    std::vector<long long> destroyed;
                    for (const Json& entry : server.journal("Port.Destroy")) {
                        for (long long id : FirstArgumentInts(entry)) destroyed.push_back(id);
                    }
                    // Inside exit-time destruction a second exit call is not allowed, so the
                    // failure ends the process at once with code 3, which EXPECT_EXIT reports as a
                    // mismatch; 501 must come first because it was destroyed explicitly before
                    // exit.
                    if (destroyed != std::vector<long long>{501, 502}) std::_Exit(3);
                }
            };
            static ServerCheckedAtExit checked;
            API::KestrixServer* server =
                API::Kestrix::InstanceGet()->ServerAdd(checked.server.host(), checked.server.port(), kTimeout);
            KestrixPort* first = server->PortCreate("trunk-1-1");
            server->PortCreate("trunk-1-2");
            server->PortDestroy(*first);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- Connection lists ------------------------------------------------------------

using RootTest = ConnectionTest;

TEST_F(RootTest, RemovingAServerKeepsTheOthersInOrder) {
    InProcessServer a, b, c;
    KestrixServer* first = connect(a);
    KestrixServer* second = connect(b);
    KestrixServer* third = connect(c);
    // Removing the middle entry closes the gap, and the remaining servers keep the order in which
    // they were added.
    root().ServerRemove(*second);
    EXPECT_EQ(root().ServerGet(), (std::vector<KestrixServer*>{first, third}));
    EXPECT_EQ(root().ServerCount(), 2);
    root().ServerRemove(*second);  // gone already: nothing happens
    EXPECT_EQ(root().ServerCount(), 2);
    // Removing all servers empties the list in one call.
    root().ServerRemoveAll();
    EXPECT_EQ(root().ServerCount(), 0);
}

TEST_F(RootTest, UnreachableRallexLeavesTheListUnchanged) {
    // No server is started on this port, so the add fails at the connect.
    const unsigned short closed = ClosedPort();
    try {
        root().RallexAdd("127.0.0.1", closed, kTimeout);
        FAIL();
    } catch (const API::RallexUnreachable& e) {
        // The exception's info is host:port exactly as passed to RallexAdd.
        EXPECT_EQ(e.getInfo(), "127.0.0.1:" + std::to_string(closed));
    }
    // A failed add leaves no half-made entry in the rendezvous list.
    EXPECT_TRUE(root().RallexGet().empty());
}

TEST_F(RootTest, RallexTranslatesRemoteErrorsThroughItsOwnTable) {
    // The first timestamp request fails once with a remote error name, and later ones answer 42;
    // GetVersion is removed from the command list, so the version query can only fail.
    InProcessServer rendezvous(ScenarioOptions(R"({"replies": {"RLDaemon.GetCurrentTimestamp": [
        {"error": "UnknownMobileDevice", "message": "who", "once": true}, {"payload": {"INT64": [42]}}],
        "RLDaemon.GetSeries": {"payload": {"STRING": ["S"]}}, "RLDaemon.GetType": {"payload": {"STRING": ["R"]}}},
        "remove_commands": ["RLDaemon.GetVersion"]})",
                                               Role::Rendezvous));
    API::Rallex* rallex = root().RallexAdd(rendezvous.host(), rendezvous.port(), kTimeout);
    try {
        rallex->TimestampGet();
        FAIL();
    } catch (const API::PrivateExceptions::UnknownMobileDevice& e) {
        EXPECT_EQ(e.getInfo(), "who");
        EXPECT_EQ(e.GetServer(), "127.0.0.1");
    }
    // The once-only error has been used up, so the same connection answers the next call normally.
    EXPECT_EQ(rallex->TimestampGet(), 42);
    EXPECT_EQ(rallex->ServiceInfoGet()->TypeGet(), "R");
    EXPECT_EQ(rallex->ServiceInfoGet()->SeriesGet(), "S");
    // A command missing from the server's list is raised as UnsupportedFeature, not sent.
    EXPECT_THROW(rallex->ServiceInfoGet()->VersionGet(), API::UnsupportedFeature);
    EXPECT_EQ(root().RallexGet(), std::vector<API::Rallex*>{rallex});
    root().RallexRemove(*rallex);
    EXPECT_TRUE(root().RallexGet().empty());
}

// ---- Bulk port and schedule operations -------------------------------------------

TEST_F(RootTest, PortsAreStartedWithOneRequestPerServerInServerAddressOrder) {
    // The expectations below show these replies handing out port ids 100 and 101 on a, and 200 on
    // b.
    InProcessServer a(ScenarioOptions("{\"replies\": {" + PortReplies(2, 100) + "}}"));
    InProcessServer b(ScenarioOptions("{\"replies\": {" + PortReplies(1, 200) + "}}"));
    KestrixServer* sa = connect(a);
    KestrixServer* sb = connect(b);
    KestrixPort* a1 = sa->PortCreate("nontrunk-1");
    KestrixPort* a2 = sa->PortCreate("trunk-1-1");
    KestrixPort* b1 = sb->PortCreate("nontrunk-1");

    // An empty list sends no request to any server.
    root().PortsStart({});
    EXPECT_TRUE(a.journal("Server.StartPorts").empty());
    EXPECT_TRUE(b.journal("Server.StartPorts").empty());

    // The ports are grouped per server and sent as one request each; inside a group the given
    // order and the duplicate a2 are kept, so a receives 101, 100, 101.
    root().PortsStart({a2, b1, a1, a2});
    ASSERT_EQ(a.journal("Server.StartPorts").size(), 1u);
    ASSERT_EQ(b.journal("Server.StartPorts").size(), 1u);
    EXPECT_EQ(FirstArgumentInts(a.journal("Server.StartPorts")[0]), (std::vector<long long>{101, 100, 101}));
    EXPECT_EQ(FirstArgumentInts(b.journal("Server.StartPorts")[0]), std::vector<long long>{200});

    // Stopping all uses each connection's own port list, which is in inventory order; trunk-1-1
    // (101) comes before nontrunk-1 (100).
    root().PortsStopAll();
    EXPECT_EQ(FirstArgumentInts(a.journal("Server.StopPorts").at(0)), (std::vector<long long>{101, 100}));
    EXPECT_EQ(FirstArgumentInts(b.journal("Server.StopPorts").at(0)), std::vector<long long>{200});
    // A null entry is refused before any request, so a's StopPorts count stays at one.
    EXPECT_THROW(root().PortsStop({a1, nullptr}), API::PrivateExceptions::NullPointerException);
    EXPECT_EQ(a.journal("Server.StopPorts").size(), 1u);
    // The root is released here, before a and b are destroyed at the end of the test.
    releaseRoot();
}

TEST_F(RootTest, BulkPortStartCallsServersInAddressOrderAndStopsAtTheFirstFailure) {
    // Both servers refuse StartPorts, so the first server called makes the bulk call throw.
    InProcessServer a(ScenarioOptions("{\"replies\": {" + PortReplies(1, 100) +
                                      R"(, "Server.StartPorts": {"error": "NotAllowed", "message": "busy"}}})"));
    InProcessServer b(ScenarioOptions("{\"replies\": {" + PortReplies(1, 200) +
                                      R"(, "Server.StartPorts": {"error": "NotAllowed", "message": "busy"}}})"));
    KestrixServer* sa = connect(a);
    KestrixServer* sb = connect(b);
    KestrixPort* pa = sa->PortCreate("nontrunk-1");
    KestrixPort* pb = sb->PortCreate("nontrunk-1");
    // Whatever the order given, the server with the lower address is called first.
    for (const std::vector<KestrixPort*>& ports : {std::vector<KestrixPort*>{pa, pb}, std::vector<KestrixPort*>{pb, pa}}) {
        // Two orders are tried, and each of them throws at the first server called.
        EXPECT_THROW(root().PortsStart(ports), API::PrivateExceptions::NotAllowed);
    }
    // The order is that of the KestrixServer pointers: the lower pointer's server receives both
    // requests and the other receives none, because the call stops at the first failure.
    InProcessServer& first = sa < sb ? a : b;
    InProcessServer& second = sa < sb ? b : a;
    EXPECT_EQ(first.journal("Server.StartPorts").size(), 2u);
    EXPECT_TRUE(second.journal("Server.StartPorts").empty());
    releaseRoot();
}

// A schedulable object under a port and a schedule kind, standing for any
// object that owns schedules.
class Owner : public API::SchedulableObject {
public:
    // The base is given the port and a type name; the client is taken from the same port, so
    // schedule requests travel over that port's connection.
    explicit Owner(KestrixPort& port) : SchedulableObject(port, "Owner"), port_(port) {}
    const Orvanta::RPC::Client& getClient() const override { return port_.getClient(); }
    // Declared here and defined after Timed, because its body constructs a Timed.
    API::Schedule* createSchedule(const std::type_info&) override;
    // Lists a schedule with the given id.
    API::Schedule* Add(long long id) {
        // createSchedule receives only a type, so the id is passed to it through nextId_, which
        // must be set before the call.
        nextId_ = id;
        return addSchedule(createSchedule(typeid(API::Schedule)));
    }

private:
    KestrixPort& port_;
    long long nextId_ = 0;
};

class Timed : public API::ScheduleHelper<Timed> {
public:
    // The numeric id becomes the remote id, which the start and stop requests carry as their first
    // argument.
    Timed(Owner& owner, long long id) : ScheduleHelper<Timed>(owner, Orvanta::RPC::RemoteId(id), "Timed") {}
};

// The type argument is ignored; every schedule made here is a Timed that uses the pending nextId_.
API::Schedule* Owner::createSchedule(const std::type_info&) { return new Timed(*this, nextId_); }

TEST_F(RootTest, SchedulesStartOneByOneAndStopAtTheFirstFailure) {
    // Schedule.Start answers succeed, fail with ConfigAttemptedDuringRun, then succeed, each once,
    // so only the second start fails.
    InProcessServer& s = start("{\"replies\": {" + PortReplies(1) + R"(,
        "Schedule.Start": [{"once": true}, {"error": "ConfigAttemptedDuringRun", "message": "running", "once": true},
                           {"once": true}], "Schedule.Stop": {}}})");
    KestrixServer* connection = connect(s);
    API::ChildObject<Owner> owner(new Owner(*connection->PortCreate("nontrunk-1")));
    owner->Initialize();
    std::vector<API::Schedule*> schedules;
    // Schedules 31, 32 and 33 are listed under one owner on one port.
    for (long long id : {31, 32, 33}) schedules.push_back(owner->Add(id));
    // The schedule reaches its server through owner, port and connection.
    EXPECT_EQ(schedules[0]->ServerGet(), connection);

    // Schedules are started with one request each, in the given order; the failure at 32 stops the
    // loop, so 33 is never sent.
    EXPECT_THROW(root().SchedulesStart(schedules), API::PrivateExceptions::ConfigAttemptedDuringRun);
    std::vector<long long> started;
    for (const Json& entry : s.journal("Schedule.Start")) started.push_back(FirstArgumentInts(entry).at(0));
    EXPECT_EQ(started, (std::vector<long long>{31, 32}));

    // Stopping also sends one request per schedule in the given order (33, then 31) and does not
    // regroup them.
    root().SchedulesStop({schedules[2], schedules[0]});
    std::vector<long long> stopped;
    for (const Json& entry : s.journal("Schedule.Stop")) stopped.push_back(FirstArgumentInts(entry).at(0));
    EXPECT_EQ(stopped, (std::vector<long long>{33, 31}));
    // The owner and its schedules are released here, while the connection they use is still listed
    // under the root.
    owner.reset();
}

// ---- Wireless endpoints -------------------------------------------------------------

std::string RendezvousReplies(long long start, long long now) {
    // StartMobileDevices answers with start, GetCurrentTimestamp with now, and the heartbeat
    // queries answer 1000000000 and 0.
    return R"({"replies": {"RLDaemon.StartMobileDevices": {"payload": {"INT64": [)" + std::to_string(start) +
           R"(]}}, "RLDaemon.GetCurrentTimestamp": {"payload": {"INT64": [)" + std::to_string(now) +
           R"(]}}, "MobileDevice.Prepare": {}, "MobileDevice.GetHeartbeatInterval": {"payload": {"INT64": [1000000000]}},)"
           R"( "MobileDevice.GetScenarioHeartbeatInterval": {"payload": {"INT64": [0]}}}})";
}

TEST_F(RootTest, EndpointsStartAtTheServersCommonTimeMovedToTheLocalClock) {
    // r1 reports start 1000 and now 400, so its start lies 600 after its own clock.
    InProcessServer r1(ScenarioOptions(RendezvousReplies(1000, 400), Role::Rendezvous));
    InProcessServer r2(ScenarioOptions(RendezvousReplies(0, 0), Role::Rendezvous));
    API::Rallex* rallex1 = root().RallexAdd(r1.host(), r1.port(), kTimeout);
    API::Rallex* rallex2 = root().RallexAdd(r2.host(), r2.port(), kTimeout);
    API::ChildObjects<API::WirelessEndpoint> endpoints;
    API::WirelessEndpoint* e1 = endpoints.Add(new API::WirelessEndpoint(*rallex1, 11, "device-11"));
    API::WirelessEndpoint* e2 = endpoints.Add(new API::WirelessEndpoint(*rallex1, 12, "device-12"));
    API::WirelessEndpoint* other = endpoints.Add(new API::WirelessEndpoint(*rallex2, 21, "device-21"));

    // Endpoints under two rendezvous connections are refused before any request is sent.
    try {
        root().WirelessEndpointsStart({e1, other});
        FAIL();
    } catch (const API::PrivateExceptions::NotImplemented& e) {
        EXPECT_EQ(e.getInfo(), "Unable to start Wireless Endpoints across multiple Rallexs");
        // The private NotImplemented class reports the public name TechnicalError.
        EXPECT_EQ(e.GetPublicName(), "TechnicalError");
    }
    EXPECT_TRUE(r1.journal("RLDaemon.StartMobileDevices").empty());
    EXPECT_TRUE(r2.journal("RLDaemon.StartMobileDevices").empty());

    long long before = NowNs();
    // The server's offset (1000 - 400 = 600) is added to the local clock, so the result falls
    // between before + 600 and after + 600; the ids go out in the given order, 12 then 11.
    long long start = root().WirelessEndpointsStart({e2, e1});
    long long after = NowNs();
    EXPECT_GE(start, before + 600);
    EXPECT_LE(start, after + 600);
    EXPECT_EQ(FirstArgumentInts(r1.journal("RLDaemon.StartMobileDevices").at(0)), (std::vector<long long>{12, 11}));

    before = NowNs();
    // An empty list asks no server and returns the local clock unchanged.
    start = root().WirelessEndpointsStart({});
    EXPECT_GE(start, before);
    EXPECT_LE(start, NowNs());

    // r2 answers start 0 and now 0.
    root().WirelessEndpointsStartAndWait({other});  // start not after the server's now: no wait
    // The waiting form still sends exactly one start request to r2.
    EXPECT_EQ(r2.journal("RLDaemon.StartMobileDevices").size(), 1u);

    // e1 appears three times across these two calls, yet the journal below shows one Prepare per
    // endpoint, 11 and then 12.
    root().WirelessEndpointsPrepareAsync({e1, e1});
    root().WirelessEndpointsPrepare({e1, e2});
    std::vector<long long> prepared;
    for (const Json& entry : r1.journal("MobileDevice.Prepare")) prepared.push_back(FirstArgumentInts(entry).at(0));
    EXPECT_EQ(prepared, (std::vector<long long>{11, 12}));
    // The endpoints are cleared before the root that owns their rendezvous connections is
    // released.
    endpoints.Clear();
    releaseRoot();
}

// Once the connection is gone, preparing fails at the call, also a second
// time; the waiting form asks the heartbeat interval first, which fails at
// the call too, so the prepare in flight stays pending and nothing new is
// sent.
TEST_F(RootTest, PreparingEndpointsFailsAtTheCallOnceTheConnectionIsGone) {
    InProcessServer r(ScenarioOptions(
        R"({"replies": {"MobileDevice.Prepare": {}}, "delays": {"MobileDevice.Prepare": 600000}})", Role::Rendezvous));
    API::Rallex* rallex = root().RallexAdd(r.host(), r.port(), kTimeout);
    API::ChildObjects<API::WirelessEndpoint> endpoints;
    API::WirelessEndpoint* e = endpoints.Add(new API::WirelessEndpoint(*rallex, 11, "device-11"));
    root().WirelessEndpointsPrepareAsync({e});
    // Waits until the server has received the request, so the stop happens mid-call.
    ASSERT_TRUE(r.waitJournal("MobileDevice.Prepare"));
    r.stop();
    // Polls for up to 1000 × 10 ms = 10 s for the client to notice the closed connection.
    for (int i = 0; i < 1000 && rallex->getClient().isConnected(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(rallex->getClient().isConnected());

    // Turns a call into the exception's type name and text, or "no error", so that every attempt
    // is compared as one string.
    const auto errorOf = [](const std::function<void()>& call) -> std::string {
        try {
            call();
        } catch (const std::exception& e) {
            return API::Detail::ExceptionTypeName(e) + ": " + e.what();
        }
        return "no error";
    };
    const auto prepareAsync = [&] { root().WirelessEndpointsPrepareAsync({e}); };
    const auto prepare = [&] { root().WirelessEndpointsPrepare({e}); };
    const std::string unreachable =
        "API::RallexUnreachable: Failed to connect with the Rallex: 127.0.0.1:" + std::to_string(r.port());
    // The asynchronous and the waiting form each fail with the same unreachable error, in both
    // orders, and neither leaves a state that changes a later attempt.
    EXPECT_EQ(errorOf(prepareAsync), unreachable);
    EXPECT_EQ(errorOf(prepareAsync), unreachable);
    EXPECT_EQ(errorOf(prepare), unreachable);
    EXPECT_EQ(errorOf(prepareAsync), unreachable);
    EXPECT_EQ(errorOf(prepareAsync), unreachable);
    EXPECT_EQ(errorOf(prepare), unreachable);
    // Only the original Prepare sent before the stop ever reached the server.
    EXPECT_EQ(r.journal("MobileDevice.Prepare").size(), 1u);
    endpoints.Clear();
    releaseRoot();
}

// ---- Teardown order -------------------------------------------------------------------

TEST_F(RootTest, ReleasingTheRootFinalisesServersThenRallexesThenGroups) {
    InProcessServer traffic;
    InProcessServer rendezvous(ScenarioOptions("{}", Role::Rendezvous));
    // The group is made first, then a rendezvous connection, then a traffic server, so the order
    // seen at release is not the order of creation.
    API::ScheduleGroup* group = root().ScheduleGroupCreate();
    root().RallexAdd(rendezvous.host(), rendezvous.port(), kTimeout);
    connect(traffic);
    EXPECT_EQ(root().ScheduleGroupGet(), std::vector<API::ScheduleGroup*>{group});
    EXPECT_EQ(group->StatusGet(), API::ScheduleGroupStatus::Configuration);

    // The trace capture must exist before the release in order to see the finalising lines.
    omtest::LogCapture log(Orvanta::Logging::TRACE);
    releaseRoot();
    std::vector<std::string> order;
    for (const auto& line : log.lines()) {
        for (const char* kind : {"KestrixServer", "Rallex", "ScheduleGroup"}) {
            // Only the three kinds named above are matched, using the exact finalising text; other
            // lines are ignored.
            if (line.second == std::string("Finalizing API::ChildObject<API::") + kind + ">*") order.push_back(kind);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"KestrixServer", "Rallex", "ScheduleGroup"}));
}

}  // namespace
