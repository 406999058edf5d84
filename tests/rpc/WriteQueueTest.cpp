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
using Testing::Eventually;
using Testing::FakePeer;
using Testing::Int32;
using Testing::kWait;
using Testing::List;
using Testing::Strings;

const std::string kBlob(4000, 'b');  // below the compression threshold: frames keep their size
constexpr std::size_t kOneMessage = 4000 + 100;
constexpr long long kMostFrames = 20000;  // 80 MB: far past the bound and the socket buffers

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
            if (r.name == "Queue.Flood") p.reply(r.id, 100, Int32(0));
            if (r.name == "Queue.Echo") p.reply(r.id, 100, r.args.checkedElements<RPC::RecursiveAttribute>().at(0));
        });
    }
    void TearDown() override { gate_.open(); }

    Gate gate_;
    std::atomic<bool> held_{false};
    FakePeer peer_{{"Queue.Flood", "Queue.Echo"}};
};

// An interrupt check that only notes that a wait for a reply has begun,
// which is once the request is queued.
struct ReplyWatch {
    std::atomic<bool> waiting{false};
    static bool Check(void* self) {
        static_cast<ReplyWatch*>(self)->waiting = true;
        return false;
    }
};

// A blocking call that says when it waits for its reply.
int WatchedEcho(Client& client, int value, ReplyWatch& watch) {
    RPC::WaitInterruptScope scope(&ReplyWatch::Check, &watch);
    return client.do_send<Communication::Queue::Echo>(std::make_tuple(value));
}

// One thread floods while the peer reads nothing: what waits stays within
// the bound and one message. A blocking call of another thread goes out
// ahead of the flood's waiting frames; the flooding thread's own blocking
// call after its interrupted send goes out behind every frame it sent.
TEST_F(WriteQueueTest, FloodWaitsForRoomAndBlockingCallsKeepTheirTurn) {
    Client client("127.0.0.1", peer_.port(), 10);
    RoomWatch watch;
    ReplyWatch ownReply;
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
        return WatchedEcho(client, 2, ownReply);
    });
    ASSERT_TRUE(Eventually([&] { return watch.blocked(); })) << client.queuedBytes() << " bytes queued";

    // The newest flood frame waits behind megabytes of older ones.
    const long long newest = watch.returned.load() - 1;
    ReplyWatch otherReply;
    auto other = std::async(std::launch::async, [&] { return WatchedEcho(client, 1, otherReply); });
    ASSERT_TRUE(Eventually([&] { return otherReply.waiting.load(); }));
    watch.stop = true;
    ASSERT_TRUE(Eventually([&] { return ownReply.waiting.load(); })) << "the interrupted flood never ended";
    gate_.open();
    ASSERT_EQ(std::future_status::ready, other.wait_for(kWait));
    ASSERT_EQ(std::future_status::ready, flood.wait_for(kWait));
    EXPECT_EQ(1, other.get());
    EXPECT_EQ(2, flood.get());

    EXPECT_LE(mostQueued.load(), Channel::kMaxQueuedBytes + kOneMessage);
    ASSERT_TRUE(peer_.waitForRequestsNamed("Queue.Echo", 2));
    const auto calls = peer_.calls();
    std::vector<long long> floodSeqs, sent;
    for (const auto& r : calls)
        if (r.name == "Queue.Flood") floodSeqs.push_back(SeqOf(r));
    for (long long seq = 0; seq < watch.returned.load(); ++seq) sent.push_back(seq);
    EXPECT_EQ(sent, floodSeqs) << "every returned flood request arrives once, in order; the interrupted one never";
    const auto echo = [](int value) {
        return [value](const FakePeer::Request& r) { return r.name == "Queue.Echo" && r.args == List({Int32(value)}); };
    };
    const std::size_t newestAt =
        PositionOf(calls, [&](const FakePeer::Request& r) { return r.name == "Queue.Flood" && SeqOf(r) == newest; });
    EXPECT_LT(PositionOf(calls, echo(1)), newestAt) << "another thread's call waited behind the flood";
    EXPECT_EQ(calls.size() - 1, PositionOf(calls, echo(2))) << "the flooding thread's call overtook its own requests";
    EXPECT_EQ(0u, client.queuedBytes());
}

// While the peer answers none of them, only kMaxInFlight bytes of
// fire-and-forget requests (and one frame) go out; a blocking call goes out
// behind those alone, and each answer lets more go.
TEST(WriteQueueWindowTest, UnansweredFireAndForgetRequestsHoldBackTheRest) {
    constexpr long long kFrames = 100;  // about 400 KB
    std::mutex mutex;
    std::vector<uint32_t> unanswered;
    FakePeer peer({"Queue.Flood", "Queue.Echo"});
    peer.respond([&](FakePeer& p, const FakePeer::Request& r) {
        if (r.name == "Queue.Echo") p.reply(r.id, 100, r.args.checkedElements<RPC::RecursiveAttribute>().at(0));
        std::lock_guard<std::mutex> lock(mutex);
        if (r.name == "Queue.Flood") unanswered.push_back(r.id);
    });
    const auto answerWaiting = [&] {
        std::vector<uint32_t> ids;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ids.swap(unanswered);
        }
        for (uint32_t id : ids) peer.reply(id, 100, Int32(0));
    };
    Client client("127.0.0.1", peer.port(), 10);
    std::thread([&] {
        for (long long seq = 0; seq < kFrames; ++seq) client.send_no_return<Communication::Queue::Flood>(seq, kBlob);
    }).join();
    std::size_t all = 0;  // the bytes of every flood frame
    for (long long seq = 0; seq < kFrames; ++seq)
        all += 12 + RPC::Serialize(List({Strings({"Queue.Flood"}), RPC::PackValue(std::make_tuple(seq, kBlob))})).size();
    // Once a window's worth is out, nothing more goes until an answer comes.
    ASSERT_TRUE(Eventually([&] { return client.queuedBytes() <= all - Channel::kMaxInFlight; }));
    EXPECT_EQ(3, client.do_send<Communication::Queue::Echo>(std::make_tuple(3)));

    const std::size_t before =
        PositionOf(peer.calls(), [](const FakePeer::Request& r) { return r.name == "Queue.Echo"; });
    EXPECT_LE(before, Channel::kMaxInFlight / kBlob.size() + 1);
    ASSERT_TRUE(Eventually([&] {
        answerWaiting();
        return peer.calls().size() == kFrames + 1;
    }));
    answerWaiting();
    std::vector<long long> floodSeqs, sent;
    for (const auto& r : peer.calls())
        if (r.name == "Queue.Flood") floodSeqs.push_back(SeqOf(r));
    for (long long seq = 0; seq < kFrames; ++seq) sent.push_back(seq);
    EXPECT_EQ(sent, floodSeqs);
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
