// The device facts, network records and network-information monitor
// commands of wireless endpoints ("MobileDevice.*").
//
//   Interface         LIST[STRING name, STRING displayName, STRING mac,
//                          STRING ipv4..., STRING ipv6LinkLocal...,
//                          STRING ipv6Global...]
//   NetworkInfo       LIST[STRING ssid, STRING bssid, LIST of Interface]
//   WifiLink          LIST[INT64 id, int map, text map]
//   InterfaceExt      LIST[INT32 type, the six fields of Interface,
//                          int map, text map, LIST of WifiLink]
//   NetworkInfoExt    LIST[int map, text map, LIST of InterfaceExt]
//   int map           LIST[INT32 keys, INT64 values]
//   text map          LIST[INT32 keys, STRING values]
//   NetworkInfoMonitorResultData     LIST[INT64 timestamp,
//                          INT64 intervalDuration, NetworkInfoExt]
//   NetworkInfoMonitorResultHistory  LIST[INT64 refreshTimestamp,
//                          LIST of NetworkInfoMonitorResultData]
//
// Records decode leniently: a missing element, or one whose decoding runs
// out of range (a map LIST without its values node, a STRING node without
// a value), leaves that field at its default. Fatal for the whole payload:
// an empty node, a node of the wrong kind, a map whose key and value
// lists differ in length. Map keys are stored as received; a repeated key
// keeps its last value.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "rpc/Command.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {
namespace MobileDevice {

// The operating system of an endpoint's device.
enum class OsType : std::int32_t { iOS = 100, Android = 200, OSx = 300, Linux = 400, Windows = 500, Unknown = 900 };

struct Interface {
    std::string name;
    std::string displayName;
    std::string mac;
    std::vector<std::string> ipv4;
    std::vector<std::string> ipv6LinkLocal;
    std::vector<std::string> ipv6Global;
};

struct NetworkInfo {
    std::string ssid;
    std::string bssid;
    std::vector<Interface> interfaces;
};

struct WifiLink {
    // Integer entries: RSSI (dBm), transmit and receive link speed (bit/s),
    // channel, frequency (Hz), band (nominal MHz), state (0 ... 3).
    enum IntTypes : std::int32_t {
        Rssi = 100,
        TxLinkSpeed = 101,
        RxLinkSpeed = 102,
        Channel = 103,
        Frequency = 104,
        Band = 105,
        State = 106
    };
    enum StringTypes : std::int32_t { StaMac = 100, ApMac = 101 };

    long long id = 0;
    std::map<IntTypes, long long> intValues;
    std::map<StringTypes, std::string> stringValues;
};

struct InterfaceExt : Interface {
    // Integer entries: RSSI (dBm), transmit rate (bit/s), channel, receive
    // rate (bit/s).
    enum IntTypes : std::int32_t { Rssi = 100, TxRate = 101, Channel = 102, RxRate = 103 };
    enum StringTypes : std::int32_t { Ssid = 100, Bssid = 101 };
    // Interface type codes.
    enum TypeCode : std::int32_t { Loopback = 100, Ethernet = 200, WiFi = 300 };

    std::int32_t type = 0;
    std::map<IntTypes, long long> intValues;
    std::map<StringTypes, std::string> stringValues;
    std::vector<WifiLink> wifiLinks;
};

struct NetworkInfoExt {
    // No key of these maps has a meaning for the client.
    enum IntTypes : std::int32_t {};
    enum StringTypes : std::int32_t {};

    std::map<IntTypes, long long> intValues;
    std::map<StringTypes, std::string> stringValues;
    std::vector<InterfaceExt> interfaces;
};

// One sample of a network-information monitor: times in ns.
struct NetworkInfoMonitorResultData {
    long long timestamp = 0;
    long long intervalDuration = 0;
    NetworkInfoExt networkInfo;
};

struct NetworkInfoMonitorResultHistory {
    long long refreshTimestamp = 0;
    std::vector<NetworkInfoMonitorResultData> intervals;
};

// Each takes the endpoint's id.
ORVANTA_COMMAND(NetworkInfoExtendGet, NetworkInfoExt(RPC::RemoteId));
ORVANTA_COMMAND(NetworkInfoGet, NetworkInfo(RPC::RemoteId));
ORVANTA_COMMAND(DeviceIPv4Get, std::string(RPC::RemoteId));
ORVANTA_COMMAND(DeviceTypeGet, std::string(RPC::RemoteId));
ORVANTA_COMMAND(DeviceOsTypeGet, std::int32_t(RPC::RemoteId));
ORVANTA_COMMAND(DeviceBatteryLevelGet, long long(RPC::RemoteId));
ORVANTA_COMMAND(DeviceOsVersionGet, std::string(RPC::RemoteId));
ORVANTA_COMMAND(DeviceGivenNameGet, std::string(RPC::RemoteId));
ORVANTA_COMMAND(NetworkInfoMonitorCreate, RPC::RemoteId(RPC::RemoteId));

// Each takes the monitor's id.
ORVANTA_COMMAND(NetworkInfoMonitorDestroy, void(RPC::RemoteId));
ORVANTA_COMMAND(NetworkInfoMonitorHistoryGet, NetworkInfoMonitorResultHistory(RPC::RemoteId));
ORVANTA_COMMAND(NetworkInfoMonitorIntervalDurationGet, long long(RPC::RemoteId));
ORVANTA_COMMAND(NetworkInfoMonitorIntervalDurationSet, void(RPC::RemoteId, long long));

}  // namespace MobileDevice
}  // namespace Communication
}  // namespace Orvanta

namespace Orvanta {
namespace RPC {

#define ORVANTA_MOBILE_DEVICE_RECORD(TYPE, ...)                                                    \
    template <>                                                                                    \
    struct Codec<Communication::MobileDevice::TYPE> {                                              \
        static constexpr bool specialised = true;                                                  \
        using R = Communication::MobileDevice::TYPE;                                               \
        static RecursiveAttribute pack(const R& r) { return Detail::PackStructImpl(__VA_ARGS__); } \
        static void unpack(const RecursiveAttribute& a, R& r) { Detail::UnpackStructImpl(a, __VA_ARGS__); } \
    };

ORVANTA_MOBILE_DEVICE_RECORD(Interface, r.name, r.displayName, r.mac, r.ipv4, r.ipv6LinkLocal, r.ipv6Global)
ORVANTA_MOBILE_DEVICE_RECORD(NetworkInfo, r.ssid, r.bssid, r.interfaces)
ORVANTA_MOBILE_DEVICE_RECORD(WifiLink, r.id, r.intValues, r.stringValues)
ORVANTA_MOBILE_DEVICE_RECORD(InterfaceExt, r.type, r.name, r.displayName, r.mac, r.ipv4, r.ipv6LinkLocal,
                             r.ipv6Global, r.intValues, r.stringValues, r.wifiLinks)
ORVANTA_MOBILE_DEVICE_RECORD(NetworkInfoExt, r.intValues, r.stringValues, r.interfaces)
ORVANTA_MOBILE_DEVICE_RECORD(NetworkInfoMonitorResultData, r.timestamp, r.intervalDuration, r.networkInfo)
ORVANTA_MOBILE_DEVICE_RECORD(NetworkInfoMonitorResultHistory, r.refreshTimestamp, r.intervals)

#undef ORVANTA_MOBILE_DEVICE_RECORD

}  // namespace RPC
}  // namespace Orvanta
