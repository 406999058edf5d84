// Registers the area's command tables, in this order.
#include "core/Commands.h"

namespace kestrix {
namespace testserver {

void RegisterStreamCommands(TestServer& server);
void RegisterStreamResultCommands(TestServer& server);
void RegisterFrameTagCommands(TestServer& server);
void RegisterStreamModifierCommands(TestServer& server);

KESTRIX_TESTSERVER_AREA(stream) {
    RegisterStreamCommands(server);
    RegisterStreamResultCommands(server);
    RegisterFrameTagCommands(server);
    RegisterStreamModifierCommands(server);
}

}  // namespace testserver
}  // namespace kestrix
