// Filters of received frames, a subset of the capture filter syntax shared
// by the receivers that read frame bytes (triggers, captures, packet dumps,
// interface monitors). The empty text matches every frame. Otherwise:
//
//   expr      := unary { ("and" | "&&" | "or" | "||") unary }
//                 (left to right, "and" and "or" binding alike)
//   unary     := ("not" | "!") unary | "(" expr ")" | primitive
//                 (parentheses at most 100 deep)
//   primitive := "ip" | "ip6" | "arp" | "icmp" | "icmp6"
//              | ["tcp" | "udp"] [dir] "port" N       (N 0-65535)
//              | "tcp" | "udp"
//              | operand relop operand
//   dir       := "src" | "dst" | "src or dst" | "dst or src"
//              | "src and dst" | "dst and src"
//   operand   := "len" | "ether[" K "]" | "ether[" K ":" SIZE "]" | N
//   relop     := "==" | "=" | "!=" | "<" | "<=" | ">" | ">="
//
// on untagged Ethernet frames: "ip", "ip6" and "arp" test the EtherType;
// "tcp", "udp", "icmp" and "icmp6" the IPv4 protocol or the IPv6 next
// header (also behind one fragment header); "port" the TCP, UDP or SCTP
// ports of an IPv4 frame that is no later fragment or of an IPv6 frame
// without extension headers; "ether[K:SIZE]" the SIZE (1, 2 or 4) bytes at
// offset K, in network byte order. Numbers are decimal, 0x hexadecimal or
// 0 octal, at most 32 bits; comparisons are unsigned. Reading past the
// frame's end rejects the frame, as a compiled filter program does.
//
// Any text that is no filter, or a filter outside the subset (hosts, nets,
// VLANs, arithmetic, ...), is refused with BadFilter (message: the text).
// Parsing and matching take time linear in the text's length.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kestrix {
namespace testserver {

struct FilterNode;

// Copies share the parsed filter; matches() may run on several threads.
class FrameFilter {
public:
    using Bytes = std::vector<unsigned char>;

    // BadFilter for a text outside the subset.
    explicit FrameFilter(const std::string& text);

    bool matches(const Bytes& frame) const;

private:
    std::shared_ptr<const std::vector<FilterNode>> program_;  // null: every frame
};

// The filter of `text`; BadFilter for a text outside the subset.
FrameFilter ParseFilter(const std::string& text);

}  // namespace testserver
}  // namespace kestrix
