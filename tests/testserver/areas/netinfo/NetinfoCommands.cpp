// The network information of endpoint agents and the network-information
// monitors of a rendezvous server ("MobileDevice.*").
//
// Each agent (areas/rendezvous/) reports three interfaces: "lo" (loopback,
// type 100), "eth0" (Ethernet, 200, transmit rate 1 Gbit/s) and "wlan0"
// (Wi-Fi, 300) connected to "Simulated-<n>" (n: the agent's position from
// 1) with two links (5 GHz active, 6 GHz idle). The Wi-Fi RSSI and rates
// move with each second of the clock. Every interface record carries the
// SSID and BSSID text entries (empty and "00:00:00:00:00:00" where there
// is no Wi-Fi connection).
//
//   "MobileDevice.NetworkInfoExtendGet" [endpoint] -> LIST[int map, text
//       map, LIST of interface records], each LIST[INT32 type, name,
//       display name, MAC, STRING IPv4..., STRING IPv6 link-local...,
//       STRING IPv6 global..., int map, text map, LIST of links]
//   "MobileDevice.NetworkInfoGet" [endpoint] -> LIST[ssid, bssid, LIST of
//       LIST[name, display name, MAC, IPv4..., link-local..., global...]]
//   "MobileDevice.DeviceIPv4Get" [endpoint] -> the Wi-Fi IPv4 address
// A scenario's "remove_commands" chooses which of the reads the server
// offers.
//
// Monitors: "MobileDevice.NetworkInfoMonitorCreate" [endpoint] -> the new
// monitor's id (it goes with its endpoint handle);
// "MobileDevice.NetworkInfoMonitorDestroy" [monitor]. A monitor samples
// from its creation on, in intervals of 1 s at first (10 ms to 1 h,
// InvalidConfig otherwise), keeping 60 (core/Sampling.h);
// "MobileDevice.NetworkInfoMonitorHistoryGet" [monitor] -> LIST[INT64 now,
// LIST of samples LIST[INT64 start, INT64 duration so far, the extended
// record at the start]], its "/Batch" form one such LIST per id. A monitor
// id that names none: InvalidConfig. An endpoint id that names none:
// UnknownMobileDevice.
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "areas/netinfo/NetinfoObjects.h"
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;

constexpr const char* kNoAddress = "00:00:00:00:00:00";

// A map LIST[INT32 keys, values]: INT64 values, or STRING values.
template <class V>
RecursiveAttribute KeyedMap(const std::vector<std::pair<int, V>>& entries) {
    std::vector<int> keys;
    std::vector<V> values;
    for (const auto& entry : entries) {
        keys.push_back(entry.first);
        values.push_back(entry.second);
    }
    return wire::List({RecursiveAttribute(std::move(keys)), RecursiveAttribute(std::move(values))});
}
RecursiveAttribute IntMap(const std::vector<std::pair<int, long long>>& entries) { return KeyedMap(entries); }
RecursiveAttribute TextMap(const std::vector<std::pair<int, std::string>>& entries) { return KeyedMap(entries); }

RecursiveAttribute LinkRecord(const AgentWifiLink& link) {
    return wire::List({wire::Int64(link.id),
                       IntMap({{100, link.rssi},
                               {101, link.txSpeed},
                               {102, link.rxSpeed},
                               {103, link.channel},
                               {104, link.frequency},
                               {105, link.band},
                               {106, link.state}}),
                       TextMap({{100, link.staMac}, {101, link.apMac}})});
}

std::vector<RecursiveAttribute> AddressFields(const AgentInterface& entry) {
    return {wire::Text(entry.name),       wire::Text(entry.displayName),     wire::Text(entry.mac),
            wire::Texts(entry.ipv4),      wire::Texts(entry.ipv6LinkLocal), wire::Texts(entry.ipv6Global)};
}

RecursiveAttribute ExtendedRecord(const Agent& agent, long long at) {
    std::vector<RecursiveAttribute> interfaces;
    for (const AgentInterface& entry : AgentInterfaces(agent, at)) {
        std::vector<RecursiveAttribute> fields{wire::Int32(entry.type)};
        for (RecursiveAttribute& field : AddressFields(entry)) fields.push_back(std::move(field));
        std::vector<RecursiveAttribute> links;
        for (const AgentWifiLink& link : entry.links) links.push_back(LinkRecord(link));
        fields.push_back(IntMap(entry.numbers));
        fields.push_back(TextMap({{100, entry.ssid}, {101, entry.bssid}}));
        fields.push_back(wire::List(std::move(links)));
        interfaces.push_back(wire::List(std::move(fields)));
    }
    return wire::List({IntMap({}), TextMap({}), wire::List(std::move(interfaces))});
}

RecursiveAttribute NetworkInfoExtendGet(Request& request) {
    return ExtendedRecord(*HandleOf(request, 1)->agent, ServerState::Now());
}

RecursiveAttribute NetworkInfoGet(Request& request) {
    const auto interfaces = AgentInterfaces(*HandleOf(request, 1)->agent, ServerState::Now());
    std::string ssid;
    std::string bssid;
    std::vector<RecursiveAttribute> records;
    for (const AgentInterface& entry : interfaces) {
        if (entry.type == 300 && ssid.empty()) {
            ssid = entry.ssid;
            bssid = entry.bssid;
        }
        records.push_back(wire::List(AddressFields(entry)));
    }
    return wire::List({wire::Text(ssid), wire::Text(bssid), wire::List(std::move(records))});
}

RecursiveAttribute DeviceIPv4Get(Request& request) {
    for (const AgentInterface& entry : AgentInterfaces(*HandleOf(request, 1)->agent, ServerState::Now())) {
        if (entry.type == 300) return wire::Text(entry.ipv4.front());
    }
    return wire::Text("");
}

RecursiveAttribute MonitorCreate(Request& request) {
    auto handle = HandleOf(request, 1);
    auto monitor = std::make_shared<NetworkInfoMonitorObject>(handle->agent);
    monitor->window.start(ServerState::Now());
    return wire::Id(request.state.objects.add(monitor, handle->id()));
}

RecursiveAttribute MonitorDestroy(Request& request) {
    request.state.objects.remove(Target<NetworkInfoMonitorObject>(request, 1)->id());
    return wire::List();
}

RecursiveAttribute MonitorHistory(const std::shared_ptr<NetworkInfoMonitorObject>& monitor, ServerState&,
                                  const SampleTimeline& timeline) {
    return HistoryReply<1>(timeline, [&monitor](long long start, long long end) {
        return std::array<RecursiveAttribute, 1>{
            wire::List({wire::Int64(start), wire::Int64(end - start), ExtendedRecord(*monitor->agent, start)})};
    });
}

using MonitorSampling = SamplingCommands<NetworkInfoMonitorObject, &NetworkInfoMonitorObject::window>;

const CommandEntry kNetinfoCommands[] = {
    {"MobileDevice.NetworkInfoExtendGet", NetworkInfoExtendGet},
    {"MobileDevice.NetworkInfoGet", NetworkInfoGet},
    {"MobileDevice.DeviceIPv4Get", DeviceIPv4Get},
    {"MobileDevice.NetworkInfoMonitorCreate", MonitorCreate},
    {"MobileDevice.NetworkInfoMonitorDestroy", MonitorDestroy},
    {"MobileDevice.NetworkInfoMonitorHistoryGet", MonitorSampling::history<MonitorHistory>},
    {"MobileDevice.NetworkInfoMonitorHistoryGet/Batch", MonitorSampling::histories<MonitorHistory>},
    {"MobileDevice.NetworkInfoMonitorIntervalDurationGet", MonitorSampling::getIntervalDuration},
    {"MobileDevice.NetworkInfoMonitorIntervalDurationSet", MonitorSampling::setIntervalDuration},
};

}  // namespace

std::vector<AgentInterface> AgentInterfaces(const Agent& agent, long long at) {
    const std::string n = std::to_string(agent.position + 1);
    const long long second = at / Agent::kSecond;
    const long long swing = second % 10;  // moves every second
    AgentInterface loopback{100, "lo", "Loopback", kNoAddress, {"127.0.0.1"}, {}, {"::1"}, "", kNoAddress, {}, {}};
    AgentInterface ethernet{200,
                            "eth0",
                            "Ethernet",
                            AgentEthernetMac(agent),
                            {AgentEthernetIPv4(agent)},
                            {"fe80::" + n + ":1"},
                            {"2001:db8:" + n + "::10"},
                            "",
                            kNoAddress,
                            {{101, 1000000000}},
                            {}};
    const std::string bssid = "02:00:00:aa:0" + n + ":01";
    AgentInterface wifi{300,
                        "wlan0",
                        "Wi-Fi",
                        AgentWifiMac(agent),
                        {AgentWifiIPv4(agent)},
                        {"fe80::" + n + ":2"},
                        {"2001:db8:" + n + "::20"},
                        "Simulated-" + n,
                        bssid,
                        {{100, -45 - swing}, {101, 866700000 - 10000000 * swing}, {102, 36}, {103, 780000000 - 10000000 * swing}},
                        {{1, AgentWifiMac(agent), bssid, -45 - swing, 866700000 - 10000000 * swing,
                          780000000 - 10000000 * swing, 36, 5180000000, 5000, 3},
                         {2, "02:00:00:00:0" + n + ":03", "02:00:00:aa:0" + n + ":02", -60 - swing, 1200000000, 1100000000,
                          37, 6135000000, 6000, 2}}};
    return {loopback, ethernet, wifi};
}

void RegisterNetinfoCommands(TestServer& server) { server.registerCommands(kNetinfoCommands); }

KESTRIX_TESTSERVER_AREA(netinfo) { RegisterNetinfoCommands(server); }

}  // namespace testserver
}  // namespace kestrix
