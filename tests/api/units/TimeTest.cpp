/*
 * Pins the text grammar and limits of API::TimeConvertor and the unit table of API::TimeUnit with
 * gtest. Parameterized suites feed four kinds of text: accepted texts with their nanosecond
 * counts, rejected texts, texts whose count passes the signed 64-bit limit, and texts whose digits
 * pass even the unsigned 64-bit limit. Each kind of failure is expected as its own exception type,
 * and the tests check what that exception carries. Further tests cover conversion to whole
 * milliseconds and back, and how the four TimeUnit values map to strings and factors.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <boost/lexical_cast.hpp>

#include "api/core/Exception.h"
#include "api/units/TimeConvertor.h"
#include "api/units/TimeUnit.h"

namespace PE = API::PrivateExceptions;

namespace {

// One accepted text and the nanosecond count it must convert to; a bare number is read as
// nanoseconds, as "1500" giving 1500 shows.
struct GoodText {
    const char* text;
    int64_t nanoseconds;
};

// Lets gtest show a failing case as its quoted text rather than the raw bytes of the struct.
void PrintTo(const GoodText& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.text)); }

class TimeTextAccepted : public ::testing::TestWithParam<GoodText> {};

TEST_P(TimeTextAccepted, GivesNanoseconds) {
    EXPECT_EQ(API::TimeConvertor(GetParam().text).GetNanoseconds(), GetParam().nanoseconds);
}

// The unit factors follow from the expected counts: m is 60 s, h 3600 s, d 86400 s and y 365 days,
// so "1y" is 365*86400*10^9 = 31536000000000000 ns and "292y" is 9208512000000000000, still under
// 9223372036854775807.
INSTANTIATE_TEST_SUITE_P(
    TimeGrammar, TimeTextAccepted,
    ::testing::Values(GoodText{"1500", 1500}, GoodText{"0", 0}, GoodText{"0s", 0}, GoodText{"7ns", 7},
                      GoodText{"3us", 3000}, GoodText{"250ms", 250000000}, GoodText{"007s", 7000000000},
                      GoodText{"2m", 120000000000}, GoodText{"2h", 7200000000000}, GoodText{"2d", 172800000000000},
                      GoodText{"1y", 31536000000000000},
                      // The largest values that fit a signed 64-bit count.
                      GoodText{"9223372036854775807", 9223372036854775807},
                      GoodText{"9223372036854775807ns", 9223372036854775807},
                      GoodText{"9223372036s", 9223372036000000000}, GoodText{"292y", 9208512000000000000},
                      GoodText{"00000000000000000000000001s", 1000000000}));

class TimeTextRejected : public ::testing::TestWithParam<std::string> {};

// The grammar is digits and an optional lowercase unit with nothing else: no sign, blank, decimal
// point, hex prefix, trailing character or upper case. Each rejection must be
// InvalidArgumentException whose info is the whole text and whose public name is ConfigError; any
// other exception type escapes the catch and fails the test.
TEST_P(TimeTextRejected, AsInvalidArgumentCarryingTheText) {
    const std::string text = GetParam();
    try {
        API::TimeConvertor convertor(text);
        // Reached only if the constructor did not throw; the message shows the count that was
        // produced.
        FAIL() << "accepted '" << text << "' as " << convertor.GetNanoseconds();
    } catch (const PE::InvalidArgumentException& e) {
        EXPECT_EQ(e.getInfo(), text);
        EXPECT_EQ(e.GetPublicName(), "ConfigError");
    }
}

INSTANTIATE_TEST_SUITE_P(TimeGrammar, TimeTextRejected,
                         ::testing::Values("", "s", "5 s", " 5s", "5s ", "-5s", "+5s", "1.5s", "5w", "5MS", "5Ms",
                                           "5S", "5H", "5cs", "5sec", "5ms5", "0x10", "5\n"));

TEST(TimeConvertor, TextWithZeroByteIsRejected) {
    // The explicit length keeps the zero byte and the bytes after it in the string; a parser that
    // stopped at the zero would see a valid "5s".
    const std::string text("5s\0junk", 7);
    EXPECT_THROW(API::TimeConvertor{text}, PE::InvalidArgumentException);
}

class TimeTextOverflow : public ::testing::TestWithParam<std::string> {};

// Texts that parse but whose count passes 9223372036854775807 ns must raise OutOfRange with the
// text, never a wrapped or negative count. "293y" is 293*31536000000000000 = 9240048000000000000,
// and "2562048h" is 9223372800 s, just over the 9223372036 s limit, as are "106752d" and
// "153722868m".
TEST_P(TimeTextOverflow, IsOutOfRangeNotAWrappedCount) {
    const std::string text = GetParam();
    try {
        API::TimeConvertor convertor(text);
        FAIL() << "accepted '" << text << "' as " << convertor.GetNanoseconds();
    } catch (const PE::OutOfRange& e) {
        EXPECT_EQ(e.getInfo(), text);
    }
}

// 18446744073709551615 still fits an unsigned 64-bit read, so it reaches the range check and gives
// OutOfRange; leading zeros, as in the "s" case, do not push a text into the next suite.
INSTANTIATE_TEST_SUITE_P(TimeLimits, TimeTextOverflow,
                         ::testing::Values("9223372036854775808", "9223372036854775808ns", "18446744073709551615",
                                           "18446744073709551615ns", "000000018446744073709551615s", "9223372037s",
                                           "293y", "300y", "2562048h", "106752d", "153722868m"));

// Digits that no unsigned 64-bit number holds fail in their conversion.
class TimeTextBeyondDigits : public ::testing::TestWithParam<std::string> {};

TEST_P(TimeTextBeyondDigits, IsABadLexicalCast) {
    const std::string text = GetParam();
    try {
        API::TimeConvertor convertor(text);
        FAIL() << "accepted '" << text << "' as " << convertor.GetNanoseconds();
    } catch (const boost::bad_lexical_cast& e) {
        // The message is Boost's fixed text for a failed cast and holds nothing of the input, so
        // the text itself cannot be checked here.
        EXPECT_STREQ(e.what(), "bad lexical cast: source type value could not be interpreted as target");
    }
}

INSTANTIATE_TEST_SUITE_P(TimeLimits, TimeTextBeyondDigits,
                         ::testing::Values("18446744073709551616", "18446744073709551616ns", "18446744073709551616y",
                                           "99999999999999999999999999", "99999999999999999999999999ms"));

// Whole-millisecond conversion divides by 1000000: "2000us" is 2000000 ns and so 2 ms.
// ToMillisecondsInt returns an unsigned value, hence the u literals.
TEST(TimeConvertor, WholeMilliseconds) {
    EXPECT_EQ(API::TimeConvertor("0s").ToMillisecondsLong(), 0);
    EXPECT_EQ(API::TimeConvertor("0").ToMillisecondsInt(), 0u);
    const API::TimeConvertor twoMs("2000us");
    EXPECT_EQ(twoMs.GetNanoseconds(), 2000000);
    EXPECT_EQ(twoMs.ToMillisecondsLong(), 2);
    EXPECT_EQ(twoMs.ToMillisecondsInt(), 2u);
    EXPECT_EQ(API::TimeConvertor("1y").ToMillisecondsLong(), 31536000000);
}

// 1500 ns is not a whole number of milliseconds, whether written "1500us" or "1500". Both
// conversions must then throw InvalidConfig whose info is the nanosecond count in decimal, not the
// original text.
TEST(TimeConvertor, PartialMillisecondsAreInvalidConfig) {
    for (const char* text : {"1500us", "1500"}) {
        const API::TimeConvertor convertor(text);
        for (int form = 0; form < 2; ++form) {
            try {
                if (form == 0) {
                    convertor.ToMillisecondsLong();
                } else {
                    convertor.ToMillisecondsInt();
                }
                FAIL() << text;
            } catch (const PE::InvalidConfig& e) {
                EXPECT_EQ(e.getInfo(), std::to_string(convertor.GetNanoseconds()));
            }
        }
    }
}

// 4294967295 is the largest unsigned 32-bit value. One more millisecond still converts with
// ToMillisecondsLong, but ToMillisecondsInt raises OutOfRange carrying the millisecond count.
TEST(TimeConvertor, MillisecondsBeyond32BitsAreOutOfRange) {
    const API::TimeConvertor maxInt("4294967295ms");
    EXPECT_EQ(maxInt.ToMillisecondsInt(), 4294967295u);

    const API::TimeConvertor beyond("4294967296ms");
    EXPECT_EQ(beyond.ToMillisecondsLong(), 4294967296);
    try {
        beyond.ToMillisecondsInt();
        FAIL();
    } catch (const PE::OutOfRange& e) {
        EXPECT_EQ(e.getInfo(), "4294967296");
        EXPECT_EQ(e.getMessage(), "Value outside of allowed range: 4294967296");
    }
}

TEST(TimeConvertor, MillisecondsToNanoseconds) {
    // The int form covers the whole signed 32-bit range. The long form accepts magnitudes up to
    // 9223372036854 ms, since 9223372036854*1000000 = 9223372036854000000 still fits in 64 bits.
    EXPECT_EQ(API::TimeConvertor::MillisecondsIntToNanoseconds(2147483647), 2147483647000000);
    EXPECT_EQ(API::TimeConvertor::MillisecondsIntToNanoseconds(-2147483647 - 1), -2147483648000000);
    EXPECT_EQ(API::TimeConvertor::MillisecondsLongToNanoseconds(9223372036854LL), 9223372036854000000);
    EXPECT_EQ(API::TimeConvertor::MillisecondsLongToNanoseconds(-9223372036854LL), -9223372036854000000);
    EXPECT_EQ(API::TimeConvertor::MillisecondsLongToNanoseconds(0), 0);
    // 9223372036855 ms would be 9223372036855000000 ns, past the 64-bit limit, so each of these
    // raises InvalidArgumentException with the millisecond value as info.
    for (long long bad : {9223372036855LL, -9223372036855LL, 9223372036854775807LL}) {
        try {
            API::TimeConvertor::MillisecondsLongToNanoseconds(bad);
            FAIL() << bad;
        } catch (const PE::InvalidArgumentException& e) {
            EXPECT_EQ(e.getInfo(), std::to_string(bad));
        }
    }
}

TEST(TimeUnit, TextsAndFactors) {
    struct Row {
        API::TimeUnit unit;
        const char* text;
        int64_t nanoseconds;
    };
    // The enumeration maps only these four units; minutes and longer exist in the TimeConvertor
    // grammar but have no TimeUnit.
    for (const Row& row : {Row{API::TimeUnit::Seconds, "s", 1000000000}, Row{API::TimeUnit::Milliseconds, "ms", 1000000},
                           Row{API::TimeUnit::Microseconds, "us", 1000}, Row{API::TimeUnit::Nanoseconds, "ns", 1}}) {
        EXPECT_EQ(API::ConvertTimeUnitToString(row.unit), row.text);
        EXPECT_EQ(API::ParseTimeUnitFromString(row.text), row.unit);
        EXPECT_EQ(API::ToNanoseconds(row.unit), row.nanoseconds);
    }
}

TEST(TimeUnit, ValuesOutsideTheEnumeration) {
    // 4 is one past the four listed units and -1 is below them. Both must be refused by name
    // conversion and by factor lookup, with the numeric value in the exception info.
    for (int32_t bad : {4, -1}) {
        const auto unit = static_cast<API::TimeUnit>(bad);
        try {
            API::ConvertTimeUnitToString(unit);
            FAIL() << bad;
        } catch (const API::InvalidEnumException<API::TimeUnit>& e) {
            EXPECT_EQ(e.GetAdditionalInfo(), "API::TimeUnit: " + std::to_string(bad));
        }
        EXPECT_THROW(API::ToNanoseconds(unit), API::InvalidEnumException<API::TimeUnit>);
    }
}

TEST(TimeUnit, UnknownTextIsParseEnumException) {
    // Parsing is exact and case-sensitive: "S" and "Ms" fail, and "m", which TimeConvertor accepts
    // as minutes, is no TimeUnit. The message wraps the info in a fixed prefix.
    for (const char* text : {"S", "Ms", "", "m", "sec"}) {
        try {
            API::ParseTimeUnitFromString(text);
            FAIL() << text;
        } catch (const PE::ParseEnumException& e) {
            const std::string info = std::string("Failed to parse TimeUnit: ") + text + ". Valid units are: s, ms, us and ns.";
            EXPECT_EQ(e.getInfo(), info);
            EXPECT_EQ(e.getMessage(), "Failed to parse enum string: " + info);
        }
    }
}

}  // namespace
