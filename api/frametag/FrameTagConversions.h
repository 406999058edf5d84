// The frame-tag enumerations and their texts. A text converts back to its
// value whatever its letter case; nothing else is accepted (no trimming, no
// prefixes, no enumerator names). Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace API {

// The kind of a frame tag: a time stamp (latency) or a sequence number
// (out-of-sequence detection).
enum class FrameTagType : std::int32_t { TimeStamp = 0, SequenceNumber = 1 };

// Formats of a time-stamp tag.
enum class TimeStampFormat : std::int32_t { Microseconds = 0, Microseconds_CRC = 1, TenNanoseconds = 2 };

// Formats of a sequence-number tag.
enum class SequenceNumberFormat : std::int32_t { SequenceNumber_0 = 0, SequenceNumber_0_CRC = 1 };

// "TimeStamp", "SequenceNumber"; InvalidEnumException<FrameTagType> for any
// other value.
std::string ConvertFrameTagTypeToString(FrameTagType type);
// "TimeStamp-Microseconds", "TimeStamp-Microseconds_CRC",
// "TimeStamp-10Nanoseconds"; InvalidEnumException<TimeStampFormat> otherwise.
std::string ConvertTimeStampFormatToString(TimeStampFormat format);
// "SequenceNumber-0", "SequenceNumber-0_CRC";
// InvalidEnumException<SequenceNumberFormat> otherwise.
std::string ConvertSequenceNumberFormatToString(SequenceNumberFormat format);

// The value whose text equals `text` ignoring ASCII case; otherwise
// PrivateExceptions::ParseEnumException "<Enumeration>: <text as given>".
FrameTagType ConvertFrameTagTypeFromString(const std::string& text);
TimeStampFormat ConvertTimeStampFormatFromString(const std::string& text);
SequenceNumberFormat ConvertSequenceNumberFormatFromString(const std::string& text);

}  // namespace API
