// Example requests: each area declares, beside its command table, a
// well-formed request for every command of the table, and registers them
// in its KESTRIX_TESTSERVER_EXAMPLES function (core/Commands.h). The
// simulated server's tests send them all and expect code 100 for each, so
// every offered command stays reachable.
//
// An area declares setup steps (the objects its examples need, created by
// real commands and kept under a name) and its examples. Every area's
// setup steps run first, then every area's examples, each in the order the
// areas registered (the area order): an area may use the objects of the
// areas before it. An argument is a tree, or Kept(name): the object a setup
// step kept under that name, or the reply of an earlier example, kept under
// its command's name (a destroy takes what the matching create returned).
//
//   ExampleBook& book = server.examples();
//   book.addSetup({{"Port.Create", {Kept("interface"), wire::Text("a@h")}, "port"}});
//   book.add({{"Port.SetMDL", {Kept("port"), wire::Int32(1500)}},
//             {"Port.Create", {Kept("interface"), wire::Text("a@h")}},
//             {"Port.Destroy", {Kept("Port.Create")}}});
//   book.add(ExamplesOn("port", {"Port.Start", "Port.Stop"}));
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "rpc/RecursiveAttribute.h"

namespace kestrix {
namespace testserver {

// One argument of a request: a tree, or an object kept by an earlier step.
class ExampleArgument {
public:
    ExampleArgument(Orvanta::RPC::RecursiveAttribute tree) : tree_(std::move(tree)) {}  // implicit: a tree as it is

    const std::string& kept() const { return kept_; }  // empty for a tree
    const Orvanta::RPC::RecursiveAttribute& tree() const { return tree_; }

private:
    friend ExampleArgument Kept(std::string name);
    ExampleArgument() = default;

    std::string kept_;
    Orvanta::RPC::RecursiveAttribute tree_;
};

// The object kept under `name`.
ExampleArgument Kept(std::string name);

// A request the examples send: its command and arguments (sent as one LIST).
struct ExampleStep {
    std::string command;
    std::vector<ExampleArgument> args;
    // Setup steps: the name the reply is kept under (empty: not kept), and
    // the part of the reply kept (empty: all of it).
    std::string keep = {};
    std::function<Orvanta::RPC::RecursiveAttribute(const Orvanta::RPC::RecursiveAttribute&)> pick = {};
};

// Examples of commands (named `prefix` + command) whose one argument is
// the object kept as `object`.
std::vector<ExampleStep> ExamplesOn(const std::string& object, const std::vector<std::string>& commands,
                                    const std::string& prefix = "");

// The setup steps and examples the areas registered, in their order.
class ExampleBook {
public:
    void addSetup(std::vector<ExampleStep> steps);
    void add(std::vector<ExampleStep> examples);

    const std::vector<ExampleStep>& setup() const { return setup_; }
    const std::vector<ExampleStep>& examples() const { return examples_; }

private:
    std::vector<ExampleStep> setup_;
    std::vector<ExampleStep> examples_;
};

// One request sent and the answer it got.
struct ExampleExchange {
    std::string command;
    int code = 0;
    Orvanta::RPC::RecursiveAttribute reply;
};

// Sends one request; returns the reply's code and payload.
using ExampleSender = std::function<std::pair<int, Orvanta::RPC::RecursiveAttribute>(
    const std::string& command, const Orvanta::RPC::RecursiveAttribute& args)>;

// Sends the book's setup steps, then its examples, through `send`; returns
// every exchange in order. std::logic_error when an argument names what no
// earlier step kept, or when a name is kept twice.
std::vector<ExampleExchange> SendExamples(const ExampleBook& book, const ExampleSender& send);

// What keeps the book from covering the command list `offered`, one line
// each: "no example of NAME" for an offered command without an example,
// "N examples of NAME" for one with several, "example of NAME, which is not
// offered" for the rest; in the order of `offered`, then of the book.
std::vector<std::string> ExampleGaps(const std::vector<std::string>& offered, const ExampleBook& book);

}  // namespace testserver
}  // namespace kestrix
