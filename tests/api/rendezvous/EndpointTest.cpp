// Wireless endpoints against the simulated rendezvous server: the
// connection's directory, the scenario commands and their pending replies,
// the settings, locks between identities, log levels, capabilities and the
// release of endpoints.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/Helpers.h"
#include "api/core/Proxy.h"
#include "api/rendezvous/EndpointEnumerations.h"
#include "communication/MobileDeviceCommands.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "api/server/Capability.h"
#include "api/server/KestrixServer.h"
#include "api/server/Rallex.h"
#include "support/ServerTestSupport.h"

namespace {

using namespace srvtest;
using API::DeviceStatus;
using API::LogLevel;
using API::WirelessEndpoint;
using kestrix::testserver::Role;
using kestrix::testserver::ScenarioOptions;
namespace Device = Orvanta::Communication::MobileDevice;

// The three identifiers differ only in case and length. In byte order "ABC" sorts before "ab"
// (uppercase bytes are lower), and "ab" sorts before "abc" (a prefix sorts first).
const char* const kEndpoints = R"("endpoints": [{"device_id": "abc"}, {"device_id": "ABC"}, {"device_id": "ab"}])";

class EndpointTest : public ConnectionTest {
protected:
    // Wraps the keys in braces. Callers that add settings append them after kEndpoints with a
    // leading comma.
    InProcessServer& rendezvous(const std::string& keys = kEndpoints) {
        return start("{" + keys + "}", Role::Rendezvous);
    }
    // Each call adds a separate Rallex connection under the root.
    API::Rallex* connect(InProcessServer& s) { return root().RallexAdd(s.host(), s.port(), kTimeout); }

    static std::vector<std::string> Identifiers(const std::vector<WirelessEndpoint*>& endpoints) {
        std::vector<std::string> ids;
        for (WirelessEndpoint* e : endpoints) ids.push_back(e->DeviceIdentifierGet());
        return ids;
    }
    // The state once it is `wanted`, asked for at most 5 s.
    static DeviceStatus AwaitStatus(const WirelessEndpoint& e, DeviceStatus wanted) {
        // Polls every 20 ms, up to 250 times (about 5 s). It returns the last status seen, so a
        // failed check shows the actual state.
        DeviceStatus status = e.StatusGet();
        for (int i = 0; i < 250 && status != wanted; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            status = e.StatusGet();
        }
        return status;
    }
};

// ---- Directory ------------------------------------------------------------------

TEST_F(EndpointTest, DirectoryCreatesOncePerIdentifierAndListsInByteOrder) {
    InProcessServer& s = rendezvous();
    API::Rallex* rallex = connect(s);
    // The caller's identity is sent as an argument with Create and GetDevices.
    const std::string me = API::IdentifyUser();

    std::size_t mark = s.journal().size();
    // The first DeviceGet sends Create, then NetworkInfoExtendGet and CapabilitiesGet. The
    // repeated call returns the cached pointer and sends nothing.
    WirelessEndpoint* abc = rallex->DeviceGet("abc");
    EXPECT_EQ(rallex->DeviceGet("abc"), abc);
    EXPECT_EQ(CommandsSince(s, mark), (std::vector<std::string>{"MobileDevice.Create [" + me + "] [abc]",
                                                                "MobileDevice.NetworkInfoExtendGet [" + Id(*abc) + "]",
                                                                "MobileDevice.CapabilitiesGet [" + Id(*abc) + "]"}));
    EXPECT_EQ(abc->RallexGet(), rallex);

    mark = s.journal().size();
    // Listing asks the server for its devices. Then, for each endpoint not yet known, it sends
    // DeviceIdGet, NetworkInfoExtendGet and CapabilitiesGet. "abc" is already known, so only
    // listed[0] and listed[1] cost commands.
    const std::vector<WirelessEndpoint*> listed = rallex->DeviceListGet();
    // The list comes back sorted by byte order, not in the server's order.
    EXPECT_EQ(Identifiers(listed), (std::vector<std::string>{"ABC", "ab", "abc"}));
    EXPECT_EQ(listed.at(2), abc);
    EXPECT_EQ(CommandsSince(s, mark),
              (std::vector<std::string>{"RLDaemon.GetDevices [" + me + "]",
                                        "MobileDevice.DeviceIdGet [" + Id(*listed[0]) + "]",
                                        "MobileDevice.NetworkInfoExtendGet [" + Id(*listed[0]) + "]",
                                        "MobileDevice.CapabilitiesGet [" + Id(*listed[0]) + "]",
                                        "MobileDevice.DeviceIdGet [" + Id(*listed[1]) + "]",
                                        "MobileDevice.NetworkInfoExtendGet [" + Id(*listed[1]) + "]",
                                        "MobileDevice.CapabilitiesGet [" + Id(*listed[1]) + "]"}));

    mark = s.journal().size();
    // A second listing sends only GetDevices, and DeviceGet("ab") reuses the endpoint the listing
    // created.
    EXPECT_EQ(rallex->DeviceListGet(), listed);
    EXPECT_EQ(rallex->DeviceGet("ab"), listed[1]);
    EXPECT_EQ(CommandsSince(s, mark), (std::vector<std::string>{"RLDaemon.GetDevices [" + me + "]"}));

    // The identifier list keeps the server's order as given in kEndpoints, unlike DeviceListGet.
    EXPECT_EQ(rallex->DeviceIdentifiersGet(), (std::vector<std::string>{"abc", "ABC", "ab"}));
    EXPECT_EQ(rallex->DeviceListLengthGet(), 3);
    releaseRoot();
}

TEST_F(EndpointTest, DeviceDestroyReleasesTheEndpointItIsGivenOnItsOwnConnection) {
    InProcessServer& s = rendezvous();
    // A second, independent server with the same endpoints, so each connection has its own
    // journal.
    InProcessServer other(ScenarioOptions("{" + std::string(kEndpoints) + "}", Role::Rendezvous));
    API::Rallex* rallex = connect(s);
    API::Rallex* rallex2 = connect(other);
    WirelessEndpoint* mine = rallex->DeviceGet("abc");
    WirelessEndpoint* foreign = rallex2->DeviceGet("abc");
    const std::string mineId = Id(*mine);
    const std::string foreignId = Id(*foreign);
    // The handle shows the foreign endpoint was released locally, not just destroyed on its
    // server.
    proxy::Proxy<WirelessEndpoint> foreignHandle(foreign);

    // Another connection's endpoint goes on its own connection; this
    // connection's endpoint of the same identifier stays.
    std::size_t mark = s.journal().size();
    std::size_t otherMark = other.journal().size();
    // The destroy goes to the server that owns the endpoint, even though it is called on the other
    // connection.
    rallex->DeviceDestroy(*foreign);
    EXPECT_EQ(rallex2->DeviceListLengthGet(), 3);  // journaled after what the destroy sent there
    EXPECT_EQ(CommandsSince(other, otherMark), (std::vector<std::string>{"MobileDevice.Destroy [" + foreignId + "]",
                                                                         "RLDaemon.GetDeviceListSize"}));
    EXPECT_EQ(foreignHandle.get(), nullptr);
    // This connection's endpoint with the same identifier is untouched, and nothing reaches its
    // server.
    EXPECT_EQ(rallex->DeviceGet("abc"), mine);
    EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{});
    otherMark = other.journal().size();
    // After the destroy, the owning connection creates a fresh endpoint for "abc" with the full
    // three-command sequence.
    WirelessEndpoint* recreated = rallex2->DeviceGet("abc");
    EXPECT_EQ(CommandNamesSince(other, otherMark),
              (std::vector<std::string>{"MobileDevice.Create", "MobileDevice.NetworkInfoExtendGet",
                                        "MobileDevice.CapabilitiesGet"}));
    EXPECT_EQ(recreated->RallexGet(), rallex2);

    otherMark = other.journal().size();
    rallex->DeviceDestroy(*mine);
    // Waits for the destroy to be journaled before the comparison below reads it.
    ASSERT_TRUE(s.waitJournal("MobileDevice.Destroy"));
    EXPECT_EQ(CommandsSince(s, mark), (std::vector<std::string>{"MobileDevice.Destroy [" + mineId + "]"}));
    EXPECT_EQ(CommandsSince(other, otherMark), std::vector<std::string>{});
    EXPECT_EQ(rallex2->DeviceGet("abc"), recreated);

    mark = s.journal().size();
    // A fresh endpoint is created for the same identifier, and it gets a new remote id.
    WirelessEndpoint* again = rallex->DeviceGet("abc");
    EXPECT_EQ(CommandNamesSince(s, mark),
              (std::vector<std::string>{"MobileDevice.Create", "MobileDevice.NetworkInfoExtendGet",
                                        "MobileDevice.CapabilitiesGet"}));
    EXPECT_NE(Id(*again), mineId);
    releaseRoot();
}

TEST_F(EndpointTest, SetOperationsRefuseEndpointsOfAnotherConnectionBeforeSending) {
    InProcessServer& s = rendezvous();
    InProcessServer other(ScenarioOptions("{" + std::string(kEndpoints) + "}", Role::Rendezvous));
    API::Rallex* rallex = connect(s);
    WirelessEndpoint* mine = rallex->DeviceGet("abc");
    WirelessEndpoint* foreign = connect(other)->DeviceGet("ab");
    // Only the foreign endpoint can be the cause of a refusal, since this one is locked.
    mine->Lock(true);

    // The info names the foreign endpoint's id and its device identifier.
    const std::string tail = ": endpoint " + Id(*foreign) + " of device ab belongs to another rendezvous connection";
    struct Case {
        const char* method;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"DevicesStart",
         [&] {
             rallex->DevicesStart({mine, foreign});
         }},
        {"DevicesPrepare",
         [&] {
             rallex->DevicesPrepare({mine, foreign});
         }},
        {"DevicesPrepareAsync",
         [&] {
             rallex->DevicesPrepareAsync({mine, foreign});
         }},
    };
    // Each method throws ConfigError with info "Rallex::<method>" plus the tail, and neither
    // server journals anything. So the ownership check runs before any command is sent, even for
    // `mine`, which comes first in the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const std::size_t mark = s.journal().size();
        const std::size_t otherMark = other.journal().size();
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const API::ConfigError& e) {
            EXPECT_EQ(e.getInfo(), std::string("Rallex::") + c.method + tail);
        }
        EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{});
        EXPECT_EQ(CommandsSince(other, otherMark), std::vector<std::string>{});
    }
    releaseRoot();
}

// ---- Scenario -------------------------------------------------------------------

TEST_F(EndpointTest, PreparedEndpointsStartTogetherAndReportTheirStates) {
    InProcessServer& s = rendezvous();
    API::Rallex* rallex = connect(s);
    const std::vector<WirelessEndpoint*> all = {rallex->DeviceGet("ab"), rallex->DeviceGet("abc"),
                                                rallex->DeviceGet("ABC")};
    // Each endpoint is locked and starts out Available.
    for (WirelessEndpoint* e : all) {
        e->Lock(true);
        EXPECT_EQ(e->StatusGet(), DeviceStatus::Available);
    }

    std::size_t mark = s.journal().size();
    // Two PrepareAsync calls and one Prepare send a single Prepare per endpoint: the later calls
    // reuse the pending reply instead of sending again.
    rallex->DevicesPrepareAsync(all);
    rallex->DevicesPrepareAsync(all);
    rallex->DevicesPrepare(all);
    std::vector<std::string> prepares;
    // Keeps only the journal lines that start with the Prepare command name.
    for (const std::string& line : CommandsSince(s, mark)) {
        if (line.rfind("MobileDevice.Prepare", 0) == 0) prepares.push_back(line);
    }
    EXPECT_EQ(prepares, (std::vector<std::string>{"MobileDevice.Prepare [" + Id(*all[0]) + "]",
                                                  "MobileDevice.Prepare [" + Id(*all[1]) + "]",
                                                  "MobileDevice.Prepare [" + Id(*all[2]) + "]"}));
    for (WirelessEndpoint* e : all) EXPECT_EQ(e->StatusGet(), DeviceStatus::Reserved);

    // DevicesStartAll sends one StartMobileDevices carrying the remote ids of all endpoints in
    // list order. The returned start is checked against the Rallex timestamp read afterwards,
    // minus 1000000000.
    const long long start = rallex->DevicesStartAll();
    EXPECT_EQ(FirstArgumentInts(s.journal("RLDaemon.StartMobileDevices").at(0)),
              (std::vector<long long>{all[0]->getRemoteId().asInt64(), all[1]->getRemoteId().asInt64(),
                                      all[2]->getRemoteId().asInt64()}));
    EXPECT_GT(start, rallex->TimestampGet() - 1000000000LL);
    // Running may be reached only after the start, so each status is polled.
    for (WirelessEndpoint* e : all) EXPECT_EQ(AwaitStatus(*e, DeviceStatus::Running), DeviceStatus::Running);

    // A Prepare while running is refused by the server; the slot is free
    // again afterwards, so the next Prepare sends anew.
    mark = s.journal("MobileDevice.Prepare").size();
    // The server refuses Prepare while the endpoint is Running. The refusal does not stick: the
    // Prepare after Stop is sent again.
    EXPECT_EQ(Raised([&] { all[0]->Prepare(); }),
              "ConfigError: Not allowed: MobileDevice.Prepare is not allowed while ab is Running");
    all[0]->Stop();
    all[0]->Prepare();
    EXPECT_EQ(s.journal("MobileDevice.Prepare").size(), mark + 2);
    EXPECT_EQ(all[0]->StatusGet(), DeviceStatus::Reserved);
    releaseRoot();
}

// The second endpoint is not locked: its refusal ends the loop, so the
// third is never asked.
TEST_F(EndpointTest, DevicesPrepareStopsAtTheFirstFailure) {
    InProcessServer& s = rendezvous();
    API::Rallex* rallex = connect(s);
    const std::vector<WirelessEndpoint*> all = {rallex->DeviceGet("ab"), rallex->DeviceGet("abc"),
                                                rallex->DeviceGet("ABC")};
    // Only the first and third are locked, so the second is the one refused.
    all[0]->Lock(true);
    all[2]->Lock(true);
    EXPECT_EQ(Raised([&] { rallex->DevicesPrepare(all); }),
              "ConfigError: Mobile device not locked. Info: abc is not locked");
    std::vector<std::string> prepares;
    // Only the first two endpoints' ids appear: the loop ends at the refusal, and the third stays
    // Available.
    for (const Json& entry : s.journal("MobileDevice.Prepare")) prepares.push_back(JournalArgs(entry).at(0));
    EXPECT_EQ(prepares, (std::vector<std::string>{Id(*all[0]), Id(*all[1])}));
    EXPECT_EQ(all[2]->StatusGet(), DeviceStatus::Available);
    releaseRoot();
}

TEST_F(EndpointTest, SingleEndpointScenarioCommandsSendOnceAndCollectTheirReplies) {
    InProcessServer& s = rendezvous();
    WirelessEndpoint* e = connect(s)->DeviceGet("abc");
    e->Lock(true);
    // PrepareAsync followed by Prepare sends one Prepare, and Prepare collects the async reply.
    e->PrepareAsync();
    e->Prepare();
    e->StartAsync();
    // Start likewise collects the StartAsync reply, so Start is journaled once with the endpoint
    // id, and the returned time is positive.
    const long long start = e->Start();
    EXPECT_EQ(JournalArgs(s.journal("MobileDevice.Start").at(0)), std::vector<std::string>{Id(*e)});
    EXPECT_EQ(s.journal("MobileDevice.Start").size(), 1u);
    EXPECT_GT(start, 0);
    // Two StopAsync calls and one Stop send a single Stop. ResultAsyncGet then ResultGet send a
    // single GetResult.
    e->StopAsync();
    e->StopAsync();
    e->Stop();
    e->ResultAsyncGet();
    e->ResultGet();
    e->ResultClear();
    std::vector<std::string> scenario;
    // Scans the journal from the beginning and keeps only the scenario commands, in the order they
    // were sent.
    for (const std::string& name : CommandNamesSince(s, 0)) {
        if (name == "MobileDevice.Prepare" || name == "MobileDevice.Start" || name == "MobileDevice.Stop" ||
            name == "MobileDevice.GetResult" || name == "MobileDevice.ClearResult") {
            scenario.push_back(name);
        }
    }
    EXPECT_EQ(scenario, (std::vector<std::string>{"MobileDevice.Prepare", "MobileDevice.Start", "MobileDevice.Stop",
                                                  "MobileDevice.GetResult", "MobileDevice.ClearResult"}));
    // The log holds one Info line for the lock and one for each scenario step, in order.
    EXPECT_EQ(e->LogGet(), "Info: locked by " + API::IdentifyUser() +
                               "\nInfo: scenario prepared\nInfo: scenario started\nInfo: scenario stopped\nInfo: "
                               "results collected\nInfo: results cleared\n");
    releaseRoot();
}

// The server holds the prepare reply past the least bound (10 s): the first
// Prepare times out, PrepareAsync then sends nothing and the next Prepare
// collects the reply of the one command sent.
TEST_F(EndpointTest, AHeldReplyTimesOutAndTheNextCallCollectsIt) {
    InProcessServer& s = rendezvous(std::string(kEndpoints) + R"(, "delays": {"MobileDevice.Prepare": 10800})");
    WirelessEndpoint* e = connect(s)->DeviceGet("abc");
    e->Lock(true);
    // Measures how long the first Prepare waits before it times out.
    const auto before = std::chrono::steady_clock::now();
    try {
        e->Prepare();
        FAIL() << "no timeout";
    } catch (const API::ResponseTimeout& timeout) {
        // The timeout's info names the method that waited.
        EXPECT_EQ(timeout.getInfo(), "WirelessEndpoint::Prepare");
        EXPECT_EQ(timeout.GetPublicName(), "ResponseTimeout");
    }
    // The wait lasts at least the 10 s bound, which is less than the server's delay.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(10000));
    // The reply is still pending, so PrepareAsync sends nothing and the next Prepare collects that
    // same reply. Only one Prepare is journaled.
    e->PrepareAsync();
    e->Prepare();
    EXPECT_EQ(s.journal("MobileDevice.Prepare").size(), 1u);
    EXPECT_EQ(e->StatusGet(), DeviceStatus::Reserved);
    releaseRoot();
}

TEST(ScenarioReplyBound, IsTenSecondsOrTwiceTheLongerInterval) {
    // Inputs are in units where one second is 1000000000, and the bound is in milliseconds.
    const long long s = 1000000000LL;
    struct Case {
        long long heartbeat, scenario, bound;
    };
    // Intervals of zero, negative or small values give the 10000 floor. For the LLONG_MAX cases
    // the expected value divides down to milliseconds before doubling, which stays within long
    // long.
    const Case cases[] = {
        {1 * s, 0, 10000},
        {10 * s, 0, 10000},
        {30 * s, 0, 60000},
        {1 * s, 20 * s, 40000},
        {30 * s, 40 * s, 60000},
        {30 * s, 70 * s, 140000},
        {10000999999LL, 0, 10000},
        {-5 * s, -7 * s, 10000},
        {LLONG_MAX, 0, 2 * (LLONG_MAX / 1000000)},
        {0, LLONG_MAX, 2 * (LLONG_MAX / 1000000)},
        {LLONG_MAX, LLONG_MAX, 2 * (LLONG_MAX / 1000000)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WirelessEndpoint::ScenarioReplyBoundMs(c.heartbeat, c.scenario), c.bound)
            << c.heartbeat << " " << c.scenario;
    }
}

TEST_F(EndpointTest, StopAndTheScenarioHeartbeatFollowTheServersCommandList) {
    // The server drops these three commands from its command list.
    InProcessServer& s =
        rendezvous(std::string(kEndpoints) +
                   R"(, "remove_commands": ["MobileDevice.Stop", "MobileDevice.SetScenarioHeartbeatInterval",)"
                   R"( "MobileDevice.GetScenarioHeartbeatInterval"])");
    WirelessEndpoint* e = connect(s)->DeviceGet("abc");
    e->Lock(true);
    const std::size_t mark = s.journal().size();
    // The expected text is built from the same exception type the endpoint throws, so only the
    // message is compared.
    const std::string unsupported =
        "UnsupportedFeature: " +
        API::UnsupportedFeature("This Rallex does not support stopping the Wireless Endpoint.").getMessage();
    EXPECT_EQ(Raised([&] { e->StopAsync(); }), unsupported);
    EXPECT_EQ(Raised([&] { e->Stop(); }), unsupported);
    // Setting the scenario heartbeat raises UnsupportedFeature with its default message.
    EXPECT_EQ(Raised([&] { e->ScenarioHeartbeatIntervalSet(1000000000LL); }),
              "UnsupportedFeature: " + API::UnsupportedFeature().getMessage());
    // Without the server's command, the getter returns 0.
    EXPECT_EQ(e->ScenarioHeartbeatIntervalGet(), 0);
    // Nothing was journaled, so each refusal and the 0 are decided from the command list before
    // any send.
    EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{});
    releaseRoot();
}

// ---- Settings, locks and log level -------------------------------------------------

TEST_F(EndpointTest, SettingsAreSentAndReadBackFromTheServer) {
    InProcessServer& s = rendezvous();
    WirelessEndpoint* e = connect(s)->DeviceGet("abc");
    const std::size_t mark = s.journal().size();
    e->HeartbeatIntervalSet(2000000000LL);
    e->HeartbeatMaxFailcountSet(5);
    e->ScenarioDurationSet(30000000000LL);
    e->ScenarioHeartbeatIntervalSet(100);
    EXPECT_EQ(e->HeartbeatIntervalGet(), 2000000000LL);
    EXPECT_EQ(e->HeartbeatMaxFailcountGet(), 5);
    EXPECT_EQ(e->ScenarioDurationGet(), 30000000000LL);
    EXPECT_EQ(e->ScenarioHeartbeatIntervalGet(), 500000000LL);  // raised to the agent's minimum
    EXPECT_EQ(e->AppVersionGet(), "2.24.0");
    const std::string id = Id(*e);
    // Each setter sends its own command with the raw value. Each getter then reads back from the
    // server, so the adjusted heartbeat value comes from the server's reply.
    EXPECT_EQ(
        CommandsSince(s, mark),
        (std::vector<std::string>{
            "MobileDevice.SetHeartbeatInterval [" + id + "] [2000000000]",
            "MobileDevice.SetHeartbeatMaxFailCount [" + id + "] [5]",
            "MobileDevice.ScenarioDurationSet [" + id + "] [30000000000]",
            "MobileDevice.SetScenarioHeartbeatInterval [" + id + "] [100]",
            "MobileDevice.GetHeartbeatInterval [" + id + "]", "MobileDevice.GetHeartbeatMaxFailCount [" + id + "]",
            "MobileDevice.ScenarioDurationGet [" + id + "]", "MobileDevice.GetScenarioHeartbeatInterval [" + id + "]",
            "MobileDevice.AppVersionGet [" + id + "]"}));
    // At least one heartbeat has been counted, with a positive last timestamp.
    EXPECT_GE(e->HeartbeatCountGet(), 1);
    EXPECT_GT(e->HeartbeatTimestampLastGet(), 0);

    std::vector<std::string> attributes;
    // Attribute names come back in key order, spelled exactly as the endpoint registers them.
    for (const auto& attribute : e->GetAttributeGetters()) attributes.push_back(attribute.first);
    EXPECT_EQ(attributes,
              (std::vector<std::string>{"AppVersion", "DeviceID", "HeartBeatInterval", "HeartbeatMaxFailCount",
                                        "HeartbeatTimestampLast", "HeatbeatCount", "LockOwner", "Locked",
                                        "ScenarioDuration", "ScenarioHeartBeatInterval", "State"}));
    // Getter values are strings: Locked is "0" while unlocked, and State is the status name.
    EXPECT_EQ(e->GetAttributeGetters().at("Locked")(), "0");
    EXPECT_EQ(e->GetAttributeGetters().at("State")(), "Available");
    releaseRoot();
}

// Bob holds the lock through a second connection of his own identity.
TEST_F(EndpointTest, LocksSeparateCallerIdentities) {
    InProcessServer& s = rendezvous();
    WirelessEndpoint* e = connect(s)->DeviceGet("abc");
    // A raw RPC client with its own identity creates its own endpoint for "abc" and locks it,
    // bypassing this API.
    Orvanta::RPC::Client bob(s.host(), s.port(), 10);
    const Orvanta::RPC::RemoteId bobs =
        bob.do_send<Device::Create>(std::make_tuple(std::string("bob@lab-2"), std::string("abc")));
    bob.do_send<Device::Lock>(std::make_tuple(bobs, true));

    // The lock is visible to this caller, but this caller is not its owner.
    EXPECT_TRUE(e->LockGet());
    EXPECT_FALSE(e->LockIsOwner());
    EXPECT_EQ(e->LockOwnerGet(), "bob@lab-2");
    // While another identity holds the lock, LockTry returns false instead of throwing, whatever
    // its second argument.
    EXPECT_FALSE(e->LockTry(true, false));
    EXPECT_FALSE(e->LockTry(true, true));
    // Lock and Prepare both throw ConfigError naming the holder of the lock.
    EXPECT_EQ(Raised([&] { e->Lock(true); }),
              "ConfigError: Mobile device already locked by abc is locked by bob@lab-2");
    EXPECT_EQ(Raised([&] { e->Prepare(); }), "ConfigError: Mobile device already locked by abc is locked by bob@lab-2");

    // Once bob unlocks, LockTry takes the lock and ownership passes to this caller's identity.
    bob.do_send<Device::Lock>(std::make_tuple(bobs, false));
    EXPECT_TRUE(e->LockTry(true, false));
    EXPECT_TRUE(e->LockIsOwner());
    EXPECT_EQ(e->LockOwnerGet(), API::IdentifyUser());
    EXPECT_EQ(e->GetAttributeGetters().at("Locked")(), "1");
    // Unlocking clears the owner to an empty string.
    e->Lock(false);
    EXPECT_FALSE(e->LockGet());
    EXPECT_EQ(e->LockOwnerGet(), "");
    releaseRoot();
}

TEST_F(EndpointTest, LogLevelsTravelAsWireCodes) {
    InProcessServer& s = rendezvous();
    WirelessEndpoint* e = connect(s)->DeviceGet("abc");
    const std::string id = Id(*e);
    // Each level maps to a wire code from 100 to 500.
    const struct {
        LogLevel level;
        const char* code;
    } cases[] = {{LogLevel::Debug, "100"},
                 {LogLevel::Info, "200"},
                 {LogLevel::Warning, "300"},
                 {LogLevel::Error, "400"},
                 {LogLevel::Critical, "500"}};
    for (const auto& c : cases) {
        const std::size_t mark = s.journal().size();
        // LogLevelSet sends the wire code, and LogLevelGet reads it back from the server and maps
        // it to the enum.
        e->LogLevelSet(c.level);
        EXPECT_EQ(e->LogLevelGet(), c.level);
        EXPECT_EQ(CommandsSince(s, mark),
                  (std::vector<std::string>{"MobileDevice.LogLevelSet [" + id + "] [" + c.code + "]",
                                            "MobileDevice.LogLevelGet [" + id + "]"}));
    }
    const std::size_t mark = s.journal().size();
    try {
        // An out-of-range value is refused before sending: the info states the valid range as 0 to
        // 4, and nothing is journaled.
        e->LogLevelSet(static_cast<LogLevel>(7));
        FAIL() << "no exception";
    } catch (const API::ConfigError& error) {
        EXPECT_EQ(error.getInfo(), "LogLevel 7 is not one of Debug (0) to Critical (4)");
    }
    EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{});
    releaseRoot();
}

// Codes outside the tables, from scripted replies.
TEST_F(EndpointTest, UnknownWireCodesRaiseInvalidEnum) {
    // LogLevelGet always replies 250. StateGet replies 500, then 400, then 600 for every later
    // call.
    InProcessServer& s = rendezvous(std::string(kEndpoints) +
                                    R"(, "replies": {"MobileDevice.LogLevelGet": {"payload": {"INT32": [250]}},)"
                                    R"( "MobileDevice.StateGet": [{"payload": {"INT32": [500]}, "once": true},)"
                                    R"( {"payload": {"INT32": [400]}, "once": true}, {"payload": {"INT32": [600]}}]})");
    WirelessEndpoint* e = connect(s)->DeviceGet("abc");
    // The first two state replies are codes found in the table.
    EXPECT_EQ(e->StatusGet(), DeviceStatus::Starting);
    EXPECT_EQ(e->StatusGet(), DeviceStatus::Running);
    // 600 is not in the table, so StatusGet raises InvalidEnumException naming the enum type and
    // the raw value.
    EXPECT_EQ(Raised([&] { e->StatusGet(); }),
              "std: localhost\tInvalidEnumException\tOrvanta::Communication::MobileDevice::DeviceState: 600");
    // 250 falls between the log level codes, so it is rejected the same way.
    EXPECT_EQ(Raised([&] { e->LogLevelGet(); }),
              "std: localhost\tInvalidEnumException\tOrvanta::Communication::MobileDevice::LogLevel: 250");
    releaseRoot();
}

TEST(DeviceStatusText, NamesEachValueAndMarksOthersInvalid) {
    const std::pair<DeviceStatus, const char*> cases[] = {
        {DeviceStatus::Unavailable, "Unavailable"}, {DeviceStatus::Available, "Available"},
        {DeviceStatus::Reserved, "Reserved"},       {DeviceStatus::Starting, "Starting"},
        {DeviceStatus::Running, "Running"},         {static_cast<DeviceStatus>(7), "(Invalid: 7)"},
    };
    for (const auto& c : cases) {
        std::ostringstream os;
        // The stream operator prints each status name, and a value outside the enum prints as
        // "(Invalid: <number>)".
        os << c.first;
        EXPECT_EQ(os.str(), c.second);
    }
}

// ---- Capabilities -----------------------------------------------------------------

std::vector<std::string> CapabilityLines(const WirelessEndpoint& e) {
    // Formats each capability as "name value version": booleans as true/false, integers in
    // decimal, strings in single quotes. For example, "Monitor.NetworkInfo 'wifi' 1.0.0".
    std::vector<std::string> lines;
    for (API::Capability* c : e.CapabilityListGet()) {
        const API::CapabilityValue* v = c->ValueGet();
        std::string value;
        switch (v->TypeGet()) {
            case API::CapabilityValue::BOOLEAN: value = v->BooleanGet() ? "true" : "false"; break;
            case API::CapabilityValue::INTEGER: value = std::to_string(v->IntegerGet()); break;
            case API::CapabilityValue::STRING: value = "'" + v->StringGet() + "'"; break;
        }
        lines.push_back(c->NameGet() + " " + value + " " + c->VersionAddedGet());
    }
    return lines;
}

TEST_F(EndpointTest, CapabilitiesAreTheDefaultListWithoutTheServersCommand) {
    // Without CapabilitiesGet on the server, the endpoint builds its list on the client side.
    InProcessServer& s =
        rendezvous(std::string(kEndpoints) + R"(, "remove_commands": ["MobileDevice.CapabilitiesGet"])");
    WirelessEndpoint* e = connect(s)->DeviceGet("abc");
    // Refresh does not ask for capabilities either, as the zero journal count below shows.
    e->Refresh();
    EXPECT_EQ(CapabilityLines(*e),
              (std::vector<std::string>{
                  "IPv4 true 1.0.0", "IPv6 false 1.1.0", "Vlan.Stacking 0 1.0.0", "Tx.Latency false 1.1.0",
                  "Rx.Latency.Basic false 1.1.0", "Rx.Latency.Distribution false 1.1.0",
                  "Rx.Latency.Distribution.OverTime false 2.20.0", "Tx.OutOfSequence false 2.14.0",
                  "Rx.OutOfSequence.Basic false 2.14.0", "Scenario.Stop false 2.18.0",
                  "Scenario.LiveResultUpdates false 2.21.0", "Http.Request.Duration true 2.0.0",
                  "Http.Request.Size false 2.22.0", "Http.Request.Uri false 2.0.0", "Tcp.L4S false 2.22.0"}));
    EXPECT_EQ(s.journal("MobileDevice.CapabilitiesGet").size(), 0u);
    // Only IPv4 is supported here. An integer value of 0 counts as unsupported, names match
    // case-sensitively, and a kind absent from the list is unsupported.
    const std::pair<const char*, bool> supported[] = {
        {"IPv4", true}, {"IPv6", false}, {"Vlan.Stacking", false}, {"ipv4", false}, {"Monitor.NetworkInfo", false}};
    for (const auto& c : supported) EXPECT_EQ(e->CapabilityIsSupported(c.first), c.second) << c.first;
    // Asking for an unknown name by lookup throws ConfigError.
    EXPECT_EQ(Raised([&] { e->CapabilityGetByName("ipv4"); }),
              "ConfigError: Unsupported config: Capability ipv4 is not available!");
    releaseRoot();
}

TEST_F(EndpointTest, CapabilitiesFollowTheServersListAndAppendNewKinds) {
    // The reported entries replace the matching defaults in place. A reported version overrides
    // the default one, and an entry with no version keeps the default's. A kind missing from the
    // defaults is appended at the end with version 1.0.0.
    InProcessServer& s = rendezvous(
        R"("endpoints": [{"device_id": "abc", "capabilities": [{"type": 150, "value": true, "version": "2.18.1"},)"
        R"( {"type": 3, "value": 2}, {"type": 140, "value": "wifi"}, {"type": 2, "value": true}]}])");
    WirelessEndpoint* e = connect(s)->DeviceGet("abc");
    const std::vector<std::string> lines = CapabilityLines(*e);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "IPv4 true 1.0.0", "IPv6 true 1.0.0", "Vlan.Stacking 2 1.0.0", "Tx.Latency false 1.1.0",
                         "Rx.Latency.Basic false 1.1.0", "Rx.Latency.Distribution false 1.1.0",
                         "Rx.Latency.Distribution.OverTime false 2.20.0", "Tx.OutOfSequence false 2.14.0",
                         "Rx.OutOfSequence.Basic false 2.14.0", "Scenario.Stop true 2.18.1",
                         "Scenario.LiveResultUpdates false 2.21.0", "Http.Request.Duration true 2.0.0",
                         "Http.Request.Size false 2.22.0", "Http.Request.Uri false 2.0.0", "Tcp.L4S false 2.22.0",
                         "Monitor.NetworkInfo 'wifi' 1.0.0"}));
    // An integer value of 2 counts as supported, and so does the appended kind.
    EXPECT_TRUE(e->CapabilityIsSupported("Vlan.Stacking"));
    EXPECT_TRUE(e->CapabilityIsSupported("Monitor.NetworkInfo"));
    // DeviceGet asked for capabilities once. Refresh asks again, and the unchanged lines show a
    // repeated list adds no duplicates.
    EXPECT_EQ(s.journal("MobileDevice.CapabilitiesGet").size(), 1u);
    e->Refresh();
    EXPECT_EQ(s.journal("MobileDevice.CapabilitiesGet").size(), 2u);
    EXPECT_EQ(CapabilityLines(*e), lines);
    releaseRoot();
}

// ---- Release ----------------------------------------------------------------------

// Removing the connection finalises its endpoints: each sends its destroy
// command, a pending reply is dropped unread, and nothing waits for it.
TEST_F(EndpointTest, RemovingTheConnectionReleasesItsEndpointsWithoutWaiting) {
    // The server holds the Prepare reply far past this test's running time.
    InProcessServer& s = rendezvous(std::string(kEndpoints) + R"(, "delays": {"MobileDevice.Prepare": 600000})");
    API::Rallex* rallex = connect(s);
    WirelessEndpoint* first = rallex->DeviceGet("abc");
    WirelessEndpoint* second = rallex->DeviceGet("ab");
    // In identifier order: "ab" before "abc".
    const std::vector<std::string> destroys = {"MobileDevice.Destroy [" + Id(*second) + "]",
                                               "MobileDevice.Destroy [" + Id(*first) + "]"};
    first->Lock(true);
    // The async Prepare leaves a reply pending, and the test waits until the server has the
    // command.
    first->PrepareAsync();
    ASSERT_TRUE(s.waitJournal("MobileDevice.Prepare"));
    const std::size_t mark = s.journal().size();
    const auto before = std::chrono::steady_clock::now();
    // Removing the connection returns in under 5 s, without waiting for the held reply.
    root().RallexRemove(*rallex);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    // Both destroy commands are waited for before the comparison.
    ASSERT_TRUE(s.waitJournal("MobileDevice.Destroy", 2));
    std::vector<std::string> sent = CommandsSince(s, mark);
    // Only the two destroys are sent after the mark, ordered by identifier.
    EXPECT_EQ(sent, destroys);
    releaseRoot();
}

}  // namespace
