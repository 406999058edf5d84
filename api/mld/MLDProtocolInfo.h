// The message counters of one MLD protocol object, as the server last
// reported them (the shared design of api/multicast/MulticastStatistics.h).
//
// Made by the protocol's ProtocolInfoGet, owned by the protocol. The
// constructor sends "MLD.ProtocolInfo.Create" with the protocol's id, then
// one "MLD.ProtocolInfo.GetCumulativeSnapshot"; Finalize sends
// "MLD.ProtocolInfo.Destroy", waits, then drops the cache. Getters read the
// cache only; a counter the last snapshot lacked throws std::runtime_error
// "Key not found in stats: <code>".
#pragma once

#include <cstdint>

#include "api/multicast/MulticastStatistics.h"

namespace API {

class MLDProtocol;

struct MLDProtocolStatisticsFamily {
    using Parent = MLDProtocol;
    using Create = Orvanta::Communication::MLD::ProtocolInfo::Create;
    using Destroy = Orvanta::Communication::MLD::ProtocolInfo::Destroy;
    using Snapshot = Orvanta::Communication::MLD::ProtocolInfo::GetCumulativeSnapshot;
    static constexpr const char* kObjectName = "MLDProtocolInfo";
    static constexpr StatisticsFinalizeOrder kFinalizeOrder = StatisticsFinalizeOrder::DestroyThenDiscard;
};

class MLDProtocolInfo : public MulticastStatistics<MLDProtocolInfo, MLDProtocolStatisticsFamily> {
public:
    explicit MLDProtocolInfo(MLDProtocol& protocol);
    ~MLDProtocolInfo() override;

    // One attribute per counter, named after its getter without "Get".
    void RegisterAttributes();

    std::int64_t RxGet() const;                         // 100
    std::int64_t RxListenerQueriesGet() const;          // 101
    std::int64_t RxListenerReportsGet() const;          // 102
    std::int64_t RxVersion1ListenerQueriesGet() const;  // 103
    std::int64_t RxVersion1ListenerReportsGet() const;  // 104
    std::int64_t RxVersion1ListenerDonesGet() const;    // 105
    std::int64_t RxVersion2ListenerQueriesGet() const;  // 106
    std::int64_t RxVersion2ListenerReportsGet() const;  // 107
    std::int64_t TxGet() const;                         // 200
    std::int64_t TxListenerReportsGet() const;          // 201
    std::int64_t TxVersion1ListenerReportsGet() const;  // 202
    std::int64_t TxVersion1ListenerDonesGet() const;    // 203
    std::int64_t TxVersion2ListenerReportsGet() const;  // 204

    MLDProtocol* GetMLDProtocol() const;
};

}  // namespace API
