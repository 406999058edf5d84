// Registers the area's command tables, in this order.
#include "core/Commands.h"

namespace kestrix {
namespace testserver {

void RegisterServerCommands(TestServer& server);
void RegisterInterfaceCommands(TestServer& server);

KESTRIX_TESTSERVER_AREA(server) {
    RegisterServerCommands(server);
    RegisterInterfaceCommands(server);
}

}  // namespace testserver
}  // namespace kestrix
