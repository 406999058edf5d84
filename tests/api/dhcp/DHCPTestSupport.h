// What the DHCP tests share: ports whose layer 3 has its DHCP client on
// the simulated server, and the wire kind of a journaled argument.
#pragma once

#include <string>

#include "api/dhcp/DHCPv4Protocol.h"
#include "api/dhcp/DHCPv6Protocol.h"
#include "api/l3/IPv4Configuration.h"
#include "api/l3/IPv6Configuration.h"
#include "tests/api/l3/Layer3TestSupport.h"

namespace dhcptest {

using l3test::InProcessServer;
using l3test::Json;
using l3test::Sent;

class DHCPTest : public l3test::Layer3Test {
protected:
    API::DHCPv4Protocol* dhcpv4(const std::string& mac = "00:11:22:33:44:55") {
        return port(mac)->Layer3IPv4Set()->ProtocolDhcpGet();
    }
    API::DHCPv6Protocol* dhcpv6(const std::string& mac = "00:11:22:33:44:66") {
        return port(mac)->Layer3IPv6Set()->ProtocolDhcpGet();
    }
    template <class T>
    static std::string id(const T* object) {
        return object->getRemoteId().toString();
    }
    // The kind of the last journaled request's argument `i` ("INT32", ...).
    std::string lastArgumentKind(std::size_t i) {
        const Json entry = server().journal().back();
        const Json& node = entry["args"]["LIST"].asArray().at(i);
        for (const char* kind : {"INT64", "INT32", "STRING", "LIST", "DOUBLE"}) {
            if (node.has(kind)) return kind;
        }
        return "?";
    }
};

}  // namespace dhcptest
