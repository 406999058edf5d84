// api/schedule: schedules, the objects that own them, schedule groups,
// their list types and the group status conversion. Groups and schedules are
// borrowed: the root and the owners keep them.
#include <vector>

#include "api/http/HTTPClient.h"
#include "api/schedule/GroupSchedulableObject.h"
#include "api/schedule/Schedule.h"
#include "api/schedule/ScheduleGroup.h"
#include "api/server/KestrixServer.h"
#include "api/stream/Stream.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::GroupSchedulableObject;
using API::HTTPClient;
using API::SchedulableObject;
using API::Schedule;
using API::ScheduleGroup;

KX_CLASS(Schedule, Schedule, API::AbstractObject, GroupSchedulableObject)
KX_CLASS(ScheduleGroup, ScheduleGroup, API::AbstractObject)
KX_CLASS(GroupSchedulableObject, GroupSchedulableObject)
KX_CLASS(SchedulableObject, SchedulableObject, API::AbstractObject)

// Schedule
KX_METHOD(Schedule, Prepare, kWait, nullptr)
KX_METHOD(Schedule, Start, kWait, nullptr)
KX_METHOD(Schedule, Stop, kWait, nullptr)
KX_TYPED(Schedule, InitialTimeToWaitSet, kWait,
         "\n\nSets the time the schedule waits before it starts.\n\n:param nanoseconds: initial time to wait\n:type nanoseconds: int\n",
         void(Int64))
KX_METHOD(Schedule, InitialTimeToWaitGet, kLocal, nullptr)

// Schedulable object
KX_METHOD(SchedulableObject, ScheduleStart, kWait, nullptr)
KX_METHOD(SchedulableObject, ScheduleStop, kWait, nullptr)
KX_TYPED(SchedulableObject, ScheduleRemove, kWait, nullptr, void(Removed<Schedule>))
KX_METHOD(SchedulableObject, ScheduleRemoveAll, kWait, nullptr)
KX_METHOD(SchedulableObject, ScheduleGet, kLocal, nullptr)
KX_METHOD(SchedulableObject, ServerGet, kLocal, nullptr)
KX_DESTRUCTOR(SchedulableObject, SchedulableObject, kLocal)

// Schedule group
KX_OVERLOADED(ScheduleGroup, MembersAdd, kLocal, nullptr, void(Schedule&), void(HTTPClient&), void(API::Stream&))
KX_OVERLOADED(ScheduleGroup, MembersRemove, kLocal, nullptr, void(Removed<Schedule>), void(Removed<HTTPClient>),
              void(Removed<API::Stream>), void(Removed<GroupSchedulableObject>))
KX_METHOD(ScheduleGroup, MembersClear, kLocal, nullptr)
KX_METHOD(ScheduleGroup, MembersGet, kLocal | kTuple, nullptr)
KX_METHOD(ScheduleGroup, MembersLengthGet, kLocal, nullptr)
KX_METHOD(ScheduleGroup, StatusGet, kLocal, nullptr)
KX_METHOD(ScheduleGroup, Prepare, kWait, nullptr)
KX_METHOD(ScheduleGroup, Start, kWait, nullptr)
KX_METHOD(ScheduleGroup, Stop, kWait, nullptr)
KX_METHOD(GroupSchedulableObject, SetScheduleGroup, kLocal, nullptr)
KX_METHOD(GroupSchedulableObject, UnsetScheduleGroup, kLocal, nullptr)
KX_DESTRUCTOR(GroupSchedulableObject, GroupSchedulableObject, kLocal)

namespace {
using ScheduleVector = std::vector<Schedule*>;
using ScheduleGroupVector = std::vector<ScheduleGroup*>;
}  // namespace

KX_VECTOR(ScheduleList, ScheduleVector)
KX_VECTOR(ScheduleGroupList, ScheduleGroupVector)
KX_VECTOR_APPEND(ScheduleGroupList, ScheduleGroupVector)

KX_ROW(ConvertScheduleGroupStatusToString, kLocal, nullptr, &API::ConvertScheduleGroupStatusToString)
