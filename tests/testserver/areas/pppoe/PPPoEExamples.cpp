// Example requests of the PPPoE client commands (core/Examples.h).
#include "core/Commands.h"

namespace kestrix {
namespace testserver {

KESTRIX_TESTSERVER_EXAMPLES(pppoe) { server.examples().add(ExamplesOn("port", {"PPPoE.Client.Create"})); }

}  // namespace testserver
}  // namespace kestrix
