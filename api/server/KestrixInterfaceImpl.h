// The private state of a KestrixInterface. The areas of its children
// (api/port/, api/capture/, api/monitor/) define the interface's creation of
// their child on its list here.
#pragma once

#include <string>

#include "api/core/ChildObject.h"

namespace API {

class InterfaceMonitor;
class KestrixPort;
class PacketDump;
class PhysicalInterface;

struct KestrixInterfaceImpl {
    PhysicalInterface& physical;
    int index;
    std::string name;
    // Released in this order by Finalize; in reverse by the destructor.
    ChildObjects<KestrixPort> ports;
    ChildObjects<PacketDump> packetDumps;
    ChildObjects<InterfaceMonitor> monitors;
};

}  // namespace API
