// The network-information and monitor commands over the wire: the legacy
// and fallback replies of an agent, monitors that go with their endpoint
// handle, and refusals with the real error names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areas/rendezvous/RendezvousTestSupport.h"

namespace kestrix {
namespace testserver {
namespace {

// Runs each test on a scenario of two endpoint agents; "tablet" comes second, so its agent's names
// and addresses carry n = 2.
class NetinfoCommands : public RendezvousTest {
protected:
    std::string scenario() const override {
        return R"({"endpoints": [{"device_id": "phone"}, {"device_id": "tablet"}]})";
    }
};

TEST_F(NetinfoCommands, LegacyAndFallbackRepliesDescribeTheSecondAgent) {
    const RecursiveAttribute tablet = create(kAlice, "tablet");
    // The SSID and BSSID come from the first Wi-Fi (type 300) interface: with n = 2, "Simulated-2"
    // and "02:00:00:aa:02:01". Loopback has no link-local address, hence the empty STRING list.
    EXPECT_EQ(outcome("MobileDevice.NetworkInfoGet", {tablet}),
              Ok(R"({"LIST": [{"STRING": ["Simulated-2"]}, {"STRING": ["02:00:00:aa:02:01"]}, {"LIST": [)"
                 R"({"LIST": [{"STRING": ["lo"]}, {"STRING": ["Loopback"]}, {"STRING": ["00:00:00:00:00:00"]},)"
                 R"( {"STRING": ["127.0.0.1"]}, {"STRING": []}, {"STRING": ["::1"]}]},)"
                 R"( {"LIST": [{"STRING": ["eth0"]}, {"STRING": ["Ethernet"]}, {"STRING": ["02:00:00:00:02:01"]},)"
                 R"( {"STRING": ["192.168.2.10"]}, {"STRING": ["fe80::2:1"]}, {"STRING": ["2001:db8:2::10"]}]},)"
                 R"( {"LIST": [{"STRING": ["wlan0"]}, {"STRING": ["Wi-Fi"]}, {"STRING": ["02:00:00:00:02:02"]},)"
                 R"( {"STRING": ["10.0.2.20"]}, {"STRING": ["fe80::2:2"]}, {"STRING": ["2001:db8:2::20"]}]}]}]})"));
    // DeviceIPv4Get answers the first IPv4 address of "wlan0".
    EXPECT_EQ(outcome("MobileDevice.DeviceIPv4Get", {tablet}), Ok(R"({"STRING": ["10.0.2.20"]})"));
}

TEST_F(NetinfoCommands, MonitorsGoWithTheirEndpointHandleAndRefuseWhatIsWrong) {
    const RecursiveAttribute phone = create(kAlice, "phone");
    // The monitor is stored under the phone's endpoint handle, so destroying that handle removes
    // it too.
    const RecursiveAttribute monitor = ok("MobileDevice.NetworkInfoMonitorCreate", {phone});
    struct Step {
        const char* command;
        std::vector<RecursiveAttribute> args;
        std::string expected;
    };
    // The steps run in order on one monitor, so the handle's destruction must stay after every
    // step that needs a live monitor. A duration of 5 ns is below the 10 ms floor, while 20 ms is
    // accepted. The phone is remote id 9 and the monitor id 10, which is why each wrong-kind
    // refusal names those ids.
    const std::vector<Step> steps = {
        {"MobileDevice.NetworkInfoMonitorIntervalDurationGet", {monitor}, Ok(R"({"INT64": [1000000000]})")},
        {"MobileDevice.NetworkInfoMonitorIntervalDurationSet", {monitor, I64({5})}, Refusal("InvalidConfig", "5")},
        {"MobileDevice.NetworkInfoMonitorIntervalDurationSet", {monitor, I64({20000000})}, Ok(R"({"LIST": []})")},
        {"MobileDevice.NetworkInfoMonitorIntervalDurationGet", {monitor}, Ok(R"({"INT64": [20000000]})")},
        {"MobileDevice.NetworkInfoMonitorHistoryGet", {phone},
         Refusal("InvalidConfig", "remote id 9 is of kind MobileDevice, not NetworkInfoMonitor")},
        {"MobileDevice.NetworkInfoMonitorCreate", {monitor}, Refusal("UnknownMobileDevice", "remote id 10 names no endpoint")},
        {"MobileDevice.NetworkInfoExtendGet", {phone, phone},
         "TechnicalError: MobileDevice.NetworkInfoExtendGet: expected a LIST of 1 arguments, got LIST[2]"},
        {"MobileDevice.Destroy", {phone}, Ok(R"({"LIST": []})")},
        {"MobileDevice.NetworkInfoMonitorIntervalDurationGet", {monitor},
         Refusal("InvalidConfig", "no object with remote id 10")},
        {"MobileDevice.NetworkInfoMonitorDestroy", {monitor}, Refusal("InvalidConfig", "no object with remote id 10")},
    };
    // Each step's command name is streamed into the failure message so that a failing step can be
    // told apart.
    for (const Step& step : steps) {
        EXPECT_EQ(outcome(step.command, step.args), step.expected) << step.command;
    }
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
