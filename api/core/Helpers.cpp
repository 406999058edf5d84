/*
 * Implements the shared helpers: hexadecimal parsing and printing, host and user identity lookups,
 * and argument checks for ports and time-outs. Parsing and printing share one digit table and a
 * digit-value lookup. The identity lookups fall back to fixed placeholder texts instead of
 * throwing. Both report failures through ReportLookupFailure, each with its own once-only flag, so
 * the first failure of each kind is loud and later ones are quiet. Text helpers forward to the RPC
 * library.
 */
#include "api/core/Helpers.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "api/core/Exception.h"
#include "rpc/Demangle.h"
#include "rpc/Logger.h"

namespace API {

namespace {

// A failed identity lookup is reported once per process at ERROR level and
// on standard error; repeats go to the library logger at INFO only, so that
// hosts without a login name or passwd entry do not print a line per call.
void ReportLookupFailure(std::atomic<bool>& reported, const std::string& line) {
    if (!reported.exchange(true)) {
        ORVANTA_LOG(ERROR) << line;
        std::cerr << line << std::endl;
    } else {
        ORVANTA_LOG(INFO) << line;
    }
}

// One flag per lookup kind, so a host-name failure does not silence the first user-name failure;
// exchange makes the first report happen once even when threads race.
std::atomic<bool> hostNameFailureReported{false};
std::atomic<bool> userNameFailureReported{false};

// Gives the value 0-15 of one hexadecimal digit in either case, or -1, which callers treat as not
// a digit; e.g. 'B' gives 11.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const char kHexDigits[] = "0123456789abcdef";

// Each byte becomes its high nibble digit followed by its low one, e.g. 0x3A gives "3a"; reserving
// twice the length avoids regrowth.
std::string HexOf(const unsigned char* data, std::size_t length) {
    std::string result;
    result.reserve(2 * length);
    for (std::size_t i = 0; i < length; ++i) {
        result.push_back(kHexDigits[data[i] >> 4]);
        result.push_back(kHexDigits[data[i] & 0x0F]);
    }
    return result;
}

}  // namespace

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string Demangle(const char* mangledName) { return Orvanta::RPC::Demangle(mangledName); }

std::string StringToLower(const std::string& text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

void SearchAndReplace(std::string& text, const std::string& search, const std::string& replacement) {
    Orvanta::RPC::Replace(text, search, replacement);
}

std::string GetHostName() {
    // A large zeroed buffer; gethostname need not terminate a truncated name, so the last byte is
    // forced to zero before the text is read.
    std::vector<char> buffer(1048576, '\0');
    if (::gethostname(buffer.data(), buffer.size()) == 0) {
        buffer.back() = '\0';
        return std::string(buffer.data());
    }
    // errno is copied at once, since building the message could change it.
    const int error = errno;
    ReportLookupFailure(hostNameFailureReported, "::gethostname failed with error code=" + std::to_string(error) +
                                                     " error message=" + std::strerror(error));
    return "<UNKNOWN_HOST>";
}

std::string GetCurrentUserName() {
    char login[127] = {};
    // getlogin_r returns its error number instead of setting errno, and it can fail where no login
    // name is recorded for the process.
    const int loginError = ::getlogin_r(login, sizeof(login));
    if (loginError == 0) return std::string(login);
    ORVANTA_LOG(INFO) << "::getlogin_r(): Could not get the username: " << std::strerror(loginError)
                      << ", fall-back to '::getpwuid()'";

    std::vector<char> scratch(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // The passwd entry's strings live in scratch, so pw_name is copied into a std::string before
    // scratch is freed.
    const int pwError = ::getpwuid_r(::geteuid(), &entry, scratch.data(), scratch.size(), &found);
    if (found != nullptr) return std::string(entry.pw_name);

    // getpwuid_r can return 0 with no entry found when the id is unknown; then the earlier login
    // error is the one reported.
    const int error = pwError != 0 ? pwError : loginError;
    ReportLookupFailure(userNameFailureReported, std::string("Could not get the username: ") + std::strerror(error));
    return "<UNKNOWN_USER>";
}

// The user is looked up before the host; neither lookup throws, so the result always has the form
// user@host, possibly with placeholders.
std::string IdentifyUser() {
    std::string user = GetCurrentUserName();
    return user + "@" + GetHostName();
}

std::vector<unsigned char> ConvertStringToByteString(const std::string& text) {
    std::string digits;
    digits.reserve(text.size());
    for (char c : text) {
        if (!IsSpace(c)) digits.push_back(c);
    }
    // Blanks are already gone here, so a prefix split by a blank is still removed; e.g. " 0x1F 0a"
    // becomes "1F0a", which parses to the bytes 0x1F and 0x0A.
    SearchAndReplace(digits, "0x", "");
    // Length is checked before digit validity, so "zz1" throws invalid_argument rather than
    // out_of_range.
    if (digits.size() % 2 != 0) {
        throw std::invalid_argument("Byte string length is not an even number: " + text);
    }
    for (char c : digits) {
        if (HexDigitValue(c) < 0) throw std::out_of_range("Byte string contains non-hexadecimal characters: " + text);
    }
    // Every digit is known to be valid here, so each pair combines as high*16+low: "1F" gives
    // 1*16+15 = 31.
    std::vector<unsigned char> bytes(digits.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(HexDigitValue(digits[2 * i]) * 16 + HexDigitValue(digits[2 * i + 1]));
    }
    return bytes;
}

std::string ToHexString(unsigned char byte) {
    return std::string{kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
}

std::string ToHexString(const unsigned char* data, unsigned int length) { return HexOf(data, length); }

std::string ToHexString(const std::vector<unsigned char>& data) { return HexOf(data.data(), data.size()); }

unsigned short ConnectionPort(const std::string& host, int port) {
    // The upper bound is 65535, so e.g. 70000 throws while 0 passes.
    if (port < 0 || port > std::numeric_limits<unsigned short>::max()) {
        throw PrivateExceptions::InvalidPortNumber(port);
    }
    if (host.find('\0') != std::string::npos) throw PrivateExceptions::InvalidArgumentException(host);
    return static_cast<unsigned short>(port);
}

int TimeoutSeconds(long long timeoutNs) {
    // Integer division truncates toward zero: 2500000000 ns gives 2 and -1500000000 gives -1; the
    // clamp only matters for time-outs beyond about 68 years.
    const long long seconds = timeoutNs / 1000000000LL;
    return static_cast<int>(std::clamp<long long>(seconds, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

}  // namespace API
