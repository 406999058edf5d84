// The simulated server's TCP sockets as a real server keeps them: what one
// Receive answer carries is bounded, and the server stops reading from the
// remote end while that much waits for a Receive.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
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

}  // namespace
}  // namespace testserver
}  // namespace kestrix
