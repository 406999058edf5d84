/*
 * Builds a frame's cumulative counter snapshot, fetching it once in the constructor, and registers
 * one attribute per counter at initialization.
 */
#include "api/stream/FrameResultSnapshot.h"

#include "api/stream/Frame.h"
#include "api/stream/FrameResultHistory.h"

namespace API {

FrameResultSnapshot::FrameResultSnapshot(Frame& owner) : CounterResultSnapshot(owner, "FrameResultSnapshot") { RefreshImpl(); }

FrameResultSnapshot::~FrameResultSnapshot() = default;

bool FrameResultSnapshot::Initialize() {
    RegisterCounterAttributes();
    return AbstractObject::Initialize();
}

}  // namespace API
