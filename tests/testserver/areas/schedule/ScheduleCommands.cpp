// Schedule and schedule group commands. A schedule keeps its initial time
// to wait and its run state; a group command names its members in one
// remote-id list, and changes nothing unless every id names a kind of
// GroupMembers.
#include <memory>
#include <string>
#include <vector>

#include "areas/schedule/ScheduleObjects.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;

// Takes the schedule from the request and the wait from argument index 1. A negative wait is
// refused through OutOfRange before anything is stored, so the last accepted value stays, and the
// tests expect the message to be just the number, e.g. "-1". Zero and the largest int64 are
// accepted.
RecursiveAttribute SetInitialTimeToWait(Request& request) {
    auto schedule = Target<Schedule>(request, 2);
    const long long nanoseconds = request.args.int64(1);
    if (nanoseconds < 0) OutOfRange(nanoseconds);
    schedule->initialTimeToWait = nanoseconds;
    return wire::List();
}

// One handler serves Prepare, Start and Stop of a single schedule. Step is a Schedulable member
// called on the target, so the virtual start and stop apply.
template <void (Schedulable::*Step)()>
RecursiveAttribute Apply(Request& request) {
    (*Target<Schedule>(request, 1).*Step)();
    return wire::List();
}

// Works in two passes. First every id is resolved and kind-checked, raising on the first bad one;
// only then does Step run on each member, so a refused list changes nothing. An empty list runs
// nothing, and a repeated id is run once for each time it appears.
template <void (Schedulable::*Step)()>
RecursiveAttribute GroupApply(Request& request) {
    request.args.expectCount(1);
    const GroupMembers& kinds = GroupMembers::Of(request.state);
    std::vector<Schedulable*> members;
    for (const RemoteId& id : request.args.remoteIdList(0)) {
        std::shared_ptr<Object> object = request.state.objects.find(id);
        if (!object) Raise<Orvanta::Communication::InvalidConfig>("no object with remote id " + id.toString());
        // Null unless the object's kind was added to GroupMembers; the message then lists the
        // added kinds joined by "or".
        Schedulable* member = kinds.member(*object);
        if (!member) {
            Raise<Orvanta::Communication::InvalidConfig>("remote id " + id.toString() + " is of kind " +
                                                         object->kind() + ", not " + kinds.names());
        }
        members.push_back(member);
    }
    for (Schedulable* member : members) (member->*Step)();
    return wire::List();
}

const CommandEntry kScheduleCommands[] = {
    {"Schedule.SetInitialTimeToWait", SetInitialTimeToWait},
    {"Schedule.Prepare", Apply<&Schedulable::prepare>},
    {"Schedule.Start", Apply<&Schedulable::start>},
    {"Schedule.Stop", Apply<&Schedulable::stop>},
    {"Schedule.Destroy", Destroy<Schedule>},
    {"ScheduleGroup.Prepare", GroupApply<&Schedulable::prepare>},
    {"ScheduleGroup.Start", GroupApply<&Schedulable::start>},
    {"ScheduleGroup.Stop", GroupApply<&Schedulable::stop>},
};

}  // namespace

KESTRIX_TESTSERVER_AREA(schedule) {
    server.registerCommands(kScheduleCommands);
    // Adds Schedule to the server's group member kinds, so the group commands accept schedules.
    GroupMembers::Of(server.state()).add<Schedule>();
}

}  // namespace testserver
}  // namespace kestrix
