// The message counters of one MLD listener session, as the server last
// reported them (the shared design of api/multicast/MulticastStatistics.h).
//
// Made by the session's SessionInfoGet, owned by the session. The
// constructor sends "MLD.SessionInfo.CreateSessionInfo" with the session's
// id, then one "MLD.SessionInfo.GetCumulativeSnapshot"; Finalize drops the
// cache, then sends "MLD.SessionInfo.Destroy" and waits. Getters read the
// cache only; a counter the last snapshot lacked throws std::runtime_error
// "Key not found in stats: <code>".
#pragma once

#include <cstdint>

#include "api/multicast/MulticastStatistics.h"

namespace API {

class MLDMulticastListenerSession;

struct MLDSessionStatisticsFamily {
    using Parent = MLDMulticastListenerSession;
    using Create = Orvanta::Communication::MLD::SessionInfo::CreateSessionInfo;
    using Destroy = Orvanta::Communication::MLD::SessionInfo::Destroy;
    using Snapshot = Orvanta::Communication::MLD::SessionInfo::GetCumulativeSnapshot;
    static constexpr const char* kObjectName = "MLDMulticastListenerSessionInfo";
    static constexpr StatisticsFinalizeOrder kFinalizeOrder = StatisticsFinalizeOrder::DiscardThenDestroy;
};

class MLDMulticastListenerSessionInfo
    : public MulticastStatistics<MLDMulticastListenerSessionInfo, MLDSessionStatisticsFamily> {
public:
    explicit MLDMulticastListenerSessionInfo(MLDMulticastListenerSession& session);
    ~MLDMulticastListenerSessionInfo() override;

    // "Rx", "RxListenerQueries", "RxVersion1ListenerReports", "Tx",
    // "TxVersion1ListenerDones", "TxVersion1ListenerReports",
    // "TxVersion2ListenerReports".
    void RegisterAttributes();

    std::int64_t RxGet() const;                        // 100
    std::int64_t RxListenerQueriesGet() const;         // 101
    std::int64_t RxVersion1ListenerReportsGet() const;  // 102
    std::int64_t TxGet() const;                        // 200
    std::int64_t TxVersion1ListenerReportsGet() const;  // 201
    std::int64_t TxVersion1ListenerDonesGet() const;    // 202
    std::int64_t TxVersion2ListenerReportsGet() const;  // 203

    MLDMulticastListenerSession* GetMLDMulticastListenerSession() const;
};

}  // namespace API
