// The latency-distribution receiver of a wireless endpoint: counts the
// latency of the time-tagged frames the endpoint receives that match its
// filter fields (EndpointReceiverFilter.h) into buckets over a range.
//
// Made by WirelessEndpoint::RxLatencyDistributionAdd, which owns it: the
// constructor waits for "Latency.Tracker.Create" with the endpoint's id,
// then reads the range ("Latency.Tracker.GetRange"); when that read fails
// the new receiver is destroyed on the server ("Latency.Tracker.Destroy",
// not awaited) before the error leaves. The range is cached; the bucket
// width and count are asked on every call. Each ResultGet makes a new
// snapshot (its counters only: without IntervalDuration in the reply that
// counter stays unavailable) and releases the one before; the history is
// made once.
// Finalize sends "Latency.Tracker.Destroy" without waiting and keeps the
// results, which the destructor releases (history, then snapshot). One
// thread at a time; no locks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "api/core/RemoteObject.h"
#include "api/endpointtraffic/EndpointLatency.h"
#include "api/endpointtraffic/EndpointReceiverFilter.h"
#include "api/results/ResultOwner.h"
#include "communication/LatencyTrackerTypes.h"

namespace API {

class LatencyDistributionMobileImpl;
class LatencyDistributionResultHistory;
class LatencyDistributionResultSnapshot;
class WirelessEndpoint;

namespace Detail {
KESTRIX_ENDPOINT_FILTER_FAMILY(LatencyTrackerFilterFamily, Orvanta::Communication::Latency::Tracker);
KESTRIX_ENDPOINT_TAG_FAMILY(LatencyTrackerTagFamily, Orvanta::Communication::Latency::Tracker);
}  // namespace Detail

class LatencyDistributionMobile
    : public RemoteObject<LatencyDistributionMobile, WirelessEndpoint,
                          Detail::EndpointLatency<Detail::LatencyTrackerTagFamily>>,
      public ResultOwner,
      public Detail::EndpointReceiverFilter<LatencyDistributionMobile, Detail::LatencyTrackerFilterFamily> {
public:
    explicit LatencyDistributionMobile(WirelessEndpoint& endpoint);
    ~LatencyDistributionMobile() override;

    // Registers "Duration" and the three filter fields.
    bool Initialize() override;

    // Does nothing: the filter is the three fields.
    void FilterSet(const std::string& filter) override;
    std::string FilterGet() const override;

    // Nanoseconds, the maximum excluded. RangeSet checks nothing and caches
    // once the server accepted.
    void RangeSet(int64_t minimum, int64_t maximum);
    std::pair<int64_t, int64_t> RangeGet() const;
    int64_t RangeMinimumGet() const;
    int64_t RangeMaximumGet() const;
    // Asked on every call.
    int64_t BucketWidthGet() const;
    int32_t BucketCountGet() const;

    // "Latency.Tracker.Reset"; the snapshot and history held keep their
    // values until refreshed.
    void ResultClear();
    // A new snapshot (fetched once) on every call; the one before is
    // released. A failure keeps the one before.
    LatencyDistributionResultSnapshot* ResultGet();
    // Made on first use (which fetches once) and kept.
    LatencyDistributionResultHistory* ResultHistoryGet();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace API
