// A blocking loopback client for server tests: writes raw bytes or framed
// requests and reads whole frames. Every read waits at most its time-out.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "rpc/Compression.h"
#include "rpc/Message.h"
#include "rpc/RecursiveAttribute.h"
#include "rpc/Serialize.h"

namespace Orvanta {
namespace RPC {
namespace Testing {

// One received frame.
struct Frame {
    // Copied straight from header byte 1; bit kFlagCompressed picks whether `body` is inflated.
    uint8_t flags = 0;
    // Big-endian value of header bytes 4 to 7.
    uint32_t id = 0;
    std::string wireBody;  // as received (compressed when flags bit 0 is set)
    std::string body;      // inflated

    bool compressed() const { return (flags & MessageProtocol::kFlagCompressed) != 0; }
};

// A reply body split into result code and payload.
struct Reply {
    int code = 0;
    RecursiveAttribute payload;
};

// The body must deserialize to a list whose child 0 holds the result code and child 1 the payload.
// `at` throws std::out_of_range when fewer than two children arrive, and any further children are
// ignored.
inline Reply DecodeReply(const std::string& body) {
    RecursiveAttribute tree = Deserialize(body);
    const auto& items = tree.checkedElements<RecursiveAttribute>();
    Reply reply;
    Unpack(items.at(0), reply.code);
    reply.payload = items.at(1);
    return reply;
}

// Builds the two-child request list [name, args]; with the default `args` from List() the second
// child is an empty LIST.
inline std::string RequestBody(const std::string& name, const RecursiveAttribute& args) {
    return Serialize(RecursiveAttribute(std::vector<RecursiveAttribute>{Pack(name), args}));
}

// With no items this yields an empty LIST node, which compares unequal to a default
// RecursiveAttribute.
inline RecursiveAttribute List(std::vector<RecursiveAttribute> items = {}) {
    return RecursiveAttribute(std::move(items));
}

class RawFrameClient {
public:
    enum class Status { Ok, Closed, Timeout };

    // Connects only to the loopback address. On a failed connect the descriptor is closed before
    // throwing, so a throwing constructor leaves no open socket.
    explicit RawFrameClient(unsigned short port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) throw std::runtime_error("socket failed");
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            ::close(fd_);
            throw std::runtime_error("connect failed");
        }
    }
    ~RawFrameClient() { close(); }
    RawFrameClient(const RawFrameClient&) = delete;
    RawFrameClient& operator=(const RawFrameClient&) = delete;

    // Resetting fd_ to -1 makes repeated calls, and the destructor after an explicit close, do
    // nothing.
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // send may write only part of the buffer, so the loop resumes at `done`. MSG_NOSIGNAL turns a
    // write to a closed peer into an error instead of SIGPIPE, EINTR is retried, and a zero-byte
    // send counts as failure.
    void sendBytes(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw std::runtime_error("send failed");
            done += static_cast<std::size_t>(n);
        }
    }

    // Frames `body` with the next message id and sends it; returns the id.
    uint32_t sendBody(std::string body) {
        MessageProtocol::Message frame(std::move(body));
        sendBytes(frame.data());
        return frame.id();
    }

    uint32_t sendRequest(const std::string& name, const RecursiveAttribute& args = List()) {
        return sendBody(RequestBody(name, args));
    }

    // One deadline covers header and body, so `timeout` bounds the whole frame. The header carries
    // flags in byte 1, the id in bytes 4 to 7 and, in bytes 8 to 11, the frame length including
    // the header. With a 12-byte header and length 20, eight body bytes are read. A length below
    // the header size throws instead of wrapping the subtraction.
    Status readFrame(Frame& out, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::string header;
        Status s = readExact(header, MessageProtocol::kHeaderSize, deadline);
        if (s != Status::Ok) return s;
        auto b = reinterpret_cast<const unsigned char*>(header.data());
        out.flags = b[1];
        out.id = (uint32_t(b[4]) << 24) | (uint32_t(b[5]) << 16) | (uint32_t(b[6]) << 8) | b[7];
        const uint32_t length = (uint32_t(b[8]) << 24) | (uint32_t(b[9]) << 16) | (uint32_t(b[10]) << 8) | b[11];
        if (length < MessageProtocol::kHeaderSize) throw std::runtime_error("bad frame length");
        s = readExact(out.wireBody, length - MessageProtocol::kHeaderSize, deadline);
        if (s != Status::Ok) return s;
        out.body = out.compressed() ? Uncompress(out.wireBody) : out.wireBody;
        return Status::Ok;
    }

    // Waits for the peer to end the connection; Timeout when it stays open.
    // Bytes that arrive meanwhile are discarded.
    Status waitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        // The loop only ends on a non-Ok status, so the result is Closed on end of stream or error
        // and Timeout otherwise, never Ok.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            std::string chunk;
            Status s = readSome(chunk, 4096, deadline);
            if (s != Status::Ok) return s;
        }
    }

private:
    // `out` is cleared first, so a partial read from a failed attempt is not kept; n of 0 returns
    // Ok without touching the socket.
    Status readExact(std::string& out, std::size_t n, std::chrono::steady_clock::time_point deadline) {
        out.clear();
        while (out.size() < n) {
            Status s = readSome(out, n - out.size(), deadline);
            if (s != Status::Ok) return s;
        }
        return Status::Ok;
    }

    // Appends at most `max` bytes once some are there.
    Status readSome(std::string& out, std::size_t max, std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return Status::Timeout;
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return Status::Closed;
            if (ready == 0) return Status::Timeout;
            std::vector<char> buf(max);
            const ssize_t n = ::recv(fd_, buf.data(), max, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Status::Closed;
            out.append(buf.data(), static_cast<std::size_t>(n));
            return Status::Ok;
        }
    }

    // -1 marks a socket that is closed or was never opened.
    int fd_ = -1;
};

}  // namespace Testing
}  // namespace RPC
}  // namespace Orvanta
