/*
 * Runs the tunnel thread's event loop: TCPTunnelServer accepts connections on the loopback
 * listener and gives each one a TCPTunnelSession, which mirrors it with a server-side socket
 * driven by RPC commands. A session relays both directions on that one loop. Local reads become
 * asynchronous Send futures, queued and counted against kMaxInFlight. One Receive future at a time
 * is polled by a timer, and its reply is written back in chunks. Sessions live only through the
 * shared_ptr copies their handlers capture, and the server keeps weak references so it can abandon
 * them. Blocking waits are cut short by interrupt scopes: at a stop for the thread, at a deadline
 * for teardown.
 */
#include "api/tunnel/TCPTunnelServer.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>
#include <tuple>

#include "api/port/KestrixPort.h"
#include "communication/tunnel/TunnelCommands.h"
#include "rpc/Logger.h"
#include "rpc/WaitScope.h"

namespace API {

namespace asio = boost::asio;
using asio::ip::tcp;
namespace SocketCommands = Orvanta::Communication::TCP::Socket;

namespace {

// Period at which an unanswered Receive is checked again, so a reply can wait up to this long
// before its bytes are written locally.
constexpr std::chrono::milliseconds kPollInterval{20};
// Period at which waitForRoom and awaitSends check the send queue again.
constexpr std::chrono::milliseconds kRoomInterval{2};

// Throws the step's system error when `error` is set.
void Check(const boost::system::error_code& error, const char* step) {
    if (error) throw boost::system::system_error(error, step);
}

bool StopRequested(void* stopping) { return static_cast<std::atomic<bool>*>(stopping)->load(); }

constexpr std::chrono::seconds kTeardownBudget{2};
using Deadline = std::chrono::steady_clock::time_point;
// Called through the void* registered with a WaitInterruptScope, which must point to a Deadline.
bool Passed(void* deadline) { return std::chrono::steady_clock::now() >= *static_cast<Deadline*>(deadline); }

}  // namespace

// ---- TCPTunnelSession --------------------------------------------------------------

TCPTunnelSession::TCPTunnelSession(KestrixPort& port, asio::io_context& loop, tcp::socket&& socket)
    : ClientObject(port.getClient(),
                   port.getClient().do_send<SocketCommands::Create>(std::make_tuple(port.getRemoteId()))),
      local_(std::move(socket)),
      pollTimer_(loop),
      roomTimer_(loop) {}

TCPTunnelSession::~TCPTunnelSession() {
    getClient().send_no_return<SocketCommands::Destroy>(getRemoteId());
    // Both flags are set only when both directions ended with an end of stream; a local end of
    // stream alone leaves remoteEnded_ false, so the local program gets a reset rather than a
    // clean close.
    if (localEnded_ && remoteEnded_) {
        boost::system::error_code ignored;
        local_.close(ignored);
    } else {
        Reset(local_);
    }
}

void TCPTunnelSession::Reset(tcp::socket& socket) {
    // Lets a socket that stopRelaying already closed pass through the destructor without a second
    // close.
    if (!socket.is_open()) return;
    boost::system::error_code ignored;
    // Linger on with a zero timeout makes close send a reset instead of a normal close.
    socket.set_option(tcp::socket::linger(true, 0), ignored);
    socket.close(ignored);
}

void TCPTunnelSession::open(int32_t remotePort, const std::string& remoteAddress) {
    target_ = remoteAddress + ":" + std::to_string(remotePort);
    const Orvanta::RPC::Client& client = getClient();
    client.do_send<SocketCommands::SetRemotePort>(std::make_tuple(getRemoteId(), remotePort));
    client.do_send<SocketCommands::SetRemoteAddress>(std::make_tuple(getRemoteId(), remoteAddress));
    client.do_send<SocketCommands::Open>(std::make_tuple(getRemoteId()));
}

void TCPTunnelSession::start() {
    // The first Receive goes out before either direction starts, so check_remote_socket always has
    // a future to poll.
    pendingReceive_ = getClient().do_send_async<SocketCommands::Receive>(std::make_tuple(getRemoteId()));
    // shared_from_this needs the session to be owned by a shared_ptr already, as onAccept's
    // make_shared provides.
    check_local_socket(shared_from_this());
    check_remote_socket(shared_from_this());
}

void TCPTunnelSession::abandon() { stopRelaying(); }

void TCPTunnelSession::stopRelaying() {
    // Set first, so that every read or write handler that runs later returns at once.
    reset_ = true;
    Reset(local_);
    pollTimer_.cancel();
    roomTimer_.cancel();
    // Pending replies are abandoned: none of them is relayed any more.
    pendingReceive_ = Orvanta::RPC::Future<std::string>();
    sends_.clear();
    inFlight_ = 0;
    // Swapping with an empty string frees the buffer's memory, which clear() would keep.
    std::string().swap(outgoing_);
}

void TCPTunnelSession::fail(const char* step, const std::string& reason) {
    // Only the first failure is logged and acted on; later ones after the reset are silent.
    if (reset_) return;
    ORVANTA_LOG(WARNING) << "TCP Tunnel: reset the connection to " << target_ << " after a failed " << step
                         << ". Reason: " << reason;
    stopRelaying();
}

void TCPTunnelSession::check_local_socket(Self self) {
    local_.async_read_some(asio::buffer(buffer_),
                           [self](const boost::system::error_code& error, std::size_t bytes) {
                               self->onLocalRead(self, error, bytes);
                           });
}

void TCPTunnelSession::onLocalRead(Self self, const boost::system::error_code& error, std::size_t bytes) {
    // Relaying has ended, so this read is not handed on and no new read is armed.
    if (reset_) return;
    // Nothing goes after a refused send, not even the end of the stream.
    if (!collectSends()) return;
    if (error) {
        // Only a clean end is passed on as one; the server resets the
        // remote end of a socket destroyed without a shutdown.
        if (error != asio::error::eof) {
            stopRelaying();
            return;
        }
        // A reset reads as an end of stream once a write to the local
        // socket has taken its error: the write in progress tells which.
        if (!outgoing_.empty()) {
            // writeLocal's completion handler sees endPending_ and passes the end on only if its
            // write succeeded; a write error resets instead.
            endPending_ = true;
            return;
        }
        endLocalStream(std::move(self));
        return;
    }
    try {
        // The bytes are copied into the command's string, so buffer_ is free for the next read.
        sends_.emplace_back(getClient().do_send_async<SocketCommands::Send>(
                                std::make_tuple(getRemoteId(), std::string(buffer_.data(), bytes))),
                            bytes);
        inFlight_ += bytes;
    } catch (const std::exception& e) {
        fail("send", e.what());
        return;
    }
    // Example: after five 1 MiB reads with none answered, inFlight_ is 5 MiB, above the 4 MiB
    // limit, so reading pauses until answers bring it down to 4 MiB or less.
    if (inFlight_ > kMaxInFlight) {
        waitForRoom(std::move(self));
        return;
    }
    check_local_socket(std::move(self));
}

bool TCPTunnelSession::collectSends() {
    // Stops at the first unanswered future, so answers are taken in the order the sends went out,
    // even when a later one is already ready.
    while (!sends_.empty() && sends_.front().first.ready()) {
        // Moved out and popped before get(), so inFlight_ and the queue already agree when get
        // throws.
        Orvanta::RPC::Future<void> answered = std::move(sends_.front().first);
        inFlight_ -= sends_.front().second;
        sends_.pop_front();
        try {
            answered.get();
        } catch (const std::exception& e) {
            fail("send", e.what());
            return false;
        } catch (...) {
            fail("send", "unknown error");
            return false;
        }
    }
    return true;
}

void TCPTunnelSession::waitForRoom(Self self) {
    roomTimer_.expires_after(kRoomInterval);
    roomTimer_.async_wait([self](const boost::system::error_code& error) {
        // A cancel from stopRelaying arrives as an error and ends the wait chain.
        if (error || self->reset_) return;
        if (!self->collectSends()) return;
        if (self->inFlight_ > kMaxInFlight) {
            self->waitForRoom(self);
        } else {
            self->check_local_socket(self);
        }
    });
}

void TCPTunnelSession::endLocalStream(Self self) {
    // A refused send resets the connection here instead of passing the end of stream on.
    if (!collectSends()) return;
    localEnded_ = true;
    getClient().send_no_return<SocketCommands::Shutdown>(getRemoteId());
    // Held until every send is answered, so that the destroy does not
    // overtake bytes still being written to the remote end.
    if (!sends_.empty()) awaitSends(std::move(self));
}

void TCPTunnelSession::awaitSends(Self self) {
    roomTimer_.expires_after(kRoomInterval);
    roomTimer_.async_wait([self](const boost::system::error_code& error) {
        if (error || self->reset_) return;
        // Armed again only while sends remain; once the queue is empty no handler holds self, and
        // the session may be destroyed, which sends Destroy.
        if (self->collectSends() && !self->sends_.empty()) self->awaitSends(self);
    });
}

void TCPTunnelSession::check_remote_socket(Self self) {
    if (reset_) return;
    // Replies come in order: a send refused before this answer is seen
    // before its bytes are written.
    if (!collectSends()) return;
    // Not ready: check again after kPollInterval. The timer handler holds self, which keeps the
    // session alive while the Receive is outstanding.
    if (!pendingReceive_.ready()) {
        pollTimer_.expires_after(kPollInterval);
        pollTimer_.async_wait([self](const boost::system::error_code& error) {
            if (!error) self->check_remote_socket(self);
        });
        return;
    }
    try {
        outgoing_ = pendingReceive_.get();
    } catch (const std::exception& e) {
        fail("receive", e.what());
        return;
    } catch (...) {
        fail("receive", "unknown error");
        return;
    }
    // An empty reply means the remote end has finished: the local socket gets a send shutdown, and
    // no further Receive is sent, so this direction ends here.
    if (outgoing_.empty()) {
        remoteEnded_ = true;
        boost::system::error_code ignored;
        local_.shutdown(tcp::socket::shutdown_send, ignored);
        return;
    }
    written_ = 0;
    writeLocal(std::move(self));
}

void TCPTunnelSession::writeLocal(Self self) {
    // Example: a 150000-byte reply goes out as writes of at most 65536 bytes (65536, 65536, then
    // 18928), with more writes when async_write_some takes less.
    const std::size_t size = std::min(kWriteSize, outgoing_.size() - written_);
    local_.async_write_some(asio::buffer(outgoing_.data() + written_, size),
                            [self](const boost::system::error_code& error, std::size_t bytes) {
                                if (self->reset_) return;
                                if (error) {
                                    // The local program is gone: its reset
                                    // may have been taken by this write.
                                    self->stopRelaying();
                                    return;
                                }
                                // Checked only after a write that succeeded, so an end of stream
                                // read during a write that then fails is never passed on as clean.
                                if (self->endPending_) {
                                    self->endPending_ = false;
                                    self->endLocalStream(self);
                                    // endLocalStream may have reset the connection because of a
                                    // refused send; this write's bytes are then not counted.
                                    if (self->reset_) return;
                                }
                                self->written_ += bytes;
                                if (self->written_ < self->outgoing_.size()) {
                                    self->writeLocal(self);
                                    return;
                                }
                                // Freed, so that one reply at a time is held.
                                std::string().swap(self->outgoing_);
                                // A failure here escapes to the tunnel thread.
                                self->pendingReceive_ = self->getClient().do_send_async<SocketCommands::Receive>(
                                    std::make_tuple(self->getRemoteId()));
                                self->check_remote_socket(self);
                            });
}

// ---- TCPTunnelServer ---------------------------------------------------------------

TCPTunnelServer::TCPTunnelServer(KestrixPort& port, int32_t remotePort, std::string remoteAddress,
                                 uint16_t localPort)
    : port_(port), remotePort_(remotePort), remoteAddress_(std::move(remoteAddress)) {
    // Held in optionals so that the destructor can destroy them in a chosen order under a wait
    // deadline.
    loop_.emplace();
    acceptor_.emplace(*loop_);
    next_.emplace(*loop_);
    boost::system::error_code error;
    acceptor_->open(tcp::v4(), error);
    Check(error, "open");
    // SO_REUSEADDR lets bind succeed while old connections on the port are still in TIME_WAIT.
    acceptor_->set_option(tcp::acceptor::reuse_address(true), error);
    Check(error, "set_option");
    acceptor_->bind(tcp::endpoint(asio::ip::address_v4::loopback(), localPort), error);
    Check(error, "bind");
    acceptor_->listen(128, error);
    Check(error, "listen");
    // Started last, so when any step above throws no thread exists yet.
    thread_ = std::thread([this] { run_thread(); });
}

TCPTunnelServer::~TCPTunnelServer() {
    stop();
    // Drops only the weak references; the sessions stay alive through the handlers still queued in
    // loop_.
    sessions_.clear();
    // The event loop's pending handlers hold the live sessions, whose
    // destroy commands may wait for room on the connection: a silent server
    // holds this up for kTeardownBudget at most, dropping what is left.
    Deadline deadline{std::chrono::steady_clock::now() + kTeardownBudget};
    const Orvanta::RPC::WaitInterruptScope bounded(&Passed, &deadline);
    next_.reset();
    acceptor_.reset();
    // Destroyed after next_ and acceptor_, which are bound to it.
    loop_.reset();
}

void TCPTunnelServer::stop() {
    stopping_ = true;
    // run() returns once the current handler finishes; a handler blocked on the server is released
    // by stopping_, which run_thread's interrupt scope checks.
    loop_->stop();
    if (thread_.joinable()) {
        try {
            // Exceptions from join are swallowed so that stop, which the destructor also calls,
            // does not throw.
            thread_.join();
        } catch (const std::exception&) {
        }
    }
}

void TCPTunnelServer::run_thread() {
    // Every wait of this thread on the server ends when a stop is asked for.
    const Orvanta::RPC::WaitInterruptScope interruptible(&StopRequested, &stopping_);
    try {
        do_accept();
        loop_->run();
    } catch (const std::exception& e) {
        ORVANTA_LOG(WARNING) << "TCP Tunnel: failed to start TCP Tunneling server. Reason: " << e.what();
        // Reached when a handler's exception escapes run(), such as a failed Receive send in
        // writeLocal; the loop does not resume, and ended_ lets TCPTunnel release the forwarder.
        fail();
    } catch (const Orvanta::RPC::WaitInterrupted&) {
        // Stopping.
    } catch (...) {
        ORVANTA_LOG(WARNING) << "TCP Tunnel: failed to start TCP Tunneling server.";
        fail();
    }
}

void TCPTunnelServer::fail() {
    boost::system::error_code ignored;
    acceptor_->close(ignored);
    // Only sessions still alive are abandoned; expired entries are skipped.
    for (const std::weak_ptr<TCPTunnelSession>& entry : sessions_) {
        if (const std::shared_ptr<TCPTunnelSession> session = entry.lock()) session->abandon();
    }
    // Set last, so that once ended() reads true the listener and the sessions have already been
    // closed.
    ended_ = true;
}

void TCPTunnelServer::do_accept() {
    acceptor_->async_accept(*next_, [this](const boost::system::error_code& error) { onAccept(error); });
}

void TCPTunnelServer::onAccept(const boost::system::error_code& error) {
    // Any accept error, including operation_aborted, closes the listener and arms no new accept;
    // existing sessions carry on.
    if (error) {
        if (error != asio::error::operation_aborted) {
            ORVANTA_LOG(WARNING) << "TCP Tunnel: stopped accepting connections. Reason: " << error.message();
        }
        boost::system::error_code ignored;
        acceptor_->close(ignored);
        return;
    }
    // Expired entries are removed at each accept, so sessions_ does not grow with finished
    // connections.
    sessions_.erase(std::remove_if(sessions_.begin(), sessions_.end(),
                                   [](const std::weak_ptr<TCPTunnelSession>& entry) { return entry.expired(); }),
                    sessions_.end());
    // A failed set-up resets the local connection: the half-built session
    // does, or, when Create failed, the socket left in next_.
    try {
        const auto session = std::make_shared<TCPTunnelSession>(port_, *loop_, std::move(*next_));
        session->open(remotePort_, remoteAddress_);
        session->start();
        sessions_.push_back(session);
    } catch (const std::exception& e) {
        ORVANTA_LOG(WARNING) << "TCP Tunnel: failed to create a connection to " << remoteAddress_ << ":"
                             << remotePort_ << ". Reason: " << e.what();
    } catch (const Orvanta::RPC::WaitInterrupted&) {
        // A stop during set-up: no new accept is armed, because the loop is stopping.
        TCPTunnelSession::Reset(*next_);
        return;  // stopping
    } catch (...) {
        ORVANTA_LOG(WARNING) << "TCP Tunnel: failed to create a connection to " << remoteAddress_ << ":"
                             << remotePort_ << ".";
    }
    // After a success next_ holds a moved-from socket and Reset returns at its is_open check;
    // after a failure it resets the connection left there.
    TCPTunnelSession::Reset(*next_);
    // A fresh socket is needed because async_accept takes one that is not yet open.
    next_.emplace(*loop_);
    do_accept();
}

}  // namespace API
