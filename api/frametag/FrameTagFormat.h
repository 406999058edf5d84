// A tag's format as the server reported it when the object was built: the
// tag type and its format code. Read-only; a child of its tag, which drops
// it (FrameTag). One thread at a time.
#pragma once

#include <type_traits>

#include "api/core/AbstractObject.h"
#include "api/core/Exception.h"
#include "api/core/Proxy.h"
#include "api/frametag/FrameTagConversions.h"
#include "communication/PacketTypes.h"
#include "rpc/RecursiveAttribute.h"

namespace API {

// The wire codes are read back as unsigned in error texts.
template <>
struct InvalidEnumPrintsUnsigned<packet::TagType> : std::true_type {};
template <>
struct InvalidEnumPrintsUnsigned<packet::TagFormat::TimeStampFormat> : std::true_type {};
template <>
struct InvalidEnumPrintsUnsigned<packet::TagFormat::SequenceNumberFormat> : std::true_type {};

// Reads a tag-format reply (LIST[INT32 type, INT32 format]). A tag type
// other than 0 or 1 raises TechnicalError "Frame tag format of unknown tag
// type <n>"; a short LIST std::out_of_range, another node kind
// std::bad_cast.
packet::TagFormat TagFormatFromReply(const Orvanta::RPC::RecursiveAttribute& reply);
// The TechnicalError above, for a record already decoded.
void CheckTagFormatType(const packet::TagFormat& format);

class FrameTagFormat : public AbstractObject, public proxy::Proxiable<FrameTagFormat> {
public:
    FrameTagFormat(AbstractObject* parent, const packet::TagFormat& format);
    ~FrameTagFormat() override;

    bool Initialize() override;
    bool Finalize() override;

    // TimeStamp for type 0, SequenceNumber for 1; otherwise
    // InvalidEnumException<packet::TagType>.
    FrameTagType TypeGet() const;
    // Type 0 only (else PrivateExceptions::BadCastException
    // "KestrixPacketTagFormat::TimeStampFormat"); a code above 2 raises
    // InvalidEnumException<packet::TagFormat::TimeStampFormat>.
    TimeStampFormat TimeStampFormatGet() const;
    // Type 1 only (else BadCastException
    // "KestrixPacketTagFormat::SequenceNumberFormat"); a code above 1 raises
    // InvalidEnumException<packet::TagFormat::SequenceNumberFormat>.
    SequenceNumberFormat SequenceNumberFormatGet() const;
    // The format's text ("TimeStamp-10Nanoseconds", "SequenceNumber-0_CRC");
    // a type other than 0 or 1 raises BadCastException
    // "KestrixPacketTagFormat::PacketTagFormat".
    std::string FormatStringGet() const;
    packet::TagFormat GetPacketTagFormat() const { return format_; }
    // Registers "Type" and "Format".
    void RegisterAttributes();

private:
    const packet::TagFormat format_;
};

}  // namespace API
