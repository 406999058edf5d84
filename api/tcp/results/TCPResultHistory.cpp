/*
 * Gives the TCP history its description attributes and its first fetch; fetching, merging and
 * sampling come from CounterResultHistory.
 */
#include "api/tcp/results/TCPResultHistory.h"

#include "api/tcp/results/TCPSessionInfo.h"
#include "api/units/Duration.h"

namespace API {

TCPResultHistory::TCPResultHistory(TCPSessionInfo& session)
    : CounterResultHistory(session, "TCPResultHistory"), session_(session) {}

TCPResultHistory::~TCPResultHistory() = default;

bool TCPResultHistory::Initialize() {
    RegisterAttribute("Refresh timestamp", &TCPResultHistory::RefreshTimestampGet);
    // The interval number is wrapped in Duration so that it is shown as a duration.
    RegisterAttribute("Sampling interval duration", [this] { return Duration(SamplingIntervalDurationGet()); });
    RegisterAttribute("Sampling buffer length", &TCPResultHistory::SamplingBufferLengthGet);
    // The attributes are registered before the fetch; an exception from Refresh leaves Initialize
    // before the base Initialize runs.
    Refresh();
    return AbstractObject::Initialize();
}

std::string TCPResultHistory::HistoryName() { return "TCPSessionInfo"; }

}  // namespace API
