// The statistics of one IGMP member session: the IGMP messages it received
// and sent, by kind and version, with the server time of the snapshot they
// come from.
//
// Made by IGMPMemberSession::SessionInfoGet and owned by the session; the
// shared design of the multicast statistics (MulticastStatistics.h):
// "IGMP.SessionInfo.CreateMemberInfo" and a first snapshot at
// construction, a refresh with "IGMP.SessionInfo.GetCumulativeSnapshot"
// (or its "/Batch" form), getters that read only the last snapshot, and a
// Finalize that drops the cache, then sends "IGMP.SessionInfo.Destroy" and
// waits.
#pragma once

#include <cstdint>

#include "api/multicast/MulticastStatistics.h"

namespace API {

class IGMPMemberSession;

struct IGMPMemberSessionInfoFamily {
    using Parent = IGMPMemberSession;
    using Create = Orvanta::Communication::IGMP::SessionInfo::CreateMemberInfo;
    using Destroy = Orvanta::Communication::IGMP::SessionInfo::Destroy;
    using Snapshot = Orvanta::Communication::IGMP::SessionInfo::GetCumulativeSnapshot;
    static constexpr const char* kObjectName = "IGMPMemberSessionInfo";
    static constexpr StatisticsFinalizeOrder kFinalizeOrder = StatisticsFinalizeOrder::DiscardThenDestroy;
};

class IGMPMemberSessionInfo : public MulticastStatistics<IGMPMemberSessionInfo, IGMPMemberSessionInfoFamily> {
public:
    // Creates the server object and reads the first snapshot, waiting.
    explicit IGMPMemberSessionInfo(IGMPMemberSession& session);
    ~IGMPMemberSessionInfo() override;

    // The counter attributes, each named after its getter without "Get".
    void RegisterAttributes();

    // Each: the counter of the last snapshot; std::runtime_error "Key not
    // found in stats: <code>" when it did not carry it.
    std::int64_t RxGet() const;
    std::int64_t RxQueriesGet() const;
    std::int64_t RxVersion1ReportsGet() const;
    std::int64_t RxVersion2ReportsGet() const;
    std::int64_t TxGet() const;
    std::int64_t TxVersion1ReportsGet() const;
    std::int64_t TxVersion2ReportsGet() const;
    std::int64_t TxVersion2LeavesGet() const;
    std::int64_t TxVersion3ReportsGet() const;

    // The session given at construction.
    IGMPMemberSession* GetIGMPMemberSession() const;
};

}  // namespace API
