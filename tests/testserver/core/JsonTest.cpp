#include "core/Json.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using kestrix::testserver::Json;
using kestrix::testserver::JsonToTree;
using kestrix::testserver::TreeToJson;
namespace RPC = Orvanta::RPC;

namespace {

TEST(Json, ParsesAndDumps) {
    // The last string mixes a control escape, a two-byte character and a surrogate pair, which the
    // checks below expect as their UTF-8 bytes.
    const Json j = Json::parse(R"( {"a": [1, -2, 3.5, true, null, "x\n\u00e9\ud83d\ude00"], "b": {}} )");
    EXPECT_EQ(j["a"].asArray().size(), 6u);
    EXPECT_EQ(j["a"].asArray()[1].asInt(), -2);
    EXPECT_DOUBLE_EQ(j["a"].asArray()[2].asDouble(), 3.5);
    EXPECT_EQ(j["a"].asArray()[5].asString(), "x\n\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_TRUE(j["missing"].isNull());
    // Dumping, parsing and dumping again gives the same text, so the writer's output holds steady
    // through a round trip.
    EXPECT_EQ(Json::parse(j.dump()).dump(), j.dump());
    // The largest long long is written exactly, with no trip through double.
    EXPECT_EQ(Json(9223372036854775807LL).dump(), "9223372036854775807");
}

TEST(Json, RejectsMalformedText) {
    // Each fails at a different step: no value, an unclosed object, a value missing after a comma,
    // a missing colon, an unknown word, an unknown escape, trailing text and an unterminated
    // string.
    for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "tru", "\"\\x\"", "1 2", "\"abc"}) {
        EXPECT_THROW(Json::parse(bad), std::runtime_error) << bad;
    }
}

TEST(Json, InvalidUtf8BytesAreEscapedOneByOne) {
    // 0xFF is invalid and escaped, C3 A9 is valid and kept, and the final C3 is cut off by the
    // end, so it is escaped too.
    EXPECT_EQ(Json(std::string("a\xff\xc3\xa9\xc3", 5)).dump(), "\"a\\udcff\xc3\xa9\\udcc3\"");
    EXPECT_EQ(Json(std::string("\0", 1)).dump(), "\"\\u0000\"");
}

// A lone \udc80 to \udcff is the byte the writer escaped; any other escape
// is its character, as every JSON writer means it.
TEST(Json, EscapesReadAsTheWriterMeansThem) {
    const std::pair<const char*, std::string> cases[] = {
        {R"("\udcff")", "\xff"},
        {R"("a\udc80\udcc3\udca9z")", "a\x80\xc3\xa9z"},
        {R"("\u00e9")", "\xc3\xa9"},
        {R"("\u00ff\u0080")", "\xc3\xbf\xc2\x80"},
        {R"("\u001f\u007f")", "\x1f\x7f"},
        {R"("\ud83d\udc80")", "\xf0\x9f\x92\x80"},  // a pair, not two bytes
        {R"("\u20ac")", "\xe2\x82\xac"},
    };
    for (const auto& c : cases) EXPECT_EQ(Json::parse(c.first).asString(), c.second) << c.first;
}

// What the writer writes reads back byte for byte: every byte alone, and
// broken, overlong and surrogate sequences beside whole ones.
TEST(Json, EveryByteStringReadsBackAsWritten) {
    std::vector<std::string> texts;
    std::string all;
    // Each of the 256 bytes alone, then all of them in one string, where valid and invalid
    // sequences sit next to each other.
    for (int b = 0; b < 256; ++b) {
        texts.emplace_back(1, static_cast<char>(b));
        all += static_cast<char>(b);
    }
    texts.push_back(all);
    texts.push_back(std::string("a\xff\0b", 4));
    texts.push_back("\xc3\xa9\xc3\xe2\x82z\xc0\x80\xed\xa0\x80\xf4\x90\x80\x80\xf0\x9f\x92\x80\xff\xfe");
    for (const std::string& text : texts) {
        const std::string written = Json(text).dump();
        EXPECT_EQ(Json::parse(written).asString(), text) << written;
    }
}

TEST(Json, TreesRoundTrip) {
    const RPC::RecursiveAttribute tree(std::vector<RPC::RecursiveAttribute>{
        RPC::Pack(std::vector<int>{1, -2}), RPC::Pack(std::vector<long long>{1LL << 40}),
        RPC::Pack(std::vector<double>{0.5}), RPC::Pack(std::vector<std::string>{"Port.Start", ""}),
        RPC::RecursiveAttribute(std::vector<RPC::RecursiveAttribute>{})});
    const Json j = TreeToJson(tree);
    EXPECT_EQ(j.dump(),
              R"({"LIST": [{"INT32": [1, -2]}, {"INT64": [1099511627776]}, {"DOUBLE": [0.5]}, )"
              R"({"STRING": ["Port.Start", ""]}, {"LIST": []}]})");
    // The tree read back from the dumped text equals the original, including the empty STRING
    // element and the empty LIST.
    EXPECT_EQ(JsonToTree(Json::parse(j.dump())), tree);
    EXPECT_THROW(JsonToTree(Json::parse(R"({"INT32": [4294967296]})")), std::runtime_error);
    EXPECT_THROW(JsonToTree(Json::parse(R"({"FLOAT": []})")), std::runtime_error);
}

}  // namespace
