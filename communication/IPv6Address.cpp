#include "communication/IPv6Address.h"

#include <algorithm>
#include <ostream>

#include "communication/AddressSupport.h"
#include "communication/IPAddress.h"

namespace Orvanta {

namespace {

using Bytes = IPv6Address::Bytes;

// Largest number of parenthesised subexpressions of the five patterns, plus
// the whole match.
constexpr std::size_t kMaxMatches = 11;

bool Matched(const regmatch_t& m) { return m.rm_so >= 0 && m.rm_eo >= m.rm_so; }

// The text of a capture; empty when the subexpression did not take part.
std::string Captured(const std::string& s, const regmatch_t& m) {
    if (!Matched(m)) return std::string();
    std::size_t begin = static_cast<std::size_t>(m.rm_so), end = static_cast<std::size_t>(m.rm_eo);
    if (end > s.size()) return std::string();
    return s.substr(begin, end - begin);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// After a number the next character is the end of the text, ":" or ".".
// Always true for a text that matched a pattern.
bool EndsNumber(const std::string& s, std::size_t end) {
    return end == s.size() || s[end] == ':' || s[end] == '.';
}

// Reads the hexadecimal group s[m.rm_so, m.rm_eo): one to four digits.
bool ReadGroup(const std::string& s, const regmatch_t& m, unsigned& value) {
    if (!Matched(m)) return false;
    std::size_t begin = static_cast<std::size_t>(m.rm_so), end = static_cast<std::size_t>(m.rm_eo);
    if (end > s.size() || end - begin < 1 || end - begin > 4) return false;
    value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        int d = HexValue(s[i]);
        if (d < 0) return false;
        value = value * 16 + static_cast<unsigned>(d);
    }
    return EndsNumber(s, end);
}

// Reads the decimal octet s[m.rm_so, m.rm_eo): one to three digits, at
// most 255.
bool ReadOctet(const std::string& s, const regmatch_t& m, std::uint8_t& value) {
    if (!Matched(m)) return false;
    std::size_t begin = static_cast<std::size_t>(m.rm_so), end = static_cast<std::size_t>(m.rm_eo);
    if (end > s.size() || end - begin < 1 || end - begin > 3) return false;
    unsigned v = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + static_cast<unsigned>(s[i] - '0');
    }
    if (v > 255 || !EndsNumber(s, end)) return false;
    value = static_cast<std::uint8_t>(v);
    return true;
}

// Stores group value v at bytes 2*index and 2*index+1. REQUIRES: index < 8.
void PutGroup(Bytes& out, std::size_t index, unsigned v) {
    out.at(2 * index) = static_cast<std::uint8_t>(v / 256);
    out.at(2 * index + 1) = static_cast<std::uint8_t>(v % 256);
}

// Reads four octets at matches[first..first+3] into bytes 12..15.
bool ReadEmbeddedIPv4(const std::string& text, const regmatch_t* matches, std::size_t first, Bytes& out) {
    for (std::size_t i = 0; i < 4; ++i) {
        if (!ReadOctet(text, matches[first + i], out[12 + i])) return false;
    }
    return true;
}

// Splits a run of groups joined by ":" (a head run keeps its trailing
// colon, a tail run has lost its leading one) into exactly `count` group
// values with the group splitter. The captures are checked to tile the run
// in order, so the result does not rest on how the regex engine assigns
// optional subexpressions.
bool SplitRun(const RegexFields& rx, const std::string& run, std::size_t count, unsigned* groups) {
    if (count == 0) return run.empty();
    regmatch_t m[9];
    if (!rx.match(RegexFields::GroupSplitter, run, m, 9)) return false;
    std::size_t found = 0, pos = 0;
    for (std::size_t i = 1; i <= 8; ++i) {
        if (!Matched(m[i])) continue;
        if (static_cast<std::size_t>(m[i].rm_so) != pos || found == count) return false;
        if (!ReadGroup(run, m[i], groups[found])) return false;
        ++found;
        pos = static_cast<std::size_t>(m[i].rm_eo);
        if (pos < run.size() && run[pos] == ':') ++pos;
    }
    return found == count && pos == run.size();
}

// Places the head run (captured by `head`) from byte 0 and the tail run
// (captured by `tail`) so that its last group ends just before byte
// `limit` (16, or 12 when an IPv4 part fills bytes 12..15). Every match of
// a compressed pattern holds a "::" or a colon at either end, which stands
// for at least one zero group, so head and tail together must leave one
// group free: otherwise the text is refused.
bool PlaceCompressed(const RegexFields& rx, const std::string& text, const regmatch_t& head,
                     const regmatch_t& tail, std::size_t limit, Bytes& out) {
    std::string headRun = Captured(text, head), tailRun = Captured(text, tail);

    // Each head group is followed by one colon, each tail group preceded
    // by one.
    std::size_t headCount = static_cast<std::size_t>(std::count(headRun.begin(), headRun.end(), ':'));
    std::size_t tailCount = static_cast<std::size_t>(std::count(tailRun.begin(), tailRun.end(), ':'));
    std::size_t slots = limit / 2;
    if (headCount + tailCount >= slots) return false;

    if (!tailRun.empty()) {
        if (tailRun[0] != ':') return false;
        tailRun.erase(0, 1);
    }
    unsigned headGroups[8], tailGroups[8];
    if (!SplitRun(rx, headRun, headCount, headGroups)) return false;
    if (!SplitRun(rx, tailRun, tailCount, tailGroups)) return false;

    for (std::size_t k = 0; k < headCount; ++k) PutGroup(out, k, headGroups[k]);
    for (std::size_t j = 0; j < tailCount; ++j) PutGroup(out, slots - tailCount + j, tailGroups[j]);
    return true;
}

// Parses `text` into `out` (which starts all zero). False when the text is
// not an address.
bool Parse(const std::string& text, Bytes& out) {
    // The patterns see the text up to its first zero byte; a text holding
    // one can never match as a whole.
    if (text.find('\0') != std::string::npos) return false;

    const RegexFields& rx = RegexFields::Instance();
    regmatch_t m[kMaxMatches];

    if (rx.match(RegexFields::CompressedEmbeddedIPv4, text, m, 9)) {
        return ReadEmbeddedIPv4(text, m, 5, out) && PlaceCompressed(rx, text, m[1], m[3], 12, out);
    }
    if (rx.match(RegexFields::FullEmbeddedIPv4, text, m, 11)) {
        for (std::size_t g = 0; g < 6; ++g) {
            unsigned v;
            if (!ReadGroup(text, m[1 + g], v)) return false;
            PutGroup(out, g, v);
        }
        return ReadEmbeddedIPv4(text, m, 7, out);
    }
    if (rx.match(RegexFields::Compressed, text, m, 5)) {
        return PlaceCompressed(rx, text, m[1], m[3], 16, out);
    }
    if (rx.match(RegexFields::Full, text, m, 9)) {
        for (std::size_t g = 0; g < 8; ++g) {
            unsigned v;
            if (!ReadGroup(text, m[1 + g], v)) return false;
            PutGroup(out, g, v);
        }
        return true;
    }
    // "::" matches none of the patterns (the compressed one needs a group
    // after a doubled colon) and is the all-zero address.
    return text == "::";
}

}  // namespace

const char* IPv6Address::ParseError::what() const noexcept { return "IPv6Address.ParseError"; }

bool IPv6Address::assign(const std::string& text) {
    if (text.empty()) throw ParseError(text);
    Bytes parsed{};
    if (!Parse(text, parsed)) return false;
    bytes_ = parsed;
    return true;
}

IPv6Address IPv6Address::FromString(const std::string& text) {
    IPv6Address address;
    if (!address.assign(text)) throw ParseError(text);
    return address;
}

bool IPv6Address::IsValidAddress(const std::string& text) {
    IPv6Address scratch;
    return scratch.assign(text);
}

std::string IPv6Address::toString() const { return AddressSupport::FormatIPv6(bytes_.data()); }

IPAddress IPv6Address::toIPAddress() { return IPAddress(IPAddress::Version::IPv6, bytes_.data()); }

std::ostream& operator<<(std::ostream& os, const IPv6Address& address) {
    return os << address.toString() << std::dec;
}

RPC::RecursiveAttribute Pack(const IPv6Address& address) { return RPC::Pack(address.toString()); }

void Unpack(const RPC::RecursiveAttribute& node, IPv6Address& address) {
    std::string text;
    RPC::Unpack(node, text);
    address = IPv6Address::FromString(text);
}

}  // namespace Orvanta
