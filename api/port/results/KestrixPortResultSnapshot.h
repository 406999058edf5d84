// The latest receive counters of one traffic port: the unicast and the
// broadcast record as the server reports them and the combined record the
// client computes from those two.
//
// A child of its port, made by KestrixPort::ResultGet; the constructor
// fetches the counters once ("Port.GetCounters", waiting). Refresh asks
// again; API::Kestrix::ResultsRefresh refreshes many snapshots with one
// "Port.GetCounters/Batch" request per server when the server offers it.
// The three records stay the same objects across refreshes and show the
// new counters; Clear replaces them by new records without counters.
// One thread at a time; refreshes wait on the network.
#pragma once

#include <cstdint>

#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "api/results/RefreshableResult.h"
#include "communication/PortCounterTypes.h"

namespace API {

class KestrixPort;
class KestrixPortResultRxData;

class KestrixPortResultSnapshot
    : public OwnerRefreshedResult<KestrixPortResultSnapshot, Orvanta::Communication::Port::GetCounters>,
      public proxy::Proxiable<KestrixPortResultSnapshot> {
public:
    // Sends "Port.GetCounters" and waits; its errors leave the constructor.
    explicit KestrixPortResultSnapshot(KestrixPort& port);
    ~KestrixPortResultSnapshot() override;

    // Registers "Timestamp" and "Refresh.Timestamp".
    bool Initialize() override;
    // Releases the records; sends nothing.
    bool Finalize() override;

    // Never null on a live snapshot; not owned by the caller.
    KestrixPortResultRxData* RxUnicastGet();
    KestrixPortResultRxData* RxBroadcastGet();
    KestrixPortResultRxData* RxAllGet();

    // The unicast record's Timestamp and IntervalDuration counters.
    std::int64_t TimestampGet() const;
    std::int64_t IntervalDurationGet() const;
    // Server time of the last accepted request, ns since the epoch; 0
    // after Clear. Never throws.
    std::int64_t RefreshTimestampGet() const;

    // Local reset: the refresh time stamp goes to 0 and the records are
    // replaced by new ones without counters; sends nothing.
    void Clear();

    // Stores one decoded "Port.GetCounters" reply.
    void AcceptResult(const Orvanta::Communication::Port::Result& result);

private:
    class Impl;
    Impl& impl() const { return impl_.Get(); }
    PrivateImpl<KestrixPortResultSnapshot, Impl> impl_;
};

}  // namespace API
