// The private state of the root and the checks its bulk operations share.
// The areas of the objects a bulk operation takes (api/port/,
// api/schedule/, api/rendezvous/) define that operation, and the root's
// creation of a schedule group, with these.
#pragma once

#include <map>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/server/Kestrix.h"

namespace API {

class KestrixServer;
class Rallex;
class ScheduleGroup;

struct Kestrix::Impl {
    // Declaration order fixes the destructor's release order (reverse):
    // rendezvous servers, schedule groups, servers.
    ChildObjects<KestrixServer> servers;
    ChildObjects<ScheduleGroup> scheduleGroups;
    ChildObjects<Rallex> rallexes;
};

namespace Detail {

// NullPointerException naming `what` for the first null item.
template <class T>
void RequireAll(const std::vector<T*>& items, const char* what) {
    for (T* item : items) {
        if (!item) throw PrivateExceptions::NullPointerException(what);
    }
}

// Items grouped by their server, in ascending server address; the given
// order is kept within a server.
template <class T, class ServerOf>
std::map<KestrixServer*, std::vector<T*>> GroupByServer(const std::vector<T*>& items, ServerOf serverOf) {
    std::map<KestrixServer*, std::vector<T*>> groups;
    for (T* item : items) groups[serverOf(*item)].push_back(item);
    return groups;
}

}  // namespace Detail

}  // namespace API
