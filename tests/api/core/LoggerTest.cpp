/*
 * Tests for KestrixLogger and its log channels. The logger keeps an enabled flag per level and an
 * ordered list of registered channels. Log turns a level and text into "[LEVEL] text" and gives
 * the line to each open channel. The channel prefixes a timestamp unless that is disabled, then
 * calls LogToChannel. MemoryChannel records lines in memory for the logger tests, and LogFileTest
 * provides a scratch directory for FileLogChannel tests of flushing, appending, failed opens,
 * reopening and closing.
 */
#include "api/core/Logger.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/LogChannel.h"

namespace Logging = API::Logging;
using Logger = Logging::KestrixLogger;
using Logging::Channel::FileLogChannel;
using Logging::Channel::LogChannel;

namespace {

// Records what it is given; can be switched closed.
class MemoryChannel : public LogChannel {
public:
    // Returns the open field, so a test can make the logger skip this channel.
    bool IsOpen() const override { return open; }
    // Receives the line after any timestamp prefix was added.
    void LogToChannel(const std::string& line) override { lines.push_back(line); }

    bool open = true;
    std::vector<std::string> lines;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A temporary directory for log files, removed with everything in it.
class LogFileTest : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place; the assertion stops the test if no directory was made.
    void SetUp() override {
        char pattern[] = "/tmp/kestrix_log_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // Only files recorded through Path are removed; rmdir fails if any other file remains.
        for (const std::string& file : created) ::unlink(file.c_str());
        ::rmdir(dir.c_str());
    }
    // Records the path for removal in TearDown; the file itself is not created here.
    std::string Path(const std::string& name) {
        created.push_back(dir + "/" + name);
        return created.back();
    }

    std::string dir;
    std::vector<std::string> created;
};

TEST(KestrixLogger, LevelsNamesAndDefaultFlags) {
    const Logger logger;
    const char* const names[] = {"DEPRECATED", "ERROR", "WARNING", "INFO", "DEBUG", "TRACE"};
    // By default the first three levels, DEPRECATED to WARNING, are on, and INFO, DEBUG and TRACE
    // are off.
    const bool enabled[] = {true, true, true, false, false, false};
    for (int level = 0; level < 6; ++level) {
        EXPECT_EQ(logger.LogLevelName(static_cast<Logger::LogLevel>(level)), names[level]);
        EXPECT_EQ(logger.IsEnabled(static_cast<Logger::LogLevel>(level)), enabled[level]) << level;
    }
}

TEST(KestrixLogger, EnableAndDisable) {
    Logger logger;
    logger.Enable(Logger::DEBUG);
    EXPECT_TRUE(logger.IsEnabled(Logger::DEBUG));
    logger.Disable(Logger::ERROR);
    EXPECT_FALSE(logger.IsEnabled(Logger::ERROR));
    EXPECT_TRUE(logger.IsEnabled(Logger::WARNING));
}

TEST(KestrixLogger, LevelOutsideTheTableIsRefused) {
    Logger logger;
    MemoryChannel channel;
    logger.AddLogChannel(channel);
    // 6 is one past the last level; -1 and 1000 are further outside.
    for (int32_t bad : {6, -1, 1000}) {
        const auto level = static_cast<Logger::LogLevel>(bad);
        EXPECT_THROW(logger.LogLevelName(level), API::InvalidEnumException<Logger::LogLevel>);
        EXPECT_THROW(logger.Enable(level), API::InvalidEnumException<Logger::LogLevel>);
        EXPECT_THROW(logger.Disable(level), API::InvalidEnumException<Logger::LogLevel>);
        EXPECT_THROW(logger.IsEnabled(level), API::InvalidEnumException<Logger::LogLevel>);
        EXPECT_THROW(logger.Log(level, "x"), API::InvalidEnumException<Logger::LogLevel>);
    }
    // Log throws before writing anything.
    EXPECT_TRUE(channel.lines.empty());
    try {
        logger.Log(static_cast<Logger::LogLevel>(6), "x");
    } catch (const API::InvalidEnumException<Logger::LogLevel>& e) {
        // The info names the fully qualified enum type and the value.
        EXPECT_EQ(e.GetAdditionalInfo(), "API::Logging::KestrixLogger::LogLevel: 6");
    }
}

TEST(KestrixLogger, LineFormatAndIgnoresFlags) {
    Logger logger;
    MemoryChannel channel;
    channel.DisableTimestamp();
    logger.AddLogChannel(channel);
    logger.Log(Logger::ERROR, "disk full");
    // TRACE is off by default, yet Log still writes it, so the enabled flags do not filter Log.
    logger.Log(Logger::TRACE, "disabled level still written");
    EXPECT_EQ(channel.lines, (std::vector<std::string>{"[ERROR] disk full", "[TRACE] disabled level still written"}));
}

TEST(KestrixLogger, ChannelListOrderDuplicatesAndRemoval) {
    Logger logger;
    MemoryChannel a, b, closed, never;
    for (MemoryChannel* c : {&a, &b, &closed}) c->DisableTimestamp();
    closed.open = false;

    logger.Log(Logger::ERROR, "no channels");  // nothing to do
    logger.AddLogChannel(a);
    logger.AddLogChannel(b);
    // Adding a channel a second time makes it receive every line twice.
    logger.AddLogChannel(a);
    logger.AddLogChannel(closed);
    logger.Log(Logger::WARNING, "one");
    EXPECT_EQ(a.lines, (std::vector<std::string>{"[WARNING] one", "[WARNING] one"}));
    EXPECT_EQ(b.lines, (std::vector<std::string>{"[WARNING] one"}));
    // A closed channel is skipped but stays registered.
    EXPECT_TRUE(closed.lines.empty());

    // Removing a channel that was never added has no effect.
    logger.RemoveLogChannel(never);
    logger.RemoveLogChannel(a);
    logger.Log(Logger::INFO, "two");
    // a still holds only its two earlier lines, so one RemoveLogChannel dropped both of its
    // registrations.
    EXPECT_EQ(a.lines.size(), 2u);
    EXPECT_EQ(b.lines, (std::vector<std::string>{"[WARNING] one", "[INFO] two"}));

    closed.open = true;
    logger.Log(Logger::DEBUG, "three");
    // Once reopened, the closed channel receives lines again without being added anew.
    EXPECT_EQ(closed.lines, (std::vector<std::string>{"[DEBUG] three"}));
}

TEST(KestrixLogger, ProcessWideInstance) {
    // GetInstance returns the same object every time.
    EXPECT_EQ(&Logger::GetInstance(), &Logger::GetInstance());
    EXPECT_TRUE(Logger::GetInstance().IsEnabled(Logger::ERROR));
}

TEST(LogChannel, TimestampPrefix) {
    MemoryChannel channel;
    channel.Log("[ERROR] x");
    channel.DisableTimestamp();
    channel.Log("[ERROR] y");
    channel.EnableTimestamp();
    channel.Log("[ERROR] z");
    ASSERT_EQ(channel.lines.size(), 3u);
    // Default C locale: mm/dd/yy hh:mm:ss.
    const std::regex stamped(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d - \[ERROR\] [xz])");
    EXPECT_TRUE(std::regex_match(channel.lines[0], stamped)) << channel.lines[0];
    EXPECT_EQ(channel.lines[1], "[ERROR] y");
    EXPECT_TRUE(std::regex_match(channel.lines[2], stamped)) << channel.lines[2];
    EXPECT_TRUE(std::regex_match(channel.getLocalTime(), std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)")));
}

TEST_F(LogFileTest, LinesWithoutTimestamp) {
    const std::string path = Path("plain.log");
    Logger logger;
    FileLogChannel channel(path);
    channel.DisableTimestamp();
    ASSERT_TRUE(channel.IsOpen());
    EXPECT_EQ(channel.GetFileName(), path);
    logger.AddLogChannel(channel);
    logger.Log(Logger::WARNING, "abc");
    // Flushed at once: readable while the channel is still open.
    EXPECT_EQ(ReadFile(path), "[WARNING] abc\n");
    logger.RemoveLogChannel(channel);
}

TEST_F(LogFileTest, LinesWithTimestamp) {
    const std::string path = Path("stamped.log");
    {
        FileLogChannel channel(path);
        channel.Log("[INFO] hello");
    }
    // Lines end with "\n" and carry the timestamp by default.
    EXPECT_TRUE(std::regex_match(ReadFile(path), std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d - \[INFO\] hello\n)")))
        << ReadFile(path);
}

TEST_F(LogFileTest, AppendsToAnExistingFile) {
    const std::string path = Path("existing.log");
    // Pre-existing content must survive both opens.
    std::ofstream(path) << "old line\n";
    {
        FileLogChannel channel(path);
        channel.DisableTimestamp();
        channel.Log("first");
    }
    // A default-constructed channel opened later with OpenLogFile also appends.
    FileLogChannel reopened;
    reopened.DisableTimestamp();
    reopened.OpenLogFile(path);
    reopened.Log("second");
    EXPECT_EQ(ReadFile(path), "old line\nfirst\nsecond\n");
}

TEST_F(LogFileTest, FileThatCannotBeCreated) {
    // Opening fails because the directories do not exist; the channel stays closed but keeps the
    // name.
    const std::string path = dir + "/missing/dir/x.log";
    FileLogChannel channel(path);
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_EQ(channel.GetFileName(), path);
    // Writing to a channel that is not open drops the line without throwing.
    channel.Log("dropped");
    channel.LogToChannel("dropped");

    FileLogChannel byOpen;
    byOpen.OpenLogFile(path);
    EXPECT_FALSE(byOpen.IsOpen());
    EXPECT_EQ(byOpen.GetFileName(), path);

    // A later good open works despite the earlier failure.
    const std::string good = Path("good.log");
    byOpen.DisableTimestamp();
    // SetFileName opens the new file even after the earlier failed open.
    byOpen.SetFileName(good);
    ASSERT_TRUE(byOpen.IsOpen());
    byOpen.Log("kept");
    EXPECT_EQ(ReadFile(good), "kept\n");
}

TEST_F(LogFileTest, OpenCloseStates) {
    const std::string first = Path("first.log");
    const std::string second = Path("second.log");

    FileLogChannel channel;
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_EQ(channel.GetFileName(), "");
    channel.DisableTimestamp();

    channel.OpenLogFile(first);
    channel.Log("to first");
    // Opening a second file closes the first, which keeps only its own line.
    channel.OpenLogFile(second);  // closes the first
    channel.Log("to second");
    EXPECT_EQ(ReadFile(first), "to first\n");
    EXPECT_EQ(ReadFile(second), "to second\n");

    channel.Close();
    EXPECT_FALSE(channel.IsOpen());
    // Close also clears the file name.
    EXPECT_EQ(channel.GetFileName(), "");
    channel.Log("dropped");
    channel.CloseLogFile();  // nothing open: no effect

    channel.OpenLogFile(first);
    ASSERT_TRUE(channel.IsOpen());
    // An empty name closes the open file and clears the name, and the existing file is left as it
    // was.
    channel.OpenLogFile("");
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_EQ(channel.GetFileName(), "");
    EXPECT_EQ(ReadFile(first), "to first\n");
}

TEST_F(LogFileTest, EmptyNameInConstructorStaysClosed) {
    // An empty name in the constructor opens nothing and leaves the name empty.
    FileLogChannel channel("");
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_EQ(channel.GetFileName(), "");
}

}  // namespace
