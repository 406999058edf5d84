/*
 * Client side of the server's sequence-number checker. Construction creates the remote object
 * under the port and installs the private state. Setters send a command and wait before touching
 * any local copy, and the snapshot and history are built lazily into child slots on first request.
 * Only the filter is mirrored locally; every tag getter goes to the server. Changing the filter
 * clears counters on both sides, and Finalize drops the children before the remote object is
 * finalized.
 */
#include "api/outofsequence/OutOfSequence.h"

#include <cstdint>
#include <tuple>

#include "api/core/ChildObject.h"
#include "api/frametag/FrameTagFormat.h"
#include "api/outofsequence/OutOfSequenceResultHistory.h"
#include "api/outofsequence/OutOfSequenceResultSnapshot.h"
#include "api/port/KestrixPort.h"
#include "api/port/KestrixPortImpl.h"
#include "communication/OutOfSequenceTypes.h"

namespace API {

namespace SequenceCommands = Orvanta::Communication::OutOfSequence;

// Members go in reverse: a receiver destroyed without Finalize releases the
// history before the snapshot.
class OutOfSequenceImpl {
public:
    // Written only after the server accepted SetFilter; it starts empty.
    std::string filter;
    ChildObject<OutOfSequenceResultSnapshot> snapshot;
    ChildObject<OutOfSequenceResultHistory> history;
};

// CreateUnder sends Create for the port and supplies the remote id; SendDestroy<Destroy> is handed
// over for teardown.
OutOfSequence::OutOfSequence(KestrixPort& port)
    : RemoteObject(port, "OutOfSequence", CreateUnder<SequenceCommands::Create>(port),
                   &SendDestroy<SequenceCommands::Destroy>) {
    // FilterGet, FilterSet, ResultClear and the result getters all go through impl(), so the state
    // must be installed here.
    ImplReset(new OutOfSequenceImpl);
}

OutOfSequence::~OutOfSequence() = default;

bool OutOfSequence::Initialize() {
    RegisterAttribute("Filter", &OutOfSequence::FilterGet);
    return RemoteObject::Initialize();
}

bool OutOfSequence::Finalize() {
    // ImplGetIfSet yields null when no state is installed, so the children are released only when
    // there is state, snapshot first.
    if (OutOfSequenceImpl* state = ImplGetIfSet()) {
        state->snapshot.reset();
        state->history.reset();
    }
    return RemoteObject::Finalize();
}

void OutOfSequence::FilterSet(const std::string& filter) {
    OutOfSequenceImpl& state = impl();
    // The command is sent before anything changes locally: if the send throws, the cached filter
    // and the counters stay as they were.
    getClient().do_send<SequenceCommands::SetFilter>(std::make_tuple(getRemoteId(), filter));
    state.filter = filter;
    // Counts gathered under the old filter are then cleared on the server and locally.
    ResultClear();
}

std::string OutOfSequence::FilterGet() const { return impl().filter; }

void OutOfSequence::ResultClear() {
    OutOfSequenceImpl& state = impl();
    // The server is cleared first, so a throw here leaves the local snapshot and history
    // untouched; only results already made are cleared, and none is created.
    getClient().do_send<SequenceCommands::ClearCounters>(std::make_tuple(getRemoteId()));
    if (state.snapshot) state.snapshot->Clear();
    if (state.history) state.history->Clear();
}

OutOfSequenceResultSnapshot* OutOfSequence::ResultGet() {
    OutOfSequenceImpl& state = impl();
    // Built on first call. If the constructor's fetch throws, SetChild is not reached and the slot
    // stays empty, so the next call tries again.
    if (!state.snapshot) SetChild(state.snapshot, new OutOfSequenceResultSnapshot(*this));
    return state.snapshot.Get();
}

OutOfSequenceResultHistory* OutOfSequence::ResultHistoryGet() {
    OutOfSequenceImpl& state = impl();
    if (!state.history) SetChild(state.history, new OutOfSequenceResultHistory(*this));
    return state.history.Get();
}

// Hands out the history, creating it if needed.
ResultSampling* OutOfSequence::ResultSamplingGet() { return ResultHistoryGet(); }

void OutOfSequence::SetTagFormat(const packet::TagFormat& format) {
    getClient().do_send<SequenceCommands::SetTagFormat>(std::make_tuple(getRemoteId(), format));
}

void OutOfSequence::SetTagMetrics(const packet::TagMetrics& metrics) {
    getClient().do_send<SequenceCommands::SetTagMetrics>(std::make_tuple(getRemoteId(), metrics));
}

void OutOfSequence::SetTagPosition(FrameTag::frame_position_type position) {
    // The enum goes through int32_t to the int the command carries.
    getClient().do_send<SequenceCommands::SetTagPosition>(
        std::make_tuple(getRemoteId(), static_cast<int>(static_cast<std::int32_t>(position))));
}

void OutOfSequence::SetDefaultTagFormat() {
    getClient().do_send<SequenceCommands::SetDefaultTagFormat>(std::make_tuple(getRemoteId()));
}

void OutOfSequence::SetDefaultTagMetrics() {
    getClient().do_send<SequenceCommands::SetDefaultTagMetrics>(std::make_tuple(getRemoteId()));
}

void OutOfSequence::SetDefaultTagPosition() {
    getClient().do_send<SequenceCommands::SetDefaultTagPosition>(std::make_tuple(getRemoteId()));
}

packet::TagFormat OutOfSequence::GetTagFormat() const {
    return TagFormatFromReply(getClient().do_send<SequenceCommands::GetTagFormat>(std::make_tuple(getRemoteId())));
}

packet::TagMetrics OutOfSequence::GetTagMetrics() const {
    return getClient().do_send<SequenceCommands::GetTagMetrics>(std::make_tuple(getRemoteId()));
}

FrameTag::frame_position_type OutOfSequence::GetTagPosition() const {
    const int position = getClient().do_send<SequenceCommands::GetTagPosition>(std::make_tuple(getRemoteId()));
    // The reply's int is read as an unsigned 32-bit value before it becomes the enum.
    return static_cast<FrameTag::frame_position_type>(static_cast<std::uint32_t>(position));
}

// Receivers go into the port's outOfSequences list through its add; Get returns the current
// pointers and Remove takes the given receiver out of the list.
OutOfSequence* KestrixPort::RxOutOfSequenceBasicAdd() { return impl().add(impl().outOfSequences); }
std::vector<OutOfSequence*> KestrixPort::RxOutOfSequenceBasicGet() { return impl().outOfSequences.Objects(); }
void KestrixPort::RxOutOfSequenceBasicRemove(OutOfSequence& receiver) { impl().outOfSequences.Remove(&receiver); }

}  // namespace API
