// Shared by the rendezvous area's tests: a fixture on a rendezvous server
// of the test's scenario, and replies written as whole texts.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/WireCallSupport.h"

namespace kestrix {
namespace testserver {

// The default agents' device ids.
inline const std::string& DefaultDevice(std::size_t i) {
    static const std::vector<EndpointSpec> agents = Scenario::DefaultEndpoints();
    return agents.at(i).deviceId;
}

// Two caller identities.
constexpr const char* kAlice = "alice@lab-1";
constexpr const char* kBob = "bob@lab-2";

// The outcome of a reply with this payload.
inline std::string Ok(const std::string& payloadJson) { return "100 " + payloadJson; }

// A reply as one text: "100 <payload as JSON>" or "<type names joined by
// ','>: <message>" for a refusal.
inline std::string Outcome(const Answer& answer) {
    if (answer.code != 101) return std::to_string(answer.code) + " " + TreeToJson(answer.payload).dump();
    std::string names;
    for (const std::string& name : answer.errorNames()) names += (names.empty() ? "" : ",") + name;
    return names + ": " + answer.errorMessage();
}

// The outcome of a refusal with the server error of this short name.
inline std::string Refusal(const char* shortName, const std::string& message) {
    std::string names;
    for (const std::string& name : Names(shortName)) names += (names.empty() ? "" : ",") + name;
    return names + ": " + message;
}

class RendezvousTest : public WireCallTest {
protected:
    void SetUp() override {
        start(scenario(), Role::Rendezvous);
        WireCallTest::SetUp();
    }
    // The scenario of the fixture's server.
    virtual std::string scenario() const { return "{}"; }
    // Replaces the server by one of this scenario, and the client.
    void restart(const std::string& scenarioJson) {
        client_.reset();
        start(scenarioJson, Role::Rendezvous);
        client_ = Connect(server());
    }

    // A new handle of `caller` on `device` over `client`.
    RecursiveAttribute create(const RPC::Client& client, const std::string& caller, const std::string& device) {
        const Answer answer = Call(client, "MobileDevice.Create", L({S({caller}), S({device})}));
        EXPECT_EQ(answer.code, 100) << Outcome(answer);
        return answer.payload;
    }
    RecursiveAttribute create(const std::string& caller, const std::string& device) {
        return create(*client_, caller, device);
    }

    std::string outcome(const std::string& name, std::vector<RecursiveAttribute> args) {
        return Outcome(call(name, std::move(args)));
    }

    int state(const RecursiveAttribute& endpoint) {
        return RPC::Extract<int>(ok("MobileDevice.StateGet", {endpoint}));
    }
    // Asks the state until it is `wanted`, for at most 5 s; the last state.
    int awaitState(const RecursiveAttribute& endpoint, int wanted) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int last = state(endpoint);
        while (last != wanted && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            last = state(endpoint);
        }
        return last;
    }
};

}  // namespace testserver
}  // namespace kestrix
