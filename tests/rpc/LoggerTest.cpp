/*
 * Tests log-level texts and parsing, the threshold that decides which levels pass, and the
 * ORVANTA_LOG statement. The fixture replaces the logger's flush function with one that records
 * each delivered line. TearDown removes that function and sets the threshold back to WARNING, so
 * no test leaves its settings to the next.
 */
#include "rpc/Logger.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace Logging = Orvanta::Logging;

namespace {

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logging::Logger::Instance().setFlushFunction([this](const Logging::LogLine& l) { lines.push_back(l); });
    }
    void TearDown() override {
        Logging::Logger::Instance().setFlushFunction(Logging::FlushFunction());
        Logging::Detail::SetTreshold(Logging::WARNING);
    }
    std::vector<Logging::LogLine> lines;
};

TEST(LogLevel, Texts) {
    EXPECT_STREQ(Logging::ToString(Logging::CRITICAL), "CRITICAL");
    // Values outside the five levels, above or below them, read as UNKNOWN.
    EXPECT_STREQ(Logging::ToString(static_cast<Logging::LogLevel>(5)), "UNKNOWN");
    EXPECT_STREQ(Logging::ToString(static_cast<Logging::LogLevel>(-1)), "UNKNOWN");
    std::ostringstream os;
    os << Logging::WARNING;
    EXPECT_EQ(os.str(), "WARNING");
}

TEST(LogLevel, Parse) {
    EXPECT_EQ(Logging::ParseLogLevel("ERROR"), Logging::ERROR);
    EXPECT_EQ(Logging::ParseLogLevel("TRACE"), Logging::TRACE);
    // Parsing is exact and case-sensitive, and the text UNKNOWN is not a level. Each failure
    // throws std::logic_error naming the input.
    for (const char* bad : {"error", "UNKNOWN", ""}) {
        try {
            Logging::ParseLogLevel(bad);
            FAIL() << bad;
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("invalid enumerator: ") + bad);
        }
    }
}

TEST_F(LoggerTest, ThresholdAdmitsLevels) {
    struct Case {
        Logging::LogLevel threshold;
        // allowed[l] is the expected result for level l, from index 0 for TRACE to 4 for CRITICAL.
        // A level passes when it is at or above the threshold.
        std::vector<bool> allowed;  // TRACE..CRITICAL
    };
    const Case cases[] = {
        {Logging::WARNING, {false, false, true, true, true}},
        {Logging::TRACE, {true, true, true, true, true}},
        {Logging::CRITICAL, {false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        Logging::Detail::SetTreshold(c.threshold);
        EXPECT_EQ(Logging::Detail::GetTreshold(), c.threshold);
        for (int l = 0; l < 5; ++l) EXPECT_EQ(Logging::Detail::IsAllowed(static_cast<Logging::LogLevel>(l)), c.allowed[l]) << l;
    }
}

TEST_F(LoggerTest, StatementDeliversExactlyTheText) {
    ORVANTA_LOG(WARNING) << "value=" << 42;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, Logging::WARNING);
    EXPECT_EQ(lines[0].second, "value=42");
}

TEST_F(LoggerTest, SuppressedStatementFormatsNothing) {
    int formatted = 0;
    auto count = [&] { return ++formatted; };
    // count() must not run: the statement's operands are evaluated only when the level passes, and
    // this relies on INFO being below the current threshold.
    ORVANTA_LOG(INFO) << count();
    EXPECT_EQ(formatted, 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(LoggerTest, DirectLogIgnoresThreshold) {
    // Logger::log skips the threshold check that ORVANTA_LOG makes, so a TRACE line still arrives.
    Logging::Logger::Instance().log(Logging::TRACE, "t");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], Logging::LogLine(Logging::TRACE, "t"));
}

TEST_F(LoggerTest, WithoutSinkNothingHappens) {
    // With an empty flush function, lines are dropped rather than causing a failure.
    Logging::Logger::Instance().setFlushFunction(Logging::FlushFunction());
    ORVANTA_LOG(ERROR) << "dropped";
    EXPECT_TRUE(lines.empty());
}

}  // namespace
