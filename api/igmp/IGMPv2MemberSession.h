// An IGMP version-2 member session: plain membership of one group, joined
// and left at once (or at a set time through IGMPJoin and IGMPLeave).
// Made and owned by its IGMP protocol object; keeps no membership state of
// its own. One thread at a time; Join and Leave wait on the network.
#pragma once

#include <typeinfo>

#include "api/core/Proxy.h"
#include "api/igmp/IGMPMemberSession.h"

namespace API {

class IGMPv2MemberSession : public IGMPMemberSession, public proxy::Proxiable<IGMPv2MemberSession> {
public:
    // Sends nothing.
    IGMPv2MemberSession(IGMPProtocol& protocol, const Orvanta::RPC::RemoteId& id, Orvanta::IPv4Address group);
    ~IGMPv2MemberSession() override;

    bool Initialize() override;
    bool Finalize() override;

    // "IGMP.Join" (or "IGMP.Leave") with the session's id, waiting; sent on
    // every call.
    void Join();
    void Leave();

    // A new IGMPJoin or IGMPLeave for this session (its create command
    // sent), owned by the caller and not listed; API::TechnicalError
    // "IGMPv2MemberSession::createSchedule did not implement: <type>" for
    // any other type.
    Schedule* createSchedule(const std::type_info& type) override;
};

}  // namespace API
