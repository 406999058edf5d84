// Texts of the physical-interface enumerations and their failures.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "api/server/LinkStatus.h"

namespace {

using API::LinkStatus;
using API::LinkType;
using API::PhysicalInterfaceType;

// The loop bounds match the valid ranges: 4 LinkStatus, 2 LinkType and 3 PhysicalInterfaceType
// values, since the next values past them throw in the tests below.
TEST(InterfaceEnums, EveryValueRoundTripsThroughItsTextInAnyCase) {
    for (int v = 0; v < 4; ++v) {
        const auto status = static_cast<LinkStatus>(v);
        const std::string text = API::ConvertLinkStatusToString(status);
        EXPECT_EQ(API::ParseLinkStatus(text), status);
        std::string upper = text;
        // Upper-cases the text so that ParseLinkStatus must ignore case.
        for (char& c : upper) c = static_cast<char>(toupper(c));
        EXPECT_EQ(API::ParseLinkStatus(upper), status);
    }
    for (int v = 0; v < 2; ++v) {
        const auto type = static_cast<LinkType>(v);
        EXPECT_EQ(API::ParseLinkType(API::ConvertLinkTypeToString(type)), type);
    }
    for (int v = 0; v < 3; ++v) {
        const auto type = static_cast<PhysicalInterfaceType>(v);
        EXPECT_EQ(API::ParsePhysicalInterfaceType(API::ConvertPhysicalInterfaceTypeToString(type)), type);
    }
    // The text of NonTrunkUSB is "usb", not its enumerator name.
    EXPECT_EQ(API::ConvertPhysicalInterfaceTypeToString(PhysicalInterfaceType::NonTrunkUSB), "usb");
    // Parsing is case-insensitive for this enumeration too: "NONTRUNK" gives NonTrunk.
    EXPECT_EQ(API::ParsePhysicalInterfaceType("NONTRUNK"), PhysicalInterfaceType::NonTrunk);
    EXPECT_EQ(API::ParseLinkStatus("unplugged"), LinkStatus::Unplugged);
}

// A parse expected to fail and the exact information it must carry, "<enumeration>: <text>".
struct BadText {
    std::function<void()> parse;
    std::string info;
};

// The text is neither trimmed nor altered: " Online" keeps its blank and "" yields "LinkStatus: ".
// The exception reports itself publicly as ConfigError.
TEST(InterfaceEnums, TextsNamingNoValueGiveParseEnumExceptionWithTheTextUnchanged) {
    const std::vector<BadText> cases = {
        {[] { API::ParseLinkStatus("Up"); }, "LinkStatus: Up"},
        {[] { API::ParseLinkStatus(" Online"); }, "LinkStatus:  Online"},
        {[] { API::ParseLinkStatus(""); }, "LinkStatus: "},
        {[] { API::ParseLinkType("Wireless"); }, "LinkType: Wireless"},
        {[] { API::ParsePhysicalInterfaceType("non-trunk"); }, "PhysicalInterfaceType: non-trunk"},
    };
    for (const BadText& c : cases) {
        try {
            c.parse();
            ADD_FAILURE() << c.info << " parsed";
        } catch (const API::PrivateExceptions::ParseEnumException& e) {
            EXPECT_EQ(e.getInfo(), c.info);
            EXPECT_EQ(e.GetPublicName(), "ConfigError");
        }
    }
}

TEST(InterfaceEnums, ValuesOutsideTheTableGiveInvalidEnumException) {
    try {
        // 4 is one past the last LinkStatus value, which the round-trip test above covers with 0
        // to 3.
        API::ConvertLinkStatusToString(static_cast<LinkStatus>(4));
        FAIL();
    } catch (const API::InvalidEnumException<LinkStatus>& e) {
        // what() is host, class name and information, separated by tabs.
        EXPECT_STREQ(e.what(), "localhost\tInvalidEnumException\tAPI::LinkStatus: 4");
    }
    try {
        API::ConvertLinkTypeToString(static_cast<LinkType>(-1));
        FAIL();
    } catch (const API::InvalidEnumException<LinkType>& e) {
        EXPECT_EQ(e.GetAdditionalInfo(), "API::LinkType: -1");
    }
    try {
        API::ConvertPhysicalInterfaceTypeToString(static_cast<PhysicalInterfaceType>(3));
        FAIL();
    } catch (const API::InvalidEnumException<PhysicalInterfaceType>& e) {
        EXPECT_EQ(e.GetAdditionalInfo(), "API::PhysicalInterfaceType: 3");
    }
}

TEST(InterfaceEnums, LinkTypeStreamsItsTextOrNothing) {
    std::ostringstream os;
    os << LinkType::USB;
    EXPECT_EQ(os.str(), "USB");
    // Streaming an invalid value throws before anything is written, so the stream still holds only
    // "USB".
    EXPECT_THROW(os << static_cast<LinkType>(2), API::InvalidEnumException<LinkType>);
    EXPECT_EQ(os.str(), "USB");
}

}  // namespace
