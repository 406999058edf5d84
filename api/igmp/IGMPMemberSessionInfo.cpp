/*
 * Implements the statistics of one IGMP member session on top of MulticastStatistics, which, using
 * the family declared in the header, creates the server object, takes the snapshots and destroys
 * it. This file adds only the attribute table and one getter per counter. Each getter reads its
 * own SessionInfo key from the last snapshot through CounterGet.
 */
#include "api/igmp/IGMPMemberSessionInfo.h"

#include "api/igmp/IGMPMemberSession.h"

namespace API {

namespace IGMPSessionCounter = Orvanta::Communication::IGMP::SessionInfo;

// The session becomes the statistics parent; the create command and the first snapshot are left to
// MulticastStatistics.
IGMPMemberSessionInfo::IGMPMemberSessionInfo(IGMPMemberSession& session) : MulticastStatistics(session) {}

IGMPMemberSessionInfo::~IGMPMemberSessionInfo() = default;

// Each attribute name is its getter's name without "Get", for example "RxQueries" for
// RxQueriesGet.
void IGMPMemberSessionInfo::RegisterAttributes() {
    RegisterAttribute("Rx", &IGMPMemberSessionInfo::RxGet);
    RegisterAttribute("RxQueries", &IGMPMemberSessionInfo::RxQueriesGet);
    RegisterAttribute("RxVersion1Reports", &IGMPMemberSessionInfo::RxVersion1ReportsGet);
    RegisterAttribute("RxVersion2Reports", &IGMPMemberSessionInfo::RxVersion2ReportsGet);
    RegisterAttribute("Tx", &IGMPMemberSessionInfo::TxGet);
    RegisterAttribute("TxVersion1Reports", &IGMPMemberSessionInfo::TxVersion1ReportsGet);
    RegisterAttribute("TxVersion2Reports", &IGMPMemberSessionInfo::TxVersion2ReportsGet);
    RegisterAttribute("TxVersion2Leaves", &IGMPMemberSessionInfo::TxVersion2LeavesGet);
    RegisterAttribute("TxVersion3Reports", &IGMPMemberSessionInfo::TxVersion3ReportsGet);
}

// Every getter follows the same pattern: the matching SessionInfo key passed to CounterGet, which
// reads only the cached snapshot.
std::int64_t IGMPMemberSessionInfo::RxGet() const { return CounterGet(IGMPSessionCounter::Rx); }
std::int64_t IGMPMemberSessionInfo::RxQueriesGet() const { return CounterGet(IGMPSessionCounter::RxQueries); }
std::int64_t IGMPMemberSessionInfo::RxVersion1ReportsGet() const {
    return CounterGet(IGMPSessionCounter::RxVersion1Reports);
}
std::int64_t IGMPMemberSessionInfo::RxVersion2ReportsGet() const {
    return CounterGet(IGMPSessionCounter::RxVersion2Reports);
}
std::int64_t IGMPMemberSessionInfo::TxGet() const { return CounterGet(IGMPSessionCounter::Tx); }
std::int64_t IGMPMemberSessionInfo::TxVersion1ReportsGet() const {
    return CounterGet(IGMPSessionCounter::TxVersion1Reports);
}
std::int64_t IGMPMemberSessionInfo::TxVersion2ReportsGet() const {
    return CounterGet(IGMPSessionCounter::TxVersion2Reports);
}
std::int64_t IGMPMemberSessionInfo::TxVersion2LeavesGet() const {
    return CounterGet(IGMPSessionCounter::TxVersion2Leaves);
}
std::int64_t IGMPMemberSessionInfo::TxVersion3ReportsGet() const {
    return CounterGet(IGMPSessionCounter::TxVersion3Reports);
}

// Returns the address of the parent reference held by the statistics base, which is the session
// given at construction.
IGMPMemberSession* IGMPMemberSessionInfo::GetIGMPMemberSession() const { return &StatisticsParentGet(); }

}  // namespace API
