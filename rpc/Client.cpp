#include "rpc/Client.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include "rpc/Logger.h"

namespace Orvanta {
namespace RPC {

using MessageProtocol::MessageClient;

namespace Detail {

Benchmark::~Benchmark() {
    if (!reported_) report();
}

void Benchmark::report() const {
    const auto now = std::chrono::system_clock::now();
    ORVANTA_LOG(INFO) << "RPC: " << name_ << " "
                      << static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - start_).count() /
                                              1000)
                      << " us";
    reported_ = true;
}

}  // namespace Detail

std::pair<ResultCode, RecursiveAttribute> SplitReply(const std::string& raw) {
    return Extract<std::pair<ResultCode, RecursiveAttribute>>(Deserialize(raw));
}

namespace {

// The client's mapper slot. Shared with the tasks on the I/O thread, which
// map the error of a request that finds the connection closed.
class MapperSlot {
public:
    Client::ExceptionMapper get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return mapper_;
    }
    Client::ExceptionMapper exchange(Client::ExceptionMapper mapper) {
        std::lock_guard<std::mutex> lock(mutex_);
        mapper_.swap(mapper);
        return mapper;
    }

private:
    mutable std::mutex mutex_;
    Client::ExceptionMapper mapper_ = &Client::DefaultExceptionMapper;  // guarded by mutex_
};

// Inside a handler: the exception that the mapper makes of the current one.
std::exception_ptr MapCurrent(const MapperSlot& slot) {
    try {
        Client::ExceptionMapper mapper = slot.get();
        mapper();
        throw;
    } catch (...) {
        return std::current_exception();
    }
}

std::exception_ptr MappedConnectionError(const MapperSlot& slot, const std::string& host, int port) {
    try {
        throw Client::ConnectionError(host, port);
    } catch (...) {
        return MapCurrent(slot);
    }
}

// The waiting end of one request. Fulfilled once; a slot dropped unfulfilled
// (its task or callback destroyed at shutdown) fails with
// Client::ConnectionError, so no caller waits forever. The promise is
// released as soon as it is fulfilled, so the I/O thread keeps no share of a
// reply (or of its exception) that the caller is already using.
class ReplySlot {
public:
    ReplySlot(const std::string& host, int port) : host_(host), port_(port) {}
    ReplySlot(const ReplySlot&) = delete;
    ReplySlot& operator=(const ReplySlot&) = delete;
    ~ReplySlot() {
        if (!done_) promise_.set_exception(std::make_exception_ptr(Client::ConnectionError(host_, port_)));
    }

    std::future<std::string> future() { return promise_.get_future(); }
    void setValue(std::string body) {
        if (done_) return;
        done_ = true;
        std::promise<std::string> promise = std::move(promise_);
        promise.set_value(std::move(body));
    }
    void setError(std::exception_ptr error) {
        if (done_) return;
        done_ = true;
        std::promise<std::string> promise = std::move(promise_);
        promise.set_exception(std::move(error));
    }

private:
    std::promise<std::string> promise_;
    bool done_ = false;  // touched by one thread at a time (hand-over through the event loop)
    std::string host_;
    int port_;
};

std::future<std::string> ReadyError(std::exception_ptr error) {
    std::promise<std::string> promise;
    promise.set_exception(std::move(error));
    return promise.get_future();
}

}  // namespace

namespace ClientLoop {

// What a client shares with its I/O thread. The thread may outlive the
// client (destroyed on that thread), and it releases the loop on its own
// when the connection fails.
struct LoopState {
    using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

    std::mutex mutex;
    // Guarded by mutex; declared so that the connection goes first, the loop last:
    std::shared_ptr<boost::asio::io_context> io;  // null once released
    // Keeps run() going after the connection has failed until the thread
    // releases the loop, so that a request posted meanwhile still runs (and
    // fails).
    std::optional<WorkGuard> work;
    // Used on the I/O thread only, except for its thread-safe isOpen().
    std::shared_ptr<MessageClient> connection;  // null once released
    std::thread thread;    // runs io; moved out by the closing owner, or detached by itself
    bool closing = false;  // the owner shuts down and joins the thread

    std::atomic<bool> ended{false};  // any thread reads: no request may be sent any more
};

// The I/O thread's body: runs the loop until the owner stops it or the
// connection fails. After a failure it releases the connection, runs what
// was posted meanwhile (each request fails), destroys the loop and detaches
// itself, so a dead connection keeps no thread, socket or descriptor.
void RunIoThread(const std::shared_ptr<LoopState>& state, std::shared_ptr<boost::asio::io_context> io) {
    for (;;) {
        try {
            io->run();
            break;
        } catch (const std::exception& e) {
            ORVANTA_LOG(ERROR) << "RPC client I/O thread: caught exception: " << e.what();
        } catch (...) {
            ORVANTA_LOG(ERROR) << "RPC client I/O thread: caught unknown exception";
        }
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->closing) return;  // the owner joins (or detached) this thread
    state->ended.store(true, std::memory_order_release);
    std::shared_ptr<MessageClient> connection = std::move(state->connection);
    state->work.reset();
    state->io.reset();
    // Nothing can be posted any more: the owner posts under the lock.
    try {
        io->restart();
        io->poll();
    } catch (...) {
        ORVANTA_LOG(ERROR) << "RPC client I/O thread: caught exception while releasing the loop";
    }
    connection.reset();
    io.reset();  // the last reference: closes the loop's descriptors
    state->thread.detach();
}

}  // namespace ClientLoop

using ClientLoop::LoopState;

struct Client::Impl {
    Impl() : loop(std::make_shared<LoopState>()) {}
    ~Impl() { shutdown(); }

    // Builds the request body and posts it to the I/O thread. With a null
    // `slot` the reply and every failure are dropped. A released loop fails
    // the slot with the mapped connection error.
    void post(const std::string& name, const RecursiveAttribute& args, std::shared_ptr<ReplySlot> slot);
    // Runs `task` with the connection on the I/O thread: inline when called
    // there, posted otherwise. False (nothing runs) once the loop is released.
    bool run(std::function<void(MessageClient&)> task);
    // Closes the connection without waiting for replies; waiting requests fail.
    void closeNow() {
        run([](MessageClient& connection) { connection.shutdown(); });
    }
    void shutdown() noexcept;
    bool ended() const { return loop->ended.load(std::memory_order_acquire); }

    // Fixed before the I/O thread starts:
    std::string host;
    int port = 0;
    std::set<std::string> commands;  // filled during construction, read-only after

    const std::shared_ptr<MapperSlot> mapper = std::make_shared<MapperSlot>();  // mutex-guarded
    const std::shared_ptr<LoopState> loop;
};

bool Client::Impl::run(std::function<void(MessageClient&)> task) {
    std::unique_lock<std::mutex> lock(loop->mutex);
    if (!loop->io || !loop->connection) return false;
    std::shared_ptr<MessageClient> connection = loop->connection;
    if (loop->io->get_executor().running_in_this_thread()) {
        // On the I/O thread the loop cannot be released under this call.
        lock.unlock();
        task(*connection);
        return true;
    }
    boost::asio::post(*loop->io, [connection = std::move(connection), task = std::move(task)]() { task(*connection); });
    return true;
}

void Client::Impl::post(const std::string& name, const RecursiveAttribute& args, std::shared_ptr<ReplySlot> slot) {
    std::string body = Serialize(RecursiveAttribute(std::vector<RecursiveAttribute>{Pack(name), args}));
    auto benchmark = std::make_shared<Detail::Benchmark>(name);
    std::unique_lock<std::mutex> lock(loop->mutex);
    if (!loop->io || !loop->connection) {
        lock.unlock();
        if (slot) slot->setError(MappedConnectionError(*mapper, host, port));
        return;
    }
    boost::asio::post(*loop->io, [connection = loop->connection, mapper = mapper, slot = std::move(slot),
                                  body = std::move(body), benchmark = std::move(benchmark)]() {
        auto onReply = [slot, benchmark](Expected<std::string> reply) {
            benchmark->report();
            if (!slot) return;
            if (reply.valid()) slot->setValue(std::move(reply.get()));
            else slot->setError(reply.takeError());
        };
        try {
            connection->send(body, onReply, false);
        } catch (const MessageClient::ConnectionError& e) {
            if (slot) slot->setError(MappedConnectionError(*mapper, e.host(), e.port()));
        } catch (...) {
            if (slot) slot->setError(std::current_exception());
        }
    });
}

void Client::Impl::shutdown() noexcept {
    std::shared_ptr<boost::asio::io_context> io;
    std::shared_ptr<MessageClient> connection;
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(loop->mutex);
        if (loop->closing) return;
        loop->closing = true;
        loop->ended.store(true, std::memory_order_release);
        io = loop->io;
        connection = loop->connection;
        thread = std::move(loop->thread);
    }
    const bool onIoThread = thread.joinable() && thread.get_id() == std::this_thread::get_id();
    try {
        if (io && connection && thread.joinable() && connection->isOpen()) {
            if (onIoThread) {
                // Nothing could drain while this waits: close at once.
                connection->shutdown();
            } else {
                auto closed = std::make_shared<std::promise<void>>();
                std::future<void> done = closed->get_future();
                boost::asio::post(*io, [connection, closed]() {
                    try {
                        connection->shutdownWhenAnswered([closed] { closed->set_value(); });
                    } catch (...) {
                        closed->set_exception(std::current_exception());
                    }
                });
                if (done.wait_for(std::chrono::seconds(4)) != std::future_status::ready) {
                    // Replies still due: close now, failing their callers.
                    boost::asio::post(*io, [connection]() { connection->shutdown(); });
                    done.wait_for(std::chrono::seconds(1));
                }
            }
        }
        {
            std::lock_guard<std::mutex> lock(loop->mutex);
            loop->work.reset();
        }
        if (io) io->stop();
    } catch (...) {
    }
    if (thread.joinable()) {
        if (onIoThread) {
            thread.detach();  // returns into the stopped loop and releases it
        } else {
            thread.join();
        }
    }
}

Client::Client(const std::string& host, unsigned short port, int timeout) : impl_(std::make_unique<Impl>()) {
    impl_->host = host;
    impl_->port = port;
#ifdef KESTRIX_CHECK_WAITS
    CheckMayWait("a connection to " + host + ":" + std::to_string(port));
#endif
    boost::posix_time::time_duration connectTimeout = boost::posix_time::seconds(timeout > 0 ? timeout : 10);
    if (const auto deadline = WaitDeadlineScope::Current()) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            *deadline - WaitDeadlineScope::Clock::now());
        if (boost::posix_time::microseconds(left.count()) < connectTimeout) {
            connectTimeout = boost::posix_time::microseconds(left.count());
        }
    }
    LoopState& loop = *impl_->loop;
    auto io = std::make_shared<boost::asio::io_context>();
    std::shared_ptr<MessageClient> connection;
    try {
        connection = MessageClient::Create(*io, host, port, connectTimeout);
    } catch (const MessageClient::ConnectionTimeout& e) {
        throw ConnectionTimeout(e.host(), e.port());
    } catch (const MessageClient::ConnectionError& e) {
        throw ConnectionError(e.host(), e.port());
    }
    connection->setEndedHandler([weak = std::weak_ptr<LoopState>(impl_->loop)]() {
        std::shared_ptr<LoopState> state = weak.lock();
        if (!state) return;
        state->ended.store(true, std::memory_order_release);
        std::lock_guard<std::mutex> lock(state->mutex);
        // Lets the loop run dry, and the thread release it, unless the owner
        // is closing: then the owner ends the loop.
        if (!state->closing) state->work.reset();
    });
    {
        std::lock_guard<std::mutex> lock(loop.mutex);
        loop.io = io;
        loop.work.emplace(boost::asio::make_work_guard(*io));
        loop.connection = std::move(connection);
        loop.thread = std::thread([state = impl_->loop, io]() mutable { ClientLoop::RunIoThread(state, std::move(io)); });
    }

    // A failure from here on closes the connection at once and destroys
    // impl_, which shuts it down.
    try {
        auto slot = std::make_shared<ReplySlot>(host, port);
        std::future<std::string> reply = slot->future();
        impl_->post(Detail::GetTypeName(Identity<Detail::GetCommands>()),
                    RecursiveAttribute(std::vector<RecursiveAttribute>{}), std::move(slot));
        const std::string raw = awaitReply(reply);

        std::vector<std::string> names;
        Unpack(checkReply(raw), names);
        impl_->commands.insert(names.begin(), names.end());
    } catch (...) {
        impl_->closeNow();
        throw;
    }
}

std::string Client::awaitReply(std::future<std::string>& reply) const {
    WaitEnd end;
    try {
        end = AwaitReady(reply);
    } catch (const WaitInterrupted&) {
        // A wait bounded by a deadline belongs to a set-up that is given up.
        if (WaitDeadlineScope::Current()) impl_->closeNow();
        throw;
    }
    if (end == WaitEnd::Deadline) {
        impl_->closeNow();
        throw ConnectionTimeout(impl_->host, impl_->port);
    }
    return reply.get();
}

Client::~Client() = default;

std::future<std::string> Client::sendImpl(const std::string& name, const RecursiveAttribute& args) const {
#ifdef KESTRIX_CHECK_WAITS
    CheckMayWait(name);
#endif
    if (!hasCommandImpl(name)) {
        try {
            throw UnknownCommand(name);
        } catch (...) {
            return ReadyError(MapCurrent(*impl_->mapper));
        }
    }
    if (impl_->ended()) return ReadyError(MappedConnectionError(*impl_->mapper, impl_->host, impl_->port));
    auto slot = std::make_shared<ReplySlot>(impl_->host, impl_->port);
    std::future<std::string> reply = slot->future();
    impl_->post(name, args, std::move(slot));
    return reply;
}

void Client::sendUnmapped(const std::string& name, const RecursiveAttribute& args) const {
    if (!hasCommandImpl(name) || impl_->ended()) return;
    impl_->post(name, args, nullptr);
}

bool Client::hasCommandImpl(const std::string& name) const { return impl_->commands.count(name) != 0; }

unsigned int Client::sendImplWithPersistentCallback(const std::string& name, const RecursiveAttribute& args,
                                                    Callback callback) const {
#ifdef KESTRIX_CHECK_WAITS
    CheckMayWait(name);
#endif
    if (impl_->ended()) throw ConnectionError(impl_->host, impl_->port);
    std::string body = Serialize(RecursiveAttribute(std::vector<RecursiveAttribute>{Pack(name), args}));
    auto registered = std::make_shared<std::promise<unsigned int>>();
    std::future<unsigned int> id = registered->get_future();
    const bool queued = impl_->run([registered, body = std::move(body), callback = std::move(callback)](
                                       MessageClient& connection) {
        try {
            registered->set_value(connection.send(body, callback, true));
        } catch (...) {
            registered->set_exception(std::current_exception());
        }
    });
    if (!queued) throw ConnectionError(impl_->host, impl_->port);
    try {
        return id.get();
    } catch (const std::future_error&) {
        // The task was dropped by a shutdown before it ran.
        throw ConnectionError(impl_->host, impl_->port);
    }
}

void Client::removePersistentCallback(unsigned int id) const {
    impl_->run([id](MessageClient& connection) { connection.removePersistentCallback(id); });
}

bool Client::isConnected() const { return !impl_->ended(); }

const std::string& Client::host() const { return impl_->host; }
int Client::port() const { return impl_->port; }

Client::ExceptionMapper Client::exchangeMapper(ExceptionMapper mapper) const {
    return impl_->mapper->exchange(std::move(mapper));
}

Client::ExceptionMapper Client::setExceptionMapper(ExceptionMapper mapper) { return exchangeMapper(std::move(mapper)); }

void Client::setDefaultExceptionMapper() { exchangeMapper(&Client::DefaultExceptionMapper); }

void Client::rethrow_mapped_exception() const {
    ExceptionMapper mapper = impl_->mapper->get();
    mapper();
    throw;
}

void Client::DefaultExceptionMapper() { throw; }

Client::ScopedExceptionMapper::ScopedExceptionMapper(const Client& client, ExceptionMapper mapper)
    : client_(&client), previous_(client.exchangeMapper(std::move(mapper))) {}

Client::ScopedExceptionMapper::~ScopedExceptionMapper() { client_->exchangeMapper(std::move(previous_)); }

RecursiveAttribute Client::checkReply(const std::string& raw) const {
    std::pair<ResultCode, RecursiveAttribute> split = SplitReply(raw);
    switch (split.first) {
        case ResultCode::Success:
            return std::move(split.second);
        case ResultCode::Error:
            try {
                throw Extract<Exception>(split.second);
            } catch (...) {
                rethrow_mapped_exception();
            }
        default:
            try {
                throw BadResultCode(split.first);
            } catch (...) {
                rethrow_mapped_exception();
            }
    }
}

}  // namespace RPC
}  // namespace Orvanta
