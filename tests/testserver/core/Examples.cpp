/*
 * Runs an example book. SendExamples sends every setup step, then every example, through one
 * sender. A KeptObjects map records replies by name so that later steps can substitute them for
 * Kept(name) arguments. A setup step keeps its reply under its keep name, narrowed by pick when
 * set; an example always keeps its whole reply under its command name. ExampleGaps checks the book
 * against the offered command list.
 */
#include "core/Examples.h"

#include <map>
#include <stdexcept>

namespace kestrix {
namespace testserver {

using Orvanta::RPC::RecursiveAttribute;

// Only the name is set; the tree stays default-constructed and request never sends it, because a
// non-empty name is looked up instead.
ExampleArgument Kept(std::string name) {
    ExampleArgument argument;
    argument.kept_ = std::move(name);
    return argument;
}

std::vector<ExampleStep> ExamplesOn(const std::string& object, const std::vector<std::string>& commands,
                                    const std::string& prefix) {
    std::vector<ExampleStep> examples;
    for (const std::string& command : commands) examples.push_back({prefix + command, {Kept(object)}});
    return examples;
}

void ExampleBook::addSetup(std::vector<ExampleStep> steps) {
    for (ExampleStep& step : steps) setup_.push_back(std::move(step));
}

void ExampleBook::add(std::vector<ExampleStep> examples) {
    for (ExampleStep& step : examples) examples_.push_back(std::move(step));
}

namespace {

class KeptObjects {
public:
    // A name already kept is not overwritten but throws.
    void keep(const std::string& name, RecursiveAttribute object) {
        if (!objects_.emplace(name, std::move(object)).second) {
            throw std::logic_error("examples: " + name + " is kept twice");
        }
    }

    // Arguments go into the LIST in step order; a literal tree is sent as it is.
    RecursiveAttribute request(const ExampleStep& step) const {
        std::vector<RecursiveAttribute> args;
        for (const ExampleArgument& argument : step.args) {
            if (argument.kept().empty()) {
                args.push_back(argument.tree());
                continue;
            }
            auto found = objects_.find(argument.kept());
            if (found == objects_.end()) {
                throw std::logic_error("examples: " + step.command + " takes " + argument.kept() +
                                       ", which no earlier step keeps");
            }
            args.push_back(found->second);
        }
        return RecursiveAttribute(std::move(args));
    }

private:
    std::map<std::string, RecursiveAttribute> objects_;
};

}  // namespace

std::vector<ExampleExchange> SendExamples(const ExampleBook& book, const ExampleSender& send) {
    KeptObjects objects;
    std::vector<ExampleExchange> exchanges;
    // The request is built before sending, so a step sees only what earlier steps kept. The reply
    // is kept before its payload is moved into the exchange record.
    auto exchange = [&](const ExampleStep& step, const std::string& keep) {
        auto reply = send(step.command, objects.request(step));
        if (!keep.empty()) objects.keep(keep, step.pick ? step.pick(reply.second) : reply.second);
        exchanges.push_back(ExampleExchange{step.command, reply.first, std::move(reply.second)});
    };
    for (const ExampleStep& step : book.setup()) exchange(step, step.keep);
    // Because examples keep under their command name, a second example of the same command, or one
    // whose command equals a setup keep name, throws "kept twice".
    for (const ExampleStep& step : book.examples()) exchange(step, step.command);
    return exchanges;
}

// Offered names are erased from the counts as they are checked, so the second loop finds only
// commands that are not offered. Each erase succeeds once, reporting each such command once. For
// offered {A, B} and examples A, A, C, the result is "2 examples of A", "no example of B",
// "example of C, which is not offered".
std::vector<std::string> ExampleGaps(const std::vector<std::string>& offered, const ExampleBook& book) {
    std::map<std::string, int> examples;
    for (const ExampleStep& step : book.examples()) ++examples[step.command];
    std::vector<std::string> gaps;
    for (const std::string& name : offered) {
        auto found = examples.find(name);
        const int count = found == examples.end() ? 0 : found->second;
        if (count == 0) gaps.push_back("no example of " + name);
        if (count > 1) gaps.push_back(std::to_string(count) + " examples of " + name);
        if (found != examples.end()) examples.erase(found);
    }
    for (const ExampleStep& step : book.examples()) {
        if (examples.erase(step.command) != 0) gaps.push_back("example of " + step.command + ", which is not offered");
    }
    return gaps;
}

}  // namespace testserver
}  // namespace kestrix
