/*
 * Keeps one TCP connection to a message server and matches replies to requests by frame id. Create
 * resolves the host on a helper thread and connects, both within one time-out, then starts a read
 * loop. From then on, the work runs in handlers on the client's io_context. Outgoing frames queue
 * in writeQueue_ and leave in gathered writes, with one write in flight at a time. Each reply goes
 * to the one-shot callback registered under its id, which is then dropped, or to a persistent
 * callback that stays until it is removed. handle_error is the single teardown path: it closes the
 * socket and fails every waiting one-shot callback.
 */
#include "rpc/Connection.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "rpc/Demangle.h"
#include "rpc/Logger.h"
#include "rpc/WaitScope.h"

namespace Orvanta {
namespace RPC {
namespace MessageProtocol {

using boost::asio::ip::tcp;

// Only Create builds an instance, and it does so inside a shared_ptr because connect() calls
// shared_from_this().
MessageClient::MessageClient(PrivateTag, boost::asio::io_context& io)
    : io_(io), socket_(io), connectTimer_(io) {}

MessageClient::~MessageClient() = default;

std::shared_ptr<MessageClient> MessageClient::Create(boost::asio::io_context& io, const std::string& host,
                                                     unsigned short port, int timeoutSeconds) {
    return Create(io, host, port, boost::posix_time::seconds(timeoutSeconds));
}

std::shared_ptr<MessageClient> MessageClient::Create(boost::asio::io_context& io, const std::string& host,
                                                     unsigned short port, boost::posix_time::time_duration timeout) {
    // Time-outs and interruptions pass through unchanged. Any other failure, such as a lookup's
    // boost::system::system_error, is rethrown as ConnectionError for this host and port.
    try {
        auto client = std::make_shared<MessageClient>(PrivateTag{}, io);
        client->connect(host, port, timeout);
        return client;
    } catch (const ConnectionError&) {
        throw;
    } catch (const WaitInterrupted&) {
        throw;
    } catch (...) {
        throw ConnectionError(host, port);
    }
}

// Connects on a private io_context and hands the connected socket's descriptor to the caller, who
// owns it from then on. open_ is cleared before the release, and the io_context and its pending
// handlers go away on return.
int MessageClient::ConnectDescriptor(const std::string& host, unsigned short port,
                                     boost::posix_time::time_duration timeout) {
    boost::asio::io_context io;
    std::shared_ptr<MessageClient> client = Create(io, host, port, timeout);
    client->open_.store(false, std::memory_order_release);
    // Cancels the pending read, whose handler is dropped with the loop.
    boost::system::error_code ec;
    const int fd = client->socket_.release(ec);
    if (ec) throw ConnectionError(host, port);
    return fd;
}

namespace {

// now + timeout on the steady clock; negative time-outs are now, and the
// longest is capped at a year.
std::chrono::steady_clock::time_point SteadyDeadline(boost::posix_time::time_duration timeout) {
    constexpr long long kYearUs = 365LL * 24 * 3600 * 1000000;
    // Example: a time-out of -5 s clamps to 0 and gives now; a special value such as positive
    // infinity gives now plus a year.
    const long long us = timeout.is_special() ? kYearUs : std::clamp<long long>(timeout.total_microseconds(), 0, kYearUs);
    return std::chrono::steady_clock::now() + std::chrono::microseconds(us);
}

// What a lookup thread hands to the caller that waits for it.
struct PendingLookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    tcp::resolver::results_type endpoints;
    std::exception_ptr error;
};

}  // namespace

// Performs a blocking lookup on a private io_context; address_configured keeps only the address
// families the host has configured.
tcp::resolver::results_type MessageClient::SystemLookup(const std::string& host, const std::string& service) {
    boost::asio::io_context io;
    tcp::resolver resolver(io);
    return resolver.resolve(host, service, tcp::resolver::address_configured);
}

tcp::resolver::results_type MessageClient::ResolveBefore(const std::string& host, unsigned short port,
                                                         std::chrono::steady_clock::time_point deadline,
                                                         const Lookup& lookup) {
    const std::string service = std::to_string(port);
    boost::system::error_code notNumeric;
    const boost::asio::ip::address address = boost::asio::ip::make_address(host, notNumeric);
    // A numeric address needs no lookup and yields a single endpoint at once.
    if (!notNumeric) return tcp::resolver::results_type::create(tcp::endpoint(address, port), host, service);

    // The state is shared with the detached thread, which may finish after this call has timed out
    // and returned. For the same reason, the thread holds its own copies of host, service and
    // lookup.
    auto pending = std::make_shared<PendingLookup>();
    std::thread([pending, lookup, host, service] {
        tcp::resolver::results_type endpoints;
        std::exception_ptr error;
        try {
            endpoints = lookup(host, service);
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(pending->mutex);
        pending->endpoints = std::move(endpoints);
        pending->error = error;
        pending->finished = true;
        pending->done.notify_all();
    }).detach();

    const bool interruptible = WaitInterruptScope::Active();
    std::unique_lock<std::mutex> lock(pending->mutex);
    while (!pending->finished) {
        const auto now = std::chrono::steady_clock::now();
        // On time-out the lookup thread is left running, and its result is discarded when it
        // finishes.
        if (now >= deadline) throw ConnectionTimeout(host, port);
        auto until = deadline;
        if (interruptible) {
            // In an interrupt scope the wait is cut into slices of kWaitSlice. The lock is
            // released while polling so the lookup thread can post its result in the meantime.
            until = std::min(until, now + kWaitSlice);
            lock.unlock();
            WaitInterruptScope::Poll();
            lock.lock();
        }
        pending->done.wait_until(lock, until, [&] { return pending->finished; });
    }
    // An exception thrown by the lookup reaches the caller unchanged.
    if (pending->error) std::rethrow_exception(pending->error);
    return pending->endpoints;
}

void MessageClient::connect(const std::string& host, int port, boost::posix_time::time_duration timeout) {
    host_ = host;
    port_ = port;

    // The time-out covers the host name's resolution too.
    const boost::posix_time::ptime deadline = boost::asio::deadline_timer::traits_type::now() + timeout;
    // A failed lookup throws boost::system::system_error; Create() reports it.
    const tcp::resolver::results_type endpoints =
        ResolveBefore(host, static_cast<unsigned short>(port), SteadyDeadline(timeout));

    // The timer closes the socket if it fires while connecting_ is set, which makes async_connect
    // finish with an error.
    auto self = shared_from_this();
    connecting_ = true;
    connectTimer_.expires_at(deadline);
    connectTimer_.async_wait([self](const boost::system::error_code& ec) { self->handle_connect_timeout(ec); });

    // would_block marks the attempt as unfinished; the connect handler overwrites it with the
    // outcome, including success.
    auto result = std::make_shared<boost::system::error_code>(boost::asio::error::would_block);
    boost::asio::async_connect(socket_, endpoints,
                               [self, result](const boost::system::error_code& ec, const tcp::endpoint&) {
                                   *result = ec;
                               });
    const bool interruptible = WaitInterruptScope::Active();
    try {
        // Runs the io_context here until the connect handler has run. In an interrupt scope it
        // runs at most one slice at a time and polls for interruption between slices.
        while (*result == boost::asio::error::would_block) {
            if (!interruptible) {
                if (io_.run_one() == 0) break;  // stopped from outside; treat as failure
                continue;
            }
            WaitInterruptScope::Poll();
            io_.run_one_for(std::chrono::milliseconds(kWaitSlice));
            if (io_.stopped()) break;
        }
    } catch (const WaitInterrupted&) {
        // Abort the attempt and let its handlers finish before leaving.
        boost::system::error_code ignored;
        connectTimer_.cancel(ignored);
        socket_.close(ignored);
        // Runs handlers until the connect handler has recorded its outcome, then polls once more
        // so the cancelled timer's handler completes too.
        while (*result == boost::asio::error::would_block && io_.run_one() != 0) {
        }
        io_.poll();
        connecting_ = false;
        throw;
    }
    connecting_ = false;

    // Any failure is reported as ConnectionTimeout, whether the connection was refused or closed
    // by the timer.
    if (*result || !socket_.is_open()) {
        boost::system::error_code ignored;
        connectTimer_.cancel(ignored);
        socket_.close(ignored);
        throw ConnectionTimeout(host_, port_);
    }

    ORVANTA_LOG(TRACE) << "Timer: Connection succeeded. Canceling the timer.";
    boost::system::error_code ignored;
    connectTimer_.cancel(ignored);
    // Requests are whole frames; waiting to coalesce them only adds latency.
    socket_.set_option(tcp::no_delay(true), ignored);
    open_.store(true, std::memory_order_release);
    start_read();
}

void MessageClient::handle_connect_timeout(const boost::system::error_code& ec) {
    // operation_aborted is the cancellation that connect() performs after success or failure.
    if (ec == boost::asio::error::operation_aborted) return;
    if (ec) {
        ORVANTA_LOG(ERROR) << "Unexpected error_code in connection timeout handler: " << ec.message();
        return;
    }
    if (!connecting_) return;  // expired just as the connect succeeded
    ORVANTA_LOG(INFO) << "Connection timeout detected. Closing the socket!";
    boost::system::error_code ignored;
    socket_.close(ignored);
}

// The callback is registered under the frame's id before the write starts, so a reply is never
// read before its entry exists; a reused id replaces the earlier entry. The returned id is what
// removePersistentCallback takes.
unsigned int MessageClient::send(const std::string& body, const Callback& callback, bool persistent) {
    if (!isOpen() || !socket_.is_open()) {
        ORVANTA_LOG(ERROR) << "RPC::MessageProtocol::MessageClient: send failed because socket is not open.";
        throw ConnectionError(host_, port_);
    }
    Message frame{std::string(body)};
    const uint32_t id = frame.id();
    (persistent ? persistent_ : oneShot_)[id] = callback;
    do_write(std::move(frame));
    return id;
}

void MessageClient::removePersistentCallback(unsigned int id) { persistent_.erase(id); }

void MessageClient::do_write(Message frame) {
    writeQueue_.push_back(std::move(frame));
    // writing_ is nonzero while a gathered write is in flight; frames queued in the meantime go
    // out with the next one.
    if (writing_ == 0) start_write();
}

// Writes every queued frame (up to kMaxGather) in one gathered write.
void MessageClient::start_write() {
    writing_ = std::min(writeQueue_.size(), kMaxGather);
    std::vector<boost::asio::const_buffer> buffers;
    buffers.reserve(writing_);
    // The buffers point into the queued frames, which stay queued until handle_write erases them.
    for (std::size_t i = 0; i < writing_; ++i) buffers.push_back(boost::asio::buffer(writeQueue_[i].data()));
    auto self = shared_from_this();
    boost::asio::async_write(socket_, buffers,
                             [self](const boost::system::error_code& ec, std::size_t) { self->handle_write(ec); });
}

void MessageClient::handle_write(const boost::system::error_code& ec) {
    if (ec) {
        handle_error();
        return;
    }
    // The first writing_ frames are the ones just written; any frames queued during the write
    // follow them.
    writeQueue_.erase(writeQueue_.begin(), writeQueue_.begin() + static_cast<std::ptrdiff_t>(writing_));
    writing_ = 0;
    if (!writeQueue_.empty()) {
        start_write();
    } else {
        closeIfAnswered();
    }
}

void MessageClient::shutdownWhenAnswered(std::function<void()> closed) {
    onClosed_ = std::move(closed);
    // If the connection is already closed, teardown happens at once, which runs closed right away.
    if (!isOpen() || !socket_.is_open()) {
        handle_error();
        return;
    }
    closeWhenAnswered_ = true;
    closeIfAnswered();
}

// Closes once nothing is left to write and no one-shot request waits for
// its reply. The read loop goes on meanwhile: closing with replies still
// coming would reset the connection, and the peer could lose the last
// requests.
void MessageClient::closeIfAnswered() {
    if (closeWhenAnswered_ && writing_ == 0 && writeQueue_.empty() && oneShot_.empty()) handle_error();
}

void MessageClient::start_read() {
    auto self = shared_from_this();
    socket_.async_read_some(reader_.prepare(), [self](const boost::system::error_code& ec, std::size_t n) {
        self->handle_read(ec, n);
    });
}

void MessageClient::handle_read(const boost::system::error_code& ec, std::size_t n) {
    if (ec) {
        handle_error();
        return;
    }
    // One read may hold several frames or only part of one, so the loop takes every complete frame
    // before reading again.
    reader_.commit(n);
    for (;;) {
        switch (reader_.next(receive_)) {
            case FrameReader::Status::NeedMore:
                start_read();
                return;
            case FrameReader::Status::BadHeader:
                handle_error();
                return;
            case FrameReader::Status::Frame:
                break;
        }
        try {
            receive_.inflate_body();
        } catch (const std::exception& e) {
            ORVANTA_LOG(CRITICAL) << "RPC Error: Message decompression failed. Reason: " << e.what();
            handle_error();
            return;
        }
        dispatch_body();
        receive_.release();  // a reply nobody took is not kept
        closeIfAnswered();
        // A callback, or closeIfAnswered, may have closed the connection; returning without
        // calling start_read ends the read loop.
        if (!socket_.is_open()) return;
    }
}

void MessageClient::dispatch_body() {
    const uint32_t id = receive_.id();
    try {
        auto it = oneShot_.find(id);
        if (it != oneShot_.end()) {
            // The entry is erased before the call, so the callback runs at most once even if it
            // sends again or triggers handle_error.
            Callback callback = std::move(it->second);
            oneShot_.erase(it);
            callback(Expected<std::string>(receive_.take_body()));
            return;
        }
        it = persistent_.find(id);
        if (it != persistent_.end()) {
            Callback callback = it->second;  // the callback may remove its own entry
            callback(Expected<std::string>(receive_.take_body()));
            return;
        }
        ORVANTA_LOG(ERROR) << "Client received response with unknown message id: " << id;
    } catch (const std::exception& e) {
        ORVANTA_LOG(ERROR) << "Caught exception from the client callback: " << e.what();
    } catch (...) {
        ORVANTA_LOG(ERROR) << "Caught exception from the client callback: unknown exception";
    }
}

void MessageClient::handle_error() {
    CallbackTable waiting;
    // One-shot callbacks are moved out before anything else, so a callback that runs during
    // teardown finds an empty table. Persistent callbacks stay registered and are not called.
    waiting.swap(oneShot_);
    close();
    // A refused or half-read reply may hold up to a frame's worth of memory.
    reader_.release();
    receive_.release();
    closeWhenAnswered_ = false;
    // onEnded_ is moved out and cleared before the call, so it runs at most once even if
    // handle_error is entered again.
    if (onEnded_) {
        std::function<void()> ended = std::move(onEnded_);
        onEnded_ = nullptr;
        try {
            ended();
        } catch (...) {
            ORVANTA_LOG(ERROR) << "MessageClient::handle_error: caught exception from the end handler";
        }
    }
    // closed runs from a destructor, so it is called only after every waiting callback has been
    // failed.
    struct NotifyClosed {
        std::function<void()> closed;
        ~NotifyClosed() {
            if (closed) closed();
        }
    } notify{std::move(onClosed_)};
    onClosed_ = nullptr;
    for (auto& entry : waiting) {
        // Released right after its call, not with the whole table.
        const Callback callback = std::move(entry.second);
        FailCallback(callback, host_, port_);
    }
}

void MessageClient::FailCallback(const Callback& callback, const std::string& host, int port) {
    try {
        // Each waiting caller receives a ConnectionError for this host and port instead of a
        // reply.
        callback(Expected<std::string>::fromException(ConnectionError(host, port)));
    } catch (const std::exception& e) {
        ORVANTA_LOG(ERROR) << "MessageClient::handle_error: caught exception from the client callback. Reason: "
                           << e.what();
    } catch (...) {
        ORVANTA_LOG(ERROR)
            << "MessageClient::handle_error: caught exception from the client callback. Reason: unknown exception.";
    }
}

void MessageClient::close() {
    // Shutdown and close errors are only logged, so teardown always goes on to release buffers and
    // notify callbacks.
    open_.store(false, std::memory_order_release);
    if (!socket_.is_open()) return;
    try {
        socket_.shutdown(tcp::socket::shutdown_both);
    } catch (const std::exception& e) {
        ORVANTA_LOG(ERROR) << "MessageClient::close: socket::shutdown: caught " << Demangle(typeid(e).name()) << ": "
                           << e.what();
    } catch (...) {
        ORVANTA_LOG(ERROR) << "MessageClient::close: socket::shutdown: caught unknown exception";
    }
    if (!socket_.is_open()) {
        ORVANTA_LOG(WARNING) << "MessageClient::close: Socket is no longer open after shutdown.";
        return;
    }
    try {
        socket_.close();
    } catch (const std::exception& e) {
        ORVANTA_LOG(ERROR) << "MessageClient::close: socket::close: caught " << Demangle(typeid(e).name()) << ": "
                           << e.what();
    } catch (...) {
        ORVANTA_LOG(ERROR) << "MessageClient::close: socket::close: caught unknown exception";
    }
}

}  // namespace MessageProtocol
}  // namespace RPC
}  // namespace Orvanta
