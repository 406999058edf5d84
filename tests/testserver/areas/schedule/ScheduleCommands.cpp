// Schedule and schedule group commands. A schedule keeps its initial time
// to wait and its run state; a group command names its members in one
// remote-id list, and changes nothing unless every id names a member kind.
#include <memory>
#include <string>
#include <vector>

#include "areas/schedule/ScheduleObjects.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;

std::shared_ptr<Schedule> Target(Request& request, std::size_t count) {
    request.args.expectCount(count);
    return request.state.objects.get<Schedule>(request.args.remoteId(0));
}

RecursiveAttribute SetInitialTimeToWait(Request& request) {
    auto schedule = Target(request, 2);
    const long long nanoseconds = request.args.int64(1);
    if (nanoseconds < 0) throw Orvanta::Communication::InvalidConfig(nanoseconds);
    schedule->initialTimeToWait = nanoseconds;
    return wire::List();
}

template <void (Schedulable::*Step)()>
RecursiveAttribute Apply(Request& request) {
    (*Target(request, 1).*Step)();
    return wire::List();
}

RecursiveAttribute Destroy(Request& request) {
    Target(request, 1);
    request.state.objects.remove(request.args.remoteId(0));
    return wire::List();
}

// The kinds a group may hold, each a Schedulable; a transmit stream joins
// by being named here.
template <class... Kinds>
struct MemberKinds {
    static Schedulable* Of(Object& object) {
        Schedulable* member = nullptr;
        ((member = member ? member : As<Kinds>(object)), ...);
        return member;
    }
    static std::string Names() {
        std::string names;
        ((names += (names.empty() ? "" : " or ") + std::string(Kinds::kKind)), ...);
        return names;
    }

private:
    template <class K>
    static Schedulable* As(Object& object) {
        return dynamic_cast<K*>(&object);
    }
};
using GroupMembers = MemberKinds<Schedule, HTTPClient>;

template <void (Schedulable::*Step)()>
RecursiveAttribute GroupApply(Request& request) {
    request.args.expectCount(1);
    std::vector<std::shared_ptr<Object>> members;
    for (const RemoteId& id : request.args.remoteIdList(0)) {
        std::shared_ptr<Object> object = request.state.objects.find(id);
        if (!object) Raise<Orvanta::Communication::InvalidConfig>("no object with remote id " + id.toString());
        if (!GroupMembers::Of(*object)) {
            Raise<Orvanta::Communication::InvalidConfig>("remote id " + id.toString() + " is of kind " +
                                                         object->kind() + ", not " + GroupMembers::Names());
        }
        members.push_back(std::move(object));
    }
    for (const auto& object : members) (GroupMembers::Of(*object)->*Step)();
    return wire::List();
}

const CommandEntry kCommands[] = {
    {"Schedule.SetInitialTimeToWait", SetInitialTimeToWait},
    {"Schedule.Prepare", Apply<&Schedulable::prepare>},
    {"Schedule.Start", Apply<&Schedulable::start>},
    {"Schedule.Stop", Apply<&Schedulable::stop>},
    {"Schedule.Destroy", Destroy},
    {"ScheduleGroup.Prepare", GroupApply<&Schedulable::prepare>},
    {"ScheduleGroup.Start", GroupApply<&Schedulable::start>},
    {"ScheduleGroup.Stop", GroupApply<&Schedulable::stop>},
};

}  // namespace

void RegisterScheduleCommands(TestServer& server) { server.registerCommands(kCommands); }

}  // namespace testserver
}  // namespace kestrix
