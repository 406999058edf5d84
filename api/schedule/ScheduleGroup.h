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
#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "rpc/RemoteId.h"

// The kinds of member a group holds, one row each, in the order their ids
// go to each server: ROW(Class, ListedAt), where ListedAt is the kind's
// place in MembersGet (1 first; 0 not listed). Each kind expands
// KESTRIX_SCHEDULE_GROUP_MEMBER(Class) once in its own source.
#define KESTRIX_SCHEDULE_GROUP_MEMBER_KINDS(ROW) \
    ROW(Stream, 2)                              \
    ROW(HTTPClient, 1)                          \
    ROW(Schedule, 0)

namespace API {

class GroupSchedulableObject;
class Kestrix;
class KestrixServer;
#define KESTRIX_SCHEDULE_GROUP_CLASS(Class, ListedAt) class Class;
KESTRIX_SCHEDULE_GROUP_MEMBER_KINDS(KESTRIX_SCHEDULE_GROUP_CLASS)
#undef KESTRIX_SCHEDULE_GROUP_CLASS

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

    // Per kind of the list:
    // MembersAdd adds the member (once) and moves the group back to
    // Configuration; ScheduleNotPrepared on a started group, which is left
    // unchanged.
    // MembersRemove takes the object out of its set and clears its group
    // reference; no effect on an object that is not a member. The status
    // stays.
#define KESTRIX_SCHEDULE_GROUP_OVERLOADS(Class, ListedAt) \
    void MembersAdd(Class& member);                      \
    void MembersRemove(Class& member);
    KESTRIX_SCHEDULE_GROUP_MEMBER_KINDS(KESTRIX_SCHEDULE_GROUP_OVERLOADS)
#undef KESTRIX_SCHEDULE_GROUP_OVERLOADS
    // As the overload of the object's kind: its set is the one of the kind
    // it was added as; an object in no set is ignored.
    void MembersRemove(GroupSchedulableObject& object);
    void MembersClear();

    // The members of the listed kinds in ListedAt order (the HTTP clients,
    // then the streams);
    // schedules are members but are neither listed nor counted here.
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

    // The member kinds, in list order.
    enum class MemberKind : int {
#define KESTRIX_SCHEDULE_GROUP_KIND(Class, ListedAt) Class,
        KESTRIX_SCHEDULE_GROUP_MEMBER_KINDS(KESTRIX_SCHEDULE_GROUP_KIND)
#undef KESTRIX_SCHEDULE_GROUP_KIND
    };
    // How the group reaches a member of one kind.
    struct MemberAccess {
        MemberKind kind;
        // The member's server, or null when it has none.
        KestrixServer* (*server)(GroupSchedulableObject& member);
        const Orvanta::RPC::RemoteId& (*remoteId)(GroupSchedulableObject& member);
        AbstractObject* (*object)(GroupSchedulableObject& member);
    };

    class Impl;

private:
    void AddMember(GroupSchedulableObject& member, const MemberAccess& access);
    void RemoveMember(GroupSchedulableObject& member, MemberKind kind);

    Impl& impl() const { return impl_.Get(); }
    PrivateImpl<ScheduleGroup, Impl> impl_;
};

namespace Detail {
// The access to members of kind T, a class of the list.
template <class T, ScheduleGroup::MemberKind Kind>
const ScheduleGroup::MemberAccess& ScheduleGroupMemberAccess() {
    static const ScheduleGroup::MemberAccess access{
        Kind, [](GroupSchedulableObject& member) -> KestrixServer* { return static_cast<T&>(member).ServerGet(); },
        [](GroupSchedulableObject& member) -> const Orvanta::RPC::RemoteId& {
            return static_cast<T&>(member).getRemoteId();
        },
        [](GroupSchedulableObject& member) -> AbstractObject* { return &static_cast<T&>(member); }};
    return access;
}
}  // namespace Detail

}  // namespace API

// Defines ScheduleGroup::MembersAdd and MembersRemove for one kind of the
// list, inside namespace API in a source where Class is complete.
#define KESTRIX_SCHEDULE_GROUP_MEMBER(Class)                                                            \
    void ScheduleGroup::MembersAdd(Class& member) {                                                     \
        AddMember(member, Detail::ScheduleGroupMemberAccess<Class, ScheduleGroup::MemberKind::Class>()); \
    }                                                                                                   \
    void ScheduleGroup::MembersRemove(Class& member) { RemoveMember(member, MemberKind::Class); }
