// The command list of each role tested by its properties: sorted, without
// duplicates, exactly the commands the areas registered, each reached by
// an example request that answers 100 over the wire. Also the example
// mechanism itself: the order it sends in, the objects it passes on, and
// the gaps it names.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/ExampleChecks.h"
#include "core/Examples.h"
#include "core/TestServerFixture.h"
#include "core/Wire.h"
#include "core/WireCallSupport.h"

namespace kestrix {
namespace testserver {
namespace {

// An empty subclass that gives the test below TestServerFixture's start() under a suite name of
// its own.
class TestServerCommandList : public TestServerFixture {};

TEST_F(TestServerCommandList, EveryRoleOffersItsRegisteredCommandsAndAnswersEveryExample) {
    // Both roles run the same checks; SCOPED_TRACE tags every failure with the role, because the
    // assertions inside the helpers do not name it.
    for (const Role role : {Role::Traffic, Role::Rendezvous}) {
        SCOPED_TRACE(role == Role::Traffic ? "traffic" : "rendezvous");
        InProcessServer& running = start("{}", role);
        // The registered names and the example book are read inside onLoop, whose result is the
        // lambda's return value.
        const std::vector<std::string> registered = running.onLoop([&] { return running.server().commandNames(); });
        const ExampleBook book = running.onLoop([&] { return running.server().examples(); });
        auto client = Connect(running);
        // The GetCommands reply crosses the wire and is checked against both what the areas
        // registered and the book's examples.
        ExpectCommandListCovered(client->do_send<RPC::Detail::GetCommands>({}), registered, book);
        // Every example goes over the same client connection; the callback hands back the wire
        // answer's code and payload for the helper to check.
        ExpectExamplesAnswered(book, [&](const std::string& command, const RecursiveAttribute& args) {
            const Answer answer = Call(*client, command, args);
            return std::make_pair(answer.code, answer.payload);
        });
    }
}

// A request as the fake sender below records it.
std::string Written(const std::string& command, const RecursiveAttribute& args) {
    // Joins the command and the arguments' JSON dump with one space, so each expected string below
    // reads as a name plus a tree.
    return command + " " + TreeToJson(args).dump();
}

// All setup steps are sent before any example, even the setup added after book.add, so the order
// is A.Create x, B.Create, the three A examples, then B.Get.
TEST(TestServerExamples, SetupStepsGoFirstAndLaterStepsTakeWhatEarlierOnesKept) {
    ExampleBook book;
    // One area, then a second whose setup uses the first one's object.
    book.addSetup({{"A.Create", {wire::Text("x")}, "a", [](const RecursiveAttribute& reply) {
                        return wire::Int64(reply.checkedElements<long long>().at(0) * 10);
                    }}});
    // These steps name nothing to keep, so each reply is kept under its command: A.Create y gets
    // reply 3, and A.Destroy and B.Get take that 3, not the setup A.Create's reply.
    book.add({{"A.Create", {wire::Text("y")}},
              {"A.Destroy", {Kept("A.Create")}},
              {"A.Get", {Kept("a"), wire::Int32(1)}}});
    book.addSetup({{"B.Create", {Kept("a")}, "b"}});
    book.add({{"B.Get", {Kept("b"), Kept("A.Create")}}});

    std::vector<std::string> written;
    // next counts the calls, so the n-th request sent gets INT64[n] as its reply and every kept
    // value can be traced back to its step.
    long long next = 0;
    const std::vector<ExampleExchange> exchanges =
        SendExamples(book, [&](const std::string& command, const RecursiveAttribute& args) {
            written.push_back(Written(command, args));
            // A.Get answers 101 and the run still goes on to B.Get; the exchange records the code
            // and the run does not stop.
            return std::make_pair(command == "A.Get" ? 101 : 100, wire::Int64(++next));
        });
    EXPECT_EQ(written, (std::vector<std::string>{
                           R"(A.Create {"LIST": [{"STRING": ["x"]}]})",
                           R"(B.Create {"LIST": [{"INT64": [10]}]})",
                           R"(A.Create {"LIST": [{"STRING": ["y"]}]})",
                           R"(A.Destroy {"LIST": [{"INT64": [3]}]})",
                           R"(A.Get {"LIST": [{"INT64": [10]}, {"INT32": [1]}]})",
                           R"(B.Get {"LIST": [{"INT64": [2]}, {"INT64": [3]}]})",
                       }));
    std::vector<std::string> answered;
    for (const ExampleExchange& exchange : exchanges) {
        answered.push_back(exchange.command + " " + std::to_string(exchange.code) + " " +
                           TreeToJson(exchange.reply).dump());
    }
    EXPECT_EQ(answered, (std::vector<std::string>{
                            R"(A.Create 100 {"INT64": [1]})",
                            R"(B.Create 100 {"INT64": [2]})",
                            R"(A.Create 100 {"INT64": [3]})",
                            R"(A.Destroy 100 {"INT64": [4]})",
                            R"(A.Get 101 {"INT64": [5]})",
                            R"(B.Get 100 {"INT64": [6]})",
                        }));
}

TEST(TestServerExamples, ObjectsNotKeptBeforeOrKeptTwiceStopTheRun) {
    struct Case {
        std::vector<ExampleStep> setup;
        std::vector<ExampleStep> examples;
        std::string error;
    };
    // An example taking a name that only a later example keeps, the same inside setup, one name
    // kept by two setup steps, and a setup keep named like an example's command, which that
    // example also keeps under its own name.
    const Case cases[] = {
        {{}, {{"A.Destroy", {Kept("A.Create")}}, {"A.Create", {}}},
         "examples: A.Destroy takes A.Create, which no earlier step keeps"},
        {{{"A.Get", {Kept("a")}}, {"A.Create", {}, "a"}}, {}, "examples: A.Get takes a, which no earlier step keeps"},
        {{{"A.Create", {}, "a"}, {"A.Create", {}, "a"}}, {}, "examples: a is kept twice"},
        {{{"A.Create", {}, "A.Get"}}, {{"A.Get", {}}}, "examples: A.Get is kept twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        ExampleBook book;
        book.addSetup(c.setup);
        book.add(c.examples);
        try {
            // The sender always answers 100 with an empty L(), so any throw comes from the book's
            // own checks, as a std::logic_error carrying the exact message.
            SendExamples(book, [](const std::string&, const RecursiveAttribute&) { return std::make_pair(100, L()); });
            // Reached only when SendExamples returns normally, which none of these cases may do.
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
}

TEST(TestServerExamples, GapsNameEveryCommandWithoutExactlyOneExample) {
    ExampleBook book;
    // A.Two appears twice, A.One once, A.Stale is not among the offered names, and A.None has no
    // example.
    book.add({{"A.Two", {}}, {"A.One", {}}, {"A.Stale", {}}, {"A.Two", {}}});
    // Here the expected list holds the gaps of the offered names in their order, then the stale
    // example; A.One, with exactly one example, is absent.
    EXPECT_EQ(ExampleGaps({"A.None", "A.One", "A.Two"}, book),
              (std::vector<std::string>{"no example of A.None", "2 examples of A.Two",
                                        "example of A.Stale, which is not offered"}));

    // A command an area registers without an example.
    TestServer registry{Options()};
    // A handler that returns an empty L() but comes with no example; the registry's book must
    // report it.
    registry.registerCommand("Test.WithoutExample", [](Request&) { return L(); });
    EXPECT_EQ(ExampleGaps(registry.commandNames(), registry.examples()),
              std::vector<std::string>{"no example of Test.WithoutExample"});
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
