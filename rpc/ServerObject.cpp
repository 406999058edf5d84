/*
 * Implements the process-wide remote-id registry as one function-local static mutex and map, a
 * locked lookup that gives null for an unknown id, and a throwing lookup built on it.
 */
#include "rpc/ServerObject.h"

#include <stdexcept>

namespace Orvanta {
namespace RPC {

std::mutex& ServerObjectInterface::GetMutex() {
    static std::mutex fMutex;
    return fMutex;
}

ServerObjectInterface::Registry& ServerObjectInterface::GetRegisteredObjects(std::lock_guard<std::mutex>&) {
    static Registry fRegisteredObjects;
    return fRegisteredObjects;
}

ServerObjectInterface* ServerObjectInterface::FindInterfaceById(const RemoteId& id) {
    std::lock_guard<std::mutex> lock(GetMutex());
    Registry& objects = GetRegisteredObjects(lock);
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second;
}

ServerObjectInterface& ServerObjectInterface::GetInterfaceById(const RemoteId& id) {
    ServerObjectInterface* object = FindInterfaceById(id);
    // FindInterfaceById has already released the lock here, so nothing guards the referenced
    // object.
    if (object == nullptr) throw std::runtime_error("Remote object not found: " + id.toString());
    return *object;
}

}  // namespace RPC
}  // namespace Orvanta
