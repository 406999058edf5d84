/*
 * Wraps one monitor on the server. The base initializer sends the create command and keeps the
 * returned id, and the history child is made after that. Finalize releases the history before
 * sending the destroy command.
 */
#include "api/netinfo/NetworkInfoMonitor.h"

#include <tuple>

#include "api/netinfo/DeviceInfo.h"
#include "api/netinfo/NetworkInfoMonitorResultHistory.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "communication/MobileDeviceNetworkTypes.h"

namespace API {

namespace MobileDevice = Orvanta::Communication::MobileDevice;

NetworkInfoMonitor::NetworkInfoMonitor(WirelessEndpoint& endpoint, DeviceInfo& deviceInfo)
    : AbstractObject(deviceInfo, "NetworkInfoMonitor"),
      Orvanta::RPC::ClientObject<NetworkInfoMonitor>(
          endpoint.getClient(), endpoint.getClient().do_send<MobileDevice::NetworkInfoMonitorCreate>(
                                    std::make_tuple(endpoint.getRemoteId()))) {
    // Made in the body, after the create reply is already held by the base, so no history exists
    // without a created monitor.
    SetChild(history_, new NetworkInfoMonitorResultHistory(*this));
}

NetworkInfoMonitor::~NetworkInfoMonitor() { history_.reset(); }

bool NetworkInfoMonitor::Initialize() { return AbstractObject::Initialize(); }

bool NetworkInfoMonitor::Finalize() {
    // Released first, so the samples are gone before the server is told to drop the monitor.
    history_.reset();
    getClient().send_no_return<MobileDevice::NetworkInfoMonitorDestroy>(getRemoteId());
    return AbstractObject::Finalize();
}

NetworkInfoMonitorResultHistory* NetworkInfoMonitor::ResultHistoryGet() const { return history_.Get(); }

}  // namespace API
