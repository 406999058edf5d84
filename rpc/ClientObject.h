// What ties a client object to its server: the connection and the remote id.
#pragma once

#include <utility>

#include "rpc/Client.h"
#include "rpc/RemoteId.h"

namespace Orvanta {
namespace RPC {

// Yields the client through which an object talks to its server.
class ClientGetter {
public:
    virtual ~ClientGetter() {}
    virtual const Client& getClient() const = 0;
};

// The connection and remote id of one remote object. The client is not
// owned and must outlive the object; the id is fixed for the object's life.
// Destruction sends nothing: destroying the remote object is the owner's
// business. The getters are virtual bases so that a class inheriting them
// again through another base still has one of each.
class AbstractClientObject : public virtual ClientGetter, public virtual RemoteIdGetter {
public:
    AbstractClientObject(const Client& client, RemoteId remoteId) : client_(client), remoteId_(std::move(remoteId)) {}

    const Client& getClient() const override { return client_; }
    const RemoteId& getRemoteId() const override { return remoteId_; }

private:
    const Client& client_;
    RemoteId remoteId_;
};

// One base per remote client class T.
template <class T>
class ClientObject : public AbstractClientObject {
public:
    ClientObject(const Client& client, RemoteId remoteId) : AbstractClientObject(client, std::move(remoteId)) {}
};

}  // namespace RPC
}  // namespace Orvanta
