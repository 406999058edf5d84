// Schedules, the objects that own them, and schedule groups. Groups and
// schedules are borrowed: the root and the owners keep them.
#include "api/http/HTTPClient.h"
#include "api/http/HTTPScheduleRequestPage.h"
#include "api/schedule/GroupSchedulableObject.h"
#include "api/schedule/Schedule.h"
#include "api/schedule/ScheduleGroup.h"
#include "api/server/KestrixServer.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;
using API::GroupSchedulableObject;
using API::HTTPClient;
using API::SchedulableObject;
using API::Schedule;
using API::ScheduleGroup;

KX_CLASS(GroupSchedulableObject, GroupSchedulableObject)
KX_CLASS(SchedulableObject, SchedulableObject, API::AbstractObject)
KX_CLASS(HTTPScheduleRequestPage, API::HTTPScheduleRequestPage, Schedule)

namespace {
template <class T>
constexpr auto kAdd = static_cast<void (ScheduleGroup::*)(T&)>(&ScheduleGroup::MembersAdd);
template <class T>
constexpr auto kRemove = static_cast<void (ScheduleGroup::*)(T&)>(&ScheduleGroup::MembersRemove);
}  // namespace

// Schedule
KX_ROW(Schedule_Prepare, kWait, nullptr, &Schedule::Prepare)
KX_ROW(Schedule_Start, kWait, nullptr, &Schedule::Start)
KX_ROW(Schedule_Stop, kWait, nullptr, &Schedule::Stop)
KX_ROW(Schedule_InitialTimeToWaitSet, kWait, "\n\n:param nanoseconds: initial time to wait\n:type nanoseconds: int\n",
       &Schedule::InitialTimeToWaitSet)
KX_ROW(Schedule_InitialTimeToWaitGet, kLocal, nullptr, &Schedule::InitialTimeToWaitGet)

// Schedulable object
KX_ROW(SchedulableObject_ScheduleStart, kWait, nullptr, &SchedulableObject::ScheduleStart)
KX_ROW(SchedulableObject_ScheduleStop, kWait, nullptr, &SchedulableObject::ScheduleStop)
KX_ROW(SchedulableObject_ScheduleRemove, kWait, nullptr, &SchedulableObject::ScheduleRemove)
KX_ROW(SchedulableObject_ScheduleRemoveAll, kWait, nullptr, &SchedulableObject::ScheduleRemoveAll)
KX_ROW(SchedulableObject_ScheduleGet, kLocal, nullptr, &SchedulableObject::ScheduleGet)
KX_ROW(SchedulableObject_ServerGet, kLocal, nullptr, &SchedulableObject::ServerGet)
KX_DESTRUCTOR(SchedulableObject, SchedulableObject, kLocal)

// Schedule group
KX_ROW(ScheduleGroup_MembersAdd, kLocal, nullptr, Overloads(kAdd<Schedule>, kAdd<HTTPClient>))
KX_ROW(ScheduleGroup_MembersRemove, kLocal, nullptr,
       Overloads(kRemove<Schedule>, kRemove<HTTPClient>, kRemove<GroupSchedulableObject>))
KX_ROW(ScheduleGroup_MembersClear, kLocal, nullptr, &ScheduleGroup::MembersClear)
KX_ROW(ScheduleGroup_MembersGet, kLocal | kTuple, nullptr, &ScheduleGroup::MembersGet)
KX_ROW(ScheduleGroup_MembersLengthGet, kLocal, nullptr, &ScheduleGroup::MembersLengthGet)
KX_ROW(ScheduleGroup_StatusGet, kLocal, nullptr, &ScheduleGroup::StatusGet)
KX_ROW(ScheduleGroup_Prepare, kWait, nullptr, &ScheduleGroup::Prepare)
KX_ROW(ScheduleGroup_Start, kWait, nullptr, &ScheduleGroup::Start)
KX_ROW(ScheduleGroup_Stop, kWait, nullptr, &ScheduleGroup::Stop)
KX_ROW(GroupSchedulableObject_SetScheduleGroup, kLocal, nullptr, &GroupSchedulableObject::SetScheduleGroup)
KX_ROW(GroupSchedulableObject_UnsetScheduleGroup, kLocal, nullptr, &GroupSchedulableObject::UnsetScheduleGroup)
KX_DESTRUCTOR(GroupSchedulableObject, GroupSchedulableObject, kLocal)
