/*
 * Implements the basic latency receiver and the port's add, list and remove calls for it. The
 * constructor has the server create the receiver and keeps a local state with the cached filter
 * and the snapshot and history, each made on first use. Every tag operation is one command on the
 * receiver's remote id. FilterSet and ResultClear keep the local results in step with the server's
 * counters.
 */
#include "api/latency/LatencyBasic.h"

#include <tuple>

#include "api/core/ChildObject.h"
#include "api/frametag/FrameTagFormat.h"
#include "api/latency/LatencyBasicResultHistory.h"
#include "api/latency/LatencyBasicResultSnapshot.h"
#include "api/port/KestrixPort.h"
#include "api/port/KestrixPortImpl.h"
#include "communication/LatencyBasicTypes.h"

namespace API {

namespace LatencyBasicCommands = Orvanta::Communication::Latency::Basic;

// Released in reverse order: the filter, the history, the snapshot.
class LatencyBasicImpl {
public:
    // Empty until ResultGet; Finalize resets it before the base finalises.
    ChildObject<LatencyBasicResultSnapshot> snapshot;
    ChildObject<LatencyBasicResultHistory> history;
    // Holds only a filter the server accepted; starts empty.
    std::string filter;
};

LatencyBasic::LatencyBasic(KestrixPort& port)
    : RemoteObject(port, "LatencyBasic", CreateUnder<LatencyBasicCommands::Create>(port),
                   &SendDestroy<LatencyBasicCommands::Destroy>) {
    // The state must exist before any member that calls impl() runs.
    ImplReset(new LatencyBasicImpl);
}

LatencyBasic::~LatencyBasic() = default;

bool LatencyBasic::Initialize() {
    RegisterAttribute("Filter", [this] { return FilterGet(); });
    return RemoteObject::Initialize();
}

bool LatencyBasic::Finalize() {
    // ImplGetIfSet returns null when no state was set, so Finalize does not fail on a receiver
    // without one; only the snapshot is released here.
    if (LatencyBasicImpl* state = ImplGetIfSet()) state->snapshot.reset();
    return RemoteObject::Finalize();
}

void LatencyBasic::FilterSet(const std::string& filter) {
    LatencyBasicImpl& state = impl();
    // Sent first: if the server refuses and the call throws, the cached filter and the results
    // stay as they were.
    getClient().do_send<LatencyBasicCommands::SetFilter>(std::make_tuple(getRemoteId(), filter));
    state.filter = filter;
    // A new filter starts the counts over, both locally and on the server.
    ResultClear();
}

std::string LatencyBasic::FilterGet() const { return impl().filter; }

LatencyBasicResultSnapshot* LatencyBasic::ResultGet() {
    LatencyBasicImpl& state = impl();
    // Only the first call builds the snapshot; if its constructor throws, the slot stays empty and
    // the next call tries again.
    if (!state.snapshot) SetChild(state.snapshot, new LatencyBasicResultSnapshot(*this));
    return state.snapshot.Get();
}

LatencyBasicResultHistory* LatencyBasic::ResultHistoryGet() {
    LatencyBasicImpl& state = impl();
    if (!state.history) SetChild(state.history, new LatencyBasicResultHistory(*this));
    return state.history.Get();
}

void LatencyBasic::ResultClear() {
    LatencyBasicImpl& state = impl();
    // Only results already made are cleared; none is created here.
    if (state.history) state.history->Clear();
    if (state.snapshot) state.snapshot->Clear();
    getClient().do_send<LatencyBasicCommands::ClearCounters>(std::make_tuple(getRemoteId()));
}

void LatencyBasic::SetTagFormat(const packet::TagFormat& format) {
    getClient().do_send<LatencyBasicCommands::SetTagFormat>(std::make_tuple(getRemoteId(), format));
}

void LatencyBasic::SetTagMetrics(const packet::TagMetrics& metrics) {
    getClient().do_send<LatencyBasicCommands::SetTagMetrics>(std::make_tuple(getRemoteId(), metrics));
}

void LatencyBasic::SetTagPosition(FrameTag::frame_position_type position) {
    // The enum travels as an int; GetTagPosition casts the reply back.
    getClient().do_send<LatencyBasicCommands::SetTagPosition>(
        std::make_tuple(getRemoteId(), static_cast<int>(position)));
}

void LatencyBasic::SetDefaultTagFormat() {
    getClient().do_send<LatencyBasicCommands::SetDefaultTagFormat>(std::make_tuple(getRemoteId()));
}

void LatencyBasic::SetDefaultTagMetrics() {
    getClient().do_send<LatencyBasicCommands::SetDefaultTagMetrics>(std::make_tuple(getRemoteId()));
}

void LatencyBasic::SetDefaultTagPosition() {
    getClient().do_send<LatencyBasicCommands::SetDefaultTagPosition>(std::make_tuple(getRemoteId()));
}

packet::TagFormat LatencyBasic::GetTagFormat() const {
    // The reply goes through TagFormatFromReply to become a packet::TagFormat; metrics and
    // position need no such step.
    return TagFormatFromReply(getClient().do_send<LatencyBasicCommands::GetTagFormat>(std::make_tuple(getRemoteId())));
}

packet::TagMetrics LatencyBasic::GetTagMetrics() const {
    return getClient().do_send<LatencyBasicCommands::GetTagMetrics>(std::make_tuple(getRemoteId()));
}

FrameTag::frame_position_type LatencyBasic::GetTagPosition() const {
    return static_cast<FrameTag::frame_position_type>(
        getClient().do_send<LatencyBasicCommands::GetTagPosition>(std::make_tuple(getRemoteId())));
}

// The port's receiver list creates, lists and removes these receivers; Remove takes the receiver
// by address.
LatencyBasic* KestrixPort::RxLatencyBasicAdd() { return impl().add(impl().latencyBasics); }
std::vector<LatencyBasic*> KestrixPort::RxLatencyBasicGet() { return impl().latencyBasics.Objects(); }
void KestrixPort::RxLatencyBasicRemove(LatencyBasic& receiver) { impl().latencyBasics.Remove(&receiver); }

}  // namespace API
