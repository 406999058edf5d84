// The basic latency receiver of a wireless endpoint: measures the latency
// of the time-tagged frames the endpoint receives that match its filter
// fields (EndpointReceiverFilter.h), for its duration.
//
// Made by WirelessEndpoint::RxLatencyBasicAdd, which owns it: the
// constructor waits for "Latency.Basic.Create" with the endpoint's id;
// Initialize sends nothing. The tag operations ask the server on every
// call. The snapshot and the history are made on first use; the snapshot
// reads its counters only (without IntervalDuration in the reply that
// counter stays unavailable). Finalize releases the filter, the history
// and the snapshot, then sends "Latency.Basic.Destroy" without waiting. One
// thread at a time; no locks.
#pragma once

#include <string>

#include "api/core/RemoteObject.h"
#include "api/endpointtraffic/EndpointLatency.h"
#include "api/endpointtraffic/EndpointReceiverFilter.h"
#include "api/results/ResultOwner.h"
#include "communication/LatencyBasicTypes.h"

namespace API {

class LatencyBasicMobileImpl;
class LatencyBasicResultHistory;
class LatencyBasicResultSnapshot;
class WirelessEndpoint;

namespace Detail {
KESTRIX_ENDPOINT_FILTER_FAMILY(LatencyBasicFilterFamily, Orvanta::Communication::Latency::Basic);
KESTRIX_ENDPOINT_TAG_FAMILY(LatencyBasicTagFamily, Orvanta::Communication::Latency::Basic);
}  // namespace Detail

class LatencyBasicMobile
    : public RemoteObject<LatencyBasicMobile, WirelessEndpoint, Detail::EndpointLatency<Detail::LatencyBasicTagFamily>,
                          LatencyBasicMobileImpl>,
      public ResultOwner,
      public Detail::EndpointReceiverFilter<LatencyBasicMobile, Detail::LatencyBasicFilterFamily> {
public:
    explicit LatencyBasicMobile(WirelessEndpoint& endpoint);
    ~LatencyBasicMobile() override;

    // Registers "Duration" and the three filter fields.
    bool Initialize() override;

    // Does nothing: the filter is the three fields.
    void FilterSet(const std::string& filter) override;
    // " ip src <address> && udp src <port> && udp dst <port>"; may ask the
    // server for each field not yet known.
    std::string FilterGet() const override;

    // "Latency.Basic.ClearCounters"; once the server cleared, the history
    // and then the snapshot (those made) are emptied locally.
    void ResultClear();
    // Made on first use (which fetches once) and owned by the receiver.
    LatencyBasicResultSnapshot* ResultGet();
    LatencyBasicResultHistory* ResultHistoryGet();

    using Impl = LatencyBasicMobileImpl;
};

}  // namespace API
