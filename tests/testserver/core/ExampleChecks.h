// The property checks of a served command list and of the example
// requests (core/Examples.h), shared by the in-process and the process
// tests of the simulated server.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/Examples.h"
#include "core/Json.h"

namespace kestrix {
namespace testserver {

// `offered`, a command list as served, is sorted byte-wise without
// duplicates, is exactly the registered commands, and the book has one
// example of each.
inline void ExpectCommandListCovered(const std::vector<std::string>& offered,
                                     const std::vector<std::string>& registered, const ExampleBook& book) {
    const std::set<std::string> distinct(offered.begin(), offered.end());
    EXPECT_EQ(offered, std::vector<std::string>(distinct.begin(), distinct.end())) << "sorted, without duplicates";
    EXPECT_EQ(offered, registered);
    EXPECT_EQ(ExampleGaps(offered, book), std::vector<std::string>());
}

// Sends every setup step and example of the book through `send` and
// expects code 100 for each; returns the exchanges in order.
inline std::vector<ExampleExchange> ExpectExamplesAnswered(const ExampleBook& book, const ExampleSender& send) {
    std::vector<ExampleExchange> exchanges = SendExamples(book, send);
    for (const ExampleExchange& exchange : exchanges) {
        EXPECT_EQ(exchange.code, 100) << exchange.command << " answered " << TreeToJson(exchange.reply).dump();
    }
    return exchanges;
}

}  // namespace testserver
}  // namespace kestrix
