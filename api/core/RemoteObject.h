// Base of a client object that stands for one object on a server.
//
// RemoteObject<T, Owner, Base, Impl> gives the remote class T:
// - Base (AbstractObject or one of its subclasses), built under the owner;
// - the owner's client and T's remote id (rpc ClientObject<T>);
// - weak handles to T (proxy::Proxiable<T>);
// - the owner, fixed for the object's life (OwnerGet);
// - an optional destroy command, sent without waiting by Finalize;
// - the private state Impl (none when void), released by Finalize before
//   the destroy command; reaching it afterwards throws std::logic_error
//   "<T>: used after Finalize".
//
//   class HTTPServer : public RemoteObject<HTTPServer, KestrixPort> {
//   public:
//       explicit HTTPServer(KestrixPort& port);
//   };
//   HTTPServer::HTTPServer(KestrixPort& port)
//       : RemoteObject(port, "HTTPServer", CreateUnder<Commands::Create>(port), &SendDestroy<Commands::Destroy>) {}
//
// A T that overrides Initialize or Finalize calls RemoteObject's version.
#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "api/core/AbstractObject.h"
#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "rpc/ClientObject.h"

namespace API {

// Sends a remote object's destroy command.
using DestroyFunction = void (*)(const Orvanta::RPC::Client&, const Orvanta::RPC::RemoteId&);

// A DestroyFunction that sends Cmd with the id and does not wait.
template <class Cmd>
void SendDestroy(const Orvanta::RPC::Client& client, const Orvanta::RPC::RemoteId& id) {
    client.send_no_return<Cmd>(id);
}

// A creation step for RemoteObject: sends Cmd with the owner's remote id
// and waits for the new object's id.
template <class Cmd, class Owner>
auto CreateUnder(Owner& owner) {
    return [&owner]() -> Orvanta::RPC::RemoteId {
        return owner.getClient().template do_send<Cmd>(std::make_tuple(owner.getRemoteId()));
    };
}

template <class T, class Owner, class Base = AbstractObject, class Impl = void>
class RemoteObject : public Base, public Orvanta::RPC::ClientObject<T>, public proxy::Proxiable<T> {
public:
    ~RemoteObject() override = default;

    bool Initialize() override { return Base::Initialize(); }
    // Releases the private state, then sends the destroy command (if any)
    // without waiting for or reporting the reply.
    bool Finalize() override {
        impl_.Release();
        if (destroy_) destroy_(this->getClient(), this->getRemoteId());
        return Base::Finalize();
    }

    Owner& OwnerGet() const { return owner_; }

protected:
    // Builds Base under `owner` as `name`, then asks `create` for the remote
    // id (so a refused creation leaves no object).
    template <class Create,
              std::enable_if_t<std::is_convertible<std::invoke_result_t<Create&>, Orvanta::RPC::RemoteId>::value,
                               int> = 0>
    RemoteObject(Owner& owner, const std::string& name, Create create, DestroyFunction destroy = nullptr)
        : Base(owner, name), Orvanta::RPC::ClientObject<T>(owner.getClient(), create()), owner_(owner),
          destroy_(destroy) {}
    // For an object the server holds already under `id`.
    RemoteObject(Owner& owner, const std::string& name, const Orvanta::RPC::RemoteId& id,
                 DestroyFunction destroy = nullptr)
        : Base(owner, name), Orvanta::RPC::ClientObject<T>(owner.getClient(), id), owner_(owner),
          destroy_(destroy) {}

    // The private state; std::logic_error once Finalize released it.
    std::add_lvalue_reference_t<Impl> impl() const { return impl_.Get(); }
    // Installs the private state (from T's constructor).
    void ImplReset(Impl* impl) { impl_.Reset(impl); }
    // Hands the private state over, for a Finalize that releases it step by
    // step; the object reads as finalised from then on.
    std::unique_ptr<Impl> ImplTake() noexcept { return impl_.Take(); }
    // The private state or null; never throws.
    Impl* ImplGetIfSet() const noexcept { return impl_.GetIfSet(); }
    // For a proxy of a remote object that others own: Finalize then sends
    // no destroy command.
    void KeepRemote() noexcept { destroy_ = nullptr; }

private:
    Owner& owner_;
    DestroyFunction destroy_;
    PrivateImpl<T, Impl> impl_;
};

}  // namespace API
