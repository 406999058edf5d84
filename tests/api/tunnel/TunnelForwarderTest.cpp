// TCP tunnels end to end: local programs (loopback sockets of the test)
// talk through the tunnel and the simulated server's TCP sockets to
// services of the test. What each connection sends to the server, how the
// forwarder meets refusals and failures, and how it stops.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/port/KestrixPort.h"
#include "api/server/KestrixServer.h"
#include "api/tunnel/TCPTunnel.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"
#include "tests/testserver/core/Wire.h"
#include "tests/api/tunnel/LoopbackPeers.h"

namespace {

using namespace srvtest;
using API::TCPTunnel;
using tunneltest::Outcome;
using tunneltest::Service;
using tunneltest::Stream;

// The commands of one connection's socket, without the relay's Receive
// and Send commands, whose interleaving follows the traffic.
std::vector<std::string> WithoutRelay(const std::vector<std::string>& commands) {
    std::vector<std::string> kept;
    for (const std::string& command : commands) {
        if (command.rfind("TCP.Socket.Receive", 0) != 0 && command.rfind("TCP.Socket.Send", 0) != 0) {
            kept.push_back(command);
        }
    }
    return kept;
}

// Echoes what it reads, then tells what that was and how the stream ended.
Service::Serve TellingEcho(Outcome& seen) {
    return [&seen](Stream& stream) {
        std::string all;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(stream.fd(), buffer, sizeof buffer, 0);
            if (n <= 0) {
                seen.set({all, Stream::Ending(n)});
                return;
            }
            all.append(buffer, static_cast<std::size_t>(n));
            stream.sendAll(std::string(buffer, static_cast<std::size_t>(n)));
        }
    };
}

// The addresses on which this process listens at TCP port `port`, as
// "address" (IPv4) or "[address]" (IPv6).
std::vector<std::string> ListeningAddresses(unsigned short port) {
    std::vector<std::string> found;
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr) return {"cannot list /proc/self/fd"};
    while (const dirent* entry = ::readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        int listening = 0;
        socklen_t size = sizeof listening;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) {
            continue;
        }
        char text[INET6_ADDRSTRLEN] = {};
        if (address.ss_family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
            if (ntohs(v4->sin_port) != port) continue;
            found.push_back(::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text));
        } else if (address.ss_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
            if (ntohs(v6->sin6_port) != port) continue;
            found.push_back("[" + std::string(::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text)) + "]");
        }
    }
    ::closedir(folder);
    return found;
}

class TunnelForwarderTest : public ConnectionTest {
protected:
    // A started tunnel of a new port to 127.0.0.1:remotePort.
    TCPTunnel* startTunnel(unsigned short remotePort, const std::string& address = "127.0.0.1") {
        port_ = connect(server())->PortCreate("trunk-1-1");
        TCPTunnel* tunnel = port_->TunnelTcpAdd();
        localPort_ = ClosedPort();
        tunnel->LocalPortSet(localPort_);
        tunnel->RemotePortSet(remotePort);
        tunnel->RemoteAddressSet(address);
        tunnel->Start();
        return tunnel;
    }
    std::unique_ptr<Stream> connectLocal() { return Stream::Connect(localPort_); }
    std::string portId() const { return Id(*port_); }
    // The socket id of the n-th "TCP.Socket.Open" of the journal.
    std::string socketId(std::size_t n = 0) { return JournalArgs(server().journal("TCP.Socket.Open").at(n)).at(0); }

    API::KestrixPort* port_ = nullptr;
    unsigned short localPort_ = 0;
};

TEST_F(TunnelForwarderTest, AConnectionSetsUpItsSocketRelaysAndDestroysItWhenBothEndsClosed) {
    Service echo(&Service::Echo);
    startTunnel(echo.port());
    const std::size_t mark = server().journal().size();
    {
        std::unique_ptr<Stream> local = connectLocal();
        ASSERT_TRUE(local->sendAll("ping"));
        local->shutdownSend();
        EXPECT_EQ(local->readAll(), "ping");
    }
    ASSERT_TRUE(server().waitJournal("TCP.Socket.Destroy"));
    const std::string id = socketId();
    EXPECT_EQ(WithoutRelay(CommandsSince(server(), mark)),
              (std::vector<std::string>{"TCP.Socket.Create [" + portId() + "]",
                                        "TCP.Socket.SetRemotePort [" + id + "] [" + std::to_string(echo.port()) + "]",
                                        "TCP.Socket.SetRemoteAddress [" + id + "] [127.0.0.1]",
                                        "TCP.Socket.Open [" + id + "]", "TCP.Socket.Shutdown [" + id + "]",
                                        "TCP.Socket.Destroy [" + id + "]"}));
    std::vector<std::string> sends;
    for (const Json& entry : server().journal("TCP.Socket.Send")) sends.push_back(JournalArgs(entry).at(1));
    EXPECT_EQ(sends, std::vector<std::string>{"ping"});
}

TEST_F(TunnelForwarderTest, ThreeMebibytesLeaveInOrderInSendsOfAtMostOneMebibyte) {
    Service echo(&Service::Echo);
    startTunnel(echo.port());
    std::string payload;
    for (int i = 0; payload.size() < 3 * 1048576 + 5; ++i) payload += "block " + std::to_string(i) + "\n";
    std::unique_ptr<Stream> local = connectLocal();
    std::thread sender([&] {
        local->sendAll(payload);
        local->shutdownSend();
    });
    EXPECT_EQ(local->readAll(), payload);
    sender.join();
    ASSERT_TRUE(server().waitJournal("TCP.Socket.Destroy"));
    std::string sent;
    std::size_t largest = 0;
    for (const Json& entry : server().journal("TCP.Socket.Send")) {
        const std::string bytes = JournalArgs(entry).at(1);
        largest = std::max(largest, bytes.size());
        sent += bytes;
    }
    EXPECT_EQ(sent, payload);
    EXPECT_LE(largest, std::size_t{1048576});
    EXPECT_GE(server().journal("TCP.Socket.Send").size(), 4u);
}

TEST_F(TunnelForwarderTest, ALargeReceiveIsWrittenWholeBeforeTheNextReceive) {
    const std::string big(200000, 'r');
    start(R"({"replies": {"TCP.Socket.Receive": [{"payload": {"STRING": [")" + big + R"("]}, "once": true}]}})");
    Service echo(&Service::Echo);
    startTunnel(echo.port());
    std::unique_ptr<Stream> local = connectLocal();
    EXPECT_EQ(local->read(big.size()), big);
    ASSERT_TRUE(server().waitJournal("TCP.Socket.Receive", 2));
}

const std::pair<std::string, std::string> kResetWithNothing{"", "reset"};

TEST_F(TunnelForwarderTest, AReceiveRefusedOrMissingResetsTheLocalConnection) {
    struct RemoteEnd {
        const char* scenario;
        const char* name;
        std::string reason;
    };
    const std::vector<RemoteEnd> ends = {
        {R"({"replies": {"TCP.Socket.Receive": {"error": "SessionUnavailable", "message": "gone"}}})", "refused",
         "Session is not available: gone"},
        {R"({"remove_commands": ["TCP.Socket.Receive"]})", "missing",
         "Feature not supported by Kestrix server: TCP.Socket.Receive. Please update your server."},
    };
    for (const RemoteEnd& end : ends) {
        SCOPED_TRACE(end.name);
        start(end.scenario);
        Service echo(&Service::Echo);
        startTunnel(echo.port());
        omtest::LogCapture log(Orvanta::Logging::WARNING);
        const std::size_t mark = server().journal().size();
        std::unique_ptr<Stream> local = connectLocal();
        EXPECT_EQ(local->readToEnd(), kResetWithNothing);
        ASSERT_TRUE(server().waitJournal("TCP.Socket.Destroy"));
        std::vector<std::string> expected = {"TCP.Socket.Create", "TCP.Socket.SetRemotePort",
                                             "TCP.Socket.SetRemoteAddress", "TCP.Socket.Open"};
        if (std::string(end.name) == "refused") expected.push_back("TCP.Socket.Receive");
        expected.push_back("TCP.Socket.Destroy");  // no Shutdown: the local program's end is not passed on
        EXPECT_EQ(CommandNamesSince(server(), mark), expected);
        EXPECT_EQ(omtest::Warnings(log), std::vector<std::string>{"TCP Tunnel: reset the connection to 127.0.0.1:" +
                                                          std::to_string(echo.port()) +
                                                          " after a failed receive. Reason: " + end.reason});
        releaseRoot();
    }
}

TEST_F(TunnelForwarderTest, ARefusedSendResetsTheLocalConnectionAndNothingFollowsIt) {
    start(R"({"replies": {"TCP.Socket.Send": {"error": "SessionUnavailable", "message": "gone", "once": true}}})");
    Service echo(&Service::Echo);
    startTunnel(echo.port());
    omtest::LogCapture log(Orvanta::Logging::WARNING);
    const std::size_t mark = server().journal().size();
    std::unique_ptr<Stream> local = connectLocal();
    ASSERT_TRUE(local->sendAll("first-chunk|"));
    EXPECT_EQ(local->readToEnd(), kResetWithNothing);
    local->sendAll("second-chunk|");  // refused or lost with the connection
    ASSERT_TRUE(server().waitJournal("TCP.Socket.Destroy"));
    const std::string id = socketId();
    EXPECT_EQ(WithoutRelay(CommandsSince(server(), mark)),
              (std::vector<std::string>{"TCP.Socket.Create [" + portId() + "]",
                                        "TCP.Socket.SetRemotePort [" + id + "] [" + std::to_string(echo.port()) + "]",
                                        "TCP.Socket.SetRemoteAddress [" + id + "] [127.0.0.1]",
                                        "TCP.Socket.Open [" + id + "]", "TCP.Socket.Destroy [" + id + "]"}));
    std::vector<std::string> sends;
    for (const Json& entry : server().journal("TCP.Socket.Send")) sends.push_back(JournalArgs(entry).at(1));
    EXPECT_EQ(sends, std::vector<std::string>{"first-chunk|"});
    EXPECT_EQ(omtest::Warnings(log), std::vector<std::string>{"TCP Tunnel: reset the connection to 127.0.0.1:" +
                                                      std::to_string(echo.port()) +
                                                      " after a failed send. Reason: Session is not available: gone"});
}

// The remote end's bytes stop coming in the middle of a transfer: the
// local program reads what came, in order, and then a reset.
TEST_F(TunnelForwarderTest, AServerThatGoesAwayOrARemovalMidTransferResetsTheLocalConnection) {
    const std::vector<std::string> ends = {"server gone", "tunnel removed"};
    for (const std::string& end : ends) {
        SCOPED_TRACE(end);
        start();
        Service source(&Service::Source);
        startTunnel(source.port());
        std::unique_ptr<Stream> local = connectLocal();
        std::string received = local->read(1 << 20);
        ASSERT_EQ(received, Service::Pattern(0, 1 << 20));
        if (end == "server gone") {
            start();
        } else {
            port_->TunnelTcpRemove(*port_->TunnelTcpGet().at(0));
        }
        const std::pair<std::string, std::string> rest = local->readToEnd();
        received += rest.first;
        EXPECT_EQ(rest.second, "reset");
        EXPECT_LT(received.size(), Service::kSourceBytes);
        EXPECT_TRUE(received == Service::Pattern(0, received.size())) << "the bytes that came are not a prefix";
        local.reset();
        releaseRoot();
    }
}

// The remote end resets in the middle of a transfer: the server's Receive
// fails, and the local program reads what came, in order, and then a reset.
TEST_F(TunnelForwarderTest, ARemoteEndThatResetsMidTransferResetsTheLocalConnection) {
    // It starts once the local program's request came, so that the
    // connection through the tunnel is up before the reset.
    Service remote([](Stream& stream) {
        if (stream.read(2) != "go") return;
        stream.sendAll(Service::Pattern(0, 1 << 20));
        stream.reset();
    });
    startTunnel(remote.port());
    omtest::LogCapture log(Orvanta::Logging::WARNING);
    const std::size_t mark = server().journal().size();
    std::unique_ptr<Stream> local = connectLocal();
    ASSERT_TRUE(local->sendAll("go"));
    const std::pair<std::string, std::string> seen = local->readToEnd();
    EXPECT_EQ(seen.second, "reset");
    EXPECT_LE(seen.first.size(), std::size_t{1} << 20);
    EXPECT_TRUE(seen.first == Service::Pattern(0, seen.first.size())) << "the bytes that came are not a prefix";
    ASSERT_TRUE(server().waitJournal("TCP.Socket.Destroy"));
    const std::string id = socketId();
    EXPECT_EQ(WithoutRelay(CommandsSince(server(), mark)),
              (std::vector<std::string>{"TCP.Socket.Create [" + portId() + "]",
                                        "TCP.Socket.SetRemotePort [" + id + "] [" + std::to_string(remote.port()) + "]",
                                        "TCP.Socket.SetRemoteAddress [" + id + "] [127.0.0.1]",
                                        "TCP.Socket.Open [" + id + "]", "TCP.Socket.Destroy [" + id + "]"}));
    std::vector<std::string> sends;
    for (const Json& entry : server().journal("TCP.Socket.Send")) sends.push_back(JournalArgs(entry).at(1));
    EXPECT_EQ(sends, std::vector<std::string>{"go"});
    EXPECT_EQ(omtest::Warnings(log),
              std::vector<std::string>{"TCP Tunnel: reset the connection to 127.0.0.1:" + std::to_string(remote.port()) +
                                       " after a failed receive. Reason: TCP connection was reset by peer. Info: "
                                       "Connection reset by peer"});
}

// The local program resets its connection: the socket is destroyed without
// a shutdown, and the remote end reads a reset rather than an end of
// stream, whether the reset is seen by a read or, while a Receive answer
// larger than the local socket takes is written, by that write.
TEST_F(TunnelForwarderTest, ALocalResetReachesTheRemoteEndAsAReset) {
    struct Case {
        const char* name;
        std::string firstReceive;  // the server's answer to the first Receive; empty: the remote end's
        void (*local)(Stream& local);
        std::vector<std::string> sends;
        std::pair<std::string, std::string> remoteSaw;
    };
    const std::vector<Case> cases = {
        {"after an echo", "",
         [](Stream& local) {
             ASSERT_TRUE(local.sendAll("first part"));
             EXPECT_EQ(local.read(10), "first part");
         },
         {"first part"}, {"first part", "reset"}},
        {"while a Receive answer is written to it", std::string(8 << 20, 'b'),
         [](Stream& local) { EXPECT_EQ(local.read(1), "b"); }, {}, {"", "reset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.firstReceive.empty()) {
            start();
        } else {
            startWith({{"TCP.Socket.Receive", {Reply(kestrix::testserver::wire::Text(c.firstReceive))}}});
        }
        Outcome seen;
        Service remote(TellingEcho(seen));
        startTunnel(remote.port());
        omtest::LogCapture log(Orvanta::Logging::WARNING);
        const std::size_t mark = server().journal().size();
        // A small receive buffer, so that a large answer cannot be written whole.
        std::unique_ptr<Stream> local = Stream::Connect(localPort_, 65536);
        c.local(*local);
        local->reset();
        EXPECT_EQ(seen.get(), c.remoteSaw);
        ASSERT_TRUE(server().waitJournal("TCP.Socket.Destroy"));
        const std::string id = socketId();
        EXPECT_EQ(WithoutRelay(CommandsSince(server(), mark)),
                  (std::vector<std::string>{
                      "TCP.Socket.Create [" + portId() + "]",
                      "TCP.Socket.SetRemotePort [" + id + "] [" + std::to_string(remote.port()) + "]",
                      "TCP.Socket.SetRemoteAddress [" + id + "] [127.0.0.1]", "TCP.Socket.Open [" + id + "]",
                      "TCP.Socket.Destroy [" + id + "]"}));
        std::vector<std::string> sends;
        for (const Json& entry : server().journal("TCP.Socket.Send")) sends.push_back(JournalArgs(entry).at(1));
        EXPECT_EQ(sends, c.sends);
        EXPECT_EQ(omtest::Warnings(log), std::vector<std::string>{});
        releaseRoot();
    }
}

// The remote end has shut its sending side down and reads on: what the
// local program sends before its clean close reaches it whole, and then a
// clean end of stream, though the tunnel has nothing more to receive.
TEST_F(TunnelForwarderTest, ALocalCloseAfterTheRemoteEndsReachesItWholeAndClean) {
    Outcome seen;
    Service remote([&seen](Stream& stream) {
        stream.shutdownSend();
        seen.set(stream.readToEnd());
    });
    startTunnel(remote.port());
    const std::size_t mark = server().journal().size();
    std::unique_ptr<Stream> local = connectLocal();
    EXPECT_EQ(local->readToEnd(), std::make_pair(std::string(), std::string("end of stream")));
    const std::string payload = Service::Pattern(0, 3 << 20);
    ASSERT_TRUE(local->sendAll(payload));
    local->shutdownSend();
    const std::pair<std::string, std::string> got = seen.get();
    EXPECT_EQ(got.second, "end of stream");
    EXPECT_TRUE(got.first == payload) << "the remote end read " << got.first.size() << " of " << payload.size()
                                      << " bytes";
    ASSERT_TRUE(server().waitJournal("TCP.Socket.Destroy"));
    const std::string id = socketId();
    EXPECT_EQ(WithoutRelay(CommandsSince(server(), mark)),
              (std::vector<std::string>{"TCP.Socket.Create [" + portId() + "]",
                                        "TCP.Socket.SetRemotePort [" + id + "] [" + std::to_string(remote.port()) + "]",
                                        "TCP.Socket.SetRemoteAddress [" + id + "] [127.0.0.1]",
                                        "TCP.Socket.Open [" + id + "]", "TCP.Socket.Shutdown [" + id + "]",
                                        "TCP.Socket.Destroy [" + id + "]"}));
}

TEST_F(TunnelForwarderTest, TheListenerTakesOnlyLoopbackConnections) {
    Service echo(&Service::Echo);
    startTunnel(echo.port());
    EXPECT_EQ(ListeningAddresses(localPort_), std::vector<std::string>{"127.0.0.1"});
}

TEST_F(TunnelForwarderTest, FailedSetUpsAreLoggedAndTheNextConnectionIsAcceptedAgain) {
    struct Case {
        const char* scenario;
        std::string reason;
        std::vector<std::string> commands;  // of one connection
    };
    const std::vector<Case> cases = {
        {R"({"remove_commands": ["TCP.Socket.Create"]})",
         "Feature not supported by Kestrix server: TCP.Socket.Create. Please update your server.", {}},
        {R"({"replies": {"TCP.Socket.Open": {"error": "TCPConnectionRefused", "message": "no"}}})",
         "TCP connection refused. Info: no",
         {"TCP.Socket.Create", "TCP.Socket.SetRemotePort", "TCP.Socket.SetRemoteAddress", "TCP.Socket.Open",
          "TCP.Socket.Destroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        start(c.scenario);
        Service echo(&Service::Echo);
        omtest::LogCapture log(Orvanta::Logging::WARNING);
        startTunnel(echo.port());
        const std::size_t mark = server().journal().size();
        for (int i = 0; i < 2; ++i) EXPECT_EQ(connectLocal()->readToEnd(), kResetWithNothing);
        port_->TunnelTcpRemove(*port_->TunnelTcpGet().at(0));
        // The tunnel thread's destroy commands are not awaited; the rest of
        // its commands were answered before each connection closed.
        if (!c.commands.empty()) {
            ASSERT_TRUE(server().waitJournal("TCP.Socket.Destroy", 2));
        }
        port_->MDLGet();
        std::vector<std::string> expected = c.commands;
        expected.insert(expected.end(), c.commands.begin(), c.commands.end());
        expected.push_back("Port.GetMDL");
        EXPECT_EQ(CommandNamesSince(server(), mark), expected);
        const std::string line = "TCP Tunnel: failed to create a connection to 127.0.0.1:" +
                                 std::to_string(echo.port()) + ". Reason: " + c.reason;
        std::vector<std::string> warnings;
        for (const auto& entry : log.lines()) warnings.push_back(entry.second);
        EXPECT_EQ(warnings, (std::vector<std::string>{line, line}));
        releaseRoot();
    }
}

TEST_F(TunnelForwarderTest, StopClosesLiveConnectionsAndDestroysTheirSocketsWithoutShutdown) {
    Service echo(&Service::Echo);
    TCPTunnel* tunnel = startTunnel(echo.port());
    std::unique_ptr<Stream> a = connectLocal();
    std::unique_ptr<Stream> b = connectLocal();
    for (Stream* local : {a.get(), b.get()}) {
        ASSERT_TRUE(local->sendAll("x"));
        EXPECT_EQ(local->read(1), "x");
    }
    const std::size_t mark = server().journal().size();
    tunnel->Stop();
    EXPECT_EQ(a->readToEnd(), kResetWithNothing);
    EXPECT_EQ(b->readToEnd(), kResetWithNothing);
    ASSERT_TRUE(server().waitJournal("TCP.Socket.Destroy", 2));
    EXPECT_EQ(WithoutRelay(CommandNamesSince(server(), mark)),
              (std::vector<std::string>{"TCP.Socket.Destroy", "TCP.Socket.Destroy"}));
    EXPECT_EQ(tunnel->DescriptionGet().substr(tunnel->DescriptionGet().find("Status")), "Status: Stopped\n}\n");
}

TEST_F(TunnelForwarderTest, StopEndsWhileTheServerHoldsASetUpReply) {
    start(R"({"delays": {"TCP.Socket.Open": 600000}})");
    Service echo(&Service::Echo);
    TCPTunnel* tunnel = startTunnel(echo.port());
    const std::size_t mark = server().journal().size();
    std::unique_ptr<Stream> local = connectLocal();
    ASSERT_TRUE(local->sendAll("ping"));
    ASSERT_TRUE(server().waitJournal("TCP.Socket.Open"));
    // A reply the server sends after the Open's: an Open answered at once
    // would be in by now, and the connection would relay.
    port_->MDLGet();
    tunnel->Stop();  // the tunnel thread waits for the Open reply
    EXPECT_EQ(local->readToEnd(), kResetWithNothing);
    ASSERT_TRUE(server().waitJournal("TCP.Socket.Destroy"));
    const std::string id = socketId();
    EXPECT_EQ(CommandsSince(server(), mark),
              (std::vector<std::string>{"TCP.Socket.Create [" + portId() + "]",
                                        "TCP.Socket.SetRemotePort [" + id + "] [" + std::to_string(echo.port()) + "]",
                                        "TCP.Socket.SetRemoteAddress [" + id + "] [127.0.0.1]",
                                        "TCP.Socket.Open [" + id + "]", "Port.GetMDL [" + portId() + "]",
                                        "TCP.Socket.Destroy [" + id + "]"}));
}

TEST_F(TunnelForwarderTest, StopEndsWhileALocalProgramReadsNothing) {
    Service echo(&Service::Echo);
    TCPTunnel* tunnel = startTunnel(echo.port());
    std::unique_ptr<Stream> local = connectLocal();
    // More than the sockets hold: the echo comes back faster than it is read.
    std::thread sender([&] { local->sendAll(std::string(16 << 20, 'z')); });
    ASSERT_TRUE(server().waitJournal("TCP.Socket.Receive", 3));
    tunnel->Stop();
    local->shutdownSend();
    sender.join();
    EXPECT_TRUE(server().waitJournal("TCP.Socket.Destroy"));
}

TEST_F(TunnelForwarderTest, ATunnelWhoseThreadEndedReadsStoppedAndClosesItsListener) {
    // A Receive answer larger than the local socket takes while nobody
    // reads: its write is still going on when the connection fails, and the
    // next Receive cannot be sent.
    const std::string big(8 << 20, 'b');
    startWith({{"TCP.Socket.Receive", {Reply(kestrix::testserver::wire::Text(big))}}});
    Service echo(&Service::Echo);
    TCPTunnel* tunnel = startTunnel(echo.port());
    omtest::LogCapture log(Orvanta::Logging::WARNING);
    std::unique_ptr<Stream> local = connectLocal();
    std::string received = local->read(1);
    ASSERT_EQ(received, "b");
    const std::string first = server().host() + ":" + std::to_string(server().port());
    start();  // the first server goes away
    const Orvanta::RPC::Client& client = port_->getClient();
    for (int i = 0; i < 3000 && client.isConnected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(client.isConnected());
    // What the local socket still held when the tunnel gave up may be lost:
    // the local program reads part of the answer, then a reset.
    const std::pair<std::string, std::string> rest = local->readToEnd();
    received += rest.first;
    EXPECT_EQ(rest.second, "reset");
    EXPECT_TRUE(received == big.substr(0, received.size())) << "the bytes that came are not a prefix";
    EXPECT_EQ(tunnel->DescriptionGet().substr(tunnel->DescriptionGet().find("Status")), "Status: Stopped\n}\n");
    EXPECT_EQ(connectLocal()->fd(), -1);
    EXPECT_EQ(omtest::Warnings(log), std::vector<std::string>{
                                 "TCP Tunnel: failed to start TCP Tunneling server. Reason: Failed to connect with the "
                            "Kestrix server: " + first});
    // The ended forwarder is released on the next start, which listens again.
    tunnel->Start();
    EXPECT_EQ(tunnel->DescriptionGet().substr(tunnel->DescriptionGet().find("Status")), "Status: Started\n}\n");
    EXPECT_NE(connectLocal()->fd(), -1);
}

}  // namespace
