// Address values: parsing, validation, printing and the wire
// form of IPv4Address, IPv6Address, MACAddress and IPAddress.
#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "communication/AddressSupport.h"
#include "communication/IPAddress.h"
#include "communication/IPv4Address.h"
#include "communication/IPv6Address.h"
#include "communication/MACAddress.h"
#include "rpc/RecursiveAttribute.h"

using Orvanta::IPAddress;
using Orvanta::IPv4Address;
using Orvanta::IPv6Address;
using Orvanta::MACAddress;
using Orvanta::RPC::RecursiveAttribute;

namespace {

using V4 = IPv4Address::Bytes;
using V6 = IPv6Address::Bytes;
using Mac = MACAddress::Bytes;

// ---- IPv4 -------------------------------------------------------------------

struct V4Case {
    // Input text for the IPv4 parser.
    const char* text;
    // Whether both assign and IsValidAddress must accept the text.
    bool valid;
    V4 bytes;  // when valid
};

// The cases pin a lenient scanner. Numbers may carry leading zeros, a sign or leading blanks, and
// any run of dots separates them. Nothing may follow the fourth number, and each number must lie
// in 0..255. Numbers too large for 32 bits are refused outright, never reduced to a byte.
TEST(IPv4Address, Parse) {
    const V4Case cases[] = {
        {"1.2.3.4", true, {1, 2, 3, 4}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"255.255.255.255", true, {255, 255, 255, 255}},
        {"192.168.0.1", true, {192, 168, 0, 1}},
        {"1..2.3.4", true, {1, 2, 3, 4}},          // a run of dots separates
        {"1...2....3.....4", true, {1, 2, 3, 4}},
        {"1. 2.3.4", true, {1, 2, 3, 4}},          // blank before a number
        {" 1.2.3.4", true, {1, 2, 3, 4}},
        {"\t1.2.\n3.4", true, {1, 2, 3, 4}},
        {"+1.2.3.4", true, {1, 2, 3, 4}},          // sign accepted by %d
        {"-0.2.3.4", true, {0, 2, 3, 4}},
        {"01.02.03.04", true, {1, 2, 3, 4}},       // leading zeros
        {"0000000001.2.3.0255", true, {1, 2, 3, 255}},
        {"1.2.3.4 ", false, {}},                   // blank after the last number
        {"1.2.3.4.", false, {}},
        {"1.2.3.4.5", false, {}},
        {"1 .2.3.4", false, {}},                   // blank before a dot
        {"1.2.3.256", false, {}},
        {"256.1.1.1", false, {}},
        {"300.1.1.1", false, {}},
        {"1.2.3.-1", false, {}},
        {"1.2.3", false, {}},
        {".1.2.3.4", false, {}},
        {"1,2,3,4", false, {}},
        {"a.b.c.d", false, {}},
        {"0x1.2.3.4", false, {}},
        {"", false, {}},
        {"::1", false, {}},
        {"4294967297.1.1.1", false, {}},           // would wrap to 1 in an int
        {"1.2.3.4294967300", false, {}},
        {"99999999999999999999.1.1.1", false, {}},
        {"1000.1.1.1", false, {}},
    };
    for (const V4Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        // Starting from a known non-zero address lets the test check that a failed assign leaves
        // the old bytes in place.
        IPv4Address a = IPv4Address::FromString("9.9.9.9");
        EXPECT_EQ(a.assign(c.text), c.valid);
        EXPECT_EQ(IPv4Address::IsValidAddress(c.text), c.valid);
        if (c.valid) {
            EXPECT_EQ(a.bytes(), c.bytes);
            EXPECT_EQ(IPv4Address::FromString(c.text).bytes(), c.bytes);
        } else {
            EXPECT_EQ(a.bytes(), (V4{9, 9, 9, 9}));  // unchanged
            // FromString must raise ParseError rather than return a default address. The error
            // keeps the rejected text, and what() reports a fixed name.
            try {
                IPv4Address::FromString(c.text);
                ADD_FAILURE() << "expected ParseError";
            } catch (const IPv4Address::ParseError& e) {
                EXPECT_EQ(e.text(), c.text);
                EXPECT_STREQ(e.what(), "IPv4Address.ParseError");
            }
        }
    }
}

TEST(IPv4Address, TextWithZeroByteIsRefused) {
    IPv4Address a;
    EXPECT_FALSE(a.assign(std::string("1.2.3.4\0", 8)));
    EXPECT_FALSE(a.assign(std::string("1.2.3.4\0" "5", 9)));
}

// Text output is plain dotted decimal, so leading zeros in the input are dropped.
TEST(IPv4Address, DefaultAndText) {
    EXPECT_EQ(IPv4Address().bytes(), (V4{0, 0, 0, 0}));
    EXPECT_EQ(IPv4Address().toString(), "0.0.0.0");
    EXPECT_EQ(IPv4Address::FromString("192.168.000.001").toString(), "192.168.0.1");
    EXPECT_EQ(IPv4Address::FromString("255.255.255.255").toString(), "255.255.255.255");
}

TEST(IPv4Address, Equality) {
    // Equality compares the parsed bytes, so differently written texts of one address compare
    // equal.
    EXPECT_EQ(IPv4Address::FromString("1.2.3.4"), IPv4Address::FromString("01.2..3.4"));
    EXPECT_NE(IPv4Address::FromString("1.2.3.4"), IPv4Address::FromString("1.2.3.5"));
}

// ---- IPv6 -------------------------------------------------------------------

struct V6Case {
    const char* text;
    bool valid;
    V6 bytes;  // when valid
};

const V6 kZero{};

// Builds a 16-byte address from 16-bit groups in network order. Group i fills bytes 2i and 2i+1,
// high byte first, so 0xfe80 becomes 0xfe, 0x80. Groups not given stay zero.
V6 Groups(std::initializer_list<unsigned> groups) {
    V6 b{};
    std::size_t i = 0;
    for (unsigned g : groups) {
        b[2 * i] = static_cast<std::uint8_t>(g >> 8);
        b[2 * i + 1] = static_cast<std::uint8_t>(g & 0xff);
        ++i;
    }
    return b;
}

// Accepted forms are the full form, the form compressed by one "::", and either of these ending in
// a dotted IPv4 in place of the last two groups. Hex is case-insensitive, and each group has at
// most four digits. The embedded octets are stricter than IPv4Address: no leading zeros and
// nothing above 255. A second "::", a surrounding blank, brackets or a prefix length make the text
// invalid.
TEST(IPv6Address, Parse) {
    const V6Case cases[] = {
        // compressed
        {"::", true, kZero},
        {"::1", true, Groups({0, 0, 0, 0, 0, 0, 0, 1})},
        {"1::", true, Groups({1, 0, 0, 0, 0, 0, 0, 0})},
        {"fe80::1:2", true, Groups({0xfe80, 0, 0, 0, 0, 0, 1, 2})},
        {"FE80::ABCD", true, Groups({0xfe80, 0, 0, 0, 0, 0, 0, 0xabcd})},
        {"1:2::7:8", true, Groups({1, 2, 0, 0, 0, 0, 7, 8})},
        {"1:2:3:4:5:6:7::", true, Groups({1, 2, 3, 4, 5, 6, 7, 0})},  // seven groups then ::
        {"::2:3:4:5:6:7:8", true, Groups({0, 2, 3, 4, 5, 6, 7, 8})},
        {"1:2:3::5:6:7:8", true, Groups({1, 2, 3, 0, 5, 6, 7, 8})},
        {"1:2:3:4:5:6::8", true, Groups({1, 2, 3, 4, 5, 6, 0, 8})},
        {"0000::ffff", true, Groups({0, 0, 0, 0, 0, 0, 0, 0xffff})},
        // a single colon at either end counts as a double colon
        {":1:2", true, Groups({0, 0, 0, 0, 0, 0, 1, 2})},
        {"1:2:", true, Groups({1, 2, 0, 0, 0, 0, 0, 0})},
        {":", true, kZero},
        // pattern 2's optional colon may stand between the head's last
        // colon and the tail's first: three colons inside a text compress
        {"1:::2", true, Groups({1, 0, 0, 0, 0, 0, 0, 2})},
        // full form
        {"1:2:3:4:5:6:7:8", true, Groups({1, 2, 3, 4, 5, 6, 7, 8})},
        {"fe80:0000:0000:0000:0000:0000:0000:0001", true, Groups({0xfe80, 0, 0, 0, 0, 0, 0, 1})},
        {"FFFF:ffff:FfFf:0:0:0:0:0", true, Groups({0xffff, 0xffff, 0xffff, 0, 0, 0, 0, 0})},
        // embedded IPv4
        {"::ffff:1.2.3.4", true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 1, 2, 3, 4}},
        {"64:ff9b::1.2.3.4", true, {0, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}},
        {"::1.2.3.4", true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}},
        {":1.2.3.4", true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}},
        {"1:2:3:4:5::1.2.3.4", true, {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 0, 1, 2, 3, 4}},
        {"::2:3:4:5:6:1.2.3.4", true, {0, 0, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 2, 3, 4}},
        {"1:2:3:4:5:6:1.2.3.4", true, {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 2, 3, 4}},
        {"1:2:3:4:5:6:255.0.0.255", true, {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 255, 0, 0, 255}},
        // not IPv6 texts
        {"1::2::3", false, {}},
        {":::", false, {}},
        {"1.2.3.4", false, {}},
        {"1:2:3:4:5:6:1.2.3.256", false, {}},  // the octet pattern stops at 255
        {"::1.2.3.01", false, {}},             // octets have no leading zeros
        {"1:2", false, {}},
        {"1:2:3:4:5:6:7", false, {}},
        {"1:2:3:4:5:6:7:8:9", false, {}},
        {"12345::1", false, {}},               // overlong group
        {"::12345", false, {}},
        {"1:2:3:4:5:6:7:12345", false, {}},
        {"g::1", false, {}},
        {" ::1", false, {}},
        {"::1 ", false, {}},
        {"[::1]", false, {}},
        {"::1/64", false, {}},
        // groups adding up to eight or more with "::": never placed,
        // always refused
        {"1:2:3:4:5:6:7::8", false, {}},
        {"1::2:3:4:5:6:7:8", false, {}},
        {"1:2:3:4:5:6:7:8::", false, {}},
        {"::1:2:3:4:5:6:7:8", false, {}},
        {"1:2:3:4:5:6:7:8:", false, {}},
        {":1:2:3:4:5:6:7:8", false, {}},
        {"1:2:3:4:5:6:7::1:2:3:4:5:6:7", false, {}},  // seven groups on each side
        {"1:2:3:4:5:6:7:8::1:2:3:4:5:6:7:8", false, {}},
        {"::1:2:3:4:5:6:1.2.3.4", false, {}},
        {"1:2:3:4:5:6::1.2.3.4", false, {}},
        {"1:2:3:4:5:6:7::1.2.3.4", false, {}},
        {"1:2:3:4:5:6:7:8::1.2.3.4", false, {}},
        {"1:2:3::4:5:6:1.2.3.4", false, {}},
    };
    // Each text must get the same verdict from assign, IsValidAddress and FromString, and valid
    // texts must give the expected bytes from both assign and FromString.
    for (const V6Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        // The address is set from a non-zero text and its bytes are saved, so the test can check
        // that a refused text changes nothing.
        IPv6Address a = IPv6Address::FromString("9::9");
        const V6 before = a.bytes();
        EXPECT_EQ(a.assign(c.text), c.valid);
        EXPECT_EQ(IPv6Address::IsValidAddress(c.text), c.valid);
        if (c.valid) {
            EXPECT_EQ(a.bytes(), c.bytes);
            EXPECT_EQ(IPv6Address::FromString(c.text).bytes(), c.bytes);
        } else {
            EXPECT_EQ(a.bytes(), before);  // unchanged
            try {
                IPv6Address::FromString(c.text);
                ADD_FAILURE() << "expected ParseError";
            } catch (const IPv6Address::ParseError& e) {
                EXPECT_EQ(e.text(), c.text);
                EXPECT_STREQ(e.what(), "IPv6Address.ParseError");
            }
        }
    }
}

TEST(IPv6Address, SingleColonAtEitherEndEqualsDoubleColon) {
    EXPECT_EQ(IPv6Address::FromString(":1:2"), IPv6Address::FromString("::1:2"));
    EXPECT_EQ(IPv6Address::FromString("1:2:"), IPv6Address::FromString("1:2::"));
}

// Empty text is the one refused input that raises ParseError even from assign and IsValidAddress,
// which otherwise answer false. The loop runs all three calls, then checks that the address kept
// its value.
TEST(IPv6Address, EmptyTextRaises) {
    IPv6Address a = IPv6Address::FromString("::1");
    for (int i = 0; i < 3; ++i) {
        try {
            switch (i) {
            case 0: a.assign(""); break;
            case 1: IPv6Address::IsValidAddress(""); break;
            case 2: IPv6Address::FromString(""); break;
            }
            ADD_FAILURE() << "expected ParseError in case " << i;
        } catch (const IPv6Address::ParseError& e) {
            EXPECT_EQ(e.text(), "");
        }
    }
    EXPECT_EQ(a, IPv6Address::FromString("::1"));
}

TEST(IPv6Address, TextWithZeroByteIsRefused) {
    IPv6Address a;
    EXPECT_FALSE(a.assign(std::string("::1\0", 4)));
    EXPECT_FALSE(a.assign(std::string("::1\0" "2", 5)));
    // A lone zero byte is not empty text, so it is refused by a false return rather than by the
    // exception the empty string gets.
    EXPECT_FALSE(a.assign(std::string("\0", 1)));
}

TEST(IPv6Address, Text) {
    EXPECT_EQ(IPv6Address().toString(), "0000:0000:0000:0000:0000:0000:0000:0000");
    EXPECT_EQ(IPv6Address::FromString("::1").toString(), "0000:0000:0000:0000:0000:0000:0000:0001");
    EXPECT_EQ(IPv6Address::FromString("FE80::1").toString(), "fe80:0000:0000:0000:0000:0000:0000:0001");
    EXPECT_EQ(IPv6Address::FromString("::ffff:10.0.0.255").toString(), "0000:0000:0000:0000:0000:ffff:0a00:00ff");
    EXPECT_EQ(IPv6Address::FromString("1:2:3:4:5:6:7:8").toString().size(), 39u);
}

// RegexFields::Instance must give the same object to every thread. Four threads each record the
// instance they got and run 200 checks of one valid and one invalid text. A wrong answer clears
// the recorded pointer, so the final comparison catches both a second instance and a shared
// pattern that matches wrongly.
TEST(IPv6Address, PatternsAreCompiledOnceAndShared) {
    const Orvanta::RegexFields* first = &Orvanta::RegexFields::Instance();
    std::vector<const Orvanta::RegexFields*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&seen, t] {
            seen[t] = &Orvanta::RegexFields::Instance();
            for (int i = 0; i < 200; ++i) {
                if (!IPv6Address::IsValidAddress("fe80::1:2") || IPv6Address::IsValidAddress("1::2::3")) {
                    seen[t] = nullptr;
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    for (const auto* p : seen) EXPECT_EQ(p, first);
    // The subexpression count of each pattern is fixed here, so changing the groups in any pattern
    // fails this test.
    EXPECT_EQ(first->subexpressions(Orvanta::RegexFields::Full), 8u);
    EXPECT_EQ(first->subexpressions(Orvanta::RegexFields::Compressed), 4u);
    EXPECT_EQ(first->subexpressions(Orvanta::RegexFields::FullEmbeddedIPv4), 10u);
    EXPECT_EQ(first->subexpressions(Orvanta::RegexFields::CompressedEmbeddedIPv4), 8u);
    EXPECT_EQ(first->subexpressions(Orvanta::RegexFields::GroupSplitter), 8u);
}

// ---- MAC --------------------------------------------------------------------

struct MacCase {
    const char* text;
    bool valid;
    Mac bytes;  // when valid
};

TEST(MACAddress, Parse) {
    // The address that every m-row of the table must give.
    const Mac m{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    // The cases show a scanner that reads hex numbers separated by any run of -, : or ., or else
    // one long number cut into pairs. Numbers wider than a field keep their low bits, anything
    // after the sixth value is ignored, and fewer than six values fail.
    const MacCase cases[] = {
        {"00-11-22-33-44-55", true, m},
        {"00:11:22:33:44:55", true, m},
        {"0011.2233.4455", true, m},
        {"001122334455", true, m},
        {"0:11:22:33:44:55", true, m},
        {"00:11--22.:33:44:55", true, m},       // a run of separators
        {"AA:bb:Cc:dD:EE:ff", true, {0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}},
        {"100:211:322:433:544:655", true, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},  // low 8 bits
        {"10011.2233.4455", true, m},           // low 16 bits
        {"00:11:22:33:44:55 and more", true, m},  // text after the last number
        {"00:11:22:33:44:55:66", true, m},
        {"aabbccddeeff99", true, {0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}},
        {"00:11:22:33:44", false, {}},          // five numbers
        {"00:11:22:33", false, {}},
        {"0011.2233", false, {}},
        {"0011223344", false, {}},              // one number, five pairs
        {"", false, {}},
        {"xyz", false, {}},
        {"00 11 22 33 44 55", true, m},         // the pair rescan skips blanks
        {"00 11 22 33 44", false, {}},
        {"00/11/22/33/44/55", false, {}},
    };
    for (const MacCase& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        // As in the IP tests, a known starting value shows that refused text leaves the address
        // untouched.
        MACAddress a = MACAddress::FromString("99:99:99:99:99:99");
        EXPECT_EQ(a.assign(c.text), c.valid);
        if (c.valid) {
            EXPECT_EQ(a.bytes(), c.bytes);
            EXPECT_EQ(MACAddress::FromString(c.text).bytes(), c.bytes);
        } else {
            EXPECT_EQ(a.bytes(), (Mac{0x99, 0x99, 0x99, 0x99, 0x99, 0x99}));
            try {
                MACAddress::FromString(c.text);
                ADD_FAILURE() << "expected ParseError";
            } catch (const MACAddress::ParseError& e) {
                EXPECT_EQ(e.text(), c.text);
                EXPECT_STREQ(e.what(), "MACAddress.ParseError");
            }
        }
    }
}

TEST(MACAddress, AllNotationsGiveOneAddress) {
    const MACAddress expected = MACAddress::FromString("00:11:22:33:44:55");
    // All four notations name one address and print back in colon form with lowercase hex.
    for (const char* text : {"00-11-22-33-44-55", "00:11:22:33:44:55", "0011.2233.4455", "001122334455"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(MACAddress::FromString(text), expected);
        EXPECT_EQ(MACAddress::FromString(text).toString(), "00:11:22:33:44:55");
    }
    EXPECT_EQ(MACAddress().toString(), "00:00:00:00:00:00");
    EXPECT_EQ(MACAddress::FromString("00-11-22-AA-BB-CC").toString(), "00:11:22:aa:bb:cc");
    EXPECT_NE(MACAddress::FromString("00:11:22:33:44:56"), expected);
}

// ---- IPAddress --------------------------------------------------------------

TEST(IPAddress, FromText) {
    // Version has the numeric value 0 for IPv4 and 1 for IPv6, and length is the byte count of
    // that version.
    const IPAddress v4("10.0.0.1");
    EXPECT_EQ(v4.version(), IPAddress::Version::IPv4);
    EXPECT_EQ(static_cast<std::int32_t>(v4.version()), 0);
    EXPECT_EQ(v4.length(), 4);
    EXPECT_EQ(v4.bytes(), (IPAddress::Bytes{10, 0, 0, 1}));
    EXPECT_EQ(v4.toString(), "10.0.0.1");

    const IPAddress v6 = IPAddress::FromString("::1");
    EXPECT_EQ(v6.version(), IPAddress::Version::IPv6);
    EXPECT_EQ(static_cast<std::int32_t>(v6.version()), 1);
    EXPECT_EQ(v6.length(), 16);
    EXPECT_EQ(v6.bytes(), Groups({0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(v6.toString(), "0000:0000:0000:0000:0000:0000:0000:0001");

    // IPv6 is tried first: an embedded-IPv4 text is IPv6.
    EXPECT_EQ(IPAddress("::1.2.3.4").version(), IPAddress::Version::IPv6);
    // IPv4 texts in the IPv4 scanner's lenient forms.
    EXPECT_EQ(IPAddress("01..2.3.4").toString(), "1.2.3.4");
}

TEST(IPAddress, Default) {
    const IPAddress a;
    EXPECT_EQ(a.version(), IPAddress::Version::IPv4);
    EXPECT_EQ(a.length(), 4);
    EXPECT_EQ(a.bytes(), IPAddress::Bytes{});
    EXPECT_EQ(a.toString(), "0.0.0.0");
    EXPECT_EQ(a, IPAddress("0.0.0.0"));
    EXPECT_NE(a, IPAddress("::"));  // same bytes, other version
}

TEST(IPAddress, Errors) {
    try {
        // Empty text surfaces as IPv6Address::ParseError rather than IPAddress::ParseError, which
        // fits with the IPv6 attempt coming first and raising on empty text instead of returning
        // false.
        IPAddress a("");
        ADD_FAILURE() << "expected IPv6Address::ParseError";
    } catch (const IPv6Address::ParseError& e) {
        EXPECT_EQ(e.text(), "");
    }
    // Every other refused text, whichever family it resembles, gives IPAddress::ParseError
    // carrying the whole text.
    for (const char* text : {"abc", "1.2.3.256", "1::2::3", "1:2:3:4:5:6:7::8", "1.2.3.4 "}) {
        SCOPED_TRACE(text);
        try {
            IPAddress::FromString(text);
            ADD_FAILURE() << "expected IPAddress::ParseError";
        } catch (const IPAddress::ParseError& e) {
            EXPECT_EQ(e.text(), text);
            EXPECT_STREQ(e.what(), "IPAddress.ParseError");
        }
    }
    // IncompatibleVersions is a std::runtime_error with a fixed message, unlike the parse errors.
    const IPAddress::IncompatibleVersions iv;
    EXPECT_STREQ(iv.what(), "IncompatibleVersions");
    const std::runtime_error& asRuntime = iv;
    EXPECT_STREQ(asRuntime.what(), "IncompatibleVersions");
}

TEST(IPAddress, FromTypedAddresses) {
    // toIPAddress keeps the typed address's bytes and sets the matching version, so the result
    // equals an address parsed from the same text.
    const IPAddress a = IPv4Address::FromString("192.168.1.2").toIPAddress();
    EXPECT_EQ(a.version(), IPAddress::Version::IPv4);
    EXPECT_EQ(a.length(), 4);
    EXPECT_EQ(a.bytes(), (IPAddress::Bytes{192, 168, 1, 2}));
    EXPECT_EQ(a, IPAddress("192.168.1.2"));

    IPv6Address v6 = IPv6Address::FromString("fe80::1");
    const IPAddress b = v6.toIPAddress();
    EXPECT_EQ(b.version(), IPAddress::Version::IPv6);
    EXPECT_EQ(b.length(), 16);
    EXPECT_EQ(b.bytes(), v6.bytes());
    EXPECT_EQ(b, IPAddress("fe80::1"));
}

TEST(AddressErrors, DeriveVirtuallyFromStdException) {
    // Each parse error is a std::exception (reached through its virtual
    // base) holding the failed text.
    auto check = [](const std::exception& e, const char* what) { EXPECT_STREQ(e.what(), what); };
    check(IPv4Address::ParseError("x"), "IPv4Address.ParseError");
    check(IPv6Address::ParseError("x"), "IPv6Address.ParseError");
    check(MACAddress::ParseError("x"), "MACAddress.ParseError");
    check(IPAddress::ParseError("x"), "IPAddress.ParseError");
    EXPECT_TRUE((std::is_base_of<std::exception, IPv4Address::ParseError>::value));
    // Because the parse errors are not runtime_errors, a handler catching std::runtime_error does
    // not see them.
    EXPECT_FALSE((std::is_base_of<std::runtime_error, IPv4Address::ParseError>::value));
}

// ---- Printing ---------------------------------------------------------------

TEST(AddressPrinting, StreamsWriteTheTextAndLeaveDecimal) {
    // Each case writes one address to a given stream and names the text it must produce.
    struct Case {
        const char* name;
        std::function<void(std::ostream&)> write;
        const char* text;
    };
    const Case cases[] = {
        {"ipv4", [](std::ostream& os) { os << IPv4Address::FromString("10.0.0.255"); }, "10.0.0.255"},
        {"ipv6", [](std::ostream& os) { os << IPv6Address::FromString("fe80::ab"); },
         "fe80:0000:0000:0000:0000:0000:0000:00ab"},
        {"mac", [](std::ostream& os) { os << MACAddress::FromString("0a-0b-0c-dd-ee-ff"); }, "0a:0b:0c:dd:ee:ff"},
        {"ip v4", [](std::ostream& os) { os << IPAddress("192.168.0.1"); }, "192.168.0.1"},
        {"ip v6", [](std::ostream& os) { os << IPAddress("::1"); }, "0000:0000:0000:0000:0000:0000:0000:0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever base the stream had before, it is decimal afterwards.
        for (auto base : {std::ios_base::hex, std::ios_base::oct, std::ios_base::dec}) {
            std::ostringstream os;
            // Setting a non-decimal base first checks that writing an address leaves the stream in
            // decimal; the 255 written afterwards must then appear as 255, not ff or 377.
            os.setf(base, std::ios_base::basefield);
            c.write(os);
            EXPECT_EQ(os.flags() & std::ios_base::basefield, std::ios_base::dec);
            os << 255;
            EXPECT_EQ(os.str(), std::string(c.text) + "255");
        }
        // The stream's other settings neither change the address text nor
        // are changed by it.
        std::ostringstream os;
        // std::uppercase must not reach the hex digits of the IPv6 and MAC texts, and the fill set
        // here must still apply to the next field, so setw(4) on 7 gives ***7.
        os << std::uppercase << std::showbase << std::setfill('*');
        c.write(os);
        os << std::setw(4) << 7;
        EXPECT_EQ(os.str(), std::string(c.text) + "***7");
    }
}

TEST(AddressPrinting, ToStringEqualsStreamText) {
    std::ostringstream os;
    const IPv6Address v6 = IPv6Address::FromString("1:2:3:4:5:6:7:8");
    // Chaining several addresses shows that each operator<< returns the stream and writes nothing
    // beyond its own text.
    os << IPv4Address::FromString("1.2.3.4") << ' ' << v6 << ' ' << MACAddress() << ' ' << IPAddress();
    EXPECT_EQ(os.str(), "1.2.3.4 " + v6.toString() + " 00:00:00:00:00:00 0.0.0.0");
}

// ---- Wire form --------------------------------------------------------------

TEST(AddressWire, PackIsOneStringNodeOfTheText) {
    // Pack yields the same node as packing the address's toString text, so an IPv6 address travels
    // in the uncompressed 39-character form.
    EXPECT_EQ(Orvanta::Pack(IPv4Address::FromString("1.2.3.4")), Orvanta::RPC::Pack(std::string("1.2.3.4")));
    EXPECT_EQ(Orvanta::Pack(IPv6Address::FromString("::1")),
              Orvanta::RPC::Pack(std::string("0000:0000:0000:0000:0000:0000:0000:0001")));
    const RecursiveAttribute node = Orvanta::Pack(IPv4Address());
    // A single address is a scalar string node, not a list.
    EXPECT_EQ(node.kind(), RecursiveAttribute::Kind::STRING);
    EXPECT_EQ(node.size(), 1u);
}

TEST(AddressWire, RoundTrip) {
    // The round trips cover the extreme IPv4 values and several IPv6 forms, including an embedded
    // IPv4, which comes back as the same bytes even though the wire text uses hex groups.
    for (const char* text : {"0.0.0.0", "1.2.3.4", "255.255.255.255"}) {
        const IPv4Address a = IPv4Address::FromString(text);
        IPv4Address b;
        Orvanta::Unpack(Orvanta::Pack(a), b);
        EXPECT_EQ(a, b);
    }
    for (const char* text : {"::", "::1", "fe80::1:2", "1:2:3:4:5:6:7:8", "::ffff:1.2.3.4"}) {
        const IPv6Address a = IPv6Address::FromString(text);
        IPv6Address b;
        Orvanta::Unpack(Orvanta::Pack(a), b);
        EXPECT_EQ(a, b);
    }
}

TEST(AddressWire, UnpackAcceptsAnyParsableText) {
    IPv4Address a;
    // Unpack parses with the same rules as FromString, so lenient or upper-case texts are accepted
    // and stored as the normal address.
    Orvanta::Unpack(Orvanta::RPC::Pack(std::string("01..2.3.4")), a);
    EXPECT_EQ(a, IPv4Address::FromString("1.2.3.4"));
    IPv6Address b;
    Orvanta::Unpack(Orvanta::RPC::Pack(std::string("FE80::1")), b);
    EXPECT_EQ(b, IPv6Address::FromString("fe80::1"));
    // Scalars read element 0 only.
    Orvanta::Unpack(RecursiveAttribute(std::vector<std::string>{"9.9.9.9", "junk"}), a);
    EXPECT_EQ(a, IPv4Address::FromString("9.9.9.9"));
}

TEST(AddressWire, BadTextRaisesParseErrorAndLeavesTarget) {
    {
        IPv4Address a = IPv4Address::FromString("1.2.3.4");
        try {
            // A text that fails to parse raises the type's own ParseError and leaves the target as
            // it was.
            Orvanta::Unpack(Orvanta::RPC::Pack(std::string("300.1.1.1")), a);
            ADD_FAILURE() << "expected IPv4Address::ParseError";
        } catch (const IPv4Address::ParseError& e) {
            EXPECT_EQ(e.text(), "300.1.1.1");
        }
        EXPECT_EQ(a, IPv4Address::FromString("1.2.3.4"));
    }
    // The list includes the empty text, which the IPv6 parser refuses by raising rather than by
    // returning false; here both routes end in the same ParseError.
    for (const char* text : {"", "1::2::3", "1:2:3:4:5:6:7::8", "::1:2:3:4:5:6:1.2.3.4"}) {
        SCOPED_TRACE(text);
        IPv6Address a = IPv6Address::FromString("fe80::1");
        try {
            Orvanta::Unpack(Orvanta::RPC::Pack(std::string(text)), a);
            ADD_FAILURE() << "expected IPv6Address::ParseError";
        } catch (const IPv6Address::ParseError& e) {
            EXPECT_EQ(e.text(), text);
        }
        EXPECT_EQ(a, IPv6Address::FromString("fe80::1"));
    }
}

TEST(AddressWire, WrongNodesRaiseTheValueTreeErrors) {
    IPv4Address a = IPv4Address::FromString("1.2.3.4");
    IPv6Address b = IPv6Address::FromString("::1");
    // A node of the wrong shape is refused before any parsing. A number node gives std::bad_cast,
    // an empty list std::out_of_range and a moved-from node std::runtime_error, and the targets
    // keep their values in each case.
    EXPECT_THROW(Orvanta::Unpack(Orvanta::RPC::Pack(1), a), std::bad_cast);
    EXPECT_THROW(Orvanta::Unpack(Orvanta::RPC::Pack(1), b), std::bad_cast);
    EXPECT_THROW(Orvanta::Unpack(RecursiveAttribute(std::vector<std::string>{}), a), std::out_of_range);
    EXPECT_THROW(Orvanta::Unpack(RecursiveAttribute(std::vector<std::string>{}), b), std::out_of_range);
    RecursiveAttribute source = Orvanta::RPC::Pack(std::string("1.2.3.4"));
    RecursiveAttribute taken = std::move(source);
    // source is read after the move to check the error that a moved-from node raises.
    EXPECT_THROW(Orvanta::Unpack(source, a), std::runtime_error);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(a, IPv4Address::FromString("1.2.3.4"));
    EXPECT_EQ(b, IPv6Address::FromString("::1"));
}

TEST(AddressWire, AVectorTravelsAsAListOfStringNodes) {
    // The generic vector rule (rpc/WireForms.h) packs each element with
    // these functions; built by hand here.
    const std::vector<IPv6Address> addresses = {IPv6Address::FromString("::1"), IPv6Address::FromString("::2")};
    // Each address becomes one STRING child of a LIST node. Unpacking the list into plain nodes,
    // then each node into an address, restores the vector in order.
    std::vector<RecursiveAttribute> children;
    for (const IPv6Address& a : addresses) children.push_back(Orvanta::Pack(a));
    const RecursiveAttribute list(std::move(children));
    EXPECT_EQ(list.kind(), RecursiveAttribute::Kind::LIST);
    ASSERT_EQ(list.size(), 2u);
    std::vector<RecursiveAttribute> back;
    Orvanta::RPC::Unpack(list, back);
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].kind(), RecursiveAttribute::Kind::STRING);
        EXPECT_EQ(back[i].size(), 1u);
        IPv6Address decoded;
        Orvanta::Unpack(back[i], decoded);
        EXPECT_EQ(decoded, addresses[i]);
    }
}

}  // namespace
