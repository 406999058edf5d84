// The echo counters of one ICMP echo session: requests and replies sent
// and received, with the server time at which they were read.
//
// A child of its session, made by the session's SessionInfoGet; the
// constructor reads the counters once. Refresh reads them again with
// "ICMPv4.SessionInfo.GetCumulativeSnapshot" (ICMPv6: the same in the
// ICMPv6 area), or, on a server that does not list it, with the older
// "ICMPv4.GetStats", whose counters carry no time stamp (it stays as it
// was). API::Kestrix::ResultsRefresh reads many sessions of one server
// with one "/Batch" request when the server lists it. The getters return
// the values of the last refresh and never ask the server; a failed
// refresh changes nothing. One thread at a time; refreshes wait on the
// network.
#pragma once

#include <cstdint>

#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "api/results/RefreshableResult.h"
#include "communication/ICMPCommands.h"

namespace API {

class ICMPEchoSession;
class ICMPv6EchoSession;

class ICMPEchoSessionInfo
    : public AbstractRefreshableResult,
      private RefreshableResultImpl<ICMPEchoSessionInfo,
                                    Orvanta::Communication::ICMPv4::SessionInfo::GetCumulativeSnapshot>,
      public proxy::Proxiable<ICMPEchoSessionInfo> {
public:
    using Refresher =
        RefreshableResultImpl<ICMPEchoSessionInfo, Orvanta::Communication::ICMPv4::SessionInfo::GetCumulativeSnapshot>;

    // Reads the counters once (waiting); its errors leave the constructor.
    explicit ICMPEchoSessionInfo(ICMPEchoSession& session);
    ~ICMPEchoSessionInfo() override;

    // Registers "TxEchoRequests", "TxEchoReplies", "RxEchoRequests" and
    // "RxEchoReplies".
    bool Initialize() override;
    // Drops the counters; sends nothing.
    bool Finalize() override;
    void RefreshImpl() override;

    std::int64_t TxEchoRequestsGet() const;
    std::int64_t TxEchoRepliesGet() const;
    std::int64_t RxEchoRequestsGet() const;
    std::int64_t RxEchoRepliesGet() const;
    // Server time of the last refresh that carried one, ns since the epoch.
    std::int64_t RefreshTimestampGet() const;

    // Batched refresh hooks.
    void AppendToBatch(Refresher::batch_type& batch) const;
    void AcceptResult(const Orvanta::Communication::ICMPv4::ICMPv4Result& result);
    // Stores the counters of an older server's reply; the time stamp stays.
    void StoreCounters(const Orvanta::Communication::ICMPv4::Snapshot& counters);

private:
    class Impl;
    Impl& impl() const { return impl_.Get(); }
    PrivateImpl<ICMPEchoSessionInfo, Impl> impl_;
};

class ICMPv6EchoSessionInfo
    : public AbstractRefreshableResult,
      private RefreshableResultImpl<ICMPv6EchoSessionInfo,
                                    Orvanta::Communication::ICMPv6::SessionInfo::GetCumulativeSnapshot>,
      public proxy::Proxiable<ICMPv6EchoSessionInfo> {
public:
    using Refresher = RefreshableResultImpl<ICMPv6EchoSessionInfo,
                                            Orvanta::Communication::ICMPv6::SessionInfo::GetCumulativeSnapshot>;

    explicit ICMPv6EchoSessionInfo(ICMPv6EchoSession& session);
    ~ICMPv6EchoSessionInfo() override;

    bool Initialize() override;
    bool Finalize() override;
    void RefreshImpl() override;

    std::int64_t TxEchoRequestsGet() const;
    std::int64_t TxEchoRepliesGet() const;
    std::int64_t RxEchoRequestsGet() const;
    std::int64_t RxEchoRepliesGet() const;
    std::int64_t RefreshTimestampGet() const;

    void AppendToBatch(Refresher::batch_type& batch) const;
    void AcceptResult(const Orvanta::Communication::ICMPv6::ICMPv6Result& result);
    void StoreCounters(const Orvanta::Communication::ICMPv6::Snapshot& counters);

private:
    class Impl;
    Impl& impl() const { return impl_.Get(); }
    PrivateImpl<ICMPv6EchoSessionInfo, Impl> impl_;
};

}  // namespace API
