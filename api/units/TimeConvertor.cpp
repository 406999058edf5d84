#include "api/units/TimeConvertor.h"

#include <limits>
#include <map>

#include <boost/lexical_cast.hpp>

#include "api/core/Exception.h"
#include "api/core/RegexHelper.h"

namespace API {

namespace {

constexpr int kPatternFlags = REG_EXTENDED | REG_ICASE;
constexpr unsigned int kMaxMatches = 16;
constexpr uint64_t kMaxNanoseconds = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

// The patterns and the unit table are built on first use and never
// destroyed, so conversions stay usable from static destructors.
const RegexHelper& TimeRegex() {
    static const RegexHelper* const regex = new RegexHelper("^([0-9]+)(ns|ms|us|s|m|h|d|y)$", kPatternFlags);
    return *regex;
}

const RegexHelper& TimeOnlyRegex() {
    static const RegexHelper* const regex = new RegexHelper("^([0-9]+)$", kPatternFlags);
    return *regex;
}

const std::map<std::string, uint64_t>& FactorMapping() {
    static const std::map<std::string, uint64_t>* const sFactorMapping = new std::map<std::string, uint64_t>{
        {"ns", 1ULL},
        {"us", 1000ULL},
        {"ms", 1000000ULL},
        {"s", 1000000000ULL},
        {"m", 60000000000ULL},
        {"h", 3600000000000ULL},
        {"d", 86400000000000ULL},
        {"y", 31536000000000000ULL},
    };
    return *sFactorMapping;
}

// Digits times factor as a signed 64-bit count. Digits beyond the unsigned
// 64-bit range raise boost::bad_lexical_cast from their conversion; a number
// or product beyond the signed range OutOfRange (with the whole text).
int64_t ToCount(const std::string& digits, uint64_t factor, const std::string& text) {
    const uint64_t value = boost::lexical_cast<uint64_t>(digits);
    if (value > kMaxNanoseconds / factor) throw PrivateExceptions::OutOfRange(text);
    return static_cast<int64_t>(value * factor);
}

uint64_t WholeMilliseconds(int64_t nanoseconds) {
    const auto count = static_cast<uint64_t>(nanoseconds);
    if (count % 1000000 != 0) throw PrivateExceptions::InvalidConfig(nanoseconds);
    return count / 1000000;
}

}  // namespace

TimeConvertor::TimeConvertor(const std::string& text) {
    // The patterns see the text only up to a zero byte.
    if (text.find('\0') != std::string::npos) throw PrivateExceptions::InvalidArgumentException(text);
    const std::vector<std::string> matches = TimeRegex().getMatches(text, kMaxMatches);
    if (matches.size() == 3) {
        const auto& factors = FactorMapping();
        const auto factor = factors.find(matches[2]);
        if (factor == factors.end()) throw PrivateExceptions::InvalidArgumentException(text);
        nanoseconds_ = ToCount(matches[1], factor->second, text);
        return;
    }
    if (!TimeOnlyRegex().matches(text)) throw PrivateExceptions::InvalidArgumentException(text);
    nanoseconds_ = ToCount(text, 1, text);
}

int64_t TimeConvertor::ToMillisecondsLong() const { return static_cast<int64_t>(WholeMilliseconds(nanoseconds_)); }

uint32_t TimeConvertor::ToMillisecondsInt() const {
    const uint64_t milliseconds = WholeMilliseconds(nanoseconds_);
    if (milliseconds > std::numeric_limits<uint32_t>::max()) throw PrivateExceptions::OutOfRange(milliseconds);
    return static_cast<uint32_t>(milliseconds);
}

int64_t TimeConvertor::MillisecondsIntToNanoseconds(int milliseconds) {
    return static_cast<int64_t>(milliseconds) * 1000000;
}

int64_t TimeConvertor::MillisecondsLongToNanoseconds(long long milliseconds) {
    constexpr long long kLimit = std::numeric_limits<int64_t>::max() / 1000000;  // 9223372036854
    if (milliseconds > kLimit || milliseconds < -kLimit) {
        throw PrivateExceptions::InvalidArgumentException(milliseconds);
    }
    return static_cast<int64_t>(milliseconds) * 1000000;
}

}  // namespace API
