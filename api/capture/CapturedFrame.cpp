/*
 * Holds one captured frame's time stamp and bytes, moved in at construction, and exposes them as
 * the attributes "Length", "Timestamp" and "Bytes" once Initialize runs.
 */
#include "api/capture/CapturedFrame.h"

#include <utility>

#include "api/core/Helpers.h"

namespace API {

CapturedFrame::CapturedFrame(AbstractObject& parent, int64_t timestamp, std::vector<uint8_t> bytes)
    : AbstractObject(parent, "CapturedFrame"), timestamp_(timestamp), bytes_(std::move(bytes)) {}

CapturedFrame::~CapturedFrame() = default;

bool CapturedFrame::Initialize() {
    RegisterAttribute("Length", &CapturedFrame::LengthGet);
    RegisterAttribute("Timestamp", &CapturedFrame::TimestampGet);
    RegisterAttribute("Bytes", &CapturedFrame::BytesGet);
    return AbstractObject::Initialize();
}

bool CapturedFrame::Finalize() { return AbstractObject::Finalize(); }

// Each call builds a new string.
std::string CapturedFrame::BytesGet() const { return ToHexString(bytes_); }

}  // namespace API
