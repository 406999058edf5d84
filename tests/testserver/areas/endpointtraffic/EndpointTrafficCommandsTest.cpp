// The endpoint traffic commands of the simulated rendezvous server on the
// wire: what each refuses with which server error, the defaults it reports
// for settings never made, an HTTP client's status through a run, and the
// frame that a datagram to a port address becomes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "areas/l3/L3Objects.h"
#include "areas/rendezvous/RendezvousTestSupport.h"
#include "areas/stream/SentFrames.h"
#include "areas/stream/StreamObjects.h"

namespace kestrix {
namespace testserver {
namespace {

// Each test starts with one endpoint handle of alice, and every create command in the tests hangs
// its object on it.
class EndpointTrafficCommands : public RendezvousTest {
protected:
    void SetUp() override {
        RendezvousTest::SetUp();
        endpoint_ = create(kAlice, DefaultDevice(0));
    }
    // A new object of this create command on alice's handle.
    RecursiveAttribute make(const char* command) { return ok(command, {endpoint_}); }

    RecursiveAttribute endpoint_;
};

// Each case sends one command and compares the complete outcome text, error kind and message, with
// what the server returns.
TEST_F(EndpointTrafficCommands, RefusesWhatARealServerRefuses) {
    const RecursiveAttribute stream = make("Stream.Create");
    const RecursiveAttribute client = make("HTTP.Client.Create");
    const RecursiveAttribute tracker = make("Latency.Tracker.Create");
    const RecursiveAttribute trigger = make("Trigger.CreateBasic");
    struct Case {
        const char* command;
        std::vector<RecursiveAttribute> args;
        std::string outcome;
    };
    // 65536 and 70000 exceed the largest port, 256 exceeds a type of service byte, -2 is below the
    // -1 frame count, and 0 is below the 1 ns duration. The last case shows Frame.Create refusing
    // an owner that is not a stream.
    const Case cases[] = {
        {"Stream.Create", {I64({999})}, Refusal("UnknownMobileDevice", "remote id 999 names no endpoint")},
        {"Stream.SetLocalPort", {stream, I32({65536})}, Refusal("InvalidPortNumber", "65536")},
        {"Stream.SetRemoteAddress", {stream, S({"10.0.0.256"})}, Refusal("BadIPAddress", "10.0.0.256")},
        {"Stream.SetTypeOfService", {stream, I32({256})}, Refusal("InvalidConfig", "256")},
        {"Stream.SetNumberOfFrames", {stream, I64({-2})}, Refusal("InvalidConfig", "-2")},
        {"Stream.SetInterFrameGap", {stream, I64({-1})}, Refusal("InvalidConfig", "-1")},
        {"Trigger.SetFilterSourceUdpPort", {trigger, I32({0})}, Refusal("InvalidPortNumber", "0")},
        {"Trigger.SetDuration", {trigger, I64({0})}, Refusal("InvalidConfig", "0")},
        {"Trigger.SetFilterSourceAddress", {trigger, S({"host"})}, Refusal("BadIPAddress", "host")},
        {"Latency.Tracker.SetRange", {tracker, I64({5}), I64({5})}, Refusal("InvalidRangeBoundaries", "LAT001")},
        {"Latency.Tracker.SetRange", {tracker, I64({-1}), I64({5})}, Refusal("InvalidRangeBoundaries", "LAT001")},
        {"HTTP.Client.SetMethod", {client, S({"PATCH"})}, Refusal("ConfigError", "unknown HTTP method PATCH")},
        {"HTTP.Client.SetRemotePort", {client, I32({70000})}, Refusal("InvalidPortNumber", "70000")},
        {"HTTP.Client.SetHistoryIntervalDuration", {client, I64({9999999})}, Refusal("InvalidConfig", "9999999")},
        {"HTTP.Client.SetLatencyEnabled", {client, I32({2})}, Refusal("InvalidConfig", "2")},
        {"Frame.Create", {trigger}, Refusal("InvalidConfig", "remote id " + RPC::Extract<RPC::RemoteId>(trigger).toString() +
                                                                  " is of kind Trigger, not Stream")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // SCOPED_TRACE puts the command name on any failure, since all cases share one loop.
        EXPECT_EQ(outcome(c.command, c.args), c.outcome);
    }
}

TEST_F(EndpointTrafficCommands, ReportsItsDefaultsForSettingsNeverMade) {
    const RecursiveAttribute stream = make("Stream.Create");
    const RecursiveAttribute latency = make("Latency.Basic.Create");
    const RecursiveAttribute tracker = make("Latency.Tracker.Create");
    struct Case {
        const char* command;
        RecursiveAttribute object;
        std::string outcome;
    };
    // The tracker's width 1000000 is (1000000000 - 0) / 1000, which gives the full 1000 buckets.
    const Case cases[] = {
        {"Stream.GetLocalPort", stream, Ok(R"({"INT32": [5000]})")},
        {"Stream.GetRemotePort", stream, Ok(R"({"INT32": [5000]})")},
        {"Stream.GetRemoteAddress", stream, Ok(R"({"STRING": [""]})")},
        {"Latency.Basic.GetFilterSourceAddress", latency, Ok(R"({"STRING": ["0.0.0.0"]})")},
        {"Latency.Basic.GetDuration", latency, Ok(R"({"INT64": [10000000000]})")},
        {"Latency.Tracker.GetRange", tracker, Ok(R"({"LIST": [{"INT64": [0]}, {"INT64": [1000000000]}]})")},
        {"Latency.Tracker.GetBucketWidth", tracker, Ok(R"({"INT64": [1000000]})")},
        {"Latency.Tracker.GetBucketCount", tracker, Ok(R"({"INT32": [1000]})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(outcome(c.command, {c.object}), c.outcome);
    }
}

TEST_F(EndpointTrafficCommands, AnHttpRequestRunsWithItsEndpointsScenario) {
    const RecursiveAttribute client = make("HTTP.Client.Create");
    const RecursiveAttribute failing = make("HTTP.Client.Create");
    ok("HTTP.Client.SetRemoteAddress", {client, S({"10.200.0.2"})});
    ok("HTTP.Client.SetRequestSize", {client, I64({125000})});
    ok("HTTP.Client.SetRateLimit", {client, I64({1250000})});
    // Before the endpoint starts, the request reports 100.
    EXPECT_EQ(outcome("HTTP.Client.GetRequestStatus", {client}), Ok(R"({"INT32": [100]})"));

    // Lock, Prepare and Start run in that order to set the endpoint's scenario running.
    ok("MobileDevice.Lock", {endpoint_, I32({1})});
    ok("MobileDevice.Prepare", {endpoint_});
    ok("MobileDevice.Start", {endpoint_});
    // The 125000 bytes take 100 ms at the limit; bounded wait for the end.
    std::string status = outcome("HTTP.Client.GetRequestStatus", {client});
    // At most 250 polls 20 ms apart, about 5 s, wait for status 140, far longer than the 100 ms
    // the transfer needs.
    for (int i = 0; i < 250 && status != Ok(R"({"INT32": [140]})"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        status = outcome("HTTP.Client.GetRequestStatus", {client});
    }
    EXPECT_EQ(status, Ok(R"({"INT32": [140]})"));
    // Without a remote address the request fails as it begins.
    EXPECT_EQ(outcome("HTTP.Client.GetRequestStatus", {failing}), Ok(R"({"INT32": [160]})"));
}

TEST_F(EndpointTrafficCommands, ADatagramToAPortAddressReachesThePortsAsAWholeFrame) {
    // The stack is added through onLoop, the same route the received lambda uses to read server
    // state.
    server().onLoop([this] {
        auto stack = std::make_shared<IPv4Stack>();
        stack->address = 0x0a00000a;  // 10.0.0.10
        server().server().state().objects.add(stack);
    });
    const RecursiveAttribute stream = make("Stream.Create");
    ok("Frame.Create", {stream});
    ok("Stream.SetRemoteAddress", {stream, S({"10.0.0.10"})});
    ok("Stream.SetLocalPort", {stream, I32({4000})});
    ok("Stream.SetRemotePort", {stream, I32({6000})});
    ok("Stream.SetTypeOfService", {stream, I32({0x20})});
    ok("Stream.SetNumberOfFrames", {stream, I64({1})});
    ok("MobileDevice.Lock", {endpoint_, I32({1})});
    ok("MobileDevice.Prepare", {endpoint_});
    ok("MobileDevice.Start", {endpoint_});
    // Each frame the ports received: its bytes in hex.
    const auto received = [this] {
        return server().onLoop([this] {
            std::vector<std::string> frames;
            // The range 0 to max - 1 takes in every send time.
            ForEachSentFrame(server().server().state(), 0, std::numeric_limits<long long>::max() - 1,
                             [&](const SentFrame& sent) {
                                 std::string hex;
                                 char digits[3];
                                 for (unsigned char byte : sent.frame->bytes) {
                                     // The buffer of 3 holds two hex digits and the terminator.
                                     std::snprintf(digits, sizeof digits, "%02x", byte);
                                     hex += digits;
                                 }
                                 frames.push_back(hex);
                             });
            return frames;
        });
    };
    std::vector<std::string> frames = received();
    // Up to about 5 s of 20 ms polls wait until at least one frame has arrived.
    for (int i = 0; i < 250 && frames.empty(); ++i) {  // bounded wait for the run
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        frames = received();
    }
    // Ethernet, IPv4 (type of service 0x20, 88 bytes, TTL 64, UDP, checksum
    // 0x6558, from the agent's reported Wi-Fi address 10.0.1.20 to
    // 10.0.0.10), UDP (4000 to 6000, 68 bytes), then the 60 bytes of the
    // default payload.
    EXPECT_EQ(frames, std::vector<std::string>{"0200" "0a00000a" "0200" "0a000114" "0800"
                                               "4520" "0058" "0000" "0000" "4011" "6558" "0a000114" "0a00000a"
                                               "0fa0" "1770" "0044" "0000" +
                                               std::string(120, '0')});
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
