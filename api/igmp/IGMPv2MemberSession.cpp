/*
 * IGMP version-2 member session. The base keeps the group and the IGMPv2 version code. Join and
 * Leave each send one command carrying only the session's remote id and wait for the reply.
 * createSchedule hands out join or leave schedules bound to this session.
 */
#include "api/igmp/IGMPv2MemberSession.h"

#include <tuple>

#include "api/igmp/IGMPJoin.h"
#include "api/igmp/IGMPLeave.h"

namespace API {

IGMPv2MemberSession::IGMPv2MemberSession(IGMPProtocol& protocol, const Orvanta::RPC::RemoteId& id,
                                         Orvanta::IPv4Address group)
    : IGMPMemberSession(protocol, id, Orvanta::Communication::IGMP::IGMPv2, group) {}

IGMPv2MemberSession::~IGMPv2MemberSession() = default;

bool IGMPv2MemberSession::Initialize() { return IGMPMemberSession::Initialize(); }

bool IGMPv2MemberSession::Finalize() { return IGMPMemberSession::Finalize(); }

void IGMPv2MemberSession::Join() {
    // The same command as for version 1; the server tells the versions apart by the session the id
    // names.
    getClient().do_send<Orvanta::Communication::IGMP::Join>(std::make_tuple(getRemoteId()));
}

void IGMPv2MemberSession::Leave() {
    getClient().do_send<Orvanta::Communication::IGMP::Leave>(std::make_tuple(getRemoteId()));
}

Schedule* IGMPv2MemberSession::createSchedule(const std::type_info& type) {
    if (type == typeid(IGMPJoin)) return new IGMPJoin(*this);
    if (type == typeid(IGMPLeave)) return new IGMPLeave(*this);
    // Any other schedule type ends in RefuseSchedule, which throws the TechnicalError, so control
    // does not fall off the end here.
    RefuseSchedule("IGMPv2MemberSession", type);
}

}  // namespace API
