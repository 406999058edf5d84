// The first draw of each counter takes the low 16 bits of one rand() call,
// made at that draw: the IPv4 and the IPv6 counter each take their own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "api/icmp/EchoIdentifier.h"

namespace {

TEST(EchoIdentifierSeed, EachFamilySeedsFromItsOwnRandCallAtItsFirstDraw) {
    std::srand(4242);
    const int v6 = std::rand() & 0xffff;
    const int v4 = std::rand() & 0xffff;
    std::srand(4242);
    EXPECT_EQ(API::Detail::ICMPv6Identifiers().Draw(), v6);
    EXPECT_EQ(API::Detail::ICMPv4Identifiers().Draw(), v4);
    EXPECT_EQ(API::Detail::ICMPv4Identifiers().Draw(), (v4 + 1) & 0xffff);
    EXPECT_EQ(API::Detail::ICMPv6Identifiers().Draw(), (v6 + 1) & 0xffff);
}

}  // namespace
