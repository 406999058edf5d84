// The network-information area's model: the network interfaces an endpoint
// agent reports and the monitors clients make on an endpoint handle. The
// rules are told in NetinfoCommands.cpp. Loop thread only.
#pragma once

#include <string>
#include <vector>

#include "areas/rendezvous/AgentObjects.h"
#include "core/ObjectStore.h"
#include "core/Sampling.h"

namespace kestrix {
namespace testserver {

// One Wi-Fi link of an agent's interface.
struct AgentWifiLink {
    long long id;
    std::string staMac;
    std::string apMac;
    long long rssi;
    long long txSpeed;
    long long rxSpeed;
    long long channel;
    long long frequency;  // Hz
    long long band;       // nominal MHz
    long long state;      // 0 ... 3
};

// One interface as an agent reports it; markers for values it lacks.
struct AgentInterface {
    int type;  // 100 loopback, 200 Ethernet, 300 Wi-Fi
    std::string name;
    std::string displayName;
    std::string mac;
    std::vector<std::string> ipv4;
    std::vector<std::string> ipv6LinkLocal;
    std::vector<std::string> ipv6Global;
    std::string ssid;
    std::string bssid;
    std::vector<std::pair<int, long long>> numbers;  // integer entries, key order
    std::vector<AgentWifiLink> links;
};

// The interfaces of `agent` at time `at` (ns since the epoch): "lo",
// "eth0" and "wlan0" with two links; the Wi-Fi readings move with time.
std::vector<AgentInterface> AgentInterfaces(const Agent& agent, long long at);

// What "MobileDevice.NetworkInfoMonitorCreate" hands out: a monitor on one
// endpoint handle, removed with it.
class NetworkInfoMonitorObject : public Object {
public:
    static constexpr const char* kKind = "NetworkInfoMonitor";
    const char* kind() const override { return kKind; }

    explicit NetworkInfoMonitorObject(std::shared_ptr<Agent> agent) : agent(std::move(agent)) {}

    const std::shared_ptr<Agent> agent;
    SamplingWindow window;
};

}  // namespace testserver
}  // namespace kestrix
