// One framed TCP connection to one server, and the outcome type handed to
// its reply callbacks.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "rpc/Exception.h"
#include "rpc/FrameReader.h"
#include "rpc/Message.h"

namespace Orvanta {
namespace RPC {

// Either a value of T or the exception that stands in for it.
template <class T>
class Expected {
public:
    Expected(const T& value) : hasValue_(true) { new (&value_) T(value); }
    Expected(T&& value) : hasValue_(true) { new (&value_) T(std::move(value)); }

    // Holds a copy of `error`. Throws std::invalid_argument "slicing
    // detected" when the object's dynamic type is not exactly E, since the
    // copy would lose the derived part.
    template <class E>
    static Expected fromException(const E& error) {
        if (typeid(error) != typeid(E)) throw std::invalid_argument("slicing detected");
        return Expected(std::make_exception_ptr(error), 0);
    }
    // REQUIRES: error is not null.
    static Expected fromException(std::exception_ptr error) { return Expected(std::move(error), 0); }

    Expected(const Expected& other) : hasValue_(other.hasValue_) {
        if (hasValue_) new (&value_) T(other.value_);
        else new (&error_) std::exception_ptr(other.error_);
    }
    Expected(Expected&& other) noexcept(std::is_nothrow_move_constructible<T>::value) : hasValue_(other.hasValue_) {
        if (hasValue_) new (&value_) T(std::move(other.value_));
        else new (&error_) std::exception_ptr(std::move(other.error_));
    }
    Expected& operator=(Expected other) {
        destroy();
        hasValue_ = other.hasValue_;
        if (hasValue_) new (&value_) T(std::move(other.value_));
        else new (&error_) std::exception_ptr(std::move(other.error_));
        return *this;
    }
    ~Expected() { destroy(); }

    bool valid() const { return hasValue_; }

    // The value; rethrows the held exception instead.
    T& get() {
        if (!hasValue_) std::rethrow_exception(error_);
        return value_;
    }
    const T& get() const {
        if (!hasValue_) std::rethrow_exception(error_);
        return value_;
    }

    // The held exception; null when a value is held.
    std::exception_ptr error() const { return hasValue_ ? std::exception_ptr() : error_; }
    // Moves the held exception out (null when a value is held); error()
    // and get() then see a null exception.
    std::exception_ptr takeError() { return hasValue_ ? std::exception_ptr() : std::move(error_); }

    // True when an exception is held that a handler for E would catch.
    template <class E>
    bool hasException() const {
        if (hasValue_) return false;
        try {
            std::rethrow_exception(error_);
        } catch (const E&) {
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    Expected(std::exception_ptr error, int) : hasValue_(false) { new (&error_) std::exception_ptr(std::move(error)); }

    void destroy() {
        if (hasValue_) value_.~T();
        else error_.~exception_ptr();
    }

    union {
        T value_;
        std::exception_ptr error_;
    };
    bool hasValue_;
};

namespace MessageProtocol {

// A TCP connection that writes frames from a queue and hands each received
// body to the callback registered under the frame's message id. It moves
// byte strings only.
//
// Threads: Create()/connect() run on the creating thread while no other
// thread runs the io_context; the thread that drives the loop meanwhile
// is that one. From then on every member function except isOpen(), host()
// and port() must run on the thread that runs the io_context (the I/O
// thread); other threads post to it. Callbacks run there, one at a time.
//
// Lifetime: always held by shared_ptr; each pending asynchronous operation
// holds one more reference. The io_context must outlive the object.
//
// Once failed or closed the connection stays closed: every waiting one-shot
// callback is told ConnectionError once, persistent callbacks are not told.
class MessageClient : public std::enable_shared_from_this<MessageClient> {
public:
    // The transport's errors, outside the Exception family: they carry the
    // connection's host and port, and what() is the class's short name.
    class ConnectionError : public virtual std::exception {
    public:
        ConnectionError(std::string host, int port) : host_(std::move(host)), port_(port) {}
        const char* what() const noexcept override { return "ConnectionError"; }
        const std::string& host() const { return host_; }
        int port() const { return port_; }

    private:
        std::string host_;
        int port_;
    };

    class ConnectionTimeout : public ConnectionError {
    public:
        using ConnectionError::ConnectionError;
        const char* what() const noexcept override { return "ConnectionTimeout"; }
    };

    using Callback = std::function<void(Expected<std::string>)>;
    // Hands a request's callback the connection error of host:port; what
    // the callback throws is logged, not passed on.
    static void FailCallback(const Callback& callback, const std::string& host, int port);

    // Looks a host name up: the resolved endpoints, or an exception.
    using Lookup = std::function<boost::asio::ip::tcp::resolver::results_type(const std::string& host,
                                                                              const std::string& service)>;
    // The system's resolver (addresses of configured families only).
    static boost::asio::ip::tcp::resolver::results_type SystemLookup(const std::string& host,
                                                                     const std::string& service);
    // Resolves host:port by the time `deadline` passes. A numeric address
    // needs no lookup; a name is looked up on a helper thread while the
    // caller waits (running an active WaitInterruptScope's check), so a
    // resolver that hangs ends as ConnectionTimeout at the deadline: the
    // lookup then goes on alone and its result is dropped. A failed lookup
    // rethrows the lookup's exception.
    static boost::asio::ip::tcp::resolver::results_type ResolveBefore(
        const std::string& host, unsigned short port, std::chrono::steady_clock::time_point deadline,
        const Lookup& lookup = &SystemLookup);

    // Resolves and connects within `timeoutSeconds` (a resolution that takes
    // longer ends as a time-out), blocking the calling thread, which
    // drives `io` meanwhile. Throws ConnectionTimeout when no endpoint
    // connects (refused, unreachable, timed out) and ConnectionError for any
    // other failure (for example a host name that does not resolve). Inside
    // a WaitInterruptScope (rpc/WaitScope.h) the wait runs the scope's check
    // and ends with WaitInterrupted when it asks to stop.
    static std::shared_ptr<MessageClient> Create(boost::asio::io_context& io, const std::string& host,
                                                 unsigned short port, int timeoutSeconds);
    // The same with a time-out of any length; one not above zero fails at once.
    static std::shared_ptr<MessageClient> Create(boost::asio::io_context& io, const std::string& host,
                                                 unsigned short port, boost::posix_time::time_duration timeout);

    // Connects as Create() does (same errors, log lines and bounds) and
    // hands the connected socket's descriptor to the caller, with
    // TCP_NODELAY set; nothing else keeps it.
    static int ConnectDescriptor(const std::string& host, unsigned short port,
                                 boost::posix_time::time_duration timeout);

    MessageClient(const MessageClient&) = delete;
    MessageClient& operator=(const MessageClient&) = delete;
    ~MessageClient();

    // See Create(). On success the first read is pending.
    void connect(const std::string& host, int port, boost::posix_time::time_duration timeout);

    // Frames `body` under a fresh message id, registers `callback` under it
    // and queues the frame. Returns the id. Throws ConnectionError when the
    // socket is closed and std::runtime_error when the body is too long for
    // a frame; nothing is registered then. I/O thread only.
    unsigned int send(const std::string& body, const Callback& callback, bool persistent);

    // Ends delivery to a persistent callback; unknown ids are ignored.
    // I/O thread only.
    void removePersistentCallback(unsigned int id);

    // Shuts the socket down and closes it; errors are logged, never thrown.
    // Waiting one-shot callbacks are failed when the pending read reports.
    // I/O thread only.
    void close();

    // close(), failing every waiting one-shot callback at once (ascending
    // ids) instead of leaving that to the aborted read. I/O thread only.
    void shutdown() { handle_error(); }
    // The same once every queued frame is written and every one-shot request
    // has its reply, or when the peer closes first (at once when the
    // connection has failed), then calls `closed`. Requests sent just
    // before, fire-and-forget ones included, reach the server and are
    // answered before the socket closes. I/O thread only.
    void shutdownWhenAnswered(std::function<void()> closed);

    // Called once on the I/O thread when the connection fails or closes,
    // right after the socket is closed and before waiting callbacks are
    // told. Set before the loop runs on another thread.
    void setEndedHandler(std::function<void()> ended) { onEnded_ = std::move(ended); }

    // False once the connection has failed or was closed. Any thread.
    bool isOpen() const { return open_.load(std::memory_order_acquire); }

    // Fixed after connect(); any thread.
    const std::string& host() const { return host_; }
    int port() const { return port_; }

private:
    struct PrivateTag {};

public:
    MessageClient(PrivateTag, boost::asio::io_context& io);

private:
    using CallbackTable = std::map<uint32_t, Callback>;

    void do_write(Message frame);
    void start_write();
    void handle_write(const boost::system::error_code& ec);
    void start_read();
    void closeIfAnswered();
    void handle_read(const boost::system::error_code& ec, std::size_t n);
    void dispatch_body();
    void handle_error();
    void handle_connect_timeout(const boost::system::error_code& ec);

    boost::asio::io_context& io_;
    std::string host_;  // written by connect() only, before the I/O thread starts
    int port_ = 0;

    // I/O thread only (the connecting thread during connect()):
    FrameReader reader_;
    Message receive_;
    std::deque<Message> writeQueue_;  // the first writing_ frames are being written
    std::size_t writing_ = 0;
    bool closeWhenAnswered_ = false;
    std::function<void()> onClosed_;  // called by handle_error; set by shutdownWhenAnswered
    std::function<void()> onEnded_;   // called by handle_error once
    static constexpr std::size_t kMaxGather = 64;
    CallbackTable oneShot_;
    CallbackTable persistent_;
    boost::asio::ip::tcp::socket socket_;
    boost::asio::deadline_timer connectTimer_;
    bool connecting_ = false;  // a late timer expiry must not close a connected socket

    std::atomic<bool> open_{false};  // any thread reads; the I/O thread writes
};

}  // namespace MessageProtocol
}  // namespace RPC
}  // namespace Orvanta
