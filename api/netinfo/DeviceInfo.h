// The device facts of a wireless endpoint, its network information and its
// network-information monitors.
//
// One per endpoint, made while the endpoint is built (after it holds its
// remote id) and owned by it (WirelessEndpoint::DeviceInfoGet); its
// constructor makes the NetworkInfo, which reads the endpoint's network
// state at once. The five facts are asked of the endpoint on every call
// and kept nowhere; remote errors are mapped by the connection's table.
// Monitors are owned by this object in creation order. One thread at a
// time.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "api/core/Proxy.h"

namespace API {

class NetworkInfo;
class NetworkInfoMonitor;
class WirelessEndpoint;

// The wire codes do not follow the order: iOS 100, Android 200, OSx 300,
// Linux 400, Windows 500, Unknown 900.
enum class DeviceOsType : int32_t { Android = 0, iOS = 1, OSx = 2, Linux = 3, Windows = 4, Unknown = 5 };
// "Android" ... "Unknown"; "(Invalid: <value>)" for any other value.
std::ostream& operator<<(std::ostream& os, DeviceOsType type);
// API::InvalidEnumException of the wire enumeration for an unknown code.
DeviceOsType DeviceOsTypeFromWire(std::int32_t code);

class DeviceInfo : public AbstractObject, public proxy::Proxiable<DeviceInfo> {
public:
    // Makes the network information; its failed read propagates and leaves
    // nothing behind.
    explicit DeviceInfo(WirelessEndpoint& endpoint);
    ~DeviceInfo() override;

    // Registers "DeviceBatteryLevel", "DeviceOsType", "DeviceOsVersion",
    // "DeviceType" and "DeviceGivenName", each asked when printed.
    bool Initialize() override;
    // Releases the monitors (each sends its destroy command), then the
    // network information.
    bool Finalize() override;

    // Each sends its command and waits.
    std::string TypeGet() const;
    DeviceOsType OsTypeGet() const;
    // As the endpoint reports it: no scaling, no range.
    long long BatteryLevelGet() const;
    std::string OsVersionGet() const;
    std::string GivenNameGet() const;

    // The same object for this object's life; sends nothing.
    NetworkInfo* NetworkInfoGet() const;
    // Creates a monitor on the server ("MobileDevice.NetworkInfoMonitorCreate")
    // and keeps it; a refused creation adds nothing.
    NetworkInfoMonitor* NetworkInfoMonitorAdd();
    // The monitors in creation order; sends nothing.
    std::vector<NetworkInfoMonitor*> NetworkInfoMonitorGet() const;
    // Releases the monitor (it sends its destroy command); one this object
    // does not hold is ignored.
    void NetworkInfoMonitorRemove(NetworkInfoMonitor& monitor);

private:
    struct Impl;
    Impl& impl() const;

    std::unique_ptr<Impl> impl_;
};

}  // namespace API
