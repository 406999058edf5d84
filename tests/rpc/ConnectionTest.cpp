// The framed connection against a scripted loopback peer.
#include <gtest/gtest.h>

#include <future>
#include <random>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include "rpc/Compression.h"
#include "rpc/Connection.h"
#include "rpc/FakePeer.h"

namespace Orvanta {
namespace {

using RPC::Expected;
using RPC::MessageProtocol::MessageClient;
using Testing::FakePeer;
using Testing::Frame;
using Testing::kWait;
using Testing::LogCapture;

// Every outcome handed to one or more callbacks, in call order.
class Outcomes {
public:
    // The tag is stored with each outcome so a test can tell which of several callbacks was
    // called. Each outcome is appended under the lock and then waiters are woken, because
    // callbacks run on the I/O thread while the test thread reads.
    MessageClient::Callback callback(uint32_t tag = 0) {
        return [this, tag](Expected<std::string> e) {
            std::lock_guard<std::mutex> lock(mutex_);
            got_.emplace_back(tag, std::move(e));
            changed_.notify_all();
        };
    }
    // Waits at most kWait and returns false on timeout, so tests can ASSERT on the result instead
    // of hanging when a reply never comes.
    bool waitCount(std::size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kWait, [&] { return got_.size() >= n; });
    }
    // Returns a copy taken under the lock, so callers can index it while the I/O thread keeps
    // appending; each call makes a fresh copy.
    std::vector<std::pair<uint32_t, Expected<std::string>>> all() {
        std::lock_guard<std::mutex> lock(mutex_);
        return got_;
    }
    // The bool comparison adds 1 for each matching entry and 0 otherwise.
    std::size_t countTag(uint32_t tag) {
        std::size_t n = 0;
        for (auto& g : all()) n += g.first == tag;
        return n;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<uint32_t, Expected<std::string>>> got_;
};

// Each char takes the low byte of a 32-bit Mersenne Twister output, so the same seed always gives
// the same bytes and a failing body can be reproduced; such data does not compress.
std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen());
    return s;
}

// A connection to a fresh peer, run on its own I/O thread.
class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Create connects on the test thread before the I/O thread exists, and it throws if the
        // connect fails. The work guard declared below keeps io_.run() from returning while there
        // is no pending work.
        client_ = MessageClient::Create(io_, "127.0.0.1", peer_.port(), 10);
        thread_ = std::thread([this] { io_.run(); });
    }

    void TearDown() override {
        // If Create threw in SetUp, no thread was started and there is nothing to close or join.
        if (!thread_.joinable()) return;
        // Closing on the I/O thread keeps close from racing the connection's own handlers. Only
        // after that are the guard released and the loop stopped.
        onIoThread([this] { client_->close(); });
        work_.reset();
        io_.stop();
        thread_.join();
    }

    // Runs `f` on the I/O thread and waits (bounded) for it.
    template <class F>
    auto onIoThread(F f) -> decltype(f()) {
        // The packaged_task is held in a shared_ptr because the handler given to post must be
        // copyable and a packaged_task is move-only. A value or an exception from f reaches the
        // caller through the future.
        auto task = std::make_shared<std::packaged_task<decltype(f())()>>(std::move(f));
        auto result = task->get_future();
        boost::asio::post(io_, [task] { (*task)(); });
        // Bounded so that a blocked loop fails the test instead of hanging it.
        if (result.wait_for(kWait) != std::future_status::ready) throw std::runtime_error("I/O thread stuck");
        return result.get();
    }

    unsigned int send(const std::string& body, MessageClient::Callback cb, bool persistent = false) {
        // Any exception thrown by client_->send is rethrown here by result.get(); the late-send
        // check in the peer-close test relies on this.
        return onIoThread([&] { return client_->send(body, cb, persistent); });
    }

    // Captures every log line from TRACE up, so tests can assert on exact error texts.
    LogCapture log_{Logging::TRACE};
    // peer_ is declared before client_, so its port already exists when SetUp connects.
    FakePeer peer_;
    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_{boost::asio::make_work_guard(io_)};
    std::shared_ptr<MessageClient> client_;
    std::thread thread_;
    Outcomes outcomes_;
};

// ---- connecting -------------------------------------------------------------

struct ConnectFailure {
    const char* label;
    std::string host;
    // Says whether the caught error's dynamic type must be the ConnectionTimeout subclass.
    bool timeout;  // ConnectionTimeout rather than plain ConnectionError
};

class ConnectFailureTest : public ::testing::TestWithParam<ConnectFailure> {};

// Each case connects to ClosedPort with a 60 limit and catches by the base type. The refused case
// is still expected to be a ConnectionTimeout, yet without the timer's log line.
TEST_P(ConnectFailureTest, ReportsTheConnectPhaseError) {
    const ConnectFailure& c = GetParam();
    LogCapture log(Logging::TRACE);
    boost::asio::io_context io;
    const unsigned short port = Testing::ClosedPort();
    try {
        // A refused connection must fail at once, not by the long timer.
        MessageClient::Create(io, c.host, port, 60);
        FAIL() << "connected";
    } catch (const MessageClient::ConnectionError& e) {
        // The catch is by base class, so the dynamic_cast is what tells the subclass apart.
        EXPECT_EQ(c.timeout, dynamic_cast<const MessageClient::ConnectionTimeout*>(&e) != nullptr);
        EXPECT_STREQ(c.timeout ? "ConnectionTimeout" : "ConnectionError", e.what());
        EXPECT_EQ(c.host, e.host());
        EXPECT_EQ(port, e.port());
    }
    // The timer's log line must be absent; the dropped-attempt test below expects it present.
    EXPECT_TRUE(log.find(Logging::INFO, "Connection timeout detected").empty());
}

// The lambda names each instance after its label, for example
// ConnectFailureTest.ReportsTheConnectPhaseError/Refused. The .invalid top-level domain is
// reserved and does not resolve.
INSTANTIATE_TEST_SUITE_P(Connect, ConnectFailureTest,
                         ::testing::Values(ConnectFailure{"Unresolvable", "nosuchhost.invalid", false},
                                           ConnectFailure{"Refused", "127.0.0.1", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// Name resolution under the connect deadline, with a scripted lookup.
TEST(ResolveBeforeTest, NumericAddressesNeedNoLookup) {
    int lookups = 0;
    // This lookup only counts its calls. Numeric hosts must be parsed directly, so it is never
    // called and lookups stays 0.
    const MessageClient::Lookup counting = [&lookups](const std::string&, const std::string&) {
        ++lookups;
        return boost::asio::ip::tcp::resolver::results_type();
    };
    // Covers one IPv4 literal and one IPv6 literal. Each must yield exactly one endpoint on port
    // 9101.
    for (const char* host : {"127.0.0.1", "::1"}) {
        const auto endpoints = MessageClient::ResolveBefore(
            host, 9101, std::chrono::steady_clock::now() + std::chrono::seconds(5), counting);
        ASSERT_EQ(1u, endpoints.size()) << host;
        EXPECT_EQ(boost::asio::ip::make_address(host), endpoints.begin()->endpoint().address());
        EXPECT_EQ(9101, endpoints.begin()->endpoint().port());
    }
    EXPECT_EQ(0, lookups);
}

TEST(ResolveBeforeTest, ALookupThatOutlivesTheDeadlineEndsAsATimeout) {
    // The lookup blocks until the test releases it, after the wait gave up.
    auto release = std::make_shared<std::promise<void>>();
    // The lookup captures the shared future and the shared_ptr promise by value, so they stay
    // valid while it keeps running after ResolveBefore has already given up.
    std::shared_future<void> released = release->get_future().share();
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> lookupEnded = finished->get_future();
    const MessageClient::Lookup hanging = [released, finished](const std::string&, const std::string&) {
        released.wait();
        finished->set_value();
        return boost::asio::ip::tcp::resolver::results_type();
    };
    try {
        // The deadline is 100 ms away and the lookup cannot return before release, so only the
        // deadline can end this call.
        MessageClient::ResolveBefore("agents.example", 9101,
                                     std::chrono::steady_clock::now() + std::chrono::milliseconds(100), hanging);
        FAIL() << "resolved";
    } catch (const MessageClient::ConnectionTimeout& e) {
        EXPECT_EQ("agents.example", e.host());
        EXPECT_EQ(9101, e.port());
    }
    // Released only after the timeout was caught. lookupEnded then shows the abandoned lookup
    // still ran to its end rather than being left blocked.
    release->set_value();
    EXPECT_EQ(std::future_status::ready, lookupEnded.wait_for(kWait));
}

TEST(ResolveBeforeTest, HandsBackTheLookupsEndpointsOrItsError) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Checks that the port reaches the lookup as the decimal service string "9101". The result
    // holds one endpoint at a documentation address.
    const MessageClient::Lookup found = [](const std::string& host, const std::string& service) {
        EXPECT_EQ("agents.example", host);
        EXPECT_EQ("9101", service);
        return boost::asio::ip::tcp::resolver::results_type::create(
            boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("192.0.2.7"), 9101), host, service);
    };
    const auto endpoints = MessageClient::ResolveBefore("agents.example", 9101, deadline, found);
    ASSERT_EQ(1u, endpoints.size());
    EXPECT_EQ("192.0.2.7", endpoints.begin()->endpoint().address().to_string());

    // The lookup's own error must come back as a system_error with its code unchanged.
    const MessageClient::Lookup failing = [](const std::string&, const std::string&)
        -> boost::asio::ip::tcp::resolver::results_type {
        throw boost::system::system_error(boost::asio::error::host_not_found);
    };
    try {
        MessageClient::ResolveBefore("agents.example", 9101, deadline, failing);
        FAIL() << "resolved";
    } catch (const boost::system::system_error& e) {
        EXPECT_EQ(boost::asio::error::host_not_found, e.code());
    }
}

// A listener whose accept queue is full drops further connection attempts;
// only the timer ends the connect then.
TEST(ConnectTimeoutTest, DroppedAttemptEndsByTheTimer) {
    // addr is zero-initialized, so sin_port is 0 and bind takes a port the kernel picks;
    // getsockname then reads that port back.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    ASSERT_EQ(0, ::listen(listener, 0));
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const unsigned short port = ntohs(addr.sin_port);
    // Fill the accept queue (backlog 0 admits one or two) with nonblocking connects.
    std::vector<int> fillers;
    // Nonblocking sockets let each connect return at once. None is ever accepted, so together they
    // fill the backlog-0 queue.
    for (int i = 0; i < 4; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(fd);
    }

    LogCapture log(Logging::TRACE);
    boost::asio::io_context io;
    // With a 1 limit the attempt has to end by the timer. Unlike the refused case above, the
    // timer's log line must appear.
    EXPECT_THROW(MessageClient::Create(io, "127.0.0.1", port, 1), MessageClient::ConnectionTimeout);
    EXPECT_FALSE(log.find(Logging::INFO, "Connection timeout detected. Closing the socket!").empty());

    for (int fd : fillers) ::close(fd);
    ::close(listener);
}

// ---- writing ----------------------------------------------------------------

TEST_F(ConnectionTest, FramesSentBackToBackArriveWholeAndInOrder) {
    // Large incompressible bodies need many socket writes each; frames
    // written concurrently would interleave and corrupt each other.
    std::vector<std::string> bodies;
    // The bodies are 3145728 to 3145731 bytes with seeds 0 to 3, so no two are alike.
    for (unsigned i = 0; i < 4; ++i) bodies.push_back(RandomBytes(3 * 1024 * 1024 + i, i));
    // All four sends run in one handler on the I/O thread. Each later send is therefore queued
    // while earlier frames are still being written.
    const std::vector<unsigned int> ids = onIoThread([&] {
        std::vector<unsigned int> out;
        for (auto& b : bodies) out.push_back(client_->send(b, outcomes_.callback(), false));
        return out;
    });

    ASSERT_TRUE(peer_.waitForRequests(bodies.size()));
    const auto got = peer_.requests();
    ASSERT_EQ(bodies.size(), got.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Frames arrive in send order with their ids. EXPECT_TRUE with == is used so a mismatch
        // does not print megabytes of body.
        EXPECT_EQ(ids[i], got[i].id);
        EXPECT_EQ(0, got[i].flags) << "random data does not shrink";
        EXPECT_TRUE(got[i].body == bodies[i]) << "frame " << i << " corrupted";
    }
    // Ids grow strictly in send order.
    for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]);
}

// ---- reading ----------------------------------------------------------------

struct DeliveredBody {
    const char* label;
    std::string body;
    // When set, the peer compresses the reply and marks it with flag 1.
    bool compress;
};

class DeliveryTest : public ConnectionTest, public ::testing::WithParamInterface<DeliveredBody> {};

TEST_P(DeliveryTest, ReplyBodyReachesTheCallback) {
    const DeliveredBody& c = GetParam();
    // Waiting for the request first ensures the reply's id is one the client is waiting on.
    const unsigned id = send("request", outcomes_.callback());
    ASSERT_TRUE(peer_.waitForRequests(1));
    if (c.compress) peer_.sendFrame(id, RPC::Compress(c.body), 1);
    else peer_.sendFrame(id, c.body);
    ASSERT_TRUE(outcomes_.waitCount(1));
    ASSERT_TRUE(outcomes_.all()[0].second.valid());
    // Compared with == so a failure does not print the 200000-byte body.
    EXPECT_TRUE(outcomes_.all()[0].second.get() == c.body);
}

INSTANTIATE_TEST_SUITE_P(Bodies, DeliveryTest,
                         ::testing::Values(DeliveredBody{"Empty", "", false},
                                           DeliveredBody{"Plain", std::string("a\0b", 3), false},
                                           DeliveredBody{"Compressed", std::string(200000, 'z'), true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ConnectionTest, UnknownReplyIdIsLoggedAndSkipped) {
    const unsigned id = send("request", outcomes_.callback());
    ASSERT_TRUE(peer_.waitForRequests(1));
    // 1000 past the only id issued, so no callback waits for it. It is sent before the real answer
    // to show reading goes on after it.
    const uint32_t stray = id + 1000;
    peer_.sendFrame(stray, "stray");
    peer_.sendFrame(id, "answer");
    ASSERT_TRUE(outcomes_.waitCount(1));
    EXPECT_EQ("answer", outcomes_.all()[0].second.get());
    EXPECT_EQ(std::vector<std::string>{"Client received response with unknown message id: " + std::to_string(stray)},
              log_.find(Logging::ERROR, "Client received response with unknown message id: "));
}

TEST_F(ConnectionTest, OneShotAnswersOncePersistentEveryTimeUntilRemoved) {
    const unsigned once = send("once", outcomes_.callback(1));
    // The true flag makes this callback persistent; tag 2 separates its outcomes from the
    // one-shot's tag 1.
    const unsigned every = send("every", outcomes_.callback(2), true);
    ASSERT_TRUE(peer_.waitForRequests(2));
    peer_.sendFrame(once, "o1");
    peer_.sendFrame(once, "o2");
    for (int i = 1; i <= 3; ++i) peer_.sendFrame(every, "e" + std::to_string(i));
    // 1 one-shot answer plus 3 persistent ones. The second "once" reply finds no callback.
    ASSERT_TRUE(outcomes_.waitCount(4));
    EXPECT_EQ(1u, outcomes_.countTag(1));
    EXPECT_EQ(3u, outcomes_.countTag(2));
    EXPECT_EQ("o1", outcomes_.all()[0].second.get());

    onIoThread([&] { client_->removePersistentCallback(every); });
    peer_.sendFrame(every, "e4");
    // The peer sends in order on one connection, so the marker's answer (the fifth outcome) proves
    // "e4" was already read and dropped.
    const unsigned marker = send("marker", outcomes_.callback(3));
    ASSERT_TRUE(peer_.waitForRequests(3));
    peer_.sendFrame(marker, "m");
    ASSERT_TRUE(outcomes_.waitCount(5));
    EXPECT_EQ(3u, outcomes_.countTag(2));
    const auto unknown = log_.find(Logging::ERROR, "Client received response with unknown message id: ");
    EXPECT_EQ(2u, unknown.size());  // the second "once" reply and the one after removal
    EXPECT_EQ("Client received response with unknown message id: " + std::to_string(every), unknown.back());
}

TEST_F(ConnectionTest, ThrowingCallbackIsLoggedAndReadingGoesOn) {
    // The first callback throws. The second reply must still reach its callback, and the
    // exception's text is logged once.
    const unsigned bad = send("bad", [](Expected<std::string>) { throw std::runtime_error("boom"); });
    const unsigned good = send("good", outcomes_.callback());
    ASSERT_TRUE(peer_.waitForRequests(2));
    peer_.sendFrame(bad, "x");
    peer_.sendFrame(good, "y");
    ASSERT_TRUE(outcomes_.waitCount(1));
    EXPECT_EQ("y", outcomes_.all()[0].second.get());
    EXPECT_EQ(std::vector<std::string>{"Caught exception from the client callback: boom"},
              log_.find(Logging::ERROR, "Caught exception from the client callback: "));
}

// ---- failing ----------------------------------------------------------------

TEST_F(ConnectionTest, PeerCloseFailsEachWaitingRequestOnceInIdOrder) {
    // Guards order and ids, which the failure callbacks touch from the I/O thread.
    std::mutex m;
    std::vector<unsigned> order;
    std::vector<unsigned> ids;
    for (unsigned i = 0; i < 3; ++i) {
        // Each callback checks the error's type, text, host and port. It records its own id, then
        // forwards the outcome to outcomes_ to be counted.
        const unsigned id = send("wait", [&, i](Expected<std::string> e) {
            EXPECT_TRUE(e.hasException<MessageClient::ConnectionError>());
            try {
                e.get();
            } catch (const MessageClient::ConnectionError& error) {
                EXPECT_STREQ("ConnectionError", error.what());
                EXPECT_EQ("127.0.0.1", error.host());
                EXPECT_EQ(peer_.port(), error.port());
            }
            std::lock_guard<std::mutex> lock(m);
            // ids is complete before any callback runs, because the peer closes only after all
            // sends have returned.
            order.push_back(ids.at(i));
            outcomes_.callback()(std::move(e));
        });
        std::lock_guard<std::mutex> lock(m);
        ids.push_back(id);
    }
    // Tag 9 marks the persistent callback, which must not receive the failure.
    send("persistent", outcomes_.callback(9), true);
    ASSERT_TRUE(peer_.waitForRequests(4));
    peer_.closeConnection();

    ASSERT_TRUE(outcomes_.waitCount(3));
    // One more round trip through the loop: nothing else may arrive.
    EXPECT_FALSE(onIoThread([&] { return client_->isOpen(); }));
    EXPECT_EQ(3u, outcomes_.all().size());
    EXPECT_EQ(0u, outcomes_.countTag(9)) << "persistent callbacks are not told";
    {
        std::lock_guard<std::mutex> lock(m);
        // Failures reached the callbacks in the order the requests were issued, which the write
        // test shows is rising id order.
        EXPECT_EQ(ids, order);
    }
    EXPECT_FALSE(client_->isOpen());

    // The exception from send reaches here through onIoThread's future, and exactly one error line
    // is logged for it.
    EXPECT_THROW(send("late", outcomes_.callback()), MessageClient::ConnectionError);
    EXPECT_EQ(1u, log_.find(Logging::ERROR, "RPC::MessageProtocol::MessageClient: send failed because socket is not open.")
                      .size());
}

struct BrokenFrame {
    const char* label;
    // Each case's frame is built with id 0 and differs in the one field its label names.
    std::string frame;  // the id is patched in by the test
    Logging::LogLevel level;
    std::string logLine;
};

class BrokenFrameTest : public ConnectionTest, public ::testing::WithParamInterface<BrokenFrame> {};

TEST_P(BrokenFrameTest, FailsTheConnection) {
    const BrokenFrame& c = GetParam();
    const unsigned id = send("request", outcomes_.callback());
    ASSERT_TRUE(peer_.waitForRequests(1));
    std::string frame = c.frame;
    // Writes the id into bytes 4 to 7, most significant byte first. For id 258 these bytes are 00
    // 00 01 02.
    for (int i = 0; i < 4; ++i) frame[4 + i] = static_cast<char>(id >> (24 - 8 * i));
    peer_.sendRaw(frame);

    // The one waiting request fails with ConnectionError. The client logs the reason, drops the
    // link and is closed.
    ASSERT_TRUE(outcomes_.waitCount(1));
    EXPECT_TRUE(outcomes_.all()[0].second.hasException<MessageClient::ConnectionError>());
    EXPECT_TRUE(log_.waitFor(c.level, c.logLine)) << c.logLine;
    EXPECT_TRUE(peer_.waitForDisconnect());
    EXPECT_FALSE(client_->isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, BrokenFrameTest,
    ::testing::Values(
        BrokenFrame{"CompressedGarbage", Frame(0, "definitely not zlib", 1), Logging::CRITICAL,
                    "RPC Error: Message decompression failed. Reason: Data error occurred during decompression."},
        BrokenFrame{"Version2", Frame(0, "x", 0, 2), Logging::ERROR, "RPC Error: unsupported version: 2"},
        BrokenFrame{"Options", Frame(0, "x", 0, 1, 1), Logging::ERROR,
                    "RPC Error: Unsupported Message options detected."},
        BrokenFrame{"LengthBelowHeader", Frame(0, "", 0, 1, 0, 11), Logging::ERROR, "RPC Error: Message length 11"},
        BrokenFrame{"LengthAboveLimit", Frame(0, "", 0, 1, 0, 104857601), Logging::ERROR,
                    "RPC Error: Message exceeds maximum allowed length 104857601/104857588"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Expected -----------------------------------------------------------------

TEST(ExpectedTest, HoldsValueOrError) {
    // A copy keeps the value, and error() is null while a value is held.
    Expected<std::string> value(std::string("body"));
    Expected<std::string> copy = value;
    EXPECT_TRUE(copy.valid());
    EXPECT_EQ("body", copy.get());
    EXPECT_EQ(nullptr, copy.error());

    // hasException matches through the base class, while get rethrows the exact subclass.
    // Copy-assigning the error keeps the subclass too.
    auto error = Expected<std::string>::fromException(MessageClient::ConnectionTimeout("h", 1));
    EXPECT_FALSE(error.valid());
    EXPECT_TRUE(error.hasException<MessageClient::ConnectionError>());
    EXPECT_THROW(error.get(), MessageClient::ConnectionTimeout);
    copy = error;
    EXPECT_THROW(copy.get(), MessageClient::ConnectionTimeout);
    Expected<std::string> moved(std::move(value));
    EXPECT_EQ("body", moved.get());
}

TEST(ExpectedTest, RefusesASlicedException) {
    // Passing a ConnectionTimeout through a base reference must be refused with invalid_argument,
    // rather than stored as a plain ConnectionError.
    const MessageClient::ConnectionTimeout timeout("h", 1);
    const MessageClient::ConnectionError& asBase = timeout;
    try {
        Expected<std::string>::fromException(asBase);
        FAIL() << "sliced";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("slicing detected", e.what());
    }
}

}  // namespace
}  // namespace Orvanta
