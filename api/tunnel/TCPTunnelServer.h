// The forwarder of a started TCP tunnel: a listener on 127.0.0.1 and the
// tunnel thread, which accepts local connections and relays each one
// through a server-side TCP socket of the port (TCPTunnelSession).
//
// Threads. The tunnel thread runs every handler of the forwarder and its
// sessions, one at a time, and sends their socket commands on the port's
// connection while the script's thread uses it too; the forwarder and the
// sessions take no lock. The script's thread builds the forwarder, calls
// stop() and destroys it. No wait of the tunnel thread outlasts a stop:
// its blocking set-up commands are interrupted, and local writes are
// asynchronous. ended() may be read from any thread.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "rpc/Client.h"
#include "rpc/ClientObject.h"

namespace API {

class KestrixPort;

// One accepted local connection and its server-side socket. Owned only by
// its pending handlers (shared ownership); it dies when the last one has
// run without arming another, or with the event loop. Tunnel thread only,
// except for the destruction at the forwarder's teardown.
//
// The local connection is closed cleanly only once both ends closed
// cleanly (the local program's end of stream, an empty Receive). Every
// other end resets it (an abortive close), so the local program sees an
// error rather than a stream that looks complete: a refused Send or
// Receive (logged; nothing more is handed on in either direction, though
// Sends already on their way when the refusal is seen are not recalled),
// the server's connection failing, a failed set-up, the forwarder's stop.
// Likewise only the local program's end of stream sends "TCP.Socket.
// Shutdown" (read while a local write is in progress, once that write
// goes on without an error); a local read or write error (the local
// program reset its connection) ends the relaying at once, and the socket
// is destroyed without a shutdown, which the server passes on as a reset.
class TCPTunnelSession : public Orvanta::RPC::ClientObject<TCPTunnelSession>,
                         public std::enable_shared_from_this<TCPTunnelSession> {
public:
    // Largest local read, and so largest "TCP.Socket.Send".
    static constexpr std::size_t kReadSize = 1 << 20;
    // Bytes sent and not yet answered above which local reads pause.
    static constexpr std::size_t kMaxInFlight = 4 << 20;
    // Largest single write to the local socket.
    static constexpr std::size_t kWriteSize = 1 << 16;

    // Sends "TCP.Socket.Create" with the port's id (waits), then takes the
    // accepted socket over; when Create fails the socket stays with the
    // caller.
    TCPTunnelSession(KestrixPort& port, boost::asio::io_context& loop, boost::asio::ip::tcp::socket&& socket);
    // Sends "TCP.Socket.Destroy" without waiting and closes the local
    // socket: cleanly when both ends closed cleanly, else with a reset.
    virtual ~TCPTunnelSession();

    // Sends "TCP.Socket.SetRemotePort", "TCP.Socket.SetRemoteAddress" and
    // "TCP.Socket.Open", waiting for each.
    void open(int32_t remotePort, const std::string& remoteAddress);
    // Sends the first "TCP.Socket.Receive" and starts both directions.
    void start();
    // Resets the local connection and ends the relaying (the forwarder's
    // end after an error, which it logs itself).
    void abandon();

    // Closes `socket` with a reset (SO_LINGER 0), ignoring errors.
    static void Reset(boost::asio::ip::tcp::socket& socket);

private:
    using Self = std::shared_ptr<TCPTunnelSession>;

    void check_local_socket(Self self);
    void onLocalRead(Self self, const boost::system::error_code& error, std::size_t bytes);
    void check_remote_socket(Self self);
    void writeLocal(Self self);
    // Takes the answered sends at the front of the queue; false, after the
    // connection has been reset, when one of them failed.
    bool collectSends();
    void waitForRoom(Self self);
    // Passes the local program's end of stream on: "TCP.Socket.Shutdown",
    // then holds the session until every send is answered (a refused one
    // resets the local connection).
    void endLocalStream(Self self);
    void awaitSends(Self self);
    // Logs why, resets the local connection and ends the relaying: no
    // further bytes go either way. `step` is "send" or "receive".
    void fail(const char* step, const std::string& reason);
    // Ends the relaying: resets the local connection, drops what waits.
    void stopRelaying();

    std::string target_;  // "<remote address>:<remote port>", for log lines
    bool reset_ = false;        // relaying ended with a reset
    bool localEnded_ = false;   // the local program's end of stream was passed on
    bool endPending_ = false;   // an end of stream read while a local write was in progress
    bool remoteEnded_ = false;  // an empty Receive came
    boost::asio::ip::tcp::socket local_;
    boost::asio::steady_timer pollTimer_;
    boost::asio::steady_timer roomTimer_;
    Orvanta::RPC::Future<std::string> pendingReceive_;
    // Sends not yet answered, oldest first, with their sizes.
    std::deque<std::pair<Orvanta::RPC::Future<void>, std::size_t>> sends_;
    std::size_t inFlight_ = 0;
    // Remote bytes being written to the local socket, and how far.
    std::string outgoing_;
    std::size_t written_ = 0;
    std::array<char, kReadSize> buffer_;
};

class TCPTunnelServer {
public:
    // Opens the listener on 127.0.0.1:localPort (SO_REUSEADDR, backlog 128)
    // and starts the tunnel thread. boost::system::system_error "<step>:
    // <system message>" when open, set_option, bind or listen fails;
    // std::system_error when the thread cannot start. Nothing is left
    // behind on failure.
    TCPTunnelServer(KestrixPort& port, int32_t remotePort, std::string remoteAddress, uint16_t localPort);
    // Stops (see stop()), closes the listener and destroys every live
    // session, each sending "TCP.Socket.Destroy" without waiting. Script's
    // thread.
    ~TCPTunnelServer();
    TCPTunnelServer(const TCPTunnelServer&) = delete;
    TCPTunnelServer& operator=(const TCPTunnelServer&) = delete;

    // Stops the event loop, interrupts a blocking wait of the tunnel thread
    // and joins it. Returns once the thread has ended; again: nothing.
    void stop();
    // True once the tunnel thread has ended on its own (an error escaped
    // its loop); it has then closed the listener and every local socket.
    bool ended() const { return ended_.load(); }

private:
    void run_thread();
    void do_accept();
    void onAccept(const boost::system::error_code& error);
    // The tunnel thread's end after an error: closes the listener and the
    // local sockets.
    void fail();

    KestrixPort& port_;
    const int32_t remotePort_;
    const std::string remoteAddress_;
    // Destroyed in this order by the destructor, the event loop last.
    std::optional<boost::asio::io_context> loop_;
    std::optional<boost::asio::ip::tcp::acceptor> acceptor_;
    std::optional<boost::asio::ip::tcp::socket> next_;
    // Sessions the tunnel thread made; tunnel thread only.
    std::vector<std::weak_ptr<TCPTunnelSession>> sessions_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

}  // namespace API
