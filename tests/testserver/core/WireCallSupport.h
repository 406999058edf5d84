// Shared by the simulated server's own tests: typed commands of the
// server and interface wire names, raw and client calls that return the
// decoded reply, and the tree builders the expected payloads are written in.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "communication/ServerTypes.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/TestServerFixture.h"
#include "rpc/Client.h"
#include "rpc/Serialize.h"
#include "tests/rpc/RawFrameClient.h"

namespace kestrix {
namespace testserver {

namespace RPC = Orvanta::RPC;
namespace Communication = Orvanta::Communication;
using Communication::Server::PhysicalInterfaceDescriptor;
using RPC::RecursiveAttribute;
using RPC::RemoteId;
using RPC::Testing::RawFrameClient;

// Typed commands of the wire names under test, for the client's own
// argument packing and reply decoding.
namespace cmd {
using Communication::Command;
// The Command signature fixes how the client packs arguments and decodes the reply: here no
// arguments and a list of interface descriptors back. kName is the wire name, handed to the client
// by the CommandName specializations at the end of this header.
struct GetInterfaces : Command<std::vector<PhysicalInterfaceDescriptor>()> {
    static constexpr const char* kName = "Server.GetInterfaces";
};
// Takes the remote ids of the ports as one list argument, and the reply carries no value.
struct StartPorts : Command<void(std::vector<RemoteId>)> {
    static constexpr const char* kName = "Server.StartPorts";
};
struct StopPorts : Command<void(std::vector<RemoteId>)> {
    static constexpr const char* kName = "Server.StopPorts";
};
struct GetCurrentTimestamp : Command<long long()> {
    static constexpr const char* kName = "Server.GetCurrentTimestamp";
};
struct GetUsers : Command<std::map<RemoteId, std::vector<std::string>>()> {
    static constexpr const char* kName = "Server.GetUsers";
};
struct GetSwitchId : Command<long long(RemoteId)> {
    static constexpr const char* kName = "Interface.GetSwitchId";
};
struct GetSpeed : Command<long long(RemoteId)> {
    static constexpr const char* kName = "Interface.GetSpeed";
};
}  // namespace cmd

// Builds a list node. The empty default is the argument list of a call with no arguments, which
// both Call overloads use.
inline RecursiveAttribute L(std::vector<RecursiveAttribute> items = {}) { return RecursiveAttribute(std::move(items)); }
// Each leaf builder wraps a whole vector of one element type as a single node. For example,
// I32({3, 7}) is the ids half of a counter map.
inline RecursiveAttribute S(std::vector<std::string> v) { return RecursiveAttribute(std::move(v)); }
inline RecursiveAttribute I32(std::vector<int> v) { return RecursiveAttribute(std::move(v)); }
inline RecursiveAttribute I64(std::vector<long long> v) { return RecursiveAttribute(std::move(v)); }
inline RecursiveAttribute D(std::vector<double> v) { return RecursiveAttribute(std::move(v)); }

inline std::vector<std::string> Names(const char* shortName) { return ErrorTypeNames(shortName); }

// A decoded reply.
struct Answer {
    // The reply status. ok() takes 100 as success, and 101 as an error whose payload has the
    // layout read below.
    int code = 0;
    RecursiveAttribute payload;

    // An error payload is a list holding names at index 0 and a message at index 1. at() throws
    // std::out_of_range if the list is shorter.
    std::vector<std::string> errorNames() const {
        return RPC::Extract<std::vector<std::string>>(payload.checkedElements<RecursiveAttribute>().at(0));
    }
    std::string errorMessage() const {
        return RPC::Extract<std::string>(payload.checkedElements<RecursiveAttribute>().at(1));
    }
};

// Reads exactly one frame and throws on any status other than Ok. The optional id lets the caller
// match the reply to its request.
inline Answer ReadAnswer(RawFrameClient& raw, uint32_t* id = nullptr) {
    RPC::Testing::Frame frame;
    if (raw.readFrame(frame) != RawFrameClient::Status::Ok) throw std::runtime_error("no reply frame");
    if (id != nullptr) *id = frame.id;
    const RPC::Testing::Reply reply = RPC::Testing::DecodeReply(frame.body);
    return Answer{reply.code, reply.payload};
}

// Takes the very next frame as the reply, with no skipping. A stray frame is therefore reported as
// an id mismatch instead of being waited past.
inline Answer Call(RawFrameClient& raw, const std::string& name, const RecursiveAttribute& args = L()) {
    const uint32_t sent = raw.sendRequest(name, args);
    uint32_t received = 0;
    Answer answer = ReadAnswer(raw, &received);
    EXPECT_EQ(received, sent) << name;
    return answer;
}

// Uses sendImpl instead of the typed path, so any name and argument tree can be sent and the
// undecoded reply string split into code and payload. Waits at most 10 seconds, then throws.
inline Answer Call(const RPC::Client& client, const std::string& name, const RecursiveAttribute& args = L()) {
    std::future<std::string> raw = client.sendImpl(name, args);
    if (raw.wait_for(std::chrono::seconds(10)) != std::future_status::ready) throw std::runtime_error("no reply to " + name);
    auto reply = RPC::SplitReply(raw.get());
    return Answer{static_cast<int>(reply.first), reply.second};
}

// Opens a fresh client to the in-process server's host and port.
inline std::unique_ptr<RPC::Client> Connect(const InProcessServer& server) {
    return std::make_unique<RPC::Client>(server.host(), server.port(), 10);
}

// A test of one area's commands over one client connection.
class WireCallTest : public TestServerFixture {
protected:
    void SetUp() override { client_ = Connect(server()); }
    // The client is dropped before the base teardown, so its connection closes while the server
    // still exists.
    void TearDown() override {
        client_.reset();
        TestServerFixture::TearDown();
    }

    Answer call(const std::string& name, std::vector<RecursiveAttribute> args) {
        return Call(*client_, name, L(std::move(args)));
    }
    // The payload of a request that must succeed.
    RecursiveAttribute ok(const std::string& name, std::vector<RecursiveAttribute> args) {
        const Answer answer = call(name, std::move(args));
        // The message is fetched only for code 101, since only error payloads have the
        // names-and-message layout. For other codes, errorMessage() could throw.
        EXPECT_EQ(answer.code, 100) << name << ": " << (answer.code == 101 ? answer.errorMessage() : "");
        return answer.payload;
    }

    std::unique_ptr<RPC::Client> client_;
};

// A counter map reply, LIST[INT32 ids, INT64 values], as id -> value.
using ReplyCounters = std::map<int, long long>;
// For example, ids [3, 7] with values [10, 20] give {3: 10, 7: 20}. Lengths that differ are
// flagged, and only the shorter length is used. A repeated id keeps its last value.
inline ReplyCounters ToCounters(const RecursiveAttribute& map) {
    const auto& halves = map.checkedElements<RecursiveAttribute>();
    const auto ids = RPC::Extract<std::vector<int>>(halves.at(0));
    const auto values = RPC::Extract<std::vector<long long>>(halves.at(1));
    EXPECT_EQ(ids.size(), values.size());
    ReplyCounters counters;
    for (std::size_t i = 0; i < ids.size() && i < values.size(); ++i) counters[ids[i]] = values[i];
    return counters;
}

// A history reply: LIST[INT64 time, LIST of interval maps, LIST of
// cumulative maps].
struct ReplyHistory {
    long long time;
    std::vector<ReplyCounters> interval, cumulative;
};
// Flags a part count other than 3. With fewer parts, at() throws before any map is read.
inline ReplyHistory ToHistory(const RecursiveAttribute& reply) {
    const auto& parts = reply.checkedElements<RecursiveAttribute>();
    EXPECT_EQ(parts.size(), 3u);
    // The time comes first. The interval and cumulative lists are filled in their reply order, one
    // ReplyCounters per map.
    ReplyHistory history{RPC::Extract<long long>(parts.at(0)), {}, {}};
    for (const auto& map : parts.at(1).checkedElements<RecursiveAttribute>()) history.interval.push_back(ToCounters(map));
    for (const auto& map : parts.at(2).checkedElements<RecursiveAttribute>()) {
        history.cumulative.push_back(ToCounters(map));
    }
    return history;
}

}  // namespace testserver
}  // namespace kestrix

namespace Orvanta {
namespace Communication {
// Specializes CommandName so the client sends each typed command under its kName string.
#define TEST_COMMAND_NAME(Type) \
    template <>                 \
    struct CommandName<Type> {  \
        static std::string make() { return Type::kName; } \
    }
TEST_COMMAND_NAME(kestrix::testserver::cmd::GetInterfaces);
TEST_COMMAND_NAME(kestrix::testserver::cmd::StartPorts);
TEST_COMMAND_NAME(kestrix::testserver::cmd::StopPorts);
TEST_COMMAND_NAME(kestrix::testserver::cmd::GetCurrentTimestamp);
TEST_COMMAND_NAME(kestrix::testserver::cmd::GetUsers);
TEST_COMMAND_NAME(kestrix::testserver::cmd::GetSwitchId);
TEST_COMMAND_NAME(kestrix::testserver::cmd::GetSpeed);
#undef TEST_COMMAND_NAME
}  // namespace Communication
}  // namespace Orvanta

namespace Orvanta {
namespace RPC {
// Trees in failure messages, in the journal's form.
inline void PrintTo(const RecursiveAttribute& tree, std::ostream* os) { *os << kestrix::testserver::TreeToJson(tree).dump(); }
}  // namespace RPC
}  // namespace Orvanta
