/*
 * Creates histories bound to the client's or the server's GetHistory command, and merges each
 * reply by appending one HTTPMultiResultData per received counter map to the cumulative or the
 * interval list. Initialize registers the refresh time stamp and then fetches once. Clear and the
 * destructor release every sample, so pointers handed out by the getters end there.
 */
#include "api/http/multi/HTTPMultiResultHistory.h"

#include <memory>

#include "api/http/multi/HTTPMultiClient.h"
#include "api/http/multi/HTTPMultiServer.h"

namespace API {

namespace {

namespace MultiHistoryCommands = Orvanta::Communication::HTTP;

// Appends one new sample per map, in order, of the newest
// kMaxSamplesPerReply maps at most.
void AppendSamples(ResultSampleList<HTTPMultiResultData>& samples, HTTPMultiResultHistory& history,
                   const std::vector<HTTPMultiCounters::CounterMap>& maps, const char* list) {
    // Each sample is created with this history as its parent and appended in reply order, from the
    // index FirstSampleTaken picks to the end of the list.
    for (std::size_t i = FirstSampleTaken(maps.size(), "HTTPMultiResultHistory", list); i < maps.size(); ++i) {
        samples.Append(std::make_unique<HTTPMultiResultData>(history, maps[i]));
    }
}

}  // namespace

// The returned object is a CommandBoundResult, so refreshes send the client's GetHistory command;
// the server overload below sends the server's.
HTTPMultiResultHistory* HTTPMultiResultHistory::Create(HTTPMultiClient& client) {
    return new CommandBoundResult<MultiHistoryCommands::MultiClient::GetHistory, HTTPMultiResultHistory>(client);
}

HTTPMultiResultHistory* HTTPMultiResultHistory::Create(HTTPMultiServer& server) {
    return new CommandBoundResult<MultiHistoryCommands::MultiServer::GetHistory, HTTPMultiResultHistory>(server);
}

// Releases the samples while the lists and the history are still whole.
HTTPMultiResultHistory::~HTTPMultiResultHistory() { Clear(); }

bool HTTPMultiResultHistory::Initialize() {
    RegisterAttribute("RefreshTimestamp", &HTTPMultiResultHistory::RefreshTimestampGet);
    // The attribute is registered before the fetch, and a failing fetch propagates before the base
    // Initialize runs.
    Refresh();
    return AbstractObject::Initialize();
}

bool HTTPMultiResultHistory::Finalize() { return AbstractObject::Finalize(); }

std::vector<HTTPMultiResultData*> HTTPMultiResultHistory::CumulativeGet() const { return cumulative_.Get(); }
HTTPMultiResultData* HTTPMultiResultHistory::CumulativeGetByIndex(std::size_t index) const {
    return cumulative_.GetByIndex(index);
}
HTTPMultiResultData* HTTPMultiResultHistory::CumulativeGetByTime(std::int64_t timestamp) const {
    return cumulative_.GetByTime(timestamp);
}
HTTPMultiResultData* HTTPMultiResultHistory::CumulativeLatestGet() const { return cumulative_.NewestGet(); }
std::size_t HTTPMultiResultHistory::CumulativeLengthGet() const { return cumulative_.LengthGet(); }

std::vector<HTTPMultiResultData*> HTTPMultiResultHistory::IntervalGet() const { return interval_.Get(); }
HTTPMultiResultData* HTTPMultiResultHistory::IntervalGetByIndex(std::size_t index) const {
    return interval_.GetByIndex(index);
}
HTTPMultiResultData* HTTPMultiResultHistory::IntervalGetByTime(std::int64_t timestamp) const {
    return interval_.GetByTime(timestamp);
}
HTTPMultiResultData* HTTPMultiResultHistory::IntervalLatestGet() const { return interval_.NewestGet(); }
std::size_t HTTPMultiResultHistory::IntervalLengthGet() const { return interval_.LengthGet(); }

void HTTPMultiResultHistory::Clear() {
    cumulative_.Clear();
    interval_.Clear();
}

// The time stamp is stored first, then the cumulative maps, then the interval maps. If a sample
// fails partway, the new time stamp and the samples already appended stay.
void HTTPMultiResultHistory::setResult(const Record& record) {
    refreshTimestamp_ = record.refreshTimestamp;
    AppendSamples(cumulative_, *this, record.cumulative, "cumulative");
    AppendSamples(interval_, *this, record.interval, "interval");
}

}  // namespace API
