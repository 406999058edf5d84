// Test-only scripted server for the RPC client: one listening socket on
// 127.0.0.1 with a system-chosen port, one connection served at a time on
// the peer's own thread. It records every frame it receives, answers the
// command-list request, hands every other request to a responder, and can
// send any frame or raw bytes, or close the connection, on request.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "rpc/Compression.h"
#include "rpc/Logger.h"
#include "rpc/RecursiveAttribute.h"
#include "rpc/Serialize.h"


namespace Orvanta {
namespace Testing {

using RPC::RecursiveAttribute;

constexpr auto kWait = std::chrono::seconds(20);  // bound of every wait in the tests

// Bounded poll: true when `done` held within the test wait.
template <class F>
bool Eventually(F done) {
    const auto until = std::chrono::steady_clock::now() + kWait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline RecursiveAttribute List(std::vector<RecursiveAttribute> children) { return RecursiveAttribute(std::move(children)); }
inline RecursiveAttribute Int32(int v) { return RecursiveAttribute(std::vector<int>{v}); }
inline RecursiveAttribute Strings(std::vector<std::string> v) { return RecursiveAttribute(std::move(v)); }

// A reply body: LIST[INT32 code, payload].
inline std::string ReplyBody(int code, const RecursiveAttribute& payload) {
    return RPC::Serialize(List({Int32(code), payload}));
}
// The payload of a remote error.
inline RecursiveAttribute ErrorPayload(std::vector<std::string> names, const std::string& message) {
    return List({Strings(std::move(names)), Strings({message})});
}

// A 12-byte header followed by the body, with free choice of every field.
inline std::string Frame(uint32_t id, const std::string& body, uint8_t flags = 0, uint8_t version = 1,
                         uint16_t options = 0, int64_t length = -1) {
    const uint32_t total = length < 0 ? static_cast<uint32_t>(body.size() + 12) : static_cast<uint32_t>(length);
    std::string f(12, '\0');
    f[0] = static_cast<char>(version);
    f[1] = static_cast<char>(flags);
    f[2] = static_cast<char>(options >> 8);
    f[3] = static_cast<char>(options);
    for (int i = 0; i < 4; ++i) {
        f[4 + i] = static_cast<char>(id >> (24 - 8 * i));
        f[8 + i] = static_cast<char>(total >> (24 - 8 * i));
    }
    return f + body;
}

// Collects the library's log lines at or above `level` while alive. The
// lines live in shared state, so a line logged on another thread while the
// capture ends is harmless.
class LogCapture {
public:
    explicit LogCapture(Logging::LogLevel level = Logging::TRACE)
        : previous_(Logging::Detail::GetTreshold()), state_(std::make_shared<State>()) {
        std::shared_ptr<State> state = state_;
        Logging::Logger::Instance().setFlushFunction([state](const Logging::LogLine& line) {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->lines.push_back(line);
            state->changed.notify_all();
        });
        Logging::Detail::SetTreshold(level);
    }
    ~LogCapture() {
        Logging::Logger::Instance().setFlushFunction(Logging::FlushFunction());
        Logging::Detail::SetTreshold(previous_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Logging::LogLine> lines() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->lines;
    }
    // Lines of `level` that start with `prefix`.
    std::vector<std::string> find(Logging::LogLevel level, const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& line : lines())
            if (Matches(line, level, prefix)) out.push_back(line.second);
        return out;
    }
    // Waits (bounded) until a line of `level` starting with `prefix` exists.
    bool waitFor(Logging::LogLevel level, const std::string& prefix) const {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return state_->changed.wait_for(lock, kWait, [&] {
            for (const auto& line : state_->lines)
                if (Matches(line, level, prefix)) return true;
            return false;
        });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Logging::LogLine> lines;
    };
    static bool Matches(const Logging::LogLine& line, Logging::LogLevel level, const std::string& prefix) {
        return line.first == level && line.second.compare(0, prefix.size(), prefix) == 0;
    }

    Logging::LogLevel previous_;
    std::shared_ptr<State> state_;
};

class FakePeer {
public:
    static constexpr const char* kGetCommands = "RPC.Server.GetCommands";

    struct Request {
        uint32_t id = 0;
        uint8_t flags = 0;
        std::string body;  // inflated
        bool parsed = false;  // body is LIST[STRING name, arguments]
        std::string name;
        RecursiveAttribute args;
    };
    using Responder = std::function<void(FakePeer&, const Request&)>;

    // Answers the command-list request with [100, STRING `commands`].
    explicit FakePeer(std::vector<std::string> commands = {}) {
        onCommandList([commands](FakePeer& peer, const Request& r) { peer.reply(r.id, 100, Strings(commands)); });
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listen_ < 0) throw std::runtime_error("socket");
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 8) != 0) {
            ::close(listen_);
            throw std::runtime_error("bind/listen");
        }
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
    }

    ~FakePeer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            if (conn_ >= 0) ::shutdown(conn_, SHUT_RDWR);
            changed_.notify_all();
        }
        ::shutdown(listen_, SHUT_RDWR);  // wakes a blocked accept
        thread_.join();
        ::close(listen_);
    }

    FakePeer(const FakePeer&) = delete;
    FakePeer& operator=(const FakePeer&) = delete;

    unsigned short port() const { return port_; }

    // Handler of the command-list request (peer thread).
    void onCommandList(Responder r) {
        std::lock_guard<std::mutex> lock(mutex_);
        onCommandList_ = std::move(r);
    }
    // Handler of every other frame (peer thread); by default none.
    void respond(Responder r) {
        std::lock_guard<std::mutex> lock(mutex_);
        responder_ = std::move(r);
    }

    void reply(uint32_t id, int code, const RecursiveAttribute& payload) { sendFrame(id, ReplyBody(code, payload)); }
    void sendFrame(uint32_t id, const std::string& body, uint8_t flags = 0) { sendRaw(Frame(id, body, flags)); }
    void sendRaw(const std::string& bytes) {
        std::lock_guard<std::mutex> lock(writeMutex_);
        int fd;
        {
            std::lock_guard<std::mutex> l(mutex_);
            fd = conn_;
        }
        std::size_t done = 0;
        while (fd >= 0 && done < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    // Once the client has ended its side, keep this side open until the
    // peer is destroyed (a peer that never closes first).
    void keepOpenAfterClientEnds() {
        std::lock_guard<std::mutex> lock(mutex_);
        keepOpen_ = true;
    }
    // Ends the current connection (both directions).
    void closeConnection() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (conn_ >= 0) ::shutdown(conn_, SHUT_RDWR);
    }

    // Bounded waits; false on time-out.
    bool waitForRequests(std::size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kWait, [&] { return requests_.size() >= n; });
    }
    bool waitForRequestsNamed(const std::string& name, std::size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kWait, [&] { return countNamed(name) >= n; });
    }
    // Waits until the client side of the connection has closed.
    bool waitForDisconnect() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kWait, [&] { return disconnected_; });
    }

    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    // Every request except the command-list request, in arrival order.
    std::vector<Request> calls() const {
        std::vector<Request> out;
        for (auto& r : requests())
            if (r.name != kGetCommands) out.push_back(r);
        return out;
    }

private:
    std::size_t countNamed(const std::string& name) const {
        std::size_t n = 0;
        for (auto& r : requests_) n += r.name == name;
        return n;
    }

    bool readExact(int fd, char* p, std::size_t n) {
        while (n > 0) {
            const ssize_t got = ::recv(fd, p, n, 0);
            if (got <= 0) return false;
            p += got;
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }

    void run() {
        const int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            conn_ = fd;
            if (stopping_) ::shutdown(fd, SHUT_RDWR);
        }
        serve(fd);
        {
            std::unique_lock<std::mutex> lock(mutex_);
            disconnected_ = true;
            changed_.notify_all();
            if (keepOpen_) changed_.wait(lock, [&] { return stopping_; });
        }
        std::lock_guard<std::mutex> w(writeMutex_);
        std::lock_guard<std::mutex> lock(mutex_);
        ::close(fd);
        conn_ = -1;
    }

    void serve(int fd) {
        for (;;) {
            char header[12];
            if (!readExact(fd, header, 12)) return;
            auto byte = [&](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(header[i])); };
            Request r;
            r.flags = static_cast<uint8_t>(byte(1));
            r.id = (byte(4) << 24) | (byte(5) << 16) | (byte(6) << 8) | byte(7);
            const uint32_t total = (byte(8) << 24) | (byte(9) << 16) | (byte(10) << 8) | byte(11);
            if (total < 12) return;
            r.body.resize(total - 12);
            if (!readExact(fd, &r.body[0], r.body.size())) return;
            if (r.flags & 1) r.body = RPC::Uncompress(r.body);
            try {
                const RecursiveAttribute tree = RPC::Deserialize(r.body);
                const auto& children = tree.checkedElements<RecursiveAttribute>();
                RPC::Unpack(children.at(0), r.name);
                r.args = children.at(1);
                r.parsed = true;
            } catch (const std::exception&) {
            }
            Responder handler;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(r);
                changed_.notify_all();
                handler = r.name == kGetCommands ? onCommandList_ : responder_;
            }
            if (handler) handler(*this, r);
        }
    }

    int listen_ = -1;
    unsigned short port_ = 0;
    std::thread thread_;

    std::mutex writeMutex_;  // one writer at a time on the connection
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_:
    int conn_ = -1;
    bool stopping_ = false;
    bool disconnected_ = false;
    bool keepOpen_ = false;
    std::vector<Request> requests_;
    Responder onCommandList_;
    Responder responder_;
};

// A loopback port on which nothing listens (bound, then released).
inline unsigned short ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace Testing
}  // namespace Orvanta
