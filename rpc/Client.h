// The library's connection to one server, and the three ways to call a
// command on it.
//
// How one call travels. do_send<Cmd>(args) packs the arguments into a
// value tree (PackValue) and names the command by its type ("Port.Start",
// Command.h); the name is checked against the server's command list and
// LIST[name, arguments] is serialised into a message body, framed (12-byte
// header, zlib when that pays; Message.h) and written to the socket by the
// calling thread itself (Channel.h). The caller then waits for its reply,
// reading the socket itself while no other thread does, in slices when its
// thread set a deadline or an interrupt check (WaitScope.h); replies are
// matched to their requests by message id. The reply is split into result
// code and payload: 100 unpacks the payload as the command's result, 101
// rethrows the remote error and any other code a BadResultCode, both
// through the connection's exception mapper.
// Deferred calls are written by the connection's I/O thread, several in
// one write, unless their caller starts waiting first.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "rpc/Channel.h"
#include "rpc/Command.h"
#include "rpc/Connection.h"
#include "rpc/Exception.h"
#include "rpc/ForbidWait.h"
#include "rpc/RecursiveAttribute.h"
#include "rpc/Serialize.h"
#include "rpc/WaitScope.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace RPC {

class Client;

// A pending reply of a deferred call. Owned by the caller; movable, not
// copyable. The decoder refers to the client that sent the request, so the
// Future must be collected or destroyed before that client. Destroying a
// pending Future abandons the request: its reply is discarded on arrival.
template <class T>
class Future {
public:
    // Given the raw reply, which it may take over.
    using Decoder = std::function<T(std::string)>;
    using Pending = MessageProtocol::Channel::Pending;

    Future() = default;
    Future(std::shared_ptr<Pending> pending, Decoder decoder, const Client& client)
        : pending_(std::move(pending)), decoder_(std::move(decoder)), client_(&client) {}
    Future(Future&&) = default;
    Future& operator=(Future&&) = default;
    Future(const Future&) = delete;
    Future& operator=(const Future&) = delete;

    // True while the reply has not been collected.
    bool valid() const { return pending_ != nullptr; }
    // True when get() would not block. Never blocks.
    bool ready() const;
    // Waits at most `d` (in place of a WaitScope.h deadline; the thread's
    // interrupt check applies: WaitInterrupted passes through and the
    // Future stays pending); reads the connection meanwhile when no other
    // thread does.
    template <class Rep, class Period>
    std::future_status wait_for(const std::chrono::duration<Rep, Period>& d) const;

    // Waits for the reply as Client::do_send does and decodes it; a
    // transport or send-time error stored for the request is thrown
    // unchanged. Allowed once: a collected, moved-from or default Future
    // throws std::future_error (no_state). An interrupted wait leaves the
    // Future pending. Must not run on the client's I/O thread.
    T get();

private:
    void checkState() const {
        if (!pending_) throw std::future_error(std::future_errc::no_state);
    }

    std::shared_ptr<Pending> pending_;
    Decoder decoder_;
    const Client* client_ = nullptr;
};

namespace Detail {

// The client's own command-list request, "RPC.Server.GetCommands".
struct GetCommands {
    using argument_type = std::tuple<>;
    using result_type = std::vector<std::string>;
};
inline const char* GetTypeName(Identity<GetCommands>) { return "RPC.Server.GetCommands"; }

// Timing of one request: one INFO line "RPC: <name> <microseconds> us" at
// report() or, when never reported, at destruction. Shared by the sender
// and the reply callback; used by one thread at a time.
class Benchmark {
public:
    explicit Benchmark(std::string name) : name_(std::move(name)), start_(std::chrono::system_clock::now()) {}
    Benchmark(const Benchmark&) = delete;
    Benchmark& operator=(const Benchmark&) = delete;
    ~Benchmark();

    void report() const;
    bool reported() const { return reported_; }

private:
    std::string name_;
    std::chrono::system_clock::time_point start_;
    mutable bool reported_ = false;
};

}  // namespace Detail
}  // namespace RPC

namespace Communication {
template <>
struct CommandName<RPC::Detail::GetCommands> {
    static std::string make() { return RPC::Detail::GetTypeName(RPC::Identity<RPC::Detail::GetCommands>()); }
};
}  // namespace Communication

namespace RPC {

// A reply body split into result code and payload: LIST[INT32 code,
// payload]. A code other than 100 and 101 may come without a payload (an
// empty one then); std::out_of_range for fewer children otherwise; the read
// errors of the value tree for other shapes; std::runtime_error for bytes
// that do not parse.
std::pair<ResultCode, RecursiveAttribute> SplitReply(const std::string& raw);

// The text of a reply LIST[INT32[100], STRING[text]] in its usual encoding,
// taken out of `raw` in place: the bytes before the text are dropped and
// `raw` holds the text, without a second copy of it. False, leaving `raw`
// unchanged, for any other reply or encoding (the generic reading then
// decides). Where it takes a text, the generic reading gives the same.
bool TakeTextReply(std::string& raw);

// One connection to one server, with its own I/O thread.
//
// Construction connects (blocking the caller up to the connect time-out)
// and fetches the server's command list (blocking until it arrives). Every
// wait of a client follows the caller's WaitScope.h bounds. After
// that any thread may call the const members and the mapper functions at
// once; callers write and read the socket themselves, one writer and one
// reader at a time (Channel.h).
//
// do_send and Future::get block until the reply and must not be called on
// the I/O thread itself (from a persistent callback); sendImpl,
// send_no_return and the persistent-callback functions may be. Callbacks of
// persistent requests run on the I/O thread.
//
// The connection is never re-established: once it fails, every further
// request fails with Client::ConnectionError; isConnected() turns false.
// The I/O thread and the socket are released as soon as the connection
// fails, without waiting for the client's destruction.
//
// The exception mapper is one slot for all threads. It is guarded by a
// mutex; it is copied under the lock and called outside it, so it may be
// replaced while another thread's call is mapping.
class Client {
public:
    // The client's connect and request errors; the message is host, ":"
    // and port.
    class ConnectionError : public Exception {
    public:
        ConnectionError(const std::string& host, int port) {
            setMessage(host + ":" + std::to_string(port));
            addTypeName("ConnectionError");
        }
    };

    class ConnectionTimeout : public ConnectionError {
    public:
        ConnectionTimeout(const std::string& host, int port) : ConnectionError(host, port) {
            addTypeName("ConnectionTimeout");
        }
    };

    // A reply whose result code is neither 100 nor 101. The message is the
    // code as an unsigned 32-bit decimal number.
    class BadResultCode : public Exception {
    public:
        explicit BadResultCode(ResultCode code) {
            setMessage(std::to_string(static_cast<uint32_t>(code)));
            addTypeName("BadResultCode");
        }
    };

    using ExceptionMapper = std::function<void()>;
    using Callback = MessageProtocol::MessageClient::Callback;

    // Connects to host:port within `timeout` seconds (10 when timeout <= 0;
    // less when a WaitDeadlineScope ends sooner) and fetches the command
    // list. Throws ConnectionTimeout when no endpoint connects (refused,
    // unreachable, timed out) or the deadline passes before the list
    // arrives, ConnectionError when the host does not resolve,
    // MessageClient::ConnectionError when the connection fails before the
    // list arrives, the remote Exception of a 101 reply, BadResultCode for
    // another code, the read errors of the value tree for a malformed reply,
    // and WaitInterrupted. On every failure the connection closes at once.
    Client(const std::string& host, unsigned short port, int timeout);
    // Closes the connection once every request sent on it has its reply or
    // the peer closes, waiting at most 4 s for that (an interrupt check
    // that asks to stop ends the wait at once), and ends the I/O thread. Requests still waiting then fail with
    // MessageClient::ConnectionError. May run on the I/O thread itself (from
    // a reply callback); the connection then closes at once and the thread
    // finishes on its own. Never throws.
    ~Client();

    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Sends one request and returns the future of its raw reply body. Does
    // not throw for command or connection problems; the future holds
    // UnknownCommand (mapped, nothing sent) for a name missing from the
    // command list, Client::ConnectionError (mapped) once the connection has
    // ended, MessageClient::ConnectionError (not mapped) when it fails while
    // the request waits, std::runtime_error "Message is too long: <length>"
    // for a body longer than a peer inflates (kMaxInflatedSize), however
    // well it compresses: the peer would close the connection on it.
    std::future<std::string> sendImpl(const std::string& name, const RecursiveAttribute& args) const;

    // Bytes of requests accepted and not yet written to the socket.
    std::size_t queuedBytes() const;

    // Whether the server listed `name` (exact comparison).
    bool hasCommandImpl(const std::string& name) const;
    // Whether the server listed command `Cmd`.
    template <class Cmd>
    bool hasCommand() const {
        return hasCommandImpl(Communication::GetTypeName(Identity<Cmd>()));
    }
    // Throws UnknownCommand (mapped), as a call of it would, when the server
    // did not list `name`; sends nothing.
    void requireCommandImpl(const std::string& name) const;
    template <class Cmd>
    void requireCommand() const {
        requireCommandImpl(Communication::GetTypeName(Identity<Cmd>()));
    }

    // Sends one request whose replies, any number, all go to `callback` on
    // the I/O thread; returns its message id. No command check. Throws
    // Client::ConnectionError when the connection has ended,
    // MessageClient::ConnectionError or a framing error from the send; none
    // mapped. The callback is not told when the connection fails: watch
    // isConnected().
    unsigned int sendImplWithPersistentCallback(const std::string& name, const RecursiveAttribute& args,
                                                Callback callback) const;
    // Ends delivery for `id`; returns at once. Later replies are logged as
    // unknown.
    void removePersistentCallback(unsigned int id) const;

    // False once the connection has failed or the client shuts down. A
    // false result is final; a true one may be stale by the time it is read.
    bool isConnected() const;
    // Throws Client::ConnectionError (mapped) once the connection has ended.
    void requireConnection() const;

    const std::string& host() const;
    int port() const;

    // Installs `mapper` and returns the one it replaces.
    ExceptionMapper setExceptionMapper(ExceptionMapper mapper);
    void setDefaultExceptionMapper();
    // Inside an exception handler only: calls the mapper, then rethrows the
    // exception being handled. Never returns. An empty mapper throws
    // std::bad_function_call.
    [[noreturn]] void rethrow_mapped_exception() const;
    // Rethrows the exception being handled, unchanged.
    [[noreturn]] static void DefaultExceptionMapper();

    // Installs a mapper for a scope and puts the previous one back. Not
    // meant for calls that other threads may overlap: the slot is shared.
    class ScopedExceptionMapper {
    public:
        ScopedExceptionMapper(const Client& client, ExceptionMapper mapper);
        ~ScopedExceptionMapper();
        ScopedExceptionMapper(const ScopedExceptionMapper&) = delete;
        ScopedExceptionMapper& operator=(const ScopedExceptionMapper&) = delete;

    private:
        const Client* client_;
        ExceptionMapper previous_;
    };

    // Blocking call: packs the arguments, sends, waits and decodes the reply
    // as R. The wait has no time-out of its own (see awaitReply). Packing
    // failures, and a body longer than a peer inflates (as sendImpl), throw
    // before anything is sent.
    template <class Cmd, class R = typename Cmd::result_type>
    R do_send(const typename Cmd::argument_type& args) const {
        std::shared_ptr<Pending> pending = call(Communication::GetTypeName(Identity<Cmd>()), PackValue(args), true);
        return decode_reply<Cmd, R>(awaitReply(*pending));
    }

    // Deferred call: sends at once and returns the pending reply. A request
    // the connection cannot take fails here: Client::ConnectionError
    // (mapped) once the connection has ended, std::runtime_error for a body
    // longer than a peer inflates (as sendImpl). An unlisted command is
    // reported when the Future is collected.
    template <class Cmd>
    Future<typename Cmd::result_type> do_send_async(const typename Cmd::argument_type& args) const {
        using R = typename Cmd::result_type;
        std::shared_ptr<Pending> pending = call(Communication::GetTypeName(Identity<Cmd>()), PackValue(args), false);
        return Future<R>(
            std::move(pending), [this](std::string body) { return decode_reply<Cmd, R>(std::move(body)); }, *this);
    }

    // Waits for a raw reply of this client and takes it (an error stored in
    // it is thrown unchanged). Without a WaitScope.h scope it blocks until
    // the reply or the connection's end. At a WaitDeadlineScope's deadline
    // it closes the connection and throws ConnectionTimeout (unmapped);
    // WaitInterrupted passes through, leaving the reply to be dropped (and,
    // inside a WaitDeadlineScope, closing the connection too).
    std::string awaitReply(std::future<std::string>& reply) const;

    using Pending = MessageProtocol::Channel::Pending;
    // The same for a request sent by do_send or do_send_async; the request
    // stays pending when the wait is interrupted or times out.
    std::string awaitReply(Pending& pending) const;
    // awaitReply without taking the reply: returns once it is in.
    void waitReply(Pending& pending) const;
    // Whether the reply of `pending` is in. Never blocks.
    bool replyReady(const Pending& pending) const;
    // Waits at most `d` for the reply, reading the connection meanwhile
    // when no other thread does; true when it is in. The thread's interrupt
    // check applies (WaitInterrupted passes through, the request stays
    // pending), its deadline does not.
    bool waitReplyFor(Pending& pending, std::chrono::steady_clock::duration d) const;

    // Fire-and-forget: sends and never reads the reply. Every failure
    // (packing, unknown command, ended connection) is dropped. Does not
    // touch the exception mapper, so it is safe next to other threads'
    // calls on this client. While Channel::kMaxQueuedBytes wait to be
    // written on the connection it waits for room (not on the I/O thread),
    // within the thread's WaitScope.h bounds; an interrupted wait or one
    // that ends with the connection drops the request, a deadline gives
    // the connection up.
    template <class Cmd, class... Args>
    void send_no_return(Args&&... args) const noexcept {
        try {
            typename Cmd::argument_type arguments(std::forward<Args>(args)...);
            sendUnmapped(Communication::GetTypeName(Identity<Cmd>()), PackValue(std::move(arguments)));
        } catch (...) {
        }
    }

    // send_no_return, except that a request whose body is longer than a
    // peer inflates (rpc/Compression.h, kMaxInflatedSize) throws
    // std::runtime_error "Message is too long: <length>" at the call and
    // sends nothing; a packing failure throws too. Other failures are
    // dropped.
    template <class Cmd, class... Args>
    void send_no_return_checked(Args&&... args) const {
        typename Cmd::argument_type arguments(std::forward<Args>(args)...);
        sendUnmappedChecked(Communication::GetTypeName(Identity<Cmd>()), PackValue(std::move(arguments)));
    }

    // Decodes a raw reply: code 100 unpacks the payload as R (nothing for
    // void), 101 throws the remote error, any other code BadResultCode, both
    // through the mapper (the default mapper passes them on unchanged).
    template <class R>
    R deserialize_maybe_result(const std::string& raw) const {
        RecursiveAttribute payload = checkReply(raw);
        if constexpr (std::is_void<R>::value) {
            (void)payload;
        } else {
            R result{};
            UnpackValue(payload, result);
            return result;
        }
    }

private:
    struct Impl;

    // Payload of a 100 reply; throws for every other reply (see above).
    RecursiveAttribute checkReply(const std::string& raw) const;
    // Sends one request for do_send (`now`: written by this thread at once)
    // or do_send_async. An unlisted command comes back done, holding
    // UnknownCommand (mapped); a request the connection cannot take throws
    // (see do_send_async).
    std::shared_ptr<Pending> call(const char* name, RecursiveAttribute args, bool now) const;
    // sendImpl without the mapper: failures are dropped.
    void sendUnmapped(const std::string& name, const RecursiveAttribute& args) const;
    // The same, but a body too long for a peer throws.
    void sendUnmappedChecked(const std::string& name, const RecursiveAttribute& args) const;
    // Writes a request body without waiting for its reply; failures are dropped.
    void sendUnmappedBody(const std::string& name, std::string body) const;
    ExceptionMapper exchangeMapper(ExceptionMapper mapper) const;

    // A text result is taken out of the reply it came in, so a large one
    // is held once; everything else as below.
    template <class Cmd, class R>
    R decode_reply(std::string&& raw) const {
        if constexpr (std::is_same<R, std::string>::value && !Communication::IsBatch<Cmd>::value) {
            if (TakeTextReply(raw)) return std::move(raw);
        }
        const std::string& whole = raw;
        return decode_reply<Cmd, R>(whole);
    }

    // A batch reply is one child per call, each decoded as the command's
    // result, whatever that result's own list form would be. A RemoteId
    // result without a value throws std::runtime_error "<command>: the reply
    // carries no object id".
    template <class Cmd, class R>
    R decode_reply(const std::string& raw) const {
        if constexpr (Communication::IsBatch<Cmd>::value && std::is_same<R, typename Cmd::result_type>::value) {
            RecursiveAttribute payload = checkReply(raw);
            const std::vector<RecursiveAttribute>& children = payload.checkedElements<RecursiveAttribute>();
            R results;
            results.reserve(children.size());
            for (const RecursiveAttribute& child : children) {
                typename R::value_type element{};
                UnpackValue(child, element);
                results.push_back(std::move(element));
            }
            return results;
        } else if constexpr (std::is_same<R, RemoteId>::value) {
            // Every command answered by an id makes an object: an id that
            // did not unpack (no INT64 or STRING node) leaves nothing to use.
            RemoteId id = deserialize_maybe_result<R>(raw);
            if (!id.hasValue()) {
                throw std::runtime_error(std::string(Communication::GetTypeName(Identity<Cmd>())) +
                                         ": the reply carries no object id");
            }
            return id;
        } else {
            return deserialize_maybe_result<R>(raw);
        }
    }

    std::unique_ptr<Impl> impl_;
};

template <class T>
bool Future<T>::ready() const {
    return pending_ && client_->replyReady(*pending_);
}

template <class T>
template <class Rep, class Period>
std::future_status Future<T>::wait_for(const std::chrono::duration<Rep, Period>& d) const {
    checkState();
    return client_->waitReplyFor(*pending_, std::chrono::duration_cast<std::chrono::steady_clock::duration>(d))
               ? std::future_status::ready
               : std::future_status::timeout;
}

template <class T>
T Future<T>::get() {
    checkState();
#ifdef KESTRIX_CHECK_WAITS
    CheckMayWait("the reply of a deferred call");
#endif
    client_->waitReply(*pending_);
    const std::shared_ptr<Pending> pending = std::move(pending_);
    Decoder decoder = std::move(decoder_);
    decoder_ = nullptr;
    return decoder(MessageProtocol::Channel::take(*pending));
}

}  // namespace RPC
}  // namespace Orvanta
