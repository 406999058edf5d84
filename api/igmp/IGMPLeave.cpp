/*
 * Creates the leave schedule of a version-1 or version-2 member session, in the same way as the
 * join schedule: a shared helper sends the create command with the session's remote id, and each
 * constructor keeps the server schedule when the object is deleted.
 */
#include "api/igmp/IGMPLeave.h"

#include <tuple>

#include "api/igmp/IGMPv1MemberSession.h"
#include "api/igmp/IGMPv2MemberSession.h"

namespace API {

namespace {

Orvanta::RPC::RemoteId CreateLeaveScheduleFor(const IGMPMemberSession& session) {
    return session.getClient().do_send<Orvanta::Communication::IGMP::CreateLeaveSchedule>(
        std::make_tuple(session.getRemoteId()));
}

}  // namespace

IGMPLeave::IGMPLeave(IGMPv1MemberSession& session)
    : ScheduleHelper(session, CreateLeaveScheduleFor(session), "IGMPLeave") {
    KeepServerScheduleOnDelete();
}

IGMPLeave::IGMPLeave(IGMPv2MemberSession& session)
    : ScheduleHelper(session, CreateLeaveScheduleFor(session), "IGMPLeave") {
    KeepServerScheduleOnDelete();
}

IGMPLeave::~IGMPLeave() = default;

}  // namespace API
