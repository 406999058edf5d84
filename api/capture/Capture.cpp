/*
 * Implements the raw packet capture of a port, together with the port's methods that add, list and
 * remove such captures. The state the client keeps, namely the cached filter and the lazily made
 * result snapshot, lives in CaptureRawPacketImpl. Each command is sent before that state changes.
 */
#include "api/capture/Capture.h"

#include <tuple>

#include "api/capture/CaptureResultSnapshot.h"
#include "api/core/ChildObject.h"
#include "api/port/KestrixPort.h"
#include "api/port/KestrixPortImpl.h"
#include "communication/CaptureTypes.h"

namespace API {

namespace CaptureCommands = Orvanta::Communication::Capture;

Capture::Capture(AbstractObject& parent, const std::string& name) : Rx(parent, name) {}

Capture::~Capture() = default;

bool Capture::Initialize() { return Rx::Initialize(); }

bool Capture::Finalize() { return Rx::Finalize(); }

// Holds the owned snapshot, which stays empty until ResultGet, and the last filter the server
// accepted.
class CaptureRawPacketImpl {
public:
    ChildObject<CaptureResultSnapshot> snapshot;
    std::string filter;
};

CaptureRawPacket::CaptureRawPacket(KestrixPort& port)
    : RemoteObject(port, "CaptureRawPacket", CreateUnder<CaptureCommands::Add>(port),
                   &SendDestroy<CaptureCommands::Destroy>) {
    ImplReset(new CaptureRawPacketImpl);
}

CaptureRawPacket::~CaptureRawPacket() = default;

bool CaptureRawPacket::Initialize() {
    RegisterAttribute("Filter", [this] { return FilterGet(); });
    return RemoteObject::Initialize();
}

bool CaptureRawPacket::Finalize() {
    // The impl may not exist, so a snapshot is released only when there is one.
    if (CaptureRawPacketImpl* state = ImplGetIfSet()) state->snapshot.reset();
    return RemoteObject::Finalize();
}

void CaptureRawPacket::FilterSet(const std::string& filter) {
    CaptureRawPacketImpl& state = impl();
    // Because the request goes out first, a refused filter throws before the cache or the snapshot
    // changes.
    getClient().do_send<CaptureCommands::SetFilter>(std::make_tuple(getRemoteId(), filter));
    state.filter = filter;
    if (state.snapshot) state.snapshot->Clear();
}

std::string CaptureRawPacket::FilterGet() const { return impl().filter; }

std::string CaptureRawPacket::FileNameRemoteGet() { return "Capture_" + getRemoteId().toString() + ".out"; }

void CaptureRawPacket::Start() {
    CaptureRawPacketImpl& state = impl();
    getClient().do_send<CaptureCommands::Start>(std::make_tuple(getRemoteId()));
    if (state.snapshot) state.snapshot->Clear();
}

void CaptureRawPacket::Stop() { getClient().do_send<CaptureCommands::Stop>(std::make_tuple(getRemoteId())); }

CaptureResultSnapshot* CaptureRawPacket::ResultGet() {
    CaptureRawPacketImpl& state = impl();
    // The snapshot is made on the first call and kept as a child, so later calls return the same
    // snapshot.
    if (!state.snapshot) SetChild(state.snapshot, new CaptureResultSnapshot(*this));
    return state.snapshot.Get();
}

// The port's impl creates the capture and stores it in rawCaptures, which owns it from then on.
CaptureRawPacket* KestrixPort::RxCaptureBasicAdd() { return impl().add(impl().rawCaptures); }
std::vector<CaptureRawPacket*> KestrixPort::RxCaptureBasicGet() { return impl().rawCaptures.Objects(); }
void KestrixPort::RxCaptureBasicRemove(CaptureRawPacket& capture) { impl().rawCaptures.Remove(&capture); }

}  // namespace API
