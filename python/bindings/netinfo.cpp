// api/netinfo: the device information of wireless endpoints, their network
// information, network interfaces and Wi-Fi links, network-information
// monitors with their history and samples, and their list types. Every
// object handed out is borrowed: the endpoint owns its device information,
// which owns the network information and the monitors; interfaces belong
// to the network information or a sample, links to their interface. A
// handle whose object was released (links after their interface's update,
// samples after Clear or a new sampling interval, anything of a removed
// monitor) raises ReferenceError.
#include <stdexcept>
#include <vector>

#include "api/netinfo/DeviceInfo.h"
#include "api/netinfo/NetworkInfo.h"
#include "api/netinfo/NetworkInfoMonitor.h"
#include "api/netinfo/NetworkInfoMonitorResultData.h"
#include "api/netinfo/NetworkInfoMonitorResultHistory.h"
#include "api/netinfo/NetworkInterface.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "python/runtime/ResultRows.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;

// Registers the seven script classes. Only the history names AbstractRefreshableResult as base;
// the others name AbstractObject. Ownership runs from the endpoint to its device information,
// which holds the network information and the monitors. Interfaces are held by the network
// information or by a sample, and links by their interface. None of these may be freed from a
// script handle, so links get the guarded delete row defined here.
KX_CLASS(DeviceInfo, API::DeviceInfo, API::AbstractObject)
KX_CLASS(NetworkInfo, API::NetworkInfo, API::AbstractObject)
KX_CLASS(NetworkInterface, API::NetworkInterface, API::AbstractObject)
KX_CLASS(WiFiLink, API::WiFiLink, API::AbstractObject)
KX_CLASS(NetworkInfoMonitor, API::NetworkInfoMonitor, API::AbstractObject)
KX_CLASS(NetworkInfoMonitorResultHistory, API::NetworkInfoMonitorResultHistory, API::AbstractRefreshableResult)
KX_CLASS(NetworkInfoMonitorResultData, API::NetworkInfoMonitorResultData, API::AbstractObject)

namespace {
using NetworkInterfaceVector = std::vector<API::NetworkInterface*>;
using WiFiLinkVector = std::vector<API::WiFiLink*>;
using NetworkInfoMonitorVector = std::vector<API::NetworkInfoMonitor*>;
using NetworkInfoMonitorResultVector = std::vector<API::NetworkInfoMonitorResultData*>;

// Every link belongs to its interface: deleting it here would free it twice.
void DeleteWiFiLink(Owned<API::WiFiLink> link) {
    // A non-null pointer the handle does not own came from an interface, for example a link
    // returned by WiFiLinkGet. It is refused before anything is freed, so the interface's own
    // release stays the only free. A null pointer, or a handle marked owned, passes on to Destroy.
    if (link.ptr && !link.owned) {
        // The std::logic_error names delete_WiFiLink and the owning NetworkInterface. The link is
        // left untouched and stays reachable through its interface.
        throw std::logic_error(
            "in method 'delete_WiFiLink': the WiFiLink belongs to its NetworkInterface, which releases it");
    }
    // Reached only for a null pointer or a handle marked owned.
    Destroy(link);
}
}  // namespace

// Four list types over vectors of plain pointers, so each list borrows its elements. Per the
// docstrings, NetworkInfo.InterfaceGet and a sample's InterfaceGet return NetworkInterfaceList,
// and DeviceInfo.NetworkInfoMonitorGet returns NetworkInfoMonitorList in creation order. Entries
// become released objects, whose handles raise ReferenceError, in these cases: a monitor removed
// with NetworkInfoMonitorRemove; samples dropped by Clear or a new sampling interval duration;
// links after their interface's update.
KX_VECTOR(NetworkInterfaceList, NetworkInterfaceVector)
KX_VECTOR(WiFiLinkList, WiFiLinkVector)
KX_VECTOR(NetworkInfoMonitorList, NetworkInfoMonitorVector)
KX_VECTOR(NetworkInfoMonitorResultList, NetworkInfoMonitorResultVector)

// ---- The endpoint's device information ----

KX_METHOD(WirelessEndpoint, DeviceInfoGet, kLocal,
          KX_DOC("Returns the device information of this Wireless Endpoint, owned by it." KX_EXAMPLE(
                     "info = endpoint.DeviceInfoGet()"),
                 "DeviceInfo"))

KX_METHOD(DeviceInfo, TypeGet, kWait,
          KX_DOC("Asks the endpoint for its device model." KX_EXAMPLE("model = info.TypeGet()"), "str"))
KX_METHOD(DeviceInfo, OsTypeGet, kWait,
          KX_DOC("Asks the endpoint for its operating system, one of the DeviceOsType_ constants." KX_EXAMPLE(
                     "os = info.OsTypeGet()"),
                 "int"))
KX_METHOD(DeviceInfo, BatteryLevelGet, kWait,
          KX_DOC("Asks the endpoint for its battery level, as the endpoint reports it." KX_EXAMPLE(
                     "level = info.BatteryLevelGet()"),
                 "int"))
KX_METHOD(DeviceInfo, OsVersionGet, kWait,
          KX_DOC("Asks the endpoint for the version of its operating system." KX_EXAMPLE(
                     "version = info.OsVersionGet()"),
                 "str"))
KX_METHOD(DeviceInfo, GivenNameGet, kWait,
          KX_DOC("Asks the endpoint for the name its user gave the device." KX_EXAMPLE("name = info.GivenNameGet()"),
                 "str"))
KX_METHOD(DeviceInfo, NetworkInfoGet, kLocal,
          KX_DOC("Returns the network information of the endpoint, the same object on every call; sends nothing."
                 KX_EXAMPLE("network = info.NetworkInfoGet()"),
                 "NetworkInfo"))
KX_METHOD(DeviceInfo, NetworkInfoMonitorAdd, kWait,
          KX_DOC("Creates a network-information monitor on the server and returns it; the device information owns "
                 "it." KX_EXAMPLE("monitor = info.NetworkInfoMonitorAdd()"),
                 "NetworkInfoMonitor"))
KX_METHOD(DeviceInfo, NetworkInfoMonitorGet, kLocal,
          KX_DOC("Returns the monitors in creation order; sends nothing." KX_EXAMPLE(
                     "monitors = info.NetworkInfoMonitorGet()"),
                 "NetworkInfoMonitorList"))
KX_TYPED(DeviceInfo, NetworkInfoMonitorRemove, kWait,
         "\n\nDestroys the monitor with its history and samples; a monitor of another endpoint is ignored. The "
         "monitor object is invalid afterwards." KX_EXAMPLE("info.NetworkInfoMonitorRemove(monitor)")
         "\n\n:param monitor: the monitor\n:type monitor: NetworkInfoMonitor\n",
         void(Removed<API::NetworkInfoMonitor>))

// ---- Network information ----

#define KX_NETINFO_DEPRECATED " Deprecated: use the interfaces of InterfaceGet."
KX_METHOD(NetworkInfo, SSIDGet, kLocal,
          KX_DOC("Returns the SSID of the Wi-Fi connection as last read." KX_NETINFO_DEPRECATED KX_EXAMPLE(
                     "ssid = network.SSIDGet()"),
                 "str"))
KX_METHOD(NetworkInfo, BSSIDGet, kLocal,
          KX_DOC("Returns the BSSID of the Wi-Fi connection as last read." KX_NETINFO_DEPRECATED KX_EXAMPLE(
                     "bssid = network.BSSIDGet()"),
                 "str"))
KX_METHOD(NetworkInfo, IPv4Get, kWait,
          KX_DOC("Asks the endpoint for its IPv4 address." KX_NETINFO_DEPRECATED KX_EXAMPLE(
                     "address = network.IPv4Get()"),
                 "str"))
KX_METHOD(NetworkInfo, IPv6GlobalGet, kLocal,
          KX_DOC("Returns the global IPv6 addresses of every interface, in interface order." KX_NETINFO_DEPRECATED
                     KX_EXAMPLE("addresses = network.IPv6GlobalGet()"),
                 "StringList"))
KX_METHOD(NetworkInfo, IPv6LinkLocalGet, kLocal,
          KX_DOC("Returns the link-local IPv6 addresses of every interface, in interface order."
                     KX_NETINFO_DEPRECATED KX_EXAMPLE("addresses = network.IPv6LinkLocalGet()"),
                 "StringList"))
KX_METHOD(NetworkInfo, InterfaceGet, kLocal,
          KX_DOC("Returns the network interfaces in the order the endpoint first reported them." KX_EXAMPLE(
                     "interfaces = network.InterfaceGet()"),
                 "NetworkInterfaceList"))

// ---- Network interfaces and Wi-Fi links ----

#define KX_NETINFO_GETTER(Class, Name, Text, RType) \
    KX_METHOD(Class, Name, kLocal, KX_DOC(Text KX_EXAMPLE("value = item." #Name "()"), RType))

KX_NETINFO_GETTER(NetworkInterface, TypeGet, "Returns the interface type, one of the NetworkInterfaceType_ constants.",
                  "int")
KX_NETINFO_GETTER(NetworkInterface, NameGet, "Returns the interface name.", "str")
KX_NETINFO_GETTER(NetworkInterface, DisplayNameGet, "Returns the interface's display name.", "str")
KX_NETINFO_GETTER(NetworkInterface, MacGet, "Returns the MAC address.", "str")
KX_NETINFO_GETTER(NetworkInterface, IPv4Get, "Returns the IPv4 addresses.", "StringList")
KX_NETINFO_GETTER(NetworkInterface, IPv6GlobalGet, "Returns the global IPv6 addresses.", "StringList")
KX_NETINFO_GETTER(NetworkInterface, IPv6LinkLocalGet, "Returns the link-local IPv6 addresses.", "StringList")
KX_NETINFO_GETTER(NetworkInterface, WiFiSsidGet, "Returns the SSID of the Wi-Fi connection; empty when none.", "str")
KX_NETINFO_GETTER(NetworkInterface, WiFiBssidGet,
                  "Returns the BSSID of the Wi-Fi connection; 00:00:00:00:00:00 when none.", "str")
KX_NETINFO_GETTER(NetworkInterface, WiFiRssiGet,
                  "Returns the Wi-Fi RSSI in dBm. Without a reading: -1 as the interface is first read, -127 once a "
                  "later read updated it or when the server reports the older record.",
                  "int")
KX_NETINFO_GETTER(NetworkInterface, WiFiTxRateGet, "Returns the Wi-Fi transmit rate in bit/s; -1 when none.", "int")
KX_NETINFO_GETTER(NetworkInterface, WiFiRxRateGet, "Returns the Wi-Fi receive rate in bit/s; -1 when none.", "int")
KX_NETINFO_GETTER(NetworkInterface, WiFiChannelGet, "Returns the Wi-Fi channel; -1 when none.", "int")
KX_NETINFO_GETTER(NetworkInterface, SpeedGet, "Returns the announced link speed in bit/s (the transmit rate).", "int")
KX_METHOD(NetworkInterface, WiFiLinkGet, kLocal, nullptr)

KX_NETINFO_GETTER(WiFiLink, LinkIdGet, "Returns the link id; 0 without multi-link operation.", "int")
KX_NETINFO_GETTER(WiFiLink, ApMacGet, "Returns the MAC address of the access point.", "str")
KX_NETINFO_GETTER(WiFiLink, StaMacGet, "Returns the MAC address of the station.", "str")
KX_NETINFO_GETTER(WiFiLink, RssiGet, "Returns the RSSI in dBm.", "int")
KX_NETINFO_GETTER(WiFiLink, ChannelGet, "Returns the channel.", "int")
KX_NETINFO_GETTER(WiFiLink, FrequencyGet, "Returns the frequency in Hz.", "int")
KX_NETINFO_GETTER(WiFiLink, FrequencyBandGet, "Returns the frequency band, one of the WiFiBand_ constants.", "int")
KX_NETINFO_GETTER(WiFiLink, RxLinkSpeedGet, "Returns the receive link speed in bit/s.", "int")
KX_NETINFO_GETTER(WiFiLink, TxLinkSpeedGet, "Returns the transmit link speed in bit/s.", "int")
KX_NETINFO_GETTER(WiFiLink, StateGet, "Returns the link state, one of the WiFiLinkState_ constants.", "int")
KX_ROW(delete_WiFiLink, DestroyFlags(kLocal), nullptr, &DeleteWiFiLink)

// ---- Network-information monitors ----

KX_METHOD(NetworkInfoMonitor, ResultHistoryGet, kLocal,
          KX_DOC("Returns the monitor's history, made with it; sends nothing." KX_EXAMPLE(
                     "history = monitor.ResultHistoryGet()"),
                 "NetworkInfoMonitorResultHistory"))

KX_METHOD(NetworkInfoMonitorResultHistory, RefreshTimestampGet, kLocal,
          KX_DOC(KX_RESULT_REFRESH_TEXT KX_EXAMPLE("t = history.RefreshTimestampGet()"), "int"))
KX_RESULT_SAMPLE_LIST_ROWS_OF(NetworkInfoMonitorResultHistory, API::NetworkInfoMonitorResultHistory,
                              NetworkInfoMonitorResultData, Interval, "interval", KX_EXAMPLE, SizeT)
KX_METHOD(NetworkInfoMonitorResultHistory, IntervalLatestGet, kLocal,
          KX_RESULT_DOC("Returns the latest closed interval sample: the second newest, as the newest is still "
                        "running, or the only one." KX_EXAMPLE("sample = history.IntervalLatestGet()"),
                        "NetworkInfoMonitorResultData", KX_RESULT_NONE_HELD))
KX_METHOD(NetworkInfoMonitorResultHistory, SamplingIntervalDurationGet, kWait,
          KX_DOC("Returns the duration of one sampling interval in nanoseconds: the value held, else the "
                 "server's, asked once." KX_EXAMPLE("duration = history.SamplingIntervalDurationGet()"),
                 "int"))
KX_TYPED(NetworkInfoMonitorResultHistory, SamplingIntervalDurationSet, kWait,
         "\n\nSets the duration of one sampling interval on the server. The samples held are released: sample "
         "objects obtained before become unusable." KX_EXAMPLE("history.SamplingIntervalDurationSet(500000000)")
         "\n\n:param duration: nanoseconds\n:type duration: int\n",
         void(Int64))
KX_METHOD(NetworkInfoMonitorResultHistory, Clear, kLocal,
          "\n\nRemoves every sample held; sends nothing. Sample objects obtained before become unusable."
          KX_EXAMPLE("history.Clear()") "\n")

KX_NETINFO_GETTER(NetworkInfoMonitorResultData, TimestampGet,
                  "Returns the start of the sampled interval, in nanoseconds since the epoch.", "int")
KX_NETINFO_GETTER(NetworkInfoMonitorResultData, IntervalDurationGet,
                  "Returns the duration of the sampled interval, in nanoseconds.", "int")
KX_NETINFO_GETTER(NetworkInfoMonitorResultData, InterfaceGet, "Returns the network interfaces of the sample.",
                  "NetworkInterfaceList")
