// The simulated server's MLD commands, driven by the library's RPC client:
// the values and ids a real server refuses, and what goes with what.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "areas/mld/MLDObjects.h"
#include "areas/port/PortClientFixture.h"
#include "communication/Layer3Commands.h"
#include "communication/MLDCommands.h"
#include "core/Errors.h"
#include "core/WireCallSupport.h"
#include "rpc/Client.h"

namespace kestrix {
namespace testserver {
namespace {

namespace C = Orvanta::Communication;
namespace MLDCmd = Orvanta::Communication::MLD;
using Orvanta::RPC::RemoteId;

// Each test starts from the fixture's port_. SetUp adds an IPv6 stack to it, then an MLD protocol
// object on that stack.
class MLDCommands : public PortClientFixture {
protected:
    void SetUp() override {
        PortClientFixture::SetUp();
        stack_ = client().do_send<C::IPv6::AddIPv6Protocol>(std::make_tuple(port_));
        // This must follow the stack: "MLD.Create" takes the stack's id, which mld_ is created on.
        mld_ = client().do_send<MLDCmd::Create>(std::make_tuple(stack_));
    }
    // Each call creates a new session of the given version on the current mld_, always for group
    // ff02::1:3.
    RemoteId session(MLDCmd::Version version) {
        return client().do_send<MLDCmd::CreateSession>(
            std::make_tuple(mld_, version, Orvanta::IPv6Address::FromString("ff02::1:3")));
    }
    // The error type names and message of a raw request.
    std::pair<std::vector<std::string>, std::string> refusal(const std::string& command,
                                                             const Orvanta::RPC::RecursiveAttribute& args) {
        const Answer answer = Call(client(), command, args);
        // Only code 101 is read for error names and message. Any other code comes back as the
        // single name "code N" with an empty message, so the comparison fails and shows the code.
        if (answer.code != 101) return {{"code " + std::to_string(answer.code)}, ""};
        return {answer.errorNames(), answer.errorMessage()};
    }
    RemoteId stack_, mld_;
};

Orvanta::RPC::RecursiveAttribute Args(std::vector<Orvanta::RPC::RecursiveAttribute> items) {
    return Orvanta::RPC::RecursiveAttribute(std::move(items));
}
Orvanta::RPC::RecursiveAttribute I32(int v) { return Orvanta::RPC::RecursiveAttribute(std::vector<int>{v}); }
Orvanta::RPC::RecursiveAttribute Str(const std::string& v) {
    return Orvanta::RPC::RecursiveAttribute(std::vector<std::string>{v});
}
Orvanta::RPC::RecursiveAttribute Id(const RemoteId& id) { return Orvanta::RPC::Pack(id); }

TEST_F(MLDCommands, ValuesAndKindsARealServerRefuses) {
    const RemoteId v1 = session(MLDCmd::Version::MLDv1);
    const RemoteId v2 = session(MLDCmd::Version::MLDv2);
    // The schedule rows need a listen schedule, and those are only made for version 2 sessions.
    const RemoteId schedule = client().do_send<MLDCmd::CreateIPMulticastListenSchedule>(std::make_tuple(v2));
    struct Row {
        std::string command;
        Orvanta::RPC::RecursiveAttribute args;
        std::string error;
        std::string message;
    };
    // The expected message is the refused value itself for range and address errors. For an id of
    // the wrong kind, it is the store's kind message naming both kinds.
    const std::vector<Row> rows = {
        {"MLD.CreateSession", Args({Id(mld_), I32(3), Str("ff02::1")}), "InvalidConfig", "3"},
        {"MLD.CreateSession", Args({Id(mld_), I32(0), Str("ff02::1")}), "InvalidConfig", "0"},
        {"MLD.CreateSession", Args({Id(mld_), I32(1), Str("10.0.0.1")}), "BadIPv6Address", "10.0.0.1"},
        {"MLD.CreateSession", Args({Id(stack_), I32(1), Str("ff02::1")}), "InvalidConfig",
         "remote id " + stack_.toString() + " is of kind IPv6, not MLD"},
        {"MLD.StartListening", Args({Id(v2)}), "InvalidConfig",
         "remote id " + v2.toString() + " is of kind MLDv2Session, not MLDv1Session"},
        {"MLD.IPv6MulticastListen", Args({Id(v1), I32(0), Args({})}), "InvalidConfig",
         "remote id " + v1.toString() + " is of kind MLDv1Session, not MLDv2Session"},
        {"MLD.IPv6MulticastListen", Args({Id(v2), I32(2), Args({})}), "InvalidConfig", "2"},
        {"MLD.IPv6MulticastListen", Args({Id(v2), I32(1), Args({Str("ff02::1"), Str("nope")})}), "BadIPv6Address",
         "nope"},
        {"MLD.CreateStartSchedule", Args({Id(v2)}), "InvalidConfig",
         "remote id " + v2.toString() + " is of kind MLDv2Session, not MLDv1Session"},
        {"MLD.Schedule.SetFilterMode", Args({Id(schedule), I32(-1)}), "InvalidConfig", "-1"},
        {"MLD.Schedule.SetSourceList", Args({Id(schedule), Args({Str("")})}), "BadIPv6Address", ""},
    };
    for (const Row& row : rows) {
        const auto got = refusal(row.command, row.args);
        // The command and message are streamed into the failure output, so a failing row can be
        // identified.
        EXPECT_EQ(got.first, ErrorTypeNames(row.error)) << row.command << " " << row.message;
        EXPECT_EQ(got.second, row.message) << row.command;
    }
}

// Sessions and the protocol's statistics outlive "MLD.Destroy" (clients
// destroy them afterwards); everything goes with the port.
TEST_F(MLDCommands, WhatGoesWithWhat) {
    const RemoteId v1 = session(MLDCmd::Version::MLDv1);
    client().do_send<MLDCmd::CreateStartSchedule>(std::make_tuple(v1));
    // Counts objects of each kind through onLoop, because the store is used on the loop thread
    // only.
    auto counts = [this] {
        return server().onLoop([this] {
            return std::vector<std::size_t>{state().objects.all<MLDObject>().size(),
                                            state().objects.all<MLDSession>().size(),
                                            state().objects.all<Schedule>().size()};
        });
    };
    // One protocol object, one session and one start schedule.
    EXPECT_EQ(counts(), (std::vector<std::size_t>{1, 1, 1}));
    client().do_send<MLDCmd::Destroy>(std::make_tuple(mld_));
    // The session belongs to the stack, not the protocol, so it and its schedule outlive
    // "MLD.Destroy".
    EXPECT_EQ(counts(), (std::vector<std::size_t>{0, 1, 1}));
    // This still succeeds after the protocol is gone, because the session keeps its own pointer to
    // the protocol's counters.
    client().do_send<MLDCmd::StartListening>(std::make_tuple(v1));
    client().do_send<MLDCmd::DestroySession>(std::make_tuple(v1));
    // The schedule belongs to its session and leaves with it.
    EXPECT_EQ(counts(), (std::vector<std::size_t>{0, 0, 0}));
    const RemoteId again = client().do_send<MLDCmd::Create>(std::make_tuple(stack_));
    // mld_ is reassigned so that session() creates on the new protocol object.
    mld_ = again;
    session(MLDCmd::Version::MLDv2);
    client().do_send<C::Port::Destroy>(std::make_tuple(port_));
    // Destroying the port removes the new protocol object and its version 2 session too.
    EXPECT_EQ(counts(), (std::vector<std::size_t>{0, 0, 0}));
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
