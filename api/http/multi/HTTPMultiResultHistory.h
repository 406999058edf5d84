// The history of a multi-session HTTP client's or server's counters: the
// cumulative and the interval samples the server reports
// ("HTTP.MultiClient.GetHistory" or "HTTP.MultiServer.GetHistory"), each
// appended to its list in the order received, without ordering by time,
// removing duplicates or a length limit. The latest sample is the one
// received last; a lookup by time finds the oldest sample whose time stamp
// (counter Timestamp) is exactly the one asked for.
//
// A child of its client or server, made by the owner's ResultHistoryGet
// through Create (which sends nothing); Initialize fetches once, waiting.
// The history speaks with its owner's connection and remote id and has no
// remote object of its own. Refresh fetches again and appends;
// API::Kestrix::ResultsRefresh fetches many with one "/Batch" request per
// server and kind of owner when the server lists it. A reply that fails
// before the merge changes nothing. Samples handed out stay valid until
// Clear or the history's release. One thread at a time; refreshes wait on
// the network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "api/core/Proxy.h"
#include "api/http/multi/HTTPMultiResultData.h"
#include "api/results/RefreshableResult.h"
#include "api/results/ResultHistory.h"
#include "communication/HTTPMultiClientTypes.h"
#include "rpc/ClientObject.h"

namespace API {

class HTTPMultiClient;
class HTTPMultiServer;

class HTTPMultiResultHistory : public AbstractRefreshableResult,
                               public Orvanta::RPC::AbstractClientObject,
                               public proxy::Proxiable<HTTPMultiResultHistory> {
public:
    using Record = Orvanta::Communication::HTTP::MultiClient::History;

    // A new, empty history of the owner; owned by the caller, who
    // initialises it. Sends nothing.
    static HTTPMultiResultHistory* Create(HTTPMultiClient& client);
    static HTTPMultiResultHistory* Create(HTTPMultiServer& server);
    ~HTTPMultiResultHistory() override = 0;

    // Registers "RefreshTimestamp", then fetches once; its errors propagate.
    bool Initialize() override;
    // Sends nothing.
    bool Finalize() override;

    // Samples, oldest first. The lookups raise PrivateExceptions::OutOfRange
    // for an index past the end, a time stamp no sample carries or an
    // empty list; a sample without a time stamp met by a lookup by time
    // raises its PrivateExceptions::CounterUnavailable.
    std::vector<HTTPMultiResultData*> CumulativeGet() const;
    HTTPMultiResultData* CumulativeGetByIndex(std::size_t index) const;
    HTTPMultiResultData* CumulativeGetByTime(std::int64_t timestamp) const;
    HTTPMultiResultData* CumulativeLatestGet() const;
    std::size_t CumulativeLengthGet() const;
    std::vector<HTTPMultiResultData*> IntervalGet() const;
    HTTPMultiResultData* IntervalGetByIndex(std::size_t index) const;
    HTTPMultiResultData* IntervalGetByTime(std::int64_t timestamp) const;
    HTTPMultiResultData* IntervalLatestGet() const;
    std::size_t IntervalLengthGet() const;

    // Releases every sample; keeps the refresh time stamp; sends nothing.
    void Clear();
    // The server's time stamp of the last reply, ns since the epoch; 0
    // before the first.
    std::int64_t RefreshTimestampGet() const { return refreshTimestamp_; }

    // Merges one reply: its time stamp, then a new sample per cumulative
    // map, then one per interval map, each appended. A sample that fails
    // to initialise propagates; what was merged before it stays.
    void setResult(const Record& record);

protected:
    // Placed under `owner`, speaking with the owner's client and id.
    template <class Owner>
    explicit HTTPMultiResultHistory(Owner& owner)
        : AbstractRefreshableResult(owner, "HTTPMultiResultHistory"),
          Orvanta::RPC::AbstractClientObject(owner.getClient(), owner.getRemoteId()) {}

private:
    std::int64_t refreshTimestamp_ = 0;
    ResultSampleList<HTTPMultiResultData> cumulative_{Cumulative};
    ResultSampleList<HTTPMultiResultData> interval_{Interval};
};

}  // namespace API
