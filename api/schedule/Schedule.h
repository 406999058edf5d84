// Server-side schedules.
//
// A Schedule is the proxy of a timed action kept by a traffic server: once
// started, the server lets the initial time to wait pass and then acts.
// The client keeps no run state; the server decides and reports errors.
// Each kind derives from ScheduleHelper<Kind> and is made by its owner, a
// SchedulableObject, which keeps its schedules in one ordered list and
// destroys them on the server ("Schedule.Destroy", not awaited) when they
// leave it. A schedule made outside an owner's list (constructed directly
// by a script) sends that command from its destructor instead, while its
// server lives, unless its kind keeps it on the server.
//
// Commands wait for their reply without a time-out; one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"
#include "api/schedule/GroupSchedulableObject.h"
#include "api/schedule/SchedulableObject.h"
#include "rpc/ClientObject.h"

namespace API {

class KestrixServer;

// The proxy of one server-side schedule; kinds derive from ScheduleHelper.
class Schedule : public AbstractObject,
                 public GroupSchedulableObject,
                 public virtual Orvanta::RPC::ClientGetter,
                 public virtual Orvanta::RPC::RemoteIdGetter {
public:
    // Looks up the owner's server (the owner's ServerGet may throw); sends
    // nothing.
    Schedule(SchedulableObject& owner, const Orvanta::RPC::RemoteId& id, const std::string& name);
    // Leaves its group. A schedule that was never finalised sends
    // "Schedule.Destroy" (not awaited) while its server lives.
    ~Schedule() override;

    // Registers "InitialTimeToWait".
    bool Initialize() override;
    // Sends "Schedule.Destroy" without waiting for the reply.
    bool Finalize() override;

    // The owner (the tree parent); null once a schedule that no owner
    // lists has outlived it.
    SchedulableObject* GetSchedulableObject();
    const SchedulableObject* GetSchedulableObject() const;
    // The owner's server, as found when the schedule was made; null once
    // that server has been destroyed.
    KestrixServer* ServerGet() const;

    // Nanoseconds; the last value the server accepted (0 at first).
    int64_t InitialTimeToWaitGet() const { return initialTimeToWait_; }
    // Sent as given; stored once the server accepts it.
    void InitialTimeToWaitSet(int64_t nanoseconds);

    // One blocking command each; nothing is tested or stored.
    void Prepare();
    void Start();
    void Stop();

protected:
    // For kinds whose deletion leaves the server-side schedule alone: the
    // destructor then sends nothing.
    void KeepOnServerWhenDeleted() { keepOnServer_ = true; }

private:
    proxy::Proxy<KestrixServer> server_;
    const Orvanta::RPC::Client* client_;
    int64_t initialTimeToWait_ = 0;
    Orvanta::RPC::RemoteId remoteId_;
    bool finalized_ = false;
    bool keepOnServer_ = false;
};

// Base of a schedule kind T: the owner's client and the schedule's id.
template <class T>
class ScheduleHelper : public Schedule, public Orvanta::RPC::ClientObject<T>, public proxy::Proxiable<T> {
public:
    ScheduleHelper(SchedulableObject& owner, const Orvanta::RPC::RemoteId& id, const std::string& name)
        : Schedule(owner, id, name), Orvanta::RPC::ClientObject<T>(owner.getClient(), id) {}
    ~ScheduleHelper() override = default;
};

}  // namespace API
