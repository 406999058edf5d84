// The TCP connection state: every value's text, exact parsing, the whole
// errors for numbers and texts without a state, and how a number reported
// by a server reads, with its ERROR line.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "api/core/Exception.h"
#include "api/tcp/TCPConnectionState.h"
#include "support/ObjectModelSupport.h"

namespace {

using API::TCPConnectionState;
using Orvanta::Logging::LogLine;

const std::vector<std::pair<int, std::string>> kStates = {
    {1, "CLOSED"},     {2, "LISTEN"},      {3, "SYN_RECEIVED"}, {4, "SYN_SENT"},
    {5, "ESTABLISHED"}, {6, "FIN_WAIT_1"},  {7, "FIN_WAIT_2"},   {8, "CLOSING"},
    {9, "CLOSE_WAIT"},  {10, "LAST_ACK"},   {11, "TIME_WAIT"}};

// What a call gave: its text, or the text of what it raised ("<what()>"
// for InvalidEnumException, "<public name>: <message>" for an API error).
template <class F>
std::string Outcome(F f) {
    // Outcome turns both a returned text and a raised error into one string, so each test compares
    // a single value whether or not the call threw.
    try {
        return f();
    } catch (const API::InvalidEnumException<TCPConnectionState>& e) {
        // This handler sits before API::Exception, so an InvalidEnumException yields its whole
        // what() text rather than the public-name form below.
        return e.what();
    } catch (const API::Exception& e) {
        return e.GetPublicName() + ": " + e.getMessage();
    }
}

std::string ToText(int number) {
    // The bare number is cast straight to the enum, so values outside 1 to 11 reach the conversion
    // unchanged.
    return Outcome([&] { return API::ConvertTCPConnectionStateToString(static_cast<TCPConnectionState>(number)); });
}

// The text streamed, then what was raised, if anything.
std::string Streamed(int number) {
    std::ostringstream os;
    // Streaming happens inside Outcome, so if it throws, whatever was already written stays in os;
    // a number without a state is expected to write nothing, leaving only the raised text.
    const std::string raised = Outcome([&] {
        os << static_cast<TCPConnectionState>(number);
        // Returns an empty string so that, on success, the result is just the streamed text.
        return std::string();
    });
    return os.str() + raised;
}

std::string Parsed(const std::string& text) {
    // The parsed state is turned back into its number, so a match compares, for example, the text
    // "ESTABLISHED" with the number 5.
    return Outcome([&] { return std::to_string(static_cast<int>(API::ParseTCPConnectionStateFromString(text))); });
}

// For each state, all three paths must agree: its number converts and streams to the same text,
// and that text parses back to the number.
TEST(TCPConnectionState, EveryStateHasItsTextAndParsesBack) {
    for (const auto& state : kStates) {
        SCOPED_TRACE(state.second);
        EXPECT_EQ(ToText(state.first), state.second);
        EXPECT_EQ(Streamed(state.first), state.second);
        EXPECT_EQ(Parsed(state.second), std::to_string(state.first));
    }
}

TEST(TCPConnectionState, NumbersWithoutAStateRaiseAndStreamNothing) {
    // 0 and 12 lie just outside 1 to 11, and -1 and the int32 limits probe the far ends of the
    // range.
    for (int number : {0, 12, -1, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(number);
        // Converting and streaming must raise the same text; for 12 it is
        // "localhost\tInvalidEnumException\tAPI::TCPConnectionState: 12".
        const std::string raised =
            "localhost\tInvalidEnumException\tAPI::TCPConnectionState: " + std::to_string(number);
        EXPECT_EQ(ToText(number), raised);
        EXPECT_EQ(Streamed(number), raised);
    }
}

TEST(TCPConnectionState, ParsingIsExact) {
    // Wrong case, extra spaces, a hyphen for the underscore, a missing underscore and the number
    // itself are all refused; the message repeats the input verbatim after ": ", so " LISTEN"
    // shows two spaces.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"established", "ConfigError: Failed to parse enum string: established"},
        {"Closed", "ConfigError: Failed to parse enum string: Closed"},
        {"ESTABLISHED ", "ConfigError: Failed to parse enum string: ESTABLISHED "},
        {" LISTEN", "ConfigError: Failed to parse enum string:  LISTEN"},
        {"SYN-SENT", "ConfigError: Failed to parse enum string: SYN-SENT"},
        {"FIN_WAIT1", "ConfigError: Failed to parse enum string: FIN_WAIT1"},
        {"5", "ConfigError: Failed to parse enum string: 5"},
        // Without information the catalogue text ends before its placeholder.
        {"", "ConfigError: Failed to parse enum string"},
    };
    for (const auto& c : cases) EXPECT_EQ(Parsed(c.first), c.second) << "'" << c.first << "'";
    // Beyond the message, checks the concrete exception type, its code, and the raw input as its
    // info, and that it is also a ConfigError, which is why Outcome prints "ConfigError".
    try {
        API::ParseTCPConnectionStateFromString("closed");
        FAIL() << "no exception";
    } catch (const API::PrivateExceptions::ParseEnumException& e) {
        EXPECT_EQ(e.GetCode(), "ParseEnumException");
        EXPECT_EQ(e.getInfo(), "closed");
        EXPECT_NE(dynamic_cast<const API::ConfigError*>(&e), nullptr);
    }
}

TEST(TCPConnectionState, ANumberFromTheServerWithoutAStateReadsAsClosedWithAnErrorLine) {
    struct Case {
        std::int32_t number;
        TCPConnectionState state;
        std::vector<LogLine> lines;
    };
    // Valid numbers give their state with no log line; 0, 12 and -7 all give CLOSED plus one ERROR
    // line naming the number.
    const std::vector<Case> cases = {
        {5, TCPConnectionState::ESTABLISHED, {}},
        {1, TCPConnectionState::CLOSED, {}},
        {11, TCPConnectionState::TIME_WAIT, {}},
        {0, TCPConnectionState::CLOSED, {{Orvanta::Logging::ERROR, "Invalid connection state: 0"}}},
        {12, TCPConnectionState::CLOSED, {{Orvanta::Logging::ERROR, "Invalid connection state: 12"}}},
        {-7, TCPConnectionState::CLOSED, {{Orvanta::Logging::ERROR, "Invalid connection state: -7"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // A fresh capture for each case keeps one number's lines out of the next case.
        omtest::LogCapture log(Orvanta::Logging::ERROR);
        EXPECT_EQ(API::TCPConnectionStateFromWire(c.number), c.state);
        EXPECT_EQ(log.lines(), c.lines);
    }
    // Above the logger's threshold: the same reading, no line.
    omtest::LogCapture log(Orvanta::Logging::CRITICAL);
    EXPECT_EQ(API::TCPConnectionStateFromWire(0), TCPConnectionState::CLOSED);
    EXPECT_EQ(log.lines(), std::vector<LogLine>());
}

}  // namespace
