#include "api/rendezvous/WirelessEndpoint.h"

#include <time.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

#include "api/core/Exception.h"
#include "api/server/KestrixImpl.h"
#include "api/server/Rallex.h"
#include "rpc/Command.h"

namespace Orvanta {
namespace Communication {
namespace MobileDevice {
ORVANTA_COMMAND(Prepare, void(RPC::RemoteId));
}  // namespace MobileDevice
namespace RLDaemon {
ORVANTA_COMMAND(StartMobileDevices, long long(std::vector<RPC::RemoteId>));
}  // namespace RLDaemon
}  // namespace Communication
}  // namespace Orvanta

namespace API {

namespace MobileDeviceCommands = Orvanta::Communication::MobileDevice;

struct WirelessEndpointImpl {
    // Sends "MobileDevice.Prepare" unless a reply is pending.
    void send(const WirelessEndpoint& endpoint) {
        if (prepareFuture.valid()) return;
        prepareFuture =
            endpoint.getClient().do_send_async<MobileDeviceCommands::Prepare>(std::make_tuple(endpoint.getRemoteId()));
    }

    Orvanta::RPC::Future<void> prepareFuture;  // pending while valid()
};

WirelessEndpoint::WirelessEndpoint(Rallex& connection, const Orvanta::RPC::RemoteId& id,
                                   const std::string& deviceIdentifier)
    : RemoteObject(connection, "WirelessEndpoint", id), deviceIdentifier_(deviceIdentifier) {
    ImplReset(new WirelessEndpointImpl);
}

WirelessEndpoint::~WirelessEndpoint() = default;

void WirelessEndpoint::PrepareAsync() {
    getClient().requireConnection();
    impl().send(*this);
}

void WirelessEndpoint::Prepare() {
    impl().send(*this);
    if (impl().prepareFuture.wait_for(kReplyTimeout) != std::future_status::ready) {
        throw ResponseTimeout("WirelessEndpoint::Prepare");
    }
    Orvanta::RPC::Future<void> reply = std::move(impl().prepareFuture);
    reply.get();
}

// ---- Starting wireless endpoints --------------------------------------------

long long Rallex::DevicesStart(const std::vector<WirelessEndpoint*>& endpoints) {
    std::vector<Orvanta::RPC::RemoteId> ids;
    for (WirelessEndpoint* endpoint : endpoints) {
        if (!endpoint) throw PrivateExceptions::NullPointerException("WirelessEndpoint");
        ids.push_back(endpoint->getRemoteId());
    }
    return getClient().do_send<Orvanta::Communication::RLDaemon::StartMobileDevices>(
        std::make_tuple(std::move(ids)));
}

namespace {

long long LocalNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// a + b - c without overflow: saturates at the 64-bit limits.
long long ShiftClamped(long long a, long long b, long long c) {
    const __int128 value = static_cast<__int128>(a) + b - c;
    if (value > std::numeric_limits<long long>::max()) return std::numeric_limits<long long>::max();
    if (value < std::numeric_limits<long long>::min()) return std::numeric_limits<long long>::min();
    return static_cast<long long>(value);
}

}  // namespace

void Kestrix::WirelessEndpointsPrepare(const std::vector<WirelessEndpoint*>& endpoints) {
    Detail::RequireAll(endpoints, "WirelessEndpoint");
    for (WirelessEndpoint* endpoint : endpoints) endpoint->Prepare();
}

void Kestrix::WirelessEndpointsPrepareAsync(const std::vector<WirelessEndpoint*>& endpoints) {
    Detail::RequireAll(endpoints, "WirelessEndpoint");
    for (WirelessEndpoint* endpoint : endpoints) endpoint->PrepareAsync();
}

long long Kestrix::WirelessEndpointsStart(const std::vector<WirelessEndpoint*>& endpoints) {
    Detail::RequireAll(endpoints, "WirelessEndpoint");
    std::map<Rallex*, std::vector<WirelessEndpoint*>> groups;
    for (WirelessEndpoint* endpoint : endpoints) groups[endpoint->RallexGet()].push_back(endpoint);
    if (groups.size() > 1) {
        throw PrivateExceptions::NotImplemented("Unable to start Wireless Endpoints across multiple Rallexs");
    }
    if (groups.empty()) return LocalNowNs();
    Rallex* rallex = groups.begin()->first;
    const long long start = rallex->DevicesStart(groups.begin()->second);
    const long long serverNow = rallex->TimestampGet();
    return ShiftClamped(LocalNowNs(), start, serverNow);
}

void Kestrix::WirelessEndpointsStartAndWait(const std::vector<WirelessEndpoint*>& endpoints) {
    const long long until = WirelessEndpointsStart(endpoints);
    const long long now = LocalNowNs();
    if (until <= now) return;
    const long long wait = until - now;
    timespec remaining{static_cast<time_t>(wait / 1000000000LL), static_cast<long>(wait % 1000000000LL)};
    timespec request = remaining;
    while (nanosleep(&request, &remaining) == -1 && errno == EINTR) request = remaining;
}

}  // namespace API
