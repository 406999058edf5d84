// The MLD protocol object of a port's IPv6 stack: the client of the MLD
// instance the server runs there, and the owner of its listener sessions.
//
// Made by IPv6Configuration::ProtocolMldGet and owned by the configuration.
// The constructor sends "MLD.Create" with the configuration's id and waits.
// Sessions are created one group each, kept in creation order and found by
// identity; nothing is refused on the client but a group text that is no
// IPv6 address (Orvanta::IPv6Address::ParseError, before anything is sent):
// the same group may have several sessions.
//
// Finalize sends "MLD.Destroy" first and waits: a refusal leaves Finalize
// before any child is touched (the owner's handle logs it) and the
// destructor then releases the children all the same: the sessions first
// to last, each sending "MLD.DestroySession", then the statistics.
//
// One thread at a time; adding and finalising wait on the network.
#pragma once

#include <string>
#include <vector>

#include "api/core/RemoteObject.h"
#include "communication/MLDCommands.h"

namespace API {

class IPv6Configuration;
class MLDMulticastListenerSession;
class MLDProtocolImpl;
class MLDProtocolInfo;
class MLDv1MulticastListenerSession;
class MLDv2MulticastListenerSession;

class MLDProtocol : public RemoteObject<MLDProtocol, IPv6Configuration, AbstractObject, MLDProtocolImpl> {
public:
    explicit MLDProtocol(IPv6Configuration& configuration);
    // Releases the children when Finalize did not.
    ~MLDProtocol() override;

    bool Initialize() override;
    bool Finalize() override;

    // Parses the group, sends "MLD.CreateSession" with the protocol's id,
    // the version code (1 or 2) and the group's full text, then builds and
    // initialises the session and appends it. A failure leaves the list
    // unchanged. The session is owned by this object.
    MLDv1MulticastListenerSession* SessionV1Add(const std::string& address);
    MLDv2MulticastListenerSession* SessionV2Add(const std::string& address);
    // The sessions in creation order; borrowed pointers.
    std::vector<MLDMulticastListenerSession*> SessionGet();
    // Finalises and deletes that session; one this object does not hold is
    // ignored.
    void SessionDestroy(MLDv1MulticastListenerSession& session);
    void SessionDestroy(MLDv2MulticastListenerSession& session);

    // The protocol's statistics, made (and read once) on the first call and
    // owned by the protocol; a failed creation keeps nothing.
    MLDProtocolInfo* ProtocolInfoGet();
    // Finalises and deletes the statistics ("MLD.ProtocolInfo.Destroy"); a
    // later ProtocolInfoGet makes new ones. std::runtime_error
    // "API::ChildObject<API::MLDProtocolInfo>*: value not set." when there
    // are none, "MLDProtocol: MLDProtocolInfo not registered." for another
    // object.
    void ProtocolInfoDestroy(MLDProtocolInfo& info);

    using Impl = MLDProtocolImpl;

private:
    template <class Session>
    Session* AddSession(Orvanta::Communication::MLD::Version version, const std::string& address);
};

}  // namespace API
