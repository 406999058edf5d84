/*
 * Implements schedule ownership and the schedule proxy. A SchedulableObject keeps its schedules in
 * a list that Finalize and ScheduleRemoveAll clear, applies start or stop to each schedule in list
 * order, and finds its server by walking up the object tree. A Schedule records its owner's server
 * and client when it is built and sends blocking commands for its settings, prepare, start and
 * stop. Destroy is sent from Finalize or, if Finalize never ran, from the destructor.
 */
#include "api/Schedule.h"

#include <cstddef>
#include <stdexcept>
#include <tuple>

#include "api/Duration.h"
#include "api/KestrixServer.h"
#include "communication/ScheduleCommands.h"

namespace API {

namespace Commands = Orvanta::Communication::Schedule;

// ---- SchedulableObject ----------------------------------------------------------

SchedulableObject::SchedulableObject(AbstractObject& parent, const std::string& name) : AbstractObject(parent, name) {}

SchedulableObject::~SchedulableObject() = default;

bool SchedulableObject::Initialize() { return AbstractObject::Initialize(); }

bool SchedulableObject::Finalize() {
    schedules_.Clear();
    return AbstractObject::Finalize();
}

void SchedulableObject::ScheduleStart() {
    // The length is read again after each call.
    for (std::size_t i = 0; i < schedules_.size(); ++i) schedules_[i]->Start();
}

void SchedulableObject::ScheduleStop() {
    for (std::size_t i = 0; i < schedules_.size(); ++i) schedules_[i]->Stop();
}

void SchedulableObject::ScheduleRemove(Schedule& schedule) { schedules_.Remove(&schedule); }

void SchedulableObject::ScheduleRemoveAll() { schedules_.Clear(); }

std::vector<Schedule*> SchedulableObject::ScheduleGet() { return schedules_.Objects(); }

KestrixServer* SchedulableObject::ServerGet() {
    // Walks the parent links starting at the nearest ancestor; the first KestrixServer found is
    // returned, and reaching the root without one throws.
    for (AbstractObject* ancestor = ParentGet(); ancestor; ancestor = ancestor->ParentGet()) {
        if (KestrixServer* server = dynamic_cast<KestrixServer*>(ancestor)) return server;
    }
    throw std::runtime_error("There is no server");
}

Schedule* SchedulableObject::addSchedule(Schedule* schedule) { return schedules_.Add(schedule); }

// ---- Schedule -------------------------------------------------------------------

Schedule::Schedule(SchedulableObject& owner, const Orvanta::RPC::RemoteId& id, const std::string& name)
    : AbstractObject(owner, name),
      server_(owner.ServerGet()),
      client_(&owner.getClient()),
      remoteId_(id) {}

Schedule::~Schedule() {
    UnsetScheduleGroup();
    // Finalize sets finalized_, so Destroy goes out only once: here it is sent only when Finalize
    // never ran and a server is still known.
    if (!finalized_ && server_.get()) client_->send_no_return<Commands::Destroy>(remoteId_);
}

bool Schedule::Initialize() {
    // The attribute reports the cached wait wrapped as a Duration; it does not query the server.
    RegisterAttribute("InitialTimeToWait", [this] { return Duration(InitialTimeToWaitGet()); });
    return AbstractObject::Initialize();
}

bool Schedule::Finalize() {
    finalized_ = true;
    getClient().send_no_return<Commands::Destroy>(getRemoteId());
    return AbstractObject::Finalize();
}

// Yields null when the parent is not a SchedulableObject.
SchedulableObject* Schedule::GetSchedulableObject() { return dynamic_cast<SchedulableObject*>(ParentGet()); }

const SchedulableObject* Schedule::GetSchedulableObject() const {
    return dynamic_cast<const SchedulableObject*>(ParentGet());
}

KestrixServer* Schedule::ServerGet() const { return server_.get(); }

void Schedule::InitialTimeToWaitSet(int64_t nanoseconds) {
    // The request is sent first, so if it throws, the cached value keeps its old setting.
    getClient().do_send<Commands::SetInitialTimeToWait>(std::make_tuple(getRemoteId(), nanoseconds));
    initialTimeToWait_ = nanoseconds;
}

void Schedule::Prepare() { getClient().do_send<Commands::Prepare>(std::make_tuple(getRemoteId())); }

void Schedule::Start() { getClient().do_send<Commands::Start>(std::make_tuple(getRemoteId())); }

void Schedule::Stop() { getClient().do_send<Commands::Stop>(std::make_tuple(getRemoteId())); }

}  // namespace API
