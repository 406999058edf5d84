/*
 * Implements the latency distribution receiver and the port's add, list and remove calls for it.
 * The constructor creates the receiver on the server and reads its range into a local state, which
 * also caches the accepted filter and holds the snapshot and history slots. Bucket width and count
 * and every tag setting are asked of or sent to the server at each call. ResultGet replaces its
 * snapshot on every call, while the history is kept.
 */
#include "api/latency/LatencyDistribution.h"

#include <tuple>

#include "api/core/ChildObject.h"
#include "api/frametag/FrameTagFormat.h"
#include "api/frametag/FrameTagMetrics.h"
#include "api/frametag/FrameTagTx.h"
#include "api/latency/LatencyDistributionResultHistory.h"
#include "api/latency/LatencyDistributionResultSnapshot.h"
#include "api/port/KestrixPort.h"
#include "api/port/KestrixPortImpl.h"
#include "communication/LatencyTrackerTypes.h"

namespace API {

namespace TrackerCommands = Orvanta::Communication::Latency::Tracker;

// Released in reverse order: the filter, the history, the snapshot.
class LatencyDistributionImpl {
public:
    ChildObject<LatencyDistributionResultSnapshot> snapshot;
    ChildObject<LatencyDistributionResultHistory> history;
    // Overwritten in the constructor by the range the server reports.
    LatencyDistributionRange range{0, 0};
    std::string filter;
};

LatencyDistribution::LatencyDistribution(KestrixPort& port)
    : RemoteObject(port, "LatencyDistribution", CreateUnder<TrackerCommands::Create>(port),
                   &SendDestroy<TrackerCommands::Destroy>) {
    // The state is set before GetRange so that the reply can be stored in it.
    ImplReset(new LatencyDistributionImpl);
    try {
        impl().range = getClient().do_send<TrackerCommands::GetRange>(std::make_tuple(getRemoteId()));
    } catch (...) {
        // The server holds a receiver nobody will own: destroy it.
        SendDestroy<TrackerCommands::Destroy>(getClient(), getRemoteId());
        // The original error is rethrown after the destroy, so the caller sees why creation
        // failed.
        throw;
    }
}

LatencyDistribution::~LatencyDistribution() = default;

bool LatencyDistribution::Initialize() {
    RegisterAttribute("Filter", [this] { return FilterGet(); });
    return RemoteObject::Initialize();
}

void LatencyDistribution::FilterSet(const std::string& filter) {
    LatencyDistributionImpl& state = impl();
    getClient().do_send<TrackerCommands::SetFilter>(std::make_tuple(getRemoteId(), filter));
    // Cached only after the send returns; unlike LatencyBasic, no result is cleared here.
    state.filter = filter;
}

std::string LatencyDistribution::FilterGet() const { return impl().filter; }

void LatencyDistribution::RangeSet(std::int64_t minimum, std::int64_t maximum) {
    LatencyDistributionImpl& state = impl();
    getClient().do_send<TrackerCommands::SetRange>(
        std::make_tuple(getRemoteId(), static_cast<long long>(minimum), static_cast<long long>(maximum)));
    state.range = LatencyDistributionRange(minimum, maximum);
}

LatencyDistributionRange LatencyDistribution::RangeGet() const { return impl().range; }

// Read from the cache, with no request.
std::int64_t LatencyDistribution::RangeMinimumGet() const { return impl().range.first; }

std::int64_t LatencyDistribution::RangeMaximumGet() const { return impl().range.second; }

// Not cached, since the server derives it from the range: the default [0, 1 s[ in 1000 buckets
// gives 1 000 000 ns.
std::int64_t LatencyDistribution::BucketWidthGet() const {
    return getClient().do_send<TrackerCommands::GetBucketWidth>(std::make_tuple(getRemoteId()));
}

int LatencyDistribution::BucketCountGet() const {
    return getClient().do_send<TrackerCommands::GetBucketCount>(std::make_tuple(getRemoteId()));
}

// Only the server's counters are reset; a snapshot already handed out keeps its counts.
void LatencyDistribution::ResultClear() {
    getClient().do_send<TrackerCommands::Reset>(std::make_tuple(getRemoteId()));
}

LatencyDistributionResultSnapshot* LatencyDistribution::ResultGet() {
    // There is no emptiness check, so each call builds a fresh snapshot. The new one is made
    // before SetChild runs, so a failed fetch throws first and the previous snapshot stays.
    return SetChild(impl().snapshot, new LatencyDistributionResultSnapshot(*this));
}

LatencyDistributionResultHistory* LatencyDistribution::ResultHistoryGet() {
    LatencyDistributionImpl& state = impl();
    // Unlike the snapshot, the history is built only once.
    if (!state.history) SetChild(state.history, new LatencyDistributionResultHistory(*this));
    return state.history.Get();
}

void LatencyDistribution::SetTagFormat(const packet::TagFormat& format) {
    getClient().do_send<TrackerCommands::SetTagFormat>(std::make_tuple(getRemoteId(), format));
}

void LatencyDistribution::SetTagMetrics(const packet::TagMetrics& metrics) {
    getClient().do_send<TrackerCommands::SetTagMetrics>(std::make_tuple(getRemoteId(), metrics));
}

void LatencyDistribution::SetTagPosition(FrameTag::frame_position_type position) {
    getClient().do_send<TrackerCommands::SetTagPosition>(std::make_tuple(getRemoteId(), static_cast<int>(position)));
}

void LatencyDistribution::SetDefaultTagFormat() {
    getClient().do_send<TrackerCommands::SetDefaultTagFormat>(std::make_tuple(getRemoteId()));
}

void LatencyDistribution::SetDefaultTagMetrics() {
    getClient().do_send<TrackerCommands::SetDefaultTagMetrics>(std::make_tuple(getRemoteId()));
}

void LatencyDistribution::SetDefaultTagPosition() {
    getClient().do_send<TrackerCommands::SetDefaultTagPosition>(std::make_tuple(getRemoteId()));
}

packet::TagFormat LatencyDistribution::GetTagFormat() const {
    return TagFormatFromReply(getClient().do_send<TrackerCommands::GetTagFormat>(std::make_tuple(getRemoteId())));
}

packet::TagMetrics LatencyDistribution::GetTagMetrics() const {
    return getClient().do_send<TrackerCommands::GetTagMetrics>(std::make_tuple(getRemoteId()));
}

FrameTag::frame_position_type LatencyDistribution::GetTagPosition() const {
    return static_cast<FrameTag::frame_position_type>(
        getClient().do_send<TrackerCommands::GetTagPosition>(std::make_tuple(getRemoteId())));
}

void LatencyDistribution::FrameTagSet(FrameTagTx& tag) {
    // These are three separate waiting commands: if a later one fails, the earlier settings are
    // already on the server.
    SetTagFormat(tag.FormatGet()->GetPacketTagFormat());
    SetTagMetrics(tag.MetricsGet()->GetPacketTagMetrics());
    SetTagPosition(tag.PositionGet());
}

// The port's receiver list creates, lists and removes these receivers.
LatencyDistribution* KestrixPort::RxLatencyDistributionAdd() { return impl().add(impl().latencyDistributions); }
std::vector<LatencyDistribution*> KestrixPort::RxLatencyDistributionGet() {
    return impl().latencyDistributions.Objects();
}
void KestrixPort::RxLatencyDistributionRemove(LatencyDistribution& receiver) {
    impl().latencyDistributions.Remove(&receiver);
}

}  // namespace API
