// The rendezvous daemon's commands over the wire: device lists and the
// handles they hand out, create and destroy, the common start, users and
// service information; and the scenario keys of the endpoint agents.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "areas/rendezvous/AgentObjects.h"
#include "areas/rendezvous/RendezvousTestSupport.h"

namespace kestrix {
namespace testserver {
namespace {

// Three agents in this order: phone is reachable, offline is not, and laptop is reachable. The
// daemon's lists follow this order, so the first GetDevices handle is phone's and the second is
// laptop's.
class RendezvousDaemon : public RendezvousTest {
protected:
    std::string scenario() const override {
        return R"({"endpoints": [{"device_id": "phone"}, {"device_id": "offline", "available": false},
                                 {"device_id": "laptop", "os": "Linux"}]})";
    }
};

// Only the daemon, endpoint and RPC families are kept, so command families that the traffic
// objects bring do not affect the check. The expected list is in byte order, where uppercase sorts
// before lowercase, so DeviceIPv4Get comes before DeviceIdGet.
TEST_F(RendezvousDaemon, OffersTheDaemonAndEndpointCommandsUnderTheirWireNames) {
    // The endpoint's traffic objects bring command families of their own.
    std::vector<std::string> offered;
    for (const std::string& name : client_->do_send<RPC::Detail::GetCommands>({})) {
        // rfind(prefix, 0) == 0 is a starts-with test, because the search may only match at
        // position 0.
        if (name.rfind("MobileDevice.", 0) == 0 || name.rfind("RLDaemon.", 0) == 0 || name.rfind("RPC.", 0) == 0) {
            offered.push_back(name);
        }
    }
    // The whole vector is compared, so adding, removing or renaming any command in these families
    // fails here.
    EXPECT_EQ(offered,
              (std::vector<std::string>{
                  "MobileDevice.AppVersionGet", "MobileDevice.CapabilitiesGet", "MobileDevice.ClearResult",
                  "MobileDevice.Create", "MobileDevice.Destroy", "MobileDevice.DeviceBatteryLevelGet",
                  "MobileDevice.DeviceGivenNameGet", "MobileDevice.DeviceIPv4Get", "MobileDevice.DeviceIdGet", "MobileDevice.DeviceOsTypeGet",
                  "MobileDevice.DeviceOsVersionGet", "MobileDevice.DeviceTypeGet", "MobileDevice.GetHeartbeatCount",
                  "MobileDevice.GetHeartbeatInterval", "MobileDevice.GetHeartbeatLastTimestamp",
                  "MobileDevice.GetHeartbeatMaxFailCount", "MobileDevice.GetResult",
                  "MobileDevice.GetScenarioHeartbeatInterval", "MobileDevice.Lock", "MobileDevice.LockGet",
                  "MobileDevice.LockIsOwner", "MobileDevice.LockOwnerGet", "MobileDevice.LogClear",
                  "MobileDevice.LogGet", "MobileDevice.LogLevelGet", "MobileDevice.LogLevelSet",
                  "MobileDevice.NetworkInfoExtendGet", "MobileDevice.NetworkInfoGet",
                  "MobileDevice.NetworkInfoMonitorCreate", "MobileDevice.NetworkInfoMonitorDestroy",
                  "MobileDevice.NetworkInfoMonitorHistoryGet", "MobileDevice.NetworkInfoMonitorHistoryGet/Batch",
                  "MobileDevice.NetworkInfoMonitorIntervalDurationGet",
                  "MobileDevice.NetworkInfoMonitorIntervalDurationSet",
                  "MobileDevice.Prepare", "MobileDevice.ScenarioDurationGet", "MobileDevice.ScenarioDurationSet",
                  "MobileDevice.SetHeartbeatInterval", "MobileDevice.SetHeartbeatMaxFailCount",
                  "MobileDevice.SetScenarioHeartbeatInterval", "MobileDevice.Start", "MobileDevice.StateGet",
                  "MobileDevice.Stop", "MobileDevice.TryLock", "RLDaemon.GetCurrentTimestamp", "RLDaemon.GetDeviceListSize",
                  "RLDaemon.GetDevices", "RLDaemon.GetMachineId", "RLDaemon.GetManagementIPAddresses",
                  "RLDaemon.GetRegisteredDeviceIdentifiers", "RLDaemon.GetSeries", "RLDaemon.GetServiceID",
                  "RLDaemon.GetType", "RLDaemon.GetUsers", "RLDaemon.GetVersion", "RLDaemon.StartMobileDevices",
                  "RPC.Server.GetCommands"}));
}

TEST_F(RendezvousDaemon, DeviceListsHandOutOneHandlePerIdentityAndReachableAgent) {
    // Every agent is listed, the unreachable "offline" included, in scenario order.
    EXPECT_EQ(outcome("RLDaemon.GetRegisteredDeviceIdentifiers", {}),
              Ok(R"({"STRING": ["phone", "offline", "laptop"]})"));
    // Only reachable agents are counted, which gives 2 of the 3.
    EXPECT_EQ(outcome("RLDaemon.GetDeviceListSize", {}), Ok(R"({"INT64": [2]})"));
    // Handles get the next free ids: n, n + 1, ... after the first.
    const long long n = RPC::Extract<long long>(ok("RLDaemon.GetDevices", {S({kAlice})}));
    // n is the first id from alice's first GetDevices answer. ids({0, 1}) builds the expected
    // INT64 answer {n, n + 1}, and id(k) builds the one-element argument naming handle n + k.
    const auto ids = [n](std::vector<long long> offsets) {
        for (long long& id : offsets) id += n;
        return Ok(TreeToJson(I64(offsets)).dump());
    };
    const auto id = [n](long long offset) { return I64({n + offset}); };
    // Asking again reuses alice's existing handles and makes no new ones, so the answer is still n
    // for phone and n + 1 for laptop.
    EXPECT_EQ(outcome("RLDaemon.GetDevices", {S({kAlice})}), ids({0, 1}));
    EXPECT_EQ(outcome("MobileDevice.DeviceIdGet", {id(1)}), Ok(R"({"STRING": ["laptop"]})"));
    // Another connection of the same identity is given the same handles.
    auto other = Connect(server());
    // The second connection looks up handles by identity rather than by connection, so it finds
    // the ones the first connection made.
    EXPECT_EQ(Outcome(Call(*other, "RLDaemon.GetDevices", L({S({kAlice})}))), ids({0, 1}));
    // Bob has no handles yet, so GetDevices makes two new ones with the next free ids, n + 2 and n
    // + 3.
    EXPECT_EQ(outcome("RLDaemon.GetDevices", {S({kBob})}), ids({2, 3}));

    // Create makes a new handle each time; Destroy drops exactly the one named.
    EXPECT_EQ(outcome("MobileDevice.Create", {S({kAlice}), S({"phone"})}), ids({4}));
    // Create also works on an unreachable agent, which GetDevices would skip, and gives it handle
    // n + 5.
    EXPECT_EQ(outcome("MobileDevice.Create", {S({kAlice}), S({"offline"})}), ids({5}));
    EXPECT_EQ(outcome("MobileDevice.Destroy", {id(0)}), Ok(R"({"LIST": []})"));
    // The refusal names the raw id that was asked for, here n.
    const std::string gone = Refusal("UnknownMobileDevice", "remote id " + std::to_string(n) + " names no endpoint");
    EXPECT_EQ(outcome("MobileDevice.DeviceIdGet", {id(0)}), gone);
    // A second Destroy of the same id fails the same way: the id is gone for good.
    EXPECT_EQ(outcome("MobileDevice.Destroy", {id(0)}), gone);
    EXPECT_EQ(outcome("MobileDevice.DeviceIdGet", {id(4)}), Ok(R"({"STRING": ["phone"]})"));
    // The first handle alice holds on phone is now n + 4, the one Create made, so GetDevices
    // answers it in place of making another.
    EXPECT_EQ(Outcome(Call(*other, "RLDaemon.GetDevices", L({S({kAlice})}))), ids({4, 1}));
    EXPECT_EQ(outcome("MobileDevice.Destroy", {id(4)}), Ok(R"({"LIST": []})"));
    // With n + 4 destroyed, alice holds no phone handle, so a fresh one is made. It gets n + 6,
    // because destroyed ids are not reused. GetUsers then sorts keys by device id, and phone lists
    // bob (n + 2) before alice (n + 6).
    EXPECT_EQ(outcome("RLDaemon.GetDevices", {S({kAlice})}), ids({6, 1}));

    // Users: per device id, the identities holding handles, in the order the
    // handles were made (alice's phone handle now is the newest).
    EXPECT_EQ(outcome("RLDaemon.GetUsers", {}),
              Ok(R"({"LIST": [{"STRING": ["laptop", "offline", "phone"]}, {"LIST": [{"STRING": ["alice@lab-1", "bob@lab-2"]}, )"
                 R"({"STRING": ["alice@lab-1"]}, {"STRING": ["bob@lab-2", "alice@lab-1"]}]}]})"));
}

// The only agent is unreachable, and no handles exist yet.
TEST_F(RendezvousDaemon, WithoutAgentsOrHandlesTheListsAreEmpty) {
    restart(R"({"endpoints": [{"device_id": "offline", "available": false}]})");
    // An empty id list comes back tagged INT32 rather than INT64.
    EXPECT_EQ(outcome("RLDaemon.GetDevices", {S({kAlice})}), Ok(R"({"INT32": []})"));
    EXPECT_EQ(outcome("RLDaemon.GetDeviceListSize", {}), Ok(R"({"INT64": [0]})"));
    // Even with no users, the answer keeps its shape: an empty key list and an empty value list.
    EXPECT_EQ(outcome("RLDaemon.GetUsers", {}), Ok(R"({"LIST": [{"STRING": []}, {"LIST": []}]})"));
}

// Both agents are started at one common time that lies Agent::kStartLead ahead of the server's
// clock.
TEST_F(RendezvousDaemon, CommonStartStartsEveryListedEndpointAtOneTimeAlittleAhead) {
    const RecursiveAttribute phone = create(kAlice, "phone");
    const RecursiveAttribute laptop = create(kAlice, "laptop");
    for (const RecursiveAttribute& endpoint : {phone, laptop}) {
        // Each endpoint is locked by alice and prepared first, as the start requires.
        ok("MobileDevice.Lock", {endpoint, I32({1})});
        ok("MobileDevice.Prepare", {endpoint});
    }
    // Phone is listed twice; a repeated id is accepted, and its agent is started only once.
    const RecursiveAttribute both = I64({RPC::Extract<long long>(phone), RPC::Extract<long long>(laptop),
                                        RPC::Extract<long long>(phone)});
    // The start time is computed from a clock reading taken between before and after, so at must
    // lie within kStartLead of that window.
    const long long before = RPC::Extract<long long>(ok("RLDaemon.GetCurrentTimestamp", {}));
    const long long at = RPC::Extract<long long>(ok("RLDaemon.StartMobileDevices", {both}));
    const long long after = RPC::Extract<long long>(ok("RLDaemon.GetCurrentTimestamp", {}));
    EXPECT_GE(at, before + Agent::kStartLead);
    EXPECT_LE(at, after + Agent::kStartLead);
    // Both agents report the same state right after the call, and awaitState then waits until each
    // reaches 400.
    EXPECT_EQ(state(phone), 500);
    EXPECT_EQ(state(laptop), 500);
    EXPECT_EQ(awaitState(phone, 400), 400);
    EXPECT_EQ(awaitState(laptop, 400), 400);

    // All or nothing: one endpoint that cannot start leaves the others as they were.
    ok("MobileDevice.Stop", {laptop});
    ok("MobileDevice.Stop", {phone});
    // Only phone is prepared again, so laptop is left in a state that cannot start, and the next
    // call must refuse it by name.
    ok("MobileDevice.Prepare", {phone});
    EXPECT_EQ(outcome("RLDaemon.StartMobileDevices", {both}),
              Refusal("NotAllowed", "RLDaemon.StartMobileDevices is not allowed while laptop is Available"));
    // Id 99 is looked up before any start check runs, so UnknownMobileDevice wins here over every
    // other refusal.
    EXPECT_EQ(outcome("RLDaemon.StartMobileDevices", {I64({RPC::Extract<long long>(phone), 99})}),
              Refusal("UnknownMobileDevice", "remote id 99 names no endpoint"));
    // Bob's handle names the phone agent that alice still holds locked.
    const RecursiveAttribute bobsPhone = create(kBob, "phone");
    EXPECT_EQ(outcome("RLDaemon.StartMobileDevices", {bobsPhone}),
              Refusal("DeviceAlreadyLocked", "phone is locked by alice@lab-1"));
    // A LIST element where an id is expected is rejected while the argument is read, before any
    // lookup.
    EXPECT_EQ(outcome("RLDaemon.StartMobileDevices", {L({L()})}),
              Refusal("TechnicalError",
                      "RLDaemon.StartMobileDevices: argument 1: expected a remote-id list (INT64 or STRING), got LIST[1]"));
    // After four refused starts, phone is still in its prepared state: a refusal starts no agent.
    EXPECT_EQ(state(phone), 300);

    // The empty list starts nothing and still answers a start time.
    const long long emptyAt = RPC::Extract<long long>(ok("RLDaemon.StartMobileDevices", {I32({})}));
    // The empty list is read as a remote-id list. It starts nothing, and its time comes from a
    // later clock reading, so it is not earlier than at.
    EXPECT_GE(emptyAt, at);
    EXPECT_EQ(state(phone), 300);
}

// The identity values come straight from the scenario text, and GetType has two answer forms.
TEST_F(RendezvousDaemon, ServiceInformationFollowsTheIdentityAndTheOlderTypeForm) {
    restart(R"({"identity": {"type": "Rendezvous Server", "series": "3100", "version": "2.22.0",
                "machine_id": "m-7", "service_id": "s-9"}})");
    struct Case {
        const char* command;
        std::string expected;
    };
    // The address is the host the test server listens on.
    const Case cases[] = {
        {"RLDaemon.GetType", Ok(R"({"STRING": ["Rendezvous Server"]})")},
        {"RLDaemon.GetSeries", Ok(R"({"STRING": ["3100"]})")},
        {"RLDaemon.GetVersion", Ok(R"({"STRING": ["2.22.0"]})")},
        {"RLDaemon.GetMachineId", Ok(R"({"STRING": ["m-7"]})")},
        {"RLDaemon.GetServiceID", Ok(R"({"STRING": ["s-9"]})")},
        {"RLDaemon.GetManagementIPAddresses", Ok(R"({"STRING": ["127.0.0.1"]})")},
        {"RLDaemon.GetCurrentTimestamp", Refusal("TechnicalError",
                                                 "RLDaemon.GetCurrentTimestamp: expected a LIST of 0 arguments, got LIST[1]")},
    };
    for (const Case& c : cases) {
        // Only GetCurrentTimestamp is sent an argument, to show that a zero-argument command
        // refuses an extra one.
        const bool extra = std::string(c.command) == "RLDaemon.GetCurrentTimestamp";
        EXPECT_EQ(outcome(c.command, extra ? std::vector<RecursiveAttribute>{I32({1})} : std::vector<RecursiveAttribute>{}),
                  c.expected)
            << c.command;
    }

    // An older server, without "RLDaemon.GetSeries", sends series and type in one text.
    restart(R"({"remove_commands": ["RLDaemon.GetSeries"], "identity": {"type": "Rendezvous Server", "series": "3100"}})");
    // With GetSeries removed from the offered commands, GetType joins series and type with one
    // blank.
    EXPECT_EQ(outcome("RLDaemon.GetType", {}), Ok(R"({"STRING": ["3100 Rendezvous Server"]})"));
}

TEST(RendezvousScenario, EndpointKeysAreReadAndMistakesRefusedWithTheirPlace) {
    // The first endpoint sets every key; the second sets only device_id, so it shows the defaults.
    const Scenario read = Scenario::FromText(R"({"lock_limit": 2, "endpoints": [
        {"device_id": "a", "type": "T", "os": "Windows", "os_version": "11", "battery": -3, "version": "1.2",
         "name": "N", "available": false, "capabilities": [{"type": 104, "value": 5, "description": "d", "version": "v"}]},
        {"device_id": "b"}]})");
    // lock_limit is read into an optional, which stays empty when the key is absent.
    EXPECT_EQ(read.lockLimit, std::optional<long long>(2));
    ASSERT_EQ(read.endpoints.size(), 2u);
    const EndpointSpec& a = read.endpoints[0];
    EXPECT_EQ(std::vector<std::string>({a.deviceId, a.type, a.osVersion, a.version, a.name}),
              std::vector<std::string>({"a", "T", "11", "1.2", "N"}));
    // The os text "Windows" is stored as the code 500, and "available": false is stored as 0.
    EXPECT_EQ(std::vector<long long>({a.os, a.battery, a.available}), std::vector<long long>({500, -3, 0}));
    ASSERT_EQ(a.capabilities.size(), 1u);
    const CapabilitySpec& capability = a.capabilities[0];
    // An integer capability value sets Kind::Integer and keeps the number itself.
    EXPECT_EQ(std::vector<long long>({capability.type, static_cast<long long>(capability.kind), capability.number}),
              std::vector<long long>({104, static_cast<long long>(CapabilitySpec::Kind::Integer), 5}));
    EXPECT_EQ(std::vector<std::string>({capability.description, capability.version}),
              std::vector<std::string>({"d", "v"}));
    const EndpointSpec& b = read.endpoints[1];
    // Without a name, b is named by its device id; its type and version take the shown defaults,
    // and its os defaults to 200.
    EXPECT_EQ(std::vector<std::string>({b.name, b.type, b.version}),
              std::vector<std::string>({"b", "Simulated Device", "2.24.0"}));
    EXPECT_EQ(b.os, 200);
    EXPECT_EQ(b.capabilities.size(), EndpointSpec::DefaultCapabilities().size());

    struct Case {
        const char* json;
        const char* message;
    };
    // Each message gives the path of the faulty key, as in endpoints[i].key or capabilities[j].
    const Case cases[] = {
        {R"({"endpoints": {}})", "scenario: endpoints: json: not an array"},
        {R"({"endpoints": [{}]})", "scenario: endpoints[0].device_id: json: not a string"},
        {R"({"endpoints": [{"device_id": ""}]})", "scenario: endpoints[0].device_id: empty"},
        {R"({"endpoints": [{"device_id": "a"}, {"device_id": "a"}]})", "scenario: endpoints[1].device_id: repeated"},
        {R"({"endpoints": [{"device_id": "a", "colour": "red"}]})", R"(scenario: endpoints[0]: unknown key "colour")"},
        {R"({"endpoints": [{"device_id": "a", "os": "BeOS"}]})", R"(scenario: endpoints[0].os: unknown OS type "BeOS")"},
        {R"({"endpoints": [{"device_id": "a", "battery": "full"}]})", "scenario: endpoints[0].battery: json: not an integer"},
        {R"({"endpoints": [{"device_id": "a", "available": 1}]})", "scenario: endpoints[0].available: json: not a boolean"},
        {R"({"endpoints": [{"device_id": "a", "capabilities": [{"type": 1, "value": 1.5}]}]})",
         "scenario: endpoints[0].capabilities[0].value: not a boolean, an integer or a text"},
        {R"({"endpoints": [{"device_id": "a", "capabilities": [{"type": 4294967296, "value": true}]}]})",
         "scenario: endpoints[0].capabilities[0].type: out of range"},
        {R"({"endpoints": [{"device_id": "a", "capabilities": [{"value": true}]}]})",
         "scenario: endpoints[0].capabilities[0].type: json: not an integer"},
        {R"({"lock_limit": 0})", "scenario: lock_limit: below 1"},
    };
    // Every case must throw a std::runtime_error with exactly this message. An accepted text is
    // reported through ADD_FAILURE, and any other exception type escapes and fails the test.
    for (const Case& c : cases) {
        try {
            Scenario::FromText(c.json);
            ADD_FAILURE() << c.json << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.json;
        }
    }
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
