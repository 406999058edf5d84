// The store's objects by kind and by owner: in id order whatever the order
// of adding, a kind's base class across its kinds, and what a removal takes
// with it.
#include "core/ObjectStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Errors.h"

namespace kestrix {
namespace testserver {
namespace {

using Orvanta::RPC::RemoteId;

struct Holder : Object {
    static constexpr const char* kKind = "Holder";
    const char* kind() const override { return kKind; }
};
// Member has no kKind and does not override kind(), so it serves only as a base that all<Member>()
// and ownedBy<Member>() match across the Apple and Pear buckets.
struct Member : Object {};
struct Apple : Member {
    static constexpr const char* kKind = "Apple";
    const char* kind() const override { return kKind; }
};
struct Pear : Member {
    static constexpr const char* kKind = "Pear";
    const char* kind() const override { return kKind; }
};

// Ids as text, so a failed expectation prints readable lists.
template <class T>
std::vector<std::string> Ids(const std::vector<std::shared_ptr<T>>& objects) {
    std::vector<std::string> ids;
    for (const auto& object : objects) ids.push_back(object->id().toString());
    return ids;
}

using Names = std::vector<std::string>;

TEST(ObjectStore, KindsInIdOrderAcrossTheClassesOfABase) {
    ObjectStore store;
    // Ids are given out of order, so the id order of the results comes from the store, not from
    // the order of adding.
    store.add(RemoteId(5), std::make_shared<Pear>());
    store.add(RemoteId(2), std::make_shared<Apple>());
    store.add(RemoteId(9), std::make_shared<Holder>());
    store.add(RemoteId(3), std::make_shared<Pear>());
    store.add(RemoteId(7), std::make_shared<Apple>());

    EXPECT_EQ(Ids(store.all<Apple>()), (Names{"2", "7"}));
    EXPECT_EQ(Ids(store.all<Pear>()), (Names{"3", "5"}));
    // Member spans two buckets, so all() sorts the merged list: Apples 2 and 7 with Pears 3 and 5
    // give 2, 3, 5, 7.
    EXPECT_EQ(Ids(store.all<Member>()), (Names{"2", "3", "5", "7"}));
    EXPECT_EQ(Ids(store.all<Object>()), (Names{"2", "3", "5", "7", "9"}));

    // The last pear goes, then a pear comes back: the kinds asked before
    // follow both.
    store.remove(RemoteId(3));
    // Removing 5 empties the Pear bucket, which drops the bucket and clears the cached lists that
    // Pear and Member were answered from.
    store.remove(RemoteId(5));
    EXPECT_EQ(Ids(store.all<Pear>()), Names{});
    EXPECT_EQ(Ids(store.all<Member>()), (Names{"2", "7"}));
    // A new Pear bucket appears; a stale Member list would leave 1 out.
    store.add(RemoteId(1), std::make_shared<Pear>());
    EXPECT_EQ(Ids(store.all<Pear>()), Names{"1"});
    EXPECT_EQ(Ids(store.all<Member>()), (Names{"1", "2", "7"}));
    // 1, 2 and 7, plus the Holder 9.
    EXPECT_EQ(store.size(), 4u);
}

TEST(ObjectStore, OwnedByGivesTheDirectDependentsOfAKindAndRemovalTakesTheWholeTree) {
    ObjectStore store;
    const RemoteId port = store.add(std::make_shared<Holder>());          // 1
    const RemoteId other = store.add(std::make_shared<Holder>());         // 2
    const RemoteId apple = store.add(std::make_shared<Apple>(), port);    // 3
    const RemoteId pear = store.add(std::make_shared<Pear>(), port);      // 4
    const RemoteId seed = store.add(std::make_shared<Apple>(), apple);    // 5: the port's through the apple
    const RemoteId elsewhere = store.add(std::make_shared<Apple>(), other);  // 6
    const RemoteId pip = store.add(std::make_shared<Pear>(), seed);       // 7

    // ownedBy gives only direct dependents: the seed 5 belongs to the apple, so the port's Apples
    // are 3 alone and its Members are 3 and 4.
    EXPECT_EQ(Ids(store.ownedBy<Apple>(port)), Names{"3"});
    EXPECT_EQ(Ids(store.ownedBy<Member>(port)), (Names{"3", "4"}));
    EXPECT_EQ(Ids(store.ownedBy<Object>(apple)), Names{"5"});
    EXPECT_EQ(Ids(store.ownedBy<Holder>(port)), Names{});
    // An id the store never had owns nothing, and asking raises no error.
    EXPECT_EQ(Ids(store.ownedBy<Apple>(RemoteId(42))), Names{});

    // Removing the pear also takes 4 out of the port's dependents.
    store.remove(pear);
    EXPECT_EQ(Ids(store.ownedBy<Member>(port)), Names{"3"});
    // Takes 1, then the apple 3 through the port, the seed 5 through the apple and the pip 7
    // through the seed; 2 and its apple 6 stay.
    store.remove(port);
    EXPECT_EQ(Ids(store.all<Object>()), (Names{"2", "6"}));
    for (const RemoteId& id : {port, apple, seed, pip}) EXPECT_EQ(store.find(id), nullptr) << id.toString();
    // The removed owners' owned_ entries went with them.
    EXPECT_EQ(Ids(store.ownedBy<Object>(port)), Names{});
    EXPECT_EQ(Ids(store.ownedBy<Object>(apple)), Names{});
    EXPECT_EQ(Ids(store.ownedBy<Apple>(other)), Names{elsewhere.toString()});

    // A new object under a removed id belongs to nothing it used to.
    store.add(apple, std::make_shared<Holder>());
    // owned_ lost id 3's entry with the apple, so the new Holder under that id starts with no
    // dependents.
    EXPECT_EQ(Ids(store.ownedBy<Object>(apple)), Names{});
}

// A kept list of ids loses those gone from the store, of another kind or
// not kept, and keeps the others in id order.
TEST(ObjectStore, KeptDropsTheIdsGoneOfAnotherKindOrNotKept) {
    ObjectStore store;
    for (long long id : {1, 2, 3, 4, 5}) store.add(RemoteId(id), std::make_shared<Apple>());
    store.add(RemoteId(6), std::make_shared<Pear>());
    // 2 is no longer in the store and 6 is a Pear, so neither can be kept.
    store.remove(RemoteId(2));
    // The set orders the ids whatever order they are written in, so keep is called in id order.
    std::set<RemoteId> ids{RemoteId(5), RemoteId(1), RemoteId(2), RemoteId(6), RemoteId(4), RemoteId(3)};
    Names asked;
    const auto kept = store.kept<Apple>(ids, [&asked](const Apple& apple) {
        asked.push_back(apple.id().toString());
        return apple.id() != RemoteId(4);
    });
    EXPECT_EQ(Ids(kept), (Names{"1", "3", "5"}));
    // keep is asked only about the Apples still present; 4 is asked and refused.
    EXPECT_EQ(asked, (Names{"1", "3", "4", "5"}));
    EXPECT_EQ(ids, (std::set<RemoteId>{RemoteId(1), RemoteId(3), RemoteId(5)}));
}

TEST(ObjectStore, UnknownIdsAndOtherKindsAreRefused) {
    ObjectStore store;
    const RemoteId apple = store.add(std::make_shared<Apple>());
    // Returns the InvalidConfig message thrown by the call, or "no error" when it throws none.
    const auto message = [&](auto call) {
        try {
            call();
        } catch (const Orvanta::Communication::InvalidConfig& e) {
            return e.getMessage();
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { store.get<Pear>(apple); }), "remote id 1 is of kind Apple, not Pear");
    EXPECT_EQ(message([&] { store.remove(RemoteId(8)); }), "no object with remote id 8");
    // The unknown owner fails before the Pear is stored, so the size stays 1.
    EXPECT_EQ(message([&] { store.add(std::make_shared<Pear>(), RemoteId(8)); }), "no object with remote id 8");
    EXPECT_EQ(store.size(), 1u);
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
