/*
 * Runs an RPC server on one asio loop. Each request body arrives through handleRequest and is
 * decoded into a command name and arguments. The name is looked up among the registered handlers,
 * which run either synchronously or with a completion callback. Replies go back as a serialized
 * pair of result code and payload. Each connection gets a ClientSession, keyed by the session's
 * address, that holds its cleanup actions and timer tick listeners. A 100 ms timer ticks those
 * listeners and the global ones. bind must precede listen, which blocks running the loop. The
 * atomics let getPort and getNumberOfSessions be read without going through the loop.
 */
#include "rpc/Server.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <atomic>
#include <chrono>
#include <map>
#include <stdexcept>

#include "rpc/Client.h"
#include "rpc/Exception.h"
#include "rpc/Logger.h"
#include "rpc/Serialize.h"
#include "rpc/ServerSession.h"

namespace Orvanta {
namespace RPC {

namespace asio = boost::asio;
using MessageProtocol::AbstractMessageSession;
using MessageProtocol::MessageServer;

namespace {

// The timer is re-armed only after all listeners have run, so ticks are 100 ms apart plus the time
// the listeners take.
constexpr std::chrono::microseconds kTickPeriod(100000);

// Text of the exception being handled, for log lines. Call inside a handler.
std::string CurrentExceptionText() {
    // A bare throw with no exception in flight calls std::terminate, so this is only called from
    // inside a catch block.
    try {
        throw;
    } catch (const Exception& e) {
        return std::string(e.what()) + ": " + e.getMessage();
    } catch (const std::exception& e) {
        return Demangle(typeid(e).name()) + ": " + e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// The reply is a two-element list: the result code packed as an int, then the payload.
RecursiveAttribute Reply(ResultCode code, RecursiveAttribute payload) {
    return RecursiveAttribute(std::vector<RecursiveAttribute>{Pack(static_cast<int>(code)), std::move(payload)});
}

}  // namespace

// ---- ClientSession ------------------------------------------------------------------

ClientSession::~ClientSession() { ORVANTA_LOG(TRACE) << "Destroying RPC::ClientSession"; }

// Actions form a stack; cleanup runs them last-added first.
void ClientSession::addCleanupAction(std::function<void()> action) { cleanupActions_.push_back(std::move(action)); }

// The set stores the listener's address, so adding it twice keeps one entry and the listener must
// outlive its registration.
void ClientSession::addTimerTickListener(TimerTickListener& listener) { tickListeners_.insert(&listener); }

void ClientSession::removeTimerTickListener(TimerTickListener& listener) { tickListeners_.erase(&listener); }

bool ClientSession::hasTimerTickListener(TimerTickListener& listener) const {
    return tickListeners_.count(&listener) != 0;
}

// A copy, so onTick can iterate while listeners add or remove themselves from the set.
std::vector<TimerTickListener*> ClientSession::getTimerTickListeners() const {
    return std::vector<TimerTickListener*>(tickListeners_.begin(), tickListeners_.end());
}

// Exceptions are logged and swallowed, so a failing action does not stop later ones. The loop ends
// only when the stack is empty, including actions pushed by actions.
void ClientSession::cleanup() {
    ORVANTA_LOG(TRACE) << "RPC::ClientSession::cleanup";
    while (!cleanupActions_.empty()) {
        // Taken out before the call, so an action may add further actions.
        std::function<void()> action = std::move(cleanupActions_.back());
        cleanupActions_.pop_back();
        try {
            action();
        } catch (const std::exception& e) {
            ORVANTA_LOG(WARNING) << "Exception caught during session cleanup: " << e.what();
        } catch (...) {
            ORVANTA_LOG(WARNING) << "Exception caught during session cleanup: unknown exception";
        }
    }
    ORVANTA_LOG(TRACE) << "RPC::ClientSession::cleanup finished";
}

// ---- Server::Impl -------------------------------------------------------------------

class Server::Impl : public AbstractMessageSession::MessageHandler {
public:
    // One request between dispatch and its reply.
    struct PendingRequest {
        // Held through a shared_ptr so an asynchronous completion can reach it after handleRequest
        // has returned.
        explicit PendingRequest(AbstractMessageSession::ReplySender sender) : reply(std::move(sender)) {}
        AbstractMessageSession::ReplySender reply;
        std::string name;
        // Checked by complete and fail so that a request is replied to at most once.
        bool answered = false;  // a reply was sent or the failure was handled
    };

    // tickTimer is built on io, which the declaration order constructs first.
    explicit Impl(Server& owner) : server(owner), tickTimer(io) {}
    ~Impl() override;

    void handleRequest(AbstractMessageSession& session, const std::string& body,
                       const AbstractMessageSession::ReplySender& reply) override;
    void notifySessionClosed(AbstractMessageSession& session) override;
    void notifySessionCreated(AbstractMessageSession& session) override;

    void registerCommandImpl(const std::string& name, ExecuteFunction function);
    void doHandleMessage(AbstractMessageSession& session, const TypeErasedCommand& command,
                         const std::shared_ptr<PendingRequest>& request);
    static TypeErasedCommand Decode(const std::string& body);
    // A command's handler: one of the two is set.
    struct Handler {
        ExecuteFunction execute;
        DirectFunction direct;
    };
    void registerHandler(const std::string& name, Handler handler);
    const Handler& lookup(const std::string& name) const;
    void invoke(ClientSession& client, const Handler& handler, const TypeErasedCommand& command,
                const std::shared_ptr<PendingRequest>& request);
    // Sends the 100 reply with `value`; a failure goes to fail().
    void answer(PendingRequest& request, std::chrono::system_clock::time_point start, RecursiveAttribute value);
    void complete(const std::shared_ptr<PendingRequest>& request, std::chrono::system_clock::time_point start,
                  std::future<RecursiveAttribute> result);
    void fail(PendingRequest& request);
    void cleanupSessions();
    void startTimer();
    void onTick(const boost::system::error_code& ec);
    void tick(TimerTickListener& listener);
    // True only on a thread that is currently inside io.run or io.poll.
    bool onLoopThread() { return io.get_executor().running_in_this_thread(); }
    // Must follow every change to sessions, or getNumberOfSessions goes stale.
    void updateSessionCount() { sessionCount.store(sessions.size(), std::memory_order_relaxed); }

    // Members are destroyed bottom-up: listeners, mapper, sessions, commands,
    // listening sockets, timer, loop.
    Server& server;
    asio::io_context io;
    asio::steady_timer tickTimer;
    std::shared_ptr<MessageServer> listener;  // left behind by the last completed listen
    std::shared_ptr<MessageServer> bound;     // opened by bind, not yet listened on
    std::map<std::string, Handler> commands;
    // Keyed by the session's address, so a new session at a reused address is a different
    // ClientSession; onTick compares the pointers for that reason.
    std::map<const AbstractMessageSession*, std::shared_ptr<ClientSession>> sessions;
    std::function<void()> mapper;
    std::unordered_set<TimerTickListener*> globalListeners;

    std::atomic<unsigned short> port{0};
    std::atomic<std::size_t> sessionCount{0};
    // Set by stop from another thread and consumed by listen once the loop returns.
    std::atomic<bool> cleanupPending{false};  // stop() came from outside the loop thread
};

Server::Impl::~Impl() {
    globalListeners.clear();
    mapper = nullptr;
    sessions.clear();
    commands.clear();
    // Pending operations may still hold the listeners; close them now.
    if (bound) bound->close();
    if (listener) listener->close();
}

void Server::Impl::notifySessionCreated(AbstractMessageSession& session) {
    // emplace keeps an existing entry when the address is already present.
    sessions.emplace(&session, std::make_shared<ClientSession>());
    updateSessionCount();
}

// The entry is erased before cleanup runs, so actions see the session as gone. The local
// shared_ptr keeps the ClientSession alive through its cleanup.
void Server::Impl::notifySessionClosed(AbstractMessageSession& session) {
    auto it = sessions.find(&session);
    if (it == sessions.end()) return;
    std::shared_ptr<ClientSession> client = it->second;
    sessions.erase(it);
    updateSessionCount();
    if (client) client->cleanup();
}

// The table is moved out and the map cleared first, so cleanup actions that open or close sessions
// work on an empty map. The old ClientSessions are destroyed when this returns.
void Server::Impl::cleanupSessions() {
    auto table = std::move(sessions);
    sessions.clear();
    updateSessionCount();
    for (auto& entry : table) {
        if (entry.second) entry.second->cleanup();
    }
}

void Server::Impl::registerCommandImpl(const std::string& name, ExecuteFunction function) {
    registerHandler(name, Handler{std::move(function), nullptr});
}

// A duplicate name throws std::logic_error. At least one of execute or direct must be set; invoke
// prefers direct when both are set.
void Server::Impl::registerHandler(const std::string& name, Handler handler) {
    ORVANTA_LOG(TRACE) << "Register RPC Command: " << name;
    if (commands.count(name) != 0) {
        ORVANTA_LOG(ERROR) << "RPC Command already registered: " << name;
        throw std::logic_error("Command already registered: " + name);
    }
    if (!handler.execute && !handler.direct) throw std::logic_error("Invalid ExecuteFunction.");
    commands.emplace(name, std::move(handler));
}

// Decoding, lookup and any direct handler failure all end in fail. That call happens inside the
// catch block, so the exception is still current there.
void Server::Impl::handleRequest(AbstractMessageSession& session, const std::string& body,
                                 const AbstractMessageSession::ReplySender& reply) {
    auto request = std::make_shared<PendingRequest>(reply);
    try {
        TypeErasedCommand command = Decode(body);
        request->name = command.name;
        doHandleMessage(session, command, request);
    } catch (...) {
        fail(*request);
    }
}

// The body must be a LIST whose first child unpacks to the name and whose second child is the
// arguments. at throws std::out_of_range when there are fewer than two children; any extra
// children are ignored.
TypeErasedCommand Server::Impl::Decode(const std::string& body) {
    RecursiveAttribute tree = Deserialize(body);
    const std::vector<RecursiveAttribute>& items = tree.checkedElements<RecursiveAttribute>();
    TypeErasedCommand command;
    Unpack(items.at(0), command.name);
    command.arguments = items.at(1);
    return command;
}

const Server::Impl::Handler& Server::Impl::lookup(const std::string& name) const {
    auto found = commands.find(name);
    if (found == commands.end()) throw UnknownCommand(name);
    return found->second;
}

void Server::Impl::doHandleMessage(AbstractMessageSession& session, const TypeErasedCommand& command,
                                   const std::shared_ptr<PendingRequest>& request) {
    // The lookup comes before the session check, so an unknown name fails with UnknownCommand even
    // for a session that has left.
    const Handler& handler = lookup(command.name);

    auto entry = sessions.find(&session);
    if (entry == sessions.end() || !entry->second) {
        // The session has left while its reading went on: end the reading
        // so that it leaves for good.
        boost::system::error_code ec;
        session.socket().shutdown(asio::ip::tcp::socket::shutdown_receive, ec);
        if (ec) {
            ORVANTA_LOG(INFO) << "Session " << session.number() << ": shutdown failed: " << ec.message();
        }
        return;
    }
    // Held for the call: the handler may end the session or stop the server.
    std::shared_ptr<ClientSession> client = entry->second;
    invoke(*client, handler, command, request);
}

// Direct handlers answer synchronously. An execute handler gets a callback that captures this and
// the request, and it may call that callback from any thread.
void Server::Impl::invoke(ClientSession& client, const Handler& handler, const TypeErasedCommand& command,
                          const std::shared_ptr<PendingRequest>& request) {
    const auto start = std::chrono::system_clock::now();
    if (handler.direct) {
        // A failure of the handler leaves through the caller, which answers it.
        RecursiveAttribute value = handler.direct(client, command.arguments);
        answer(*request, start, std::move(value));
        return;
    }
    CompletionCallback done = [this, request, start](std::future<RecursiveAttribute> result) {
        complete(request, start, std::move(result));
    };
    handler.execute(client, command.arguments, std::move(done));
}

void Server::Impl::complete(const std::shared_ptr<PendingRequest>& request,
                            std::chrono::system_clock::time_point start, std::future<RecursiveAttribute> result) {
    // A completion off the loop thread is posted back onto io. The future is kept in a shared_ptr
    // that the posted lambda captures.
    if (!onLoopThread()) {
        auto pending = std::make_shared<std::future<RecursiveAttribute>>(std::move(result));
        asio::post(io, [this, request, start, pending] { complete(request, start, std::move(*pending)); });
        return;
    }
    if (request->answered) {
        ORVANTA_LOG(WARNING) << "RPC: " << request->name << " answered more than once; reply dropped";
        return;
    }
    RecursiveAttribute value;
    try {
        // get rethrows the handler's exception. fail is called inside the catch block so the
        // mapper and CurrentExceptionText still see that exception.
        value = result.get();
    } catch (...) {
        ORVANTA_LOG(INFO) << "RPC: " << request->name << " "
                          << std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now() -
                                                                                  start)
                                     .count() /
                                 1000
                          << " us";
        fail(*request);
        return;
    }
    answer(*request, start, std::move(value));
}

void Server::Impl::answer(PendingRequest& request, std::chrono::system_clock::time_point start,
                          RecursiveAttribute value) {
    // Nanoseconds divided by 1000: for example, 2500000 ns logs as 2500 us.
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now() - start);
    ORVANTA_LOG(INFO) << "RPC: " << request.name << " " << elapsed.count() / 1000 << " us";
    // answered is set only after reply returns. If Serialize or reply throws, fail sends an error
    // reply instead.
    try {
        std::string body = Serialize(Reply(ResultCode::Success, std::move(value)));
        request.reply(std::move(body));
        request.answered = true;
    } catch (...) {
        fail(request);
    }
}

// If the request is already answered, this only logs. Otherwise answered is set before mapping, so
// any later failure is just logged.
void Server::Impl::fail(PendingRequest& request) {
    if (request.answered) {
        ORVANTA_LOG(WARNING) << "RPC: " << request.name << " failed after its reply: " << CurrentExceptionText();
        return;
    }
    request.answered = true;

    bool mapped = false;
    Exception error;
    try {
        // The mapper is expected to throw an Exception for the current error. If the mapper is
        // empty, the call throws std::bad_function_call; catch(...) absorbs that, and the request
        // ends without a reply.
        mapper();
    } catch (const Exception& e) {
        error = e;
        mapped = true;
    } catch (...) {
    }
    if (!mapped) {
        ORVANTA_LOG(WARNING) << "RPC: request " << request.name << " failed without reply: " << CurrentExceptionText();
        return;
    }
    try {
        // The error payload is a list of the exception's type names and its message.
        RecursiveAttribute payload(
            std::vector<RecursiveAttribute>{Pack(error.getTypeNames()), Pack(error.getMessage())});
        request.reply(Serialize(Reply(ResultCode::Error, std::move(payload))));
    } catch (...) {
        ORVANTA_LOG(ERROR) << "RPC: error reply of " << request.name << " not sent: " << CurrentExceptionText();
    }
}

void Server::Impl::startTimer() {
    tickTimer.expires_after(kTickPeriod);
    tickTimer.async_wait([this](const boost::system::error_code& ec) { onTick(ec); });
}

void Server::Impl::onTick(const boost::system::error_code& ec) {
    // A set code, such as the one from cancellation when the timer is destroyed, ends the ticking
    // without re-arming.
    if (ec) return;
    // Listeners may add or remove listeners, or end sessions, while the tick
    // walks: walk copies and skip whatever has gone meanwhile.
    const std::vector<std::pair<const AbstractMessageSession*, std::shared_ptr<ClientSession>>> snapshot(
        sessions.begin(), sessions.end());
    for (const auto& entry : snapshot) {
        if (!entry.second) continue;
        for (TimerTickListener* listener : entry.second->getTimerTickListeners()) {
            auto live = sessions.find(entry.first);
            // Stop ticking this session once it has been erased or replaced by a new ClientSession
            // at the same address.
            if (live == sessions.end() || live->second != entry.second) break;
            if (entry.second->hasTimerTickListener(*listener)) tick(*listener);
        }
    }
    // The global listeners are copied, and each one is checked for membership again before its
    // tick, for the same reason as the sessions.
    const std::vector<TimerTickListener*> globals(globalListeners.begin(), globalListeners.end());
    for (TimerTickListener* listener : globals) {
        if (globalListeners.count(listener) != 0) tick(*listener);
    }
    startTimer();
}

void Server::Impl::tick(TimerTickListener& listener) {
    try {
        listener.onTimerTick();
    } catch (...) {
        ORVANTA_LOG(ERROR) << "Timer tick listener failed: " << CurrentExceptionText();
    }
}

// ---- Server ---------------------------------------------------------------------------

Server::Server() : impl_(new Impl(*this)) {
    // The wait is queued now but only completes once io runs. GetCommands registers the built-in
    // command that lists names.
    impl_->startTimer();
    GetCommands();
}

Server::~Server() = default;

// Names come out in the map's sorted order, and the list includes this command's own name.
void Server::GetCommands() {
    do_register<Detail::GetCommands>(
        Detail::GetTypeName(Identity<Detail::GetCommands>()),
        [this](ClientSession&) {
            std::vector<std::string> names;
            names.reserve(impl_->commands.size());
            for (const auto& command : impl_->commands) names.push_back(command.first);
            return names;
        },
        Detail::ArgumentTypeIsVoid<true>(), Detail::ResultTypeTag<std::vector<std::string>>());
}

// The socket is opened right away, and a previously bound one that was never listened on is
// closed. Returns the port the listener reports, which is also stored for getPort.
unsigned short Server::bind(const std::string& address, unsigned short port) {
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(address), port);
    auto listener = std::make_shared<MessageServer>(impl_->io, endpoint, *impl_);
    if (impl_->bound) impl_->bound->close();
    impl_->bound = listener;
    impl_->port.store(listener->port(), std::memory_order_relaxed);
    return listener->port();
}

// Blocks in io.run until the loop is stopped; the re-armed timer keeps it from running out of
// work. Afterwards it runs any deferred session cleanup, closes the previous listener and keeps
// this one. Throws std::logic_error without a prior bind.
void Server::listen() {
    std::shared_ptr<MessageServer> listener = std::move(impl_->bound);
    impl_->bound.reset();
    if (!listener) throw std::logic_error("Server::listen: no listening socket bound");
    listener->start_accept();
    try {
        impl_->io.run();
    } catch (...) {
        // Whatever escaped the loop ends it for good.
        impl_->io.stop();
        listener->close();
        throw;
    }
    if (impl_->cleanupPending.exchange(false)) impl_->cleanupSessions();
    if (impl_->listener) impl_->listener->close();
    impl_->listener = std::move(listener);
}

void Server::listen(const std::string& address, unsigned short port) {
    bind(address, port);
    listen();
}

void Server::listen(unsigned short port) { listen("0.0.0.0", port); }

// From another thread this only flags the cleanup and stops io; listen's thread runs
// cleanupSessions after run returns. On the loop thread, sessions are cleaned up immediately.
void Server::stop() {
    if (!impl_->onLoopThread()) {
        // The loop's thread runs the cleanup when the loop has ended.
        impl_->cleanupPending.store(true);
        impl_->io.stop();
        return;
    }
    impl_->cleanupSessions();
    if (impl_->io.stopped()) return;
    impl_->io.stop();
    if (impl_->listener) {
        impl_->listener->close();
        impl_->listener.reset();
    }
}

// A fresh io_context is not stopped, so this is true even before listen.
bool Server::is_running() const { return !impl_->io.stopped(); }

unsigned short Server::getPort() const { return impl_->port.load(std::memory_order_relaxed); }

std::size_t Server::getNumberOfSessions() const { return impl_->sessionCount.load(std::memory_order_relaxed); }

void Server::registerCommandImpl(const std::string& name, ExecuteFunction function) {
    impl_->registerCommandImpl(name, std::move(function));
}

void Server::registerDirect(const std::string& name, DirectFunction function) {
    impl_->registerHandler(name, Impl::Handler{nullptr, std::move(function)});
}

// fail calls the mapper inside a catch block and uses only an Exception it throws.
void Server::setExceptionMapper(const std::function<void()>& mapper) { impl_->mapper = mapper; }

// Exceptions are logged so that a failing task does not escape io.run.
void Server::post_task(const std::function<void()>& task) {
    asio::post(impl_->io, [task] {
        try {
            task();
        } catch (...) {
            ORVANTA_LOG(ERROR) << "Posted task failed: " << CurrentExceptionText();
        }
    });
}

void Server::addGlobalTimerTickListener(TimerTickListener& listener) { impl_->globalListeners.insert(&listener); }

void Server::removeGlobalTimerTickListener(TimerTickListener& listener) { impl_->globalListeners.erase(&listener); }

// Runs one request on a fresh ClientSession and captures the reply into a string. Returns an empty
// string when no reply was sent.
std::string Server::TEST_Dispatch(const std::string& requestBody) {
    std::string answer;
    auto request = std::make_shared<Impl::PendingRequest>([&answer](std::string body) { answer = std::move(body); });
    ClientSession session;
    try {
        TypeErasedCommand command = Impl::Decode(requestBody);
        request->name = command.name;
        impl_->invoke(session, impl_->lookup(command.name), command, request);
    } catch (...) {
        impl_->fail(*request);
    }
    if (!request->answered) {
        // A handler that completes through its callback off the loop thread
        // has its completion posted: run it.
        impl_->io.restart();
        // restart clears the stopped state and poll runs only handlers that are ready, without
        // blocking.
        impl_->io.poll();
    }
    return answer;
}

void PostTask(Server& server, const std::function<void()>& task) { server.post_task(task); }

}  // namespace RPC
}  // namespace Orvanta
