/*
 * Holds a wireless endpoint's network state in a private Impl and fills it by asking the
 * endpoint's RPC client. The constructor and every RefreshImpl pick one of three reads by the
 * commands the client lists. Each read sets the SSID and BSSID where it has them and adds or
 * updates NetworkInterface children matched by name through InterfaceNamed. Getters return the
 * stored values, except IPv4Get, which asks on every call, and the IPv6 getters, which gather from
 * the interfaces. Finalize drops the Impl, and from then on every member that goes through impl()
 * throws std::logic_error.
 */
#include "api/netinfo/NetworkInfo.h"

#include <stdexcept>
#include <tuple>

#include "api/netinfo/DeviceInfo.h"
#include "api/netinfo/NetworkInterface.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "communication/MobileDeviceNetworkTypes.h"

namespace API {

namespace MobileDevice = Orvanta::Communication::MobileDevice;

struct NetworkInfo::Impl {
    explicit Impl(WirelessEndpoint& endpoint) : endpoint(endpoint) {}

    // Sends the command with the endpoint's remote id as its only argument and returns the reply
    // as the command's result type.
    template <class Cmd>
    typename Cmd::result_type ask() const {
        return endpoint.getClient().do_send<Cmd>(std::make_tuple(endpoint.getRemoteId()));
    }

    WirelessEndpoint& endpoint;
    std::string ssid;
    std::string bssid;
    ChildObjects<NetworkInterface> interfaces;
};

NetworkInfo::NetworkInfo(WirelessEndpoint& endpoint, DeviceInfo& deviceInfo)
    : AbstractObject(deviceInfo, "NetworkInfo"), impl_(new Impl(endpoint)) {
    // Runs inside the constructor before Initialize, so a failing first read leaves no object.
    RefreshImpl();
}

NetworkInfo::~NetworkInfo() = default;

NetworkInfo::Impl& NetworkInfo::impl() const {
    if (!impl_) throw std::logic_error("API::NetworkInfo: used after Finalize");
    return *impl_;
}

bool NetworkInfo::Initialize() {
    RegisterAttribute("SSID", &NetworkInfo::SSIDGet);
    RegisterAttribute("BSSID", &NetworkInfo::BSSIDGet);
    return AbstractObject::Initialize();
}

bool NetworkInfo::Finalize() {
    impl_.reset();
    return AbstractObject::Finalize();
}

void NetworkInfo::RefreshImpl() {
    const Orvanta::RPC::Client& client = impl().endpoint.getClient();
    // The checks run in this order so the richest read wins: a client listing both commands only
    // ever gets the extended read.
    if (client.hasCommand<MobileDevice::NetworkInfoExtendGet>()) {
        ReadExtended();
    } else if (client.hasCommand<MobileDevice::NetworkInfoGet>()) {
        ReadLegacy();
    } else {
        ReadFallback();
    }
}

void NetworkInfo::ReadExtended() {
    const MobileDevice::NetworkInfoExt record = impl().ask<MobileDevice::NetworkInfoExtendGet>();
    // Updating in place keeps earlier NetworkInterface pointers valid across refreshes, and an
    // interface missing from this record is left untouched.
    for (const MobileDevice::InterfaceExt& entry : record.interfaces) {
        if (NetworkInterface* known = InterfaceNamed(impl().interfaces, entry.name)) {
            known->Update(entry);
        } else {
            impl().interfaces.Add(new NetworkInterface(*this, entry));
        }
    }
    // The first Wi-Fi interface with a non-empty SSID names the connection.
    for (const MobileDevice::InterfaceExt& entry : record.interfaces) {
        if (entry.type != MobileDevice::InterfaceExt::WiFi) continue;
        const std::string& ssid = entry.stringValues.at(MobileDevice::InterfaceExt::Ssid);
        if (ssid.empty()) continue;
        // When no interface qualifies, the previous SSID and BSSID stay. The legacy read differs:
        // it overwrites them even with empty strings.
        impl().ssid = ssid;
        impl().bssid = entry.stringValues.at(MobileDevice::InterfaceExt::Bssid);
        break;
    }
}

void NetworkInfo::ReadLegacy() {
    const MobileDevice::NetworkInfo record = impl().ask<MobileDevice::NetworkInfoGet>();
    impl().ssid = record.ssid;
    impl().bssid = record.bssid;
    for (const MobileDevice::Interface& entry : record.interfaces) {
        AddOrUpdate(entry.name, entry.displayName, entry.mac, entry.ipv4, entry.ipv6LinkLocal, entry.ipv6Global);
    }
}

void NetworkInfo::ReadFallback() {
    const std::string address = IPv4Get();
    // This single interface has an empty name, so each later fallback read finds it through
    // AddOrUpdate and updates it instead of adding another.
    AddOrUpdate("", "", "", {address}, {}, {});
}

void NetworkInfo::AddOrUpdate(const std::string& name, const std::string& displayName, const std::string& mac,
                              const std::vector<std::string>& ipv4, const std::vector<std::string>& ipv6LinkLocal,
                              const std::vector<std::string>& ipv6Global) {
    if (NetworkInterface* known = InterfaceNamed(impl().interfaces, name)) {
        known->Update(name, displayName, mac, ipv4, ipv6LinkLocal, ipv6Global);
    } else {
        impl().interfaces.Add(new NetworkInterface(*this, name, displayName, mac, ipv4, ipv6LinkLocal, ipv6Global));
    }
}

std::string NetworkInfo::SSIDGet() const { return impl().ssid; }
std::string NetworkInfo::BSSIDGet() const { return impl().bssid; }

std::vector<NetworkInterface*> NetworkInfo::InterfaceGet() const { return impl().interfaces.Objects(); }

std::string NetworkInfo::IPv4Get() const { return impl().ask<MobileDevice::DeviceIPv4Get>(); }

std::vector<std::string> NetworkInfo::IPv6GlobalGet() const { return EveryAddress(&NetworkInterface::IPv6GlobalGet); }

std::vector<std::string> NetworkInfo::IPv6LinkLocalGet() const {
    return EveryAddress(&NetworkInterface::IPv6LinkLocalGet);
}

// Each getter call returns its own vector, so its strings can be moved out. For example,
// interfaces holding {a} and {b, a} give {a, b, a}.
std::vector<std::string> NetworkInfo::EveryAddress(std::vector<std::string> (NetworkInterface::*list)() const) const {
    std::vector<std::string> addresses;
    for (NetworkInterface* entry : InterfaceGet()) {
        for (std::string& address : (entry->*list)()) addresses.push_back(std::move(address));
    }
    return addresses;
}

}  // namespace API
