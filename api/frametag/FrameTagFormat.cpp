/*
 * Decodes and checks server tag-format records and exposes one as a read-only object.
 * TagFormatFromReply and FrameTag::FormatGet both run CheckTagFormatType, so records passing
 * through them have type 0 or 1. The format code is checked only when it is read.
 */
#include "api/frametag/FrameTagFormat.h"

#include <cstdint>
#include <tuple>

#include "rpc/WireForms.h"

namespace API {

namespace {
// The unsigned cast folds negatives into the rejected range: -1 becomes 4294967295, which is above
// 1.
bool KnownTagType(std::int32_t type) { return static_cast<std::uint32_t>(type) <= 1; }
}  // namespace

void CheckTagFormatType(const packet::TagFormat& format) {
    if (!KnownTagType(format.type)) {
        throw TechnicalError("Frame tag format of unknown tag type " +
                             std::to_string(static_cast<std::int32_t>(format.type)));
    }
}

packet::TagFormat TagFormatFromReply(const Orvanta::RPC::RecursiveAttribute& reply) {
    // Unpacks two ints in order, the tag type and then the format code; the check runs before the
    // record is returned.
    std::tuple<int, int> fields;
    Orvanta::RPC::Unpack(reply, fields);
    packet::TagFormat format;
    format.type = static_cast<packet::TagType>(std::get<0>(fields));
    format.format = std::get<1>(fields);
    CheckTagFormatType(format);
    return format;
}

FrameTagFormat::FrameTagFormat(AbstractObject* parent, const packet::TagFormat& format)
    : AbstractObject(parent, "FrameTagFormat"), format_(format) {}

FrameTagFormat::~FrameTagFormat() = default;

bool FrameTagFormat::Initialize() {
    RegisterAttributes();
    return AbstractObject::Initialize();
}

bool FrameTagFormat::Finalize() { return AbstractObject::Finalize(); }

FrameTagType FrameTagFormat::TypeGet() const {
    switch (format_.type) {
        case packet::TimeStamp: return FrameTagType::TimeStamp;
        case packet::SequenceNumber: return FrameTagType::SequenceNumber;
    }
    // The switch has no default, so any type other than the two cases reaches this throw.
    throw InvalidEnumException<packet::TagType>(format_.type);
}

TimeStampFormat FrameTagFormat::TimeStampFormatGet() const {
    if (format_.type != packet::TimeStamp) {
        throw PrivateExceptions::BadCastException("KestrixPacketTagFormat::TimeStampFormat");
    }
    // The unsigned compare rejects negative codes as well as codes above 2, such as 3.
    if (static_cast<std::uint32_t>(format_.format) > 2) {
        throw InvalidEnumException<packet::TagFormat::TimeStampFormat>(
            static_cast<packet::TagFormat::TimeStampFormat>(format_.format));
    }
    return static_cast<TimeStampFormat>(format_.format);
}

SequenceNumberFormat FrameTagFormat::SequenceNumberFormatGet() const {
    if (format_.type == packet::SequenceNumber) {
        // Same bound logic, with 1 as the highest sequence-number code.
        if (static_cast<std::uint32_t>(format_.format) > 1) {
            throw InvalidEnumException<packet::TagFormat::SequenceNumberFormat>(
                static_cast<packet::TagFormat::SequenceNumberFormat>(format_.format));
        }
        return static_cast<SequenceNumberFormat>(format_.format);
    }
    throw PrivateExceptions::BadCastException("KestrixPacketTagFormat::SequenceNumberFormat");
}

std::string FrameTagFormat::FormatStringGet() const {
    switch (format_.type) {
        case packet::TimeStamp: return ConvertTimeStampFormatToString(TimeStampFormatGet());
        case packet::SequenceNumber: return ConvertSequenceNumberFormatToString(SequenceNumberFormatGet());
    }
    // Reached for any type outside the two cases. A valid type with a bad code raises from its
    // per-type getter instead.
    throw PrivateExceptions::BadCastException("KestrixPacketTagFormat::PacketTagFormat");
}

void FrameTagFormat::RegisterAttributes() {
    RegisterAttribute("Type", [this] { return ConvertFrameTagTypeToString(TypeGet()); });
    // "Format" is bound to the member function, so describing the object can raise for an unknown
    // type or code.
    RegisterAttribute("Format", &FrameTagFormat::FormatStringGet);
}

}  // namespace API
