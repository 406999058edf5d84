// Example requests of the HTTP client and server commands (core/Examples.h).
#include "core/Commands.h"

namespace kestrix {
namespace testserver {

KESTRIX_TESTSERVER_EXAMPLES(http) {
    server.examples().add({{"HTTP.Client.Create", {Kept("port")}},
                           {"HTTP.Client.CreatePageRequestSchedule", {Kept("HTTP.Client.Create")}},
                           {"HTTP.Client.Destroy", {Kept("HTTP.Client.Create")}},
                           {"HTTP.Server.Create", {Kept("port")}},
                           {"HTTP.Server.Destroy", {Kept("HTTP.Server.Create")}}});
}

}  // namespace testserver
}  // namespace kestrix
