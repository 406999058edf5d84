// The simulated server's TCP sockets as a real server keeps them: what one
// Receive answer carries is bounded, and the server stops reading from the
// remote end while that much waits for a Receive; a Receive tells a clean
// close from a reset, and so does the remote end from a destroy.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "areas/port/PortClientFixture.h"
#include "areas/tunnel/TunnelObjects.h"
#include "communication/tunnel/TunnelCommands.h"
#include "tests/api/tunnel/LoopbackPeers.h"

namespace kestrix {
namespace testserver {
namespace {

namespace Socket = Orvanta::Communication::TCP::Socket;
using tunneltest::Outcome;
using tunneltest::Service;
using tunneltest::Stream;

constexpr std::size_t kMiB = Relay::kMaxWaiting;

void ThreeMebibytes(Stream& stream) { stream.sendAll(Service::Pattern(0, 3 * kMiB)); }

class TunnelSockets : public PortClientFixture {
protected:
    // An open socket of the port to 127.0.0.1:port.
    RemoteId openSocket(unsigned short port) {
        const RemoteId socket = client().do_send<Socket::Create>(std::make_tuple(port_));
        client().do_send<Socket::SetRemotePort>(std::make_tuple(socket, int32_t{port}));
        client().do_send<Socket::SetRemoteAddress>(std::make_tuple(socket, std::string("127.0.0.1")));
        client().do_send<Socket::Open>(std::make_tuple(socket));
        return socket;
    }
    // "answer <bytes>" or "error <type names>: <message>".
    std::string receiveOutcome(Orvanta::RPC::Future<std::string>& pending) {
        std::string answer;
        std::string message;
        const std::vector<std::string> error = ErrorOf([&] { answer = pending.get(); }, &message);
        std::string names;
        for (const std::string& name : error) names += (names.empty() ? "" : "/") + name;
        return error.empty() ? "answer " + answer : "error " + names + ": " + message;
    }
    // The bytes of `socket` waiting for a Receive, and whether its peer has
    // closed.
    std::pair<std::size_t, bool> relayState(const RemoteId& socket) {
        return server().onLoop([&] {
            const auto relay = state().objects.get<TCPSocket>(socket)->relay;
            return std::make_pair(relay->waiting(), relay->peerClosed());
        });
    }
    // Waits (at most 10 s) until the server stops reading from the remote
    // end of `socket`: a whole answer waits, or the remote end has closed.
    void awaitFullOrClosed(const RemoteId& socket) {
        for (int i = 0; i < 5000; ++i) {
            const std::pair<std::size_t, bool> now = relayState(socket);
            if (now.first >= kMiB || now.second) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "the socket neither filled nor closed";
    }
};

// 3 MiB written at once come in answers of 1 MiB, each taken only once
// the server has stopped reading, then the empty answer of the close.
TEST_F(TunnelSockets, AReceiveCarriesAtMostOneMebibyteAndReadingWaitsForIt) {
    Service source(&ThreeMebibytes);
    const RemoteId socket = openSocket(source.port());
    std::vector<std::size_t> sizes;
    std::string all;
    for (int i = 0; i < 6; ++i) {
        awaitFullOrClosed(socket);
        EXPECT_LE(relayState(socket).first, kMiB);
        const std::string reply = client().do_send<Socket::Receive>(std::make_tuple(socket));
        sizes.push_back(reply.size());
        all += reply;
        if (reply.empty()) break;
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{kMiB, kMiB, kMiB, 0}));
    EXPECT_TRUE(all == Service::Pattern(0, 3 * kMiB)) << "the bytes differ from what was written";
}

// A Receive is answered empty only after the remote end's clean close; a
// remote reset and the socket's own destroy fail it.
TEST_F(TunnelSockets, AReceiveIsEmptyOnlyAfterTheRemoteEndsCleanClose) {
    struct Case {
        const char* name;
        Service::Serve remote;
        std::string sendFirst;  // sent before the Receive unless empty
        bool destroyWhileWaiting;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"remote closes", [](Stream& stream) { stream.close(); }, "", false, "answer "},
        // Reset once the byte sent came: a reset before the open is seen
        // would fail the open instead.
        {"remote resets",
         [](Stream& stream) {
             stream.read(1);
             stream.reset();
         },
         "x", false, "error DomainError/TCPConnectionResetByPeer: Connection reset by peer"},
        {"destroyed while a Receive waits", [](Stream& stream) { stream.readToEnd(); }, "", true,
         "error DomainError/TCPConnectionAborted: the socket was closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Service remote(c.remote);
        const RemoteId socket = openSocket(remote.port());
        if (!c.sendFirst.empty()) client().do_send<Socket::Send>(std::make_tuple(socket, c.sendFirst));
        Orvanta::RPC::Future<std::string> pending = client().do_send_async<Socket::Receive>(std::make_tuple(socket));
        if (c.destroyWhileWaiting) client().send_no_return<Socket::Destroy>(socket);
        EXPECT_EQ(receiveOutcome(pending), c.expected);
        if (!c.destroyWhileWaiting) client().do_send<Socket::Destroy>(std::make_tuple(socket));
    }
}

// A destroyed socket's remote end reads a clean end of stream only when the
// socket's sending direction was shut down; otherwise a reset, so that a
// transfer cut short does not look complete.
TEST_F(TunnelSockets, ADestroyResetsTheRemoteEndUnlessTheSocketWasShutDown) {
    struct Case {
        const char* name;
        bool shutDown;
        std::pair<std::string, std::string> expected;  // what the remote end read, how it ended
    };
    const std::vector<Case> cases = {
        {"shut down", true, {"abc", "end of stream"}},
        {"not shut down", false, {"abc", "reset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome seen;
        Service remote([&seen](Stream& stream) { seen.set(stream.readToEnd()); });
        const RemoteId socket = openSocket(remote.port());
        client().do_send<Socket::Send>(std::make_tuple(socket, std::string("abc")));
        if (c.shutDown) client().do_send<Socket::Shutdown>(std::make_tuple(socket));
        client().do_send<Socket::Destroy>(std::make_tuple(socket));
        EXPECT_EQ(seen.get(), c.expected);
    }
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
