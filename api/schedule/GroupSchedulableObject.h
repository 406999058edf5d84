// Base of the objects a schedule group can hold: schedules, HTTP clients
// and transmit streams.
//
// A member records at most one group; SetScheduleGroup moves it out of the
// former group's member sets (it does not add it to the new one). Groups
// refer to their members through weak handles of this class, and the
// member refers to its group through one, so either side may be destroyed
// first. One thread at a time, like the rest of the object tree.
#pragma once

#include "api/core/Proxy.h"
#include "api/schedule/ScheduleGroup.h"

namespace API {

class GroupSchedulableObject : public proxy::Proxiable<GroupSchedulableObject> {
public:
    GroupSchedulableObject() = default;
    virtual ~GroupSchedulableObject() = default;

    // Nothing when `group` is already the recorded one; otherwise the
    // recorded group (if any) drops this object, then `group` is recorded.
    void SetScheduleGroup(ScheduleGroup& group);
    // Forgets the recorded group; no group is told.
    void UnsetScheduleGroup() { scheduleGroup_.reset(nullptr); }

private:
    proxy::Proxy<ScheduleGroup> scheduleGroup_;
};

}  // namespace API
