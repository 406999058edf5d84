// Frame-tag wire records.
//
//   packet::TagFormat   LIST[INT32 type, INT32 format]
//   packet::TagMetrics  LIST[INT32 length, INT32 alignment]
//
// Both decode strictly: an empty value raises std::runtime_error, a node of
// another kind std::bad_cast, a LIST with fewer than two children
// std::out_of_range; further children are ignored.
#pragma once

#include <cstdint>

#include "rpc/WireForms.h"

namespace packet {

// Which tag a format belongs to; 32-bit on the wire.
enum TagType : std::int32_t {
    TimeStamp = 0,
    SequenceNumber = 1,
};

// Tag type and its 32-bit format code. Default: type 0, format 0 (what every
// caller presets before decoding a reply).
struct TagFormat {
    // Format codes when type is TimeStamp.
    enum TimeStampFormat : std::int32_t { Microseconds = 0, Microseconds_CRC = 1, TenNanoseconds = 2 };
    // Format codes when type is SequenceNumber.
    enum SequenceNumberFormat : std::int32_t { SequenceNumber_0 = 0, SequenceNumber_0_CRC = 1 };

    TagType type = TimeStamp;
    std::int32_t format = 0;
};

// Equal when both types are equal and 0 or 1 and the formats are equal; a
// record whose type is neither 0 nor 1 equals no record, not even itself.
bool operator==(const TagFormat& a, const TagFormat& b);
inline bool operator!=(const TagFormat& a, const TagFormat& b) { return !(a == b); }

// Length of the tag in bytes, then its alignment; both travel as INT32.
struct TagMetrics {
    std::int32_t length = 0;
    std::int32_t alignment = 0;
};

inline bool operator==(const TagMetrics& a, const TagMetrics& b) {
    return a.length == b.length && a.alignment == b.alignment;
}
inline bool operator!=(const TagMetrics& a, const TagMetrics& b) { return !(a == b); }

// std::logic_error "Invalid tag format" when the type is neither 0 nor 1.
Orvanta::RPC::RecursiveAttribute Pack(const TagFormat& format);
// Stores type and format only when the received type is 0 or 1; otherwise
// leaves `format` unchanged.
void Unpack(const Orvanta::RPC::RecursiveAttribute& a, TagFormat& format);

Orvanta::RPC::RecursiveAttribute Pack(const TagMetrics& metrics);
void Unpack(const Orvanta::RPC::RecursiveAttribute& a, TagMetrics& metrics);

}  // namespace packet

ORVANTA_RPC_CODEC_FROM_FUNCTIONS(::packet::TagFormat, ::packet)
ORVANTA_RPC_CODEC_FROM_FUNCTIONS(::packet::TagMetrics, ::packet)
