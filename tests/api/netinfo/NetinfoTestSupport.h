// The fixture of the network-information tests: a simulated rendezvous
// server with one endpoint agent "phone" (position 0, so its network names
// carry 1) and helpers that build reply trees in the journal's form.
#pragma once

#include <string>
#include <vector>

#include "api/netinfo/DeviceInfo.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "api/server/KestrixServer.h"
#include "api/server/Rallex.h"
#include "support/ServerTestSupport.h"

namespace netinfotest {

using namespace srvtest;
using kestrix::testserver::Role;

// `keys` are further scenario keys ("remove_commands": [...], ...).
class NetinfoTest : public ConnectionTest {
protected:
    InProcessServer& rendezvous(const std::string& keys = "") {
        return start(R"({"endpoints": [{"device_id": "phone"}, {"device_id": "tablet", "os": "iOS"}])" +
                         (keys.empty() ? std::string() : ", " + keys) + "}",
                     Role::Rendezvous);
    }
    API::Rallex* connect(InProcessServer& s) { return root().RallexAdd(s.host(), s.port(), kTimeout); }
    API::DeviceInfo* phone(InProcessServer& s) { return connect(s)->DeviceGet("phone")->DeviceInfoGet(); }
};

// A text map LIST[keys, values] in the journal's form.
inline std::string TextMap(const std::string& ssid, const std::string& bssid) {
    return R"({"LIST": [{"INT32": [100, 101]}, {"STRING": [")" + ssid + R"(", ")" + bssid + R"("]}]})";
}

// An extended interface record with these texts and no integer entries or
// links.
inline std::string InterfaceExt(int type, const std::string& name, const std::string& ssid = "",
                                const std::string& bssid = "00:00:00:00:00:00") {
    return R"({"LIST": [{"INT32": [)" + std::to_string(type) + R"(]}, {"STRING": [")" + name +
           R"("]}, {"STRING": []}, {"STRING": []}, {"STRING": []}, {"STRING": []}, {"STRING": []}, {"LIST": []}, )" +
           TextMap(ssid, bssid) + R"(, {"LIST": []}]})";
}

// A NetworkInfoExt record of these interface records.
inline std::string NetworkInfoExt(const std::vector<std::string>& interfaces) {
    std::string list;
    for (const std::string& i : interfaces) list += (list.empty() ? "" : ", ") + i;
    return R"({"LIST": [{"LIST": []}, {"LIST": []}, {"LIST": [)" + list + "]}]}";
}

// A fixed reply with this payload, for one request.
inline std::string Once(const std::string& payload) { return R"({"payload": )" + payload + R"(, "once": true})"; }

}  // namespace netinfotest
