// The cumulative counters of one HTTP session as the server last reported
// them ("HTTP.SessionInfo.GetCumulativeSnapshot"), with the totals, rates
// and average data speed derived from them.
//
// A child of its session information, made by HTTPSessionInfo::ResultGet;
// the constructor reads the counters once (waiting) and fails with the
// read. Refresh reads them again; API::Kestrix::ResultsRefresh reads many
// with one "/Batch" request per server when the server lists it. Each
// accepted reply replaces the counters whole; a failed one changes
// nothing. One thread at a time; refreshes wait on the network.
#pragma once

#include <cstdint>

#include "api/core/Proxy.h"
#include "api/http/results/HTTPSessionCounters.h"
#include "api/results/RefreshableResult.h"
#include "communication/HTTPSessionTypes.h"

namespace API {

class HTTPResultSnapshot
    : public OwnerRefreshedResult<HTTPResultSnapshot, Orvanta::Communication::HTTP::SessionInfo::GetCumulativeSnapshot>,
      public HTTPSessionCounters,
      public proxy::Proxiable<HTTPResultSnapshot> {
public:
    using Record = Orvanta::Communication::HTTP::SessionInfo::Result;

    explicit HTTPResultSnapshot(HTTPSessionInfo& session);
    ~HTTPResultSnapshot() override;

    // Registers the counter attributes.
    bool Initialize() override;
    // Sends nothing: the snapshot has no remote object of its own.
    bool Finalize() override;

    // Counter 130: when the server was asked for the counters held.
    std::int64_t RefreshTimestampGet() const;
    // The reply's own time stamp.
    std::int64_t TimeSnapshotRequested() const;

    // Stores one reply whole.
    void AcceptResult(const Record& record);
    // Replaces the counters; the reply's time stamp stays.
    void update(CounterMap counters);

protected:
    const CounterMap& CountersRef() const override { return record_.counters; }
    const HTTPSessionInfo* SessionInfoOf() const override;

private:
    HTTPSessionInfo& session_;
    Record record_;
};

}  // namespace API
