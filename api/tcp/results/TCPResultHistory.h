// The history of one TCP connection's counters: the cumulative and the
// interval samples the server reports, merged into two local lists in
// arrival order. A sample whose time stamp (counter TimeSnapshotCreated)
// equals the newest one's updates it in place, any other is appended; one
// without a time stamp is skipped with a WARNING line. A reply is decoded
// whole before anything changes.
//
// A child of its TCP session information, made by
// TCPSessionInfo::ResultHistoryGet; Initialize fetches the history once
// ("TCP.SessionInfo.GetCombinedSnapshotHistory", waiting). Refresh
// fetches again; API::Kestrix::ResultsRefresh fetches many with one
// "/Batch" request per server when the server lists it. The sampling
// settings are asked once and held; a new interval duration empties both
// lists. One thread at a time; refreshes and settings wait on the network.
#pragma once

#include <cstdint>
#include <string>

#include "api/core/Proxy.h"
#include "api/results/CounterResults.h"
#include "api/tcp/results/TCPResultData.h"
#include "communication/TCPSessionTypes.h"

namespace API {

class TCPSessionInfo;

class TCPResultHistory
    : public Detail::CounterResultHistory<
          TCPResultHistory, Orvanta::Communication::TCP::SessionInfo::GetCombinedSnapshotHistory, TCPResultData,
          Detail::SamplingCommands<Orvanta::Communication::TCP::SessionInfo::GetIntervalDuration,
                                   Orvanta::Communication::TCP::SessionInfo::SetIntervalDuration,
                                   Orvanta::Communication::TCP::SessionInfo::GetBufferLength,
                                   Orvanta::Communication::TCP::SessionInfo::SetIntervalBufferLength,
                                   Detail::SamplingCache::AnyValue>,
          Detail::MergeReceivedWithLastBy<Detail::TimeSnapshotCreatedKey>>,
      public proxy::Proxiable<TCPResultHistory> {
public:
    // Sends nothing.
    explicit TCPResultHistory(TCPSessionInfo& session);
    ~TCPResultHistory() override;

    // Registers "Refresh timestamp", "Sampling interval duration" and
    // "Sampling buffer length" (a description asks for the settings not
    // yet held), then fetches the history once; its errors propagate.
    bool Initialize() override;

    TCPSessionInfo& GetTCPSessionInfo() const { return session_; }

    // "TCPSessionInfo", the name in WARNING lines.
    static std::string HistoryName();

private:
    TCPSessionInfo& session_;
};

}  // namespace API
