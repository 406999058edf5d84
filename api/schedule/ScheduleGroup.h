// A group of schedules, HTTP clients and transmit streams that are
// prepared, started and stopped together: one request per server that
// holds members, carrying the remote ids of all of that server's members.
//
// The group lives on the client only and is owned by the root. It holds
// its members through weak handles: a member destroyed while listed (its
// owner removed it, its port or server went) leaves the group by itself
// and is skipped by every later operation. One thread at a time; Prepare,
// Start and Stop wait on each server's reply in turn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"

namespace API {

class GroupSchedulableObject;
class HTTPClient;
class Kestrix;
class Schedule;

enum class ScheduleGroupStatus : int32_t { Configuration = 0, Prepared = 1, Started = 2, Stopped = 3, Error = 4 };
// "configure", "prepared", "started", "stopped", "error"; any other value
// throws API::InvalidEnumException<ScheduleGroupStatus>.
std::string ConvertScheduleGroupStatusToString(ScheduleGroupStatus status);

class ScheduleGroup : public AbstractObject, public proxy::Proxiable<ScheduleGroup> {
public:
    explicit ScheduleGroup(Kestrix& root);
    ~ScheduleGroup() override;

    // Registers "Number of members" and "Status".
    bool Initialize() override;
    // Forgets every member (clearing their group reference); sends nothing.
    bool Finalize() override;

    // Adds the member (once) and moves the group back to Configuration;
    // ScheduleNotPrepared on a started group, which is left unchanged.
    void MembersAdd(Schedule& schedule);
    void MembersAdd(HTTPClient& client);
    // Takes the object out of its set and clears its group reference; no
    // effect on an object that is not a member. The status stays.
    void MembersRemove(Schedule& schedule);
    void MembersRemove(HTTPClient& client);
    // Decides the set by the object's class; other classes are ignored.
    void MembersRemove(GroupSchedulableObject& object);
    void MembersClear();

    // The HTTP clients, then the streams; schedules are members but are
    // neither listed nor counted here.
    std::vector<AbstractObject*> MembersGet() const;
    int64_t MembersLengthGet() const;
    ScheduleGroupStatus StatusGet() const;

    // One "ScheduleGroup.Prepare" (Start, Stop) per server with members,
    // each answered before the next server is addressed; the status moves
    // only when every server accepted. Start needs Prepared and Stop needs
    // Started (ScheduleNotPrepared before anything is sent otherwise).
    void Prepare();
    void Start();
    void Stop();

    class Impl;

private:
    Impl& impl() const;

    Impl* impl_;
};

}  // namespace API
