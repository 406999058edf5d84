// HTTP client and server commands. Each object is created on a port and
// destroyed with it; an HTTP client also owns its page-request schedules
// and joins schedule groups.
#include "areas/http/HTTPObjects.h"
#include "areas/port/PortObjects.h"
#include "areas/schedule/ScheduleObjects.h"
#include "core/Commands.h"
#include "core/ObjectCommands.h"

namespace kestrix {
namespace testserver {

namespace {

const CommandEntry kHTTPCommands[] = {
    {"HTTP.Client.Create", CreateOn<HTTPClient, Port>},
    {"HTTP.Client.Destroy", Destroy<HTTPClient>},
    {"HTTP.Client.CreatePageRequestSchedule", CreateOn<Schedule, HTTPClient>},
    {"HTTP.Server.Create", CreateOn<HTTPServer, Port>},
    {"HTTP.Server.Destroy", Destroy<HTTPServer>},
};

}  // namespace

KESTRIX_TESTSERVER_AREA(http) {
    server.registerCommands(kHTTPCommands);
    GroupMembers::Of(server.state()).add<HTTPClient>();
}

}  // namespace testserver
}  // namespace kestrix
