// The simulated traffic or rendezvous server used by the end-to-end tests;
// in the role Both, one world behind a rendezvous listener and a traffic
// listener, so that endpoint traffic reaches the traffic ports.
//
// It runs on the request server's transport (the listener and message
// sessions of rpc/ServerSession.h) and speaks the real wire protocol: each
// request LIST[STRING name, arguments] is journaled, shaped by the
// scenario (core/Scenario.h) and answered LIST[INT32 code, payload] by the
// handler registered under its name. A handler returns its payload (code
// 100) or throws a server error of communication/Exceptions.h (code 101
// with the error's type names and message, cut short past 256 bytes by
// RefusalMessage of core/Errors.h); any other exception answers
// TechnicalError, each after the delay the scenario or the handler sets
// (a held reply that long after its handler answers it).
// Unknown commands answer [101, [["UnknownCommand"],
// name]]; a body that is no request answers TechnicalError. Every request
// gets exactly one reply, except the one a "close_after" scenario closes
// the connection on and those a "silent_after" scenario leaves unanswered.
//
// Threads: run() serves everything on the calling thread (the loop thread).
// stop(), post(), call(), journal(), host() and port() may be called from
// any thread; registration before run() or on the loop thread; state() on
// the loop thread or while registering (through call() from elsewhere).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Arguments.h"
#include "core/Examples.h"
#include "core/Json.h"
#include "core/Scenario.h"
#include "core/ServerState.h"
#include "rpc/Exception.h"
#include "rpc/RecursiveAttribute.h"

namespace boost {
namespace asio {
class io_context;
}  // namespace asio
}  // namespace boost

namespace kestrix {
namespace testserver {

class TestServer;

// The reply of a request that its handler answers later (Request::hold):
// once, on the loop thread, while the connection lasts (later answers are
// dropped by the transport). Copies share the one reply.
class HeldReply {
public:
    using Sender = std::function<void(const std::string& body)>;

    HeldReply() = default;
    explicit HeldReply(Sender sender) : sender_(std::move(sender)) {}

    // Answers [100, payload].
    void answer(const Orvanta::RPC::RecursiveAttribute& payload) const;
    // Answers [101, [the error's type names, its message]].
    void fail(const Orvanta::RPC::Exception& error) const;

private:
    Sender sender_;
};

enum class Role {
    Traffic,
    Rendezvous,
    Both,  // a rendezvous and a traffic listener sharing one state
};

// One client connection.
struct Connection {
    uint64_t number = 0;    // the transport's session number
    Role role = Role::Traffic;  // of its listener: Traffic or Rendezvous
    long long requests = 0;  // requests received on it so far
    // Run when the connection ends or the server stops, last added first.
    std::vector<std::function<void()>> cleanup;
};

// What a handler is given.
struct Request {
    const std::string& command;
    const Arguments& args;
    ServerState& state;
    Connection& connection;
    TestServer& server;
    // The handler may set it: its answer (reply or error) is sent that much
    // later, while other requests are served; a held reply that much after
    // it is answered, as set when hold() is called. A scenario "delays"
    // entry for the command replaces it.
    std::chrono::milliseconds delay{0};

    // Leaves the reply to the returned HeldReply: what the handler returns
    // is then not sent.
    HeldReply hold() {
        held = true;
        return HeldReply(holdSender ? holdSender(delay) : HeldReply::Sender());
    }
    // The sender of a held reply, given the handler's delay.
    std::function<HeldReply::Sender(std::chrono::milliseconds)> holdSender = {};
    bool held = false;
};

// The object of kind T named by the request's first argument, once the
// request is known to carry `count` arguments.
template <class T>
std::shared_ptr<T> Target(Request& request, std::size_t count) {
    request.args.expectCount(count);
    return request.state.objects.get<T>(request.args.remoteId(0));
}

using Handler = std::function<Orvanta::RPC::RecursiveAttribute(Request&)>;
using HandlerFunction = Orvanta::RPC::RecursiveAttribute (*)(Request&);

// One line of an area's command table; registerCommands() adds a table.
struct CommandEntry {
    const char* name;
    HandlerFunction handler;
};

struct Options {
    std::string host = "127.0.0.1";
    unsigned short port = 0;  // 0: the system's choice
    Role role = Role::Traffic;
    unsigned short trafficPort = 0;  // Both: the traffic listener's (0: the system's choice)
    Scenario scenario;
    std::string journalPath;   // empty: no journal file
    bool keepJournal = false;  // keep the journal in memory for journal()
    // A test's own commands: registered (registerCommand) after the role's,
    // so that the scenario may name them.
    std::function<void(TestServer&)> extraCommands;
};

class TestServer {
public:
    // Builds the state, registers the role's commands and opens the
    // listening socket. Throws ScenarioError for a scenario that names a
    // command the listeners do not register (core/Scenario.h),
    // std::runtime_error for a scenario whose ids collide or a journal that
    // cannot be opened, and the transport's boost::system::system_error
    // when the socket cannot be opened.
    explicit TestServer(Options options);
    // REQUIRES: run() has returned or never started.
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    const std::string& host() const;
    // The listener of the role (the rendezvous one for Both).
    unsigned short port() const;
    // The traffic listener's: port() for Traffic, 0 for Rendezvous.
    unsigned short trafficPort() const;

    // Serves until stop(); once per server.
    void run();
    // Ends run(); before run() it makes run() return at once. Any thread.
    void stop();

    // Registers a handler with the listener whose commands are being
    // registered (for Both: the traffic one within RegisterTrafficCommands,
    // else the rendezvous one); a name the scenario removes is left out.
    // std::logic_error for a name registered twice.
    void registerCommand(const std::string& name, Handler handler);
    template <std::size_t N>
    void registerCommands(const CommandEntry (&table)[N]) {
        for (const CommandEntry& entry : table) registerCommand(entry.name, entry.handler);
    }
    // The commands a listener offers, in byte-wise order: of the role's
    // listener (the rendezvous one for Both), or of `listener`.
    std::vector<std::string> commandNames() const;
    std::vector<std::string> commandNames(Role listener) const;
    // The example requests of the registered commands (core/Examples.h):
    // an area adds its own where it registers its commands (one book per
    // listener, as registerCommand).
    ExampleBook& examples();
    const ExampleBook& examples() const;

    // The loop's event context, for an area's own sockets and timers; loop
    // thread only. What an area opens on it must be closed by the time
    // run() returns (a Connection cleanup serves).
    boost::asio::io_context& context();

    // Runs `task` on the loop thread. Any thread.
    void post(std::function<void()> task);

    // Runs f on the loop thread and returns its result or rethrows its
    // exception; std::runtime_error when the loop has not run it within
    // 10 s (the loop is not running).
    template <class F>
    auto call(F f) -> decltype(f());

    // The journal entries, when kept in memory (Options::keepJournal).
    std::vector<Json> journal() const;

    // Loop thread only.
    ServerState& state();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

template <class F>
auto TestServer::call(F f) -> decltype(f()) {
    using R = decltype(f());
    auto promise = std::make_shared<std::promise<R>>();
    std::future<R> result = promise->get_future();
    post([promise, f]() mutable {
        try {
            if constexpr (std::is_void<R>::value) {
                f();
                promise->set_value();
            } else {
                promise->set_value(f());
            }
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        throw std::runtime_error("TestServer::call: the server loop did not run the task");
    }
    return result.get();
}

}  // namespace testserver
}  // namespace kestrix
