/*
 * Ties a stream's counter history to the shared counter-history base and fetches it once while
 * being constructed.
 */
#include "api/stream/StreamResultHistory.h"

#include "api/stream/Stream.h"

namespace API {

StreamResultHistory::StreamResultHistory(Stream& owner) : CounterResultHistory(owner, "StreamResultHistory") { FetchOnce(); }

StreamResultHistory::~StreamResultHistory() = default;

}  // namespace API
