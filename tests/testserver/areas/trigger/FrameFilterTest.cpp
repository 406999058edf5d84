// The simulated server's frame filters: which frames each filter matches,
// and the texts it refuses, both the ones no capture filter compiler takes
// and valid filters outside the subset.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "areas/trigger/FrameFilter.h"
#include "core/Errors.h"
#include "rpc/Exception.h"

namespace kestrix {
namespace testserver {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes Joined(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Untagged Ethernet, zero addresses.
Bytes Ethernet(unsigned type, const Bytes& payload) {
    Bytes frame(12, 0);
    frame.push_back(static_cast<unsigned char>(type >> 8));
    frame.push_back(static_cast<unsigned char>(type & 0xff));
    return Joined(frame, payload);
}

// A UDP or TCP header start: the two ports, then zeros up to 8 bytes.
Bytes Ports(unsigned source, unsigned destination) {
    return {static_cast<unsigned char>(source >> 8), static_cast<unsigned char>(source & 0xff),
            static_cast<unsigned char>(destination >> 8), static_cast<unsigned char>(destination & 0xff), 0, 0, 0,
            0};
}

Bytes IPv4(unsigned protocol, const Bytes& transport, unsigned fragmentOffset = 0, unsigned optionWords = 0) {
    Bytes header(20 + 4 * optionWords, 0);
    header[0] = static_cast<unsigned char>(0x40 | (5 + optionWords));
    header[6] = static_cast<unsigned char>(fragmentOffset >> 8);
    header[7] = static_cast<unsigned char>(fragmentOffset & 0xff);
    header[9] = static_cast<unsigned char>(protocol);
    return Ethernet(0x0800, Joined(header, transport));
}

Bytes IPv6(unsigned next, const Bytes& transport) {
    Bytes header(40, 0);
    header[0] = 0x60;
    header[6] = static_cast<unsigned char>(next);
    return Ethernet(0x86dd, Joined(header, transport));
}

const std::map<std::string, Bytes>& Frames() {
    static const std::map<std::string, Bytes> frames = {
        {"udp4", IPv4(17, Ports(4000, 9000))},
        {"udp4-from-9000", IPv4(17, Ports(9000, 9001))},
        {"tcp4", IPv4(6, Ports(4000, 80))},
        {"udp4-options", IPv4(17, Ports(4000, 9000), 0, 1)},
        {"udp4-later-fragment", IPv4(17, Ports(4000, 9000), 0x20 /* offset 32 */)},
        {"icmp4", IPv4(1, Bytes(8, 0))},
        {"udp6", IPv6(17, Ports(4000, 9000))},
        // A fragment header (next header UDP) before the UDP header.
        {"udp6-fragment", IPv6(44, Joined({17, 0, 0, 0, 0, 0, 0, 0}, Ports(4000, 9000)))},
        {"arp", Ethernet(0x0806, Bytes(28, 0))},
        {"short", Bytes(10, 0)},
    };
    return frames;
}

std::string Matched(const std::string& text) {
    const FrameFilter filter(text);
    std::string names;
    for (const auto& entry : Frames()) {
        if (filter.matches(entry.second)) names += (names.empty() ? "" : " ") + entry.first;
    }
    return names;
}

TEST(FrameFilter, MatchesTheFramesOfEachForm) {
    const std::string ip4 = "icmp4 tcp4 udp4 udp4-from-9000 udp4-later-fragment udp4-options";
    const std::pair<const char*, std::string> cases[] = {
        {"", "arp icmp4 short tcp4 udp4 udp4-from-9000 udp4-later-fragment udp4-options udp6 udp6-fragment"},
        {"   ", "arp icmp4 short tcp4 udp4 udp4-from-9000 udp4-later-fragment udp4-options udp6 udp6-fragment"},
        {"udp and dst port 9000", "udp4 udp4-options udp6"},
        {"ip && dst port 9000", "udp4 udp4-options"},
        {"udp", "udp4 udp4-from-9000 udp4-later-fragment udp4-options udp6 udp6-fragment"},
        {"tcp port 80", "tcp4"},
        {"udp port 80", ""},
        {"port 9000", "udp4 udp4-from-9000 udp4-options udp6"},
        {"src or dst port 9000", "udp4 udp4-from-9000 udp4-options udp6"},
        {"src port 9000", "udp4-from-9000"},
        {"udp dst and src port 9000", ""},
        {"port 0x2328", "udp4 udp4-from-9000 udp4-options udp6"},
        {"ip", ip4},
        {"ip6", "udp6 udp6-fragment"},
        {"arp", "arp"},
        {"icmp", "icmp4"},
        {"icmp6", ""},
        {"not ip", "arp udp6 udp6-fragment"},  // the short frame has no EtherType to read
        {"! (udp or tcp)", "arp icmp4"},
        {"tcp || arp", "arp tcp4"},
        // "and" and "or" bind alike, left to right.
        {"udp or tcp and dst port 80", "tcp4"},
        {"tcp and dst port 80 or udp", "tcp4 udp4 udp4-from-9000 udp4-later-fragment udp4-options udp6 udp6-fragment"},
        {"len == 62 and ether[12:2] = 0x86dd", "udp6"},
        {"ether[0x17] = 17", "udp4 udp4-from-9000 udp4-later-fragment udp4-options"},
        {"ether[012] == 0", "arp icmp4 tcp4 udp4 udp4-from-9000 udp4-later-fragment udp4-options udp6 udp6-fragment"},
        {"60 < len", "udp6 udp6-fragment"},
        {"ether[34:4] = 0x0fa02328", "udp4 udp4-later-fragment"},
        // Reading past the end rejects the frame, whatever the rest says.
        {"ether[100] = 0 or ip", ""},
        {"ip or ether[100] = 0", ip4},
        {"not ether[100] = 1", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Matched(c.first), c.second) << c.first;
}

std::string Repeated(const std::string& text, std::size_t count) {
    std::string out;
    out.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += text;
    return out;
}

std::string Nested(std::size_t depth, const std::string& inner) {
    return Repeated("(", depth) + inner + Repeated(")", depth);
}

// Texts of a megabyte and runs of tens of thousands of "not" parse and
// match as their short forms do, without deep recursion or copies of
// the chain at each term.
TEST(FrameFilter, LongChainsAndDeepNotsMatchAsTheirShortForms) {
    const std::string ip4 = "icmp4 tcp4 udp4 udp4-from-9000 udp4-later-fragment udp4-options";
    const std::string udp = "udp4 udp4-from-9000 udp4-later-fragment udp4-options udp6 udp6-fragment";
    const std::pair<std::string, std::string> cases[] = {
        {Repeated("not ", 40000) + "ip", ip4},
        {Repeated("! ", 40001) + "ip", "arp udp6 udp6-fragment"},
        {Repeated("ip and ", 100000) + "udp", "udp4 udp4-from-9000 udp4-later-fragment udp4-options"},
        // About a megabyte; every term is evaluated for every frame.
        {Repeated("len < 0 or ", 95000) + "arp", "arp"},
        {Repeated("tcp || ", 100000) + "arp", "arp tcp4"},
        // The first term decides for the IPv4 frames; the others read past their end.
        {Repeated("ip or ", 50000) + "ether[100] = 0", ip4},
        {Repeated("(ip or arp) and ", 50000) + "not arp", ip4},
        {Nested(100, "udp and dst port 9000"), "udp4 udp4-options udp6"},
        {"not " + Nested(100, Repeated("not ", 1001) + "udp"), udp},
        {Repeated("(not ip6 and ", 100) + "udp" + Repeated(")", 100),
         "udp4 udp4-from-9000 udp4-later-fragment udp4-options"},
    };
    for (const auto& c : cases) EXPECT_EQ(Matched(c.first), c.second) << c.first.substr(0, 60);
}

TEST(FrameFilter, RefusesParenthesesNestedDeeperThanAHundred) {
    const std::string refused[] = {
        Nested(101, "ip"),
        Nested(20000, "ip"),
        Repeated("(", 40000),
        Repeated("not (", 101) + "ip" + Repeated(")", 101),
    };
    for (const std::string& text : refused) {
        try {
            FrameFilter filter(text);
            ADD_FAILURE() << "accepted: " << text.substr(0, 60);
        } catch (const Orvanta::RPC::Exception& e) {
            EXPECT_EQ(e.getTypeNames(), ErrorTypeNames("BadFilter"));
            EXPECT_EQ(e.getMessage(), text);
        }
    }
}

TEST(FrameFilter, RefusesWhatIsNoFilterAndWhatLiesOutsideTheSubset) {
    const char* const refused[] = {
        // No capture filter compiler takes these.
        "udp port", "tcp port", "port", "port 65536", "port 0x10000", "dst port", "dst", "src or port 80", "udp dst",
        "udp udp", "icmp port 80", "ip port 80", "udp and", "and udp", "(udp", "udp)", "()", "not", "len", "len >= ",
        "len >> 4", "len == 0x100000000", "len = 08", "ether[0:3] = 1", "ether[] == 1", "ether[x] == 1",
        "len == 60 len == 61", "udp and dst port 9000 9001",
        // Valid filters outside the subset.
        "host 10.0.0.1", "ip[9] = 17", "udp[2:2] = 9000", "tcp port 80 or 443", "port http", "vlan and udp",
        "len == -1", "len & 1 = 1", "ip proto 17", "ether host 02:00:00:00:00:01", "ip src 10.0.0.1"};
    for (const char* text : refused) {
        try {
            FrameFilter filter(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Orvanta::RPC::Exception& e) {
            EXPECT_EQ(e.getTypeNames(), ErrorTypeNames("BadFilter")) << text;
            EXPECT_EQ(e.getMessage(), text);
        }
    }
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix
