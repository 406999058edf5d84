// The RPC request server: accepts connections from RPC clients, reads framed
// requests LIST[STRING name, arguments], runs the handler registered under
// the name and answers LIST[INT32 result code, payload] with the request's
// message id.
//
// Threading: one thread does everything. The thread that calls listen()
// runs every accept, read, write, dispatch, reply, tick and posted task.
// From other threads only post_task(), PostTask(), stop(), is_running(),
// getPort() and getNumberOfSessions() may be called. Everything else
// (registration, mapper, tick listeners, ClientSession operations) is for
// the time before listen() or for the loop thread (a handler or a posted
// task).
//
// A failure inside a handler, a tick listener, a posted task or a session
// cleanup action is logged and ends at most that request or session; the
// server goes on.
#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "rpc/Command.h"
#include "rpc/RecursiveAttribute.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace RPC {

class Server;

// Something that wants the server's 100 ms tick. Called on the loop thread;
// the server keeps listeners by reference and never owns them.
class TimerTickListener {
public:
    virtual void onTimerTick() = 0;

protected:
    ~TimerTickListener() = default;
};

// Per-connection state that command handlers receive. Created empty for
// every accepted connection and shared by the server's session table and
// whoever copies it. Loop thread only.
class ClientSession {
public:
    ClientSession() = default;
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;
    // Discards the remaining cleanup actions without running them.
    virtual ~ClientSession();

    // Runs when the connection leaves or the server stops, last added first.
    void addCleanupAction(std::function<void()> action);

    // Listeners ticked for this connection, before the global ones. A
    // listener already present stays once; removing an absent one does nothing.
    void addTimerTickListener(TimerTickListener& listener);
    void removeTimerTickListener(TimerTickListener& listener);
    bool hasTimerTickListener(TimerTickListener& listener) const;
    std::vector<TimerTickListener*> getTimerTickListeners() const;

    // Runs and removes every cleanup action, last added first. An action that
    // throws is logged and skipped; actions it adds run as well.
    void cleanup();

private:
    std::vector<std::function<void()>> cleanupActions_;
    std::unordered_set<TimerTickListener*> tickListeners_;
};

// A decoded request.
struct TypeErasedCommand {
    std::string name;
    RecursiveAttribute arguments;
};

// Called once by a handler with its result tree or its failure, at once or
// later. A call from another thread than the loop's is moved to the loop.
// Later calls are ignored. A future that is not ready blocks the loop until
// it is. REQUIRES: the server still exists.
using CompletionCallback = std::function<void(std::future<RecursiveAttribute>)>;

// The type-erased handler of one command.
using ExecuteFunction = std::function<void(ClientSession&, RecursiveAttribute, CompletionCallback)>;

// A handler that answers at once: returns the reply payload or throws.
using DirectFunction = std::function<RecursiveAttribute(ClientSession&, RecursiveAttribute)>;

namespace Detail {

template <bool NoArguments>
struct ArgumentTypeIsVoid {};

template <class R>
struct ResultTypeTag {};

template <class T>
std::future<T> MakeReadyFuture(T value) {
    std::promise<T> promise;
    promise.set_value(std::move(value));
    return promise.get_future();
}

// A command type's argument tuple (std::tuple<> when it declares none) and
// result type (void when it declares none).
template <class Cmd, class = void>
struct CommandArguments {
    using type = std::tuple<>;
};
template <class Cmd>
struct CommandArguments<Cmd, std::void_t<typename Cmd::argument_type>> {
    using type = typename Cmd::argument_type;
};
template <class Cmd, class = void>
struct CommandResult {
    using type = void;
};
template <class Cmd>
struct CommandResult<Cmd, std::void_t<typename Cmd::result_type>> {
    using type = typename Cmd::result_type;
};

// The argument tuple with plain value members, to unpack into.
template <class Tuple>
struct DecayedTuple;
template <class... T>
struct DecayedTuple<std::tuple<T...>> {
    using type = std::tuple<std::decay_t<T>...>;
};

// Element i of the argument LIST into member i of the tuple; further
// elements are ignored, a shorter list throws std::out_of_range.
template <class Tuple, std::size_t... I>
void UnpackArguments(const RecursiveAttribute& args, Tuple& out, std::index_sequence<I...>) {
    const std::vector<RecursiveAttribute>& items = args.checkedElements<RecursiveAttribute>();
    (void)items;
    (UnpackValue(items.at(I), std::get<I>(out)), ...);
}

// The reply payload of a handler call: its packed result, or an empty LIST
// for a handler without result.
template <class R, class F>
RecursiveAttribute InvokeAndPack(F&& call) {
    if constexpr (std::is_void<R>::value) {
        call();
        return RecursiveAttribute(std::vector<RecursiveAttribute>());
    } else {
        return PackValue(call());
    }
}

}  // namespace Detail

class Server {
public:
    // Arms the tick and registers the built-in command.
    Server();
    // Releases client sessions without cleanup, closes the listener and every
    // connection. REQUIRES: listen() has returned.
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Opens the listening socket (SO_REUSEADDR, backlog 128) on `address`
    // (an IPv4 or IPv6 literal) and returns the bound port, which is the
    // system's choice for port 0. A failing step throws
    // boost::system::system_error naming it: "open", "set_option", "bind",
    // "listen". Binding again replaces a socket not yet listened on.
    unsigned short bind(const std::string& address, unsigned short port);

    // Serves the socket opened by bind() on the calling thread until stop().
    // std::logic_error when nothing is bound. After stop() the loop never
    // runs again: a later listen() returns at once. The socket and its
    // connections stay open until the server is destroyed or the next
    // listen() returns.
    void listen();
    // bind(address, port), then listen().
    void listen(const std::string& address, unsigned short port);
    // Any IPv4 address.
    void listen(unsigned short port);

    // Runs every client session's cleanup, empties the session table (the
    // connections stay open) and ends the loop; listen() then returns. Safe
    // from any thread: from outside the loop thread the cleanup runs on the
    // thread of listen() before it returns.
    void stop();

    // True until the loop has been stopped. Any thread.
    bool is_running() const;
    // The port of the last bound socket, 0 before bind(). Any thread.
    unsigned short getPort() const;
    // Connections accepted and not yet left. Any thread.
    std::size_t getNumberOfSessions() const;

    // Duplicate names throw std::logic_error "Command already registered: "
    // + name, empty functions "Invalid ExecuteFunction.".
    void registerCommandImpl(const std::string& name, ExecuteFunction function);

    // Called inside the handler of a failed request; throwing an
    // RPC::Exception answers 101 with its type names and message. Returning
    // or throwing anything else drops the failure without a reply (so does
    // an empty mapper, the default).
    void setExceptionMapper(const std::function<void()>& mapper);

    // Runs a copy of `task` once on the loop thread, never inside the call,
    // in posting order. Any thread. A task that throws is logged.
    void post_task(const std::function<void()>& task);

    void addGlobalTimerTickListener(TimerTickListener& listener);
    void removeGlobalTimerTickListener(TimerTickListener& listener);

    // Measurement hook: handles one request body as a connection's request
    // is handled (decoding, lookup, handler, reply encoding) on the calling
    // thread, for a session of its own, and returns the reply body; empty
    // when the request gets no reply (or none yet: a handler may answer
    // later). REQUIRES: the loop is not running.
    std::string TEST_Dispatch(const std::string& requestBody);

    // Typed registration. Cmd declares `argument_type` (a std::tuple, none
    // for no arguments) and `result_type` (void or none for no result), as
    // ORVANTA_COMMAND does; the handler is called as
    // handler(ClientSession&, arguments...) with the arguments decoded by
    // their wire forms, and its return value is packed into the reply. A
    // command without result answers an empty LIST.
    template <class Cmd, class Handler>
    void registerCommand(const std::string& name, Handler handler);
    // The same under the command's wire name (Communication::GetTypeName).
    template <class Cmd, class Handler>
    void registerCommand(Handler handler) {
        registerCommand<Cmd>(Communication::GetTypeName(Identity<Cmd>()), std::move(handler));
    }

private:
    class Impl;

    template <class Cmd, class Handler, class R>
    void do_register(const std::string& name, Handler handler, Detail::ArgumentTypeIsVoid<true>,
                     Detail::ResultTypeTag<R>);
    template <class Cmd, class Handler, class R>
    void do_register(const std::string& name, Handler handler, Detail::ArgumentTypeIsVoid<false>,
                     Detail::ResultTypeTag<R>);

    void GetCommands();
    // As registerCommandImpl, for a handler that answers at once.
    void registerDirect(const std::string& name, DirectFunction function);

    std::unique_ptr<Impl> impl_;
};

// The same as server.post_task(task).
void PostTask(Server& server, const std::function<void()>& task);

template <class Cmd, class Handler>
void Server::registerCommand(const std::string& name, Handler handler) {
    using Args = typename Detail::CommandArguments<Cmd>::type;
    using R = typename Detail::CommandResult<Cmd>::type;
    do_register<Cmd>(name, std::move(handler), Detail::ArgumentTypeIsVoid<std::tuple_size<Args>::value == 0>(),
                     Detail::ResultTypeTag<R>());
}

template <class Cmd, class Handler, class R>
void Server::do_register(const std::string& name, Handler handler, Detail::ArgumentTypeIsVoid<true>,
                         Detail::ResultTypeTag<R>) {
    registerDirect(name, [handler = std::move(handler)](ClientSession& session, RecursiveAttribute) mutable {
        return Detail::InvokeAndPack<R>([&] { return handler(session); });
    });
}

template <class Cmd, class Handler, class R>
void Server::do_register(const std::string& name, Handler handler, Detail::ArgumentTypeIsVoid<false>,
                         Detail::ResultTypeTag<R>) {
    using Args = typename Detail::CommandArguments<Cmd>::type;
    registerDirect(name, [handler = std::move(handler)](ClientSession& session, RecursiveAttribute arguments) mutable {
        typename Detail::DecayedTuple<Args>::type values;
        Detail::UnpackArguments(arguments, values, std::make_index_sequence<std::tuple_size<Args>::value>());
        return Detail::InvokeAndPack<R>(
            [&] { return std::apply([&](auto&... v) { return handler(session, v...); }, values); });
    });
}

}  // namespace RPC
}  // namespace Orvanta
