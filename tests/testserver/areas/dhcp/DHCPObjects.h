// The DHCP area's object kinds: a port's DHCPv4 and DHCPv6 clients, made
// on the port by the layer-3 area's "DHCPv4.Create" / "DHCPv6.Create",
// and their session informations. A client keeps its retransmission
// settings, its lease and the message statistics its exchanges moved. All
// leave the store with their port. Loop thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "communication/DHCPCommands.h"
#include "core/ObjectStore.h"

namespace kestrix {
namespace testserver {

// Messages sent and received, and the time (ns since the epoch) each kind
// was last seen; a kind never seen has no time.
struct DHCPMessageStatistics {
    long long tx = 0;
    long long rx = 0;
    std::map<std::string, long long> last;  // "Discover" -> time, ...
};

class DHCPv4Client : public Object {
public:
    static constexpr const char* kKind = "DHCPv4";
    const char* kind() const override { return kKind; }

    int policy = Orvanta::Communication::DHCPv4::FixedTiming;
    long long discoverInitialTimeout = 4000000000LL;
    int discoverMaxRetries = 3;
    long long requestInitialTimeout = 4000000000LL;
    int requestMaxRetries = 5;
    bool releaseEnabled = true;
    bool broadcastFlag = false;

    // The lease; address 0 when there is none.
    std::uint32_t address = 0;
    long long leaseTime = 0;
    std::int32_t transactionId = 0;
    std::uint32_t serverAddress = 0;
    DHCPMessageStatistics statistics;
};

class DHCPv6Client : public Object {
public:
    static constexpr const char* kKind = "DHCPv6";
    const char* kind() const override { return kKind; }

    struct Timing {
        long long InitialTimeout = 0;
        long long MaxTimeout = 0;
        int MaxRetries = 0;
        long long MaxDuration = 0;
    };

    int policy = Orvanta::Communication::DHCPv6::RfcSuggested;
    bool releaseEnabled = true;
    // Per exchange: "Solicit", "Request", "Confirm", "Renew", "Inform".
    std::map<std::string, Timing> timing;
    std::string address;  // the leased address text; empty when none
    DHCPMessageStatistics statistics;
};

// A session information; it belongs to its client (owner()).
class DHCPv4SessionRecord : public Object {
public:
    static constexpr const char* kKind = "DHCPv4.SessionInfo";
    const char* kind() const override { return kKind; }
};

class DHCPv6SessionRecord : public Object {
public:
    static constexpr const char* kKind = "DHCPv6.SessionInfo";
    const char* kind() const override { return kKind; }
};

}  // namespace testserver
}  // namespace kestrix
