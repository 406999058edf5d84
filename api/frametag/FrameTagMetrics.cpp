/*
 * Keeps a copy of one tag's length and alignment record under that tag as parent. Initialize
 * registers the two read attributes before the base initialisation runs.
 */
#include "api/frametag/FrameTagMetrics.h"

#include "api/frametag/FrameTag.h"

namespace API {

FrameTagMetrics::FrameTagMetrics(FrameTag* tag, const packet::TagMetrics& metrics)
    : AbstractObject(tag, "FrameTagMetrics"), tag_(tag), metrics_(metrics) {}

FrameTagMetrics::~FrameTagMetrics() = default;

bool FrameTagMetrics::Initialize() {
    RegisterAttributes();
    return AbstractObject::Initialize();
}

bool FrameTagMetrics::Finalize() { return AbstractObject::Finalize(); }

void FrameTagMetrics::RegisterAttributes() {
    RegisterAttribute("Length", &FrameTagMetrics::LengthGet);
    RegisterAttribute("Alignment", &FrameTagMetrics::AlignmentGet);
}

}  // namespace API
