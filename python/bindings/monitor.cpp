// api/monitor: interface monitors (created by the server and interface rows).
#include "api/monitor/InterfaceMonitor.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;

KX_CLASS(InterfaceMonitor, API::InterfaceMonitor, API::AbstractObject)
