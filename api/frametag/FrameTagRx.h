// The receive-side tag of a tagged receiver: where and how the receiver
// looks for the tag in received frames.
//
// Keeps no setting of its own: every read and change is one blocking
// command of the owning receiver (TaggedRx). Changes of the format drop the
// cached format and metrics objects, changes of the metrics the metrics
// object, each only after the receiver's command succeeded; position
// changes drop nothing. Made by the receiver, which owns and outlives it.
// One thread at a time; no locks.
#pragma once

#include <string>

#include "api/core/Proxy.h"
#include "api/frametag/FrameTag.h"

namespace API {

class FrameTagFormat;
class FrameTagMetrics;
class TaggedRx;

class FrameTagRx : public FrameTag, public proxy::Proxiable<FrameTagRx> {
public:
    FrameTagRx(TaggedRx& receiver, FrameTagType type);
    ~FrameTagRx() override;

    bool Finalize() override;

    frame_position_type PositionGet() const override;
    // Drops nothing.
    void PositionSet(frame_position_type position) override;
    packet::TagFormat GetFormat() const override;
    packet::TagMetrics GetMetrics() const override;

    // Sends the format, then drops metrics and format.
    void SetFormat(const packet::TagFormat& format);
    // Changes the format only when it differs from the current one (asked
    // of the receiver when not cached): the current object itself or an
    // equal record send nothing; a format of another tag type raises
    // PrivateExceptions::InvalidArgumentException "FrameTagFormat is for
    // different Frame Tag Type" and sends nothing.
    void FormatSet(const FrameTagFormat& format);
    // The record that a format text names for the current tag type (the
    // type of the current format, which may be asked of the receiver).
    // Parse failures are those of the FromString conversions.
    packet::TagFormat GetFormatFromString(const std::string& text);
    // SetFormat with GetFormatFromString(text); always sends.
    void FormatSetFromString(const std::string& text);
    // The server's default format; drops metrics and format.
    void FormatDefaultSet();
    // Sends the metrics' record, then drops the metrics.
    void MetricsSet(const FrameTagMetrics& metrics);
    // The server's default metrics; drops the metrics.
    void MetricsDefaultSet();
    // The server's default position; drops nothing.
    void PositionDefaultSet();
    // The parent as a receiver; PrivateExceptions::BadCastException
    // "KestrixTaggedRx" when it is none.
    TaggedRx* GetKestrixTaggedRx() const;

private:
    TaggedRx* receiver_;
};

}  // namespace API
