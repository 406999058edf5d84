// What waits to be written on one connection is bounded: a fire-and-forget
// flood against a peer that stops reading waits for room, is released with
// the connection, and does not hold up other threads' calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "rpc/Channel.h"
#include "rpc/Client.h"
#include "rpc/Command.h"
#include "rpc/FakePeer.h"
#include "rpc/WaitScope.h"

namespace Orvanta {
namespace Communication {
namespace Queue {
ORVANTA_COMMAND(Flood, int(long long, std::string));
ORVANTA_COMMAND(Echo, int(int));
}  // namespace Queue
}  // namespace Communication

namespace {

using RPC::Client;
using RPC::MessageProtocol::Channel;
using RPC::MessageProtocol::MessageClient;
using Testing::FakePeer;
using Testing::Int32;
using Testing::kWait;
using Testing::List;
using Testing::Strings;

const std::string kBlob(4000, 'b');  // below the compression threshold: frames keep their size
constexpr std::size_t kOneMessage = 4000 + 100;
constexpr long long kMostFrames = 20000;  // 80 MB: far past the bound and the socket buffers

template <class F>
bool Eventually(F done) {
    const auto until = std::chrono::steady_clock::now() + kWait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Holds the peer's thread inside its first flood request, so that it reads
// nothing more, until opened.
class Gate {
public:
    void hold() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, kWait, [&] { return open_; });
    }
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// The interrupt check of a flooding thread. It runs only while a send waits
// for room: its first run records how many sends had returned and says so;
// it asks to stop once `stop` is set.
struct RoomWatch {
    std::atomic<long long> returned{0};
    std::atomic<long long> blockedAfter{-1};
    std::atomic<bool> stop{false};
    std::atomic<bool> stopped{false};
    static bool Check(void* self) {
        auto* watch = static_cast<RoomWatch*>(self);
        long long none = -1;
        watch->blockedAfter.compare_exchange_strong(none, watch->returned.load());
        if (!watch->stop.load()) return false;
        watch->stopped = true;
        return true;
    }
    bool blocked() const { return blockedAfter.load() >= 0; }
};

long long SeqOf(const FakePeer::Request& r) {
    long long seq = -1;
    RPC::Unpack(r.args.checkedElements<RPC::RecursiveAttribute>().at(0), seq);
    return seq;
}

// Position of the first request that `match` accepts; the count when none.
template <class F>
std::size_t PositionOf(const std::vector<FakePeer::Request>& calls, F match) {
    return static_cast<std::size_t>(std::find_if(calls.begin(), calls.end(), match) - calls.begin());
}

class WriteQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        peer_.respond([this](FakePeer& p, const FakePeer::Request& r) {
            if (r.name == "Queue.Flood" && !held_.exchange(true)) gate_.hold();
            if (r.name == "Queue.Echo") p.reply(r.id, 100, r.args.checkedElements<RPC::RecursiveAttribute>().at(0));
        });
    }
    void TearDown() override { gate_.open(); }

    Gate gate_;
    std::atomic<bool> held_{false};
    FakePeer peer_{{"Queue.Flood", "Queue.Echo"}};
};

// One thread floods while the peer reads nothing: what waits stays within
// the bound and one message. A blocking call of another thread goes out
// ahead of the flood's waiting frames; the flooding thread's own blocking
// call after its interrupted send goes out behind every frame it sent.
TEST_F(WriteQueueTest, FloodWaitsForRoomAndBlockingCallsKeepTheirTurn) {
    Client client("127.0.0.1", peer_.port(), 10);
    RoomWatch watch;
    std::atomic<std::size_t> mostQueued{0};
    auto flood = std::async(std::launch::async, [&] {
        {
            RPC::WaitInterruptScope scope(&RoomWatch::Check, &watch);
            for (long long seq = 0; seq < kMostFrames && !watch.stopped; ++seq) {
                client.send_no_return<Communication::Queue::Flood>(seq, kBlob);
                if (!watch.stopped) ++watch.returned;
                mostQueued = std::max(mostQueued.load(), client.queuedBytes());
            }
        }
        return client.do_send<Communication::Queue::Echo>(std::make_tuple(2));
    });
    ASSERT_TRUE(Eventually([&] { return watch.blocked(); })) << client.queuedBytes() << " bytes queued";
    const long long lastBefore = watch.blockedAfter.load() - 1;
    ASSERT_GE(lastBefore, 0);

    const std::size_t queued = client.queuedBytes();
    auto other = std::async(std::launch::async,
                            [&] { return client.do_send<Communication::Queue::Echo>(std::make_tuple(1)); });
    ASSERT_TRUE(Eventually([&] { return client.queuedBytes() > queued; }));
    watch.stop = true;
    ASSERT_EQ(std::future_status::ready, flood.wait_for(kWait)) << "the interrupted flood never ended";
    gate_.open();
    ASSERT_EQ(std::future_status::ready, other.wait_for(kWait));
    EXPECT_EQ(1, other.get());
    EXPECT_EQ(2, flood.get());

    EXPECT_LE(mostQueued.load(), Channel::kMaxQueuedBytes + kOneMessage);
    EXPECT_EQ(lastBefore + 1, watch.returned.load()) << "the interrupted send returned as sent";
    ASSERT_TRUE(peer_.waitForRequestsNamed("Queue.Echo", 2));
    const auto calls = peer_.calls();
    const auto echo = [](int value) {
        return [value](const FakePeer::Request& r) {
            return r.name == "Queue.Echo" && r.args == List({Int32(value)});
        };
    };
    const std::size_t lastFlood =
        PositionOf(calls, [&](const FakePeer::Request& r) { return r.name == "Queue.Flood" && SeqOf(r) == lastBefore; });
    ASSERT_LT(lastFlood, calls.size());
    EXPECT_LT(PositionOf(calls, echo(1)), lastFlood) << "another thread's call waited behind the flood";
    EXPECT_GT(PositionOf(calls, echo(2)), lastFlood) << "the flooding thread's call overtook its own requests";
    EXPECT_EQ(calls.size() - 2, static_cast<std::size_t>(lastBefore + 1)) << "every flood request arrived once";
    EXPECT_EQ(0u, client.queuedBytes());
}

struct ReleaseCase {
    const char* label;
    std::function<void(FakePeer&, Channel&)> end;
};

class WriteQueueReleaseTest : public WriteQueueTest, public ::testing::WithParamInterface<ReleaseCase> {};

// A flood blocked for room on a channel whose connection ends gets the
// connection's error, and nothing stays queued.
TEST_P(WriteQueueReleaseTest, BlockedSenderGetsTheConnectionError) {
    const int fd = MessageClient::ConnectDescriptor("127.0.0.1", peer_.port(), boost::posix_time::seconds(10));
    std::shared_ptr<Channel> channel = Channel::Start(fd, "127.0.0.1", peer_.port());
    const std::string body = RPC::Serialize(List({Strings({"Queue.Flood"}), List({Strings({kBlob})})}));
    RoomWatch watch;
    auto flood = std::async(std::launch::async, [&]() -> std::exception_ptr {
        RPC::WaitInterruptScope scope(&RoomWatch::Check, &watch);
        try {
            for (long long i = 0; i < kMostFrames; ++i) {
                EXPECT_EQ(RPC::WaitEnd::Ready, channel->sendNoReply(body));
                ++watch.returned;
            }
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    });
    ASSERT_TRUE(Eventually([&] { return watch.blocked(); }));
    GetParam().end(peer_, *channel);
    ASSERT_EQ(std::future_status::ready, flood.wait_for(kWait));
    const std::exception_ptr error = flood.get();
    ASSERT_TRUE(error);
    try {
        std::rethrow_exception(error);
    } catch (const MessageClient::ConnectionError& e) {
        EXPECT_EQ("127.0.0.1", e.host());
        EXPECT_EQ(peer_.port(), e.port());
    }
    EXPECT_TRUE(Eventually([&] { return channel->queuedBytes() == 0; }));
    EXPECT_THROW(channel->sendNoReply(body), MessageClient::ConnectionError);
    channel->close(std::chrono::milliseconds(0));
}

INSTANTIATE_TEST_SUITE_P(Ends, WriteQueueReleaseTest,
                         ::testing::Values(ReleaseCase{"PeerCloses", [](FakePeer& p, Channel&) { p.closeConnection(); }},
                                           ReleaseCase{"ShutDown", [](FakePeer&, Channel& c) { c.shutdown(); }}),
                         [](const auto& info) { return std::string(info.param.label); });

// Under a deadline a send that waits for room ends with it: nothing is
// queued for it, and the caller learns that the deadline passed.
TEST_F(WriteQueueTest, WaitForRoomEndsAtTheDeadline) {
    const int fd = MessageClient::ConnectDescriptor("127.0.0.1", peer_.port(), boost::posix_time::seconds(10));
    std::shared_ptr<Channel> channel = Channel::Start(fd, "127.0.0.1", peer_.port());
    const std::string body = RPC::Serialize(List({Strings({"Queue.Flood"}), List({Strings({kBlob})})}));
    RPC::WaitEnd end = RPC::WaitEnd::Ready;
    std::size_t queued = 0;
    {
        RPC::WaitDeadlineScope deadline(std::chrono::steady_clock::now() + std::chrono::seconds(2));
        for (long long i = 0; i < kMostFrames && end == RPC::WaitEnd::Ready; ++i) {
            queued = channel->queuedBytes();
            end = channel->sendNoReply(body);
        }
    }
    EXPECT_EQ(RPC::WaitEnd::Deadline, end);
    EXPECT_GE(queued, Channel::kMaxQueuedBytes);
    channel->shutdown();
    channel->close(std::chrono::milliseconds(0));
}

}  // namespace
}  // namespace Orvanta
