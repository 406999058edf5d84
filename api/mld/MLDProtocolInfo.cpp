/*
 * Implements the MLD counter object on the shared MulticastStatistics base. The family struct in
 * the header gives the base its create, destroy and snapshot commands and its parent type. This
 * file maps each getter to its counter code in the MLD ProtocolInfo namespace. RegisterAttributes
 * binds each getter to an attribute name. Each getter reads the cached snapshot through CounterGet
 * and sends nothing, so repeated reads between snapshots return the same value. GetMLDProtocol
 * returns the protocol the base holds as parent.
 */
#include "api/mld/MLDProtocolInfo.h"

#include "api/mld/MLDProtocol.h"

namespace API {

namespace MLDProtocolCounters = Orvanta::Communication::MLD::ProtocolInfo;

// All remote work is done by the base, driven by the family struct: the create command and the
// first snapshot.
MLDProtocolInfo::MLDProtocolInfo(MLDProtocol& protocol) : MulticastStatistics(protocol) {}

MLDProtocolInfo::~MLDProtocolInfo() = default;

void MLDProtocolInfo::RegisterAttributes() {
    // Names and getters are paired by hand here; a getter left out of this list gets no attribute.
    RegisterAttribute("Rx", &MLDProtocolInfo::RxGet);
    RegisterAttribute("RxListenerQueries", &MLDProtocolInfo::RxListenerQueriesGet);
    RegisterAttribute("RxListenerReports", &MLDProtocolInfo::RxListenerReportsGet);
    RegisterAttribute("RxVersion1ListenerQueries", &MLDProtocolInfo::RxVersion1ListenerQueriesGet);
    RegisterAttribute("RxVersion1ListenerReports", &MLDProtocolInfo::RxVersion1ListenerReportsGet);
    RegisterAttribute("RxVersion1ListenerDones", &MLDProtocolInfo::RxVersion1ListenerDonesGet);
    RegisterAttribute("RxVersion2ListenerQueries", &MLDProtocolInfo::RxVersion2ListenerQueriesGet);
    RegisterAttribute("RxVersion2ListenerReports", &MLDProtocolInfo::RxVersion2ListenerReportsGet);
    RegisterAttribute("Tx", &MLDProtocolInfo::TxGet);
    RegisterAttribute("TxListenerReports", &MLDProtocolInfo::TxListenerReportsGet);
    RegisterAttribute("TxVersion1ListenerReports", &MLDProtocolInfo::TxVersion1ListenerReportsGet);
    RegisterAttribute("TxVersion1ListenerDones", &MLDProtocolInfo::TxVersion1ListenerDonesGet);
    RegisterAttribute("TxVersion2ListenerReports", &MLDProtocolInfo::TxVersion2ListenerReportsGet);
}

// CounterGet looks the code up in the cached snapshot and throws when that snapshot lacks it.
std::int64_t MLDProtocolInfo::RxGet() const { return CounterGet(MLDProtocolCounters::Rx); }
std::int64_t MLDProtocolInfo::RxListenerQueriesGet() const {
    return CounterGet(MLDProtocolCounters::RxListenerQueries);
}
std::int64_t MLDProtocolInfo::RxListenerReportsGet() const {
    return CounterGet(MLDProtocolCounters::RxListenerReports);
}
std::int64_t MLDProtocolInfo::RxVersion1ListenerQueriesGet() const {
    return CounterGet(MLDProtocolCounters::RxVersion1ListenerQueries);
}
std::int64_t MLDProtocolInfo::RxVersion1ListenerReportsGet() const {
    return CounterGet(MLDProtocolCounters::RxVersion1ListenerReports);
}
std::int64_t MLDProtocolInfo::RxVersion1ListenerDonesGet() const {
    return CounterGet(MLDProtocolCounters::RxVersion1ListenerDones);
}
std::int64_t MLDProtocolInfo::RxVersion2ListenerQueriesGet() const {
    return CounterGet(MLDProtocolCounters::RxVersion2ListenerQueries);
}
std::int64_t MLDProtocolInfo::RxVersion2ListenerReportsGet() const {
    return CounterGet(MLDProtocolCounters::RxVersion2ListenerReports);
}
// The transmit side has no listener-query counters, only the total, reports and dones.
std::int64_t MLDProtocolInfo::TxGet() const { return CounterGet(MLDProtocolCounters::Tx); }
std::int64_t MLDProtocolInfo::TxListenerReportsGet() const {
    return CounterGet(MLDProtocolCounters::TxListenerReports);
}
std::int64_t MLDProtocolInfo::TxVersion1ListenerReportsGet() const {
    return CounterGet(MLDProtocolCounters::TxVersion1ListenerReports);
}
std::int64_t MLDProtocolInfo::TxVersion1ListenerDonesGet() const {
    return CounterGet(MLDProtocolCounters::TxVersion1ListenerDones);
}
std::int64_t MLDProtocolInfo::TxVersion2ListenerReportsGet() const {
    return CounterGet(MLDProtocolCounters::TxVersion2ListenerReports);
}

// The parent is the protocol that owns this object, so the pointer stays valid as long as this
// object lives.
MLDProtocol* MLDProtocolInfo::GetMLDProtocol() const { return &StatisticsParentGet(); }

}  // namespace API
