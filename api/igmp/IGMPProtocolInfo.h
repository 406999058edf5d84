// The statistics of one IGMP protocol object: sixteen cumulative counters
// of the IGMP messages the port received and sent, by kind and version,
// with the server time of the snapshot they come from.
//
// Made by IGMPProtocol::ProtocolInfoGet and owned by the protocol; the
// shared design of the multicast statistics (MulticastStatistics.h):
// "IGMP.ProtocolInfo.Create" and a first snapshot at construction, a
// refresh with "IGMP.ProtocolInfo.GetCumulativeSnapshot" (or its "/Batch"
// form), getters that read only the last snapshot, and a Finalize that
// sends "IGMP.ProtocolInfo.Destroy", waits, and then drops the cache.
#pragma once

#include <cstdint>

#include "api/multicast/MulticastStatistics.h"

namespace API {

class IGMPProtocol;

struct IGMPProtocolInfoFamily {
    using Parent = IGMPProtocol;
    using Create = Orvanta::Communication::IGMP::ProtocolInfo::Create;
    using Destroy = Orvanta::Communication::IGMP::ProtocolInfo::Destroy;
    using Snapshot = Orvanta::Communication::IGMP::ProtocolInfo::GetCumulativeSnapshot;
    static constexpr const char* kObjectName = "IGMPProtocolInfo";
    static constexpr StatisticsFinalizeOrder kFinalizeOrder = StatisticsFinalizeOrder::DestroyThenDiscard;
};

class IGMPProtocolInfo : public MulticastStatistics<IGMPProtocolInfo, IGMPProtocolInfoFamily> {
public:
    // Creates the server object and reads the first snapshot, waiting.
    explicit IGMPProtocolInfo(IGMPProtocol& protocol);
    ~IGMPProtocolInfo() override;

    // The counter attributes, each named after its getter without "Get".
    void RegisterAttributes();

    // Each: the counter of the last snapshot; std::runtime_error "Key not
    // found in stats: <code>" when it did not carry it.
    std::int64_t RxGet() const;
    std::int64_t RxQueriesGet() const;
    std::int64_t RxReportsGet() const;
    std::int64_t RxVersion1QueriesGet() const;
    std::int64_t RxVersion1ReportsGet() const;
    std::int64_t RxVersion2QueriesGet() const;
    std::int64_t RxVersion2ReportsGet() const;
    std::int64_t RxVersion2LeavesGet() const;
    std::int64_t RxVersion3QueriesGet() const;
    std::int64_t RxVersion3ReportsGet() const;
    std::int64_t TxGet() const;
    std::int64_t TxReportsGet() const;
    std::int64_t TxVersion1ReportsGet() const;
    std::int64_t TxVersion2ReportsGet() const;
    std::int64_t TxVersion2LeavesGet() const;
    std::int64_t TxVersion3ReportsGet() const;

    // The protocol given at construction.
    IGMPProtocol* GetIGMPProtocol() const;
};

}  // namespace API
