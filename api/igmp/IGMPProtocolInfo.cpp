/*
 * Reads the IGMP protocol counters out of the last snapshot held by the MulticastStatistics base.
 * RegisterAttributes ties each attribute name to a getter, and each getter asks CounterGet for one
 * code of the IGMP ProtocolInfo counter set. The base creates, refreshes and destroys the server
 * object, so these getters only ever see what the last refresh brought. A counter stays at the
 * value it had in that snapshot until the next refresh replaces the cache.
 */
#include "api/igmp/IGMPProtocolInfo.h"

#include "api/igmp/IGMPProtocol.h"

namespace API {

namespace IGMPProtocolCounter = Orvanta::Communication::IGMP::ProtocolInfo;

// The base constructor sends the create command and reads the first snapshot. If either step
// throws, the object is never built, so the protocol keeps nothing.
IGMPProtocolInfo::IGMPProtocolInfo(IGMPProtocol& protocol) : MulticastStatistics(protocol) {}

IGMPProtocolInfo::~IGMPProtocolInfo() = default;

// Registers sixteen attributes, one per counter: the ten receive counters first, then the six
// transmit counters. Each name is its getter's name without "Get", so renaming a getter here
// changes the attribute callers see.
void IGMPProtocolInfo::RegisterAttributes() {
    RegisterAttribute("Rx", &IGMPProtocolInfo::RxGet);
    RegisterAttribute("RxQueries", &IGMPProtocolInfo::RxQueriesGet);
    RegisterAttribute("RxReports", &IGMPProtocolInfo::RxReportsGet);
    RegisterAttribute("RxVersion1Queries", &IGMPProtocolInfo::RxVersion1QueriesGet);
    RegisterAttribute("RxVersion1Reports", &IGMPProtocolInfo::RxVersion1ReportsGet);
    RegisterAttribute("RxVersion2Queries", &IGMPProtocolInfo::RxVersion2QueriesGet);
    RegisterAttribute("RxVersion2Reports", &IGMPProtocolInfo::RxVersion2ReportsGet);
    RegisterAttribute("RxVersion2Leaves", &IGMPProtocolInfo::RxVersion2LeavesGet);
    RegisterAttribute("RxVersion3Queries", &IGMPProtocolInfo::RxVersion3QueriesGet);
    RegisterAttribute("RxVersion3Reports", &IGMPProtocolInfo::RxVersion3ReportsGet);
    RegisterAttribute("Tx", &IGMPProtocolInfo::TxGet);
    RegisterAttribute("TxReports", &IGMPProtocolInfo::TxReportsGet);
    RegisterAttribute("TxVersion1Reports", &IGMPProtocolInfo::TxVersion1ReportsGet);
    RegisterAttribute("TxVersion2Reports", &IGMPProtocolInfo::TxVersion2ReportsGet);
    RegisterAttribute("TxVersion2Leaves", &IGMPProtocolInfo::TxVersion2LeavesGet);
    RegisterAttribute("TxVersion3Reports", &IGMPProtocolInfo::TxVersion3ReportsGet);
}

// Every getter is the same one-line lookup by counter code. A code that the last snapshot did not
// carry throws from CounterGet instead of reading as zero.
std::int64_t IGMPProtocolInfo::RxGet() const { return CounterGet(IGMPProtocolCounter::Rx); }
std::int64_t IGMPProtocolInfo::RxQueriesGet() const { return CounterGet(IGMPProtocolCounter::RxQueries); }
std::int64_t IGMPProtocolInfo::RxReportsGet() const { return CounterGet(IGMPProtocolCounter::RxReports); }
std::int64_t IGMPProtocolInfo::RxVersion1QueriesGet() const {
    return CounterGet(IGMPProtocolCounter::RxVersion1Queries);
}
std::int64_t IGMPProtocolInfo::RxVersion1ReportsGet() const {
    return CounterGet(IGMPProtocolCounter::RxVersion1Reports);
}
std::int64_t IGMPProtocolInfo::RxVersion2QueriesGet() const {
    return CounterGet(IGMPProtocolCounter::RxVersion2Queries);
}
std::int64_t IGMPProtocolInfo::RxVersion2ReportsGet() const {
    return CounterGet(IGMPProtocolCounter::RxVersion2Reports);
}
std::int64_t IGMPProtocolInfo::RxVersion2LeavesGet() const { return CounterGet(IGMPProtocolCounter::RxVersion2Leaves); }
std::int64_t IGMPProtocolInfo::RxVersion3QueriesGet() const {
    return CounterGet(IGMPProtocolCounter::RxVersion3Queries);
}
std::int64_t IGMPProtocolInfo::RxVersion3ReportsGet() const {
    return CounterGet(IGMPProtocolCounter::RxVersion3Reports);
}
std::int64_t IGMPProtocolInfo::TxGet() const { return CounterGet(IGMPProtocolCounter::Tx); }
std::int64_t IGMPProtocolInfo::TxReportsGet() const { return CounterGet(IGMPProtocolCounter::TxReports); }
std::int64_t IGMPProtocolInfo::TxVersion1ReportsGet() const {
    return CounterGet(IGMPProtocolCounter::TxVersion1Reports);
}
std::int64_t IGMPProtocolInfo::TxVersion2ReportsGet() const {
    return CounterGet(IGMPProtocolCounter::TxVersion2Reports);
}
std::int64_t IGMPProtocolInfo::TxVersion2LeavesGet() const { return CounterGet(IGMPProtocolCounter::TxVersion2Leaves); }
std::int64_t IGMPProtocolInfo::TxVersion3ReportsGet() const {
    return CounterGet(IGMPProtocolCounter::TxVersion3Reports);
}

// The base keeps the protocol given at construction as its statistics parent, so the address
// returned here is never null while this object exists.
IGMPProtocol* IGMPProtocolInfo::GetIGMPProtocol() const { return &StatisticsParentGet(); }

}  // namespace API
