// Weak handles, back references and the live-instance set with its report.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "api/core/CountedInstance.h"
#include "api/core/Proxy.h"
#include "api/core/WithBackReference.h"
#include "support/ObjectModelSupport.h"

namespace {

using omtest::Node;

// The unique_ptr lets each test destroy the node at a chosen point with reset().
std::unique_ptr<Node> MakeNode(const std::string& name = "Node") { return std::make_unique<Node>(nullptr, name); }

// ---- proxy::Proxy ----------------------------------------------------------------

TEST(ProxyTest, EmptiesWhenTheObjectDies) {
    auto node = MakeNode();
    proxy::Proxy<Node> first(node.get());
    proxy::Proxy<Node> copy(first);
    proxy::Proxy<Node> assigned;
    assigned = copy;
    EXPECT_EQ(node.get(), first.get());
    EXPECT_EQ(node.get(), copy.get());
    EXPECT_EQ(node.get(), assigned.get());
    // Copy construction and assignment each link one more proxy to the object, three in all.
    EXPECT_EQ(3u, node->ProxyCountGet());

    // The node's destruction empties every proxy linked to it.
    node.reset();
    EXPECT_FALSE(first);
    EXPECT_EQ(nullptr, copy.get());
    EXPECT_EQ(nullptr, assigned.get());
}

TEST(ProxyTest, HandlesLeaveTheObjectWhenRepointedOrDestroyed) {
    auto a = MakeNode("A");
    auto b = MakeNode("B");
    proxy::Proxy<Node> handle(a.get());
    {
        proxy::Proxy<Node> scoped(a.get());
        EXPECT_EQ(2u, a->ProxyCountGet());
    }
    // A proxy unlinks itself when it is destroyed.
    EXPECT_EQ(1u, a->ProxyCountGet());
    // Repointing unlinks from A before linking to B.
    handle.reset(b.get());
    EXPECT_EQ(0u, a->ProxyCountGet());
    EXPECT_EQ(1u, b->ProxyCountGet());
    const auto& self = handle;
    // Self-assignment must not unlink the handle it copies from.
    handle = self;  // self-assignment keeps it
    EXPECT_EQ(b.get(), handle.get());
    a.reset();
    EXPECT_EQ(b.get(), handle.get());  // A's death does not touch a handle that left it
    handle.reset(nullptr);
    // Pointing at null unlinks from B.
    EXPECT_EQ(0u, b->ProxyCountGet());
}

// Readers on other threads load the handle while the object dies and while
// other handles come and go; the sanitizer builds check the reads.
TEST(ProxyTest, ReadsRaceSafelyWithDestructionAndRelinking) {
    auto node = MakeNode();
    // The one handle that the reader threads load from.
    proxy::Proxy<Node> shared(node.get());
    std::atomic<bool> stop{false};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    // Three readers only load the pointer; the stop flag ends their loops early once the node is
    // gone.
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            ++ready;
            for (int i = 0; i < 200000 && !stop.load(); ++i) {
                Node* seen = shared.get();
                (void)seen;
            }
        });
    }
    // A fourth thread keeps linking and unlinking proxies to the same object through copy and
    // assignment.
    threads.emplace_back([&] {
        ++ready;
        for (int i = 0; i < 2000 && !stop.load(); ++i) {
            proxy::Proxy<Node> local(shared);  // links to the same object, or to none once it died
            proxy::Proxy<Node> assigned;
            assigned = local;
        }
    });
    // Waits, at most 1000 yields, for all four threads to start, so the test cannot hang on a slow
    // start.
    for (int i = 0; i < 1000 && ready.load() < 4; ++i) std::this_thread::yield();
    // The object dies while readers and relinkers are still running.
    node.reset();
    // The destruction has emptied the shared handle before reset() returns.
    EXPECT_EQ(nullptr, shared.get());
    stop = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(nullptr, shared.get());
}

// ---- back references -------------------------------------------------------------

class Observer : public API::WithBackReference::AbstractBackReference {
public:
    // Records each object that reports its destruction.
    void OnDestroy(API::WithBackReference* object) override { destroyed.push_back(object); }
    std::vector<API::WithBackReference*> destroyed;
};

TEST(BackReferenceTest, SettingTwiceOrToNullKeepsTheHandleSetRight) {
    Observer observer;
    auto node = MakeNode();
    EXPECT_FALSE(node->HasBackReference());
    node->SetBackReference(&observer);
    // Setting the same observer again leaves one proxy linked to it, not two.
    node->SetBackReference(&observer);
    EXPECT_EQ(1u, observer.ProxyCountGet());
    EXPECT_EQ(&observer, node->GetAbstractBackReference());
    // Null unlinks from the observer.
    node->SetBackReference(nullptr);
    EXPECT_EQ(0u, observer.ProxyCountGet());
    EXPECT_FALSE(node->HasBackReference());
}

TEST(BackReferenceTest, ObserverDyingFirstLeavesNoReference) {
    auto node = MakeNode();
    {
        Observer observer;
        // The observer dies at the end of this block while the node still refers to it.
        node->SetBackReference(&observer);
    }
    // The observer's destruction cleared the node's reference.
    EXPECT_FALSE(node->HasBackReference());
    try {
        node->GetAbstractBackReference();
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        // An empty reference throws this logic_error instead of returning null.
        EXPECT_STREQ("Proxy Subject is null.", e.what());
    }
    const Node& constant = *node;
    // The const overload throws the same way.
    EXPECT_THROW(constant.GetAbstractBackReference(), std::logic_error);
}

TEST(BackReferenceTest, ObjectDyingTellsTheObserverOnce) {
    Observer observer;
    auto node = MakeNode();
    // The address is taken before the node dies, because only it can be compared afterwards.
    API::WithBackReference* asReferring = node.get();
    node->SetBackReference(&observer);
    node.reset();
    // OnDestroy is called exactly once, with the dying object as a WithBackReference pointer.
    EXPECT_EQ((std::vector<API::WithBackReference*>{asReferring}), observer.destroyed);
    // The object's link to the observer is gone as well.
    EXPECT_EQ(0u, observer.ProxyCountGet());
}

// ---- live instances and the leak report ------------------------------------------

class Leaky : public API::CountedInstance {};

TEST(LeakCheckerTest, PushingTwiceAndPoppingOnceLeavesItOut) {
    API::LeakChecker& checker = API::LeakChecker::Instance();
    auto leaky = std::make_unique<Leaky>();
    // Construction already put the instance in the live set.
    EXPECT_TRUE(checker.Contains(leaky.get()));
    const std::size_t live = checker.CountGet();
    // Pushing an instance that is already present adds no second entry.
    checker.Push(leaky.get());
    EXPECT_EQ(live, checker.CountGet());
    // A single Pop removes it, even though Push was called twice.
    checker.Pop(leaky.get());
    EXPECT_FALSE(checker.Contains(leaky.get()));
    checker.Pop(leaky.get());  // not present: ignored
    // The count fell by one, and the Pop of an absent instance changed nothing.
    EXPECT_EQ(live - 1, checker.CountGet());
    checker.Push(leaky.get());  // back in, so that its destruction takes it out again
}

TEST(LeakCheckerTest, ReportListsTheLiveInstancesExactly) {
    API::LeakChecker& checker = API::LeakChecker::Instance();
    // Holds only if every test that ran earlier in this binary released its objects.
    ASSERT_EQ(0u, checker.CountGet()) << "an earlier test left objects alive";
    std::ostringstream none;
    checker.ReportLeaks(none);
    // With no live instances the report writes nothing at all.
    EXPECT_EQ("", none.str());

    auto node = MakeNode();
    const API::CountedInstance* counted = node.get();
    std::ostringstream address;
    address << static_cast<const void*>(counted);
    std::ostringstream report;
    checker.ReportLeaks(report);
    // One live instance gives a header framed by newlines, then its address and its type name,
    // then a blank line.
    EXPECT_EQ("\n*** Leaks detected! ***\n" + address.str() + " omtest::Node\n\n", report.str());
}

Leaky* gKept = nullptr;  // reachable, so the leak sanitizer stays quiet

TEST(LeakCheckerDeathTest, ReportsLeftoverObjectsAtExit) {
    // The threadsafe style re-runs the test binary for the child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the child one Leaky stays alive through exit; the stderr pattern shows the report written
    // at exit, with the type printed as "(anonymous namespace)::Leaky".
    EXPECT_EXIT(
        {
            gKept = new Leaky;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "\n\\*\\*\\* Leaks detected! \\*\\*\\*\n0x[0-9a-f]+ \\(anonymous namespace\\)::Leaky\n\n");
}

TEST(LeakCheckerDeathTest, WritesNothingWithoutLeftovers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An instance destroyed before exit leaves the live set, so stderr must be entirely empty.
    EXPECT_EXIT(
        {
            { Leaky released; }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Eq(""));
}

}  // namespace
