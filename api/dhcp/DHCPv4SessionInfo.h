// The statistics and lease of a port's DHCPv4 client.
//
// Made by DHCPv4Protocol::DHCPv4SessionInfoGet and owned by that client.
// The constructor sends "DHCPv4.SessionInfo.CreateSessionInfo" and then
// fetches the statistics once; Refresh (on this object or an ancestor)
// fetches them again and replaces them whole, only when the reply decoded.
// The statistic getters answer from the last refresh without a command;
// the lease getters ask the server on every call. Finalize sends nothing.
// One thread at a time; no locks.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "api/core/RemoteObject.h"

namespace API {

class DHCPv4Protocol;
class DHCPSessionStatistics;

class DHCPv4SessionInfo
    : public RemoteObject<DHCPv4SessionInfo, DHCPv4Protocol, AbstractObject, DHCPSessionStatistics> {
public:
    explicit DHCPv4SessionInfo(DHCPv4Protocol& protocol);
    ~DHCPv4SessionInfo() override;

    bool Initialize() override;
    bool Finalize() override;

    // The server's time stamp of the last refresh, nanoseconds.
    std::int64_t RefreshTimestampGet() const;
    // From the last refresh; PrivateExceptions::CounterUnavailable naming
    // the statistic when that refresh did not carry it. Time stamps are
    // nanoseconds since the epoch.
    std::int64_t RxGet() const;
    std::int64_t TxGet() const;
    std::int64_t DiscoverTimestampLastGet() const;
    std::int64_t OfferTimestampLastGet() const;
    std::int64_t RequestTimestampLastGet() const;
    std::int64_t AckTimestampLastGet() const;

    // Asked on every call. The transaction id is a signed 32-bit value.
    std::int64_t TransactionIDGet() const;
    // Nanoseconds.
    std::int64_t LeaseTimeGet() const;
    std::string SiAddrGet() const;
    std::string GiAddrGet() const;
    std::string DHCPServerAddrGet() const;
    // Option number to value text, for the options received.
    std::map<std::int64_t, std::string> DHCPOptionGet() const;

protected:
    void RefreshImpl() override;

private:
    void RegisterAttributes();
};

}  // namespace API
