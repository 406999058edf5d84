// A network-information monitor the rendezvous server keeps for one
// wireless endpoint: it samples the endpoint's network information at a
// sampling interval; the script fetches the samples through its history.
//
// Made by DeviceInfo::NetworkInfoMonitorAdd: the constructor sends
// "MobileDevice.NetworkInfoMonitorCreate" with the endpoint's id and waits
// (a refusal leaves nothing), then makes the history. Finalize releases the
// history with its samples, then sends "MobileDevice.NetworkInfoMonitorDestroy"
// without waiting. Holds no settings of its own. One thread at a time.
#pragma once

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "api/core/Proxy.h"
#include "api/results/ResultOwner.h"
#include "rpc/ClientObject.h"

namespace API {

class DeviceInfo;
class NetworkInfoMonitorResultHistory;
class WirelessEndpoint;

class NetworkInfoMonitor : public AbstractObject,
                           public Orvanta::RPC::ClientObject<NetworkInfoMonitor>,
                           public ResultOwner,
                           public proxy::Proxiable<NetworkInfoMonitor> {
public:
    NetworkInfoMonitor(WirelessEndpoint& endpoint, DeviceInfo& deviceInfo);
    ~NetworkInfoMonitor() override;

    bool Initialize() override;
    bool Finalize() override;

    // Made with the monitor; the same object for its life. Sends nothing.
    NetworkInfoMonitorResultHistory* ResultHistoryGet() const;

private:
    ChildObject<NetworkInfoMonitorResultHistory> history_;
};

}  // namespace API
