// The tunnel area's object kinds: the TCP sockets that carry a tunnel's
// local connections and the telnet clients of a port. Both open real TCP
// connections (Relay) from the simulated server to services on the
// loopback address, the only network the simulated server reaches. Loop
// thread only.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/ObjectStore.h"
#include "core/TestServer.h"

namespace kestrix {
namespace testserver {

// One TCP connection and the bytes it has moved. Its handlers hold it;
// close() ends them, and what waits on it is answered or dropped as each
// call says. At most kMaxWaiting bytes read from the peer wait to be
// taken: reading pauses while that many wait, so a peer that writes faster
// than the client takes is held back by TCP, not by the server's memory.
class Relay : public std::enable_shared_from_this<Relay> {
public:
    using Connected = std::function<void(const boost::system::error_code&)>;

    // The most one Receive answer (or take) carries.
    static constexpr std::size_t kMaxWaiting = std::size_t(1) << 20;

    // How close() ends a connection whose sending direction was not shut
    // down: cleanly, or with a reset (SO_LINGER 0), so that the peer reads
    // an error rather than a stream that looks complete.
    enum class Unshut { Close, Reset };

    Relay(boost::asio::io_context& context, Unshut unshut) : socket_(context), unshut_(unshut) {}

    // Connects, then reads until the peer closes; `done` runs once.
    void connect(const boost::asio::ip::tcp::endpoint& peer, Connected done);
    // Writes after what is queued (from the connection on); `written` answers once these bytes are
    // written (TCPConnectionResetByPeer when the write fails).
    void send(std::string bytes, HeldReply written);
    // Closes the sending direction once the queued bytes are written.
    void shutdown();
    // Answers `reply` with what arrived since the last answer (at most
    // kMaxWaiting bytes), at once when there is some or the peer has ended,
    // else when some arrives. Once the peer has ended and everything read
    // was answered: empty after its clean close, TCPConnectionResetByPeer
    // with the reason after a read error (a reset). One at a time: a later
    // call replaces an earlier one.
    void receive(HeldReply reply);
    // What arrived since the last take (at most kMaxWaiting bytes), without
    // waiting; reading resumes if it had paused.
    std::string take();
    // Closes the connection, with a reset when Unshut::Reset and the
    // sending direction was not shut down; a waiting receive and waiting
    // sends fail with TCPConnectionAborted.
    void close();

    bool connected() const { return connected_; }
    // The peer has ended: a clean close or a read error.
    bool peerClosed() const { return peerClosed_; }
    bool closed() const { return closed_; }
    // Bytes read from the peer and not yet answered or taken.
    std::size_t waiting() const { return inbox_.size(); }
    long long received() const { return received_; }
    long long sent() const { return sent_; }

private:
    void read();
    void write();
    void deliver();

    boost::asio::ip::tcp::socket socket_;
    const Unshut unshut_;
    bool connected_ = false;
    bool peerClosed_ = false;
    std::optional<std::string> readError_;  // why reading failed, if it did
    bool closed_ = false;
    bool shutdownAsked_ = false;
    bool shutDown_ = false;  // the sending direction was shut down
    bool writing_ = false;
    bool readPaused_ = false;  // no read armed: kMaxWaiting bytes wait
    std::string inbox_;
    std::optional<HeldReply> receiver_;
    std::deque<std::pair<std::string, HeldReply>> outbox_;
    long long received_ = 0;
    long long sent_ = 0;
    char buffer_[65536];
};

// "TCP.Socket": one connection of a tunnel, opened by "TCP.Socket.Open".
class TCPSocket : public Object {
public:
    static constexpr const char* kKind = "TCPSocket";
    const char* kind() const override { return kKind; }
    ~TCPSocket() override {
        if (relay) relay->close();
    }

    std::optional<int> remotePort;
    std::string remoteAddress;
    std::shared_ptr<Relay> relay;  // from "TCP.Socket.Open" on
};

// "Telnet.Client": a client session of a port's simulated host.
class TelnetClient : public Object {
public:
    static constexpr const char* kKind = "TelnetClient";
    const char* kind() const override { return kKind; }
    ~TelnetClient() override {
        if (relay) relay->close();
    }

    std::string remoteAddress;  // empty: none
    int remotePort = 23;
    std::optional<int> localPort;  // none: the server's choice
    bool open = false;
    // The connection of the last Open; its counts are the session's.
    std::shared_ptr<Relay> relay;
};

}  // namespace testserver
}  // namespace kestrix
