// The cumulative transmit counters of one stream as the traffic server last
// reported them.
//
// A child of its stream, made by Stream::ResultGet; the constructor fetches the
// counters once ("Stream.GetCounters", waiting) and its errors leave it. Refresh asks
// again; API::Kestrix::ResultsRefresh refreshes many snapshots with one
// "Stream.GetCounters/Batch" request per server when the server offers it. A
// reply without IntervalDuration takes the sampling interval of the
// stream's history, creating the history when there is none. Getters never
// ask the server. One thread at a time.
#pragma once

#include "api/core/Proxy.h"
#include "api/results/CounterResults.h"
#include "communication/StreamTypes.h"

namespace API {

class Stream;
class StreamMobile;

class StreamResultSnapshot
    : public Detail::CounterResultSnapshot<StreamResultSnapshot, Orvanta::Communication::Stream::GetCounters>,
      public proxy::Proxiable<StreamResultSnapshot> {
public:
    explicit StreamResultSnapshot(Stream& owner);
    // The same on the endpoint's object; defined in its area.
    explicit StreamResultSnapshot(StreamMobile& owner);
    ~StreamResultSnapshot() override;

    // Registers one attribute per counter and "Refresh.Timestamp".
    bool Initialize() override;
};

}  // namespace API
