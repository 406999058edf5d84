// The simulated server's basic-trigger history read over several
// connections: which samples each connection is handed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "areas/port/PortClientFixture.h"
#include "areas/trigger/TriggerObjects.h"
#include "communication/TriggerCommands.h"
#include "rpc/Client.h"
#include "rpc/Command.h"

namespace kestrix {
namespace testserver {
namespace {

namespace Trigger = Orvanta::Communication::Trigger;
using Orvanta::RPC::Client;
using Orvanta::RPC::RemoteId;

constexpr long long kInterval = 10000000LL;  // 10 ms, the shortest accepted

class TriggerHistory : public PortClientFixture {
protected:
    std::unique_ptr<Client> connect() { return std::make_unique<Client>(server().host(), server().port(), 5); }

    // The time stamps of one reply's cumulative samples, after checking that
    // its interval samples carry the same.
    static std::vector<long long> Stamps(const Trigger::History& history) {
        std::vector<long long> cumulative;
        for (const auto& counters : history.cumulative) cumulative.push_back(counters.at(Trigger::CounterId::Timestamp));
        std::vector<long long> interval;
        for (const auto& counters : history.interval) interval.push_back(counters.at(Trigger::CounterId::Timestamp));
        EXPECT_EQ(interval, cumulative);
        return cumulative;
    }
    static std::vector<long long> Read(Client& client, const RemoteId& trigger) {
        return Stamps(client.do_send<Trigger::GetHistoryCounters>(std::make_tuple(trigger)));
    }
    // `count` consecutive samples from `first` on.
    static std::vector<long long> Run(long long first, std::size_t count, long long interval = kInterval) {
        std::vector<long long> stamps;
        for (std::size_t i = 0; i < count; ++i) stamps.push_back(first + static_cast<long long>(i) * interval);
        return stamps;
    }
    std::size_t readers(const RemoteId& trigger) {
        return server().onLoop([&] { return state().objects.get<BasicTrigger>(trigger)->sampling.readers(); });
    }
};

// A connection is handed every kept sample first, then from the newest it
// was handed on (which may have grown or closed since), in single and
// batched reads alike; another connection keeps its own account, a new
// interval duration starts every account over, and an ended connection
// is forgotten.
TEST_F(TriggerHistory, EachConnectionIsHandedEachSampleOnceAndTheNewestAgain) {
    const RemoteId trigger = client().do_send<Trigger::CreateBasic>(std::make_tuple(port_));
    client().do_send<Trigger::SetIntervalDuration>(std::make_tuple(trigger, kInterval));
    std::this_thread::sleep_for(std::chrono::milliseconds(4 * kInterval / 1000000));  // four samples or more

    const std::vector<long long> first = Read(client(), trigger);
    ASSERT_GE(first.size(), 4u);
    EXPECT_EQ(first, Run(first.front(), first.size()));
    const std::vector<long long> second = Read(client(), trigger);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second, Run(first.back(), second.size()));

    std::unique_ptr<Client> other = connect();
    const std::vector<long long> others = Read(*other, trigger);
    ASSERT_FALSE(others.empty());
    EXPECT_EQ(others, Run(first.front(), others.size()));
    EXPECT_GE(others.back(), second.back());
    EXPECT_EQ(readers(trigger), 2u);

    Orvanta::Communication::Batch<Orvanta::Communication::Bound<Trigger::GetHistoryCounters>> batch;
    batch.append(trigger);
    const std::vector<Trigger::History> batched = client().do_send<decltype(batch)>(batch.arguments());
    ASSERT_EQ(batched.size(), 1u);
    const std::vector<long long> third = Stamps(batched[0]);
    ASSERT_FALSE(third.empty());
    EXPECT_EQ(third, Run(second.back(), third.size()));

    other->do_send<Trigger::SetIntervalDuration>(std::make_tuple(trigger, 2 * kInterval));
    std::this_thread::sleep_for(std::chrono::milliseconds(8 * kInterval / 1000000));
    const std::vector<long long> anew = Read(client(), trigger);
    const std::vector<long long> othersAnew = Read(*other, trigger);
    ASSERT_GE(anew.size(), 4u);
    EXPECT_EQ(anew, Run(anew.front(), anew.size(), 2 * kInterval));
    EXPECT_EQ(othersAnew, Run(anew.front(), othersAnew.size(), 2 * kInterval));

    other.reset();
    for (int poll = 0; poll < 1000 && readers(trigger) != 1; ++poll)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(readers(trigger), 1u);
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
