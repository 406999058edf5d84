/*
 * Implements the ICMP echo protocol objects for IPv4 and IPv6, each keeping its state in a private
 * Impl that holds the configuration and a ChildObjects list of sessions. Both SessionAdd overloads
 * funnel into Create; the one without an argument first draws an identifier from its IP version's
 * counter. For IPv4, Create sends CreateSession over the port's connection and wraps the returned
 * remote id in a new session; for IPv6 it only constructs the session. Each configuration's
 * ProtocolIcmpGet makes its protocol object on first use and returns that same object afterwards.
 */
#include "api/icmp/ICMPProtocol.h"

#include <tuple>

#include "api/core/ChildObject.h"
#include "api/icmp/EchoIdentifier.h"
#include "api/icmp/ICMPEchoSession.h"
#include "api/l3/IPv4Configuration.h"
#include "api/l3/IPv6Configuration.h"
#include "api/port/KestrixPort.h"
#include "communication/ICMPCommands.h"

namespace API {

// ---- ICMPProtocol ----------------------------------------------------------

class ICMPProtocol::Impl {
public:
    // The connection is looked up once, through the configuration's port, and cached;
    // ICMPv6Protocol instead asks the port again on every getClient call.
    Impl(ICMPProtocol& self, IPv4Configuration& configuration)
        : owner(&self), configuration(&configuration), connection(&configuration.PortGet().getClient()) {}

    ICMPProtocol* owner;
    IPv4Configuration* configuration;
    const Orvanta::RPC::Client* connection;
    ChildObjects<ICMPEchoSession> sessions;  // creation order
};

ICMPProtocol::ICMPProtocol(IPv4Configuration& configuration)
    : AbstractObject(static_cast<AbstractObject&>(configuration), "ICMPProtocol"),
      impl_(new Impl(*this, configuration)) {}

ICMPProtocol::~ICMPProtocol() = default;

bool ICMPProtocol::Initialize() { return AbstractObject::Initialize(); }

bool ICMPProtocol::Finalize() {
    // The state leaves the object first; its session list releases the
    // sessions first to last as it goes.
    impl_.Release();
    return AbstractObject::Finalize();
}

ICMPEchoSession* ICMPProtocol::SessionAdd() { return Create(Detail::ICMPv4Identifiers().Draw()); }

ICMPEchoSession* ICMPProtocol::SessionAdd(int identifier) { return Create(identifier); }

ICMPEchoSession* ICMPProtocol::Create(int identifier) {
    // The command carries the port's remote id and the identifier unchanged. Add runs only after
    // do_send has returned, so a send that raises builds and lists no session.
    Impl& state = impl();
    KestrixPort& port = state.configuration->GetKestrixPort();
    const Orvanta::RPC::RemoteId id = state.connection->do_send<Orvanta::Communication::ICMPv4::CreateSession>(
        std::make_tuple(port.getRemoteId(), identifier));
    // owner points at this same object; the session gets the server's id as well as the identifier
    // it was created with.
    return state.sessions.Add(new ICMPEchoSession(*state.owner, id, identifier));
}

std::vector<ICMPEchoSession*> ICMPProtocol::SessionGet() { return impl().sessions.Objects(); }

void ICMPProtocol::SessionDestroy(ICMPEchoSession& session) { impl().sessions.Remove(&session); }

KestrixServer* ICMPProtocol::ServerGet() { return impl().configuration->ServerGet(); }
KestrixPort* ICMPProtocol::PortGet() { return &impl().configuration->PortGet(); }
IPv4Configuration& ICMPProtocol::ConfigurationGet() const { return *impl().configuration; }
const Orvanta::RPC::Client& ICMPProtocol::getClient() const { return *impl().connection; }

// ---- ICMPv6Protocol --------------------------------------------------------

class ICMPv6Protocol::Impl {
public:
    explicit Impl(IPv6Configuration& configuration) : configuration(&configuration) {}

    IPv6Configuration* configuration;
    ChildObjects<ICMPv6EchoSession> sessions;  // creation order
};

ICMPv6Protocol::ICMPv6Protocol(IPv6Configuration& configuration)
    : AbstractObject(static_cast<AbstractObject&>(configuration), "ICMPv6Protocol"), impl_(new Impl(configuration)) {}

ICMPv6Protocol::~ICMPv6Protocol() = default;

bool ICMPv6Protocol::Initialize() { return AbstractObject::Initialize(); }

bool ICMPv6Protocol::Finalize() {
    // Same order as IPv4: releasing the Impl takes the session list with it, before the base
    // Finalize runs.
    impl_.Release();
    return AbstractObject::Finalize();
}

ICMPv6EchoSession* ICMPv6Protocol::SessionAdd() { return Create(Detail::ICMPv6Identifiers().Draw()); }

ICMPv6EchoSession* ICMPv6Protocol::SessionAdd(int identifier) { return Create(identifier); }

ICMPv6EchoSession* ICMPv6Protocol::Create(int identifier) {
    // No command is sent here and no remote id is passed; the new session gets only this object
    // and the identifier.
    return impl().sessions.Add(new ICMPv6EchoSession(*this, identifier));
}

std::vector<ICMPv6EchoSession*> ICMPv6Protocol::SessionGet() { return impl().sessions.Objects(); }

void ICMPv6Protocol::SessionDestroy(ICMPv6EchoSession& session) { impl().sessions.Remove(&session); }

KestrixPort* ICMPv6Protocol::PortGet() { return &impl().configuration->PortGet(); }
IPv6Configuration& ICMPv6Protocol::ConfigurationGet() const { return *impl().configuration; }
// Unlike the IPv4 class, nothing is cached; the client is read through the configuration's port on
// every call.
const Orvanta::RPC::Client& ICMPv6Protocol::getClient() const { return impl().configuration->PortGet().getClient(); }

// The configurations' ICMP slots.
ICMPProtocol* IPv4Configuration::ProtocolIcmpGet() {
    ChildObject<ICMPProtocol>& slot = protocolSlots().icmp;
    // The first call builds the protocol object with this configuration as parent and stores it
    // through SetChild; every later call returns the stored object, so each configuration has at
    // most one.
    return slot ? slot.Get() : SetChild(slot, new ICMPProtocol(*this));
}

ICMPv6Protocol* IPv6Configuration::ProtocolIcmpGet() {
    ChildObject<ICMPv6Protocol>& slot = protocolSlots().icmp;
    return slot ? slot.Get() : SetChild(slot, new ICMPv6Protocol(*this));
}

}  // namespace API
