// Server-side schedules and the objects that own them.
//
// Least form: what the server's and the root's bulk schedule operations
// need. A Schedule belongs to a SchedulableObject (its tree parent) and is
// started and stopped with one blocking request each. Settings, prepare,
// destroy and group membership come with the schedules' own subsystem.
// One thread at a time.
#pragma once

#include <string>
#include <utility>

#include "api/AbstractObject.h"
#include "api/Proxy.h"
#include "rpc/ClientObject.h"

namespace API {

class KestrixServer;
class SchedulableObject;

// An object that owns schedules; derived classes supply the client of the
// server they live on.
class SchedulableObject : public AbstractObject, public virtual Orvanta::RPC::ClientGetter {
public:
    using AbstractObject::AbstractObject;

    // The nearest ancestor that is a KestrixServer; std::runtime_error
    // "There is no server" when there is none.
    virtual KestrixServer* ServerGet();
};

// The proxy of one server-side schedule. Kinds derive from ScheduleHelper.
class Schedule : public AbstractObject,
                 public virtual Orvanta::RPC::ClientGetter,
                 public virtual Orvanta::RPC::RemoteIdGetter {
public:
    // Looks the owner's server up (the owner's ServerGet may throw); sends
    // nothing.
    Schedule(SchedulableObject& owner, const Orvanta::RPC::RemoteId& id, const std::string& name);
    ~Schedule() override;

    bool Initialize() override;
    bool Finalize() override;

    // "Schedule.Start" / "Schedule.Stop" with the schedule's id; blocking,
    // remote errors mapped by the server's error table.
    void Start();
    void Stop();

    SchedulableObject* GetSchedulableObject() { return owner_; }
    KestrixServer* ServerGet() { return server_; }

private:
    SchedulableObject* owner_;
    KestrixServer* server_;
};

// Base of a schedule kind T: the owner's client and the schedule's id.
template <class T>
class ScheduleHelper : public Schedule, public Orvanta::RPC::ClientObject<T>, public proxy::Proxiable<T> {
public:
    ScheduleHelper(SchedulableObject& owner, const Orvanta::RPC::RemoteId& id, const std::string& name)
        : Schedule(owner, id, name), Orvanta::RPC::ClientObject<T>(owner.getClient(), id) {}
};

}  // namespace API
