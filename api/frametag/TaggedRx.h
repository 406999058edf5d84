// Base of a receiver (Rx) that reads a frame tag of one type: time stamps
// for latency, sequence numbers for out-of-sequence detection.
//
// A concrete receiver implements the nine tag operations, each one blocking
// command to its own remote object that caches nothing; a receiver that
// reads a format reply uses TagFormatFromReply (FrameTagFormat.h). The
// receiver owns its receive-side tag (FrameTagRx), made on the first
// FrameTagGet. One thread at a time; no locks.
#pragma once

#include <memory>
#include <string>

#include "api/core/ChildObject.h"
#include "api/frametag/FrameTag.h"
#include "api/rx/Rx.h"

namespace API {

class FrameTagRx;
class FrameTagTx;

class TaggedRx : public Rx {
public:
    TaggedRx(AbstractObject& parent, const std::string& name, FrameTagType type);
    ~TaggedRx() override;

    // Rx::Initialize.
    bool Initialize() override = 0;
    // Releases the receive tag, then Rx::Finalize.
    bool Finalize() override = 0;

    // The receiver's tag type: TimeStamp for latency, SequenceNumber for
    // out-of-sequence receivers.
    FrameTagType TagTypeGet() const { return type_; }

    // The receive tag, made and initialised on first use.
    FrameTagRx* FrameTagGet();
    // Copies a transmit tag's format, metrics and position into the receive
    // tag. A transmit tag of another type raises
    // PrivateExceptions::InvalidArgumentException "FrameTag is of incorrect
    // Type".
    void FrameTagSet(FrameTagTx& tag);
    // The server's default format, metrics and position, in that order.
    void FrameTagDefaultSet();

    // The tag operations, each one command of the concrete receiver.
    // SetTagFormat refuses a tag type other than 0 or 1 before sending
    // (std::logic_error "Invalid tag format").
    virtual void SetTagFormat(const packet::TagFormat& format) = 0;
    virtual void SetTagMetrics(const packet::TagMetrics& metrics) = 0;
    virtual void SetTagPosition(FrameTag::frame_position_type position) = 0;
    virtual void SetDefaultTagFormat() = 0;
    virtual void SetDefaultTagMetrics() = 0;
    virtual void SetDefaultTagPosition() = 0;
    virtual packet::TagFormat GetTagFormat() const = 0;
    virtual packet::TagMetrics GetTagMetrics() const = 0;
    virtual FrameTag::frame_position_type GetTagPosition() const = 0;

private:
    const FrameTagType type_;
    ChildObject<FrameTagRx> tag_;
};

}  // namespace API
