/*
 * Forwards every position, format and metrics read and change of a receive-side tag to the
 * receiver's virtual tag operations, holding only a pointer to that receiver. After a format
 * change both cached child objects are destroyed, and after a metrics change only the metrics
 * object. Every operation dereferences receiver_, and Finalize clears it, so no operation may
 * follow Finalize.
 */
#include "api/frametag/FrameTagRx.h"

#include "api/core/Exception.h"
#include "api/frametag/FrameTagFormat.h"
#include "api/frametag/FrameTagMetrics.h"
#include "api/frametag/TaggedRx.h"

namespace API {

FrameTagRx::FrameTagRx(TaggedRx& receiver, FrameTagType type)
    : FrameTag(receiver, "FrameTagRx", type), receiver_(&receiver) {}

FrameTagRx::~FrameTagRx() = default;

bool FrameTagRx::Finalize() {
    receiver_ = nullptr;
    return FrameTag::Finalize();
}

FrameTag::frame_position_type FrameTagRx::PositionGet() const { return receiver_->GetTagPosition(); }
void FrameTagRx::PositionSet(frame_position_type position) { receiver_->SetTagPosition(position); }
packet::TagFormat FrameTagRx::GetFormat() const { return receiver_->GetTagFormat(); }
packet::TagMetrics FrameTagRx::GetMetrics() const { return receiver_->GetTagMetrics(); }

// The receiver's command runs first, so if it throws, neither cached object is destroyed.
void FrameTagRx::SetFormat(const packet::TagFormat& format) {
    receiver_->SetTagFormat(format);
    MetricsDestroy();
    FormatDestroy();
}

void FrameTagRx::FormatSet(const FrameTagFormat& format) {
    const FrameTagFormat* current = FormatGet();
    // The checks run in order: the same object, then an equal record, then the tag type. Only the
    // type mismatch throws, and nothing is sent in any of the three cases.
    if (current == &format) return;
    if (current->GetPacketTagFormat() == format.GetPacketTagFormat()) return;
    if (current->TypeGet() != format.TypeGet()) {
        throw PrivateExceptions::InvalidArgumentException("FrameTagFormat is for different Frame Tag Type");
    }
    SetFormat(format.GetPacketTagFormat());
}

packet::TagFormat FrameTagRx::GetFormatFromString(const std::string& text) {
    // The type comes from the current format object, not from the tag's own stored type.
    const FrameTagType type = FormatGet()->TypeGet();
    packet::TagFormat record;
    switch (type) {
        case FrameTagType::TimeStamp: {
            const TimeStampFormat value = ConvertTimeStampFormatFromString(text);
            // A value past the last accepted enumerator is refused here (2 for time stamps, 1 for
            // sequence numbers). The record's format field holds the enumerator's integer value.
            if (static_cast<std::uint32_t>(value) > 2) throw InvalidEnumException<TimeStampFormat>(value);
            record.type = packet::TimeStamp;
            record.format = static_cast<std::int32_t>(value);
            return record;
        }
        case FrameTagType::SequenceNumber: {
            const SequenceNumberFormat value = ConvertSequenceNumberFormatFromString(text);
            if (static_cast<std::uint32_t>(value) > 1) throw InvalidEnumException<SequenceNumberFormat>(value);
            record.type = packet::SequenceNumber;
            record.format = static_cast<std::int32_t>(value);
            return record;
        }
    }
    // Reached only for a type that neither case matches, since both cases return.
    throw InvalidEnumException<FrameTagType>(type);
}

void FrameTagRx::FormatSetFromString(const std::string& text) { SetFormat(GetFormatFromString(text)); }

void FrameTagRx::FormatDefaultSet() {
    receiver_->SetDefaultTagFormat();
    MetricsDestroy();
    FormatDestroy();
}

void FrameTagRx::MetricsSet(const FrameTagMetrics& metrics) {
    receiver_->SetTagMetrics(metrics.GetPacketTagMetrics());
    // Only the metrics object is dropped and the cached format object stays.
    MetricsDestroy();
}

void FrameTagRx::MetricsDefaultSet() {
    receiver_->SetDefaultTagMetrics();
    MetricsDestroy();
}

void FrameTagRx::PositionDefaultSet() { receiver_->SetDefaultTagPosition(); }

TaggedRx* FrameTagRx::GetKestrixTaggedRx() const {
    // Looks the receiver up through ParentGet rather than receiver_. The const_cast only removes
    // constness so that dynamic_cast can yield a non-const receiver.
    if (TaggedRx* receiver = dynamic_cast<TaggedRx*>(const_cast<AbstractObject*>(ParentGet()))) return receiver;
    throw PrivateExceptions::BadCastException("KestrixTaggedRx");
}

}  // namespace API
