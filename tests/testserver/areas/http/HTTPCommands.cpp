// HTTP client and server and PPPoE client commands. Each object is created
// on a port and destroyed with it; an HTTP client also owns its page-request
// schedules. A PPPoE client has no destroy command of its own.
#include <memory>

#include "areas/schedule/ScheduleObjects.h"
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;

// [owner id] -> the id of a new T that belongs to the owner, an Owner.
template <class T, class Owner>
RecursiveAttribute CreateOn(Request& request) {
    request.args.expectCount(1);
    const RemoteId owner = request.args.remoteId(0);
    request.state.objects.get<Owner>(owner);
    return wire::Id(request.state.objects.add(std::make_shared<T>(), owner));
}

// [id of a T] -> empty; drops it with what belongs to it.
template <class T>
RecursiveAttribute Destroy(Request& request) {
    request.args.expectCount(1);
    const RemoteId id = request.args.remoteId(0);
    request.state.objects.get<T>(id);
    request.state.objects.remove(id);
    return wire::List();
}

const CommandEntry kCommands[] = {
    {"HTTP.Client.Create", CreateOn<HTTPClient, Port>},
    {"HTTP.Client.Destroy", Destroy<HTTPClient>},
    {"HTTP.Client.CreatePageRequestSchedule", CreateOn<Schedule, HTTPClient>},
    {"HTTP.Server.Create", CreateOn<HTTPServer, Port>},
    {"HTTP.Server.Destroy", Destroy<HTTPServer>},
    {"PPPoE.Client.Create", CreateOn<PPPoEClient, Port>},
};

}  // namespace

void RegisterApplicationCommands(TestServer& server) { server.registerCommands(kCommands); }

}  // namespace testserver
}  // namespace kestrix
