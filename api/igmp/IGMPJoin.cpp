/*
 * Creates the join schedule of a version-1 or version-2 member session. Both constructors share
 * one helper, which sends the create command with the session's remote id and hands the answered
 * id to ScheduleHelper; each then asks for the server schedule to be kept when the object is
 * deleted.
 */
#include "api/igmp/IGMPJoin.h"

#include <tuple>

#include "api/igmp/IGMPv1MemberSession.h"
#include "api/igmp/IGMPv2MemberSession.h"

namespace API {

namespace {

// Takes the common base class so that both constructor overloads can use it.
Orvanta::RPC::RemoteId CreateJoinScheduleFor(const IGMPMemberSession& session) {
    return session.getClient().do_send<Orvanta::Communication::IGMP::CreateJoinSchedule>(
        std::make_tuple(session.getRemoteId()));
}

}  // namespace

IGMPJoin::IGMPJoin(IGMPv1MemberSession& session) : ScheduleHelper(session, CreateJoinScheduleFor(session), "IgmpJoin") {
    KeepServerScheduleOnDelete();
}

IGMPJoin::IGMPJoin(IGMPv2MemberSession& session) : ScheduleHelper(session, CreateJoinScheduleFor(session), "IgmpJoin") {
    KeepServerScheduleOnDelete();
}

IGMPJoin::~IGMPJoin() = default;

}  // namespace API
