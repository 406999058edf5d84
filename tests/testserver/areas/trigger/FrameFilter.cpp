/*
 * Compiles a small capture-filter language (ip, ip6, arp, icmp, tcp, udp, port and comparisons on
 * len and ether[...]) into a flat vector of FilterNode and tests raw Ethernet frames against it.
 * FilterParser reads tokens one at a time through FilterToken and writes one node per term; a
 * parenthesised group gets a Group node whose extent spans its chain, so the vector is in prefix
 * order. FrameFilter holds the finished program shared and const; an empty text gives no program,
 * and then every frame matches. FilterChain evaluates the terms left to right with
 * short-circuiting, and any read past a frame's end rejects it. Text outside the language raises
 * BadFilter carrying the text.
 */
#include "areas/trigger/FrameFilter.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "communication/Exceptions.h"
#include "core/Errors.h"

namespace kestrix {
namespace testserver {

using Bytes = FrameFilter::Bytes;

// One term of a chain of "and"/"or", in prefix order: a group is followed
// by the terms of its chain, and `extent` counts a term's nodes (itself
// included), so a decided term is skipped in one step.
struct FilterNode {
    enum class Kind : std::uint8_t { EtherType, Protocol, Port, Compare, Group };
    enum class Relation : std::uint8_t { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
    enum class Direction : std::uint8_t { Either, Source, Destination, Both };
    enum class Transports : std::uint8_t { Tcp, Udp, Any };  // Any: TCP, UDP or SCTP
    struct Operand {
        enum class Kind : std::uint8_t { Length, Bytes, Number };
        Kind kind = Kind::Number;
        std::uint8_t size = 0;    // Bytes: 1, 2 or 4
        std::uint32_t value = 0;  // Bytes: the offset; Number: the number
    };

    Kind kind = Kind::Group;
    bool conjunction = false;  // joined to the term before it by "and" (else "or")
    bool negated = false;      // behind an odd number of "not"
    bool ip4 = false;          // Protocol: IPv4 protocol; Port: the transports
    bool ip6 = false;          // Protocol: IPv6 next header
    Relation relation = Relation::Equal;
    Direction direction = Direction::Either;
    Transports transports = Transports::Any;
    std::uint32_t value = 0;  // EtherType: the type; Protocol: the number; Port: the port
    Operand left, right;      // Compare
    // A primitive has extent 1; a group has 1 plus its chain's nodes, e.g. "(a or b) and c"
    // becomes [Group extent 3, a, b, c].
    std::uint32_t extent = 1;
};

namespace {

using Node = FilterNode;

// The offsets below assume no VLAN tag before the EtherType.
constexpr std::size_t kNetwork = 14;  // the network header, after an untagged Ethernet header
constexpr unsigned kEtherIPv4 = 0x0800;
constexpr unsigned kEtherIPv6 = 0x86dd;
constexpr unsigned kEtherARP = 0x0806;
// The IPv6 next-header value of a Fragment header.
constexpr unsigned kFragmentHeader = 44;
// Deeper nesting is refused, which bounds the parser's and FilterChain's recursion.
constexpr std::size_t kFilterMaxNesting = 100;  // parentheses inside parentheses

// The `size` bytes at `offset` in network byte order; past the end: 0 and `outside`.
std::uint32_t FilterLoad(const Bytes& frame, std::size_t offset, std::size_t size, bool& outside) {
    // Written so that offset + size can't wrap, e.g. a 20-byte frame with offset 19 and size 2
    // leaves 1 < 2 bytes and is outside.
    if (offset > frame.size() || frame.size() - offset < size) {
        outside = true;
        return 0;
    }
    std::uint32_t value = 0;
    // Bytes assembled most significant first.
    for (std::size_t i = 0; i < size; ++i) value = (value << 8) | frame[offset + i];
    return value;
}

// Bytes 12 and 13 of an untagged frame.
bool FilterEtherType(const Bytes& frame, unsigned type, bool& outside) {
    return FilterLoad(frame, 12, 2, outside) == type;
}

// IPv4 protocol `protocol`; with `ip6`, also IPv6 next header `protocol`,
// directly or behind one fragment header.
bool FilterProtocol(const Bytes& frame, unsigned protocol, bool ip4, bool ip6, bool& outside) {
    // The IPv4 protocol byte sits at 14 + 9 = 23.
    if (ip4 && FilterEtherType(frame, kEtherIPv4, outside) && !outside) {
        return FilterLoad(frame, kNetwork + 9, 1, outside) == protocol;
    }
    // A read past the end already seen ends the test as false.
    if (outside || !ip6 || !FilterEtherType(frame, kEtherIPv6, outside)) return false;
    // The IPv6 next header sits at 14 + 6 = 20.
    const std::uint32_t next = FilterLoad(frame, kNetwork + 6, 1, outside);
    if (next == protocol || outside) return next == protocol;
    // Only one extension header is followed: a Fragment header directly after the 40-byte fixed
    // header, whose first byte names the next protocol.
    return next == kFragmentHeader && FilterLoad(frame, kNetwork + 40, 1, outside) == protocol;
}

// The transport ports of a frame of one of `transports`.
bool FilterPort(const Bytes& frame, Node::Transports transports, Node::Direction direction, std::uint32_t port,
                bool& outside) {
    std::size_t transport = 0;
    std::uint32_t protocol = 0;
    const std::uint32_t type = FilterLoad(frame, 12, 2, outside);
    if (type == kEtherIPv4) {
        protocol = FilterLoad(frame, kNetwork + 9, 1, outside);
        // A nonzero fragment offset in the low 13 bits marks a non-first fragment, which carries
        // no transport header.
        if ((FilterLoad(frame, kNetwork + 6, 2, outside) & 0x1fff) != 0) return false;  // a later fragment
        // The header length counts 32-bit words: 5 gives a transport header at 14 + 20 = 34.
        transport = kNetwork + 4 * (FilterLoad(frame, kNetwork, 1, outside) & 0x0f);
    } else if (type == kEtherIPv6) {
        protocol = FilterLoad(frame, kNetwork + 6, 1, outside);
        // IPv6 extension headers are not skipped here; the ports are read right after the fixed
        // header.
        transport = kNetwork + 40;
    } else {
        return false;
    }
    // 6 is TCP, 17 UDP and 132 SCTP.
    const bool known = transports == Node::Transports::Tcp   ? protocol == 6
                       : transports == Node::Transports::Udp ? protocol == 17
                                                             : protocol == 6 || protocol == 17 || protocol == 132;
    if (outside || !known) return false;
    // Source port in the first two transport bytes, destination port in the next two.
    const bool source = FilterLoad(frame, transport, 2, outside) == port;
    const bool destination = FilterLoad(frame, transport + 2, 2, outside) == port;
    switch (direction) {
        case Node::Direction::Source:
            return source;
        case Node::Direction::Destination:
            return destination;
        case Node::Direction::Both:
            return source && destination;
        case Node::Direction::Either:
            break;
    }
    return source || destination;
}

// Length is the whole frame's size; Bytes loads 1, 2 or 4 bytes at the offset and may set outside.
std::uint32_t FilterOperandValue(const Node::Operand& operand, const Bytes& frame, bool& outside) {
    switch (operand.kind) {
        case Node::Operand::Kind::Length:
            return static_cast<std::uint32_t>(frame.size());
        case Node::Operand::Kind::Bytes:
            return FilterLoad(frame, operand.value, operand.size, outside);
        case Node::Operand::Kind::Number:
            break;
    }
    return operand.value;
}

bool FilterCompare(std::uint32_t a, Node::Relation relation, std::uint32_t b) {
    switch (relation) {
        case Node::Relation::Equal:
            return a == b;
        case Node::Relation::NotEqual:
            return a != b;
        case Node::Relation::Less:
            return a < b;
        case Node::Relation::LessOrEqual:
            return a <= b;
        case Node::Relation::Greater:
            return a > b;
        case Node::Relation::GreaterOrEqual:
            break;
    }
    return a >= b;
}

// Groups are evaluated by FilterChain, never here.
bool FilterPrimitive(const Node& node, const Bytes& frame, bool& outside) {
    switch (node.kind) {
        case Node::Kind::EtherType:
            return FilterEtherType(frame, node.value, outside);
        case Node::Kind::Protocol:
            return FilterProtocol(frame, node.value, node.ip4, node.ip6, outside);
        case Node::Kind::Port:
            return FilterPort(frame, node.transports, node.direction, node.value, outside);
        case Node::Kind::Compare: {
            const std::uint32_t a = FilterOperandValue(node.left, frame, outside);
            return FilterCompare(a, node.relation, FilterOperandValue(node.right, frame, outside));
        }
        case Node::Kind::Group:
            break;
    }
    return false;
}

// The chain of the terms in [first, end), left to right with short-circuit
// evaluation; recursion only into groups. False as soon as a term reads
// past the frame: the frame is then rejected whatever the rest says.
bool FilterChain(const std::vector<Node>& nodes, std::size_t first, std::size_t end, const Bytes& frame,
                 bool& outside) {
    bool value = false;
    // Stepping by extent skips a group's inner nodes in one move.
    for (std::size_t i = first; i < end; i += nodes[i].extent) {
        const Node& node = nodes[i];
        // "and" and "or" bind equally, left to right: in "a or b and c" with a true, b is skipped,
        // then c is tested, so it reads as (a or b) and c.
        if (i > first && value != node.conjunction) continue;  // decided: false "and ...", true "or ..."
        const bool matched = node.kind == Node::Kind::Group
                                 ? FilterChain(nodes, i + 1, i + node.extent, frame, outside)
                                 : FilterPrimitive(node, frame, outside);
        // An odd run of "not" flips the result.
        value = matched != node.negated;
        if (outside) return false;
    }
    return value;
}

// The next token of `text` from `at` (moved past it); empty at the end.
std::string_view FilterToken(const std::string& text, std::size_t& at) {
    // A two-character operator wins over its first character, so "<=" is one token while "=" alone
    // stays single.
    static const char* const kPairs[] = {"&&", "||", "==", "!=", "<=", ">=", "<<", ">>"};
    // Letters, digits, '_' and '.' form one word, so "0x1f", "ip6" and "1.2" each come out as a
    // single token.
    const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; };
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at == text.size()) return {};
    const std::size_t start = at;
    if (word(text[at])) {
        while (at < text.size() && word(text[at])) ++at;
    } else {
        at += 1;
        for (const char* pair : kPairs) {
            if (text.compare(start, 2, pair) == 0) at = start + 2;
        }
    }
    return std::string_view(text).substr(start, at - start);
}

// Recursive descent over parentheses only: chains and runs of "not" are
// loops writing one node a term, and tokens are read as they come.
class FilterParser {
public:
    // The views point into `text`, which must outlive the parser.
    explicit FilterParser(const std::string& text) : text_(text) { current_ = FilterToken(text_, next_); }

    std::vector<Node> parse() {
        // Blank text gives an empty program.
        if (current_.empty()) return {};
        chain(0);
        // Tokens left after a full chain, such as a stray ")", are refused.
        if (!current_.empty()) refuse();
        return std::move(nodes_);
    }

private:
    [[noreturn]] void refuse() const { Raise<Orvanta::Communication::BadFilter>(text_); }

    // The token `ahead` steps past current_, without moving; peek(1) is the one right after it.
    std::string_view peek(std::size_t ahead = 0) const {
        std::size_t at = next_;
        std::string_view token = current_;
        for (std::size_t i = 0; i < ahead; ++i) token = FilterToken(text_, at);
        return token;
    }

    void advance() { current_ = FilterToken(text_, next_); }

    bool accept(std::string_view token) {
        if (current_ != token) return false;
        advance();
        return true;
    }

    void expect(std::string_view token) {
        if (!accept(token)) refuse();
    }

    // `depth`: the parentheses around the chain.
    void chain(std::size_t depth) {
        term(depth, false);
        for (;;) {
            if (accept("and") || accept("&&")) {
                term(depth, true);
            } else if (accept("or") || accept("||")) {
                term(depth, false);
            } else {
                return;
            }
        }
    }

    void term(std::size_t depth, bool conjunction) {
        bool negated = false;
        while (accept("not") || accept("!")) negated = !negated;
        const std::size_t at = nodes_.size();
        if (accept("(")) {
            if (depth >= kFilterMaxNesting) refuse();
            // A placeholder whose extent is filled once its chain is read.
            nodes_.emplace_back();
            chain(depth + 1);
            expect(")");
            nodes_[at].extent = static_cast<std::uint32_t>(nodes_.size() - at);
        } else {
            nodes_.push_back(primitive());
        }
        nodes_[at].conjunction = conjunction;
        nodes_[at].negated = negated;
    }

    Node primitive() {
        const std::string_view word = current_;
        Node node;
        // A bare ip, ip6 or arp tests only the EtherType; any qualifier after it is refused.
        if (word == "ip" || word == "ip6" || word == "arp") {
            advance();
            if (qualified(current_)) refuse();  // "ip src host ...", "ip[9]", ...: outside the subset
            node.kind = Node::Kind::EtherType;
            node.value = word == "ip" ? kEtherIPv4 : word == "ip6" ? kEtherIPv6 : kEtherARP;
            return node;
        }
        // icmp is protocol 1 over IPv4 only, icmp6 is 58 over IPv6 only.
        if (word == "icmp" || word == "icmp6") {
            advance();
            if (qualified(current_)) refuse();
            node.kind = Node::Kind::Protocol;
            node.value = word == "icmp" ? 1 : 58;
            node.ip4 = word == "icmp";
            node.ip6 = !node.ip4;
            return node;
        }
        if (word == "tcp" || word == "udp") {
            const bool tcp = word == "tcp";
            advance();
            // "tcp port 80" and "tcp src port 80" become port tests limited to that transport.
            if (current_ == "src" || current_ == "dst" || current_ == "port") {
                return port(tcp ? Node::Transports::Tcp : Node::Transports::Udp);
            }
            if (qualified(current_)) refuse();
            node.kind = Node::Kind::Protocol;
            node.value = tcp ? 6 : 17;
            // A bare tcp or udp matches over either IP version.
            node.ip4 = node.ip6 = true;
            return node;
        }
        // A port with no transport word accepts TCP, UDP or SCTP.
        if (word == "src" || word == "dst" || word == "port") return port(Node::Transports::Any);
        return relation();
    }

    // A qualifier or index that would make the word before it more than a protocol test.
    static bool qualified(std::string_view next) {
        return next == "src" || next == "dst" || next == "host" || next == "net" || next == "port" ||
               next == "portrange" || next == "proto" || next == "protochain" || next == "multicast" ||
               next == "broadcast" || next == "[";
    }

    Node port(Node::Transports transports) {
        Node node;
        node.kind = Node::Kind::Port;
        node.transports = transports;
        if (current_ == "src" || current_ == "dst") {
            const bool source = current_ == "src";
            advance();
            node.direction = source ? Node::Direction::Source : Node::Direction::Destination;
            // "src or dst port 53" gives Either and "src and dst port 53" gives Both; the other
            // direction word must follow, or the "and"/"or" is left for the chain.
            if ((current_ == "or" || current_ == "and") && peek(1) == (source ? "dst" : "src")) {
                node.direction = current_ == "or" ? Node::Direction::Either : Node::Direction::Both;
                advance();
                advance();
            }
        }
        expect("port");
        node.value = number(current_);
        // Values above 65535 can't be ports and are refused.
        if (node.value > 65535) refuse();
        advance();
        return node;
    }

    Node relation() {
        // "=" is taken as "==".
        static const std::pair<const char*, Node::Relation> kRelations[] = {
            {"==", Node::Relation::Equal},      {"=", Node::Relation::Equal},
            {"!=", Node::Relation::NotEqual},   {"<", Node::Relation::Less},
            {"<=", Node::Relation::LessOrEqual}, {">", Node::Relation::Greater},
            {">=", Node::Relation::GreaterOrEqual}};
        Node node;
        node.kind = Node::Kind::Compare;
        node.left = operand();
        bool known = false;
        // The entries differ, so at most one matches.
        for (const auto& entry : kRelations) {
            if (current_ == entry.first) {
                node.relation = entry.second;
                known = true;
            }
        }
        if (!known) refuse();
        advance();
        node.right = operand();
        return node;
    }

    Node::Operand operand() {
        Node::Operand operand;
        if (accept("len")) {
            operand.kind = Node::Operand::Kind::Length;
            return operand;
        }
        if (accept("ether")) {
            expect("[");
            operand.kind = Node::Operand::Kind::Bytes;
            // The offset is not bounded here; a load past the frame's end marks it outside when
            // matching.
            operand.value = number(current_);
            advance();
            operand.size = 1;
            if (accept(":")) {
                const std::uint32_t given = number(current_);
                if (given != 1 && given != 2 && given != 4) refuse();
                operand.size = static_cast<std::uint8_t>(given);
                advance();
            }
            expect("]");
            return operand;
        }
        operand.value = number(current_);
        advance();
        return operand;
    }

    // A number of at most 32 bits: decimal, 0x hexadecimal or 0 octal.
    std::uint32_t number(std::string_view token) const {
        std::size_t start = 0;
        int base = 10;
        // "0x1F" is hexadecimal and "010" octal 8; "0" alone is decimal zero, and "0x" alone falls
        // to octal and is refused at its 'x'.
        if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
            start = 2;
            base = 16;
        } else if (token.size() > 1 && token[0] == '0') {
            start = 1;
            base = 8;
        }
        // An empty token is the end of the text, where a number is required.
        if (token.empty()) refuse();
        std::uint64_t value = 0;
        for (std::size_t i = start; i < token.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(token[i]);
            int digit = 0;
            if (std::isdigit(c)) {
                digit = c - '0';
            } else if (std::isxdigit(c)) {
                // Hex letters give 10 to 15, which the base check refuses outside hexadecimal,
                // e.g. "12a" is refused.
                digit = std::tolower(c) - 'a' + 10;
            } else {
                refuse();
            }
            if (digit >= base) refuse();
            value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
            // Checked after each digit, so 0x100000000 is refused before the cast.
            if (value > 0xffffffffULL) refuse();
        }
        return static_cast<std::uint32_t>(value);
    }

    const std::string& text_;
    // Peeking never moves this or next_.
    std::string_view current_;  // empty at the end
    std::size_t next_ = 0;      // where the token after current_ starts (or blanks before it)
    std::vector<Node> nodes_;
};

}  // namespace

FrameFilter::FrameFilter(const std::string& text) {
    std::vector<FilterNode> nodes = FilterParser(text).parse();
    // A null program_ stands for the empty filter.
    if (!nodes.empty()) program_ = std::make_shared<const std::vector<FilterNode>>(std::move(nodes));
}

bool FrameFilter::matches(const Bytes& frame) const {
    // With no program every frame matches.
    if (!program_) return true;
    bool outside = false;
    const bool matched = FilterChain(*program_, 0, program_->size(), frame, outside);
    return matched && !outside;
}

// The same as constructing FrameFilter directly; a text outside the language throws BadFilter from
// the parser.
FrameFilter ParseFilter(const std::string& text) {
    return FrameFilter(text);
}

}  // namespace testserver
}  // namespace kestrix
