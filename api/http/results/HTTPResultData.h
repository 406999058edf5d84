// One sample of an HTTP session's history: the counters of the session up
// to the sample's time (cumulative) or of one sampling interval, as the
// server reported them. The rates of an interval sample take the interval
// duration (counter IntervalDuration) as their duration.
//
// Made by the history for every sample it keeps and owned by it; a sample
// sends nothing and is not among the history's described children. One
// thread at a time.
#pragma once

#include <cstdint>

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"
#include "api/http/results/HTTPSessionCounters.h"
#include "api/results/RefreshableResult.h"

namespace API {

class HTTPResultHistory;

class HTTPResultData : public AbstractObject, public HTTPSessionCounters, public proxy::Proxiable<HTTPResultData> {
public:
    HTTPResultData(HTTPResultHistory& history, const CounterMap& counters, ResultDataType type);
    ~HTTPResultData() override;

    // Registers the counter attributes.
    bool Initialize() override;
    bool Finalize() override;

    ResultDataType TypeGet() const { return type_; }
    // Counter 130.
    std::int64_t TimeSnapshotRequested() const;

    // Replaces the counters whole; the kind stays.
    void update(const CounterMap& counters) { counters_ = counters; }

protected:
    const CounterMap& CountersRef() const override { return counters_; }
    const HTTPSessionInfo* SessionInfoOf() const override;
    std::int64_t RxDurationGet() const override;
    std::int64_t TxDurationGet() const override;

private:
    CounterMap counters_;
    ResultDataType type_;
};

}  // namespace API
