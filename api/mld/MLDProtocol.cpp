/*
 * Implements the MLD protocol object. The base constructor asks the server for an MLD instance
 * under the IPv6 configuration. MLDProtocolImpl holds the listener sessions in creation order and
 * the statistics, which are made on first request. AddSession gets a session id from the server
 * and wraps it in the v1 or v2 type before listing it. Both SessionDestroy overloads remove a
 * session from the one list. Finalize takes the impl after its destroy command, so the destructor
 * then finds none; otherwise the destructor releases it.
 */
#include "api/mld/MLDProtocol.h"

#include <memory>
#include <stdexcept>
#include <tuple>

#include "api/core/ChildObject.h"
#include "api/l3/IPv6Configuration.h"
#include "api/mld/MLDProtocolInfo.h"
#include "api/mld/MLDv1MulticastListenerSession.h"
#include "api/mld/MLDv2MulticastListenerSession.h"
#include "communication/IPv6Address.h"

namespace API {

namespace MLDCommands = Orvanta::Communication::MLD;

class MLDProtocolImpl {
public:
    // Releases the sessions first to last, then the statistics.
    void Release() {
        sessions.Clear();
        statistics.reset();
    }

    ChildObjects<MLDMulticastListenerSession> sessions;  // creation order
    ChildObject<MLDProtocolInfo> statistics;
};

MLDProtocol::MLDProtocol(IPv6Configuration& configuration)
    : RemoteObject(configuration, "MLDProtocol", CreateUnder<MLDCommands::Create>(configuration)) {
    // The impl is installed only after the base constructor has returned with the server's id, so
    // a refused create leaves no impl to release.
    ImplReset(new Impl);
}

MLDProtocol::~MLDProtocol() {
    // After a completed Finalize the impl has been taken, so this finds nothing and the children
    // are released once only.
    if (Impl* state = ImplGetIfSet()) state->Release();
}

bool MLDProtocol::Initialize() { return RemoteObject::Initialize(); }

bool MLDProtocol::Finalize() {
    // Sent before the impl is taken: if this send throws, the impl stays set and the destructor
    // releases the children instead.
    getClient().do_send<MLDCommands::Destroy>(std::make_tuple(getRemoteId()));
    std::unique_ptr<Impl> state = ImplTake();
    state->Release();
    state.reset();
    return AbstractObject::Finalize();
}

template <class Session>
Session* MLDProtocol::AddSession(MLDCommands::Version version, const std::string& address) {
    // Parsed first, so a group text that is no address throws before the create command is sent.
    const Orvanta::IPv6Address group = Orvanta::IPv6Address::FromString(address);
    const Orvanta::RPC::RemoteId id =
        getClient().do_send<MLDCommands::CreateSession>(std::make_tuple(getRemoteId(), version, group));
    // Built only once the server returned an id; from the Add below, the list owns it.
    Session* session = new Session(*this, id, group);
    impl().sessions.Add(session);
    return session;
}

MLDv1MulticastListenerSession* MLDProtocol::SessionV1Add(const std::string& address) {
    return AddSession<MLDv1MulticastListenerSession>(MLDCommands::Version::MLDv1, address);
}

MLDv2MulticastListenerSession* MLDProtocol::SessionV2Add(const std::string& address) {
    return AddSession<MLDv2MulticastListenerSession>(MLDCommands::Version::MLDv2, address);
}

std::vector<MLDMulticastListenerSession*> MLDProtocol::SessionGet() { return impl().sessions.Objects(); }

// Both overloads share the one list of the base type, and removal matches the pointer.
void MLDProtocol::SessionDestroy(MLDv1MulticastListenerSession& session) { impl().sessions.Remove(&session); }

void MLDProtocol::SessionDestroy(MLDv2MulticastListenerSession& session) { impl().sessions.Remove(&session); }

MLDProtocolInfo* MLDProtocol::ProtocolInfoGet() {
    ChildObject<MLDProtocolInfo>& slot = impl().statistics;
    // Made on the first call only; later calls return the same object until ProtocolInfoDestroy
    // empties the slot.
    if (!slot) SetChild(slot, new MLDProtocolInfo(*this));
    return slot.Get();
}

void MLDProtocol::ProtocolInfoDestroy(MLDProtocolInfo& info) {
    ChildObject<MLDProtocolInfo>& slot = impl().statistics;
    // Only the object held in the slot may be destroyed; any other, even another MLDProtocolInfo,
    // is refused.
    if (slot.Get() != &info) throw std::runtime_error("MLDProtocol: MLDProtocolInfo not registered.");
    slot.reset();
}

// The IPv6 configuration's MLD slot.
MLDProtocol* IPv6Configuration::ProtocolMldGet() {
    ChildObject<MLDProtocol>& slot = protocolSlots().mld;
    // The first call constructs the protocol and stores it in the slot; later calls return that
    // same object.
    return slot ? slot.Get() : SetChild(slot, new MLDProtocol(*this));
}

}  // namespace API
