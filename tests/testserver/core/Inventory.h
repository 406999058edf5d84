// The objects of a server's inventory, as the scenario describes them: the
// server itself, its physical interfaces and their logical interfaces.
// ServerState puts them in the object store. Loop thread only.
#pragma once

#include <string>
#include <vector>

#include "core/ObjectStore.h"
#include "rpc/RemoteId.h"

namespace kestrix {
namespace testserver {

// The server itself, named by the interface descriptors.
class ServerObject : public Object {
public:
    static constexpr const char* kKind = "Server";
    const char* kind() const override { return kKind; }
};

class PhysicalInterface : public Object {
public:
    static constexpr const char* kKind = "PhysicalInterface";
    const char* kind() const override { return kKind; }

    std::string type;
    std::string linkStatus;
    std::string mac;
    std::string vendor;
    std::string product;
    std::vector<Orvanta::RPC::RemoteId> interfaces;  // logical interfaces, in order
};

// A logical (traffic) interface, on which clients create ports.
class Interface : public Object {
public:
    static constexpr const char* kKind = "Interface";
    const char* kind() const override { return kKind; }

    Orvanta::RPC::RemoteId physical;
    long long speed = 0;
    long long switchId = 0;
    std::vector<std::string> users;  // from the scenario; port owners come on top
};

}  // namespace testserver
}  // namespace kestrix
