// The live-instance set's serials: an address names an object only while
// it lives, (address, serial) names it for good, also when objects come and
// go on several threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "api/core/CountedInstance.h"

namespace {

struct Counted : API::CountedInstance {
    int value = 0;
};

std::uint64_t SerialOf(const void* counted) { return API::LeakChecker::Instance().SerialGet(counted); }

// Objects built in one place in turn, so that each takes the address of
// the one before.
struct Place {
    alignas(Counted) unsigned char storage[sizeof(Counted)];
    const API::CountedInstance* Put() { return new (storage) Counted(); }
    void Drop() { reinterpret_cast<Counted*>(storage)->~Counted(); }
};

TEST(CountedInstanceTest, ASerialNamesOneObjectForGood) {
    Place place;
    const API::CountedInstance* first = place.Put();
    std::uint64_t serial = SerialOf(first);
    EXPECT_NE(0u, serial);
    place.Drop();
    EXPECT_EQ(0u, SerialOf(first));  // a dead address has none
    const API::CountedInstance* second = place.Put();
    ASSERT_EQ(first, second);
    EXPECT_GT(SerialOf(second), serial);  // the successor at the address is another object
    Counted copy(*reinterpret_cast<Counted*>(place.storage));
    EXPECT_GT(SerialOf(&copy), SerialOf(second));  // a copy is an object of its own
    place.Drop();
}

TEST(CountedInstanceTest, SerialsStayUniqueWhileObjectsComeAndGoOnSeveralThreads) {
    constexpr int kThreads = 4;
    constexpr int kObjects = 2000;
    Place watched;
    std::atomic<bool> done{false};
    // One thread reads the serial of an address that the others' objects and
    // its own successive objects take in turn.
    std::vector<std::uint64_t> seen;
    std::thread reader([&] {
        for (int i = 0; i < 100000 && !done.load(); ++i) seen.push_back(SerialOf(watched.storage));
    });
    std::vector<std::vector<std::uint64_t>> serials(kThreads);
    std::vector<std::thread> makers;
    for (int t = 0; t < kThreads; ++t) {
        makers.emplace_back([&serials, t] {
            for (int i = 0; i < kObjects; ++i) {
                Counted object;
                serials[t].push_back(SerialOf(&object));
            }
        });
    }
    std::vector<std::uint64_t> watchedSerials;
    for (int i = 0; i < kObjects; ++i) {
        watchedSerials.push_back(SerialOf(watched.Put()));
        watched.Drop();
    }
    for (auto& m : makers) m.join();
    done = true;
    reader.join();

    std::set<std::uint64_t> all(watchedSerials.begin(), watchedSerials.end());
    for (const auto& list : serials) {
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        all.insert(list.begin(), list.end());
    }
    EXPECT_EQ(std::size_t{kThreads + 1} * kObjects, all.size());  // never one given twice
    EXPECT_EQ(0u, all.count(0));
    // The reader saw only serials of the objects at the watched address.
    for (std::uint64_t s : seen) EXPECT_TRUE(s == 0 || std::binary_search(watchedSerials.begin(), watchedSerials.end(), s));
}

}  // namespace
