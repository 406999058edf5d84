#include "api/stream/StreamResultSnapshot.h"

#include "api/stream/Stream.h"
#include "api/stream/StreamResultHistory.h"

namespace API {

StreamResultSnapshot::StreamResultSnapshot(Stream& owner) : TransmitSnapshot(owner, "StreamResultSnapshot") { RefreshImpl(); }

StreamResultSnapshot::~StreamResultSnapshot() = default;

bool StreamResultSnapshot::Initialize() {
    RegisterCounterAttributes();
    return AbstractObject::Initialize();
}

StreamResultHistory* StreamResultSnapshot::IntervalHistoryGet() { return OwnerGet().ResultHistoryGet(); }

}  // namespace API
