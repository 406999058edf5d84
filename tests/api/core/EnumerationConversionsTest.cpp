// The texts of the HTTP, TCP congestion-avoidance, request-start and PPPoE
// enumerations (the TCP connection state has its own in tests/api/tcp): every
// value's text, the parse functions' case rules and order, the output
// operators, and the whole texts of the errors for a value or a text
// without meaning.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "api/core/Exception.h"
#include "api/http/HTTPEnumerations.h"
#include "api/pppoe/PPPoEClient.h"

namespace {

// One enumeration, its functions erased to ints and texts. Every function
// answers the text of what it raised: "<what()>" for InvalidEnumException,
// "<public name>: <message>" for a library exception.
struct Conversion {
    // The qualified enumeration name serves both as the SCOPED_TRACE label and inside the expected
    // InvalidEnumException text that Invalid builds, so it must match what the library writes
    // exactly.
    std::string name;
    // Each value is paired with its canonical text, and parsing that text back must give the same
    // int.
    std::vector<std::pair<int, std::string>> texts;  // every value
    std::function<std::string(int)> toText;
    // Tests check the std::function for emptiness before calling it, so a null entry simply skips
    // the operator<< checks.
    std::function<std::string(int)> streamed;          // null: no operator<<
    std::function<std::string(const std::string&)> parse;  // null: no parse; the value in decimal
    // The answer expected for each extra text is either a decimal value or an error text from
    // Guard. CaseRulesAndTextsWithoutAValue calls parse without checking it, so this list must
    // stay empty whenever parse is null, or an empty std::function would be called.
    std::vector<std::pair<std::string, std::string>> parsed;  // further texts and what parse answers
    // These values lie just outside the enumerators, e.g. -1 and the count of values, and both
    // conversions must reject them.
    std::vector<int> outside;                          // values without a text
};

// Guard turns both outcomes into one string, so a single EXPECT_EQ compares a success and an
// expected failure alike. InvalidEnumException<E> is caught first, so it yields what() and not the
// public-name form even if it is also an API::Exception. Any other exception propagates and fails
// the test.
template <class E, class F>
std::string Guard(F f) {
    try {
        return f();
    } catch (const API::InvalidEnumException<E>& e) {
        return e.what();
    } catch (const API::Exception& e) {
        // A library error reads, for example, "ConfigError: Failed to parse enum string: PATCH",
        // the public name followed by the message with its information.
        return e.GetPublicName() + ": " + e.getMessage();
    }
}

// The int is cast to E before the call, which lets ValuesWithoutATextRaiseInvalidEnum feed values
// such as -1 that no enumerator has.
template <class E>
std::function<std::string(int)> ToText(std::string (*to)(E)) {
    // The function pointer is captured by value so the returned std::function can outlive this
    // call. The inner lambda captures by reference only because Guard runs it at once.
    return [to](int v) { return Guard<E>([&] { return to(static_cast<E>(v)); }); };
}

// Formats through the enumeration's operator<< into a fresh ostringstream, so the streamed text
// can be compared with ToText's.
template <class E>
std::function<std::string(int)> Streamed() {
    return [](int v) {
        return Guard<E>([&] {
            std::ostringstream os;
            os << static_cast<E>(v);
            return os.str();
        });
    };
}

// A parse result becomes its decimal value, so success and failure are both plain strings, e.g.
// "get" gives "2".
template <class E, class Parse>
std::function<std::string(const std::string&)> Parsed(Parse parse) {
    return [parse](const std::string& text) {
        return Guard<E>([&] { return std::to_string(static_cast<int>(parse(text))); });
    };
}

// Builds the what() text expected from InvalidEnumException, e.g. Invalid("API::PPPoEStatus", 5)
// gives "localhost\tInvalidEnumException\tAPI::PPPoEStatus: 5".
std::string Invalid(const std::string& enumeration, int value) {
    return "localhost\tInvalidEnumException\t" + enumeration + ": " + std::to_string(value);
}

// The table is a function-local static, built once on first use and shared by all the table-driven
// tests.
const std::vector<Conversion>& Conversions() {
    using Start = API::HTTPClient::RequestStartType;
    // The rows record the parse rules. Parsing ignores case but not spaces, so " GET" fails and
    // shows a double space. An empty text gives the message with no ": " suffix. Some error texts
    // name the enumeration ("HTTPRequestStatus: Done") and others do not. The congestion-avoidance
    // parser raises its own message rather than the generic parse failure.
    static const std::vector<Conversion> table = {
        {"API::HTTPRequestMethod",
         {{0, "UNDEFINED"}, {1, "OPTIONS"}, {2, "GET"}, {3, "HEAD"}, {4, "POST"}, {5, "PUT"}, {6, "DELETE"},
          {7, "TRACE"}},
         ToText(&API::ConvertHTTPRequestMethodToString),
         Streamed<API::HTTPRequestMethod>(),
         Parsed<API::HTTPRequestMethod>([](const std::string& t) { return API::ParseHTTPRequestMethodFromString(t); }),
         {{"get", "2"}, {"Trace", "7"}, {"undefined", "0"}, {"PATCH", "ConfigError: Failed to parse enum string: PATCH"},
          {" GET", "ConfigError: Failed to parse enum string:  GET"}, {"", "ConfigError: Failed to parse enum string"}},
         {-1, 8}},
        {"API::HTTPRequestStatus",
         {{0, "Configuration"}, {1, "Scheduled"}, {2, "Connecting"}, {3, "Running"}, {4, "Finished"}, {5, "Stopped"},
          {6, "Error"}},
         ToText(&API::ConvertHTTPRequestStatusToString),
         Streamed<API::HTTPRequestStatus>(),
         Parsed<API::HTTPRequestStatus>([](const std::string& t) { return API::ParseHTTPRequestStatusFromString(t); }),
         {{"FINISHED", "4"}, {"error", "6"},
          {"Done", "ConfigError: Failed to parse enum string: HTTPRequestStatus: Done"}},
         {-1, 7}},
        {"API::HTTPRequestType",
         {{0, "Size"}, {1, "Duration"}},
         ToText(&API::ConvertHTTPRequestTypeToString),
         nullptr,
         Parsed<API::HTTPRequestType>([](const std::string& t) { return API::ParseHTTPRequestTypeFromString(t); }),
         {{"DURATION", "1"}, {"size", "0"}, {"Count", "ConfigError: Failed to parse enum string: Count"}},
         {-1, 2}},
        {"API::HTTPClient::RequestStartType",
         {{0, "direct"}, {1, "scheduled"}},
         ToText(&API::ConvertRequestStartTypeToString),
         nullptr,
         Parsed<Start>([](const std::string& t) { return API::ParseRequestStartType(t); }),
         {{"Direct", "0"}, {"SCHEDULED", "1"},
          {"Later", "ConfigError: Failed to parse enum string: RequestStartType: Later"}},
         {-1, 2}},
        {"API::TCPCongestionAvoidanceAlgorithm",
         {{0, "none"}, {1, "newreno"}, {2, "newreno-with-cubic"}, {3, "sack"}, {4, "sack-with-cubic"}},
         ToText(&API::ConvertTCPCongestionAvoidanceAlgorithmToString),
         Streamed<API::TCPCongestionAvoidanceAlgorithm>(),
         Parsed<API::TCPCongestionAvoidanceAlgorithm>(
             [](const std::string& t) { return API::ParseTCPCongestionAvoidanceAlgorithmFromString(t); }),
         {{"NewReno", "1"}, {"SACK-WITH-CUBIC", "4"}, {"None", "0"},
          {"Cubic", "ConfigError: Invalid TCP congestion avoidance algorithm: Cubic"},
          {"newreno_with_cubic", "ConfigError: Invalid TCP congestion avoidance algorithm: newreno_with_cubic"}},
         {-1, 5}},
        {"API::HTTPMultiClientStatus",
         {{0, "Configuration"}, {1, "Scheduled"}, {2, "Running"}, {3, "Finished"}, {4, "Stopped"}},
         ToText(&API::ConvertHTTPMultiClientStatusToString),
         nullptr,
         nullptr,
         {},
         {-1, 5}},
        {"API::PPPoEStatus",
         {{0, "Initial"}, {1, "Discovering"}, {2, "Requesting"}, {3, "SessionActive"}, {4, "Terminated"}},
         ToText(&API::ConvertPPPoEStatusToString),
         nullptr,
         nullptr,
         {},
         {-1, 5}},
    };
    return table;
}

// The round trip runs value to text through both ToText and operator<<, then text back to value
// through parse.
TEST(EnumerationConversions, EveryValueHasItsTextAndParsesBack) {
    for (const Conversion& c : Conversions()) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : c.texts) {
            EXPECT_EQ(c.toText(entry.first), entry.second);
            if (c.streamed) {
                EXPECT_EQ(c.streamed(entry.first), entry.second);
            }
            if (c.parse) {
                EXPECT_EQ(c.parse(entry.second), std::to_string(entry.first));
            }
        }
    }
}

// This checks the texts beyond the canonical ones: other letter cases that still parse, and texts
// that must raise.
TEST(EnumerationConversions, CaseRulesAndTextsWithoutAValue) {
    for (const Conversion& c : Conversions()) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : c.parsed) EXPECT_EQ(c.parse(entry.first), entry.second) << entry.first;
    }
}

// Only the value-to-text directions are checked here. Parse takes texts, so out-of-range values
// never reach it.
TEST(EnumerationConversions, ValuesWithoutATextRaiseInvalidEnum) {
    for (const Conversion& c : Conversions()) {
        SCOPED_TRACE(c.name);
        for (int value : c.outside) {
            EXPECT_EQ(c.toText(value), Invalid(c.name, value));
            if (c.streamed) {
                EXPECT_EQ(c.streamed(value), Invalid(c.name, value));
            }
        }
    }
}

// The concrete private exception type is caught so its key, public name and information can be
// told apart. FAIL() is reached only if parsing does not throw.
TEST(EnumerationConversions, AnUnknownAlgorithmIsAConfigErrorOfItsOwnKey) {
    try {
        API::ParseTCPCongestionAvoidanceAlgorithmFromString("Vegas");
        FAIL() << "no exception";
    } catch (const API::PrivateExceptions::InvalidCongestionAvoider& e) {
        EXPECT_EQ(e.GetCode(), "InvalidCongestionAvoider");
        EXPECT_EQ(e.GetPublicName(), "ConfigError");
        EXPECT_EQ(e.getInfo(), "Vegas");
        // The cast confirms that this private exception is also catchable as the public
        // ConfigError, whose name GetPublicName reports.
        EXPECT_NE(dynamic_cast<const API::ConfigError*>(&e), nullptr);
    }
}

}  // namespace
