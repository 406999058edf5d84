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

namespace MobileDeviceCommands = Orvanta::Communication::MobileDevice;

struct WirelessEndpointImpl {
    Orvanta::RPC::Future<void> prepareFuture;  // pending while valid()
};

WirelessEndpoint::WirelessEndpoint(Rallex& connection, const Orvanta::RPC::RemoteId& id,
                                   const std::string& deviceIdentifier)
    : RemoteObject(connection, "WirelessEndpoint", id), deviceIdentifier_(deviceIdentifier) {
    ImplReset(new WirelessEndpointImpl);
}

WirelessEndpoint::~WirelessEndpoint() = default;

void WirelessEndpoint::PrepareAsync() {
    if (impl().prepareFuture.valid()) return;
    impl().prepareFuture = getClient().do_send_async<MobileDeviceCommands::Prepare>(std::make_tuple(getRemoteId()));
}

void WirelessEndpoint::Prepare() {
    PrepareAsync();
    if (impl().prepareFuture.wait_for(kReplyTimeout) != std::future_status::ready) {
        throw ResponseTimeout("WirelessEndpoint::Prepare");
    }
    Orvanta::RPC::Future<void> reply = std::move(impl().prepareFuture);
    reply.get();
}

}  // namespace API
