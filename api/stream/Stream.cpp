/*
 * Implements a transmit stream as a remote object whose settings live in StreamImpl: setters send
 * the new value to the server and cache it only after the send returns, and getters read the
 * cache. Results, runtime status, frames and the two modifier slots are child objects held in
 * StreamImpl, created on demand and released with it. The port's transmit stream list functions
 * are defined here too, next to the stream they create.
 */
#include "api/stream/Stream.h"

#include <tuple>

#include "api/core/ChildObject.h"
#include "api/port/KestrixPort.h"
#include "api/port/KestrixPortImpl.h"
#include "api/schedule/ScheduleGroup.h"
#include "api/stream/AbstractModifier.h"
#include "api/stream/Frame.h"
#include "api/stream/StreamResultHistory.h"
#include "api/stream/StreamResultSnapshot.h"
#include "api/stream/StreamRuntimeStatus.h"
#include "api/stream/StreamSizeModifier.h"
#include "api/stream/TimingModifier.h"
#include "api/units/Duration.h"
#include "communication/StreamCommands.h"

namespace API {

namespace StreamCommands = Orvanta::Communication::Stream;

class StreamImpl {
public:
    // Cached defaults, used by the getters until a setter succeeds; times are in nanoseconds.
    int64_t numberOfFrames = 100;
    int64_t interFrameGap = 10000000;  // 10 ms
    int64_t initialTimeToWait = 0;
    ChildObjects<Frame> frames;
    // Each of these is made on first use by its getter.
    ChildObject<StreamResultSnapshot> snapshot;
    ChildObject<StreamResultHistory> history;
    ChildObject<StreamRuntimeStatus> status;
    // Released before the frames: the timing modifier, then the size modifier.
    ChildObject<AbstractModifier> frameModifier;
    ChildObject<AbstractModifier> timingModifier;
};

// The base constructor creates the remote stream before ImplReset, so a refused creation throws
// before any state is built; the destroy command is handed over for later release.
Stream::Stream(KestrixPort& port)
    : RemoteObject(port, "Stream", CreateUnder<StreamCommands::Create>(port), &SendDestroy<StreamCommands::Destroy>) {
    ImplReset(new StreamImpl);
}

Stream::~Stream() = default;

bool Stream::Initialize() {
    RegisterAttribute("NumberOfFrames", &Stream::NumberOfFramesGet);
    // Both time attributes are nanosecond counts wrapped as Duration; the gap is exposed under the
    // name InterPacketGap.
    RegisterAttribute("InterPacketGap", [this] { return Duration(InterFrameGapGet()); });
    RegisterAttribute("InitialTimeToWait", [this] { return Duration(InitialTimeToWaitGet()); });
    return RemoteObject::Initialize();
}

int64_t Stream::NumberOfFramesGet() const { return impl().numberOfFrames; }

void Stream::NumberOfFramesSet(int64_t count) {
    StreamImpl& state = impl();
    // Sending before storing keeps the cache unchanged when the send throws; example:
    // NumberOfFramesSet(-1) sends -1 and then caches it.
    getClient().do_send<StreamCommands::SetNumberOfFrames>(std::make_tuple(getRemoteId(), count));
    state.numberOfFrames = count;
}

int64_t Stream::InterFrameGapGet() const { return impl().interFrameGap; }

void Stream::InterFrameGapSet(int64_t nanoseconds) {
    StreamImpl& state = impl();
    getClient().do_send<StreamCommands::SetInterFrameGap>(std::make_tuple(getRemoteId(), nanoseconds));
    state.interFrameGap = nanoseconds;
}

int64_t Stream::InitialTimeToWaitGet() const { return impl().initialTimeToWait; }

void Stream::InitialTimeToWaitSet(int64_t nanoseconds) {
    StreamImpl& state = impl();
    getClient().do_send<StreamCommands::SetInitialTimeToWait>(std::make_tuple(getRemoteId(), nanoseconds));
    state.initialTimeToWait = nanoseconds;
}

void Stream::Start() { getClient().do_send<StreamCommands::Start>(std::make_tuple(getRemoteId())); }

void Stream::Stop() { getClient().do_send<StreamCommands::Stop>(std::make_tuple(getRemoteId())); }

void Stream::ResultClear() {
    StreamImpl& state = impl();
    getClient().do_send<StreamCommands::ClearCounters>(std::make_tuple(getRemoteId()));
    if (state.snapshot) state.snapshot->Clear();
    if (state.history) state.history->Clear();
}

StreamResultSnapshot* Stream::ResultGet() {
    StreamImpl& state = impl();
    // A throwing constructor skips SetChild, so the slot stays empty and the next call tries
    // again.
    if (!state.snapshot) SetChild(state.snapshot, new StreamResultSnapshot(*this));
    return state.snapshot.Get();
}

StreamResultHistory* Stream::ResultHistoryGet() {
    StreamImpl& state = impl();
    if (!state.history) SetChild(state.history, new StreamResultHistory(*this));
    return state.history.Get();
}

// Creates the history, and so fetches it, when none exists yet.
ResultSampling* Stream::ResultSamplingGet() { return ResultHistoryGet(); }

StreamRuntimeStatus* Stream::StatusGet() {
    StreamImpl& state = impl();
    if (!state.status) SetChild(state.status, new StreamRuntimeStatus(*this));
    return state.status.Get();
}

Frame* Stream::FrameAdd() {
    StreamImpl& state = impl();
    // The Frame constructor does the remote creation; if it throws, Add never runs.
    return state.frames.Add(new Frame(*this));
}

std::vector<Frame*> Stream::FrameGet() const { return impl().frames.Objects(); }

void Stream::FrameDestroy(Frame& frame) { impl().frames.Remove(&frame); }

StreamRandomSizeModifier* Stream::RandomSizeModifierAdd() {
    // Both size modifiers share frameModifier: adding a growing one after a random one replaces
    // it.
    return SetChild(impl().frameModifier, new StreamRandomSizeModifier(*this));
}

StreamGrowingSizeModifier* Stream::GrowingSizeModifierAdd() {
    return SetChild(impl().frameModifier, new StreamGrowingSizeModifier(*this));
}

MultipleBurstModifier* Stream::MultipleBurstModifierAdd() {
    return SetChild(impl().timingModifier, new MultipleBurstModifier(*this));
}

NormalDistributionTimingModifier* Stream::NormalDistributionTimingModifierAdd() {
    return SetChild(impl().timingModifier, new NormalDistributionTimingModifier(*this));
}

// GetIfSet yields null for an empty slot, unlike the Get used by ModifierTimingGet.
AbstractModifier* Stream::ModifierFrameGet() const { return impl().frameModifier.GetIfSet(); }

void Stream::ModifierFrameDestroy() {
    // Moving the modifier into a local lets the slot be emptied before the modifier is released
    // when the function returns.
    ChildObject<AbstractModifier> released = std::move(impl().frameModifier);
    impl().frameModifier.reset();
}

AbstractModifier* Stream::ModifierTimingGet() const { return impl().timingModifier.Get(); }

void Stream::ModifierTimingDestroy() {
    ChildObject<AbstractModifier> released = std::move(impl().timingModifier);
    impl().timingModifier.reset();
}

KestrixServer* Stream::ServerGet() { return PortGet()->ServerGet(); }

KESTRIX_SCHEDULE_GROUP_MEMBER(Stream)

Stream* KestrixPort::TxStreamAdd() { return impl().add(impl().streams); }
std::vector<Stream*> KestrixPort::TxStreamGet() { return impl().streams.Objects(); }
void KestrixPort::TxStreamRemove(Stream& stream) { impl().streams.Remove(&stream); }

}  // namespace API
