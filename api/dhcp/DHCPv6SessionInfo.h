// The statistics of a port's DHCPv6 client: messages sent and received and
// the times of the last Solicit, Advertise, Request and Reply.
//
// Made by DHCPv6Protocol::DHCPv6SessionInfoGet and owned by that client.
// The constructor sends "DHCPv6.SessionInfo.CreateSessionInfo" and then
// fetches the statistics once; Refresh (on this object or an ancestor)
// fetches them again and replaces them whole, only when the reply decoded.
// The getters answer from the last refresh without a command. Finalize
// sends nothing. One thread at a time; no locks.
#pragma once

#include <cstdint>

#include "api/core/RemoteObject.h"

namespace API {

class DHCPv6Protocol;
class DHCPSessionStatistics;

class DHCPv6SessionInfo
    : public RemoteObject<DHCPv6SessionInfo, DHCPv6Protocol, AbstractObject, DHCPSessionStatistics> {
public:
    explicit DHCPv6SessionInfo(DHCPv6Protocol& protocol);
    ~DHCPv6SessionInfo() override;

    bool Initialize() override;
    bool Finalize() override;

    // The server's time stamp of the last refresh, nanoseconds.
    std::int64_t RefreshTimestampGet() const;
    // PrivateExceptions::CounterUnavailable naming the statistic when the
    // last refresh did not carry it. Time stamps are nanoseconds since the
    // epoch.
    std::int64_t TxGet() const;
    std::int64_t RxGet() const;
    std::int64_t SolicitTimestampLastGet() const;
    std::int64_t AdvertiseTimestampLastGet() const;
    std::int64_t RequestTimestampLastGet() const;
    std::int64_t ReplyTimestampLastGet() const;

protected:
    void RefreshImpl() override;
};

}  // namespace API
