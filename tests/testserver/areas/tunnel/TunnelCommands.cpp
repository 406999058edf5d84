// TCP socket and telnet client commands. Both reach the loopback address
// and the simulated network's echo host (kEchoHost); a connection
// elsewhere is refused. A socket's Receive is
// answered once bytes arrive (at most 1 MiB; empty once the peer has
// closed cleanly, TCPConnectionResetByPeer once it has reset) and its Send
// once the bytes are written, so a client that waits for those answers
// goes at the pace of the remote end; while 1 MiB waits for a Receive the
// server reads no more from the remote end. Destroying a socket whose
// sending direction was not shut down resets its connection.
#include <boost/asio/ip/address.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <string>

#include "areas/l3/L3Objects.h"
#include "areas/port/PortObjects.h"
#include "areas/tunnel/TunnelObjects.h"
#include "communication/Exceptions.h"
#include "communication/IPv4Address.h"
#include "communication/IPv6Address.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace asio = boost::asio;
using asio::ip::tcp;
using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;
namespace Errors = Orvanta::Communication;

// ---- Relay -----------------------------------------------------------------------

void Relay::connect(const tcp::endpoint& peer, Connected done) {
    // The handler holds a shared pointer, so the relay lives until the connect completes even if
    // its owner drops it.
    auto self = shared_from_this();
    socket_.async_connect(peer, [self, done](const boost::system::error_code& error) {
        // Once close() has run, the completion is ignored and `done` is not called.
        if (self->closed_) return;
        if (!error) {
            // `connected_` must be set before write(), which returns early while unconnected;
            // bytes queued by send() before the connect finished are flushed here.
            self->connected_ = true;
            self->read();
            self->write();
        }
        // `done` runs after reading and writing are armed; on error nothing is armed and the relay
        // stays unconnected.
        done(error);
    });
}

void Relay::send(std::string bytes, HeldReply written) {
    // Each chunk is queued with its own reply; write() does nothing while another write is in
    // flight, so the chunks go out in call order.
    outbox_.emplace_back(std::move(bytes), std::move(written));
    write();
}

void Relay::shutdown() {
    // Only a request: write() shuts the sending direction down once `outbox_` is empty, so queued
    // bytes are written first.
    shutdownAsked_ = true;
    write();
}

void Relay::receive(HeldReply reply) {
    // Any reply still waiting here is replaced without being answered.
    receiver_ = std::move(reply);
    deliver();
}

std::string Relay::take() {
    std::string taken;
    taken.swap(inbox_);
    // If reading had paused at kMaxWaiting waiting bytes, taking frees the room, so one read is
    // armed again; after the peer ended or close() nothing more is read.
    if (readPaused_ && connected_ && !peerClosed_ && !closed_) read();
    return taken;
}

void Relay::close() {
    // Repeated calls do nothing.
    if (closed_) return;
    closed_ = true;
    // Every queued send fails, including the one whose write is in flight; that write's handler
    // returns early on `closed_` and does not touch the deque.
    std::deque<std::pair<std::string, HeldReply>> unsent;
    unsent.swap(outbox_);
    for (const auto& entry : unsent) {
        Errors::TCPConnectionAborted aborted;
        aborted.setMessage("the socket was closed before these bytes were written");
        entry.second.fail(aborted);
    }
    boost::system::error_code ignored;
    // Linger on with a zero timeout makes the close send a reset; with Unshut::Close, or after
    // shutdown(), the close is clean.
    if (unshut_ == Unshut::Reset && !shutDown_) socket_.set_option(tcp::socket::linger(true, 0), ignored);
    socket_.close(ignored);
    if (receiver_) {
        const HeldReply reply = std::move(*receiver_);
        receiver_.reset();
        Errors::TCPConnectionAborted aborted;
        aborted.setMessage("the socket was closed");
        reply.fail(aborted);
    }
}

void Relay::read() {
    // For example, with 1 MiB minus 100 bytes waiting, at most 100 bytes are read; with 1 MiB
    // waiting, no read is armed until take().
    const std::size_t room = kMaxWaiting - inbox_.size();
    readPaused_ = room == 0;
    if (readPaused_) return;
    auto self = shared_from_this();
    // At most the 65536-byte buffer or the remaining room, whichever is smaller.
    socket_.async_read_some(asio::buffer(buffer_, std::min(sizeof buffer_, room)),
                            [self](const boost::system::error_code& error, std::size_t n) {
        // Covers the aborted completion that closing the socket produces.
        if (self->closed_) return;
        if (error) {
            // Any error ends reading, since no read is armed again; end of stream is a clean close
            // and leaves `readError_` empty.
            self->peerClosed_ = true;
            if (error != asio::error::eof) self->readError_ = error.message();
        } else {
            self->inbox_.append(self->buffer_, n);
            self->received_ += static_cast<long long>(n);
            // Re-arms at once; read() recomputes the room and may pause.
            self->read();
        }
        // Runs after both new bytes and the peer's end, so a waiting Receive learns of either.
        self->deliver();
    });
}

void Relay::deliver() {
    // Nothing happens without a waiting reply, or while no bytes wait and the peer has not ended.
    if (!receiver_ || (inbox_.empty() && !peerClosed_)) return;
    const HeldReply reply = std::move(*receiver_);
    receiver_.reset();
    // A read error is reported only after every byte read before it has been answered.
    if (inbox_.empty() && readError_) {
        Errors::TCPConnectionResetByPeer reset;
        reset.setMessage(*readError_);
        reply.fail(reset);
        return;
    }
    // After a clean close with nothing waiting, this answers empty text; take() may re-arm a
    // paused read.
    reply.answer(wire::Text(take()));
}

void Relay::write() {
    // At most one write is in flight, so chunks are never interleaved.
    if (!connected_ || writing_ || closed_) return;
    if (outbox_.empty()) {
        // The sending direction is shut down only when the queue has drained and shutdown() was
        // asked for.
        if (shutdownAsked_ && !shutDown_) {
            boost::system::error_code ignored;
            socket_.shutdown(tcp::socket::shutdown_send, ignored);
            shutDown_ = true;
        }
        return;
    }
    writing_ = true;
    auto self = shared_from_this();
    // Adding to a deque at its back keeps references to existing elements valid, so the front
    // string's bytes stay in place while more sends are queued.
    asio::async_write(socket_, asio::buffer(outbox_.front().first),
                      [self](const boost::system::error_code& error, std::size_t n) {
                          // Cleared even after close, so `writing_` never stays set.
                          self->writing_ = false;
                          if (self->closed_) return;
                          const HeldReply written = std::move(self->outbox_.front().second);
                          self->outbox_.pop_front();
                          // After a failed write, write() is not called again; later queued chunks
                          // wait until close() fails them with TCPConnectionAborted.
                          if (error) {
                              Errors::TCPConnectionResetByPeer refused;
                              refused.setMessage(error.message());
                              written.fail(refused);
                              return;
                          }
                          self->sent_ += static_cast<long long>(n);
                          // A successful write is answered with an empty list, and the next chunk
                          // starts.
                          written.answer(wire::List());
                          self->write();
                      });
}

namespace {

// ---- Shared checks ---------------------------------------------------------------

// The simulated network's echo host: each connection to its port 7
// reaches a loopback echo service that the server opens for it.
constexpr const char* kEchoHost = "192.0.2.7";
constexpr int kEchoPort = 7;

// The accepted end of a connection to the echo host: writes back what it
// reads and closes its sending side at the peer's end of stream. Held by
// its handlers only.
class EchoPump : public std::enable_shared_from_this<EchoPump> {
public:
    explicit EchoPump(asio::io_context& context) : socket(context) {}

    void read() {
        auto self = shared_from_this();
        socket.async_read_some(asio::buffer(buffer_), [self](const boost::system::error_code& error, std::size_t n) {
            // Any read error, end of stream included, shuts down the echo's sending side, so the
            // relay sees a clean end after the echoed bytes.
            if (error) {
                boost::system::error_code ignored;
                self->socket.shutdown(tcp::socket::shutdown_send, ignored);
                return;
            }
            // Exactly the n bytes read are written back before the next read, so reusing the
            // buffer is safe.
            asio::async_write(self->socket, asio::buffer(self->buffer_, n),
                              [self](const boost::system::error_code& failed, std::size_t) {
                                  if (!failed) self->read();
                              });
        });
    }

    tcp::socket socket;

private:
    char buffer_[65536];
};

// Whether `address`:`port` is reachable: the loopback address or the echo
// host.
bool Reachable(const std::string& address, int port) {
    if (address == kEchoHost) return port == kEchoPort;
    boost::system::error_code error;
    const asio::ip::address parsed = asio::ip::make_address(address, error);
    return !error && parsed.is_loopback();
}

// Connects `relay` to a reachable `address`:`port`.
void Reach(asio::io_context& context, const std::shared_ptr<Relay>& relay, const std::string& address, int port,
           Relay::Connected done) {
    // Callers check Reachable first, so this address parses.
    if (address != kEchoHost) {
        relay->connect(tcp::endpoint(asio::ip::make_address(address), static_cast<unsigned short>(port)),
                       std::move(done));
        return;
    }
    // Port 0 lets the system choose a free port; each connection to the echo host gets its own
    // listener.
    auto listener = std::make_shared<tcp::acceptor>(context, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    auto pump = std::make_shared<EchoPump>(context);
    // The handler's copies keep the listener and the pump alive until the single accept completes;
    // the listener then closes.
    listener->async_accept(pump->socket, [listener, pump](const boost::system::error_code& error) {
        boost::system::error_code ignored;
        listener->close(ignored);
        if (!error) pump->read();
    });
    // The relay connects to the port the listener was given.
    relay->connect(listener->local_endpoint(), std::move(done));
}

// Closes the object's connection when the client's connection ends (or
// the server stops), before the loop's context goes.
template <class T>
void CloseWithConnection(Request& request, const std::shared_ptr<T>& object) {
    // A weak pointer, so the cleanup does not keep a destroyed object alive.
    const std::weak_ptr<T> weak = object;
    request.connection.cleanup.push_back([weak] {
        if (const std::shared_ptr<T> alive = weak.lock()) {
            if (alive->relay) alive->relay->close();
            alive->relay.reset();
        }
    });
}

// A TCP port as a telnet client takes it: below 1 refused, above 65535
// wrapped into 1..65535.
int WrappedPort(int value) {
    // Values below 1 go to OutOfRange; otherwise 23 stays 23, 65536 becomes 1 and 70000 becomes
    // 4465.
    if (value < 1) OutOfRange(value);
    return (value - 1) % 65535 + 1;
}

// ---- TCP.Socket ------------------------------------------------------------------

std::shared_ptr<TCPSocket> ClosedSocket(Request& request, std::size_t count) {
    const auto socket = Target<TCPSocket>(request, count);
    // Configuration is refused while a relay exists, from Open until a failed connect drops it.
    if (socket->relay) Raise<Errors::ConfigAttemptedDuringRun>("socket " + socket->id().toString() + " is open");
    return socket;
}

std::shared_ptr<TCPSocket> OpenSocket(Request& request, std::size_t count) {
    const auto socket = Target<TCPSocket>(request, count);
    // A socket whose connect is still pending counts as not open.
    if (!socket->relay || !socket->relay->connected()) {
        Raise<Errors::SessionUnavailable>("socket " + socket->id().toString() + " is not open");
    }
    return socket;
}

RecursiveAttribute SocketSetRemotePort(Request& request) {
    const auto socket = ClosedSocket(request, 2);
    const int port = request.args.int32(1);
    // Unlike the telnet client's port, this one is range-checked, not wrapped.
    CheckRange(port, 1, 65535);
    socket->remotePort = port;
    return wire::List();
}

RecursiveAttribute SocketSetRemoteAddress(Request& request) {
    const auto socket = ClosedSocket(request, 2);
    const std::string address = request.args.text(1);
    // An IPv4 or IPv6 address is accepted; reachability is checked only at Open.
    if (!Orvanta::IPv4Address::IsValidAddress(address) && !Orvanta::IPv6Address::IsValidAddress(address)) {
        Raise<Errors::BadIPAddress>(address);
    }
    socket->remoteAddress = address;
    return wire::List();
}

RecursiveAttribute SocketOpen(Request& request) {
    const auto socket = ClosedSocket(request, 1);
    if (!socket->remotePort) Raise<Errors::IncompleteConfig>("RemotePort");
    if (socket->remoteAddress.empty()) Raise<Errors::IncompleteConfig>("RemoteAddress");
    // Checked before a relay is made, so a refused socket stays closed and can be reconfigured.
    if (!Reachable(socket->remoteAddress, *socket->remotePort)) {
        Raise<Errors::TCPConnectionRefused>(socket->remoteAddress + ":" + std::to_string(*socket->remotePort) +
                                            " is not reachable from the simulated network");
    }
    // Reset mode: destroying or closing an open socket without Shutdown resets the peer's
    // connection.
    socket->relay = std::make_shared<Relay>(request.server.context(), Relay::Unshut::Reset);
    CloseWithConnection(request, socket);
    // The held reply is answered or failed by the connect callback, so Open waits for the
    // connection.
    const HeldReply reply = request.hold();
    const std::string target = socket->remoteAddress + ":" + std::to_string(*socket->remotePort);
    // Weak, so the pending connect does not keep a destroyed socket alive.
    const std::weak_ptr<TCPSocket> weak = socket;
    Reach(request.server.context(), socket->relay, socket->remoteAddress, *socket->remotePort,
          [reply, target, weak](const boost::system::error_code& error) {
        if (!error) {
            reply.answer(wire::List());
            return;
        }
        // Dropping the failed relay makes the socket closed again, so it can be reconfigured and
        // reopened.
        if (const auto alive = weak.lock()) alive->relay.reset();
        Errors::TCPConnectionRefused refused;
        refused.setMessage(target + ": " + error.message());
        reply.fail(refused);
    });
    return wire::List();
}

RecursiveAttribute SocketReceive(Request& request) {
    // A second Receive on the same socket replaces the waiting one.
    OpenSocket(request, 1)->relay->receive(request.hold());
    return wire::List();
}

RecursiveAttribute SocketSend(Request& request) {
    const auto socket = OpenSocket(request, 2);
    // The held reply is answered once these bytes are written.
    socket->relay->send(request.args.text(1), request.hold());
    return wire::List();
}

RecursiveAttribute SocketShutdown(Request& request) {
    // Queued bytes are written before the sending direction closes.
    OpenSocket(request, 1)->relay->shutdown();
    return wire::List();
}

// ---- Telnet.Client ---------------------------------------------------------------

std::shared_ptr<TelnetClient> IdleClient(Request& request, std::size_t count) {
    const auto client = Target<TelnetClient>(request, count);
    // Settings may change only while no session is open.
    if (client->open) {
        Raise<Errors::ConfigAttemptedDuringRun>("telnet client " + client->id().toString() + " has a session open");
    }
    return client;
}

std::shared_ptr<TelnetClient> ClientInSession(Request& request, std::size_t count) {
    const auto client = Target<TelnetClient>(request, count);
    if (!client->open) {
        Raise<Errors::SessionUnavailable>("telnet client " + client->id().toString() + " has no session open");
    }
    return client;
}

// The IP version of the client's port: 4, 6, or 0 without a layer 3.
int PortVersion(const ServerState& state, const TelnetClient& client) {
    // An IPv4 stack of the same owner takes precedence over an IPv6 one.
    for (const auto& stack : state.objects.all<IPv4Stack>()) {
        if (stack->owner() == client.owner()) return 4;
    }
    for (const auto& stack : state.objects.all<IPv6Stack>()) {
        if (stack->owner() == client.owner()) return 6;
    }
    return 0;
}

RecursiveAttribute TelnetSetRemoteAddress(Request& request) {
    const auto client = IdleClient(request, 2);
    const std::string address = request.args.text(1);
    const bool v4 = Orvanta::IPv4Address::IsValidAddress(address);
    const bool v6 = Orvanta::IPv6Address::IsValidAddress(address);
    // The address must match the port's IP version; without a layer 3, either version is accepted.
    switch (PortVersion(request.state, *client)) {
        case 4:
            if (!v4) Raise<Errors::BadIPv4Address>(address);
            break;
        case 6:
            if (!v6) Raise<Errors::BadIPv6Address>(address);
            break;
        default:
            if (!v4 && !v6) Raise<Errors::BadIPAddress>(address);
    }
    client->remoteAddress = address;
    return wire::List();
}

RecursiveAttribute TelnetGetRemoteAddress(Request& request) {
    const auto client = Target<TelnetClient>(request, 1);
    // An unset address raises instead of returning empty text.
    if (client->remoteAddress.empty()) Raise<Errors::IncompleteConfig>("RemoteAddress");
    return wire::Text(client->remoteAddress);
}

RecursiveAttribute TelnetSetRemotePort(Request& request) {
    const auto client = IdleClient(request, 2);
    client->remotePort = WrappedPort(request.args.int32(1));
    return wire::List();
}

RecursiveAttribute TelnetGetRemotePort(Request& request) {
    // 23 unless SetRemotePort has been called.
    return wire::Int32(Target<TelnetClient>(request, 1)->remotePort);
}

RecursiveAttribute TelnetSetLocalPort(Request& request) {
    const auto client = IdleClient(request, 2);
    client->localPort = WrappedPort(request.args.int32(1));
    return wire::List();
}

// Unset: the lowest port from 49152 up that no other telnet client of the
// same port uses, kept from then on.
RecursiveAttribute TelnetGetLocalPort(Request& request) {
    const auto client = Target<TelnetClient>(request, 1);
    if (!client->localPort) {
        // Candidates run from 49152 through 65535 (16384 ports); for example, with 49152 and 49153
        // taken by the same port's clients, 49154 is chosen. This client's own unset port never
        // matches.
        int candidate = 49152;
        bool taken = true;
        const auto clients = request.state.objects.all<TelnetClient>();
        for (int step = 0; taken && step < 16384; ++step, ++candidate) {
            taken = false;
            for (const auto& other : clients) {
                if (other->owner() == client->owner() && other->localPort == candidate) taken = true;
            }
            if (!taken) client->localPort = candidate;
        }
        // Every candidate is in use.
        if (!client->localPort) Raise<Errors::ConfigError>("no free local port");
    }
    return wire::Int32(*client->localPort);
}

RecursiveAttribute TelnetOpen(Request& request) {
    const auto client = Target<TelnetClient>(request, 1);
    // Open on an open session is a no-op.
    if (client->open) return wire::List();
    if (client->remoteAddress.empty()) Raise<Errors::IncompleteConfig>("RemoteAddress");
    // Close mode: ending a session closes cleanly even without a shutdown.
    const auto relay = std::make_shared<Relay>(request.server.context(), Relay::Unshut::Close);
    // The previous session's relay is closed; close() does nothing if Close already closed it.
    if (client->relay) client->relay->close();
    client->relay = relay;
    client->open = true;
    CloseWithConnection(request, client);
    // An unreachable address still opens the session, but with a closed relay, so
    // GetConnectionState reports CLOSED.
    if (!Reachable(client->remoteAddress, client->remotePort)) {
        relay->close();  // never connects
        return wire::List();
    }
    Reach(request.server.context(), relay, client->remoteAddress, client->remotePort,
          [relay](const boost::system::error_code& failed) {
              // A failed connect also leaves the session open with a closed relay.
              if (failed) relay->close();
          });
    return wire::List();
}

RecursiveAttribute TelnetSend(Request& request) {
    // No reply is held, so Send answers at once; bytes queue until the relay connects.
    ClientInSession(request, 2)->relay->send(request.args.text(1), HeldReply());
    return wire::List();
}

RecursiveAttribute TelnetReceive(Request& request) {
    // Does not wait; returns what is waiting, possibly empty.
    return wire::Text(ClientInSession(request, 1)->relay->take());
}

RecursiveAttribute TelnetClose(Request& request) {
    const auto client = Target<TelnetClient>(request, 1);
    // The relay is kept after Close, so GetByteCounters still reports the last session's counts.
    if (client->open && client->relay) client->relay->close();
    client->open = false;
    return wire::List();
}

// TCP states as numbered on the wire: CLOSED 1, SYN_SENT 4, ESTABLISHED 5,
// CLOSE_WAIT 9.
RecursiveAttribute TelnetGetConnectionState(Request& request) {
    const auto client = Target<TelnetClient>(request, 1);
    int state = 1;
    if (client->open && client->relay) {
        if (client->relay->peerClosed()) {
            state = 9;
        } else if (client->relay->connected()) {
            state = 5;
        } else if (!client->relay->closed()) {
            state = 4;
        }
    }
    return wire::Int32(state);
}

RecursiveAttribute TelnetGetByteCounters(Request& request) {
    const auto client = Target<TelnetClient>(request, 1);
    // Both counts are zero before the first Open.
    const long long rx = client->relay ? client->relay->received() : 0;
    const long long tx = client->relay ? client->relay->sent() : 0;
    return wire::List({wire::Int64(rx), wire::Int64(tx)});
}

// Maps each wire command name to its handler; both Create commands attach the new object to a
// Port.
const CommandEntry kTunnelCommands[] = {
    {"TCP.Socket.Create", CreateOn<TCPSocket, Port>},
    {"TCP.Socket.SetRemotePort", SocketSetRemotePort},
    {"TCP.Socket.SetRemoteAddress", SocketSetRemoteAddress},
    {"TCP.Socket.Open", SocketOpen},
    {"TCP.Socket.Receive", SocketReceive},
    {"TCP.Socket.Send", SocketSend},
    {"TCP.Socket.Shutdown", SocketShutdown},
    {"TCP.Socket.Destroy", Destroy<TCPSocket>},
    {"Telnet.Client.Create", CreateOn<TelnetClient, Port>},
    {"Telnet.Client.SetRemoteAddress", TelnetSetRemoteAddress},
    {"Telnet.Client.GetRemoteAddress", TelnetGetRemoteAddress},
    {"Telnet.Client.SetRemotePort", TelnetSetRemotePort},
    {"Telnet.Client.GetRemotePort", TelnetGetRemotePort},
    {"Telnet.Client.SetLocalPort", TelnetSetLocalPort},
    {"Telnet.Client.GetLocalPort", TelnetGetLocalPort},
    {"Telnet.Client.Open", TelnetOpen},
    {"Telnet.Client.Send", TelnetSend},
    {"Telnet.Client.Receive", TelnetReceive},
    {"Telnet.Client.GetConnectionState", TelnetGetConnectionState},
    {"Telnet.Client.GetByteCounters", TelnetGetByteCounters},
    {"Telnet.Client.Close", TelnetClose},
    {"Telnet.Client.Destroy", Destroy<TelnetClient>},
};

}  // namespace

KESTRIX_TESTSERVER_AREA(tunnel) { server.registerCommands(kTunnelCommands); }

}  // namespace testserver
}  // namespace kestrix
