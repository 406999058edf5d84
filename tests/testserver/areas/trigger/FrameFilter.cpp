#include "areas/trigger/FrameFilter.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "communication/Exceptions.h"
#include "core/Errors.h"

namespace kestrix {
namespace testserver {

namespace {

using Bytes = FrameFilter::Bytes;
using Test = FrameFilter::Test;

constexpr std::size_t kNetwork = 14;  // the network header, after an untagged Ethernet header
constexpr unsigned kEtherIPv4 = 0x0800;
constexpr unsigned kEtherIPv6 = 0x86dd;
constexpr unsigned kEtherARP = 0x0806;
constexpr unsigned kFragmentHeader = 44;

// The `size` bytes at `offset` in network byte order; past the end: 0 and `outside`.
std::uint32_t FilterLoad(const Bytes& frame, std::size_t offset, std::size_t size, bool& outside) {
    if (offset > frame.size() || frame.size() - offset < size) {
        outside = true;
        return 0;
    }
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = (value << 8) | frame[offset + i];
    return value;
}

bool FilterEtherType(const Bytes& frame, unsigned type, bool& outside) {
    return FilterLoad(frame, 12, 2, outside) == type;
}

// IPv4 protocol `protocol`; with `ip6`, also IPv6 next header `protocol`,
// directly or behind one fragment header.
Test FilterProtocol(unsigned protocol, bool ip4, bool ip6) {
    return [=](const Bytes& frame, bool& outside) {
        if (ip4 && FilterEtherType(frame, kEtherIPv4, outside) && !outside) {
            return FilterLoad(frame, kNetwork + 9, 1, outside) == protocol;
        }
        if (outside || !ip6 || !FilterEtherType(frame, kEtherIPv6, outside)) return false;
        const std::uint32_t next = FilterLoad(frame, kNetwork + 6, 1, outside);
        if (next == protocol || outside) return next == protocol;
        return next == kFragmentHeader && FilterLoad(frame, kNetwork + 40, 1, outside) == protocol;
    };
}

enum class FilterDirection { Either, Source, Destination, Both };

// The transport ports of a frame of one of `protocols`.
Test FilterPort(std::vector<unsigned> protocols, FilterDirection direction, std::uint32_t port) {
    return [=](const Bytes& frame, bool& outside) {
        std::size_t transport = 0;
        std::uint32_t protocol = 0;
        const std::uint32_t type = FilterLoad(frame, 12, 2, outside);
        if (type == kEtherIPv4) {
            protocol = FilterLoad(frame, kNetwork + 9, 1, outside);
            if ((FilterLoad(frame, kNetwork + 6, 2, outside) & 0x1fff) != 0) return false;  // a later fragment
            transport = kNetwork + 4 * (FilterLoad(frame, kNetwork, 1, outside) & 0x0f);
        } else if (type == kEtherIPv6) {
            protocol = FilterLoad(frame, kNetwork + 6, 1, outside);
            transport = kNetwork + 40;
        } else {
            return false;
        }
        bool known = false;
        for (unsigned p : protocols) known = known || p == protocol;
        if (outside || !known) return false;
        const bool source = FilterLoad(frame, transport, 2, outside) == port;
        const bool destination = FilterLoad(frame, transport + 2, 2, outside) == port;
        switch (direction) {
            case FilterDirection::Source:
                return source;
            case FilterDirection::Destination:
                return destination;
            case FilterDirection::Both:
                return source && destination;
            case FilterDirection::Either:
                break;
        }
        return source || destination;
    };
}

using FilterOperand = std::function<std::uint32_t(const Bytes& frame, bool& outside)>;

bool FilterCompare(std::uint32_t a, const std::string& op, std::uint32_t b) {
    if (op == "=" || op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    return a >= b;
}

std::vector<std::string> FilterTokens(const std::string& text) {
    static const char* const kPairs[] = {"&&", "||", "==", "!=", "<=", ">=", "<<", ">>"};
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (std::isalnum(c) || c == '_' || c == '.') {
            std::size_t end = i;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' ||
                                         text[end] == '.')) {
                ++end;
            }
            tokens.push_back(text.substr(i, end - i));
            i = end;
        } else {
            std::string token(1, text[i]);
            for (const char* pair : kPairs) {
                if (text.compare(i, 2, pair) == 0) token = pair;
            }
            tokens.push_back(token);
            i += token.size();
        }
    }
    return tokens;
}

class FilterParser {
public:
    explicit FilterParser(const std::string& text) : text_(text), tokens_(FilterTokens(text)) {}

    Test parse() {
        if (tokens_.empty()) return Test();
        Test test = expression();
        if (pos_ != tokens_.size()) refuse();
        return test;
    }

private:
    [[noreturn]] void refuse() const { Raise<Orvanta::Communication::BadFilter>(text_); }

    const std::string& peek(std::size_t ahead = 0) const {
        static const std::string kEnd;
        return pos_ + ahead < tokens_.size() ? tokens_[pos_ + ahead] : kEnd;
    }

    bool accept(const std::string& token) {
        if (peek() != token) return false;
        ++pos_;
        return true;
    }

    void expect(const std::string& token) {
        if (!accept(token)) refuse();
    }

    Test expression() {
        Test left = unary();
        for (;;) {
            if (accept("and") || accept("&&")) {
                Test right = unary();
                left = [left, right](const Bytes& f, bool& out) { return left(f, out) && !out && right(f, out); };
            } else if (accept("or") || accept("||")) {
                Test right = unary();
                left = [left, right](const Bytes& f, bool& out) { return (left(f, out) && !out) || right(f, out); };
            } else {
                return left;
            }
        }
    }

    Test unary() {
        if (accept("not") || accept("!")) {
            Test inner = unary();
            return [inner](const Bytes& f, bool& out) { return !inner(f, out); };
        }
        if (accept("(")) {
            Test inner = expression();
            expect(")");
            return inner;
        }
        return primitive();
    }

    Test primitive() {
        const std::string& word = peek();
        if (word == "ip" || word == "ip6" || word == "arp") {
            ++pos_;
            if (qualified(peek())) refuse();  // "ip src host ...", "ip[9]", ...: outside the subset
            const unsigned type = word == "ip" ? kEtherIPv4 : word == "ip6" ? kEtherIPv6 : kEtherARP;
            return [type](const Bytes& f, bool& out) { return FilterEtherType(f, type, out); };
        }
        if (word == "icmp" || word == "icmp6") {
            ++pos_;
            if (qualified(peek())) refuse();
            return word == "icmp" ? FilterProtocol(1, true, false) : FilterProtocol(58, false, true);
        }
        if (word == "tcp" || word == "udp") {
            const unsigned protocol = word == "tcp" ? 6 : 17;
            ++pos_;
            if (peek() == "src" || peek() == "dst" || peek() == "port") return port({protocol});
            if (qualified(peek())) refuse();
            return FilterProtocol(protocol, true, true);
        }
        if (word == "src" || word == "dst" || word == "port") return port({6, 17, 132});
        return relation();
    }

    // A qualifier or index that would make the word before it more than a protocol test.
    static bool qualified(const std::string& next) {
        return next == "src" || next == "dst" || next == "host" || next == "net" || next == "port" ||
               next == "portrange" || next == "proto" || next == "protochain" || next == "multicast" ||
               next == "broadcast" || next == "[";
    }

    Test port(std::vector<unsigned> protocols) {
        FilterDirection direction = FilterDirection::Either;
        if (peek() == "src" || peek() == "dst") {
            const std::string first = peek();
            ++pos_;
            direction = first == "src" ? FilterDirection::Source : FilterDirection::Destination;
            const std::string other = first == "src" ? "dst" : "src";
            if ((peek() == "or" || peek() == "and") && peek(1) == other) {
                direction = peek() == "or" ? FilterDirection::Either : FilterDirection::Both;
                pos_ += 2;
            }
        }
        expect("port");
        const std::uint32_t value = number(peek());
        if (value > 65535) refuse();
        ++pos_;
        return FilterPort(std::move(protocols), direction, value);
    }

    Test relation() {
        FilterOperand left = operand();
        const std::string op = peek();
        static const char* const kOps[] = {"==", "=", "!=", "<", "<=", ">", ">="};
        bool known = false;
        for (const char* o : kOps) known = known || op == o;
        if (!known) refuse();
        ++pos_;
        FilterOperand right = operand();
        return [left, op, right](const Bytes& f, bool& out) {
            const std::uint32_t a = left(f, out);
            return FilterCompare(a, op, right(f, out));
        };
    }

    FilterOperand operand() {
        if (accept("len")) {
            return [](const Bytes& f, bool&) { return static_cast<std::uint32_t>(f.size()); };
        }
        if (accept("ether")) {
            expect("[");
            const std::uint32_t offset = number(peek());
            ++pos_;
            std::size_t size = 1;
            if (accept(":")) {
                const std::uint32_t given = number(peek());
                if (given != 1 && given != 2 && given != 4) refuse();
                size = given;
                ++pos_;
            }
            expect("]");
            return [offset, size](const Bytes& f, bool& out) { return FilterLoad(f, offset, size, out); };
        }
        const std::uint32_t value = number(peek());
        ++pos_;
        return [value](const Bytes&, bool&) { return value; };
    }

    // A number of at most 32 bits: decimal, 0x hexadecimal or 0 octal.
    std::uint32_t number(const std::string& token) const {
        std::size_t start = 0;
        int base = 10;
        if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
            start = 2;
            base = 16;
        } else if (token.size() > 1 && token[0] == '0') {
            start = 1;
            base = 8;
        }
        if (token.empty()) refuse();
        std::uint64_t value = 0;
        for (std::size_t i = start; i < token.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(token[i]);
            int digit = 0;
            if (std::isdigit(c)) {
                digit = c - '0';
            } else if (std::isxdigit(c)) {
                digit = std::tolower(c) - 'a' + 10;
            } else {
                refuse();
            }
            if (digit >= base) refuse();
            value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
            if (value > 0xffffffffULL) refuse();
        }
        return static_cast<std::uint32_t>(value);
    }

    const std::string& text_;
    std::vector<std::string> tokens_;
    std::size_t pos_ = 0;
};

}  // namespace

FrameFilter::FrameFilter(const std::string& text) : test_(FilterParser(text).parse()) {}

bool FrameFilter::matches(const Bytes& frame) const {
    if (!test_) return true;
    bool outside = false;
    const bool matched = test_(frame, outside);
    return matched && !outside;
}

FrameFilter ParseFilter(const std::string& text) {
    return FrameFilter(text);
}

}  // namespace testserver
}  // namespace kestrix
