// One sample of a multi-session HTTP history: the aggregate counters since
// the start (cumulative) or over one sampling interval, as the server
// reported them, with the values derived from them (HTTPMultiCounters).
// Its time is counter Timestamp, its interval counter SnapshotInterval.
//
// Made by its history for every counter map received and owned by it; it
// never changes, sends nothing and is not among the history's described
// children. One thread at a time.
#pragma once

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"
#include "api/http/multi/HTTPMultiCounters.h"

namespace API {

class HTTPMultiResultHistory;

class HTTPMultiResultData : public AbstractObject,
                            public HTTPMultiCounters,
                            public proxy::Proxiable<HTTPMultiResultData> {
public:
    HTTPMultiResultData(HTTPMultiResultHistory& history, const CounterMap& counters);
    ~HTTPMultiResultData() override;

    // Registers the byte counts, speeds, connection and session counts.
    bool Initialize() override;
    bool Finalize() override;
};

}  // namespace API
