// The cumulative counters of one multi-session HTTP client or server as
// the server last reported them ("HTTP.MultiClient.GetCumulativeSnapshot"
// or "HTTP.MultiServer.GetCumulativeSnapshot"), with the values derived
// from them (HTTPMultiCounters).
//
// A child of its client or server, made by the owner's ResultGet through
// Create, which reads the counters once (waiting) and fails with the read.
// The snapshot speaks with its owner's connection and remote id and has no
// remote object of its own. Refresh reads the counters again;
// API::Kestrix::ResultsRefresh reads many with one "/Batch" request per
// server and kind of owner when the server lists it, client snapshots and
// server snapshots apart. Each accepted reply replaces the counters whole
// and stamps them with this host's clock; a failed one changes nothing.
// One thread at a time; refreshes wait on the network.
#pragma once

#include <cstdint>

#include "api/core/Proxy.h"
#include "api/http/multi/HTTPMultiCounters.h"
#include "api/results/RefreshableResult.h"
#include "rpc/ClientObject.h"

namespace API {

class HTTPMultiClient;
class HTTPMultiServer;

class HTTPMultiResultSnapshot : public AbstractRefreshableResult,
                                public Orvanta::RPC::AbstractClientObject,
                                public HTTPMultiCounters,
                                public proxy::Proxiable<HTTPMultiResultSnapshot> {
public:
    // A new snapshot of the owner's counters, read once; owned by the
    // caller, who initialises it.
    static HTTPMultiResultSnapshot* Create(HTTPMultiClient& client);
    static HTTPMultiResultSnapshot* Create(HTTPMultiServer& server);
    ~HTTPMultiResultSnapshot() override = 0;

    // Registers the byte counts, speeds, connection and session counts.
    bool Initialize() override;
    // Sends nothing.
    bool Finalize() override;

    // This host's clock when the counters held were stored, ns since the
    // epoch.
    std::int64_t RefreshTimestampGet() const { return refreshTimestamp_; }

    // Stores one reply: the counters whole, then the time stamp.
    void setResult(const CounterMap& counters);

protected:
    // Placed under `owner`, speaking with the owner's client and id.
    template <class Owner>
    explicit HTTPMultiResultSnapshot(Owner& owner)
        : AbstractRefreshableResult(owner, "HTTPMultiResultSnapshot"),
          Orvanta::RPC::AbstractClientObject(owner.getClient(), owner.getRemoteId()) {}

private:
    std::int64_t refreshTimestamp_ = 0;
};

}  // namespace API
