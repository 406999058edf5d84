// The receive-side tag commands of the sequence-number checker and the
// latency receivers, over the wire: the defaults of the tag type each
// reads, the values each kind refuses and how it reads a malformed pair.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "areas/port/PortClientFixture.h"
#include "core/WireCallSupport.h"

namespace kestrix {
namespace testserver {
namespace {

using TaggedReceivers = PortClientFixture;

// One request on the receiver (its id goes first) and its whole reply:
// the payload of a 100 reply, or the error's short name and message.
struct TagStep {
    // The name after the area, joined with a dot to form the wire command.
    std::string command;
    // Sent after the receiver's id, in this order.
    std::vector<RecursiveAttribute> args;
    // Compared only when `error` is empty; error steps leave it as {}.
    RecursiveAttribute payload;
    // When empty, the step expects code 100 and this payload. Otherwise it expects code 101 with
    // this error's short name and `message`.
    std::string error = "";
    std::string message = "";
};

struct TaggedKind {
    // Prefix of both the Create command and every step's command.
    std::string area;  // "OutOfSequence", "Latency.Basic", ...
    std::vector<TagStep> steps;
};

// The reply of every setter and default command, an empty LIST.
const RecursiveAttribute kEmpty = L();

// OutOfSequence reads pairs as arguments, so a one-item LIST answers TechnicalError naming the
// command. It takes lengths up to INT_MAX and alignments from 1, and keeps position -1 as
// unsigned. The defaults bring back format 1, 1, metrics 6, 2 and position 16.
std::vector<TagStep> SequenceSteps() {
    return {
        {"GetTagFormat", {}, L({I32({1}), I32({1})})},
        {"GetTagMetrics", {}, L({I32({6}), I32({2})})},
        {"GetTagPosition", {}, I32({16})},
        {"SetTagFormat", {L({I32({1}), I32({0})})}, kEmpty},
        {"GetTagFormat", {}, L({I32({1}), I32({0})})},
        {"SetTagFormat", {L({I32({1}), I32({2})})}, {}, "InvalidConfig", "2"},
        {"SetTagFormat", {L({I32({0}), I32({0})})}, {}, "InvalidConfig", "0"},
        {"SetTagFormat", {L({I32({1})})}, {}, "TechnicalError",
         "OutOfSequence.SetTagFormat: expected a LIST of 2 arguments, got LIST[1]"},
        {"SetTagMetrics", {L({I32({INT_MAX}), I32({1})})}, kEmpty},
        {"GetTagMetrics", {}, L({I32({INT_MAX}), I32({1})})},
        {"SetTagMetrics", {L({I32({0}), I32({2})})}, {}, "InvalidConfig", "0"},
        {"SetTagMetrics", {L({I32({8}), I32({0})})}, {}, "InvalidConfig", "0"},
        {"SetTagMetrics", {L({I32({8}), I32({4})})}, kEmpty},
        {"SetTagPosition", {I32({7})}, {}, "InvalidConfig", "7"},
        {"SetTagPosition", {I32({8})}, kEmpty},
        {"GetTagPosition", {}, I32({8})},
        {"SetTagPosition", {I32({-1})}, kEmpty},  // read as unsigned
        {"GetTagPosition", {}, I32({-1})},
        {"SetDefaultTagFormat", {}, kEmpty},
        {"SetDefaultTagMetrics", {}, kEmpty},
        {"SetDefaultTagPosition", {}, kEmpty},
        {"GetTagFormat", {}, L({I32({1}), I32({1})})},
        {"GetTagMetrics", {}, L({I32({6}), I32({2})})},
        {"GetTagPosition", {}, I32({16})},
    };
}

// Both latency kinds read pairs by elements, so a one-item LIST answers InvalidConfig with its
// size, 1. Lengths run to 64, any alignment including -3 is kept, and position 63 is refused under
// length 64.
std::vector<TagStep> LatencySteps() {
    return {
        {"GetTagFormat", {}, L({I32({0}), I32({2})})},
        {"GetTagMetrics", {}, L({I32({10}), I32({2})})},
        {"GetTagPosition", {}, I32({10})},
        {"SetTagFormat", {L({I32({0}), I32({0})})}, kEmpty},
        {"GetTagFormat", {}, L({I32({0}), I32({0})})},
        {"SetTagFormat", {L({I32({0}), I32({3})})}, {}, "InvalidConfig", "3"},
        {"SetTagFormat", {L({I32({1}), I32({0})})}, {}, "InvalidConfig", "1"},
        {"SetTagFormat", {L({I32({0})})}, {}, "InvalidConfig", "1"},
        {"SetTagMetrics", {L({I32({65}), I32({2})})}, {}, "InvalidConfig", "65"},
        {"SetTagMetrics", {L({I32({0}), I32({2})})}, {}, "InvalidConfig", "0"},
        {"SetTagMetrics", {L({I32({64}), I32({-3})})}, kEmpty},  // any alignment
        {"GetTagMetrics", {}, L({I32({64}), I32({-3})})},
        {"SetTagPosition", {I32({63})}, {}, "InvalidConfig", "63"},
        {"SetTagPosition", {I32({64})}, kEmpty},
        {"GetTagPosition", {}, I32({64})},
        {"SetDefaultTagFormat", {}, kEmpty},
        {"SetDefaultTagMetrics", {}, kEmpty},
        {"SetDefaultTagPosition", {}, kEmpty},
        {"GetTagFormat", {}, L({I32({0}), I32({2})})},
        {"GetTagMetrics", {}, L({I32({10}), I32({2})})},
        {"GetTagPosition", {}, I32({10})},
    };
}

// Each kind's steps run in order on a single receiver, so a step sees what earlier steps left.
// SetTagPosition 8 succeeds only because metrics length 8 was set before it.
TEST_F(TaggedReceivers, KeepTheTagOfTheirTypeWithTheRulesOfTheirKind) {
    const TaggedKind kinds[] = {
        {"OutOfSequence", SequenceSteps()},
        {"Latency.Basic", LatencySteps()},
        {"Latency.Tracker", LatencySteps()},
    };
    for (const TaggedKind& kind : kinds) {
        SCOPED_TRACE(kind.area);
        const Answer created = Call(client(), kind.area + ".Create", L({I64({port_.asInt64()})}));
        // An ASSERT here ends the whole test, not just this kind, since no step can run without
        // the receiver's id.
        ASSERT_EQ(created.code, 100);
        for (const TagStep& step : kind.steps) {
            const std::string name = kind.area + "." + step.command;
            SCOPED_TRACE(name);
            // The id returned by Create goes first, and the step's own arguments follow it.
            std::vector<RecursiveAttribute> args{created.payload};
            args.insert(args.end(), step.args.begin(), step.args.end());
            const Answer answer = Call(client(), name, L(args));
            if (step.error.empty()) {
                EXPECT_EQ(answer.code, 100);
                EXPECT_EQ(answer.payload, step.payload);
            } else {
                EXPECT_EQ(answer.code, 101);
                // Only the error's short name is compared, through Names.
                EXPECT_EQ(answer.errorNames(), Names(step.error.c_str()));
                EXPECT_EQ(answer.errorMessage(), step.message);
            }
        }
    }
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
