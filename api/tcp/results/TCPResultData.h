// One sample of a TCP connection's history: the counters the server
// reported for one moment, cumulative or of one sampling interval (the
// sample does not know which; its list does).
//
// Made by the history for every sample it keeps and owned by it; a sample
// sends nothing and is not among the history's described children. One
// thread at a time.
#pragma once

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"
#include "api/tcp/TCPCounterValues.h"

namespace API {

class TCPResultHistory;

class TCPResultData : public AbstractObject, public Detail::TCPCounterValues, public proxy::Proxiable<TCPResultData> {
public:
    TCPResultData(TCPResultHistory& history, CounterMap counters);
    ~TCPResultData() override;

    // Registers the counter attributes.
    bool Initialize() override;
    bool Finalize() override;

    // Replaces the counters whole.
    void update(CounterMap counters);

protected:
    const CounterMap& CountersRef() const override { return counters_; }

private:
    CounterMap counters_;
};

}  // namespace API
