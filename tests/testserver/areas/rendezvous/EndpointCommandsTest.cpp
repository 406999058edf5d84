// The endpoint agents' commands over the wire: locks between two caller
// identities, the scenario state machine, replies out of order on one
// connection, settings, log, heartbeats, device facts and refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "areas/rendezvous/AgentObjects.h"
#include "areas/rendezvous/RendezvousTestSupport.h"

namespace kestrix {
namespace testserver {
namespace {

// Two agents and an unreachable one; one lock per identity.
class EndpointCommands : public RendezvousTest {
protected:
    // The fixture's scenario. The lock limit of 1 lets Alice hold the phone but not also the
    // tablet. The phone fills every device fact and four capabilities, two of them without a
    // description or version, so the defaults "" and "1.0.0" show in CapabilitiesGet. The tablet
    // has no name, so its given name reads back as its device id. "offline" is marked unavailable.
    std::string scenario() const override {
        return R"({"lock_limit": 1, "endpoints": [
            {"device_id": "phone", "type": "Galaxy S23", "os": "Android", "os_version": "14", "battery": 55,
             "version": "2.23.1", "name": "Alice's phone",
             "capabilities": [{"type": 1, "value": true, "description": "IPv4 traffic", "version": "1.0.0"},
                              {"type": 3, "value": 2},
                              {"type": 150, "value": false, "version": "2.18.0"},
                              {"type": 999, "value": "beta"}]},
            {"device_id": "tablet", "os": "iOS", "capabilities": []},
            {"device_id": "offline", "os": "Windows", "available": false}]})";
    }
};

// Alice uses the fixture's client and Bob a second connection, each with a handle of his or her
// own on the same phone. The steps run in order, and each one depends on the lock that the earlier
// steps left.
TEST_F(EndpointCommands, TwoIdentitiesShareOneLockThatOnlyItsOwnerReleases) {
    auto bobClient = Connect(server());
    const RecursiveAttribute alice = create(kAlice, "phone");
    const RecursiveAttribute bob = create(*bobClient, kBob, "phone");
    // byBob picks both the connection and the handle; more holds the arguments after the handle;
    // expected is the whole outcome text.
    struct Step {
        bool byBob;
        const char* command;
        std::vector<RecursiveAttribute> more;
        std::string expected;
    };
    // Every refusal to Bob while Alice holds the lock names her as the owner.
    const std::string lockedByAlice = Refusal("DeviceAlreadyLocked", "phone is locked by alice@lab-1");
    // While Alice holds the lock, Bob's Lock is refused for both 1 and 0, but his TryLock answers
    // 0 instead of refusing. Alice may Lock again as owner. Her TryLock [0, 1] answers 1 and
    // leaves the phone unlocked, as her next Lock 0 refusal shows. Once it is free, Prepare fails
    // with DeviceNotLocked rather than DeviceAlreadyLocked. Bob's TryLock [1, 0] then takes the
    // lock, and the refusals turn to Alice.
    const Step steps[] = {
        {false, "MobileDevice.LockGet", {}, Ok(R"({"INT32": [0]})")},
        {false, "MobileDevice.LockOwnerGet", {}, Ok(R"({"STRING": [""]})")},
        {false, "MobileDevice.Lock", {I32({1})}, Ok(R"({"LIST": []})")},
        {true, "MobileDevice.LockGet", {}, Ok(R"({"INT32": [1]})")},
        {true, "MobileDevice.LockIsOwner", {}, Ok(R"({"INT32": [0]})")},
        {false, "MobileDevice.LockIsOwner", {}, Ok(R"({"INT32": [1]})")},
        {true, "MobileDevice.LockOwnerGet", {}, Ok(R"({"STRING": ["alice@lab-1"]})")},
        {true, "MobileDevice.Lock", {I32({1})}, lockedByAlice},
        {true, "MobileDevice.Lock", {I32({0})}, lockedByAlice},
        {true, "MobileDevice.TryLock", {I32({1}), I32({0})}, Ok(R"({"INT32": [0]})")},
        {true, "MobileDevice.TryLock", {I32({0}), I32({1})}, Ok(R"({"INT32": [0]})")},
        {true, "MobileDevice.Prepare", {}, lockedByAlice},
        {true, "MobileDevice.SetHeartbeatInterval", {I64({2000000000})}, lockedByAlice},
        {true, "MobileDevice.LogClear", {}, lockedByAlice},
        {false, "MobileDevice.Lock", {I32({1})}, Ok(R"({"LIST": []})")},
        {false, "MobileDevice.TryLock", {I32({0}), I32({1})}, Ok(R"({"INT32": [1]})")},
        {false, "MobileDevice.Lock", {I32({0})}, Refusal("DeviceNotLocked", "phone is not locked")},
        {true, "MobileDevice.Prepare", {}, Refusal("DeviceNotLocked", "phone is not locked")},
        {true, "MobileDevice.TryLock", {I32({1}), I32({0})}, Ok(R"({"INT32": [1]})")},
        {false, "MobileDevice.LockOwnerGet", {}, Ok(R"({"STRING": ["bob@lab-2"]})")},
        {false, "MobileDevice.Prepare", {}, Refusal("DeviceAlreadyLocked", "phone is locked by bob@lab-2")},
        {true, "MobileDevice.Prepare", {}, Ok(R"({"LIST": []})")},
    };
    // Each step's arguments start with the caller's own handle, so the server acts for that
    // handle's caller identity.
    for (const Step& step : steps) {
        std::vector<RecursiveAttribute> args{step.byBob ? bob : alice};
        args.insert(args.end(), step.more.begin(), step.more.end());
        const Answer answer = Call(step.byBob ? *bobClient : *client_, step.command, L(args));
        // The message names the caller and the command, so a failing step can be found in the
        // table.
        EXPECT_EQ(Outcome(answer), step.expected) << (step.byBob ? "bob " : "alice ") << step.command;
    }
    // The lock owner first, then the handles' identities in the order made.
    EXPECT_EQ(outcome("RLDaemon.GetUsers", {}),
              Ok(R"({"LIST": [{"STRING": ["phone"]}, {"LIST": [{"STRING": ["bob@lab-2", "alice@lab-1"]}]}]})"));
}

TEST_F(EndpointCommands, ScenarioRunsFromPreparedThroughStartingAndRunningBackToAvailable) {
    const RecursiveAttribute phone = create(kAlice, "phone");
    ok("MobileDevice.Lock", {phone, I32({1})});
    // Taking the lock leaves the agent Available 200; only Prepare moves it on.
    EXPECT_EQ(state(phone), 200);
    // Start needs Reserved, so it is refused while Available even though Alice holds the lock.
    EXPECT_EQ(outcome("MobileDevice.Start", {phone}),
              Refusal("NotAllowed", "MobileDevice.Start is not allowed while phone is Available"));
    ok("MobileDevice.Prepare", {phone});
    // A second Prepare while Reserved is accepted, keeps 300 and adds a second "scenario prepared"
    // line, as the log check at the end shows.
    ok("MobileDevice.Prepare", {phone});
    EXPECT_EQ(state(phone), 300);

    // Reading the server's own clock before Start lets the returned start time be compared on the
    // same clock.
    const long long before = RPC::Extract<long long>(ok("RLDaemon.GetCurrentTimestamp", {}));
    const long long startAt = RPC::Extract<long long>(ok("MobileDevice.Start", {phone}));
    // Start reads its time no earlier than this one, so its start time is at least before plus
    // kStartLead.
    EXPECT_GE(startAt, before + Agent::kStartLead);
    // The agent is Starting 500 right after Start, before the start time has come.
    EXPECT_EQ(state(phone), 500);
    EXPECT_EQ(outcome("MobileDevice.Prepare", {phone}),
              Refusal("NotAllowed", "MobileDevice.Prepare is not allowed while phone is Starting"));
    // Running 400 is expected once the start time has passed; the clock read next must not be
    // earlier than startAt.
    EXPECT_EQ(awaitState(phone, 400), 400);
    EXPECT_GE(RPC::Extract<long long>(ok("RLDaemon.GetCurrentTimestamp", {})), startAt);
    EXPECT_EQ(outcome("MobileDevice.Prepare", {phone}),
              Refusal("NotAllowed", "MobileDevice.Prepare is not allowed while phone is Running"));
    // GetResult is allowed while Running; only Prepare and Start are refused by state.
    ok("MobileDevice.GetResult", {phone});
    ok("MobileDevice.Stop", {phone});
    EXPECT_EQ(state(phone), 200);
    // Stop is taken while Available too, but it writes "scenario stopped" only when it ends a
    // Starting or Running scenario, so the log has that line once.
    ok("MobileDevice.Stop", {phone});
    ok("MobileDevice.ClearResult", {phone});

    // With a duration the scenario ends by itself.
    ok("MobileDevice.ScenarioDurationSet", {phone, I64({500000000})});
    // The duration just set adds no line to the log at the default level 200. After Start, the
    // scenario ends by itself once the duration has passed after the start time.
    ok("MobileDevice.Prepare", {phone});
    ok("MobileDevice.Start", {phone});
    EXPECT_EQ(awaitState(phone, 400), 400);
    // Ending on its own writes "scenario ended" instead of "scenario stopped".
    EXPECT_EQ(awaitState(phone, 200), 200);
    // The whole log in order: the lock line first, then one line for each scenario step that
    // changed something.
    EXPECT_EQ(outcome("MobileDevice.LogGet", {phone}),
              Ok(R"({"STRING": ["Info: locked by alice@lab-1\nInfo: scenario prepared\nInfo: scenario prepared\n)"
                 R"(Info: scenario started\nInfo: results collected\nInfo: scenario stopped\nInfo: results cleared\n)"
                 R"(Info: scenario prepared\nInfo: scenario started\nInfo: scenario ended\n"]})"));
}

// Two requests go on one connection before any reply is read. The order in which their answers
// arrive shows which agent delay applied.
TEST_F(EndpointCommands, AgentsAnswerAfterDelaysOfTheirOwnSoRepliesOvertakeEarlierOnes) {
    struct Case {
        const char* scenario;
        const char* first;  // sent first
        const char* second;
        bool secondAnsweredFirst;
    };
    // With the agent's own delays, GetResult at 70 ms sent first is overtaken by StateGet at 20
    // ms. In the reverse order no overtaking happens. With a scenario delay of 300 ms, StateGet
    // now comes back after GetResult.
    const Case cases[] = {
        // The agent's own: StateGet 20 ms, GetResult 70 ms.
        {R"({})", "MobileDevice.GetResult", "MobileDevice.StateGet", true},
        {R"({})", "MobileDevice.StateGet", "MobileDevice.GetResult", false},
        // A scenario's delays replace them.
        {R"({"delays": {"MobileDevice.StateGet": 300}})", "MobileDevice.GetResult", "MobileDevice.StateGet", false},
    };
    // The cases use raw connections of their own, one server per case with that case's scenario,
    // so the fixture's client is dropped.
    client_.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scenario) + " " + c.first + " then " + c.second);
        start(c.scenario, Role::Rendezvous);
        // A raw frame client can send several requests without waiting, and it reports the request
        // id of each answer.
        RawFrameClient raw(server().port());
        const RecursiveAttribute phone = Call(raw, "MobileDevice.Create", L({S({kAlice}), S({DefaultDevice(0)})})).payload;
        // GetResult needs the caller's lock, so the handle locks first; code 100 is the success
        // code.
        ASSERT_EQ(Call(raw, "MobileDevice.Lock", L({phone, I32({1})})).code, 100);
        const uint32_t first = raw.sendRequest(c.first, L({phone}));
        const uint32_t second = raw.sendRequest(c.second, L({phone}));
        uint32_t answered[2] = {0, 0};
        // Each answer stores its request id in answered in arrival order, and the two are compared
        // with the send order.
        EXPECT_EQ(ReadAnswer(raw, &answered[0]).code, 100);
        EXPECT_EQ(ReadAnswer(raw, &answered[1]).code, 100);
        const std::vector<uint32_t> expected =
            c.secondAnsweredFirst ? std::vector<uint32_t>{second, first} : std::vector<uint32_t>{first, second};
        EXPECT_EQ(std::vector<uint32_t>(answered, answered + 2), expected);
    }
}

TEST_F(EndpointCommands, SettingsReadBackAsTheAgentKeepsThem) {
    const RecursiveAttribute phone = create(kAlice, "phone");
    struct Case {
        const char* set;
        const char* get;
        RecursiveAttribute value;
        const char* readBack;
    };
    // The rows without a setter read the defaults before anything is changed. Later rows show the
    // limits: a heartbeat interval of 1 reads back as 500000000, and a scenario heartbeat interval
    // of 1000 does the same. 172800000000000 is cut to 86400000000000, while 0 is kept as 0. Log
    // levels 400 and 100 are accepted.
    const Case cases[] = {
        {nullptr, "MobileDevice.GetHeartbeatInterval", L(), R"({"INT64": [1000000000]})"},
        {nullptr, "MobileDevice.GetHeartbeatMaxFailCount", L(), R"({"INT64": [3]})"},
        {nullptr, "MobileDevice.ScenarioDurationGet", L(), R"({"INT64": [0]})"},
        {nullptr, "MobileDevice.GetScenarioHeartbeatInterval", L(), R"({"INT64": [0]})"},
        {nullptr, "MobileDevice.LogLevelGet", L(), R"({"INT32": [200]})"},
        {"MobileDevice.SetHeartbeatInterval", "MobileDevice.GetHeartbeatInterval", I64({50000000000}),
         R"({"INT64": [50000000000]})"},
        {"MobileDevice.SetHeartbeatInterval", "MobileDevice.GetHeartbeatInterval", I64({1}), R"({"INT64": [500000000]})"},
        {"MobileDevice.SetHeartbeatMaxFailCount", "MobileDevice.GetHeartbeatMaxFailCount", I64({7}), R"({"INT64": [7]})"},
        {"MobileDevice.ScenarioDurationSet", "MobileDevice.ScenarioDurationGet", I64({90000000000}),
         R"({"INT64": [90000000000]})"},
        {"MobileDevice.SetScenarioHeartbeatInterval", "MobileDevice.GetScenarioHeartbeatInterval", I64({10000000000}),
         R"({"INT64": [10000000000]})"},
        {"MobileDevice.SetScenarioHeartbeatInterval", "MobileDevice.GetScenarioHeartbeatInterval", I64({1000}),
         R"({"INT64": [500000000]})"},
        {"MobileDevice.SetScenarioHeartbeatInterval", "MobileDevice.GetScenarioHeartbeatInterval",
         I64({172800000000000}), R"({"INT64": [86400000000000]})"},
        {"MobileDevice.SetScenarioHeartbeatInterval", "MobileDevice.GetScenarioHeartbeatInterval", I64({0}),
         R"({"INT64": [0]})"},
        {"MobileDevice.LogLevelSet", "MobileDevice.LogLevelGet", I32({400}), R"({"INT32": [400]})"},
        {"MobileDevice.LogLevelSet", "MobileDevice.LogLevelGet", I32({100}), R"({"INT32": [100]})"},
    };
    for (const Case& c : cases) {
        // Rows with no setter are traced as "default", with the empty value.
        SCOPED_TRACE(std::string(c.set ? c.set : "default") + " " + TreeToJson(c.value).dump());
        if (c.set != nullptr) {
            // A setter answers an empty LIST.
            EXPECT_EQ(outcome(c.set, {phone, c.value}), Ok(R"({"LIST": []})"));
        }
        EXPECT_EQ(outcome(c.get, {phone}), Ok(c.readBack));
    }
    // Settings changes are Debug lines, kept from the level Debug on.
    ok("MobileDevice.SetHeartbeatMaxFailCount", {phone, I64({4})});
    // The log level was last set to 100. The setter calls in the table ran before that, so this
    // Debug line is the only one.
    EXPECT_EQ(outcome("MobileDevice.LogGet", {phone}),
              Ok(R"({"STRING": ["Debug: heartbeat max fail count set to 4\n"]})"));
    // No one holds the phone's lock, so Alice may clear the log. Reading the log back then gives
    // an empty string.
    ok("MobileDevice.LogClear", {phone});
    EXPECT_EQ(outcome("MobileDevice.LogGet", {phone}), Ok(R"({"STRING": [""]})"));
}

TEST_F(EndpointCommands, HeartbeatsAdvanceWithTheIntervalAndNeverForAnUnreachableAgent) {
    const RecursiveAttribute phone = create(kAlice, "phone");
    const RecursiveAttribute offline = create(kAlice, "offline");
    // 500000000 is the smallest interval the agent keeps, as the settings test shows.
    ok("MobileDevice.SetHeartbeatInterval", {phone, I64({500000000})});
    // Count and last time of one moment: the last time read before and after the count agrees.
    const auto beats = [&] {
        long long last = 0;
        long long count = 0;
        // A heartbeat can land between reading the count and reading the last time. So the last
        // time is read around the count, and up to five tries are made.
        for (int attempt = 0; attempt < 5; ++attempt) {
            last = RPC::Extract<long long>(ok("MobileDevice.GetHeartbeatLastTimestamp", {phone}));
            count = RPC::Extract<long long>(ok("MobileDevice.GetHeartbeatCount", {phone}));
            // An unchanged last time means no beat came between the reads, so the count and the
            // time belong to the same moment. After five tries, the last pair read is used anyway.
            if (RPC::Extract<long long>(ok("MobileDevice.GetHeartbeatLastTimestamp", {phone})) == last) break;
        }
        return std::make_pair(count, last);
    };
    const auto [count, last] = beats();
    EXPECT_GE(count, 1);
    // The last beat is never later than the server's current time.
    EXPECT_LE(last, RPC::Extract<long long>(ok("RLDaemon.GetCurrentTimestamp", {})));
    // The test treats 1100 ms as room for at least two beats at the interval of 500000000.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const auto [laterCount, laterLast] = beats();
    EXPECT_GE(laterCount, count + 2);
    // Each beat moves the last time by exactly the interval: for example, three more beats mean
    // 1500000000 later.
    EXPECT_EQ(laterLast - last, (laterCount - count) * 500000000);

    // Reading the heartbeats and the state of an unavailable agent is not refused. It shows zero
    // beats, a last time of 0 and Unavailable 100.
    EXPECT_EQ(outcome("MobileDevice.GetHeartbeatCount", {offline}), Ok(R"({"INT64": [0]})"));
    EXPECT_EQ(outcome("MobileDevice.GetHeartbeatLastTimestamp", {offline}), Ok(R"({"INT64": [0]})"));
    EXPECT_EQ(outcome("MobileDevice.StateGet", {offline}), Ok(R"({"INT32": [100]})"));
}

TEST_F(EndpointCommands, DeviceFactsAndCapabilitiesComeFromTheScenario) {
    const RecursiveAttribute phone = create(kAlice, "phone");
    const RecursiveAttribute tablet = create(kAlice, "tablet");
    struct Case {
        RecursiveAttribute endpoint;
        const char* command;
        const char* expected;
    };
    // "Android" reads as OS type 200 and "iOS" as 100. Capabilities are grouped by the kind of
    // their value, boolean then integer then text, each group in scenario order. A JSON boolean
    // becomes INT32 1 or 0.
    const Case cases[] = {
        {phone, "MobileDevice.DeviceIdGet", R"({"STRING": ["phone"]})"},
        {phone, "MobileDevice.DeviceTypeGet", R"({"STRING": ["Galaxy S23"]})"},
        {phone, "MobileDevice.DeviceOsTypeGet", R"({"INT32": [200]})"},
        {phone, "MobileDevice.DeviceOsVersionGet", R"({"STRING": ["14"]})"},
        {phone, "MobileDevice.DeviceBatteryLevelGet", R"({"INT64": [55]})"},
        {phone, "MobileDevice.DeviceGivenNameGet", R"({"STRING": ["Alice's phone"]})"},
        {phone, "MobileDevice.AppVersionGet", R"({"STRING": ["2.23.1"]})"},
        {phone, "MobileDevice.CapabilitiesGet",
         R"({"LIST": [{"LIST": [{"LIST": [{"INT32": [1]}, {"INT32": [1]}, {"STRING": ["IPv4 traffic"]}, {"STRING": ["1.0.0"]}]}, )"
         R"({"LIST": [{"INT32": [150]}, {"INT32": [0]}, {"STRING": [""]}, {"STRING": ["2.18.0"]}]}]}, )"
         R"({"LIST": [{"LIST": [{"INT32": [3]}, {"INT64": [2]}, {"STRING": [""]}, {"STRING": ["1.0.0"]}]}]}, )"
         R"({"LIST": [{"LIST": [{"INT32": [999]}, {"STRING": ["beta"]}, {"STRING": [""]}, {"STRING": ["1.0.0"]}]}]}]})"},
        {tablet, "MobileDevice.DeviceOsTypeGet", R"({"INT32": [100]})"},
        {tablet, "MobileDevice.DeviceGivenNameGet", R"({"STRING": ["tablet"]})"},
        {tablet, "MobileDevice.CapabilitiesGet", R"({"LIST": [{"LIST": []}, {"LIST": []}, {"LIST": []}]})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome(c.command, {c.endpoint}), Ok(c.expected)) << c.command;
    }
}

TEST_F(EndpointCommands, RefusalsNameTheRealErrorAndChangeNothing) {
    const RecursiveAttribute phone = create(kAlice, "phone");
    const RecursiveAttribute tablet = create(kAlice, "tablet");
    const RecursiveAttribute offline = create(kAlice, "offline");
    // With the lock limit of 1, Alice holding the phone makes any lock of the tablet by her fail
    // at the limit.
    ok("MobileDevice.Lock", {phone, I32({1})});
    struct Case {
        const char* command;
        std::vector<RecursiveAttribute> args;
        std::string expected;
    };
    const std::string limit = Refusal("MaxNumberOfDevicesLocked", "alice@lab-1 is at the lock limit of 1");
    // Device ids are matched with case, so "Phone" is unknown. The offline agent is not locked,
    // yet it is refused as unavailable, so availability is checked before the lock. An
    // InvalidConfig message is the bare value refused. A log level of 250 or 600 is refused while
    // 100 and 400 are taken. A remote id may be an INT64 or a STRING.
    const Case cases[] = {
        {"MobileDevice.Create", {S({"alice"}), S({"phone"})}, Refusal("ConfigError", "bad caller identity alice")},
        {"MobileDevice.Create", {S({kAlice}), S({"Phone"})}, Refusal("UnknownMobileDevice", "unknown device Phone")},
        {"RLDaemon.GetDevices", {S({"lab-1"})}, Refusal("ConfigError", "bad caller identity lab-1")},
        {"MobileDevice.StateGet", {I64({999})}, Refusal("UnknownMobileDevice", "remote id 999 names no endpoint")},
        {"MobileDevice.Lock", {tablet, I32({1})}, limit},
        {"MobileDevice.TryLock", {tablet, I32({1}), I32({0})}, limit},
        {"MobileDevice.Lock", {tablet, I32({0})}, Refusal("DeviceNotLocked", "tablet is not locked")},
        {"MobileDevice.Prepare", {tablet}, Refusal("DeviceNotLocked", "tablet is not locked")},
        {"MobileDevice.Prepare", {offline}, Refusal("DeviceUnavailable", "offline is unavailable")},
        {"MobileDevice.LogGet", {offline}, Refusal("DeviceUnavailable", "offline is unavailable")},
        {"MobileDevice.Start", {phone}, Refusal("NotAllowed", "MobileDevice.Start is not allowed while phone is Available")},
        {"MobileDevice.SetHeartbeatInterval", {phone, I64({-1})}, Refusal("InvalidConfig", "-1")},
        {"MobileDevice.SetHeartbeatMaxFailCount", {phone, I64({0})}, Refusal("InvalidConfig", "0")},
        {"MobileDevice.ScenarioDurationSet", {phone, I64({-5})}, Refusal("InvalidConfig", "-5")},
        {"MobileDevice.SetScenarioHeartbeatInterval", {phone, I64({-2})}, Refusal("InvalidConfig", "-2")},
        {"MobileDevice.LogLevelSet", {phone, I32({250})}, Refusal("InvalidConfig", "250")},
        {"MobileDevice.LogLevelSet", {phone, I32({600})}, Refusal("InvalidConfig", "600")},
        {"MobileDevice.Lock", {phone}, Refusal("TechnicalError", "MobileDevice.Lock: expected a LIST of 2 arguments, got LIST[1]")},
        {"MobileDevice.SetHeartbeatInterval", {phone, I32({5})},
         Refusal("TechnicalError", "MobileDevice.SetHeartbeatInterval: argument 2: expected INT64[1], got INT32[1]")},
        {"MobileDevice.Create", {I64({1}), S({"phone"})},
         Refusal("TechnicalError", "MobileDevice.Create: argument 1: expected STRING[1], got INT64[1]")},
        {"MobileDevice.StateGet", {D({1.5})},
         Refusal("TechnicalError",
                 "MobileDevice.StateGet: argument 1: expected a remote id (INT64[1] or STRING[1]), got DOUBLE[1]")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome(c.command, c.args), c.expected) << c.command;
    }
    // Nothing changed: the phone is still Alice's, available and unprepared.
    EXPECT_EQ(outcome("MobileDevice.LockOwnerGet", {phone}), Ok(R"({"STRING": ["alice@lab-1"]})"));
    // The refused Lock and TryLock calls on the tablet left it unlocked.
    EXPECT_EQ(outcome("MobileDevice.LockGet", {tablet}), Ok(R"({"INT32": [0]})"));
    // The refused interval of -1 left the default 1000000000 in place.
    EXPECT_EQ(outcome("MobileDevice.GetHeartbeatInterval", {phone}), Ok(R"({"INT64": [1000000000]})"));
    // The refused Start left the phone Available.
    EXPECT_EQ(state(phone), 200);
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
