// Local programs and remote services of the tunnel tests: blocking
// loopback sockets with bounded waits (a read gives up after 30 s rather
// than hanging a broken test).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tunneltest {

// One connected socket; closes on destruction.
class Stream {
public:
    explicit Stream(int fd) : fd_(fd) {
        timeval limit{30, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    ~Stream() { close(); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Connects to 127.0.0.1:port, with a receive buffer of that many bytes
    // when `receiveBuffer` is set; fd() < 0 when refused.
    static std::unique_ptr<Stream> Connect(unsigned short port, int receiveBuffer = 0) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return std::make_unique<Stream>(-1);
        }
        return std::make_unique<Stream>(fd);
    }

    int fd() const { return fd_; }
    bool sendAll(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    void shutdownSend() { ::shutdown(fd_, SHUT_WR); }
    // Closes with a reset (SO_LINGER 0): the peer reads an error.
    void reset() {
        if (fd_ < 0) return;
        const linger abort{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        close();
    }
    // Reads until end of stream (or an error); returns what came.
    std::string readAll() {
        std::string all;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return all;
            all.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // How the stream ended, after a recv or send that returned `result`
    // (not above 0): "end of stream", "reset" (the peer aborted), "timed
    // out" or "error <errno>".
    static std::string Ending(ssize_t result) {
        if (result == 0) return "end of stream";
        if (errno == ECONNRESET) return "reset";
        if (errno == EAGAIN || errno == EWOULDBLOCK) return "timed out";
        return "error " + std::to_string(errno);
    }
    // Reads until the stream ends; returns what came and how it ended
    // (Ending).
    std::pair<std::string, std::string> readToEnd() {
        std::string all;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return {all, Ending(n)};
            all.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // Reads exactly `count` bytes unless the stream ends first.
    std::string read(std::size_t count) {
        std::string all;
        char buffer[65536];
        while (all.size() < count) {
            const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - all.size()), 0);
            if (n <= 0) break;
            all.append(buffer, static_cast<std::size_t>(n));
        }
        return all;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// What a service saw of its connection, handed from the service's thread
// to the test: the bytes it read and how its stream ended (as
// Stream::readToEnd tells it).
class Outcome {
public:
    void set(std::pair<std::string, std::string> seen) {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_ = std::move(seen);
        ready_.notify_all();
    }
    // Waits at most 30 s; {"", "nothing told"} when nothing came.
    std::pair<std::string, std::string> get() {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait_for(lock, std::chrono::seconds(30), [this] { return seen_.has_value(); });
        return seen_ ? *seen_ : std::make_pair(std::string(), std::string("nothing told"));
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::optional<std::pair<std::string, std::string>> seen_;
};

// A loopback service: each accepted connection is served by `serve` on a
// thread of its own. Destruction stops accepting and joins the threads
// (serve must end once its peer closes).
class Service {
public:
    using Serve = std::function<void(Stream& stream)>;

    explicit Service(Serve serve) : serve_(std::move(serve)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 16);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { run(); });
    }
    ~Service() {
        stopping_ = true;
        acceptor_.join();
        ::close(fd_);
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::thread& worker : workers_) worker.join();
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    unsigned short port() const { return port_; }

    // Echoes every byte until the peer's end of stream, then closes.
    static void Echo(Stream& stream) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(stream.fd(), buffer, sizeof buffer, 0);
            if (n <= 0) return;
            if (!stream.sendAll(std::string(buffer, static_cast<std::size_t>(n)))) return;
        }
    }

    // Byte k of what Source writes: k modulo 251, so that every prefix of
    // its stream tells how long it is.
    static std::string Pattern(std::size_t offset, std::size_t count) {
        std::string bytes(count, '\0');
        for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((offset + i) % 251);
        return bytes;
    }
    static constexpr std::size_t kSourceBytes = std::size_t(100) << 20;
    // Writes kSourceBytes of Pattern, then closes; stops early when the
    // peer goes.
    static void Source(Stream& stream) {
        constexpr std::size_t kBlock = 251 * 256;  // a whole number of periods
        const std::string block = Pattern(0, kBlock);
        for (std::size_t sent = 0; sent < kSourceBytes; sent += kBlock) {
            if (!stream.sendAll(block.substr(0, std::min(kBlock, kSourceBytes - sent)))) return;
        }
    }

private:
    void run() {
        // Bounded by the destructor: each poll lasts 20 ms.
        while (!stopping_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) != 1) continue;
            const int fd = ::accept(fd_, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            workers_.emplace_back([this, fd] {
                Stream stream(fd);
                serve_(stream);
            });
        }
    }

    Serve serve_;
    int fd_ = -1;
    unsigned short port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
};

}  // namespace tunneltest
