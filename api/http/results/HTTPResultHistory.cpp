/*
 * Builds a session's history, fetching it once on construction, and registers the attributes that
 * describe it. The clients' and servers' history getters reach it through their session
 * information.
 */
#include "api/http/results/HTTPResultHistory.h"

#include "api/http/HTTPClient.h"
#include "api/http/HTTPServer.h"
#include "api/http/results/HTTPSessionInfo.h"
#include "api/units/Duration.h"

namespace API {

HTTPResultHistory::HTTPResultHistory(HTTPSessionInfo& session)
    : CounterResultHistory(session, session, "HTTPResultHistory") {
    // Fetches before the object is returned, so a failed fetch leaves the constructor and no
    // history is kept.
    FetchOnce();
}

HTTPResultHistory::~HTTPResultHistory() = default;

bool HTTPResultHistory::Initialize() {
    RegisterAttribute("Refresh timestamp", &HTTPResultHistory::RefreshTimestampGet);
    RegisterAttribute("Sampling interval duration", [this] { return Duration(SamplingIntervalDurationGet()); });
    RegisterAttribute("Sampling buffer length", &HTTPResultHistory::SamplingBufferLengthGet);
    return AbstractObject::Initialize();
}

std::string HTTPResultHistory::HistoryName() { return "HTTPSessionInfo"; }

HTTPResultHistory* HTTPClient::ResultHistoryGet() { return HttpSessionInfoGet()->ResultHistoryGet(); }

// Creates the session information for clientId first when none exists yet.
HTTPResultHistory* HTTPServer::ResultHistoryGet(const std::string& clientId) {
    return HttpSessionInfoGet(clientId)->ResultHistoryGet();
}

}  // namespace API
