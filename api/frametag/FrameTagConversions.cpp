/*
 * Converts the frame-tag enumerations to and from text through small tables that pair each value
 * with a text constant. Lookup in either direction is a linear scan. Parsing compares lower-cased
 * copies of both texts.
 */
#include "api/frametag/FrameTagConversions.h"

#include "api/core/EnumText.h"
#include "api/core/Exception.h"

namespace API {

namespace {

const std::string tagType_TimeStamp = "TimeStamp";
const std::string tagType_SequenceNumber = "SequenceNumber";
const std::string timeStampFormat_Us = "TimeStamp-Microseconds";
const std::string timeStampFormat_UsCrc = "TimeStamp-Microseconds_CRC";
const std::string timeStampFormat_10Ns = "TimeStamp-10Nanoseconds";
const std::string sequenceNumberFormat_0 = "SequenceNumber-0";
const std::string sequenceNumberFormat_0Crc = "SequenceNumber-0_CRC";

// One table row; the text is held by pointer to one of the constants above.
template <class E>
struct TagText {
    E value;
    const std::string* text;
};

const TagText<FrameTagType> kTagTypeTexts[] = {
    {FrameTagType::TimeStamp, &tagType_TimeStamp},
    {FrameTagType::SequenceNumber, &tagType_SequenceNumber},
};
const TagText<TimeStampFormat> kTimeStampFormatTexts[] = {
    {TimeStampFormat::Microseconds, &timeStampFormat_Us},
    {TimeStampFormat::Microseconds_CRC, &timeStampFormat_UsCrc},
    {TimeStampFormat::TenNanoseconds, &timeStampFormat_10Ns},
};
const TagText<SequenceNumberFormat> kSequenceNumberFormatTexts[] = {
    {SequenceNumberFormat::SequenceNumber_0, &sequenceNumberFormat_0},
    {SequenceNumberFormat::SequenceNumber_0_CRC, &sequenceNumberFormat_0Crc},
};

template <class E, std::size_t N>
std::string TagTextOf(const TagText<E> (&table)[N], E value) {
    // A value missing from the table reaches the throw, for example a FrameTagType cast from 2.
    for (const TagText<E>& row : table) {
        if (row.value == value) return *row.text;
    }
    throw InvalidEnumException<E>(value);
}

template <class E, std::size_t N>
E TagValueOf(const TagText<E> (&table)[N], const std::string& text, const char* prefix) {
    // Both sides are lowered, so "timestamp-10NANOSECONDS" matches TenNanoseconds. Surrounding
    // spaces are not stripped and make the match fail.
    const std::string wanted = StringToLower(text);
    for (const TagText<E>& row : table) {
        if (StringToLower(*row.text) == wanted) return row.value;
    }
    // The message is the prefix plus the text as given, not lowered, for example "FrameTagType:
    // Foo".
    throw PrivateExceptions::ParseEnumException(prefix + text);
}

}  // namespace

// Each public converter only binds its table and, for parsing, the enumeration's name prefix.
std::string ConvertFrameTagTypeToString(FrameTagType type) { return TagTextOf(kTagTypeTexts, type); }
std::string ConvertTimeStampFormatToString(TimeStampFormat format) {
    return TagTextOf(kTimeStampFormatTexts, format);
}
std::string ConvertSequenceNumberFormatToString(SequenceNumberFormat format) {
    return TagTextOf(kSequenceNumberFormatTexts, format);
}

FrameTagType ConvertFrameTagTypeFromString(const std::string& text) {
    return TagValueOf(kTagTypeTexts, text, "FrameTagType: ");
}
TimeStampFormat ConvertTimeStampFormatFromString(const std::string& text) {
    return TagValueOf(kTimeStampFormatTexts, text, "TimeStampFormat: ");
}
SequenceNumberFormat ConvertSequenceNumberFormatFromString(const std::string& text) {
    return TagValueOf(kSequenceNumberFormatTexts, text, "SequenceNumberFormat: ");
}

}  // namespace API
