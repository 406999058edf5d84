// The history of one HTTP session's counters: the cumulative and the
// interval samples the server reports, merged into two local lists in
// arrival order. A sample whose time stamp (counter TimeSnapshotCreated)
// equals the newest one's updates it in place, any other is appended; one
// without a time stamp is skipped with a WARNING line.
//
// A child of its session information, made by
// HTTPSessionInfo::ResultHistoryGet; the constructor fetches the history
// once ("HTTP.SessionInfo.GetCombinedSnapshotHistory", waiting). Refresh
// fetches again; API::Kestrix::ResultsRefresh fetches many with one
// "/Batch" request per server when the server lists it. The sampling
// settings are asked once and held; a new interval duration empties both
// lists. One thread at a time; refreshes and settings wait on the network.
#pragma once

#include <cstdint>
#include <string>

#include "api/core/Proxy.h"
#include "api/http/results/HTTPResultData.h"
#include "api/results/CounterResults.h"
#include "communication/HTTPSessionTypes.h"

namespace API {

class HTTPSessionInfo;

class HTTPResultHistory
    : public Detail::CounterResultHistory<
          HTTPResultHistory, Orvanta::Communication::HTTP::SessionInfo::GetCombinedSnapshotHistory, HTTPResultData,
          Detail::SamplingCommands<Orvanta::Communication::HTTP::SessionInfo::GetIntervalDuration,
                                   Orvanta::Communication::HTTP::SessionInfo::SetIntervalDuration,
                                   Orvanta::Communication::HTTP::SessionInfo::GetBufferLength,
                                   Orvanta::Communication::HTTP::SessionInfo::SetIntervalBufferLength,
                                   Detail::SamplingCache::AnyValue>,
          Detail::MergeReceivedWithLastBy<Detail::TimeSnapshotCreatedKey>>,
      public proxy::Proxiable<HTTPResultHistory> {
public:
    // Sends "HTTP.SessionInfo.GetCombinedSnapshotHistory" and waits; its
    // errors leave the constructor.
    explicit HTTPResultHistory(HTTPSessionInfo& session);
    ~HTTPResultHistory() override;

    // Registers "Refresh timestamp", "Sampling interval duration" and
    // "Sampling buffer length" (a description asks for the settings not
    // yet held).
    bool Initialize() override;

    // "HTTPSessionInfo", the name in WARNING lines.
    static std::string HistoryName();
};

}  // namespace API
