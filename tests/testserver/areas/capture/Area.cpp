// Registers the area's command tables, in this order.
#include "core/Commands.h"

namespace kestrix {
namespace testserver {

void RegisterCaptureCommands(TestServer& server);
void RegisterPacketDumpCommands(TestServer& server);
void RegisterHTTPCaptureCommands(TestServer& server);

KESTRIX_TESTSERVER_AREA(capture) {
    RegisterCaptureCommands(server);
    RegisterPacketDumpCommands(server);
    RegisterHTTPCaptureCommands(server);
}

}  // namespace testserver
}  // namespace kestrix
