// api/pppoe: PPPoE clients (added through the port's layer-2.5 rows), their
// list type and the status conversion.
#include <vector>

#include "api/pppoe/PPPoEClient.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;

KX_CLASS(PPPoEClient, API::PPPoEClient, API::Layer25Configuration)

namespace {
using PPPoEClientVector = std::vector<API::PPPoEClient*>;
}  // namespace

KX_VECTOR(Layer25PPPoEList, PPPoEClientVector)

KX_ROW(ConvertPPPoEStatusToString, kLocal, nullptr, &API::ConvertPPPoEStatusToString)
