// api/capture: packet dumps (created by the server and interface rows).
#include "api/capture/PacketDump.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;

KX_CLASS(PacketDump, API::PacketDump, API::AbstractObject)
