/*
 * Gives a wireless endpoint's device information. Each getter sends one waiting command, carrying
 * the endpoint's remote id, on the endpoint's client; the OS type arrives as a wire code mapped to
 * DeviceOsType. The object owns one NetworkInfo child made at construction and any number of
 * NetworkInfoMonitor children added later. Finalize destroys the impl, after which every member
 * reaching it through impl() throws std::logic_error. The last lines let the endpoint create this
 * object as its child and return it.
 */
#include "api/netinfo/DeviceInfo.h"

#include <stdexcept>
#include <tuple>

#include "api/core/EnumText.h"
#include "api/core/Exception.h"
#include "api/netinfo/NetworkInfo.h"
#include "api/netinfo/NetworkInfoMonitor.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "api/rendezvous/WirelessEndpointImpl.h"
#include "communication/MobileDeviceCommands.h"
#include "communication/MobileDeviceNetworkTypes.h"

namespace API {

namespace MobileDevice = Orvanta::Communication::MobileDevice;

namespace {

// Indexed by the enum's value, so the order must match DeviceOsType.
const char* const kDeviceOsTypeTexts[] = {"Android", "iOS", "OSx", "Linux", "Windows", "Unknown"};
// Wire code of each DeviceOsType, in value order.
const std::int32_t kDeviceOsTypeWire[] = {200, 100, 300, 400, 500, 900};

}  // namespace

std::ostream& operator<<(std::ostream& os, DeviceOsType type) {
    // A value past the table has no text and prints as "(Invalid: 9)" for 9.
    if (const char* text = EnumText::At(kDeviceOsTypeTexts, static_cast<long long>(type))) return os << text;
    return os << "(Invalid: " << static_cast<std::int32_t>(type) << ")";
}

// Searches the wire table and returns the index found as the enum value: code 300 sits at index 2,
// giving the value whose text is "OSx". A code not in the table, such as 150, throws
// InvalidEnumException carrying that code as a wire OsType.
DeviceOsType DeviceOsTypeFromWire(std::int32_t code) {
    for (std::int32_t i = 0; i < 6; ++i) {
        if (kDeviceOsTypeWire[i] == code) return static_cast<DeviceOsType>(i);
    }
    throw InvalidEnumException<MobileDevice::OsType>(static_cast<MobileDevice::OsType>(code));
}

struct DeviceInfo::Impl {
    explicit Impl(WirelessEndpoint& endpoint) : endpoint(endpoint) {}
    ~Impl() {
        // The monitors are cleared before the network info is reset.
        monitors.Clear();
        networkInfo.reset();
    }

    template <class Cmd>
    typename Cmd::result_type ask() const {
        // Every getter uses this one shape: the command takes only the endpoint's id, and the call
        // waits for the reply.
        return endpoint.getClient().do_send<Cmd>(std::make_tuple(endpoint.getRemoteId()));
    }

    WirelessEndpoint& endpoint;
    ChildObject<NetworkInfo> networkInfo;
    ChildObjects<NetworkInfoMonitor> monitors;
};

DeviceInfo::DeviceInfo(WirelessEndpoint& endpoint) : AbstractObject(endpoint, "DeviceInfo"), impl_(new Impl(endpoint)) {
    // The network info is made at once and hangs from the impl, so it goes when the impl is
    // destroyed.
    SetChild(impl_->networkInfo, new NetworkInfo(endpoint, *this));
}

DeviceInfo::~DeviceInfo() = default;

DeviceInfo::Impl& DeviceInfo::impl() const {
    // Every member except the constructor, destructor, Initialize and Finalize passes this guard.
    if (!impl_) throw std::logic_error("API::DeviceInfo: used after Finalize");
    return *impl_;
}

bool DeviceInfo::Initialize() {
    RegisterAttribute("DeviceBatteryLevel", &DeviceInfo::BatteryLevelGet);
    RegisterAttribute("DeviceOsType", &DeviceInfo::OsTypeGet);
    RegisterAttribute("DeviceOsVersion", &DeviceInfo::OsVersionGet);
    RegisterAttribute("DeviceType", &DeviceInfo::TypeGet);
    RegisterAttribute("DeviceGivenName", &DeviceInfo::GivenNameGet);
    return AbstractObject::Initialize();
}

bool DeviceInfo::Finalize() {
    // Destroying the impl runs its destructor, so the monitors and network info go before the base
    // finalises.
    impl_.reset();
    return AbstractObject::Finalize();
}

std::string DeviceInfo::TypeGet() const { return impl().ask<MobileDevice::DeviceTypeGet>(); }

DeviceOsType DeviceInfo::OsTypeGet() const { return DeviceOsTypeFromWire(impl().ask<MobileDevice::DeviceOsTypeGet>()); }

long long DeviceInfo::BatteryLevelGet() const { return impl().ask<MobileDevice::DeviceBatteryLevelGet>(); }

std::string DeviceInfo::OsVersionGet() const { return impl().ask<MobileDevice::DeviceOsVersionGet>(); }

std::string DeviceInfo::GivenNameGet() const { return impl().ask<MobileDevice::DeviceGivenNameGet>(); }

NetworkInfo* DeviceInfo::NetworkInfoGet() const { return impl().networkInfo.Get(); }

NetworkInfoMonitor* DeviceInfo::NetworkInfoMonitorAdd() {
    // The monitor list owns the new monitor; the pointer returned stays valid until
    // NetworkInfoMonitorRemove or Finalize.
    return impl().monitors.Add(new NetworkInfoMonitor(impl().endpoint, *this));
}

std::vector<NetworkInfoMonitor*> DeviceInfo::NetworkInfoMonitorGet() const { return impl().monitors.Objects(); }

// The monitor is found by its address.
void DeviceInfo::NetworkInfoMonitorRemove(NetworkInfoMonitor& monitor) { impl().monitors.Remove(&monitor); }

// ---- The endpoint's device information -------------------------------------------

void WirelessEndpointImpl::createDeviceInfo() { SetChild(deviceInfo, new DeviceInfo(owner)); }

DeviceInfo* WirelessEndpoint::DeviceInfoGet() const { return static_cast<DeviceInfo*>(impl().deviceInfo.Get()); }

}  // namespace API
