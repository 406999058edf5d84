/*
 * Implements the simulated server: Impl holds the journal, the server state, a traffic and a
 * rendezvous listener with their command tables, and the asio context feeding them. A request
 * enters through a listener, is journaled and counted on its Connection, and is checked against
 * close_after and silent_after. It is then dispatched: a hostile reply, a queued fixed reply or
 * the registered handler builds the body, and sendLater sends it at once or on a timer. The
 * constructor registers commands onto the listener `registering` points at, checks the scenario's
 * names, then opens the sockets; run() serves until stop(), then ends connections and runs their
 * cleanups.
 */
#include "core/TestServer.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <atomic>
#include <deque>
#include <iostream>
#include <map>
#include <optional>
#include <set>

#include "core/Commands.h"
#include "core/Errors.h"
#include "core/Hostile.h"
#include "core/Journal.h"
#include "core/Sampling.h"
#include "core/Wire.h"
#include "rpc/Exception.h"
#include "rpc/Serialize.h"
#include "rpc/ServerSession.h"

namespace kestrix {
namespace testserver {

namespace asio = boost::asio;
namespace RPC = Orvanta::RPC;
namespace Communication = Orvanta::Communication;
using RPC::MessageProtocol::AbstractMessageSession;
using RPC::MessageProtocol::MessageServer;
using RPC::RecursiveAttribute;

namespace {

// Allocated once and never freed, so the returned reference stays valid for any later caller,
// including during static destruction.
const std::vector<std::string>& TechnicalErrorNames() {
    static const auto* names = new std::vector<std::string>(Communication::TechnicalError().getTypeNames());
    return *names;
}

// Every refusal the server makes (fixed replies aside) passes here.
std::string ErrorBody(const std::vector<std::string>& names, const std::string& message) {
    // Code 101 with the error's type names and the message after RefusalMessage.
    return wire::ReplyBody(101, wire::ErrorPayload(names, RefusalMessage(message)));
}

// Hands a reply to the connection. Only a body too long to frame fails;
// that request then gets TechnicalError instead.
void Send(const AbstractMessageSession::ReplySender& reply, const std::string& body) {
    try {
        reply(body);
    } catch (const std::exception& e) {
        std::cerr << "kestrix-testserver: reply not sent: " << e.what() << std::endl;
        // An exception from this second reply call is not caught here.
        reply(ErrorBody(TechnicalErrorNames(), std::string("reply not sent: ") + e.what()));
    }
}

// Actions run newest first; each is popped before it runs, so one that throws is not retried, and
// its failure is logged while the rest still run.
void RunCleanup(Connection& connection) {
    while (!connection.cleanup.empty()) {
        std::function<void()> action = std::move(connection.cleanup.back());
        connection.cleanup.pop_back();
        try {
            action();
        } catch (const std::exception& e) {
            std::cerr << "kestrix-testserver: connection cleanup failed: " << e.what() << std::endl;
        }
    }
}

// Registered for commands that have fixed or hostile replies but no handler; it is reached only
// once a command's fixed-reply queue has run empty.
RecursiveAttribute NotSimulated(Request& request) {
    Raise<Communication::TechnicalError>(request.command + " is not simulated");
}

// The place of a listener's role among the listeners: traffic, rendezvous.
int Side(Role role) { return role == Role::Rendezvous ? 1 : 0; }

// ScenarioError for the first command name of the scenario outside `named`
// (a hostile reply's command is always registered).
void CheckScenarioCommands(const Scenario& scenario, const std::set<std::string>& named) {
    const auto check = [&](const char* key, const std::string& name) {
        if (named.count(name) == 0) {
            throw ScenarioError(std::string("scenario: ") + key + ": unknown command \"" + name + "\"");
        }
    };
    // Hostile-reply names are not checked, because the constructor registers a command under each
    // of them.
    for (const std::string& name : scenario.removedCommands) check("remove_commands", name);
    for (const auto& entry : scenario.replies) check("replies", entry.first);
    for (const auto& entry : scenario.delays) check("delays", entry.first);
}

}  // namespace

class TestServer::Impl {
public:
    // One listening socket and the commands it offers.
    class Listener : public AbstractMessageSession::MessageHandler {
    public:
        Listener(Impl& impl, Role role) : impl(impl), role(role) {}
        void handleRequest(AbstractMessageSession& session, const std::string& body,
                           const AbstractMessageSession::ReplySender& reply) override {
            impl.handleRequest(session, body, reply);
        }
        void notifySessionCreated(AbstractMessageSession& session) override {
            // The listener's own role is passed on, so the Connection records whose command table
            // dispatch must search.
            impl.notifySessionCreated(session, role);
        }
        void notifySessionClosed(AbstractMessageSession& session) override { impl.notifySessionClosed(session); }

        Impl& impl;
        const Role role;
        // Name to handler; dispatch looks up commands only in the table of the connection's
        // listener.
        std::map<std::string, Handler> commands;
        ExampleBook examples;
    };

    Impl(TestServer& owner, Options opts)
        : owner(owner),
          options(std::move(opts)),
          journal(options.journalPath, options.keepJournal),
          state(options.scenario) {
        // Each scenario reply list is copied into a deque, so dispatch can pop replies marked once
        // from the front.
        for (const auto& entry : options.scenario.replies) {
            fixed[entry.first].assign(entry.second.begin(), entry.second.end());
        }
    }

    ~Impl() {
        // Pending operations may still hold the listeners; close them now.
        for (const auto& server : servers) {
            if (server) server->close();
        }
    }

    void handleRequest(AbstractMessageSession& session, const std::string& body,
                       const AbstractMessageSession::ReplySender& reply);
    void notifySessionCreated(AbstractMessageSession& session, Role role) {
        Connection connection;
        connection.number = session.number();
        connection.role = role;
        // If the session pointer is already present, emplace keeps the existing entry.
        connections.emplace(&session, std::move(connection));
    }
    void notifySessionClosed(AbstractMessageSession& session) {
        auto it = connections.find(&session);
        if (it == connections.end()) return;
        // The entry is moved out and erased before the cleanups run, so no cleanup finds this
        // connection in the map.
        Connection connection = std::move(it->second);
        connections.erase(it);
        RunCleanup(connection);
    }

    void dispatch(Connection& connection, const std::string& name, const RecursiveAttribute& arguments,
                  const AbstractMessageSession::ReplySender& reply);
    void sendLater(const AbstractMessageSession::ReplySender& reply, std::string body,
                   std::chrono::milliseconds delay);

    static void close(AbstractMessageSession& session) {
        boost::system::error_code ignored;
        // Shutdown errors are ignored, for example when the socket is already shut.
        session.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    }

    TestServer& owner;
    Options options;
    Journal journal;
    ServerState state;
    // Traffic, then rendezvous: what each listener offers; only the role's
    // ones listen (both for Both).
    Listener listeners[2] = {Listener(*this, Role::Traffic), Listener(*this, Role::Rendezvous)};
    Listener* registering = nullptr;  // where registerCommand adds
    std::set<std::string> named;      // every name given to registerCommand, removed ones too
    std::map<std::string, std::deque<FixedReply>> fixed;
    std::map<AbstractMessageSession*, Connection> connections;
    // The first run() sets it; exchange lets only one caller proceed.
    std::atomic<bool> started{false};
    // Destroyed before the members above; its pending handlers hold the
    // sessions and reply timers.
    asio::io_context io;
    // The listening sockets of listeners[0] and [1] (null: not listening),
    // closed before the context goes.
    std::shared_ptr<MessageServer> servers[2];
};

void TestServer::Impl::handleRequest(AbstractMessageSession& session, const std::string& body,
                                     const AbstractMessageSession::ReplySender& reply) {
    // The id is taken before parsing, so even a malformed request is journaled under it.
    const long long id = session.requestId();

    RecursiveAttribute tree;
    bool parsed = false;
    bool decoded = false;
    std::string name;
    RecursiveAttribute arguments;
    std::string problem;
    try {
        tree = RPC::Deserialize(body);
        parsed = true;
        const auto& items = tree.checkedElements<RecursiveAttribute>();
        // Only fewer than two elements is refused; elements beyond the second are ignored.
        if (items.size() < 2) throw std::runtime_error("the request LIST has " + std::to_string(items.size()) +
                                                       " elements, not 2");
        const auto& names = items[0].checkedElements<std::string>();
        if (names.size() != 1) throw std::runtime_error("the command name is " + Describe(items[0]));
        name = names.front();
        arguments = items[1];
        decoded = true;
    } catch (const std::exception& e) {
        problem = e.what();
    }
    // A decoded request is journaled by name and arguments, a parsed but ill-shaped one by its
    // whole tree, and an unparsable one with neither.
    if (decoded) {
        journal.record(id, &name, &arguments);
    } else {
        journal.record(id, nullptr, parsed ? &tree : nullptr);
    }

    auto found = connections.find(&session);
    if (found == connections.end()) {
        // The connection has failed (a write did) while its reading went on.
        close(session);
        return;
    }
    Connection& connection = found->second;
    ++connection.requests;
    // The counter is incremented first, so close_after 2 answers requests 1 and 2 and closes on
    // the third; silent_after 2 likewise leaves request 3 onward unanswered but keeps the
    // connection open.
    if (options.scenario.closeAfter && connection.requests > *options.scenario.closeAfter) {
        close(session);
        return;
    }
    if (options.scenario.silentAfter && connection.requests > *options.scenario.silentAfter) return;
    // Malformed bodies still count toward close_after and silent_after above.
    if (!decoded) {
        Send(reply, ErrorBody(TechnicalErrorNames(), "malformed request: " + problem));
        return;
    }
    dispatch(connection, name, arguments, reply);
}

void TestServer::Impl::dispatch(Connection& connection, const std::string& name, const RecursiveAttribute& arguments,
                                const AbstractMessageSession::ReplySender& reply) {
    // Only the table of the listener the connection came in on is searched, so in role Both a
    // traffic connection gets UnknownCommand for a rendezvous-only command.
    const auto& commands = listeners[Side(connection.role)].commands;
    auto command = commands.find(name);
    if (command == commands.end()) {
        Send(reply, ErrorBody(RPC::UnknownCommand(name).getTypeNames(), name));
        return;
    }

    std::chrono::milliseconds delay(0);
    auto configured = options.scenario.delays.find(name);
    if (configured != options.scenario.delays.end()) delay = configured->second;

    std::string body;
    auto replies = fixed.find(name);
    auto hostile = options.scenario.hostileReplies.find(name);
    // Order of precedence: a hostile reply always wins, then the front of a non-empty fixed queue,
    // then the handler.
    if (hostile != options.scenario.hostileReplies.end()) {
        body = HostileReplyBody(hostile->second);
    } else if (replies != fixed.end() && !replies->second.empty()) {
        const FixedReply next = replies->second.front();
        // A reply not marked once stays at the front and answers every later call; popping a once
        // reply lets the next entry answer the next call.
        if (next.once) replies->second.pop_front();
        // A fixed reply's own delay overrides the scenario's delays entry.
        if (next.delay) delay = *next.delay;
        // Without a payload, the body is only [code].
        body = next.withPayload ? wire::ReplyBody(next.code, next.payload)
                                : Orvanta::RPC::Serialize(wire::List({wire::Int32(next.code)}));
    } else {
        // Keyed by the name up to its last dot, so "Server.GetVersion" gives "Server"; a name
        // without a dot is used whole, since rfind then gives npos.
        const auto omitted = options.scenario.omittedCounters.find(name.substr(0, name.rfind('.')));
        // The scope lives until the end of this branch, so it covers the handler call.
        const OmittedCountersScope scope(omitted == options.scenario.omittedCounters.end() ? nullptr
                                                                                           : &omitted->second);
        const Arguments args(name, arguments);
        Request request{name, args, state, connection, owner};
        const std::optional<std::chrono::milliseconds> scenarioDelay =
            configured == options.scenario.delays.end() ? std::nullopt : std::optional(configured->second);
        // A held reply waits for the scenario's delays entry if there is one, else for the
        // handler's delay as it stands when hold() is called.
        request.holdSender = [this, reply, scenarioDelay](std::chrono::milliseconds own) -> HeldReply::Sender {
            const std::chrono::milliseconds later = scenarioDelay.value_or(own);
            return [this, reply, later](const std::string& held) { sendLater(reply, held, later); };
        };
        try {
            body = wire::ReplyBody(100, command->second(request));
            // A held request sends nothing now, and the handler's return value is dropped; if the
            // handler throws, even after hold(), the catch blocks below build an error reply that
            // is sent now.
            if (request.held) return;
        } catch (const RPC::Exception& e) {
            body = ErrorBody(e.getTypeNames(), e.getMessage());
        } catch (const std::exception& e) {
            body = ErrorBody(TechnicalErrorNames(), name + ": " + e.what());
        }
        // The handler's delay applies only without a scenario entry; zero means sending at once.
        if (configured == options.scenario.delays.end()) delay = request.delay;
    }
    sendLater(reply, std::move(body), delay);
}

void TestServer::Impl::sendLater(const AbstractMessageSession::ReplySender& reply, std::string body,
                                 std::chrono::milliseconds delay) {
    // Zero or negative delays send synchronously, within the request's handling.
    if (delay.count() <= 0) {
        Send(reply, body);
        return;
    }
    // The lambda holds the shared timer, so it lives until the wait completes; any error code
    // drops the reply.
    auto timer = std::make_shared<asio::steady_timer>(io, delay);
    timer->async_wait([timer, reply, body = std::move(body)](const boost::system::error_code& ec) {
        if (!ec) Send(reply, body);
    });
}

// ---- TestServer -------------------------------------------------------------------

TestServer::TestServer(Options options) : impl_(new Impl(*this, std::move(options))) {
    // Commands register onto `registering`; for Both, traffic commands go to listeners[0], then
    // rendezvous ones to listeners[1], which is inserted first in `open` so it gets options.port.
    const Role role = impl_->options.role;
    std::vector<Impl::Listener*> open;
    if (role != Role::Rendezvous) {
        impl_->registering = &impl_->listeners[0];
        RegisterTrafficCommands(*this);
        open.push_back(impl_->registering);
    }
    if (role != Role::Traffic) {
        impl_->registering = &impl_->listeners[1];
        RegisterRendezvousCommands(*this);
        open.insert(open.begin(), impl_->registering);
    }
    // A test's commands go to the first open listener: the rendezvous one for Rendezvous and Both,
    // the traffic one for Traffic.
    if (impl_->options.extraCommands) {
        impl_->registering = open.front();
        impl_->options.extraCommands(*this);
    }
    // Each open listener gets NotSimulated under every hostile-reply name and every non-empty
    // fixed-reply name it lacks, so dispatch finds those commands and reaches their scripted
    // replies.
    for (Impl::Listener* listener : open) {
        impl_->registering = listener;
        for (const auto& entry : impl_->fixed) {
            if (listener->commands.count(entry.first) == 0 && !entry.second.empty()) {
                registerCommand(entry.first, NotSimulated);
            }
        }
        for (const auto& entry : impl_->options.scenario.hostileReplies) {
            if (listener->commands.count(entry.first) == 0) registerCommand(entry.first, NotSimulated);
        }
    }
    // It is left on the front listener, so port(), commandNames() and examples() refer to the
    // role's main listener from here on.
    impl_->registering = open.front();
    CheckScenarioCommands(impl_->options.scenario, impl_->named);
    const auto address = asio::ip::make_address(impl_->options.host);
    for (Impl::Listener* listener : open) {
        // The front listener takes options.port; in Both, the second one, the traffic listener,
        // takes trafficPort.
        const unsigned short port = listener == open.front() ? impl_->options.port : impl_->options.trafficPort;
        impl_->servers[Side(listener->role)] =
            std::make_shared<MessageServer>(impl_->io, asio::ip::tcp::endpoint(address, port), *listener);
    }
}

TestServer::~TestServer() = default;

const std::string& TestServer::host() const { return impl_->options.host; }

unsigned short TestServer::port() const { return impl_->servers[Side(impl_->registering->role)]->port(); }

// Zero when no traffic listener was opened, that is, for role Rendezvous.
unsigned short TestServer::trafficPort() const {
    const auto& server = impl_->servers[0];
    return server ? server->port() : 0;
}

void TestServer::run() {
    // Testing and setting happen in one step, so a second call throws instead of serving.
    if (impl_->started.exchange(true)) throw std::logic_error("TestServer::run: the server has run already");
    for (const auto& server : impl_->servers) {
        if (server) server->start_accept();
    }
    impl_->io.run();
    // Stopped: end every connection and run its cleanup.
    for (auto& entry : impl_->connections) Impl::close(*entry.first);
    for (const auto& server : impl_->servers) {
        if (server) server->close();
    }
    // The map is moved out before cleanups run, so no cleanup touches the map being iterated;
    // clear() follows because a moved-from map is only valid, not guaranteed empty.
    auto connections = std::move(impl_->connections);
    impl_->connections.clear();
    for (auto& entry : connections) RunCleanup(entry.second);
}

void TestServer::stop() { impl_->io.stop(); }

void TestServer::registerCommand(const std::string& name, Handler handler) {
    impl_->named.insert(name);
    // The name is recorded before the removal check, so a scenario may name a removed command
    // without a ScenarioError.
    if (impl_->options.scenario.removedCommands.count(name) != 0) return;
    if (!handler) throw std::logic_error("TestServer: empty handler for " + name);
    // Duplicates are checked per listener; in Both, each listener may have the same name.
    if (!impl_->registering->commands.emplace(name, std::move(handler)).second) {
        throw std::logic_error("TestServer: command registered twice: " + name);
    }
}

std::vector<std::string> TestServer::commandNames() const { return commandNames(impl_->registering->role); }

std::vector<std::string> TestServer::commandNames(Role listener) const {
    std::vector<std::string> names;
    for (const auto& entry : impl_->listeners[Side(listener)].commands) names.push_back(entry.first);
    return names;
}

ExampleBook& TestServer::examples() { return impl_->registering->examples; }

const ExampleBook& TestServer::examples() const { return impl_->registering->examples; }

asio::io_context& TestServer::context() { return impl_->io; }

// A default HeldReply has no sender, so answer() and fail() do nothing.
void HeldReply::answer(const RecursiveAttribute& payload) const {
    if (sender_) sender_(wire::ReplyBody(100, payload));
}

void HeldReply::fail(const RPC::Exception& error) const {
    if (sender_) sender_(ErrorBody(error.getTypeNames(), error.getMessage()));
}

void TestServer::post(std::function<void()> task) { asio::post(impl_->io, std::move(task)); }

std::vector<Json> TestServer::journal() const { return impl_->journal.entries(); }

ServerState& TestServer::state() { return impl_->state; }

}  // namespace testserver
}  // namespace kestrix
