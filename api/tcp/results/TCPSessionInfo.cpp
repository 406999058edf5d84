/*
 * Represents the TCP connection under an HTTP session on the server. Properties are fetched with
 * commands that carry this object's remote id. The algorithm, segment size and Prague flag go
 * through Held, which caches the first successful answer in Impl. Impl also owns the snapshot and
 * history children, which ResultGet and ResultHistoryGet create on first use. Finalize moves Impl
 * out and releases them, and the destructor releases them only if Finalize has not run.
 */
#include "api/tcp/results/TCPSessionInfo.h"

#include <optional>
#include <tuple>
#include <utility>

#include "api/core/ChildObject.h"
#include "api/http/HTTPEnumerations.h"
#include "api/http/results/HTTPSessionInfo.h"
#include "api/tcp/TCPConnectionState.h"
#include "api/tcp/results/TCPResultHistory.h"
#include "api/tcp/results/TCPResultSnapshot.h"
#include "communication/TCPSessionTypes.h"

namespace API {

namespace TCPWire = Orvanta::Communication::TCP::SessionInfo;

class TCPSessionInfo::Impl {
public:
    // Releases the children: the history, then the snapshot.
    void ReleaseChildren() {
        history.reset();
        snapshot.reset();
    }

    ChildObject<TCPResultSnapshot> snapshot;
    ChildObject<TCPResultHistory> history;
    // Each optional stays empty until the first successful ask; a held value is never asked for
    // again.
    std::optional<TCPCongestionAvoidanceAlgorithm> algorithm;
    std::optional<std::int64_t> maximumSegmentSize;
    std::optional<bool> prague;
};

namespace {
// The cached value, else `ask()` stored once it succeeded.
template <class T, class Ask>
T Held(std::optional<T>& cache, const Ask& ask) {
    // If `ask` throws, the assignment does not happen and the cache stays empty, so the next call
    // asks again.
    if (!cache) cache = ask();
    return *cache;
}
}  // namespace

// Create carries the HTTP session's remote id, and its reply is handed to ClientObject as this
// object's id for later commands.
TCPSessionInfo::TCPSessionInfo(HTTPSessionInfo& session)
    : AbstractObject(session, "TCPSessionInfo"),
      ClientObject(session.getClient(),
                   session.getClient().do_send<TCPWire::Create>(std::make_tuple(session.getRemoteId()))),
      impl_(new Impl) {}

TCPSessionInfo::~TCPSessionInfo() {
    if (impl_) impl_->ReleaseChildren();
}

bool TCPSessionInfo::Initialize() {
    RegisterAttribute("ConnectionState", &TCPSessionInfo::ConnectionStateGet);
    RegisterAttribute("CongestionAvoidanceAlgorithm", &TCPSessionInfo::CongestionAvoidanceAlgorithmGet);
    RegisterAttribute("MaximumSegmentSize", &TCPSessionInfo::MaximumSegmentSizeGet);
    RegisterAttribute("PragueEnabled", &TCPSessionInfo::PragueIsEnabled);
    ResultGet();
    return AbstractObject::Initialize();
}

bool TCPSessionInfo::Finalize() {
    // Moving impl_ out leaves it null, so the destructor finds nothing left to release.
    std::unique_ptr<Impl> state = std::move(impl_);
    if (state) state->ReleaseChildren();
    return AbstractObject::Finalize();
}

TCPConnectionState TCPSessionInfo::ConnectionStateGet() const {
    return TCPConnectionStateFromWire(
        getClient().do_send<TCPWire::GetConnectionState>(std::make_tuple(getRemoteId())));
}

TCPCongestionAvoidanceAlgorithm TCPSessionInfo::CongestionAvoidanceAlgorithmGet() const {
    return Held(impl_->algorithm, [this] {
        return ParseTCPCongestionAvoidanceAlgorithmFromString(
            getClient().do_send<TCPWire::GetCongestionAvoidanceAlgorithm>(std::make_tuple(getRemoteId())));
    });
}

int TCPSessionInfo::MaximumSegmentSizeGet() const {
    // Held as int64 and narrowed to int on return.
    return static_cast<int>(Held(impl_->maximumSegmentSize, [this]() -> std::int64_t {
        return getClient().do_send<TCPWire::GetMaximumSegmentSize>(std::make_tuple(getRemoteId()));
    }));
}

bool TCPSessionInfo::PragueIsEnabled() const {
    return Held(impl_->prague, [this] {
        // Any nonzero reply reads as true.
        return getClient().do_send<TCPWire::IsPragueEnabled>(std::make_tuple(getRemoteId())) != 0;
    });
}

TCPResultSnapshot* TCPSessionInfo::ResultGet() {
    // Made once and kept; later calls return the same child.
    if (!impl_->snapshot) SetChild(impl_->snapshot, new TCPResultSnapshot(*this));
    return impl_->snapshot.Get();
}

TCPResultHistory* TCPSessionInfo::ResultHistoryGet() {
    if (!impl_->history) SetChild(impl_->history, new TCPResultHistory(*this));
    return impl_->history.Get();
}

// Defined here, where TCPSessionInfo is complete. The slot belongs to the HTTP session, which
// therefore owns the TCP information.
TCPSessionInfo* HTTPSessionInfo::TcpSessionInfoGet() {
    ChildObject<TCPSessionInfo>& slot = TcpSessionSlot();
    if (!slot) SetChild(slot, new TCPSessionInfo(*this));
    return slot.Get();
}

}  // namespace API
