// A tag's length and alignment as the server reported them when the object
// was built. Read-only; a child of its tag, which drops it (FrameTag). One
// thread at a time.
#pragma once

#include <cstdint>

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"
#include "communication/PacketTypes.h"

namespace API {

class FrameTag;

class FrameTagMetrics : public AbstractObject, public proxy::Proxiable<FrameTagMetrics> {
public:
    FrameTagMetrics(FrameTag* tag, const packet::TagMetrics& metrics);
    ~FrameTagMetrics() override;

    bool Initialize() override;
    bool Finalize() override;

    // Bytes the tag takes in a frame.
    std::uint32_t LengthGet() const { return static_cast<std::uint32_t>(metrics_.length); }
    // The tag starts at a multiple of this many bytes.
    std::uint32_t AlignmentGet() const { return static_cast<std::uint32_t>(metrics_.alignment); }
    // The tag that built this object, which owns it.
    FrameTag* FrameTagGet() const { return tag_; }
    packet::TagMetrics GetPacketTagMetrics() const { return metrics_; }
    // Registers "Length" and "Alignment".
    void RegisterAttributes();

private:
    FrameTag* const tag_;
    const packet::TagMetrics metrics_;
};

}  // namespace API
