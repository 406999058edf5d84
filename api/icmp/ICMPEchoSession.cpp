/*
 * Implements the IPv4 and IPv6 echo sessions as thin wrappers over a per-session state object that
 * caches every setting the server has accepted. Setters go through SendThenCache, actions through
 * SendAction, and the statistics child is made lazily by StatisticsOf; all three helpers address
 * the server by the session's remote id. Initialize re-sends the cached defaults before the object
 * is registered, and Finalize drops the state before the destroy command goes out. The IPv4
 * session is handed an id the server already made, while the IPv6 session creates its own in its
 * constructor.
 */
#include "api/icmp/ICMPEchoSession.h"

#include <tuple>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/icmp/ICMPEchoSessionInfo.h"
#include "api/icmp/ICMPProtocol.h"
#include "api/port/KestrixPort.h"
#include "communication/ICMPCommands.h"
#include "communication/IPv4Address.h"
#include "communication/IPv6Address.h"

namespace API {

namespace EchoV4Commands = Orvanta::Communication::ICMPv4;
namespace EchoV6Commands = Orvanta::Communication::ICMPv6;

namespace {

// Sends Cmd with the session's id and `value`, waits, and only then stores
// the value in `cached`.
template <class Cmd, class Session, class T>
void SendThenCache(const Session& session, T& cached, const T& value) {
    // do_send waits and throws on refusal, so the assignment below runs only after acceptance: a
    // refused TtlSet(64) leaves TtlGet at 255.
    session.getClient().template do_send<Cmd>(std::make_tuple(session.getRemoteId(), value));
    cached = value;
}

// Sends Cmd with the session's id alone and waits.
template <class Cmd, class Session>
void SendAction(const Session& session) {
    session.getClient().template do_send<Cmd>(std::make_tuple(session.getRemoteId()));
}

// The statistics child of a session: made, initialised and kept on the
// first call; a failed construction or Initialize keeps nothing.
template <class Info, class Session>
Info* StatisticsOf(ChildObject<Info>& slot, Session& session) {
    // The slot is tested on every call, so a construction that threw leaves it empty and the next
    // SessionInfoGet tries again; once filled, later calls return the same object without reading
    // the counters again.
    if (!slot) slot = ChildObject<Info>::Create(new Info(session));
    return slot.Get();
}

}  // namespace

// ---- ICMPEchoSession -------------------------------------------------------

class ICMPEchoSessionImpl {
public:
    ICMPEchoSessionImpl(ICMPProtocol& protocol, int identifier) : protocol(&protocol), identifier(identifier) {}

    // Owned by this state, so releasing the state in Finalize also releases the statistics object.
    ChildObject<ICMPEchoSessionInfo> statistics;
    ICMPProtocol* protocol;
    // Given at creation and only read back by IdentifierGet; this class never sends it.
    int identifier;
    // Empty until RemoteAddressSet succeeds; Initialize does not push it.
    std::string remoteAddress;
    int dataSize = ICMPEchoSession::kDefaultDataSize;
    std::int64_t loopInterval = ICMPEchoSession::kDefaultLoopInterval;
    std::int64_t loopCount = ICMPEchoSession::kDefaultLoopCount;
    int ttl = ICMPEchoSession::kDefaultTtl;
    // Zero is only the local starting value: Initialize does not send it, so the server gets a
    // type of service only through TypeOfServiceSet.
    int typeOfService = 0;
};

// Sends nothing, because the server already made the session under id; this only installs the
// cached defaults that Initialize pushes.
ICMPEchoSession::ICMPEchoSession(ICMPProtocol& protocol, const Orvanta::RPC::RemoteId& id, int identifier)
    : RemoteObject(protocol, "ICMPSession", id) {
    ImplReset(new Impl(protocol, identifier));
}

ICMPEchoSession::~ICMPEchoSession() = default;

bool ICMPEchoSession::Initialize() {
    const Impl& state = impl();
    // A refusal at any of these four pushes throws out of Initialize before the attributes are
    // registered and before RemoteObject::Initialize runs. Re-sending a value equal to the cache
    // leaves the cache unchanged.
    DataSizeSet(state.dataSize);
    EchoLoopCountSet(state.loopCount);
    EchoLoopIntervalSet(state.loopInterval);
    TtlSet(state.ttl);
    RegisterAttribute("PacketSize", &ICMPEchoSession::DataSizeGet);
    RegisterAttribute("DestinationIP", &ICMPEchoSession::RemoteAddressGet);
    return RemoteObject::Initialize();
}

bool ICMPEchoSession::Finalize() {
    // Releases the statistics object with the rest of the state.
    ImplTake().reset();
    // The remote id comes from the base, so it is still available after the state is gone;
    // send_no_return does not wait for the server's answer.
    getClient().send_no_return<EchoV4Commands::DestroySession>(getRemoteId());
    return AbstractObject::Finalize();
}

void ICMPEchoSession::RemoteAddressSet(const std::string& address) {
    // A malformed text throws before anything is sent, so both the server and the cached address
    // stay as they were.
    if (!Orvanta::IPv4Address::IsValidAddress(address)) throw PrivateExceptions::BadIPAddress(address);
    SendThenCache<EchoV4Commands::SetDestinationIP>(*this, impl().remoteAddress, address);
}
std::string ICMPEchoSession::RemoteAddressGet() const { return impl().remoteAddress; }

void ICMPEchoSession::TtlSet(int ttl) { SendThenCache<EchoV4Commands::SetTTL>(*this, impl().ttl, ttl); }
int ICMPEchoSession::TtlGet() const { return impl().ttl; }

void ICMPEchoSession::TypeOfServiceSet(int typeOfService) const {
    SendThenCache<EchoV4Commands::SetTypeOfService>(*this, impl().typeOfService, typeOfService);
}
int ICMPEchoSession::TypeOfServiceGet() const { return impl().typeOfService; }

void ICMPEchoSession::DataSizeSet(int dataSize) {
    SendThenCache<EchoV4Commands::SetDataSize>(*this, impl().dataSize, dataSize);
}
int ICMPEchoSession::DataSizeGet() const { return impl().dataSize; }

void ICMPEchoSession::EchoLoopIntervalSet(std::int64_t intervalNs) {
    SendThenCache<EchoV4Commands::SetEchoLoopInterval>(*this, impl().loopInterval, intervalNs);
}
std::int64_t ICMPEchoSession::EchoLoopIntervalGet() const { return impl().loopInterval; }

void ICMPEchoSession::EchoLoopCountSet(std::int64_t count) {
    SendThenCache<EchoV4Commands::SetEchoLoopCount>(*this, impl().loopCount, count);
}
std::int64_t ICMPEchoSession::EchoLoopCountGet() const { return impl().loopCount; }

int ICMPEchoSession::IdentifierGet() const { return impl().identifier; }

// Each action passes only the session id and touches no cache, so the getters read the same after
// EchoStatsClear as before.
void ICMPEchoSession::EchoRequestSend() { SendAction<EchoV4Commands::SendEchoRequest>(*this); }
void ICMPEchoSession::EchoLoopStart() { SendAction<EchoV4Commands::StartEchoLoop>(*this); }
void ICMPEchoSession::EchoLoopStop() { SendAction<EchoV4Commands::StopEchoLoop>(*this); }
void ICMPEchoSession::EchoStatsClear() { SendAction<EchoV4Commands::ClearStats>(*this); }

ICMPEchoSessionInfo* ICMPEchoSession::SessionInfoGet() { return StatisticsOf(impl().statistics, *this); }
ICMPProtocol* ICMPEchoSession::GetICMPProtocol() const { return impl().protocol; }

// ---- ICMPv6EchoSession -----------------------------------------------------

class ICMPv6EchoSessionImpl {
public:
    ICMPv6EchoSessionImpl(ICMPv6Protocol& protocol, int identifier) : protocol(&protocol), identifier(identifier) {}

    ChildObject<ICMPv6EchoSessionInfo> statistics;
    ICMPv6Protocol* protocol;
    std::string remoteAddress;
    int dataSize = ICMPv6EchoSession::kDefaultDataSize;
    std::int64_t loopInterval = ICMPv6EchoSession::kDefaultLoopInterval;
    std::int64_t loopCount = ICMPv6EchoSession::kDefaultLoopCount;
    int hopLimit = ICMPv6EchoSession::kDefaultHopLimit;
    int trafficClass = 0;
    int identifier;
};

ICMPv6EchoSession::ICMPv6EchoSession(ICMPv6Protocol& protocol, int identifier)
    : RemoteObject(protocol, "ICMPv6EchoSession", [&protocol, identifier]() -> Orvanta::RPC::RemoteId {
          KestrixPort& port = *protocol.PortGet();
          return port.getClient().do_send<EchoV6Commands::CreateSession>(
              std::make_tuple(port.getRemoteId(), identifier));
      }) {
    ImplReset(new Impl(protocol, identifier));
}

ICMPv6EchoSession::~ICMPv6EchoSession() = default;

// Same pushes as the IPv4 session, with the hop limit in place of the TTL; the traffic class, like
// the address, is not sent here.
bool ICMPv6EchoSession::Initialize() {
    const Impl& state = impl();
    DataSizeSet(state.dataSize);
    EchoLoopCountSet(state.loopCount);
    EchoLoopIntervalSet(state.loopInterval);
    HopLimitSet(state.hopLimit);
    RegisterAttribute("PacketSize", &ICMPv6EchoSession::DataSizeGet);
    RegisterAttribute("Remote Address", &ICMPv6EchoSession::RemoteAddressGet);
    return RemoteObject::Initialize();
}

bool ICMPv6EchoSession::Finalize() {
    // The state goes first, so a DestroySession that throws leaves Finalize with the cache and the
    // statistics already released.
    ImplTake().reset();
    SendAction<EchoV6Commands::DestroySession>(*this);
    return AbstractObject::Finalize();
}

void ICMPv6EchoSession::RemoteAddressSet(const std::string& address) {
    if (!Orvanta::IPv6Address::IsValidAddress(address)) throw PrivateExceptions::BadIPAddress(address);
    SendThenCache<EchoV6Commands::SetDestinationIP>(*this, impl().remoteAddress, address);
}
std::string ICMPv6EchoSession::RemoteAddressGet() const { return impl().remoteAddress; }

void ICMPv6EchoSession::DataSizeSet(int dataSize) {
    SendThenCache<EchoV6Commands::SetDataSize>(*this, impl().dataSize, dataSize);
}
int ICMPv6EchoSession::DataSizeGet() const { return impl().dataSize; }

void ICMPv6EchoSession::HopLimitSet(int hopLimit) {
    SendThenCache<EchoV6Commands::SetHopLimit>(*this, impl().hopLimit, hopLimit);
}
int ICMPv6EchoSession::HopLimitGet() const { return impl().hopLimit; }

void ICMPv6EchoSession::TrafficClassSet(int trafficClass) {
    // Cached only after the server accepts it; the value starts at 0 locally and Initialize does
    // not push it.
    SendThenCache<EchoV6Commands::SetTrafficClass>(*this, impl().trafficClass, trafficClass);
}
int ICMPv6EchoSession::TrafficClassGet() const { return impl().trafficClass; }

void ICMPv6EchoSession::EchoLoopIntervalSet(std::int64_t intervalNs) {
    SendThenCache<EchoV6Commands::SetEchoLoopInterval>(*this, impl().loopInterval, intervalNs);
}
std::int64_t ICMPv6EchoSession::EchoLoopIntervalGet() const { return impl().loopInterval; }

void ICMPv6EchoSession::EchoLoopCountSet(std::int64_t count) {
    SendThenCache<EchoV6Commands::SetEchoLoopCount>(*this, impl().loopCount, count);
}
std::int64_t ICMPv6EchoSession::EchoLoopCountGet() const { return impl().loopCount; }

// Sent once, inside CreateSession; kept here so it can be read back.
int ICMPv6EchoSession::IdentifierGet() const { return impl().identifier; }

void ICMPv6EchoSession::EchoRequestSend() { SendAction<EchoV6Commands::SendEchoRequest>(*this); }
void ICMPv6EchoSession::EchoLoopStart() { SendAction<EchoV6Commands::StartEchoLoop>(*this); }
void ICMPv6EchoSession::EchoLoopStop() { SendAction<EchoV6Commands::StopEchoLoop>(*this); }
void ICMPv6EchoSession::EchoStatisticsClear() { SendAction<EchoV6Commands::ClearStats>(*this); }

ICMPv6EchoSessionInfo* ICMPv6EchoSession::SessionInfoGet() { return StatisticsOf(impl().statistics, *this); }
const ICMPv6Protocol* ICMPv6EchoSession::GetICMPv6Protocol() const { return impl().protocol; }
ICMPv6Protocol* ICMPv6EchoSession::GetICMPv6Protocol() { return impl().protocol; }

// Empty because every value this session shows comes from the setter cache, so there is nothing to
// re-read from the server.
void ICMPv6EchoSession::RefreshImpl() {}

}  // namespace API
