/*
 * Message counters of one MLD listener session. The MulticastStatistics base handles creation, the
 * snapshot read and destruction on the server, using the commands and finalize order named in
 * MLDSessionStatisticsFamily. This file adds only the attribute table and the getters. Each getter
 * reads one counter code from the cached snapshot through CounterGet, so none of them asks the
 * server. The parent is the session passed to the constructor.
 */
#include "api/mld/MLDMulticastListenerSessionInfo.h"

#include "api/mld/MLDMulticastListenerSession.h"

namespace API {

namespace MLDSessionCounters = Orvanta::Communication::MLD::SessionInfo;

// The base does the server work, so an error there leaves this constructor.
MLDMulticastListenerSessionInfo::MLDMulticastListenerSessionInfo(MLDMulticastListenerSession& session)
    : MulticastStatistics(session) {}

MLDMulticastListenerSessionInfo::~MLDMulticastListenerSessionInfo() = default;

// Each attribute name matches its getter's name; Tx dones are registered before version 1 reports.
void MLDMulticastListenerSessionInfo::RegisterAttributes() {
    RegisterAttribute("Rx", &MLDMulticastListenerSessionInfo::RxGet);
    RegisterAttribute("RxListenerQueries", &MLDMulticastListenerSessionInfo::RxListenerQueriesGet);
    RegisterAttribute("RxVersion1ListenerReports", &MLDMulticastListenerSessionInfo::RxVersion1ListenerReportsGet);
    RegisterAttribute("Tx", &MLDMulticastListenerSessionInfo::TxGet);
    RegisterAttribute("TxVersion1ListenerDones", &MLDMulticastListenerSessionInfo::TxVersion1ListenerDonesGet);
    RegisterAttribute("TxVersion1ListenerReports", &MLDMulticastListenerSessionInfo::TxVersion1ListenerReportsGet);
    RegisterAttribute("TxVersion2ListenerReports", &MLDMulticastListenerSessionInfo::TxVersion2ListenerReportsGet);
}

// CounterGet answers from the last snapshot; a code the snapshot lacks throws instead of giving 0.
std::int64_t MLDMulticastListenerSessionInfo::RxGet() const { return CounterGet(MLDSessionCounters::Rx); }
std::int64_t MLDMulticastListenerSessionInfo::RxListenerQueriesGet() const {
    return CounterGet(MLDSessionCounters::RxListenerQueries);
}
std::int64_t MLDMulticastListenerSessionInfo::RxVersion1ListenerReportsGet() const {
    return CounterGet(MLDSessionCounters::RxVersion1ListenerReports);
}
std::int64_t MLDMulticastListenerSessionInfo::TxGet() const { return CounterGet(MLDSessionCounters::Tx); }
std::int64_t MLDMulticastListenerSessionInfo::TxVersion1ListenerReportsGet() const {
    return CounterGet(MLDSessionCounters::TxVersion1ListenerReports);
}
std::int64_t MLDMulticastListenerSessionInfo::TxVersion1ListenerDonesGet() const {
    return CounterGet(MLDSessionCounters::TxVersion1ListenerDones);
}
// Only version 2 reports have a transmit counter here; there is no receive counter for them.
std::int64_t MLDMulticastListenerSessionInfo::TxVersion2ListenerReportsGet() const {
    return CounterGet(MLDSessionCounters::TxVersion2ListenerReports);
}

MLDMulticastListenerSession* MLDMulticastListenerSessionInfo::GetMLDMulticastListenerSession() const {
    // Returns the address of the parent reference, so it is never null.
    return &StatisticsParentGet();
}

}  // namespace API
