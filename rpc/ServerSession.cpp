/*
 * Serves framed messages over TCP. MessageServer opens the acceptor and accepts connections one at
 * a time, making a MessageSession for each. Each session reads frames, inflates them and passes
 * each body to the MessageHandler together with a ReplySender bound to its message id. Replies are
 * queued and sent in gathered writes. The server owns the shared SessionSet and each session holds
 * it only weakly, so a session lives while the set or a pending operation holds it; leave()
 * notifies the handler and then removes the session from the set.
 */
#include "rpc/ServerSession.h"

#include <algorithm>

#include <boost/asio/error.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>
#include <atomic>
#include <chrono>
#include <exception>

#include "rpc/Logger.h"

namespace Orvanta {
namespace RPC {
namespace MessageProtocol {

namespace asio = boost::asio;
using boost::system::error_code;
using asio::ip::tcp;

namespace {

// Pause before accepting again after a failed accept (descriptor exhaustion
// and the like), so the failure does not spin the loop.
constexpr std::chrono::milliseconds kAcceptRetryDelay(100);

// End of stream and cancellation are the normal ways a connection or a shut-down operation ends,
// so log_error keeps silent for them.
bool IsQuiet(const error_code& ec) { return ec == asio::error::operation_aborted || ec == asio::error::eof; }

}  // namespace

// ---- AbstractMessageSession ---------------------------------------------------

AbstractMessageSession::AbstractMessageSession(asio::io_context& io, MessageHandler& handler)
    : io_(io), socket_(io), handler_(handler), number_(getId()) {
    ORVANTA_LOG(INFO) << "Session " << number_ << " created";
}

AbstractMessageSession::~AbstractMessageSession() {
    ORVANTA_LOG(INFO) << "Session " << number_ << " destroyed";
    // The error_code overload keeps close from throwing out of the destructor.
    error_code ignored;
    socket_.close(ignored);
}

// Ids start at 0 and grow by one per session; relaxed order suffices because only uniqueness
// matters.
uint64_t AbstractMessageSession::getId() {
    static std::atomic<uint64_t> fId{0};
    return fId.fetch_add(1, std::memory_order_relaxed);
}

// ---- MessageSession -------------------------------------------------------------

MessageSession::MessageSession(asio::io_context& io, MessageHandler& handler, std::weak_ptr<SessionSet> sessions)
    : AbstractMessageSession(io, handler), sessions_(std::move(sessions)) {
    ORVANTA_LOG(TRACE) << "Creating MessageSession";
}

MessageSession::~MessageSession() { ORVANTA_LOG(TRACE) << "Destroying MessageSession"; }

void MessageSession::start_read() {
    // Capturing a shared pointer keeps the session alive while the read is pending, so the session
    // must already be owned by a shared_ptr, as start_accept ensures.
    socket_.async_read_some(reader_.prepare(), [self = shared_from_this()](const error_code& ec, std::size_t n) {
        self->on_read(ec, n);
    });
}

void MessageSession::on_read(const error_code& ec, std::size_t n) {
    if (ec) {
        log_error("read", ec);
        leave();
        return;
    }
    // One read may hold several frames or part of one, so the loop takes every complete frame and
    // issues a new read only on NeedMore.
    reader_.commit(n);
    for (;;) {
        switch (reader_.next(readBuffer_)) {
            case FrameReader::Status::NeedMore:
                start_read();
                return;
            case FrameReader::Status::BadHeader:
                // A malformed header cannot be resynchronised, so the connection leaves without
                // reading further.
                leave();
                return;
            case FrameReader::Status::Frame:
                break;
        }
        // False means leave() already ran; no read is issued, so the session is released once the
        // last holder lets go.
        if (!handle_frame()) return;
        // A handler that closed the connection ends it; the read reports it.
        if (!socket_.is_open()) {
            start_read();
            return;
        }
    }
}

// Inflates and hands on one request; false when the session has left.
bool MessageSession::handle_frame() {
    try {
        readBuffer_.inflate_body();
    } catch (const std::exception& e) {
        ORVANTA_LOG(CRITICAL) << "RPC Error: Message decompression failed. Reason: " << e.what();
        leave();
        return false;
    }
    const uint32_t id = readBuffer_.id();
    const std::string body = readBuffer_.take_body();
    // A weak pointer lets a handler answer later without keeping a left session alive; such a
    // reply is dropped.
    std::weak_ptr<MessageSession> weak = weak_from_this();
    ReplySender reply = [weak, id](std::string replyBody) {
        if (auto self = weak.lock()) self->queue_reply(std::move(replyBody), id);
    };
    requestId_ = id;
    try {
        handler_.handleRequest(*this, body, reply);
    } catch (const std::exception& e) {
        // The handler answers its own failures; this is a last resort.
        ORVANTA_LOG(ERROR) << "Session " << number_ << ": request failed: " << e.what();
        leave();
        return false;
    } catch (...) {
        ORVANTA_LOG(ERROR) << "Session " << number_ << ": request failed with an unknown exception";
        leave();
        return false;
    }
    return true;
}

void MessageSession::queue_reply(std::string body, uint32_t id) {
    Message frame(std::move(body), id);
    writeQueue_.push_back(std::move(frame.data()));
    // A nonzero writing_ means a write is in flight; on_written picks up the new reply, so at most
    // one async_write runs on the socket at a time.
    if (writing_ == 0) write_next();
}

// Writes every queued reply (up to kMaxGather) in one gathered write.
void MessageSession::write_next() {
    // For example, with five replies queued and a limit of three, writing_ is 3 and the other two
    // go in the next round.
    writing_ = std::min(writeQueue_.size(), kMaxGather);
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(writing_);
    for (std::size_t i = 0; i < writing_; ++i) buffers.push_back(asio::buffer(writeQueue_[i]));
    asio::async_write(socket_, buffers, [self = shared_from_this()](const error_code& ec, std::size_t bytes) {
        self->on_written(ec, bytes);
    });
}

void MessageSession::on_written(const error_code& ec, std::size_t) {
    if (ec) {
        log_error("write", ec);
        leave();
        return;
    }
    // Only the entries just written are removed; replies queued meanwhile stay for the next write.
    writeQueue_.erase(writeQueue_.begin(), writeQueue_.begin() + static_cast<std::ptrdiff_t>(writing_));
    writing_ = 0;
    if (!writeQueue_.empty()) write_next();
}

void MessageSession::leave() {
    // The local reference keeps the session alive through erase, which may drop its last owner;
    // the handler is told before that happens.
    std::shared_ptr<MessageSession> self = shared_from_this();
    handler_.notifySessionClosed(*this);
    // The lock fails once the server's set is gone, and then nothing is left to erase.
    if (std::shared_ptr<SessionSet> sessions = sessions_.lock()) sessions->erase(self);
}

void MessageSession::log_error(const char* what, const error_code& ec) const {
    if (IsQuiet(ec)) return;
    ORVANTA_LOG(INFO) << "Session " << number_ << ": " << what << " failed: " << ec.message();
}

// ---- MessageServer ----------------------------------------------------------------

MessageServer::MessageServer(asio::io_context& io, const tcp::endpoint& endpoint,
                             AbstractMessageSession::MessageHandler& handler)
    : io_(io),
      acceptor_(io),
      sessions_(std::make_shared<SessionSet>()),
      handler_(handler),
      retryTimer_(io) {
    error_code ec;
    acceptor_.open(endpoint.protocol(), ec);
    if (ec) throw boost::system::system_error(ec, "open");
    acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
    if (ec) throw boost::system::system_error(ec, "set_option");
    acceptor_.bind(endpoint, ec);
    if (ec) throw boost::system::system_error(ec, "bind");
    acceptor_.listen(128, ec);
    if (ec) throw boost::system::system_error(ec, "listen");
    // The port is read back from the bound endpoint, which gives the system's choice when the
    // endpoint asks for port 0.
    port_ = acceptor_.local_endpoint(ec).port();
}

MessageServer::~MessageServer() { close(); }

void MessageServer::close() {
    error_code ignored;
    // Closing the acceptor ends the pending accept with operation_aborted, and clearing the set
    // drops the server's references; sessions with pending operations live until those complete.
    acceptor_.close(ignored);
    retryTimer_.cancel();
    sessions_->clear();
}

void MessageServer::start_accept() {
    ORVANTA_LOG(TRACE) << "MessageServer::start_accept";
    auto session = std::make_shared<MessageSession>(io_, handler_, sessions_);
    // The captured pointer keeps the MessageServer alive while the accept is pending, so it must
    // itself be owned by a shared_ptr.
    acceptor_.async_accept(session->socket(), [self = shared_from_this(), session](const error_code& ec) {
        self->on_accept(session, ec);
    });
}

void MessageServer::on_accept(const std::shared_ptr<MessageSession>& session, const error_code& ec) {
    if (ec) {
        // An aborted accept or a closed acceptor means shutdown, so no new accept starts.
        if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
        ORVANTA_LOG(CRITICAL) << "MessageServer::start_accept ERROR: " << ec.message();
        // Any other failure retries after the delay, and only if the acceptor is still open by
        // then.
        retryTimer_.expires_after(kAcceptRetryDelay);
        retryTimer_.async_wait([self = shared_from_this()](const error_code& waitEc) {
            if (!waitEc && self->acceptor_.is_open()) self->start_accept();
        });
        return;
    }
    error_code optionEc;
    session->socket().set_option(asio::socket_base::keep_alive(true), optionEc);
    if (!optionEc) {
        // Replies are whole frames; waiting to coalesce them only adds latency.
        session->socket().set_option(asio::ip::tcp::no_delay(true), optionEc);
    }
    // A rejected session is neither added nor read, so it is destroyed with this handler's
    // reference and its destructor closes the socket.
    if (optionEc) {
        // The connection is dropped; the listener goes on.
        ORVANTA_LOG(ERROR) << "MessageServer: set_option failed: " << optionEc.message();
    } else {
        // The handler learns of the session before any of its requests can arrive.
        handler_.notifySessionCreated(*session);
        sessions_->insert(session);
        session->start_read();
    }
    // Accepting continues whether or not this connection was kept.
    start_accept();
}

}  // namespace MessageProtocol
}  // namespace RPC
}  // namespace Orvanta
