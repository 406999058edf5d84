#include "rpc/Client.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>

#include "rpc/Compression.h"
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
    const RecursiveAttribute reply = Deserialize(raw);
    const std::vector<RecursiveAttribute>& children = Detail::ListChildren(reply);
    // An unexpected code needs no payload to be reported as such.
    if (children.size() == 1) {
        const ResultCode code = Extract<ResultCode>(children[0]);
        if (code != ResultCode::Success && code != ResultCode::Error) return {code, RecursiveAttribute()};
    }
    return Extract<std::pair<ResultCode, RecursiveAttribute>>(reply);
}

namespace {

// A varint in its shortest form at `p`, before `end`; false when cut, too
// long or not the shortest form.
bool ReadShortestVarint(const unsigned char*& p, const unsigned char* end, uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64 && p < end; shift += 7) {
        const unsigned char byte = *p++;
        value |= uint64_t(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return shift == 0 || byte != 0;
    }
    return false;
}

}  // namespace

bool TakeTextReply(std::string& raw) {
    // type LIST, then the child INT32[100]: type INT32, packed [100]; then
    // the key of the second child.
    static const unsigned char kHead[] = {0x08, 0x01, 0x12, 0x05, 0x08, 0x02, 0x1A, 0x01, 0x64, 0x12};
    // That child's start: type STRING, then the key of its one text.
    static const unsigned char kText[] = {0x08, 0x05, 0x32};
    const auto* begin = reinterpret_cast<const unsigned char*>(raw.data());
    const unsigned char* end = begin + raw.size();
    if (raw.size() < sizeof kHead || std::memcmp(begin, kHead, sizeof kHead) != 0) return false;
    const unsigned char* p = begin + sizeof kHead;
    uint64_t childSize = 0;
    if (!ReadShortestVarint(p, end, childSize) || childSize != uint64_t(end - p)) return false;
    if (std::size_t(end - p) < sizeof kText || std::memcmp(p, kText, sizeof kText) != 0) return false;
    p += sizeof kText;
    uint64_t textSize = 0;
    if (!ReadShortestVarint(p, end, textSize) || textSize != uint64_t(end - p)) return false;
    raw.erase(0, std::size_t(p - begin));
    return true;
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

// The waiting end of one sendImpl request. Fulfilled once; a slot dropped
// unfulfilled (its callback destroyed without a call) fails with
// Client::ConnectionError, so no caller waits forever. The promise is
// released as soon as it is fulfilled, so the reading thread keeps no share
// of a reply (or of its exception) that the caller is already using.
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
    bool done_ = false;  // touched by one thread at a time (the one the channel hands the reply to)
    std::string host_;
    int port_;
};

std::future<std::string> ReadyError(std::exception_ptr error) {
    std::promise<std::string> promise;
    promise.set_exception(std::move(error));
    return promise.get_future();
}

// LIST[name, arguments] serialised; the arguments are moved into the tree.
// A body longer than a peer inflates is refused here, however well it
// would compress: the server would close the connection on it.
std::string RequestBody(const char* name, RecursiveAttribute args) {
    std::vector<RecursiveAttribute> request;
    request.reserve(2);
    request.push_back(Pack(std::string(name)));
    request.push_back(std::move(args));
    std::string body = Serialize(RecursiveAttribute(std::move(request)));
    if (body.size() > kMaxInflatedSize) throw std::runtime_error("Message is too long: " + std::to_string(body.size()));
    return body;
}

// The timing record of a request, only while INFO lines are admitted.
std::shared_ptr<void> Timing(const char* name) {
    if (!Logging::Detail::IsAllowed(Logging::INFO)) return nullptr;
    return std::make_shared<Detail::Benchmark>(name);
}

}  // namespace

using MessageProtocol::Channel;

struct Client::Impl {
    ~Impl() { shutdown(); }

    // Sends on the channel; `slot` receives the reply. A connection that
    // has ended fails the slot with the mapped connection error.
    void post(const char* name, RecursiveAttribute args, std::shared_ptr<ReplySlot> slot);
    // Closes without waiting for replies; waiting requests fail.
    void closeNow() {
        if (channel) channel->shutdown();
    }
    void shutdown() noexcept {
        if (!channel) return;
        try {
            channel->close(std::chrono::seconds(4));
        } catch (...) {
        }
    }
    bool ended() const { return !channel || !channel->isOpen(); }

    // Fixed before the client is shared:
    std::string host;
    int port = 0;
    std::set<std::string, std::less<>> commands;  // filled during construction, read-only after
    std::shared_ptr<Channel> channel;

    const std::shared_ptr<MapperSlot> mapper = std::make_shared<MapperSlot>();  // mutex-guarded
};

void Client::Impl::post(const char* name, RecursiveAttribute args, std::shared_ptr<ReplySlot> slot) {
    std::string body = RequestBody(name, std::move(args));
    Channel::Callback onReply = [slot](Expected<std::string> reply) {
        if (reply.valid()) slot->setValue(std::move(reply.get()));
        else slot->setError(reply.takeError());
    };
    try {
        channel->send(std::move(body), nullptr, std::move(onReply), false, Timing(name));
    } catch (const MessageClient::ConnectionError& e) {
        slot->setError(MappedConnectionError(*mapper, e.host(), e.port()));
    } catch (...) {
        slot->setError(std::current_exception());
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
    int fd;
    try {
        fd = MessageClient::ConnectDescriptor(host, port, connectTimeout);
    } catch (const MessageClient::ConnectionTimeout& e) {
        throw ConnectionTimeout(e.host(), e.port());
    } catch (const MessageClient::ConnectionError& e) {
        throw ConnectionError(e.host(), e.port());
    }
    try {
        impl_->channel = Channel::Start(fd, host, port);
    } catch (...) {
        ::close(fd);
        throw ConnectionError(host, port);
    }

    // A failure from here on closes the connection at once and destroys
    // impl_, which shuts it down.
    try {
        const char* name = Detail::GetTypeName(Identity<Detail::GetCommands>());
        auto pending = std::make_shared<Pending>();
        impl_->channel->send(RequestBody(name, RecursiveAttribute(std::vector<RecursiveAttribute>{})), pending,
                             nullptr, true, Timing(name));
        const std::string raw = awaitReply(*pending);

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

void Client::waitReply(Pending& pending) const {
    WaitEnd end;
    try {
        end = impl_->channel->wait(pending);
    } catch (const WaitInterrupted&) {
        if (WaitDeadlineScope::Current()) impl_->closeNow();
        throw;
    }
    if (end == WaitEnd::Deadline) {
        impl_->closeNow();
        throw ConnectionTimeout(impl_->host, impl_->port);
    }
}

std::string Client::awaitReply(Pending& pending) const {
    waitReply(pending);
    return Channel::take(pending);
}

bool Client::replyReady(const Pending& pending) const { return impl_->channel->done(pending); }

bool Client::waitReplyFor(Pending& pending, std::chrono::steady_clock::duration d) const {
    return impl_->channel->waitUntil(pending, std::chrono::steady_clock::now() + d);
}

void Client::requireCommandImpl(const std::string& name) const {
    if (hasCommandImpl(name)) return;
    try {
        throw UnknownCommand(name);
    } catch (...) {
        std::rethrow_exception(MapCurrent(*impl_->mapper));
    }
}

std::shared_ptr<Client::Pending> Client::call(const char* name, RecursiveAttribute args, bool now) const {
#ifdef KESTRIX_CHECK_WAITS
    CheckMayWait(name);
#endif
    if (!impl_->commands.count(name)) {
        try {
            throw UnknownCommand(name);
        } catch (...) {
            return Pending::Failed(MapCurrent(*impl_->mapper));
        }
    }
    requireConnection();
    std::string body = RequestBody(name, std::move(args));
    auto pending = std::make_shared<Pending>();
    try {
        impl_->channel->send(std::move(body), pending, nullptr, now, Timing(name));
    } catch (const MessageClient::ConnectionError& e) {
        std::rethrow_exception(MappedConnectionError(*impl_->mapper, e.host(), e.port()));
    }
    return pending;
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
    impl_->post(name.c_str(), args, std::move(slot));
    return reply;
}

void Client::sendUnmapped(const std::string& name, const RecursiveAttribute& args) const {
    if (!hasCommandImpl(name) || impl_->ended()) return;
    std::string body;
    try {
        body = RequestBody(name.c_str(), args);
    } catch (...) {
        return;
    }
    sendUnmappedBody(name, std::move(body));
}

void Client::sendUnmappedChecked(const std::string& name, const RecursiveAttribute& args) const {
    if (!hasCommandImpl(name) || impl_->ended()) return;
    sendUnmappedBody(name, RequestBody(name.c_str(), args));
}

void Client::sendUnmappedBody(const std::string& name, std::string body) const {
    WaitEnd end = WaitEnd::Ready;
    try {
#ifdef KESTRIX_CHECK_WAITS
        if (impl_->channel->queuedBytes() >= Channel::kMaxQueuedBytes) CheckMayWait(name);  // would wait for room
#endif
        end = impl_->channel->sendNoReply(std::move(body), Timing(name.c_str()));
    } catch (const WaitInterrupted&) {
        // As for a reply: a wait under a deadline belongs to a set-up that is given up.
        if (WaitDeadlineScope::Current()) impl_->closeNow();
    } catch (...) {
    }
    if (end == WaitEnd::Deadline) impl_->closeNow();
}

std::size_t Client::queuedBytes() const { return impl_->channel->queuedBytes(); }

bool Client::hasCommandImpl(const std::string& name) const { return impl_->commands.count(name) != 0; }

unsigned int Client::sendImplWithPersistentCallback(const std::string& name, const RecursiveAttribute& args,
                                                    Callback callback) const {
#ifdef KESTRIX_CHECK_WAITS
    CheckMayWait(name);
#endif
    if (impl_->ended()) throw ConnectionError(impl_->host, impl_->port);
    return impl_->channel->sendPersistent(RequestBody(name.c_str(), args), std::move(callback));
}

void Client::removePersistentCallback(unsigned int id) const { impl_->channel->removePersistent(id); }

bool Client::isConnected() const { return !impl_->ended(); }

void Client::requireConnection() const {
    if (impl_->ended()) std::rethrow_exception(MappedConnectionError(*impl_->mapper, impl_->host, impl_->port));
}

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
