/*
 * Implements the schedule proxy and the bulk start and stop helpers. Each Schedule sends blocking
 * commands keyed by its remote id through the owner's client. Finalize marks the schedule
 * finalised and sends Destroy, so the destructor sends one only for schedules never finalised, and
 * only while the server handle still resolves. KestrixServer's helpers start or stop schedules one
 * by one, while the root's helpers group schedules by server and hand each group to its server.
 */
#include "api/schedule/Schedule.h"

#include <stdexcept>
#include <tuple>

#include "api/core/Exception.h"
#include "api/schedule/ScheduleGroup.h"
#include "api/server/KestrixImpl.h"
#include "api/server/KestrixServer.h"
#include "api/units/Duration.h"
#include "communication/ScheduleCommands.h"

namespace API {

namespace ScheduleCommands = Orvanta::Communication::Schedule;

// server_ comes from the owner's ServerGet, which throws when there is no server, so construction
// fails then; client_ points at the owner's client.
Schedule::Schedule(SchedulableObject& owner, const Orvanta::RPC::RemoteId& id, const std::string& name)
    : AbstractObject(owner, name),
      server_(owner.ServerGet()),
      client_(&owner.getClient()),
      remoteId_(id) {}

Schedule::~Schedule() {
    // Only the recorded group reference is dropped; the group sees this member as absent through
    // its weak handle.
    UnsetScheduleGroup();
    if (!finalized_ && destroyOnDelete_ && server_.get()) client_->send_no_return<ScheduleCommands::Destroy>(remoteId_);
}

bool Schedule::Initialize() {
    // The attribute wraps the stored nanoseconds in a Duration each time it is read.
    RegisterAttribute("InitialTimeToWait", [this] { return Duration(InitialTimeToWaitGet()); });
    return AbstractObject::Initialize();
}

bool Schedule::Finalize() {
    // Set before sending, so the destructor later sends no second Destroy.
    finalized_ = true;
    getClient().send_no_return<ScheduleCommands::Destroy>(getRemoteId());
    return AbstractObject::Finalize();
}

SchedulableObject* Schedule::GetSchedulableObject() { return dynamic_cast<SchedulableObject*>(ParentGet()); }

const SchedulableObject* Schedule::GetSchedulableObject() const {
    return dynamic_cast<const SchedulableObject*>(ParentGet());
}

KestrixServer* Schedule::ServerGet() const { return server_.get(); }

void Schedule::InitialTimeToWaitSet(int64_t nanoseconds) {
    getClient().do_send<ScheduleCommands::SetInitialTimeToWait>(std::make_tuple(getRemoteId(), nanoseconds));
    // Stored only after do_send returns; a throwing request keeps the previous value.
    initialTimeToWait_ = nanoseconds;
}

void Schedule::Prepare() { getClient().do_send<ScheduleCommands::Prepare>(std::make_tuple(getRemoteId())); }

void Schedule::Start() { getClient().do_send<ScheduleCommands::Start>(std::make_tuple(getRemoteId())); }

void Schedule::Stop() { getClient().do_send<ScheduleCommands::Stop>(std::make_tuple(getRemoteId())); }

KESTRIX_SCHEDULE_GROUP_MEMBER(Schedule)

// ---- The schedules of a server and the root --------------------------------

void KestrixServer::SchedulesStart(const std::vector<Schedule*>& schedules) {
    // Checked as reached: for {a, nullptr, b}, a is started before the exception, and b is not.
    for (Schedule* schedule : schedules) {
        if (!schedule) throw PrivateExceptions::NullPointerException("Schedule");
        schedule->Start();
    }
}

void KestrixServer::SchedulesStop(const std::vector<Schedule*>& schedules) {
    for (Schedule* schedule : schedules) {
        if (!schedule) throw PrivateExceptions::NullPointerException("Schedule");
        schedule->Stop();
    }
}

namespace {

// Turns a vanished server into the same runtime_error SchedulableObject::ServerGet raises.
KestrixServer* ServerOfSchedule(Schedule& schedule) {
    KestrixServer* server = schedule.ServerGet();
    if (!server) throw std::runtime_error("There is no server");
    return server;
}

}  // namespace

void Kestrix::SchedulesStart(const std::vector<Schedule*>& schedules) {
    Detail::RequireAll(schedules, "Schedule");
    // One SchedulesStart per server, each with that server's schedules.
    for (auto& group : Detail::GroupByServer(schedules, ServerOfSchedule)) group.first->SchedulesStart(group.second);
}

void Kestrix::SchedulesStop(const std::vector<Schedule*>& schedules) {
    Detail::RequireAll(schedules, "Schedule");
    for (auto& group : Detail::GroupByServer(schedules, ServerOfSchedule)) group.first->SchedulesStop(group.second);
}

// The new group is owned by the root's scheduleGroups list.
ScheduleGroup* Kestrix::ScheduleGroupCreate() { return impl_->scheduleGroups.Add(new ScheduleGroup(*this)); }

}  // namespace API
