// The retransmission policy's texts, parsing in any letter case and the
// exact errors for texts and values without meaning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "api/dhcp/RetransmissionPolicy.h"

namespace {

using API::RetransmissionPolicy;

// Each value prints as its exact name and parses back from it. The extra spellings show that
// parsing ignores letter case.
TEST(RetransmissionPolicy, ConvertsBetweenValuesTextsAndCodes) {
    struct Row {
        RetransmissionPolicy policy;
        std::string text;
        std::vector<std::string> parsed;  // other spellings of the same value
    };
    const std::vector<Row> rows = {
        {RetransmissionPolicy::Unknown, "Unknown", {"UNKNOWN", "unknown"}},
        {RetransmissionPolicy::RfcSuggested, "RfcSuggested", {"rfcsuggested", "RFCSUGGESTED", "rFcSuGgEsTeD"}},
        {RetransmissionPolicy::FixedTiming, "FixedTiming", {"fixedtiming", "FIXEDTIMING"}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(API::ConvertRetransmissionPolicyToString(row.policy), row.text);
        EXPECT_EQ(API::ConvertRetransmissionPolicyFromString(row.text), row.policy);
        for (const std::string& other : row.parsed) {
            EXPECT_EQ(API::ConvertRetransmissionPolicyFromString(other), row.policy) << other;
        }
    }
}

// Apart from letter case, parsing needs an exact match. Surrounding spaces, an empty text, a
// prefix and a numeric code all fail with ParseEnumException, whose info is "RetransmissionPolicy:
// " followed by the text.
TEST(RetransmissionPolicy, TextsAndValuesWithoutMeaningAreRefusedWithTheExactText) {
    for (const std::string& text : {std::string(" RfcSuggested"), std::string("RfcSuggested "), std::string(""),
                                   std::string("Fixed"), std::string("110")}) {
        try {
            API::ConvertRetransmissionPolicyFromString(text);
            // Reached only when parsing did not throw.
            ADD_FAILURE() << "parsed: " << text;
        } catch (const API::PrivateExceptions::ParseEnumException& e) {
            EXPECT_EQ(e.getInfo(), "RetransmissionPolicy: " + text);
        }
    }
    // Printing a value outside the enum throws InvalidEnumException. Its tab-separated what() ends
    // with the qualified type name and the number.
    for (int value : {3, -1, 110}) {
        try {
            API::ConvertRetransmissionPolicyToString(static_cast<RetransmissionPolicy>(value));
            ADD_FAILURE() << "printed: " << value;
        } catch (const API::InvalidEnumException<RetransmissionPolicy>& e) {
            EXPECT_EQ(std::string(e.what()),
                      "localhost\tInvalidEnumException\tAPI::RetransmissionPolicy: " + std::to_string(value));
        }
    }
}

// ToCode returns whether a code exists and writes any code to its out parameter. Only RfcSuggested
// (110) and FixedTiming (120) have one. FromCode maps 110 and 120 back and turns every other code
// into Unknown.
TEST(RetransmissionPolicy, OnlyTwoValuesHaveWireCodesAndEveryOtherCodeReadsUnknown) {
    std::int32_t code = 0;
    EXPECT_TRUE(API::RetransmissionPolicyWire::ToCode(RetransmissionPolicy::RfcSuggested, code));
    EXPECT_EQ(code, 110);
    EXPECT_TRUE(API::RetransmissionPolicyWire::ToCode(RetransmissionPolicy::FixedTiming, code));
    EXPECT_EQ(code, 120);
    for (int value : {0, 3, -1}) {
        EXPECT_FALSE(API::RetransmissionPolicyWire::ToCode(static_cast<RetransmissionPolicy>(value), code)) << value;
    }
    std::vector<RetransmissionPolicy> read;
    for (int c : {110, 120, 100, 115, 130, 0, -5}) read.push_back(API::RetransmissionPolicyWire::FromCode(c));
    EXPECT_EQ(read, (std::vector<RetransmissionPolicy>{
                        RetransmissionPolicy::RfcSuggested, RetransmissionPolicy::FixedTiming,
                        RetransmissionPolicy::Unknown, RetransmissionPolicy::Unknown, RetransmissionPolicy::Unknown,
                        RetransmissionPolicy::Unknown, RetransmissionPolicy::Unknown}));
}

}  // namespace
