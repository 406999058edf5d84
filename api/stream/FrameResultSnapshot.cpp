#include "api/stream/FrameResultSnapshot.h"

#include "api/stream/Frame.h"
#include "api/stream/FrameResultHistory.h"

namespace API {

FrameResultSnapshot::FrameResultSnapshot(Frame& owner) : TransmitSnapshot(owner, "FrameResultSnapshot") { RefreshImpl(); }

FrameResultSnapshot::~FrameResultSnapshot() = default;

bool FrameResultSnapshot::Initialize() {
    RegisterCounterAttributes();
    return AbstractObject::Initialize();
}

FrameResultHistory* FrameResultSnapshot::IntervalHistoryGet() { return OwnerGet().ResultHistoryGet(); }

}  // namespace API
