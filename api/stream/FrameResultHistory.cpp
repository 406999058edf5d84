/*
 * Constructs a frame's result history and fetches its samples once before the constructor returns.
 */
#include "api/stream/FrameResultHistory.h"

#include "api/stream/Frame.h"

namespace API {

FrameResultHistory::FrameResultHistory(Frame& owner) : CounterResultHistory(owner, "FrameResultHistory") { FetchOnce(); }

FrameResultHistory::~FrameResultHistory() = default;

}  // namespace API
