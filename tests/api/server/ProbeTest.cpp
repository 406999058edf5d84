// The compatibility probe against loopback listeners.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "api/server/CommunicationCompatibility.h"
#include "support/FixedPortLock.h"

namespace {

using API::CommunicationCompatibility;

// A listening TCP socket on a loopback address with a system-chosen port.
class ProbeListener {
public:
    // `dualStack`: listen on every IPv6 and IPv4 address (for the probe of
    // the empty host, which may resolve to ::1 or 127.0.0.1).
    explicit ProbeListener(bool dualStack = false, int backlog = 16) {
        if (dualStack) {
            fd_ = ::socket(AF_INET6, SOCK_STREAM, 0);
            if (fd_ >= 0) {
                int off = 0;
                ::setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
                sockaddr_in6 a{};
                a.sin6_family = AF_INET6;
                a.sin6_addr = in6addr_any;
                if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) close();
            }
        }
        if (fd_ < 0) {
            fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) close();
        }
        if (fd_ < 0 || ::listen(fd_, backlog) != 0) {
            close();
            return;
        }
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length);
        port_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                            : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    }
    ~ProbeListener() { close(); }
    ProbeListener(const ProbeListener&) = delete;
    ProbeListener& operator=(const ProbeListener&) = delete;

    bool ok() const { return fd_ >= 0; }
    int port() const { return port_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // Accepts one pending connection (waiting at most 5 s) and reads it to
    // its end; returns the bytes read, or -1 when nothing connected.
    long acceptAndDrain() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) return -1;
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return -1;
        long total = 0;
        char buffer[256];
        for (int i = 0; i < 100; ++i) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 5000) != 1) break;
            const ssize_t n = ::read(c, buffer, sizeof buffer);
            if (n <= 0) break;
            total += n;
        }
        ::close(c);
        return total;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(ProbeTest, ListeningPortAcceptsAndNothingIsSent) {
    ProbeListener listener;
    ASSERT_TRUE(listener.ok());
    EXPECT_TRUE(CommunicationCompatibility::CheckServer("127.0.0.1", listener.port()));
    EXPECT_EQ(0, listener.acceptAndDrain());  // connected, then closed without a byte
}

TEST(ProbeTest, EmptyHostProbesTheLoopbackAddress) {
    ProbeListener listener(true);
    ASSERT_TRUE(listener.ok());
    EXPECT_TRUE(CommunicationCompatibility::CheckServer("", listener.port()));
}

TEST(ProbeTest, FailuresAreTheAnswerFalse) {
    int closedPort;
    {
        ProbeListener gone;
        ASSERT_TRUE(gone.ok());
        closedPort = gone.port();
    }
    const std::vector<std::pair<std::string, int>> cases = {
        {"127.0.0.1", closedPort},      // refused
        {"bad host name", 9001},        // does not resolve (and asks no name server)
        {"127.0.0.1", -1},              // no such service
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(CommunicationCompatibility::CheckServer(c.first, c.second)) << c.first << ":" << c.second;
    }
}

// A listener whose accept queue is full drops further handshakes, as a
// silent network does: the probe gives up after its connect bound.
TEST(ProbeTest, SilentHostCannotHoldTheProbe) {
    ProbeListener listener(false, 0);
    ASSERT_TRUE(listener.ok());
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(listener.port()));
    std::vector<int> fillers;
    bool silent = false;
    for (int i = 0; i < 8 && !silent; ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        fillers.push_back(s);
        ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        pollfd p{s, POLLOUT, 0};
        silent = ::poll(&p, 1, 300) == 0;  // this handshake was not answered
    }
    if (silent) {
        EXPECT_FALSE(CommunicationCompatibility::CheckServer("127.0.0.1", listener.port(), std::chrono::milliseconds(300)));
    }
    for (int s : fillers) ::close(s);
    if (!silent) GTEST_SKIP() << "this kernel answers handshakes beyond the accept queue";
}

TEST(ProbeTest, OlderGenerationIsProbedOnPort9001) {
    fixedport::Lock lock(9001);
    if (!lock.held()) FIXED_PORT_UNAVAILABLE(lock.failure());
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(9001);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        FIXED_PORT_UNAVAILABLE(fixedport::HeldElsewhere(9001));
    }
    EXPECT_TRUE(CommunicationCompatibility::CheckServer1x("127.0.0.1"));
    ::close(fd);
}

}  // namespace
