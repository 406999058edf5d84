#include "api/rendezvous/WirelessEndpoint.h"

#include <future>
#include <tuple>

#include "api/core/Exception.h"
#include "api/server/Rallex.h"
#include "rpc/Command.h"

namespace Orvanta {
namespace Communication {
namespace MobileDevice {
ORVANTA_COMMAND(Prepare, void(RPC::RemoteId));
}  // namespace MobileDevice
}  // namespace Communication
}  // namespace Orvanta

namespace API {

namespace Commands = Orvanta::Communication::MobileDevice;

struct WirelessEndpoint::Impl {
    Orvanta::RPC::Future<void> prepareFuture;  // pending while valid()
};

WirelessEndpoint::WirelessEndpoint(Rallex& connection, const Orvanta::RPC::RemoteId& id,
                                   const std::string& deviceIdentifier)
    : AbstractObject(connection, "WirelessEndpoint"),
      Orvanta::RPC::ClientObject<WirelessEndpoint>(connection.getClient(), id),
      connection_(&connection),
      deviceIdentifier_(deviceIdentifier),
      impl_(std::make_unique<Impl>()) {}

WirelessEndpoint::~WirelessEndpoint() = default;

bool WirelessEndpoint::Initialize() { return AbstractObject::Initialize(); }

bool WirelessEndpoint::Finalize() {
    impl_.reset();  // abandons a pending reply
    return AbstractObject::Finalize();
}

void WirelessEndpoint::PrepareAsync() {
    if (impl_->prepareFuture.valid()) return;
    impl_->prepareFuture = getClient().do_send_async<Commands::Prepare>(std::make_tuple(getRemoteId()));
}

void WirelessEndpoint::Prepare() {
    PrepareAsync();
    if (impl_->prepareFuture.wait_for(kReplyTimeout) != std::future_status::ready) {
        throw ResponseTimeout("WirelessEndpoint::Prepare");
    }
    Orvanta::RPC::Future<void> reply = std::move(impl_->prepareFuture);
    reply.get();
}

}  // namespace API
