/*
 * Implements the schedule owner. schedules_ holds the owned schedules in insertion order: start
 * and stop walk it by index, removal and Finalize destroy entries through the child list, and
 * ServerGet climbs the parent chain to the nearest server.
 */
#include "api/schedule/SchedulableObject.h"

#include <cstddef>
#include <stdexcept>

#include "api/schedule/Schedule.h"
#include "api/server/KestrixServer.h"

namespace API {

SchedulableObject::SchedulableObject(AbstractObject& parent, const std::string& name) : AbstractObject(parent, name) {}

SchedulableObject::~SchedulableObject() = default;

bool SchedulableObject::Initialize() { return AbstractObject::Initialize(); }

bool SchedulableObject::Finalize() {
    // The schedules are released before the base object finalises.
    schedules_.Clear();
    return AbstractObject::Finalize();
}

void SchedulableObject::ScheduleStart() {
    // The length is read again after each call.
    for (std::size_t i = 0; i < schedules_.size(); ++i) schedules_[i]->Start();
}

void SchedulableObject::ScheduleStop() {
    // Same loop as ScheduleStart: one blocking Stop per schedule, and a throw leaves the later
    // schedules untouched.
    for (std::size_t i = 0; i < schedules_.size(); ++i) schedules_[i]->Stop();
}

void SchedulableObject::ScheduleRemove(Schedule& schedule) { schedules_.Remove(&schedule); }

void SchedulableObject::ScheduleRemoveAll() { schedules_.Clear(); }

std::vector<Schedule*> SchedulableObject::ScheduleGet() { return schedules_.Objects(); }

KestrixServer* SchedulableObject::ServerGet() {
    // The search starts at the parent, so this object itself is never returned even when it is a
    // KestrixServer.
    for (AbstractObject* ancestor = ParentGet(); ancestor; ancestor = ancestor->ParentGet()) {
        if (KestrixServer* server = dynamic_cast<KestrixServer*>(ancestor)) return server;
    }
    throw std::runtime_error("There is no server");
}

// ChildObjects::Add takes ownership; the returned pointer is the same schedule once it is listed.
Schedule* SchedulableObject::addSchedule(Schedule* schedule) { return schedules_.Add(schedule); }

}  // namespace API
