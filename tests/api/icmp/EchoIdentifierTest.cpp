// The echo identifier counters drawn from several threads at once: every
// identifier is handed out once, and together they are consecutive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "api/icmp/EchoIdentifier.h"

namespace {

TEST(EchoIdentifierCounter, ConcurrentDrawsAreDistinctAndConsecutive) {
    constexpr int kThreads = 4;
    constexpr int kDraws = 5000;  // kThreads * kDraws stays below 65536
    for (API::Detail::EchoIdentifierCounter* counter :
         {&API::Detail::ICMPv4Identifiers(), &API::Detail::ICMPv6Identifiers()}) {
        counter->TEST_NextSet(100);
        std::vector<std::vector<std::uint16_t>> drawn(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kDraws; ++i) drawn[t].push_back(counter->Draw());
            });
        }
        for (std::thread& thread : threads) thread.join();
        std::vector<std::uint16_t> all;
        for (const auto& part : drawn) all.insert(all.end(), part.begin(), part.end());
        std::sort(all.begin(), all.end());
        std::vector<std::uint16_t> expected(kThreads * kDraws);
        for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<std::uint16_t>(100 + i);
        EXPECT_EQ(all, expected);
        EXPECT_EQ(counter->Draw(), 100 + kThreads * kDraws);
    }
}

}  // namespace
