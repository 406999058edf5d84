// Helpers of the connection tests: a root of their own, journal readers,
// scenarios that give the simulated server ports, and loopback sockets.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/port/KestrixPort.h"
#include "api/results/RefreshableResult.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "rpc/RemoteId.h"
#include "tests/testserver/core/TestServerFixture.h"
#include "tests/testserver/core/Wire.h"

namespace srvtest {

// The remote id of `object` in its text form, as journals show it.
inline std::string Id(const Orvanta::RPC::RemoteIdGetter& object) { return object.getRemoteId().toString(); }

// "<public name>: <message>" of the library exception `call` raises,
// "std: <what>" for another exception, or "no exception".
inline std::string Raised(const std::function<void()>& call) {
    try {
        call();
    } catch (const API::Exception& e) {
        return e.GetPublicName() + ": " + e.what();
    } catch (const std::exception& e) {
        return std::string("std: ") + e.what();
    }
    return "no exception";
}

using kestrix::testserver::InProcessServer;
using kestrix::testserver::Json;

// A root outside the process-wide one, so every test starts empty and its
// release shows the teardown.
struct TestRoot : API::Kestrix {};

constexpr long long kTimeout = 5000000000LL;

// A scripted reply with this payload, used once or for every request.
inline kestrix::testserver::FixedReply Reply(const Orvanta::RPC::RecursiveAttribute& payload, bool once = true) {
    kestrix::testserver::FixedReply reply;
    reply.payload = payload;
    reply.once = once;
    return reply;
}

// A scripted InvalidConfig error (code 101) with this text, used once.
inline kestrix::testserver::FixedReply ErrorReply(const std::string& info) {
    kestrix::testserver::FixedReply error;
    error.code = 101;
    error.payload = kestrix::testserver::wire::ErrorPayload({"DomainError", "ConfigError", "InvalidConfig"}, info);
    error.once = true;
    return error;
}

// The argument values of a journal entry, one text per argument, values of
// one node joined by ",": INT64[7], INT32[0] gives {"7", "0"}; a STRING
// node gives its bytes.
inline std::vector<std::string> JournalArgs(const Json& entry) {
    std::vector<std::string> out;
    for (const Json& node : entry["args"]["LIST"].asArray()) {
        std::string text;
        for (const char* kind : {"INT64", "INT32", "STRING"}) {
            if (!node.has(kind)) continue;
            for (const Json& v : node[kind].asArray()) {
                if (!text.empty()) text += ",";
                text += v.type() == Json::Type::String ? v.asString() : std::to_string(v.asInt());
            }
        }
        out.push_back(text);
    }
    return out;
}

// The integers of the first argument of a journal entry (an id list).
inline std::vector<long long> FirstArgumentInts(const Json& entry) {
    std::vector<long long> values;
    const Json& first = entry["args"]["LIST"].asArray().at(0);
    for (const char* kind : {"INT64", "INT32"}) {
        if (first.has(kind)) {
            for (const Json& v : first[kind].asArray()) values.push_back(v.asInt());
        }
    }
    return values;
}

// Fixed replies that let the simulated server create `count` ports with ids
// 501, 502, ... and accept their start, stop and destroy.
inline std::string PortReplies(int count, int firstId = 501) {
    std::string creates;
    for (int i = 0; i < count; ++i) {
        if (i) creates += ", ";
        creates += R"({"payload": {"INT64": [)" + std::to_string(firstId + i) + R"(]}, "once": true})";
    }
    return R"("Port.Create": [)" + creates + R"(], "Port.Destroy": {"code": 100},)" +
           R"( "Server.StartPorts": {"code": 100}, "Server.StopPorts": {"code": 100})";
}

// A TCP listener on 127.0.0.1. Connections complete in the backlog without
// being accepted, which is all a probe needs.
class Listener {
public:
    // port 0: the system's choice.
    explicit Listener(unsigned short port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 16) != 0) {
            close();
        }
    }
    ~Listener() { close(); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool ok() const { return fd_ >= 0; }
    unsigned short port() const {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    // Whether a connection is waiting to be accepted; never blocks.
    bool contacted() const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// A loopback port on which nothing listens (bound, then released).
inline unsigned short ClosedPort() {
    Listener listener(0);
    const unsigned short port = listener.port();
    listener.close();
    return port;
}

// Connection tests: a simulated server per test and a root of their own.
class ConnectionTest : public kestrix::testserver::TestServerFixture {
protected:
    API::Kestrix& root() {
        if (!root_) {
            root_ = API::ChildObject<API::Kestrix>(new TestRoot);
            root_->Initialize();
        }
        return *root_.Get();
    }
    API::KestrixServer* connect(InProcessServer& server) {
        return root().ServerAdd(server.host(), server.port(), kTimeout);
    }
    // Releases the root (and its connections) before the server stops.
    void releaseRoot() { root_.reset(); }

    // Starts the server with these fixed replies ("replies" of a scenario)
    // and without offering `removed`.
    InProcessServer& startWith(std::map<std::string, std::vector<kestrix::testserver::FixedReply>> replies,
                               const std::vector<std::string>& removed = {}) {
        kestrix::testserver::Options options;
        options.scenario.replies = std::move(replies);
        for (const std::string& name : removed) options.scenario.removedCommands.insert(name);
        return start(std::move(options));
    }
    // The commands journaled from position `mark` on.
    static std::vector<std::string> CommandNamesSince(const InProcessServer& s, std::size_t mark) {
        std::vector<std::string> names;
        const std::vector<Json> journal = s.journal();
        for (std::size_t i = mark; i < journal.size(); ++i) names.push_back(journal[i]["command"].asString());
        return names;
    }
    // The same, each with its argument values in brackets ("Cmd [7] [udp]").
    static std::vector<std::string> CommandsSince(const InProcessServer& s, std::size_t mark) {
        std::vector<std::string> lines;
        const std::vector<Json> journal = s.journal();
        for (std::size_t i = mark; i < journal.size(); ++i) {
            std::string line = journal[i]["command"].asString();
            for (const std::string& arg : JournalArgs(journal[i])) line += " [" + arg + "]";
            lines.push_back(line);
        }
        return lines;
    }

    // A result kind that "<command>/Batch" refreshes: `make` adds its owner
    // on a port, sets the owner's remote id and returns the result.
    struct BatchedKind {
        const char* command;
        std::function<API::AbstractRefreshableResult*(API::KestrixPort&, long long&)> make;
    };
    // Per kind, three results on a port of server(), which offers the
    // batched commands, and three on a second server, which does not,
    // refreshed at once: the first gets one batched request with its ids in
    // order and no single one, the second one single request per result, in
    // order, and no batched one. Releases the root at the end.
    void expectBatchedRefresh(const std::vector<BatchedKind>& kinds) {
        InProcessServer& batched = server();
        kestrix::testserver::Options plain;
        for (const BatchedKind& kind : kinds) {
            plain.scenario.removedCommands.insert(std::string(kind.command) + "/Batch");
        }
        InProcessServer other(std::move(plain));
        API::KestrixPort* pa = connect(batched)->PortCreate("trunk-1-1");
        API::KestrixPort* pb = connect(other)->PortCreate("trunk-1-1");
        for (const BatchedKind& kind : kinds) {
            SCOPED_TRACE(kind.command);
            std::vector<API::AbstractRefreshableResult*> results;
            std::vector<long long> idsA;
            std::vector<long long> idsB;
            for (int i = 0; i < 3; ++i) {
                long long a = 0;
                long long b = 0;
                results.push_back(kind.make(*pa, a));
                results.push_back(kind.make(*pb, b));
                idsA.push_back(a);
                idsB.push_back(b);
            }
            const std::size_t singlesA = batched.journal(kind.command).size();
            const std::size_t singlesB = other.journal(kind.command).size();

            root().ResultsRefresh(results);

            const std::vector<Json> batches = batched.journal(std::string(kind.command) + "/Batch");
            ASSERT_EQ(batches.size(), 1u);
            EXPECT_EQ(FirstArgumentInts(batches[0]), idsA);
            EXPECT_EQ(batched.journal(kind.command).size(), singlesA);
            const std::vector<Json> singles = other.journal(kind.command);
            ASSERT_EQ(singles.size(), singlesB + 3);
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_EQ(FirstArgumentInts(singles[singlesB + i]), std::vector<long long>{idsB[i]});
            EXPECT_TRUE(other.journal(std::string(kind.command) + "/Batch").empty());
        }
        releaseRoot();
    }
    void TearDown() override {
        releaseRoot();
        TestServerFixture::TearDown();
    }

private:
    API::ChildObject<API::Kestrix> root_;
};

}  // namespace srvtest
