/*
 * Checks a captured frame built from a timestamp and a byte list: its getters, the attributes and
 * description it exposes once initialized, its own copy of the bytes, and its place among a parent
 * node's children. The expected hexadecimal text comes from a separate formatter, so the frame's
 * own formatting is checked against an independent result.
 */
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/capture/CapturedFrame.h"
#include "api/core/ChildObject.h"
#include "api/core/Proxy.h"
#include "CaptureTestSupport.h"
#include "support/ObjectModelSupport.h"

namespace {

using API::CapturedFrame;
using capturetest::Pattern;

// Hexadecimal text written independently of the library's formatter.
std::string HexOfBytes(const std::vector<uint8_t>& bytes) {
    std::string text;
    char digits[3];
    for (uint8_t byte : bytes) {
        // %02x gives two lowercase digits per byte, padded with zero, so 0x0a becomes "0a"; digits
        // holds those two characters plus the terminating NUL.
        std::snprintf(digits, sizeof(digits), "%02x", byte);
        text += digits;
    }
    return text;
}

std::vector<uint8_t> EveryByteValue() {
    std::vector<uint8_t> bytes;
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

std::map<std::string, std::string> Attributes(const API::MetaData& object) {
    std::map<std::string, std::string> texts;
    // Each getter runs at the time of this call, so the map holds the values as they are now;
    // std::map keeps the names sorted.
    for (const auto& entry : object.GetAttributeGetters()) texts[entry.first] = entry.second();
    return texts;
}

class CapturedFrameTest : public ::testing::Test {
protected:
    omtest::Node root{nullptr, "Root"};
};

TEST_F(CapturedFrameTest, GettersAndAttributes) {
    struct Case {
        const char* name;
        int64_t timestamp;
        std::vector<uint8_t> bytes;
        std::string hex;
        std::string timestampText;
    };
    // The cases cover an empty list, all 256 byte values, 1514- and 130000-byte patterns, and both
    // int64 extremes, whose decimal text must keep the sign.
    const std::vector<Case> cases = {
        {"three bytes", 1500000000123456789, {0x00, 0xab, 0x1f}, "00ab1f", "1500000000123456789"},
        {"empty", 0, {}, "", "0"},
        {"every byte value", -1, EveryByteValue(), HexOfBytes(EveryByteValue()), "-1"},
        {"full-size frame", std::numeric_limits<int64_t>::max(), Pattern(1514), HexOfBytes(Pattern(1514)),
         "9223372036854775807"},
        {"jumbo frame", std::numeric_limits<int64_t>::min(), Pattern(130000), HexOfBytes(Pattern(130000)),
         "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        API::ChildObject<CapturedFrame> frame(new CapturedFrame(root, c.timestamp, c.bytes));
        EXPECT_EQ(c.timestamp, frame->TimestampGet());
        EXPECT_EQ(c.hex, frame->BytesGet());
        // There are two hex digits per byte, so the 3-byte case gives 6 characters and the empty
        // case gives none.
        EXPECT_EQ(2 * c.bytes.size(), frame->BytesGet().size());
        EXPECT_EQ(c.bytes.size(), frame->LengthGet());
        EXPECT_EQ(c.bytes, frame->BufferGet());

        // No attribute is exposed before Initialize runs; after it, exactly these three names
        // appear.
        EXPECT_TRUE(Attributes(*frame.Get()).empty());
        EXPECT_TRUE(frame->Initialize());
        const std::map<std::string, std::string> expected = {
            {"Bytes", c.hex},
            {"Length", std::to_string(c.bytes.size())},
            {"Timestamp", c.timestampText},
        };
        EXPECT_EQ(expected, Attributes(*frame.Get()));
    }
}

TEST_F(CapturedFrameTest, DescriptionShowsTheAttributesInNameOrder) {
    API::ChildObject<CapturedFrame> frame(new CapturedFrame(root, 42, {0x00, 0xab, 0x1f}));
    frame->Initialize();
    // Attributes appear alphabetically, one per line indented by two spaces, between the type name
    // and a closing brace.
    EXPECT_EQ("CapturedFrame: {\n  Bytes: 00ab1f\n  Length: 3\n  Timestamp: 42\n}\n", frame->DescriptionGet());
}

TEST_F(CapturedFrameTest, KeepsItsOwnCopyOfTheBytes) {
    std::vector<uint8_t> bytes = {0x01, 0x02, 0x03};
    API::ChildObject<CapturedFrame> frame(new CapturedFrame(root, 7, bytes));
    // Changing, growing and then freeing the caller's vector must leave the frame's bytes as they
    // were at construction.
    bytes[0] = 0xff;
    bytes.push_back(0x04);
    EXPECT_EQ("010203", frame->BytesGet());
    bytes.clear();
    bytes.shrink_to_fit();
    EXPECT_EQ(3u, frame->LengthGet());
    EXPECT_EQ((std::vector<uint8_t>{0x01, 0x02, 0x03}), frame->BufferGet());
    // The getter hands out the frame's own list, not a copy.
    EXPECT_EQ(&frame->BufferGet(), &frame->BufferGet());
}

TEST_F(CapturedFrameTest, LivesInTheObjectTreeUntilReleased) {
    API::ChildObject<CapturedFrame> first(new CapturedFrame(root, 1, {0x01}));
    API::ChildObject<CapturedFrame> second(new CapturedFrame(root, 2, {0x02}));
    EXPECT_EQ(&root, first->ParentGet());
    EXPECT_EQ("CapturedFrame", first->GetMetaDataName());
    EXPECT_EQ((std::vector<API::MetaData*>{first.Get(), second.Get()}), root.GetMetaDataChildren());
    EXPECT_EQ((std::vector<CapturedFrame*>{first.Get(), second.Get()}), root.GetChildrenByType<CapturedFrame>());

    // The proxy watches the first frame; resetting its owning ChildObject destroys it, which must
    // null the proxy and drop it from root's children, leaving the second in place.
    proxy::Proxy<CapturedFrame> handle(first.Get());
    first.reset();
    EXPECT_EQ(nullptr, handle.get());
    EXPECT_EQ((std::vector<API::MetaData*>{second.Get()}), root.GetMetaDataChildren());
}

}  // namespace
