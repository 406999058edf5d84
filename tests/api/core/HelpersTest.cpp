/*
 * Unit tests for the string, hex, time, regex and user-identity helpers, each feeding edge inputs
 * and checking exact output. Hex parsing uses two parameterized suites: accepted texts with their
 * bytes, and rejected texts with the exception type each must raise. Identity checks that change
 * process state run in a child made by RunInChild. The child reports failures through distinct
 * exit codes and its standard error is captured in a file, so setuid or setsid never touch the
 * test runner.
 */
#include "api/core/Helpers.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "api/core/RegexHelper.h"

namespace {

using Bytes = std::vector<unsigned char>;

TEST(IsSpace, BlankAndTabOnly) {
    EXPECT_TRUE(API::IsSpace(' '));
    EXPECT_TRUE(API::IsSpace('\t'));
    // Only blank and tab count as space; newline, carriage return, vertical tab, form feed and NUL
    // do not.
    for (char c : {'\n', '\r', '\v', '\f', '\0', 'a', '0'}) EXPECT_FALSE(API::IsSpace(c)) << int(c);
}

TEST(StringToLower, AsciiLettersOnly) {
    EXPECT_EQ(API::StringToLower("AbC-09_Z"), "abc-09_z");
    const std::string highBytes("\xC3\x84\xFF", 3);
    // Only ASCII A to Z are lowered; bytes of 0x80 and above pass unchanged.
    EXPECT_EQ(API::StringToLower(highBytes), highBytes);
}

TEST(SearchAndReplace, ReplacesLeftToRightWithoutRescanning) {
    struct Row {
        const char* text;
        const char* search;
        const char* replacement;
        const char* result;
    };
    // Scanning resumes after each inserted replacement, so "%s" inside "a%sb" is not replaced
    // again. "aaa" with "aa" gives "ba". An empty search string leaves the text as it is.
    for (const Row& row : {Row{"x%sy", "%s", "a%sb", "xa%sby"}, Row{"aaa", "aa", "b", "ba"}, Row{"abab", "ab", "", ""},
                           Row{"abc", "x", "y", "abc"}, Row{"", "a", "b", ""}, Row{"abc", "", "y", "abc"},
                           Row{"a.b.c", ".", "::", "a::b::c"}}) {
        std::string text = row.text;
        API::SearchAndReplace(text, row.search, row.replacement);
        EXPECT_EQ(text, row.result) << row.text << " / " << row.search;
    }
}

TEST(Demangle, ReadableTypeNames) {
    EXPECT_EQ(API::Demangle(typeid(std::string).name()).find("std::"), 0u);
    // The expected text is the libstdc++ spelling of the function type, with its std::__cxx11
    // string name.
    EXPECT_EQ(API::Demangle(typeid(API::Demangle).name()), "std::__cxx11::basic_string<char, std::char_traits<char>, "
                                                            "std::allocator<char> > (char const*)");
    // Text that is not a mangled name comes back unchanged.
    EXPECT_EQ(API::Demangle("not a mangled name"), "not a mangled name");
}

struct GoodHex {
    const char* text;
    Bytes bytes;
};

// Prints the input quoted, so tabs and empty strings are visible in failing test names.
void PrintTo(const GoodHex& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.text)); }

class ByteStringAccepted : public ::testing::TestWithParam<GoodHex> {};

TEST_P(ByteStringAccepted, GivesBytes) {
    EXPECT_EQ(API::ConvertStringToByteString(GetParam().text), GetParam().bytes);
}

// Accepted input: optional lower-case "0x" prefixes, blanks and tabs skipped, hex digits of either
// case. "10x2" gives 0x12, so "0x" is removed in mid-text before digits are paired. Empty input,
// whitespace only and a lone "0x" give no bytes.
INSTANTIATE_TEST_SUITE_P(
    HexForms, ByteStringAccepted,
    ::testing::Values(GoodHex{"0x12 0x34", {0x12, 0x34}}, GoodHex{"12\t34", {0x12, 0x34}},
                      GoodHex{"0x0A 0x0B", {0x0A, 0x0B}}, GoodHex{"0A0B", {0x0A, 0x0B}}, GoodHex{"0x0A0B", {0x0A, 0x0B}},
                      GoodHex{"10x2", {0x12}}, GoodHex{"aBcDeF", {0xAB, 0xCD, 0xEF}}, GoodHex{"00ff", {0x00, 0xFF}},
                      GoodHex{"", {}}, GoodHex{"  \t ", {}}, GoodHex{"0x", {}}));

struct BadHex {
    const char* text;
    bool oddLength;  // std::invalid_argument; otherwise std::out_of_range
};

void PrintTo(const BadHex& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.text)); }

class ByteStringRejected : public ::testing::TestWithParam<BadHex> {};

TEST_P(ByteStringRejected, NamesTheInputText) {
    const std::string text = GetParam().text;
    try {
        API::ConvertStringToByteString(text);
        FAIL() << text;
    } catch (const std::invalid_argument& e) {
        EXPECT_TRUE(GetParam().oddLength) << text;
        // Both messages end with the full input text, unchanged.
        EXPECT_EQ(std::string(e.what()), "Byte string length is not an even number: " + text);
    } catch (const std::out_of_range& e) {
        EXPECT_FALSE(GetParam().oddLength) << text;
        EXPECT_EQ(std::string(e.what()), "Byte string contains non-hexadecimal characters: " + text);
    }
}

// Length is checked before characters: "xyz" has 3 characters and throws invalid_argument, and
// "0x1" leaves one digit. "0X12" is not a prefix form, so its 4 characters pass the length check
// and X fails as non-hex; "\n", "\r" and "-" also fail as characters.
INSTANTIATE_TEST_SUITE_P(HexForms, ByteStringRejected,
                         ::testing::Values(BadHex{"123", true}, BadHex{"xyz", true}, BadHex{"0x1", true},
                                           BadHex{"0X12", false}, BadHex{"1\n23", false}, BadHex{"12\r\n", false},
                                           BadHex{"zz", false}, BadHex{"1g", false}, BadHex{"-1", false}));

// Always two lower-case digits per byte. The pointer-and-length overload reads only the given
// count, and a null pointer with length 0 gives "".
TEST(ToHexString, LowerCaseTwoDigitsPerByte) {
    EXPECT_EQ(API::ToHexString(static_cast<unsigned char>(0x00)), "00");
    EXPECT_EQ(API::ToHexString(static_cast<unsigned char>(0x0F)), "0f");
    EXPECT_EQ(API::ToHexString(static_cast<unsigned char>(0xAB)), "ab");
    const Bytes bytes{0x00, 0xAB, 0x0F};
    EXPECT_EQ(API::ToHexString(bytes), "00ab0f");
    EXPECT_EQ(API::ToHexString(bytes.data(), 3), "00ab0f");
    EXPECT_EQ(API::ToHexString(bytes.data(), 1), "00");
    EXPECT_EQ(API::ToHexString(Bytes{}), "");
    EXPECT_EQ(API::ToHexString(nullptr, 0), "");
}

// Parsing the hex text of all 256 byte values must give the same bytes back.
TEST(ToHexString, RoundTripsEveryByte) {
    Bytes all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<unsigned char>(b));
    EXPECT_EQ(API::ConvertStringToByteString(API::ToHexString(all)), all);
}

// Nanoseconds become whole seconds truncated toward zero: -1999999999 gives -1, not -2. Values
// outside int clamp to INT_MAX or INT_MIN.
TEST(TimeoutSeconds, TruncatesTowardZeroAndClamps) {
    const struct {
        long long nanoseconds;
        int seconds;
    } cases[] = {
        {0, 0},
        {999999999LL, 0},
        {1000000000LL, 1},
        {-1999999999LL, -1},
        {30000000000LL, 30},
        {std::numeric_limits<long long>::max(), std::numeric_limits<int>::max()},
        {std::numeric_limits<long long>::min(), std::numeric_limits<int>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(API::TimeoutSeconds(c.nanoseconds), c.seconds) << c.nanoseconds;
}

TEST(RegexHelper, GroupsAndNoMatch) {
    const RegexHelper regex("^([0-9]+)(ms|s)$", 3);
    // "15MS" is expected to match the lower-case alternatives under this flag value.
    EXPECT_EQ(regex.getMatches("15ms", 16), (std::vector<std::string>{"15ms", "15", "ms"}));
    EXPECT_EQ(regex.getMatches("15MS", 16), (std::vector<std::string>{"15MS", "15", "MS"}));
    EXPECT_TRUE(regex.getMatches("x", 16).empty());
    // The count caps the entries returned: 2 gives the whole match and the first group, and 0
    // gives nothing even on a match.
    EXPECT_EQ(regex.getMatches("15ms", 2), (std::vector<std::string>{"15ms", "15"}));
    EXPECT_TRUE(regex.getMatches("15ms", 0).empty());
    EXPECT_TRUE(regex.matches("15s"));
    // The pattern is anchored, so the blank makes "15 s" fail.
    EXPECT_FALSE(regex.matches("15 s"));
}

TEST(RegexHelper, GroupThatTookNoPartEndsTheList) {
    const RegexHelper regex("^(a)?(b)$", REG_EXTENDED);
    EXPECT_EQ(regex.getMatches("ab", 16), (std::vector<std::string>{"ab", "a", "b"}));
    // For "b", group 1 takes no part, and the list stops there, so the matched group 2 is left out
    // too.
    EXPECT_EQ(regex.getMatches("b", 16), (std::vector<std::string>{"b"}));
}

TEST(RegexHelper, SearchesAnywhereAndUsesLeftmostLongest) {
    const RegexHelper unanchored("[0-9]{1,3}", REG_EXTENDED);
    EXPECT_TRUE(unanchored.matches("ab12cd"));
    // POSIX search finds a match anywhere and takes the longest at the leftmost start: "12345"
    // yields "123", the most that {1,3} allows.
    EXPECT_EQ(unanchored.getMatches("ab12345", 16), (std::vector<std::string>{"123"}));
    const RegexHelper alternation("(a|ab)(c|bcd)", REG_EXTENDED);
    // The overall match is longest, "abcd", which forces "a" then "bcd".
    EXPECT_EQ(alternation.getMatches("abcd", 16), (std::vector<std::string>{"abcd", "a", "bcd"}));
}

TEST(RegexHelper, BadPatternThrows) {
    try {
        RegexHelper regex("([0-9]", REG_EXTENDED);
        FAIL();
    } catch (const std::runtime_error& e) {
        // A pattern that fails to compile throws std::runtime_error with this fixed text.
        EXPECT_STREQ(e.what(), "Failed to compile the regular expression.");
    }
}

TEST(Identity, HostAndUser) {
    const std::string host = API::GetHostName();
    const std::string user = API::GetCurrentUserName();
    EXPECT_FALSE(host.empty());
    EXPECT_FALSE(user.empty());
    // IdentifyUser joins user and host as user@host.
    EXPECT_EQ(API::IdentifyUser(), user + "@" + host);
}

// Runs `body` in a child process whose standard error goes to a file, and
// returns the child's exit status and what it wrote there.
std::pair<int, std::string> RunInChild(void (*body)()) {
    // mkstemp fills in the XXXXXX in place and opens the file.
    char path[] = "/tmp/kestrix_identity_XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return {-1, "mkstemp failed"};
    // Flushes every stdio output stream, so buffered text is not written a second time by the
    // child's copy.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fd, 2);
        body();
        // _Exit skips exit handlers and stdio flushing, so the child does not run gtest teardown
        // or write the parent's buffered output.
        std::_Exit(0);
    }
    ::close(fd);
    int status = -1;
    ::waitpid(pid, &status, 0);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    ::unlink(path);
    // 100 marks a child that did not exit normally, such as one killed by a signal; it differs
    // from 0 and from the body codes 10 to 23.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 100, text.str()};
}

// A user id without a passwd entry, or 0 when none was found.
uid_t UnknownUid() {
    // Scans 54321 to 54399. 0 cannot be a result, so it serves as "none found".
    for (uid_t uid = 54321; uid < 54400; ++uid) {
        if (::getpwuid(uid) == nullptr) return uid;
    }
    return 0;
}

// Set before fork, so the child reads it from its copy of memory.
uid_t gUnknownUid = 0;

void LookUpWithoutPasswdEntry() {
    if (::setuid(gUnknownUid) != 0) std::_Exit(10);
    char login[64];
    if (::getlogin_r(login, sizeof(login)) == 0) std::_Exit(11);  // the fallback would not be reached
    // Called three times so the parent can check that the failure is reported on standard error
    // only once.
    for (int i = 0; i < 3; ++i) {
        if (API::GetCurrentUserName() != "<UNKNOWN_USER>") std::_Exit(12);
    }
    if (API::IdentifyUser() != "<UNKNOWN_USER>@" + API::GetHostName()) std::_Exit(13);
}

TEST(Identity, FallbackWithoutLoginNameOrPasswdEntryReportsOnce) {
    // Only root can setuid to an id with no passwd entry.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to take a user id without a passwd entry";
    gUnknownUid = UnknownUid();
    if (gUnknownUid == 0) GTEST_SKIP() << "no free user id";
    const auto result = RunInChild(&LookUpWithoutPasswdEntry);
    // Exit code 11 from LookUpWithoutPasswdEntry means getlogin_r still found a name, so the
    // passwd fallback is never tried.
    if (result.first == 11) GTEST_SKIP() << "this process has a login name";
    ASSERT_EQ(result.first, 0) << result.second;
    std::istringstream lines(result.second);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    // Exactly one report line is expected, starting with the fixed prefix.
    ASSERT_EQ(all.size(), 1u) << result.second;
    EXPECT_EQ(all[0].rfind("Could not get the username: ", 0), 0u) << all[0];
}

// A process without a controlling terminal (a new session, standard input
// and output on /dev/null), as a script started by a scheduler runs.
void LookUpWithoutTerminal() {
    // Starts a new session, which drops the controlling terminal.
    if (::setsid() < 0) std::_Exit(20);
    const int null = ::open("/dev/null", O_RDWR);
    // Only standard input and output go to /dev/null; standard error still points at the capture
    // file.
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0) std::_Exit(21);
    char login[64];
    if (::getlogin_r(login, sizeof(login)) == 0) std::_Exit(11);  // the fallback would not be reached
    const passwd* entry = ::getpwuid(::geteuid());
    if (entry == nullptr) std::_Exit(22);
    // The name must come from the passwd entry of the effective user id.
    if (API::IdentifyUser() != std::string(entry->pw_name) + "@" + API::GetHostName()) std::_Exit(23);
}

TEST(Identity, WithoutTerminalTheUserNameComesFromThePasswdEntry) {
    const auto result = RunInChild(&LookUpWithoutTerminal);
    if (result.first == 11) GTEST_SKIP() << "the login name is known without a terminal";
    EXPECT_EQ(result.first, 0) << result.second;
    // The passwd fallback succeeding must write nothing to standard error.
    EXPECT_EQ(result.second, "") << "nothing reported";
}

}  // namespace
