// The object tree: attributes, plain-text descriptions, recursive refresh,
// owning child handles and their release.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "api/core/CountedInstance.h"
#include "api/core/Exception.h"
#include "api/core/MetaDataPrinter.h"
#include "communication/Exceptions.h"
#include "rpc/Exception.h"
#include "support/ObjectModelSupport.h"

namespace {

using omtest::EventLog;
using omtest::LogCapture;
using omtest::Node;

namespace PE = API::PrivateExceptions;

// A root node owned by the test through a handle, as an owner would.
class ObjectModelTest : public ::testing::Test {
protected:
    // Returns the raw pointer inside the owning handle; an empty handle throws from Get(), so this
    // must not be called after root_ has been reset.
    Node* root() { return root_.Get(); }
    // The description is built after a refresh of the tree, so a refresh failure surfaces here as
    // well (see DescriptionPropagatesARefreshFailure).
    std::string describe() { return root()->DescriptionGet(); }

    // Declared before root_, so it is built first and destroyed last; the nodes write their
    // "finalize" and "delete" events into it while root_ is being released.
    EventLog log_;
    // The root has no parent and is owned by this handle alone; releasing the handle finalizes and
    // deletes the whole tree below it.
    API::ChildObject<Node> root_{new Node(nullptr, "Root", &log_)};
};

// ---- description ---------------------------------------------------------------

TEST_F(ObjectModelTest, DescribesATreeExactly) {
    // AddChild returns a raw pointer; the new node stays owned by its parent's children list.
    Node* child = root()->AddChild("Child");
    Node* leaf = child->AddChild("Leaf");
    root()->AddChild("Sibling");

    // Registered out of name order, on purpose.
    root()->RegisterAttribute("alpha", [] { return std::string("lower"); });
    // The explicit int return type gives the lambda a value type even though it only throws; the
    // expected text shows it as "(unavailable)".
    root()->RegisterAttribute("Unavailable", []() -> int { throw PE::CounterUnavailable("Timestamp"); });
    // 1.0 / 3 prints with six significant digits, giving 0.333333.
    root()->RegisterAttribute("Ratio", [] { return 1.0 / 3; });
    // An empty vector prints "(empty)", the same as the empty string registered below.
    root()->RegisterAttribute("Numbers", [] { return std::vector<long long>(); });
    root()->RegisterAttribute("Names", [] { return std::vector<std::string>{"a", "b", "c"}; });
    root()->RegisterAttribute("Flag", [] { return true; });
    root()->RegisterAttribute("Empty", [] { return std::string(); });
    // A member-function getter is called on the node cast to Node; SevenGet yields the 7 expected
    // below.
    root()->RegisterAttribute("Alpha", &Node::SevenGet);
    child->RegisterAttribute("Id", &Node::NameGet);
    child->RegisterAttribute("Off", [] { return false; });
    leaf->RegisterAttribute("Deep", [] { return std::vector<long long>{-1, 2}; });

    // Attributes come first, sorted by byte-wise name order, so uppercase names precede "alpha".
    // Children follow in the order they were added, each level indented two more spaces. Booleans
    // print as 1 and 0, and vectors are joined with ", ".
    EXPECT_EQ(
        "Root: {\n"
        "  Alpha: 7\n"
        "  Empty: (empty)\n"
        "  Flag: 1\n"
        "  Names: a, b, c\n"
        "  Numbers: (empty)\n"
        "  Ratio: 0.333333\n"
        "  Unavailable: (unavailable)\n"
        "  alpha: lower\n"
        "  Child: {\n"
        "    Id: Child\n"
        "    Off: 0\n"
        "    Leaf: {\n"
        "      Deep: -1, 2\n"
        "    }\n"
        "  }\n"
        "  Sibling: {\n"
        "  }\n"
        "}\n",
        describe());
}

TEST_F(ObjectModelTest, NodeWithoutAttributesOrChildrenIsTwoLines) {
    // A node with nothing to show still opens and closes its braces.
    EXPECT_EQ("Root: {\n}\n", describe());
}

TEST_F(ObjectModelTest, RegisteringANameAgainReplacesAndUnknownNamesAreIgnored) {
    root()->RegisterAttribute("Speed", [] { return 1; });
    // A second registration under the same name replaces the first getter, so only "Speed: 2"
    // appears.
    root()->RegisterAttribute("Speed", [] { return 2; });
    // Removing a name that was never registered is a no-op.
    root()->UnregisterAttribute("NoSuchAttribute");
    EXPECT_EQ("Root: {\n  Speed: 2\n}\n", describe());
    // After removal the node is back to the two-line form.
    root()->UnregisterAttribute("Speed");
    EXPECT_EQ("Root: {\n}\n", describe());
}

TEST_F(ObjectModelTest, AttributeOfTheWrongOwnerClassPrintsTheCastFailure) {
    Node* child = root()->AddChild("Child");
    // Constructing the Leaf with a parent registers it under that parent. This handle owns it and
    // releases it at the end of the test, before the root goes.
    API::ChildObject<omtest::Leaf> leaf(new omtest::Leaf(child, "Leaf"));
    // The getter belongs to Node, the node is a Leaf.
    leaf->RegisterAttribute("Seven", &Node::SevenGet);
    const std::string text = leaf->DescriptionGet();
    // Position 0 means the text starts with this prefix; the text of the cast failure that follows
    // is left unchecked.
    EXPECT_EQ(0u, text.find("Leaf: {\n  Seven: (Caught exception: ")) << text;
}

// Each getter failure becomes a note in place of the value; the next line
// prints normally.
TEST_F(ObjectModelTest, GetterFailuresAreFoldedIntoTheText) {
    // One row per failure kind: the getter that throws and the note expected in place of its
    // value.
    struct Case {
        std::string name;
        API::MetaData::AttributeGetter getter;
        std::string expected;
    };
    // Each lambda has an unreachable return after its throw so that it returns std::string, as
    // AttributeGetter expects. CounterUnavailable becomes "(unavailable)", client and server
    // errors become "(Error: message)", an RPC error whose name is not known keeps the name and
    // adds the info, and a standard exception shows its what().
    const std::vector<Case> cases = {
        {"counter unavailable", [] { throw PE::CounterUnavailable("Timestamp"); return std::string(); },
         "(unavailable)"},
        {"client exception without information", [] { throw PE::OutOfRange(); return std::string(); },
         "(Error: Value outside of allowed range)"},
        {"client exception with information", [] { throw PE::NotImplemented("later"); return std::string(); },
         "(Error: Not implemented: later)"},
        {"server error type", [] { throw Orvanta::Communication::InvalidConfig(7); return std::string(); },
         "(Error: Invalid config: 7)"},
        {"rpc error with an unknown name",
         [] { throw Orvanta::RPC::Exception({"Remote", "Strange"}, "detail"); return std::string(); },
         "(Error: Strange. Info: detail)"},
        {"standard exception", [] { throw std::runtime_error("boom"); return std::string(); },
         "(Caught exception: boom)"},
        {"empty getter", API::MetaData::AttributeGetter(), "(Caught exception: bad_function_call)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // RegisterAttributeImpl takes the getter as it is, which lets the empty function be
        // registered. Reusing the name "A" on each pass replaces the previous row's getter.
        root()->RegisterAttributeImpl("A", c.getter);
        // Registered after "A", so the check shows that the failing line does not stop the ones
        // after it.
        root()->RegisterAttribute("B", [] { return std::string("after"); });
        EXPECT_EQ("Root: {\n  A: " + c.expected + "\n  B: after\n}\n", describe());
    }
}

TEST_F(ObjectModelTest, ExceptionOutsideTheStandardHierarchyEscapesTheDescription) {
    // An int is outside std::exception, so nothing turns it into a note.
    root()->RegisterAttribute("Odd", []() -> int { throw 42; });
    EXPECT_THROW(describe(), int);
}

// A getter may add a child to the node being walked (a result creating its
// owner's history, say); the walk must survive that.
TEST_F(ObjectModelTest, GetterThatAddsSiblingsDoesNotBreakTheWalk) {
    // The first child; its getter grows the root while the walk is inside it.
    Node* first = root()->AddChild("First");
    int added = 0;
    // The 64 additions happen while the description is partway through the root's children.
    first->RegisterAttribute("Grow", [this, &added] {
        for (int i = 0; i < 64; ++i) root()->AddChild("Extra");
        return ++added;
    });
    // added == 1 below shows the getter ran exactly once.
    const std::string text = describe();
    EXPECT_EQ(1, added);
    // An Extra block right after First shows that children appended during the walk are still
    // visited, in order.
    EXPECT_NE(std::string::npos, text.find("  First: {\n    Grow: 1\n  }\n  Extra: {\n  }\n"));
}

// ---- refresh ---------------------------------------------------------------------

TEST_F(ObjectModelTest, RefreshWalksPreOrderAndStopsAtTheFirstFailure) {
    // A has its own child, so the order shows that a parent comes before its subtree and before
    // its later siblings.
    Node* a = root()->AddChild("A");
    a->AddChild("A1");
    Node* b = root()->AddChild("B");
    root()->AddChild("C");

    // Drops the events logged while the tree was being built.
    log_.events.clear();
    root()->Refresh();
    // Pre-order: each node logs before its children, and children follow in the order they were
    // added.
    EXPECT_EQ((std::vector<std::string>{"refresh Root", "refresh A", "refresh A1", "refresh B", "refresh C"}),
              log_.events);

    // The hook runs after B has logged its refresh, which is why "refresh B" is still expected
    // below and C is not.
    b->onRefresh = [] { throw std::runtime_error("unreachable"); };
    log_.events.clear();
    EXPECT_THROW(root()->Refresh(), std::runtime_error);
    EXPECT_EQ((std::vector<std::string>{"refresh Root", "refresh A", "refresh A1", "refresh B"}), log_.events);
}

TEST_F(ObjectModelTest, DescriptionPropagatesARefreshFailure) {
    // The exception from the root's refresh escapes DescriptionGet unchanged.
    root()->onRefresh = [] { throw PE::NotImplemented("x"); };
    EXPECT_THROW(describe(), PE::NotImplemented);
}

TEST_F(ObjectModelTest, ChildThatIsNotAnObjectFailsTheRefresh) {
    // A bare MetaData registers itself under the root but is not an object that can refresh. The
    // cast inside Refresh therefore throws std::bad_cast. It lives on the stack and goes before
    // the root.
    API::MetaData stranger(root(), "Stranger");
    EXPECT_THROW(root()->Refresh(), std::bad_cast);
}

// ---- tree ------------------------------------------------------------------------

TEST_F(ObjectModelTest, ChildRegistrationKeepsOrderAndRefusesDuplicates) {
    Node* a = root()->AddChild("A");
    Node* b = root()->AddChild("B");
    Node* c = root()->AddChild("C");
    // AddChild sets the parent link on the new node.
    EXPECT_EQ(root(), b->ParentGet());
    // B is already registered through AddChild, so registering it again throws.
    EXPECT_THROW(root()->RegisterChild(b), std::runtime_error);
    try {
        root()->RegisterChild(b);
    } catch (const std::runtime_error& e) {
        // The exact message of the duplicate refusal.
        EXPECT_STREQ("RegisterChild: object already registered.", e.what());
    }
    // Removing B drops it from the registration list only; it stays owned by the children list.
    root()->UnregisterChild(b);
    root()->UnregisterChild(b);  // not listed any more: ignored
    // The remaining registrations keep their original order.
    EXPECT_EQ((std::vector<API::MetaData*>{a, c}), root()->GetMetaDataChildren());
    EXPECT_EQ(root(), b->ParentGet());  // the child keeps its parent link
    root()->RegisterChild(b);           // so that its destruction finds it again
}

TEST_F(ObjectModelTest, ChildrenByTypeStopsAtTheFirstMatch) {
    Node* a = root()->AddChild("A");
    // A Leaf registered under A, owned by a handle local to this test.
    API::ChildObject<omtest::Leaf> outer(new omtest::Leaf(a, "Outer"));
    // Inner sits below a match, so the search below does not return it.
    outer->children.Add(new omtest::Leaf(outer.Get(), "Inner"));
    // A second Leaf directly under the root.
    API::ChildObject<omtest::Leaf> second(new omtest::Leaf(root(), "Second"));

    // Depth-first: Outer, found under A, comes before Second, which was registered after A.
    const std::vector<omtest::Leaf*> leaves = root()->GetChildrenByType<omtest::Leaf>();
    EXPECT_EQ((std::vector<omtest::Leaf*>{outer.Get(), second.Get()}), leaves);

    std::vector<omtest::Leaf*> named;
    // The predicate overload appends only the matches to the caller's vector; here it selects by
    // name.
    root()->GetChildrenByType<omtest::Leaf>(
        [](const omtest::Leaf& leaf) { return leaf.GetMetaDataName() == "Second"; }, named);
    EXPECT_EQ((std::vector<omtest::Leaf*>{second.Get()}), named);
    // The nodes below a Node are still searched.
    EXPECT_EQ((std::vector<Node*>{a}), root()->GetChildrenByType<Node>());
}

TEST_F(ObjectModelTest, ObjectIdsGrow) {
    // Ids are handed out at construction.
    Node* a = root()->AddChild("A");
    Node* b = root()->AddChild("B");
    // The root, built first, has the smallest id, and each later object gets a larger one.
    EXPECT_LT(root()->ObjectIdGet(), a->ObjectIdGet());
    EXPECT_LT(a->ObjectIdGet(), b->ObjectIdGet());
}

// ---- owning handles --------------------------------------------------------------

TEST_F(ObjectModelTest, ReleaseFinalizesDepthFirstThenDeletes) {
    Node* a = root()->AddChild("A");
    a->AddChild("A1");
    root()->AddChild("B");
    log_.events.clear();
    // Releasing the root handle starts the cascade logged below.
    root_.reset();
    // Each object is finalized before its children and deleted after them, so a subtree is fully
    // finalized and deleted before the next sibling is touched.
    EXPECT_EQ((std::vector<std::string>{"finalize Root", "finalize A", "finalize A1", "delete A1", "delete A",
                                        "finalize B", "delete B", "delete Root"}),
              log_.events);
}

TEST_F(ObjectModelTest, CopiedHandleKeepsTheObjectUntilTheLastCopyGoes) {
    Node* a = root()->AddChild("A");
    // Copying a handle shares the object and raises the use count to 2.
    API::ChildObject<Node> copy = root()->children[0];
    EXPECT_EQ(2, copy.UseCountGet());
    log_.events.clear();
    // Clearing the list drops only its own handle; the copy keeps A alive, so nothing is finalized
    // yet.
    root()->children.Clear();
    EXPECT_TRUE(log_.events.empty());
    EXPECT_EQ(a, copy.Get());
    // The last handle going finalizes and deletes A.
    copy.reset();
    EXPECT_EQ((std::vector<std::string>{"finalize A", "delete A"}), log_.events);
}

TEST_F(ObjectModelTest, RemoveReleasesOnlyTheFirstHandleOfThatObject) {
    Node* a = root()->AddChild("A");
    Node* b = root()->AddChild("B");
    // A second handle to A, appended after B.
    root()->children.Append(root()->children[0]);  // A listed twice
    // Remove drops the first handle that points at A and reports true.
    EXPECT_TRUE(root()->children.Remove(a));
    EXPECT_EQ((std::vector<Node*>{b, a}), root()->children.Objects());  // A still held by its second handle
    EXPECT_TRUE(root()->children.Remove(a));
    // No handle to A is left, so Remove reports false.
    EXPECT_FALSE(root()->children.Remove(a));
    EXPECT_EQ((std::vector<Node*>{b}), root()->children.Objects());
    // Once its last handle is released, A is also gone from the registration list.
    EXPECT_EQ((std::vector<API::MetaData*>{b}), root()->GetMetaDataChildren());
}

// Release cannot fail: whatever Finalize throws is logged and the object
// is deleted all the same.
TEST_F(ObjectModelTest, ReleaseSurvivesAThrowingFinalize) {
    // One row per kind of throw: the Finalize hook, the expected log level and the exact log line.
    struct Case {
        std::string name;
        std::function<void()> finalize;
        Orvanta::Logging::LogLevel level;
        std::string line;
    };
    // Standard and client exceptions log a warning with their type and what(); anything else logs
    // an error without details.
    const std::vector<Case> cases = {
        {"standard exception", [] { throw std::runtime_error("server gone"); }, Orvanta::Logging::WARNING,
         "API::ChildObject<omtest::Node>*: Caught std::runtime_error(server gone) during finalize"},
        {"client exception", [] { throw PE::NotImplemented("x"); }, Orvanta::Logging::WARNING,
         "API::ChildObject<omtest::Node>*: Caught API::PrivateExceptions::NotImplemented(Not implemented: x) "
         "during finalize"},
        {"anything else", [] { throw 42; }, Orvanta::Logging::ERROR,
         "API::ChildObject<omtest::Node>*: Caught unknown exception during finalize."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh child on each pass, since the previous one was deleted.
        Node* child = root()->AddChild("Doomed");
        child->onFinalize = c.finalize;
        // Admits WARNING and above, so the trace line from the release is not captured and only
        // the failure line counts.
        LogCapture capture(Orvanta::Logging::WARNING);
        log_.events.clear();
        EXPECT_NO_THROW(root()->children.Clear());
        // Finalize is logged before the hook throws, and the delete follows anyway.
        EXPECT_EQ((std::vector<std::string>{"finalize Doomed", "delete Doomed"}), log_.events);
        EXPECT_TRUE(root()->GetMetaDataChildren().empty());
        const auto lines = capture.lines();
        // Exactly one line per failure.
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(c.level, lines[0].first);
        EXPECT_EQ(c.line, lines[0].second);
    }
}

TEST_F(ObjectModelTest, ReleaseTracesOnlyWhenTraceIsAdmitted) {
    root()->AddChild("A");
    {
        // At WARNING the release writes nothing.
        LogCapture capture(Orvanta::Logging::WARNING);
        root()->children.Clear();
        EXPECT_TRUE(capture.lines().empty());
    }
    root()->AddChild("B");
    // Once TRACE is admitted, the same release writes one line.
    LogCapture capture(Orvanta::Logging::TRACE);
    root()->children.Clear();
    const auto lines = capture.lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(Orvanta::Logging::TRACE, lines[0].first);
    // The trace line names the handle type.
    EXPECT_EQ("Finalizing API::ChildObject<omtest::Node>*", lines[0].second);
}

TEST_F(ObjectModelTest, AddWithAFailingInitializeLeavesTheListAsItWas) {
    root()->AddChild("Kept");
    // Built with the root as parent, so it registers under the root before Add. Ownership passes
    // to Add, which deletes it when initialization fails, so the test never deletes it.
    Node* failing = new Node(root(), "Failing", &log_);
    failing->onInitialize = [] { throw PE::NotImplemented("init"); };
    log_.events.clear();
    // Add runs Initialize; when it throws, Add finalizes and deletes the object, then rethrows.
    EXPECT_THROW(root()->children.Add(failing), PE::NotImplemented);
    EXPECT_EQ((std::vector<std::string>{"init Failing", "finalize Failing", "delete Failing"}), log_.events);
    // The list keeps only the earlier child.
    EXPECT_EQ(1u, root()->children.size());
    // Deleting the failed node also removed its registration.
    EXPECT_EQ(1u, root()->GetMetaDataChildren().size());
}

TEST(ChildObjectTest, EmptyHandleNamesItsType) {
    API::ChildObject<Node> empty;
    // An empty handle converts to false.
    EXPECT_FALSE(empty);
    // GetIfSet returns nullptr where Get would throw.
    EXPECT_EQ(nullptr, empty.GetIfSet());
    try {
        empty.Get();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // The message names the handle type.
        EXPECT_STREQ("API::ChildObject<omtest::Node>*: value not set.", e.what());
    }
    // Destroying a null pointer does nothing.
    API::ChildObject<Node>::destroy(nullptr);  // ignored
}

TEST(ChildObjectTest, ReleasedObjectsLeaveTheLiveSet) {
    Node* node = new Node(nullptr, "Counted");
    const API::CountedInstance* counted = node;
    // A CountedInstance enters the live set when it is constructed.
    EXPECT_TRUE(API::LeakChecker::Instance().Contains(counted));
    {
        // The handle owns the node, and its destruction at the end of this block releases it.
        API::ChildObject<Node> handle(node);
    }
    // Destruction takes the instance out of the live set.
    EXPECT_FALSE(API::LeakChecker::Instance().Contains(counted));
}

}  // namespace
