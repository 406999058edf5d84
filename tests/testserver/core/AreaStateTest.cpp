// What areas keep on a holder: one value per type, made on first use, kept
// between uses and dropped with the holder.
#include "core/AreaState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kestrix {
namespace testserver {
namespace {

struct Counts {
    int value;
};

struct NamePair {
    std::string first = "none";
};

// Counts its instances, to see when the holder drops it.
struct Tracked {
    Tracked() { ++alive; }
    ~Tracked() { --alive; }
    static int alive;
};
int Tracked::alive = 0;

TEST(AreaState, EachTypeHasOneValueMadeOnFirstUse) {
    AreaState areas;
    EXPECT_EQ(areas.get<Counts>().value, 0);  // value-initialised
    EXPECT_EQ(areas.get<NamePair>().first, "none");
    areas.get<Counts>().value = 7;
    areas.get<NamePair>().first = "alice";
    EXPECT_EQ(&areas.get<Counts>(), &areas.get<Counts>());
    EXPECT_EQ(areas.get<Counts>().value, 7);
    EXPECT_EQ(areas.get<NamePair>().first, "alice");

    AreaState other;
    EXPECT_EQ(other.get<Counts>().value, 0);
}

TEST(AreaState, ValuesGoWithTheirHolder) {
    auto areas = std::make_unique<AreaState>();
    EXPECT_EQ(Tracked::alive, 0);
    areas->get<Tracked>();
    areas->get<Tracked>();
    EXPECT_EQ(Tracked::alive, 1);
    areas.reset();
    EXPECT_EQ(Tracked::alive, 0);
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
