// One sample of a port's counter history: the port's receive counters at
// one server time, cumulative or over one sampling interval, as a unicast,
// a broadcast and a combined record.
//
// Made by the history for every sample it receives and owned by it; a
// sample sends nothing itself, but building its combined record asks the
// history for the sampling interval when neither map holds the interval
// duration. It is not among the history's described children. One thread
// at a time.
#pragma once

#include <cstdint>

#include "api/core/AbstractObject.h"
#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "api/results/RefreshableResult.h"
#include "communication/PortCounterTypes.h"

namespace API {

class KestrixPortResultHistory;
class KestrixPortResultRxData;

class KestrixPortResultData : public AbstractObject, public proxy::Proxiable<KestrixPortResultData> {
public:
    KestrixPortResultData(KestrixPortResultHistory& history, const Orvanta::Communication::Port::Snapshot& counters,
                          ResultDataType type);
    ~KestrixPortResultData() override;

    // Registers "Snapshot.Type" and "Timestamp".
    bool Initialize() override;
    // Releases the records.
    bool Finalize() override;

    // Not owned by the caller; the same objects for the sample's life.
    KestrixPortResultRxData* RxUnicastGet();
    KestrixPortResultRxData* RxBroadcastGet();
    KestrixPortResultRxData* RxAllGet();

    // The unicast record's Timestamp and IntervalDuration counters; the
    // history orders its samples by the time stamp.
    std::int64_t TimestampGet() const;
    std::int64_t IntervalDurationGet() const;
    ResultDataType TypeGet() const;

    // Takes over new counters; the records stay the same objects.
    void UpdateCounters(const Orvanta::Communication::Port::Snapshot& counters);
    void UpdateCounters(const KestrixPortResultData& other);

private:
    class Impl;
    Impl& impl() const { return impl_.Get(); }
    PrivateImpl<KestrixPortResultData, Impl> impl_;
};

}  // namespace API
