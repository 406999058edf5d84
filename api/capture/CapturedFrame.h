// One frame a capture took: the server's capture time and the frame's bytes
// (without CRC). A plain local object: it sends nothing and never changes
// after construction.
//
// A capture's result snapshot makes one per downloaded frame and owns it;
// a script may also make one under any object. Initialize runs only when
// the owner calls it. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"

namespace API {

class CapturedFrame : public AbstractObject, public proxy::Proxiable<CapturedFrame> {
public:
    // Registers under `parent`; keeps its own copy of `bytes`. Neither value
    // is checked.
    CapturedFrame(AbstractObject& parent, int64_t timestamp, std::vector<uint8_t> bytes);
    ~CapturedFrame() override;

    // Registers "Length", "Timestamp" and "Bytes".
    bool Initialize() override;
    bool Finalize() override;

    // Nanoseconds since the epoch, on the server's clock.
    int64_t TimestampGet() const { return timestamp_; }
    // Two lower-case hexadecimal digits per byte, no separators.
    std::string BytesGet() const;
    // The frame's own bytes, valid while the frame lives.
    const std::vector<uint8_t>& BufferGet() const { return bytes_; }
    // The frame length without CRC.
    std::size_t LengthGet() const { return bytes_.size(); }

private:
    int64_t timestamp_;
    std::vector<uint8_t> bytes_;
};

}  // namespace API
