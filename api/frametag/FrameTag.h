// Base of the frame tags: the transmit-side tag of a frame (FrameTagTx)
// and the receive-side tag of a tagged receiver (FrameTagRx).
//
// A tag keeps its type for life and nothing else about the tag: position,
// format and metrics come from the subclass, which asks the server. The
// base caches the format and metrics as child objects (FrameTagFormat,
// FrameTagMetrics), built on first use from one GetFormat() or GetMetrics()
// and kept until dropped (FormatDestroy, MetricsDestroy, Finalize, or a
// receive tag's format or metrics change). A pointer to a dropped object
// must not be used; fetch a fresh one.
//
// Owned by its frame or receiver through a ChildObject handle. One thread
// at a time; no locks.
#pragma once

#include <cstdint>
#include <string>

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "api/frametag/FrameTagConversions.h"
#include "communication/PacketTypes.h"

namespace API {

class FrameTagFormat;
class FrameTagMetrics;

class FrameTag : public AbstractObject {
public:
    // Bytes from the end of the frame back to the tag's first byte.
    using frame_position_type = std::uint32_t;

    FrameTag(AbstractObject& parent, const std::string& name, FrameTagType type);
    // Releases the cached metrics, then the cached format.
    ~FrameTag() override;

    // Registers "Type" and "Position" (the latter asks the server each time
    // a description is made).
    bool Initialize() override;
    // Drops the metrics, then the format.
    bool Finalize() override;

    FrameTagType TypeGet() const { return type_; }

    // The cached format, built from GetFormat() on first use. A failing
    // GetFormat() caches nothing. A record whose tag type is neither 0 nor 1
    // raises TechnicalError naming that type.
    FrameTagFormat* FormatGet();
    // FormatGet()'s format text.
    std::string FormatStringGet();
    // The cached metrics, built from GetMetrics() on first use.
    FrameTagMetrics* MetricsGet();
    // Drop the cached object, if any; send nothing.
    void FormatDestroy();
    void MetricsDestroy();

    virtual frame_position_type PositionGet() const = 0;
    virtual void PositionSet(frame_position_type position) = 0;
    virtual packet::TagFormat GetFormat() const = 0;
    virtual packet::TagMetrics GetMetrics() const = 0;

private:
    const FrameTagType type_;
    ChildObject<FrameTagFormat> format_;
    ChildObject<FrameTagMetrics> metrics_;
};

}  // namespace API
