#include "api/schedule/Schedule.h"

#include <tuple>

#include "api/schedule/ScheduleGroup.h"
#include "api/server/KestrixServer.h"
#include "api/units/Duration.h"
#include "communication/ScheduleCommands.h"

namespace API {

namespace ScheduleCommands = Orvanta::Communication::Schedule;

Schedule::Schedule(SchedulableObject& owner, const Orvanta::RPC::RemoteId& id, const std::string& name)
    : AbstractObject(owner, name),
      server_(owner.ServerGet()),
      client_(&owner.getClient()),
      remoteId_(id) {}

Schedule::~Schedule() {
    UnsetScheduleGroup();
    if (!finalized_ && !keepOnServer_ && server_.get()) client_->send_no_return<ScheduleCommands::Destroy>(remoteId_);
}

bool Schedule::Initialize() {
    RegisterAttribute("InitialTimeToWait", [this] { return Duration(InitialTimeToWaitGet()); });
    return AbstractObject::Initialize();
}

bool Schedule::Finalize() {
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
    initialTimeToWait_ = nanoseconds;
}

void Schedule::Prepare() { getClient().do_send<ScheduleCommands::Prepare>(std::make_tuple(getRemoteId())); }

void Schedule::Start() { getClient().do_send<ScheduleCommands::Start>(std::make_tuple(getRemoteId())); }

void Schedule::Stop() { getClient().do_send<ScheduleCommands::Stop>(std::make_tuple(getRemoteId())); }

KESTRIX_SCHEDULE_GROUP_MEMBER(Schedule)

}  // namespace API
