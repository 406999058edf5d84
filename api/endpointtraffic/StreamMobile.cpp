/*
 * Mirrors a wireless endpoint's transmit stream and its frames on the server, with a local cache
 * in each Impl. Each setter sends its command with the remote id first and stores the value only
 * after the send returns, so a throwing send leaves the cache unchanged. Getters read the cache;
 * the ports and the destination address fall back to a server query while they still hold their
 * unknown value. Snapshots, histories and a frame's time tag are child objects made on first
 * request and held in the Impl.
 */
#include "api/endpointtraffic/StreamMobile.h"

#include <tuple>
#include <utility>

#include "api/core/ChildObject.h"
#include "api/core/Helpers.h"
#include "api/endpointtraffic/FrameMobile.h"
#include "api/frametag/FrameTagTx.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "api/stream/FrameResultHistory.h"
#include "api/stream/FrameResultSnapshot.h"
#include "api/stream/StreamResultHistory.h"
#include "api/stream/StreamResultSnapshot.h"
#include "api/units/Duration.h"
#include "communication/EndpointTrafficCommands.h"
#include "communication/StreamCommands.h"

namespace API {

namespace MobileStreamWire = Orvanta::Communication::Stream;
namespace MobileFrameWire = Orvanta::Communication::Frame;

// Released in reverse order: the history, the snapshot, then the frames
// (first to last).
class StreamMobileImpl {
public:
    // Getters return these fields as they were last set; the count, the gap and the wait are never
    // read back from the server. 10000000 ns is the 10 ms gap.
    int64_t numberOfFrames = 100;
    int64_t interFrameGap = 10000000;
    int64_t initialTimeToWait = 0;
    std::string destinationAddress;  // empty: not yet known
    int32_t destinationPort = 0;     // 0: not yet known
    int32_t sourcePort = 0;          // 0: not yet known
    int32_t typeOfService = 0;
    ChildObjects<FrameMobile> frames;
    ChildObject<StreamResultSnapshot> snapshot;
    ChildObject<StreamResultHistory> history;
};

StreamMobile::StreamMobile(WirelessEndpoint& endpoint)
    : RemoteObject(endpoint, "StreamMobile", CreateUnder<MobileStreamWire::Create>(endpoint),
                   &SendDestroy<MobileStreamWire::Destroy>) {
    // Installs the cache that every getter and setter reaches through impl().
    ImplReset(new StreamMobileImpl);
}

StreamMobile::~StreamMobile() = default;

bool StreamMobile::Initialize() {
    // Descriptions call these getters, so describing a stream whose ports or address are still
    // unknown sends queries to the server.
    RegisterAttribute("Source Port", [this] { return SourcePortGet(); });
    RegisterAttribute("Destination Address", [this] { return DestinationAddressGet(); });
    RegisterAttribute("Destination Port", [this] { return DestinationPortGet(); });
    RegisterAttribute("NumberOfFrames", [this] { return NumberOfFramesGet(); });
    RegisterAttribute("InterPacketGap", [this] { return Duration(InterFrameGapGet()); });
    RegisterAttribute("InitialTimeToWait", [this] { return Duration(InitialTimeToWaitGet()); });
    return RemoteObject::Initialize();
}

bool StreamMobile::Finalize() {
    // Uses ImplGetIfSet rather than impl(), so with no Impl installed only the base teardown runs.
    // The children are released before RemoteObject::Finalize, so each frame's destroy goes out
    // ahead of the stream's.
    if (StreamMobileImpl* state = ImplGetIfSet()) {
        state->history.reset();
        state->snapshot.reset();
        state->frames.Clear();
    }
    return RemoteObject::Finalize();
}

void StreamMobile::RefreshImpl() {
    // The new snapshot is built, which fetches, before the swap, so a throwing build keeps the old
    // snapshot. After the swap, `fresh` holds the previous snapshot and releases it at scope end.
    ChildObject<StreamResultSnapshot> fresh = ChildObject<StreamResultSnapshot>::Create(new StreamResultSnapshot(*this));
    std::swap(impl().snapshot, fresh);
}

int64_t StreamMobile::NumberOfFramesGet() const { return impl().numberOfFrames; }
void StreamMobile::NumberOfFramesSet(int64_t count) {
    // If do_send throws, numberOfFrames keeps its previous value.
    getClient().do_send<MobileStreamWire::SetNumberOfFrames>(std::make_tuple(getRemoteId(), count));
    impl().numberOfFrames = count;
}
int64_t StreamMobile::InterFrameGapGet() const { return impl().interFrameGap; }
void StreamMobile::InterFrameGapSet(int64_t nanoseconds) {
    getClient().do_send<MobileStreamWire::SetInterFrameGap>(std::make_tuple(getRemoteId(), nanoseconds));
    impl().interFrameGap = nanoseconds;
}
int64_t StreamMobile::InitialTimeToWaitGet() const { return impl().initialTimeToWait; }
void StreamMobile::InitialTimeToWaitSet(int64_t nanoseconds) {
    getClient().do_send<MobileStreamWire::SetInitialTimeToWait>(std::make_tuple(getRemoteId(), nanoseconds));
    impl().initialTimeToWait = nanoseconds;
}

void StreamMobile::SourcePortSet(int32_t port) {
    // The header says a port below 1 raises while it is wrapped in EndpointPort, so nothing is
    // sent and sourcePort is untouched.
    getClient().do_send<MobileStreamWire::SetLocalPort>(
        std::make_tuple(getRemoteId(), Orvanta::Communication::EndpointPort(port)));
    impl().sourcePort = port;
}
int32_t StreamMobile::SourcePortGet() const {
    StreamMobileImpl& state = impl();
    // 0 means not known: each call asks GetLocalPort until the server reports a nonzero port,
    // which is then kept. A reply of 0 is asked again on the next call.
    if (state.sourcePort == 0) {
        state.sourcePort = getClient().do_send<MobileStreamWire::GetLocalPort>(std::make_tuple(getRemoteId()));
    }
    return state.sourcePort;
}
void StreamMobile::DestinationPortSet(int32_t port) {
    getClient().do_send<MobileStreamWire::SetRemotePort>(
        std::make_tuple(getRemoteId(), Orvanta::Communication::EndpointPort(port)));
    impl().destinationPort = port;
}
int32_t StreamMobile::DestinationPortGet() const {
    StreamMobileImpl& state = impl();
    // Same rule as the source port: the port is kept once the server gives a nonzero value.
    if (state.destinationPort == 0) {
        state.destinationPort = getClient().do_send<MobileStreamWire::GetRemotePort>(std::make_tuple(getRemoteId()));
    }
    return state.destinationPort;
}
void StreamMobile::DestinationAddressSet(const std::string& address) {
    getClient().do_send<MobileStreamWire::SetRemoteAddress>(std::make_tuple(getRemoteId(), address));
    impl().destinationAddress = address;
}
std::string StreamMobile::DestinationAddressGet() const {
    StreamMobileImpl& state = impl();
    // An empty reply leaves the address unknown, so the next call asks again.
    if (state.destinationAddress.empty()) {
        state.destinationAddress =
            getClient().do_send<MobileStreamWire::GetRemoteAddress>(std::make_tuple(getRemoteId()));
    }
    return state.destinationAddress;
}
void StreamMobile::TypeOfServiceSet(int32_t typeOfService) {
    getClient().do_send<MobileStreamWire::SetTypeOfService>(std::make_tuple(getRemoteId(), typeOfService));
    impl().typeOfService = typeOfService;
}
int32_t StreamMobile::TypeOfServiceGet() const { return impl().typeOfService; }

void StreamMobile::ResultClear() {
    // The local snapshot and then the history are cleared only if the server send returned.
    // Results never made are left alone.
    getClient().do_send<MobileStreamWire::ClearCounters>(std::make_tuple(getRemoteId()));
    StreamMobileImpl& state = impl();
    if (state.snapshot) state.snapshot->Clear();
    if (state.history) state.history->Clear();
}

StreamResultSnapshot* StreamMobile::ResultGet() {
    StreamMobileImpl& state = impl();
    // SetChild stores the new snapshot in the slot, so later calls get the same pointer until
    // RefreshImpl or Finalize replaces or drops it.
    return state.snapshot ? state.snapshot.Get() : SetChild(state.snapshot, new StreamResultSnapshot(*this));
}

StreamResultHistory* StreamMobile::ResultHistoryGet() {
    StreamMobileImpl& state = impl();
    return state.history ? state.history.Get() : SetChild(state.history, new StreamResultHistory(*this));
}

// The FrameMobile constructor waits for the server-side create under this stream, so a throw there
// appends nothing.
FrameMobile* StreamMobile::FrameAdd() { return impl().frames.Add(new FrameMobile(*this)); }
std::vector<FrameMobile*> StreamMobile::FrameGet() const { return impl().frames.Objects(); }
void StreamMobile::FrameDestroy(FrameMobile& frame) { impl().frames.Remove(&frame); }

// ---- FrameMobile ----------------------------------------------------------------------

// Released in reverse order: the history, the snapshot, then the tag.
class FrameMobileImpl {
public:
    // A new frame holds 60 zero bytes locally; PayloadGet shows them until a PayloadSet succeeds.
    std::vector<unsigned char> payload = std::vector<unsigned char>(60, 0);
    ChildObject<FrameTagTx> timeTag;
    ChildObject<FrameResultSnapshot> snapshot;
    ChildObject<FrameResultHistory> history;
};

FrameMobile::FrameMobile(StreamMobile& stream)
    : RemoteObject(stream, "FrameMobile", CreateUnder<MobileFrameWire::Create>(stream),
                   &SendDestroy<MobileFrameWire::Destroy>) {
    ImplReset(new FrameMobileImpl);
}

FrameMobile::~FrameMobile() = default;

bool FrameMobile::Initialize() {
    RegisterAttribute("Payload", [this] { return PayloadGet(); });
    return RemoteObject::Initialize();
}

void FrameMobile::PayloadSet(const std::string& hex) {
    // The same converted bytes are sent and then moved into the cache, but only after the send
    // returns.
    std::vector<unsigned char> bytes = ConvertStringToByteString(hex);
    getClient().do_send<MobileFrameWire::SetPayload>(std::make_tuple(getRemoteId(), bytes));
    impl().payload = std::move(bytes);
}

// Reads the cache only and never asks the server.
std::string FrameMobile::PayloadGet() const { return ToHexString(impl().payload); }

FrameResultSnapshot* FrameMobile::ResultGet() {
    FrameMobileImpl& state = impl();
    return state.snapshot ? state.snapshot.Get() : SetChild(state.snapshot, new FrameResultSnapshot(*this));
}

FrameResultHistory* FrameMobile::ResultHistoryGet() {
    FrameMobileImpl& state = impl();
    return state.history ? state.history.Get() : SetChild(state.history, new FrameResultHistory(*this));
}

void FrameMobile::ResultClear() {
    // The local order is the reverse of the stream's: history before snapshot.
    getClient().do_send<MobileFrameWire::ClearCounters>(std::make_tuple(getRemoteId()));
    FrameMobileImpl& state = impl();
    if (state.history) state.history->Clear();
    if (state.snapshot) state.snapshot->Clear();
}

FrameTagTx* FrameMobile::FrameTagTimeGet() {
    ChildObject<FrameTagTx>& slot = impl().timeTag;
    // Made on first use, with this frame as both arguments and type TimeStamp; later calls return
    // the same tag.
    return slot ? slot.Get() : SetChild(slot, new FrameTagTx(*this, *this, FrameTagType::TimeStamp));
}

}  // namespace API
