// Server-side objects addressed by remote id.
//
// A process-wide registry maps remote ids to objects. It is guarded by one
// mutex: code that adds or removes entries locks GetMutex() and passes its
// guard to GetRegisteredObjects(). The lookups lock for the lookup only, so
// a returned object's lifetime is the caller's concern. The mutex is not
// reentrant: code holding it uses GetRegisteredObjects() directly.
#pragma once

#include <map>
#include <mutex>

#include "rpc/RemoteId.h"

namespace Orvanta {
namespace RPC {

class Server;

class ServerObjectInterface {
public:
    using Registry = std::map<RemoteId, ServerObjectInterface*>;

    virtual ~ServerObjectInterface() = default;
    virtual const RemoteId& getRemoteId() const = 0;
    virtual const Server& getServer() const = 0;
    virtual Server& getServer() = 0;

    static std::mutex& GetMutex();
    // The map; `lock` is a guard held on GetMutex().
    static Registry& GetRegisteredObjects(std::lock_guard<std::mutex>& lock);
    // The registered object or null.
    static ServerObjectInterface* FindInterfaceById(const RemoteId& id);
    // The registered object; std::runtime_error "Remote object not found: "
    // + id text when there is none.
    static ServerObjectInterface& GetInterfaceById(const RemoteId& id);
};

// Gives a server-side object its server and remote id. Constructing or
// destroying one does not touch the registry: concrete classes register
// themselves and must unregister before they go.
class AbstractServerObject : public virtual ServerObjectInterface {
public:
    AbstractServerObject(Server& server, const RemoteId& id) : server_(server), remoteId_(id) {}
    ~AbstractServerObject() override = default;

    const RemoteId& getRemoteId() const override { return remoteId_; }
    const Server& getServer() const override { return server_; }
    Server& getServer() override { return server_; }

private:
    Server& server_;
    RemoteId remoteId_;
};

}  // namespace RPC
}  // namespace Orvanta
