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

// Schedule is bound under both AbstractObject and GroupSchedulableObject, and
// GroupSchedulableObject itself is bound with no base. MembersRemove has one more overload than
// MembersAdd, Removed<GroupSchedulableObject>, so any group-schedulable object can be taken out,
// while only a Schedule, HTTPClient or Stream can be added. Group status, traced: a new group is
// 0. Prepare makes it 1, Start makes it 2 and Stop makes it 3. At 3, Start raises ConfigError
// until Prepare runs again. MembersAdd at 0, 1 or 3 leaves the group at 0, and at 2 it raises
// ConfigError with the group unchanged.
KX_CLASS(Schedule, Schedule, API::AbstractObject, GroupSchedulableObject)
KX_CLASS(ScheduleGroup, ScheduleGroup, API::AbstractObject)
KX_CLASS(GroupSchedulableObject, GroupSchedulableObject)
KX_CLASS(SchedulableObject, SchedulableObject, API::AbstractObject)

// Schedule
KX_METHOD(Schedule, Prepare, kWait,
          "\n\nReadies the schedule on the server without starting it: sends \"Schedule.Prepare\" and waits for "
          "the server's reply. The client keeps no state of the schedule's steps; the server decides." KX_EXAMPLE(
              "schedule.Prepare()") "\n\n" KX_RAISES_UNREACHABLE)
KX_METHOD(Schedule, Start, kWait,
          "\n\nStarts the schedule: sends \"Schedule.Start\" and waits for the server's reply. The server acts "
          "once the initial time to wait has passed." KX_EXAMPLE("schedule.Start()") "\n\n" KX_RAISES_UNREACHABLE)
KX_METHOD(Schedule, Stop, kWait,
          "\n\nStops the schedule: sends \"Schedule.Stop\" and waits for the server's reply. An action that has "
          "not taken place yet is cancelled; stopping a schedule that was not started has no effect."
          KX_EXAMPLE("schedule.Stop()") "\n\n" KX_RAISES_UNREACHABLE)
KX_TYPED(Schedule, InitialTimeToWaitSet, kWait,
         "\n\nSets the time the schedule waits before it starts.\n\n"
         "Sends \"Schedule.SetInitialTimeToWait\" and waits for the server's reply; the value is kept once the "
         "server accepted it. The client does not check it." KX_EXAMPLE("schedule.InitialTimeToWaitSet(5000000000)")
         "\n\n:param nanoseconds: initial time to wait, in nanoseconds\n:type nanoseconds: int\n"
         KX_RAISES_UNREACHABLE,
         void(Int64))
KX_METHOD(Schedule, InitialTimeToWaitGet, kLocal,
          KX_DOC("Returns the initial time to wait in nanoseconds, as the server last accepted it; 0 for a new "
                 "schedule. Sends nothing." KX_EXAMPLE("wait = schedule.InitialTimeToWaitGet()"),
                 "int"))

// Schedulable object
KX_METHOD(SchedulableObject, ScheduleStart, kWait,
          "\n\nStarts every schedule of the object in the order they were added: one \"Schedule.Start\" each, "
          "waiting for each reply. The first failure ends the call; the schedules before it stay started. "
          "Without schedules nothing is sent." KX_EXAMPLE("client.ScheduleStart()") "\n\n" KX_RAISES_UNREACHABLE)
KX_METHOD(SchedulableObject, ScheduleStop, kWait,
          "\n\nStops every schedule of the object in the order they were added: one \"Schedule.Stop\" each, "
          "waiting for each reply. The first failure ends the call. Without schedules nothing is sent."
          KX_EXAMPLE("client.ScheduleStop()") "\n\n" KX_RAISES_UNREACHABLE)
KX_TYPED(SchedulableObject, ScheduleRemove, kWait,
         "\n\nRemoves a schedule of this object: it is destroyed on the server (\"Schedule.Destroy\", sent "
         "without waiting for its reply) and must not be used afterwards. A schedule of another object is "
         "ignored." KX_EXAMPLE("client.ScheduleRemove(schedule)") "\n\n"
         ":param schedule: the schedule\n:type schedule: Schedule\n",
         void(Removed<Schedule>))
KX_METHOD(SchedulableObject, ScheduleRemoveAll, kWait,
          "\n\nRemoves every schedule of this object, in the order they were added, as ScheduleRemove does."
          KX_EXAMPLE("client.ScheduleRemoveAll()") "\n")
KX_METHOD(SchedulableObject, ScheduleGet, kLocal,
          KX_DOC("Returns the object's schedules in the order they were added, as a new list; sends nothing."
                     KX_EXAMPLE("schedules = client.ScheduleGet()"),
                 "ScheduleList"))
KX_METHOD(SchedulableObject, ServerGet, kLocal,
          "\n\nReturns the traffic server the object belongs to; sends nothing." KX_EXAMPLE(
              "server = client.ServerGet()") "\n\n:rtype: KestrixServer\n"
          ":raises RuntimeError: when the object is below no traffic server (\"There is no server\")\n")
KX_DESTRUCTOR(SchedulableObject, SchedulableObject, kLocal)

// Schedule group
KX_OVERLOADED(ScheduleGroup, MembersAdd, kLocal,
              "\n\nAdds a schedule, an HTTP client or a transmit stream to the group and puts the group back to "
              "ScheduleGroupStatus_Configuration: it must be prepared again before it starts. An object already in "
              "the group stays in it once. Sends nothing." KX_EXAMPLE("group.MembersAdd(stream)") "\n\n"
              ":param member: the member\n:type member: Schedule or HTTPClient or Stream\n"
              ":raises ConfigError: when the group is started (the group is left unchanged)\n",
              void(Schedule&), void(HTTPClient&), void(API::Stream&))
KX_OVERLOADED(ScheduleGroup, MembersRemove, kLocal,
              "\n\nTakes a member out of the group; an object that is not a member is ignored. The status does not "
              "change. Sends nothing." KX_EXAMPLE("group.MembersRemove(stream)") "\n\n"
              ":param member: the member\n:type member: Schedule or HTTPClient or Stream\n",
              void(Removed<Schedule>), void(Removed<HTTPClient>), void(Removed<API::Stream>),
              void(Removed<GroupSchedulableObject>))
KX_METHOD(ScheduleGroup, MembersClear, kLocal,
          "\n\nTakes every member out of the group. The status does not change. Sends nothing."
          KX_EXAMPLE("group.MembersClear()") "\n")
KX_METHOD(ScheduleGroup, MembersGet, kLocal | kTuple,
          KX_DOC("Returns the HTTP clients, then the transmit streams of the group; schedules are members but are "
                 "not listed. Sends nothing." KX_EXAMPLE("members = group.MembersGet()"),
                 "tuple"))
KX_METHOD(ScheduleGroup, MembersLengthGet, kLocal,
          KX_DOC("Returns the number of HTTP clients and transmit streams in the group; schedules are not counted. "
                 "Sends nothing." KX_EXAMPLE("n = group.MembersLengthGet()"),
                 "int"))
KX_METHOD(ScheduleGroup, StatusGet, kLocal,
          KX_DOC("Returns the status of the group: ScheduleGroupStatus_Configuration (0) until it is prepared and "
                 "after every MembersAdd, then ScheduleGroupStatus_Prepared (1), ScheduleGroupStatus_Started (2) "
                 "and ScheduleGroupStatus_Stopped (3) as Prepare, Start and Stop succeed. Sends nothing."
                     KX_EXAMPLE("status = group.StatusGet()"),
                 "int"))
KX_METHOD(ScheduleGroup, Prepare, kWait,
          "\n\nPrepares the members: one \"ScheduleGroup.Prepare\" per traffic server that holds members, "
          "carrying the ids of all of that server's members (streams, then HTTP clients, then schedules), each "
          "answered before the next server is addressed. The group is then Prepared; a group without members "
          "sends nothing. Allowed in every status." KX_EXAMPLE("group.Prepare()") "\n\n"
          ":raises KestrixServerUnreachable: when the connection to a server has ended (the status stays)\n")
KX_METHOD(ScheduleGroup, Start, kWait,
          "\n\nStarts the members of a prepared group: one \"ScheduleGroup.Start\" per traffic server that holds "
          "members, each answered before the next server is addressed. The group is then Started; a failing "
          "server ends the call, and the servers addressed before keep their members started."
          KX_EXAMPLE("group.Start()") "\n\n"
          ":raises ConfigError: when the group is not Prepared (nothing is sent)\n"
          ":raises KestrixServerUnreachable: when the connection to a server has ended (the status stays)\n")
KX_METHOD(ScheduleGroup, Stop, kWait,
          "\n\nStops the members of a started group: one \"ScheduleGroup.Stop\" per traffic server that holds "
          "members, each answered before the next server is addressed. The group is then Stopped and must be "
          "prepared again before it starts." KX_EXAMPLE("group.Stop()") "\n\n"
          ":raises ConfigError: when the group is not Started (nothing is sent)\n"
          ":raises KestrixServerUnreachable: when the connection to a server has ended (the status stays)\n")
KX_METHOD(GroupSchedulableObject, SetScheduleGroup, kLocal,
          "\n\nRecords the group of this object and takes the object out of the group recorded before, if it "
          "is another one; it does not add the object to the new group (MembersAdd does). Sends nothing."
          KX_EXAMPLE("stream.SetScheduleGroup(group)") "\n\n:param group: the group\n:type group: ScheduleGroup\n")
KX_METHOD(GroupSchedulableObject, UnsetScheduleGroup, kLocal,
          "\n\nForgets the group recorded by SetScheduleGroup; no group is told. Sends nothing."
          KX_EXAMPLE("stream.UnsetScheduleGroup()") "\n")
KX_DESTRUCTOR(GroupSchedulableObject, GroupSchedulableObject, kLocal)

namespace {
using ScheduleVector = std::vector<Schedule*>;
using ScheduleGroupVector = std::vector<ScheduleGroup*>;
}  // namespace

// ScheduleList, returned as a new list by SchedulableObject.ScheduleGet, gets only KX_VECTOR,
// while ScheduleGroupList also takes the append row. ScheduleStart, ScheduleStop and
// ScheduleRemoveAll walk schedules in the order they were added, and the first two end at the
// first failure: with A, B, C and B failing, A stays started and C is never sent.
// ScheduleGroup.Prepare lists each server's streams, HTTP clients and schedules. MembersGet and
// MembersLengthGet cover only HTTP clients and streams, so a group of two streams and one schedule
// reports 2.
KX_VECTOR(ScheduleList, ScheduleVector)
KX_VECTOR(ScheduleGroupList, ScheduleGroupVector)
KX_VECTOR_APPEND(ScheduleGroupList, ScheduleGroupVector)

KX_ROW(ConvertScheduleGroupStatusToString, kLocal, nullptr, &API::ConvertScheduleGroupStatusToString)
