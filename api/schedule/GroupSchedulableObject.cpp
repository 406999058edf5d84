#include "api/schedule/GroupSchedulableObject.h"

namespace API {

// The former group drops this member before the new group is recorded; the new group is not told.
void GroupSchedulableObject::SetScheduleGroup(ScheduleGroup& group) {
    ScheduleGroup* former = scheduleGroup_.get();
    if (former == &group) return;
    if (former) former->MembersRemove(*this);
    scheduleGroup_.reset(&group);
}

}  // namespace API
