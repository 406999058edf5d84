/*
 * Gives a receiver its receive-side tag, created lazily as a child, and two bulk operations that
 * drive that tag's setters: copying a transmit tag's settings or restoring server defaults.
 */
#include "api/frametag/TaggedRx.h"

#include "api/core/Exception.h"
#include "api/frametag/FrameTagFormat.h"
#include "api/frametag/FrameTagMetrics.h"
#include "api/frametag/FrameTagRx.h"
#include "api/frametag/FrameTagTx.h"

namespace API {

TaggedRx::TaggedRx(AbstractObject& parent, const std::string& name, FrameTagType type)
    : Rx(parent, name), type_(type) {}

TaggedRx::~TaggedRx() { tag_.reset(); }

bool TaggedRx::Initialize() { return Rx::Initialize(); }

bool TaggedRx::Finalize() {
    tag_.reset();
    return Rx::Finalize();
}

// SetChild stores the new tag in tag_ and returns it, so later calls reuse the same object.
FrameTagRx* TaggedRx::FrameTagGet() { return tag_ ? tag_.Get() : SetChild(tag_, new FrameTagRx(*this, type_)); }

void TaggedRx::FrameTagSet(FrameTagTx& tag) {
    if (tag.TypeGet() != type_) throw PrivateExceptions::InvalidArgumentException("FrameTag is of incorrect Type");
    FrameTagFormat* format = tag.FormatGet();
    FrameTagMetrics* metrics = tag.MetricsGet();
    // All three values are read from the transmit tag before the receive tag is touched, so a
    // failing read sends nothing to the receiver.
    const FrameTag::frame_position_type position = tag.PositionGet();
    FrameTagRx* own = FrameTagGet();
    // Format is set before metrics because a format change also drops the cached metrics object.
    own->FormatSet(*format);
    own->MetricsSet(*metrics);
    own->PositionSet(position);
}

void TaggedRx::FrameTagDefaultSet() {
    FrameTagRx* own = FrameTagGet();
    own->FormatDefaultSet();
    own->MetricsDefaultSet();
    own->PositionDefaultSet();
}

}  // namespace API
