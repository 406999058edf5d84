// PPPoE client commands. A client is created on a port and destroyed with
// it; it has no destroy command of its own.
#include "areas/port/PortObjects.h"
#include "areas/pppoe/PPPoEObjects.h"
#include "core/Commands.h"
#include "core/ObjectCommands.h"

namespace kestrix {
namespace testserver {

namespace {

const CommandEntry kPPPoECommands[] = {
    {"PPPoE.Client.Create", CreateOn<PPPoEClient, Port>},
};

}  // namespace

KESTRIX_TESTSERVER_AREA(pppoe) { server.registerCommands(kPPPoECommands); }

}  // namespace testserver
}  // namespace kestrix
