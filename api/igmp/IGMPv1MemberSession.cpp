/*
 * IGMP version-1 member session. The base keeps the group and the IGMPv1 version code. Join and
 * Leave each send one command carrying only the session's remote id and wait for the reply.
 * createSchedule hands out join or leave schedules bound to this session.
 */
#include "api/igmp/IGMPv1MemberSession.h"

#include <tuple>

#include "api/igmp/IGMPJoin.h"
#include "api/igmp/IGMPLeave.h"

namespace API {

IGMPv1MemberSession::IGMPv1MemberSession(IGMPProtocol& protocol, const Orvanta::RPC::RemoteId& id,
                                         Orvanta::IPv4Address group)
    : IGMPMemberSession(protocol, id, Orvanta::Communication::IGMP::IGMPv1, group) {}

IGMPv1MemberSession::~IGMPv1MemberSession() = default;

bool IGMPv1MemberSession::Initialize() { return IGMPMemberSession::Initialize(); }

bool IGMPv1MemberSession::Finalize() { return IGMPMemberSession::Finalize(); }

void IGMPv1MemberSession::Join() {
    // Only the remote id is sent; the server already knows the group from the session's creation.
    getClient().do_send<Orvanta::Communication::IGMP::Join>(std::make_tuple(getRemoteId()));
}

void IGMPv1MemberSession::Leave() {
    getClient().do_send<Orvanta::Communication::IGMP::Leave>(std::make_tuple(getRemoteId()));
}

Schedule* IGMPv1MemberSession::createSchedule(const std::type_info& type) {
    if (type == typeid(IGMPJoin)) return new IGMPJoin(*this);
    if (type == typeid(IGMPLeave)) return new IGMPLeave(*this);
    // Any other schedule type ends in RefuseSchedule, which throws the TechnicalError, so control
    // does not fall off the end here.
    RefuseSchedule("IGMPv1MemberSession", type);
}

}  // namespace API
