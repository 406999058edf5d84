// The IGMP join schedule of a version-1 or version-2 member session: a
// server-side schedule that makes the session join its group once its
// initial time to wait has passed after a start (alone or in a schedule
// group). Its operations are those of every Schedule.
//
// Constructing one sends "IGMP.CreateJoinSchedule" with the session's id and
// waits; the new object is a description child ("IgmpJoin") of the session
// but is not in the session's schedule list, so the session's schedule
// operations and Finalize do not reach it. Its creator owns it; deleting it
// sends nothing (the server-side schedule stays). A session that is
// destroyed first deletes it (see IGMPMemberSession). One thread at a time.
#pragma once

#include "api/schedule/Schedule.h"

namespace API {

class IGMPv1MemberSession;
class IGMPv2MemberSession;

class IGMPJoin : public ScheduleHelper<IGMPJoin> {
public:
    // A refused create command leaves the constructor; nothing is kept.
    explicit IGMPJoin(IGMPv1MemberSession& session);
    explicit IGMPJoin(IGMPv2MemberSession& session);
    ~IGMPJoin() override;
};

}  // namespace API
