// The frame-tag enumerations and their texts, the format and metrics
// objects, and the reading of a tag-format reply.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/frametag/FrameTagConversions.h"
#include "api/frametag/FrameTagFormat.h"
#include "api/frametag/FrameTagMetrics.h"
#include "rpc/WireForms.h"
#include "tests/api/frametag/FrameTagTestSupport.h"

namespace {

using tagtest::Failure;
using API::FrameTagType;
using API::SequenceNumberFormat;
using API::TimeStampFormat;
using Orvanta::RPC::RecursiveAttribute;

// ---- Conversions -----------------------------------------------------------------------

struct TextRow {
    // The integer the enumerator is cast from.
    int value;
    // The text the to-string conversion must give, in its exact mixed case.
    const char* text;
};

// For each value, the to-string conversion must give the exact text. The from-string conversion
// must accept that text as written, all in lower case and all in upper case.
TEST(FrameTagConversionTest, EveryValueHasItsTextAndEveryTextAnyCaseGivesItsValueBack) {
    auto lower = [](std::string t) { return API::StringToLower(t); };
    // Upper case is built here one character at a time, going through unsigned char because
    // std::toupper is undefined for negative char values.
    auto upper = [](std::string t) {
        for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return t;
    };
    for (const TextRow& row : {TextRow{0, "TimeStamp"}, TextRow{1, "SequenceNumber"}}) {
        const auto value = static_cast<FrameTagType>(row.value);
        EXPECT_EQ(API::ConvertFrameTagTypeToString(value), row.text);
        for (const std::string& given : {std::string(row.text), lower(row.text), upper(row.text)}) {
            EXPECT_EQ(API::ConvertFrameTagTypeFromString(given), value) << given;
        }
    }
    // Codes 0 to 2 of the time-stamp format; code 3 appears as a value without text in the next
    // test.
    for (const TextRow& row : {TextRow{0, "TimeStamp-Microseconds"}, TextRow{1, "TimeStamp-Microseconds_CRC"},
                               TextRow{2, "TimeStamp-10Nanoseconds"}}) {
        const auto value = static_cast<TimeStampFormat>(row.value);
        EXPECT_EQ(API::ConvertTimeStampFormatToString(value), row.text);
        for (const std::string& given : {std::string(row.text), lower(row.text), upper(row.text)}) {
            EXPECT_EQ(API::ConvertTimeStampFormatFromString(given), value) << given;
        }
    }
    for (const TextRow& row : {TextRow{0, "SequenceNumber-0"}, TextRow{1, "SequenceNumber-0_CRC"}}) {
        const auto value = static_cast<SequenceNumberFormat>(row.value);
        EXPECT_EQ(API::ConvertSequenceNumberFormatToString(value), row.text);
        for (const std::string& given : {std::string(row.text), lower(row.text), upper(row.text)}) {
            EXPECT_EQ(API::ConvertSequenceNumberFormatFromString(given), value) << given;
        }
    }
}

// Values past the last text, and a negative one, throw InvalidEnumException templated on their
// enumeration. Its message holds the host, the exception name and "enumeration: number", separated
// by tabs.
TEST(FrameTagConversionTest, AValueWithoutTextRaisesItsEnumerationsInvalidEnumException) {
    struct Row {
        std::function<void()> call;
        const char* failure;
    };
    const Row rows[] = {
        {[] { API::ConvertFrameTagTypeToString(static_cast<FrameTagType>(2)); },
         "API::InvalidEnumException<API::FrameTagType>: localhost\tInvalidEnumException\tAPI::FrameTagType: 2"},
        {[] { API::ConvertFrameTagTypeToString(static_cast<FrameTagType>(-1)); },
         "API::InvalidEnumException<API::FrameTagType>: localhost\tInvalidEnumException\tAPI::FrameTagType: -1"},
        {[] { API::ConvertTimeStampFormatToString(static_cast<TimeStampFormat>(3)); },
         "API::InvalidEnumException<API::TimeStampFormat>: localhost\tInvalidEnumException\tAPI::TimeStampFormat: 3"},
        {[] { API::ConvertSequenceNumberFormatToString(static_cast<SequenceNumberFormat>(2)); },
         "API::InvalidEnumException<API::SequenceNumberFormat>: "
         "localhost\tInvalidEnumException\tAPI::SequenceNumberFormat: 2"},
    };
    // Failure turns each throw into the demangled type name, ": " and what().
    for (const Row& row : rows) EXPECT_EQ(Failure(row.call), row.failure);
}

// Parsing ignores case but is otherwise exact. A trailing space, a prefix, an empty string, a text
// of another enumeration, or an underscore in place of the hyphen each throw ParseEnumException.
// The message names the enumeration and repeats the given text unchanged.
TEST(FrameTagConversionTest, OnlyWholeTextsOfTheSameEnumerationParse) {
    struct Row {
        int enumeration;  // 0 tag type, 1 time-stamp format, 2 sequence-number format
        const char* text;
        const char* failure;
    };
    const Row rows[] = {
        {0, "Timestamp ", "API::PrivateExceptions::ParseEnumException: Failed to parse enum string: FrameTagType: Timestamp "},
        {0, "Time", "API::PrivateExceptions::ParseEnumException: Failed to parse enum string: FrameTagType: Time"},
        {0, "", "API::PrivateExceptions::ParseEnumException: Failed to parse enum string: FrameTagType: "},
        {1, "Microseconds",
         "API::PrivateExceptions::ParseEnumException: Failed to parse enum string: TimeStampFormat: Microseconds"},
        {1, "TenNanoseconds",
         "API::PrivateExceptions::ParseEnumException: Failed to parse enum string: TimeStampFormat: TenNanoseconds"},
        {1, "SequenceNumber-0",
         "API::PrivateExceptions::ParseEnumException: Failed to parse enum string: TimeStampFormat: SequenceNumber-0"},
        {2, "SEQUENCENUMBER-0_crc ",
         "API::PrivateExceptions::ParseEnumException: Failed to parse enum string: SequenceNumberFormat: "
         "SEQUENCENUMBER-0_crc "},
        {2, "SequenceNumber_0",
         "API::PrivateExceptions::ParseEnumException: Failed to parse enum string: SequenceNumberFormat: "
         "SequenceNumber_0"},
    };
    for (const Row& row : rows) {
        // The text is copied into each lambda so the call does not refer back into the row.
        const std::string text = row.text;
        std::function<void()> call;
        // Exactly one of the three assignments matches a row's enumeration index, 0, 1 or 2.
        if (row.enumeration == 0) call = [text] { API::ConvertFrameTagTypeFromString(text); };
        if (row.enumeration == 1) call = [text] { API::ConvertTimeStampFormatFromString(text); };
        if (row.enumeration == 2) call = [text] { API::ConvertSequenceNumberFormatFromString(text); };
        EXPECT_EQ(Failure(call), row.failure) << row.text;
    }
}

// ---- Format and metrics objects -----------------------------------------------------------

class Holder : public API::AbstractObject {
public:
    // A parentless owner for the formats built below; Initialize and Finalize only forward to the
    // base class.
    Holder() : AbstractObject(nullptr, "Holder") {}
    bool Initialize() override { return AbstractObject::Initialize(); }
    bool Finalize() override { return AbstractObject::Finalize(); }
};

// Builds the record from plain integers, so types and codes outside the enumerations can be tried,
// and makes the format a child of holder.
API::ChildObject<API::FrameTagFormat> MakeFormat(Holder& holder, int type, int code) {
    packet::TagFormat record;
    record.type = static_cast<packet::TagType>(type);
    record.format = code;
    return API::ChildObject<API::FrameTagFormat>::Create(new API::FrameTagFormat(&holder, record));
}

// Type 0 answers the time-stamp getter and refuses the sequence getter with a bad cast; type 1 is
// the reverse. A code without text fails both its getter and the text, and a code of -1 reads as
// 4294967295, so it is held unsigned. An unknown type fails TypeGet with an enum error and every
// other getter with a bad cast.
TEST(FrameTagFormatTest, EachGetterAnswersOrRefusesByTypeAndCode) {
    const std::string kBadCast = "API::PrivateExceptions::BadCastException: BadCastException: ";
    const std::string kTypeEnum = "API::InvalidEnumException<packet::TagType>: localhost\tInvalidEnumException\t"
                                  "packet::TagType: ";
    const std::string kTsEnum = "API::InvalidEnumException<packet::TagFormat::TimeStampFormat>: "
                                "localhost\tInvalidEnumException\tpacket::TagFormat::TimeStampFormat: ";
    const std::string kSnEnum = "API::InvalidEnumException<packet::TagFormat::SequenceNumberFormat>: "
                                "localhost\tInvalidEnumException\tpacket::TagFormat::SequenceNumberFormat: ";
    struct Row {
        int type;
        int code;
        std::string typeGet, timeStampGet, sequenceGet, text;  // a value, or the failure
    };
    const Row rows[] = {
        {0, 0, "0", "0", kBadCast + "KestrixPacketTagFormat::SequenceNumberFormat", "TimeStamp-Microseconds"},
        {0, 2, "0", "2", kBadCast + "KestrixPacketTagFormat::SequenceNumberFormat", "TimeStamp-10Nanoseconds"},
        {0, 3, "0", kTsEnum + "3", kBadCast + "KestrixPacketTagFormat::SequenceNumberFormat", kTsEnum + "3"},
        {0, -1, "0", kTsEnum + "4294967295", kBadCast + "KestrixPacketTagFormat::SequenceNumberFormat",
         kTsEnum + "4294967295"},
        {1, 1, "1", kBadCast + "KestrixPacketTagFormat::TimeStampFormat", "1", "SequenceNumber-0_CRC"},
        {1, 2, "1", kBadCast + "KestrixPacketTagFormat::TimeStampFormat", kSnEnum + "2", kSnEnum + "2"},
        {5, 0, kTypeEnum + "5", kBadCast + "KestrixPacketTagFormat::TimeStampFormat",
         kBadCast + "KestrixPacketTagFormat::SequenceNumberFormat", kBadCast + "KestrixPacketTagFormat::PacketTagFormat"},
        {-1, 0, kTypeEnum + "4294967295", kBadCast + "KestrixPacketTagFormat::TimeStampFormat",
         kBadCast + "KestrixPacketTagFormat::SequenceNumberFormat", kBadCast + "KestrixPacketTagFormat::PacketTagFormat"},
    };
    Holder holder;
    for (const Row& row : rows) {
        auto format = MakeFormat(holder, row.type, row.code);
        // Returns the getter's value, or the failure text when it throws; an empty failure means
        // the getter returned normally.
        auto answer = [](const std::function<std::string()>& get) {
            std::string value;
            const std::string failure = Failure([&] { value = get(); });
            return failure.empty() ? value : failure;
        };
        const API::FrameTagFormat& f = *format.Get();
        // Labels each expectation "type/code" so a failing row can be found.
        const std::string at = std::to_string(row.type) + "/" + std::to_string(row.code);
        EXPECT_EQ(answer([&] { return std::to_string(static_cast<int>(f.TypeGet())); }), row.typeGet) << at;
        EXPECT_EQ(answer([&] { return std::to_string(static_cast<int>(f.TimeStampFormatGet())); }), row.timeStampGet)
            << at;
        EXPECT_EQ(answer([&] { return std::to_string(static_cast<int>(f.SequenceNumberFormatGet())); }),
                  row.sequenceGet)
            << at;
        EXPECT_EQ(answer([&] { return f.FormatStringGet(); }), row.text) << at;
    }
}

// The format description lists Format before Type.
TEST(FrameTagFormatTest, DescriptionsShowTypeAndFormatOrMetrics) {
    Holder holder;
    auto format = MakeFormat(holder, 1, 0);
    EXPECT_EQ(format->DescriptionGet(),
              "FrameTagFormat: {\n  Format: SequenceNumber-0\n  Type: SequenceNumber\n}\n");
    packet::TagMetrics record;
    record.length = 8;
    // An alignment of -1 comes back as 4294967295, so length and alignment are held as unsigned
    // 32-bit values. With no owner, FrameTagGet gives null.
    record.alignment = -1;
    auto metrics = API::ChildObject<API::FrameTagMetrics>::Create(new API::FrameTagMetrics(nullptr, record));
    EXPECT_EQ(metrics->LengthGet(), 8u);
    EXPECT_EQ(metrics->AlignmentGet(), 4294967295u);
    EXPECT_EQ(metrics->FrameTagGet(), nullptr);
    EXPECT_EQ(metrics->DescriptionGet(), "FrameTagMetrics: {\n  Alignment: 4294967295\n  Length: 8\n}\n");
}

// ---- Reading a format reply -----------------------------------------------------------------

RecursiveAttribute Ints(std::vector<int> values) {
    // Wraps each integer in its own one-element list, giving the shape of a tag-format reply:
    // [[type], [code], ...].
    std::vector<RecursiveAttribute> items;
    for (int v : values) items.emplace_back(std::vector<int>{v});
    return RecursiveAttribute(items);
}

// The type is read from element 0 and the code from element 1, and extra elements are ignored.
// Types other than 0 and 1 throw TechnicalError with the raw number. A one-element reply fails the
// range-checked vector access at index 1, and a flat integer list in place of a list of lists
// raises std::bad_cast.
TEST(TagFormatReplyTest, KnownTypesAreReadAndAnyOtherTypeIsNamedInTheError) {
    struct Row {
        RecursiveAttribute reply;
        std::string result;  // "type/code", or the failure
    };
    const Row rows[] = {
        {Ints({1, 1}), "1/1"},
        {Ints({0, 2, 99}), "0/2"},
        {Ints({5, 0}), "API::TechnicalError: Technical error: Frame tag format of unknown tag type 5"},
        {Ints({-1, 0}), "API::TechnicalError: Technical error: Frame tag format of unknown tag type -1"},
        {Ints({0}), "std::out_of_range: vector::_M_range_check: __n (which is 1) >= this->size() (which is 1)"},
        {RecursiveAttribute(std::vector<int>{0, 1}), "std::bad_cast: std::bad_cast"},
    };
    for (const Row& row : rows) {
        std::string result;
        // result is written only when the read succeeds, so each row is compared against either
        // "type/code" or the failure text.
        const std::string failure = Failure([&] {
            const packet::TagFormat f = API::TagFormatFromReply(row.reply);
            result = std::to_string(f.type) + "/" + std::to_string(f.format);
        });
        EXPECT_EQ(failure.empty() ? result : failure, row.result);
    }
}

}  // namespace
