// Base of the objects that own server-side schedules (HTTP clients, the
// multicast member sessions): one ordered list of schedules, started and
// stopped one request each, and the factory of the owner's schedule kinds.
// One thread at a time.
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "rpc/ClientObject.h"

namespace API {

class KestrixServer;
class Schedule;

// An object that owns schedules. The derived class supplies the client of
// the server it lives on and the factory of its schedule kinds.
class SchedulableObject : public AbstractObject, public virtual Orvanta::RPC::ClientGetter {
public:
    SchedulableObject(AbstractObject& parent, const std::string& name);
    // Releases the schedules still listed, in list order.
    ~SchedulableObject() override;

    bool Initialize() override;
    // Releases every schedule in list order (one "Schedule.Destroy" each).
    bool Finalize() override;

    // Start (Stop) of each schedule in list order, one request each; the
    // first failure ends the loop and propagates.
    virtual void ScheduleStart();
    virtual void ScheduleStop();
    // Destroys the schedule when it is one of this object's; otherwise
    // nothing happens.
    virtual void ScheduleRemove(Schedule& schedule);
    virtual void ScheduleRemoveAll();
    // A new vector on each call; the schedules stay owned here.
    virtual std::vector<Schedule*> ScheduleGet();
    // The nearest ancestor that is a KestrixServer; std::runtime_error
    // "There is no server" when there is none.
    virtual KestrixServer* ServerGet();
    // A new schedule of the kind `type` names, owned by the caller and not
    // yet listed; the derived class refuses kinds it does not make.
    virtual Schedule* createSchedule(const std::type_info& type) = 0;

protected:
    // Takes ownership of a schedule of this owner, initialises it and
    // appends it; when Initialize throws, the schedule is destroyed and the
    // list is unchanged.
    Schedule* addSchedule(Schedule* schedule);

private:
    ChildObjects<Schedule> schedules_;
};

}  // namespace API
