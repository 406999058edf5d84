// Shared machinery of the address value types (IPv4Address, IPv6Address,
// MACAddress, IPAddress): the compiled IPv6 patterns and the text
// formatters.
//
// Thread safety: RegexFields::Instance() builds the one process-wide object
// under the one-time guard of a function-local static; afterwards every
// parse only reads the compiled patterns (POSIX regexec on one compiled
// pattern may run on several threads at once). The formatters are pure.
#pragma once

#include <regex.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace Orvanta {

// Base of the address types' parse errors: keeps the text that failed.
class AddressParseError : public virtual std::exception {
public:
    explicit AddressParseError(std::string text) : text_(std::move(text)) {}
    const std::string& text() const noexcept { return text_; }

private:
    std::string text_;
};

// The five IPv6 patterns, POSIX extended syntax, case-insensitive.
// H below is the hexadecimal group "([0-9A-Fa-f]{1,4})", D the decimal
// octet 0..255 without leading zeros.
class RegexFields {
public:
    enum Pattern : std::size_t {
        // H:H:H:H:H:H:H:H; captures 1..8 are the groups.
        Full = 0,
        // head "(H:)*", an optional ":", tail "(:H)*"; capture 1 is the
        // head run, capture 3 the tail run.
        Compressed = 1,
        // H:H:H:H:H:H:D.D.D.D; captures 1..6 the groups, 7..10 the octets.
        FullEmbeddedIPv4 = 2,
        // the compressed form followed by ":D.D.D.D"; capture 1 the head
        // run, 3 the tail run, 5..8 the octets.
        CompressedEmbeddedIPv4 = 3,
        // up to eight groups, each optionally followed by ":"; splits a
        // head or tail run into its groups (captures 1..8).
        GroupSplitter = 4,
        Count = 5,
    };

    // The process-wide object, compiled on first use. Throws
    // std::logic_error if a pattern does not compile (a program error).
    static const RegexFields& Instance();

    // Matches `text` (which must hold no zero byte) against one pattern.
    // On a match fills match[0..n) like regexec and returns true.
    bool match(Pattern pattern, const std::string& text, regmatch_t* match, std::size_t n) const;

    // Number of parenthesised subexpressions of a pattern.
    std::size_t subexpressions(Pattern pattern) const { return patterns_[pattern].re_nsub; }

    RegexFields(const RegexFields&) = delete;
    RegexFields& operator=(const RegexFields&) = delete;

private:
    RegexFields();
    ~RegexFields();  // frees the five patterns in reverse order

    regex_t patterns_[Count];
};

namespace AddressSupport {

// Canonical texts. None of them depends on any stream state.
// "192.168.0.1": four unsigned decimal numbers without leading zeros.
std::string FormatIPv4(const std::uint8_t* bytes4);
// "fe80:0000:0000:0000:0000:0000:0000:0001": eight groups of four
// lowercase hexadecimal digits, never shortened by "::".
std::string FormatIPv6(const std::uint8_t* bytes16);
// "00:11:22:aa:bb:cc": six lowercase two-digit hexadecimal pairs.
std::string FormatMAC(const std::uint8_t* bytes6);

}  // namespace AddressSupport
}  // namespace Orvanta
