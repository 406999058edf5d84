/*
 * Implements the latency-distribution receiver. The constructor creates it on the server, then
 * reads and caches the bucket range. RangeSet sends the new range and updates the cache; the
 * bucket width and count are always asked. Results differ by kind: each ResultGet swaps in a
 * freshly built snapshot, while the history is made once and kept.
 */
#include "api/endpointtraffic/LatencyDistributionMobile.h"

#include <tuple>

#include "api/core/ChildObject.h"
#include "api/latency/LatencyDistributionResultHistory.h"
#include "api/latency/LatencyDistributionResultSnapshot.h"
#include "api/rendezvous/WirelessEndpoint.h"

namespace API {

namespace MobileTrackerWire = Orvanta::Communication::Latency::Tracker;

// Released in reverse order: the history, then the snapshot.
struct LatencyDistributionMobile::State {
    ChildObject<LatencyDistributionResultSnapshot> snapshot;
    ChildObject<LatencyDistributionResultHistory> history;
    // Filled from the server's GetRange in the constructor, then changed only by a successful
    // RangeSet.
    int64_t rangeMinimum = 0;
    int64_t rangeMaximum = 0;
};

LatencyDistributionMobile::LatencyDistributionMobile(WirelessEndpoint& endpoint)
    : RemoteObject(endpoint, "LatencyDistributionMobile", CreateUnder<MobileTrackerWire::Create>(endpoint),
                   &SendDestroy<MobileTrackerWire::Destroy>),
      state_(new State) {
    // A failing GetRange makes the constructor throw after the server object exists.
    try {
        const MobileTrackerWire::Range range =
            getClient().do_send<MobileTrackerWire::GetRange>(std::make_tuple(getRemoteId()));
        state_->rangeMinimum = range.first;
        state_->rangeMaximum = range.second;
    } catch (...) {
        // The Destroy is sent without waiting, and throw; passes on the original error unchanged.
        getClient().send_no_return<MobileTrackerWire::Destroy>(getRemoteId());
        throw;
    }
}

LatencyDistributionMobile::~LatencyDistributionMobile() {
    // Releases the history before the snapshot.
    state_->history.reset();
    state_->snapshot.reset();
}

bool LatencyDistributionMobile::Initialize() {
    RegisterFilterAttributes();
    return RemoteObject::Initialize();
}

void LatencyDistributionMobile::FilterSet(const std::string&) {}

std::string LatencyDistributionMobile::FilterGet() const { return ComposedFilter(); }

void LatencyDistributionMobile::RangeSet(int64_t minimum, int64_t maximum) {
    // The bounds go out unchecked; the cache changes only once the server accepted them.
    getClient().do_send<MobileTrackerWire::SetRange>(std::make_tuple(getRemoteId(), minimum, maximum));
    state_->rangeMinimum = minimum;
    state_->rangeMaximum = maximum;
}

std::pair<int64_t, int64_t> LatencyDistributionMobile::RangeGet() const {
    return {state_->rangeMinimum, state_->rangeMaximum};
}
int64_t LatencyDistributionMobile::RangeMinimumGet() const { return state_->rangeMinimum; }
int64_t LatencyDistributionMobile::RangeMaximumGet() const { return state_->rangeMaximum; }

int64_t LatencyDistributionMobile::BucketWidthGet() const {
    // Width and count come from the server each call, so they follow any range the server applied.
    return getClient().do_send<MobileTrackerWire::GetBucketWidth>(std::make_tuple(getRemoteId()));
}

int32_t LatencyDistributionMobile::BucketCountGet() const {
    return getClient().do_send<MobileTrackerWire::GetBucketCount>(std::make_tuple(getRemoteId()));
}

void LatencyDistributionMobile::ResultClear() {
    // Resets the server's counters only; the held snapshot and history keep their values.
    getClient().do_send<MobileTrackerWire::Reset>(std::make_tuple(getRemoteId()));
}

LatencyDistributionResultSnapshot* LatencyDistributionMobile::ResultGet() {
    // The new snapshot is built, and fetches, before the swap. If its constructor throws,
    // state_->snapshot is untouched.
    ChildObject<LatencyDistributionResultSnapshot> fresh =
        ChildObject<LatencyDistributionResultSnapshot>::Create(new LatencyDistributionResultSnapshot(*this));
    // After the swap, fresh holds the previous snapshot and releases it when it leaves scope, so a
    // pointer from an earlier call names a released object.
    std::swap(state_->snapshot, fresh);
    return state_->snapshot.Get();
}

LatencyDistributionResultHistory* LatencyDistributionMobile::ResultHistoryGet() {
    ChildObject<LatencyDistributionResultHistory>& slot = state_->history;
    // Built once on first call (which fetches once) and returned unchanged afterwards.
    return slot ? slot.Get() : SetChild(slot, new LatencyDistributionResultHistory(*this));
}

}  // namespace API
