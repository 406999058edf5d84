// The cumulative counters of one TCP connection as the server last
// reported them ("TCP.SessionInfo.GetCumulativeSnapshot"), with the byte
// and retransmission totals and the byte rates since the first snapshot.
//
// A child of its TCP session information, made by
// TCPSessionInfo::ResultGet; the constructor reads the counters once
// (waiting) and fails with the read. Refresh reads them again;
// API::Kestrix::ResultsRefresh reads many with one "/Batch" request per
// server when the server lists it. Each accepted reply replaces the time
// stamp and the counters whole; a failed one changes nothing. One thread
// at a time; refreshes wait on the network.
#pragma once

#include <cstdint>

#include "api/core/Proxy.h"
#include "api/results/RefreshableResult.h"
#include "api/tcp/TCPCounterValues.h"
#include "communication/TCPSessionTypes.h"

namespace API {

class TCPSessionInfo;

class TCPResultSnapshot
    : public OwnerRefreshedResult<TCPResultSnapshot, Orvanta::Communication::TCP::SessionInfo::GetCumulativeSnapshot>,
      public Detail::TCPCounterValues,
      public proxy::Proxiable<TCPResultSnapshot> {
public:
    using Record = Orvanta::Communication::TCP::SessionInfo::Result;

    explicit TCPResultSnapshot(TCPSessionInfo& session);
    ~TCPResultSnapshot() override;

    // Registers the counter attributes, "Cumulative/Interval" and the two
    // byte rates.
    bool Initialize() override;
    // Sends nothing: the snapshot has no remote object of its own.
    bool Finalize() override;

    // The server time of the last accepted reply (its first element, not a
    // counter); never throws.
    std::int64_t RefreshTimestampGet() const { return record_.refreshTimestamp; }

    // Stores one reply whole.
    void AcceptResult(const Record& record) { record_ = record; }
    // Replaces the counters; the reply's time stamp stays.
    void update(CounterMap counters);

protected:
    const CounterMap& CountersRef() const override { return record_.counters; }

private:
    Record record_;
};

}  // namespace API
