// The IGMP protocol object of a port's IPv4 stack: the proxy of the
// server's IGMP instance, which the IPv4 configuration makes on its first
// ProtocolIgmpGet and owns.
//
// It creates and owns the member sessions, one multicast group each, in
// creation order (the same group may be added twice; nothing is checked
// on the client beyond the address text), and on request one protocol
// statistics object. Pointers it hands out are borrowed: they stay valid
// until the object is destroyed through the protocol or the protocol is
// finalised.
//
// Finalize releases the sessions first to last (each sends its own destroy
// command and loses its statistics and schedules), then the statistics
// object, then sends "IGMP.Destroy" without waiting. One thread at a time;
// the add operations and the statistics factory wait on the network.
#pragma once

#include <string>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/RemoteObject.h"

namespace API {

class IGMPMemberSession;
class IGMPProtocolImpl;
class IGMPProtocolInfo;
class IGMPv1MemberSession;
class IGMPv2MemberSession;
class IGMPv3MemberSession;
class IPv4Configuration;

class IGMPProtocol : public RemoteObject<IGMPProtocol, IPv4Configuration, AbstractObject, IGMPProtocolImpl> {
public:
    // Sends "IGMP.Create" with the configuration's id and waits; its error
    // leaves the constructor.
    explicit IGMPProtocol(IPv4Configuration& configuration);
    // Without Finalize: releases the sessions and the statistics object,
    // sends nothing itself.
    ~IGMPProtocol() override;

    bool Initialize() override;

    // Each parses the group text (Orvanta::IPv4Address::ParseError before
    // anything is sent), sends "IGMP.CreateSession" with this object's id,
    // the version (1, 2 or 3) and the dotted group, waits, then builds,
    // initialises and appends the session. Any failure leaves the list
    // unchanged.
    IGMPv1MemberSession* SessionV1Add(const std::string& group);
    IGMPv2MemberSession* SessionV2Add(const std::string& group);
    IGMPv3MemberSession* SessionV3Add(const std::string& group);
    // The sessions in creation order.
    std::vector<IGMPMemberSession*> SessionGet();
    // Finalises and deletes that session (its errors are logged); a
    // session this object does not hold is ignored.
    void SessionDestroy(IGMPv1MemberSession& session);
    void SessionDestroy(IGMPv2MemberSession& session);
    void SessionDestroy(IGMPv3MemberSession& session);

    // The statistics object, made on the first call (create command and
    // first snapshot, waiting); the same object afterwards. A failure
    // keeps nothing.
    IGMPProtocolInfo* ProtocolInfoGet();
    // Finalises and deletes the statistics object. std::runtime_error
    // "API::ChildObject<API::IGMPProtocolInfo>*: value not set." when there
    // is none, "IGMPProtocol: IGMPProtocolInfo not registered." when
    // `info` is not this protocol's.
    void ProtocolInfoDestroy(IGMPProtocolInfo& info);

private:
    void Destroy(const IGMPMemberSession& session);
};

}  // namespace API
