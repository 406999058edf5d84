/*
 * Compiles the five IPv6 patterns once into a process-wide RegexFields and turns raw address bytes
 * into canonical text. The constructor compiles each kPatterns entry in enum order and checks its
 * subexpression count against the table, so callers of match() can count on captures sitting where
 * the header's Pattern comments say. The formatters read a fixed number of bytes from the pointer
 * they get and share one lowercase hex table through AppendHexByte.
 */
#include "communication/AddressSupport.h"

#include <cstdio>
#include <stdexcept>

namespace Orvanta {

namespace {

// The POSIX extended patterns, in the order of RegexFields::Pattern, with
// the count of parenthesised subexpressions each must have.
struct PatternText {
    const char* text;
    // The compiled pattern's re_nsub must equal this count, or the constructor throws.
    std::size_t subexpressions;
};

// Indexed by RegexFields::Pattern, so this order must follow the enum.
const PatternText kPatterns[RegexFields::Count] = {
    // full form
    {"^([0-9A-Fa-f]{1,4})[:]([0-9A-Fa-f]{1,4})[:]([0-9A-Fa-f]{1,4})[:]([0-9A-Fa-f]{1,4})[:]"
     "([0-9A-Fa-f]{1,4})[:]([0-9A-Fa-f]{1,4})[:]([0-9A-Fa-f]{1,4})[:]([0-9A-Fa-f]{1,4})$",
     8},
    // compressed form
    {"^(([0-9A-Fa-f]{1,4}:)*)[:]?((:[0-9A-Fa-f]{1,4})*)$",
     4},
    // full form with an embedded IPv4 address
    {"^([0-9A-Fa-f]{1,4}):([0-9A-Fa-f]{1,4}):([0-9A-Fa-f]{1,4}):([0-9A-Fa-f]{1,4}):"
     "([0-9A-Fa-f]{1,4}):([0-9A-Fa-f]{1,4}):"
     "([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])[.]{1}"
     "([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])[.]{1}"
     "([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])[.]{1}"
     "([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])$",
     10},
    // compressed form with an embedded IPv4 address
    {"^(([0-9A-Fa-f]{1,4}:)*)[:]?((:[0-9A-Fa-f]{1,4})*):"
     "([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])[.]{1}"
     "([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])[.]{1}"
     "([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])[.]{1}"
     "([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])$",
     8},
    // group splitter
    {"^([0-9A-Fa-f]{1,4})?[:]?([0-9A-Fa-f]{1,4})?[:]?([0-9A-Fa-f]{1,4})?[:]?([0-9A-Fa-f]{1,4})?[:]?"
     "([0-9A-Fa-f]{1,4})?[:]?([0-9A-Fa-f]{1,4})?[:]?([0-9A-Fa-f]{1,4})?[:]?([0-9A-Fa-f]{1,4})?$",
     8},
};

const char kHexDigits[] = "0123456789abcdef";

void AppendHexByte(std::string& out, std::uint8_t b) {
    // High nibble first: 0xA5 gives "a5".
    out.push_back(kHexDigits[b >> 4]);
    out.push_back(kHexDigits[b & 0x0f]);
}

}  // namespace

RegexFields::RegexFields() {
    std::size_t compiled = 0;
    for (; compiled < Count; ++compiled) {
        int rc = regcomp(&patterns_[compiled], kPatterns[compiled].text, REG_EXTENDED | REG_ICASE);
        if (rc != 0) break;
        // A pattern that compiles with a different capture count would shift every capture index,
        // so it counts as a failure too.
        if (patterns_[compiled].re_nsub != kPatterns[compiled].subexpressions) {
            // This pattern did compile, so it is freed here; the loop below frees only the indices
            // before it.
            regfree(&patterns_[compiled]);
            break;
        }
    }
    if (compiled == Count) return;

    // A program error: release what was built and report the pattern.
    while (compiled > 0) regfree(&patterns_[--compiled]);
    throw std::logic_error("RegexFields: IPv6 pattern does not compile as expected");
}

RegexFields::~RegexFields() {
    // Frees the patterns from the last index down to index 0.
    for (std::size_t i = Count; i > 0; --i) regfree(&patterns_[i - 1]);
}

const RegexFields& RegexFields::Instance() {
    static const RegexFields fields;
    return fields;
}

bool RegexFields::match(Pattern pattern, const std::string& text, regmatch_t* match, std::size_t n) const {
    return regexec(&patterns_[pattern], text.c_str(), n, match, 0) == 0;
}

namespace AddressSupport {

std::string FormatIPv4(const std::uint8_t* bytes4) {
    char buf[16];  // "255.255.255.255" and its terminator
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", unsigned{bytes4[0]}, unsigned{bytes4[1]}, unsigned{bytes4[2]},
                  unsigned{bytes4[3]});
    return buf;
}

std::string FormatIPv6(const std::uint8_t* bytes16) {
    std::string out;
    out.reserve(39);
    for (std::size_t i = 0; i < 16; ++i) {
        AppendHexByte(out, bytes16[i]);
        // A colon after every second byte except the last: 16 bytes give 8 groups, 7 colons and 39
        // characters, which is the reserved size.
        if (i % 2 == 1 && i != 15) out.push_back(':');
    }
    return out;
}

std::string FormatMAC(const std::uint8_t* bytes6) {
    std::string out;
    out.reserve(17);
    for (std::size_t i = 0; i < 6; ++i) {
        // A separator before every pair but the first: 6 pairs and 5 colons make the 17 reserved
        // characters.
        if (i != 0) out.push_back(':');
        AppendHexByte(out, bytes6[i]);
    }
    return out;
}

}  // namespace AddressSupport
}  // namespace Orvanta
