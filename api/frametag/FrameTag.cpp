/*
 * Caches a tag's format and metrics as child objects, built from the subclass's server queries.
 * The tag type is fixed at construction.
 */
#include "api/frametag/FrameTag.h"

#include "api/frametag/FrameTagFormat.h"
#include "api/frametag/FrameTagMetrics.h"

namespace API {

FrameTag::FrameTag(AbstractObject& parent, const std::string& name, FrameTagType type)
    : AbstractObject(parent, name), type_(type) {}

FrameTag::~FrameTag() {
    metrics_.reset();
    format_.reset();
}

bool FrameTag::Initialize() {
    RegisterAttribute("Type", [this] { return ConvertFrameTagTypeToString(TypeGet()); });
    RegisterAttribute("Position", [this] { return PositionGet(); });
    return AbstractObject::Initialize();
}

bool FrameTag::Finalize() {
    metrics_.reset();
    format_.reset();
    return AbstractObject::Finalize();
}

FrameTagFormat* FrameTag::FormatGet() {
    // The fetch and the type check both run before the handle is stored. A throw from either
    // leaves format_ empty, and the next call fetches again.
    if (FrameTagFormat* cached = format_.GetIfSet()) return cached;
    const packet::TagFormat record = GetFormat();
    CheckTagFormatType(record);
    ChildObject<FrameTagFormat> built = ChildObject<FrameTagFormat>::Create(new FrameTagFormat(this, record));
    format_ = built;
    return built.Get();
}

std::string FrameTag::FormatStringGet() { return FormatGet()->FormatStringGet(); }

FrameTagMetrics* FrameTag::MetricsGet() {
    if (FrameTagMetrics* cached = metrics_.GetIfSet()) return cached;
    // Unlike FormatGet, there is no type check; the metrics stay cached until they are dropped.
    ChildObject<FrameTagMetrics> built = ChildObject<FrameTagMetrics>::Create(new FrameTagMetrics(this, GetMetrics()));
    metrics_ = built;
    return built.Get();
}

void FrameTag::FormatDestroy() { format_.reset(); }
void FrameTag::MetricsDestroy() { metrics_.reset(); }

}  // namespace API
