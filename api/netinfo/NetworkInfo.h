// The network state a wireless endpoint last reported: the SSID and BSSID
// of its Wi-Fi connection and one NetworkInterface per interface it named.
//
// One per endpoint, made by its DeviceInfo, which makes it while the
// endpoint is built: the constructor reads the state at once, and a failed
// read fails the endpoint's construction. Later reads only through Refresh
// (of this object or an ancestor; DescriptionGet refreshes first). Each
// read takes the richest command the server lists:
// "MobileDevice.NetworkInfoExtendGet", else "MobileDevice.NetworkInfoGet",
// else "MobileDevice.DeviceIPv4Get" (one interface with an empty name).
// Interfaces are matched by name, updated in place and never removed: one
// the endpoint no longer reports keeps its last values. Not a remote
// object: no create or destroy command. One thread at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "api/core/Proxy.h"

namespace API {

class DeviceInfo;
class NetworkInterface;
class WirelessEndpoint;

class NetworkInfo : public AbstractObject, public proxy::Proxiable<NetworkInfo> {
public:
    // Reads the state; its failure propagates and leaves no object.
    NetworkInfo(WirelessEndpoint& endpoint, DeviceInfo& deviceInfo);
    ~NetworkInfo() override;

    // Registers "SSID" and "BSSID".
    bool Initialize() override;
    // Releases the interfaces; sends nothing.
    bool Finalize() override;
    // One read.
    void RefreshImpl() override;

    // From the last read that gave them; the extended read keeps them when
    // no Wi-Fi interface reports a non-empty SSID.
    std::string SSIDGet() const;
    std::string BSSIDGet() const;
    // In creation order, owned by this object.
    std::vector<NetworkInterface*> InterfaceGet() const;
    // Asks the endpoint ("MobileDevice.DeviceIPv4Get") on every call.
    std::string IPv4Get() const;
    // Every interface's addresses in creation order, repeats kept.
    std::vector<std::string> IPv6GlobalGet() const;
    std::vector<std::string> IPv6LinkLocalGet() const;

private:
    struct Impl;
    Impl& impl() const;

    void ReadExtended();
    void ReadLegacy();
    void ReadFallback();
    // The addresses `list` gives of every interface, in creation order.
    std::vector<std::string> EveryAddress(std::vector<std::string> (NetworkInterface::*list)() const) const;
    void AddOrUpdate(const std::string& name, const std::string& displayName, const std::string& mac,
                     const std::vector<std::string>& ipv4, const std::vector<std::string>& ipv6LinkLocal,
                     const std::vector<std::string>& ipv6Global);

    std::unique_ptr<Impl> impl_;
};

}  // namespace API
