/*
 * Ties one stream's cumulative counters to the shared snapshot base. The constructor fetches them
 * once, and Initialize registers the counter attributes.
 */
#include "api/stream/StreamResultSnapshot.h"

#include "api/stream/Stream.h"
#include "api/stream/StreamResultHistory.h"

namespace API {

StreamResultSnapshot::StreamResultSnapshot(Stream& owner) : CounterResultSnapshot(owner, "StreamResultSnapshot") { RefreshImpl(); }

StreamResultSnapshot::~StreamResultSnapshot() = default;

bool StreamResultSnapshot::Initialize() {
    RegisterCounterAttributes();
    return AbstractObject::Initialize();
}

}  // namespace API
