// Commands of the ports' DHCP clients. One DHCP server answers every port
// of this server (unless the scenario keeps it silent):
//
// - DHCPv4 hands out the addresses 10.20.0.10 to 10.20.0.19 (/24, router
//   and server 10.20.0.1) for one hour. An exchange is Discover, Offer,
//   Request, Ack; a port holding a lease renews it with Request and Ack.
//   The address becomes the port's IPv4 address. An empty pool, or a
//   silent server, fails the exchange with DHCPFailed once the discover
//   retransmissions ran out.
// - DHCPv6 hands out 2001:db8:20::100 and the following addresses with
//   Solicit, Advertise, Request, Reply; a silent server fails it the same
//   way after the Solicit retransmissions.
//
// Every message moves the client's statistics: Tx or Rx and the time the
// kind was last seen. Settings a real server refuses: a time-out of 0 or
// less, a retry count or duration below 0 (InvalidConfig, message: the
// value), a policy code other than 110 and 120 (InvalidConfig), a flag
// other than 0 and 1.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "areas/dhcp/DHCPObjects.h"
#include "areas/l3/L3Objects.h"
#include "communication/AddressSupport.h"
#include "core/Commands.h"
#include "core/Errors.h"
#include "core/ObjectCommands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::RemoteId;
namespace Errors = Orvanta::Communication;

// Doubles as the router: Perform writes it as both the lease's server address and the port's
// gateway.
constexpr std::uint32_t kDhcpServerAddress = 0x0A140001u;  // 10.20.0.1
// Addresses are held as host-order integers, most significant byte first; the pool runs from this
// value to kDhcpPoolFirst + kDhcpPoolSize - 1, that is .10 to .19.
constexpr std::uint32_t kDhcpPoolFirst = 0x0A14000Au;      // 10.20.0.10
constexpr int kDhcpPoolSize = 10;
constexpr std::uint32_t kDhcpNetmask = 0xFFFFFF00u;
// Stored on the client in nanoseconds, 3600 * 1000000000 = 3600000000000, and turned back into
// 3600 seconds for option 51.
constexpr long long kDhcpLeaseSeconds = 3600;
constexpr long long kNanosecondsPerSecond = 1000000000LL;

// What the DHCP server keeps server-wide.
struct DHCPServerState {
    // Pool addresses currently leased to any DHCPv4 client. Perform inserts on a first lease and
    // Release erases, so a freed address is offered again.
    std::set<std::uint32_t> leasedV4;
    // Offset of the next DHCPv6 address. It only grows, so a released DHCPv6 address is never
    // handed out again.
    int nextV6 = 0;
    // Shared by all DHCPv4 clients and bumped once per first lease, so the server's nth first
    // lease gets 0xC0DE0000 + n - 1.
    std::uint32_t nextTransaction = 0;
};

std::string DhcpIPv4Text(std::uint32_t value) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                                   static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    return Orvanta::AddressSupport::FormatIPv4(bytes);
}

// Only the total is counted; each kind keeps just its latest time, so four Discovers sent at once
// leave Tx at 4 and one Discover time stamp.
void Sent(DHCPMessageStatistics& statistics, const char* kind, long long now) {
    ++statistics.tx;
    statistics.last[kind] = now;
}

// The same as Sent, but for the Rx count.
void Received(DHCPMessageStatistics& statistics, const char* kind, long long now) {
    ++statistics.rx;
    statistics.last[kind] = now;
}

// [time stamp, LIST[names, values]] with "Tx", "Rx" and "<kind>.Timestamp.Last"
// for each kind seen.
RecursiveAttribute StatisticsReply(const DHCPMessageStatistics& statistics) {
    // Names and values are parallel lists. Rx and Tx come first, then one "<kind>.Timestamp.Last"
    // entry per kind in the order statistics.last iterates, so a client with no traffic replies
    // only Rx 0 and Tx 0.
    std::vector<std::string> names = {"Rx", "Tx"};
    std::vector<long long> values = {statistics.rx, statistics.tx};
    for (const auto& entry : statistics.last) {
        names.push_back(entry.first + ".Timestamp.Last");
        values.push_back(entry.second);
    }
    // The outer time stamp is the moment of the reply, not of any message.
    return wire::List({wire::Int64(ServerState::Now()),
                       wire::List({wire::Texts(std::move(names)), RecursiveAttribute(std::move(values))})});
}

bool ReadFlag(Request& request, std::size_t i) {
    // Callers store the result only after this returns, so a refused 2 leaves the flag as it was.
    const int flag = request.args.int32(i);
    CheckRange(flag, 0, 1);
    return flag == 1;
}

int ReadPolicy(Request& request, std::size_t i) {
    const int code = request.args.int32(i);
    // Codes are compared as plain ints, so any other number, such as 115, is refused with that
    // number in the message.
    if (code != Errors::DHCPv4::RfcSuggested && code != Errors::DHCPv4::FixedTiming) {
        Raise<Errors::InvalidConfig>("retransmission policy " + std::to_string(code));
    }
    return code;
}

long long ReadTimeout(Request& request, std::size_t i) {
    const long long value = request.args.int64(i);
    // A time-out must be positive: 0 and -5 are refused and 1 is accepted. Durations and retry
    // counts below also allow 0.
    if (value <= 0) OutOfRange(value);
    return value;
}

long long ReadDuration(Request& request, std::size_t i) {
    const long long value = request.args.int64(i);
    if (value < 0) OutOfRange(value);
    return value;
}

int ReadRetries(Request& request, std::size_t i) {
    const int value = request.args.int32(i);
    if (value < 0) OutOfRange(value);
    return value;
}

// ---- DHCPv4 --------------------------------------------------------------------

std::shared_ptr<IPv4Stack> V4StackOf(const ServerState& state, const DHCPv4Client& client) {
    // Picks the first IPv4 stack whose owner is the client's owner. It returns nullptr when there
    // is none, and the lease then stays on the client only.
    for (auto& stack : state.objects.all<IPv4Stack>()) {
        if (stack->owner() == client.owner()) return stack;
    }
    return nullptr;
}

RecursiveAttribute V4Perform(Request& request) {
    // The client is argument 1. Server-wide pool state comes from the request's area store.
    auto client = Target<DHCPv4Client>(request, 1);
    DHCPServerState& server = request.state.areas.get<DHCPServerState>();
    // Every message of one call is stamped with this single time.
    const long long now = ServerState::Now();
    // An address of 0 means no lease, so the full Discover/Offer exchange runs. A held lease skips
    // straight to Request/Ack, so a renewal adds one Tx and one Rx.
    if (client->address == 0) {
        std::uint32_t offered = 0;
        // Takes the lowest free pool address. The loop can test offered != 0 because no pool
        // address is 0, so 0 after the loop means all ten are leased.
        for (int i = 0; i < kDhcpPoolSize && offered == 0; ++i) {
            if (server.leasedV4.count(kDhcpPoolFirst + i) == 0) offered = kDhcpPoolFirst + i;
        }
        if (request.state.dhcpSilent || offered == 0) {
            // Each retransmission counts as a sent Discover with no reply: the default of 3
            // retries gives 4 Discovers, Tx 4 and Rx unchanged, and no address is reserved.
            const int discovers = client->discoverMaxRetries + 1;
            for (int i = 0; i < discovers; ++i) Sent(client->statistics, "Discover", now);
            Raise<Errors::DHCPFailed>("no offer after " + std::to_string(discovers) + " discover messages");
        }
        Sent(client->statistics, "Discover", now);
        Received(client->statistics, "Offer", now);
        // The address is reserved only after the Offer, and the transaction id is set only on a
        // first lease; renewals keep both.
        server.leasedV4.insert(offered);
        client->address = offered;
        // The sum is above the int32 maximum, so the stored id reads negative; the test compares
        // it against static_cast<int>(0xC0DE0001u).
        client->transactionId = static_cast<std::int32_t>(0xC0DE0000u + server.nextTransaction++);
    }
    Sent(client->statistics, "Request", now);
    Received(client->statistics, "Ack", now);
    // Request/Ack run for first leases and renewals alike, so the lease time and server address
    // are refreshed on each Perform.
    client->leaseTime = kDhcpLeaseSeconds * kNanosecondsPerSecond;
    client->serverAddress = kDhcpServerAddress;
    if (auto stack = V4StackOf(request.state, *client)) {
        stack->address = client->address;
        stack->netmask = kDhcpNetmask;
        stack->gateway = kDhcpServerAddress;
    }
    return wire::List();
}

// Gives the lease back; without one there is nothing to do.
RecursiveAttribute V4Release(Request& request) {
    auto client = Target<DHCPv4Client>(request, 1);
    // Without a lease nothing is sent, so Tx does not move.
    if (client->address == 0) return wire::List();
    Sent(client->statistics, "Release", ServerState::Now());
    // Once erased, this address can go to the next first lease.
    request.state.areas.get<DHCPServerState>().leasedV4.erase(client->address);
    if (auto stack = V4StackOf(request.state, *client)) {
        // Clears the port address only while it still equals the lease, so a different address on
        // the stack is kept. Netmask and gateway are left unchanged.
        if (stack->address == client->address) stack->address = 0;
    }
    client->address = 0;
    // serverAddress and transactionId keep their values, but the queries that test address == 0
    // report no lease.
    client->leaseTime = 0;
    return wire::List();
}

// Setters take the client at argument 2 and the value at argument 1. The value is checked before
// it is assigned, so a refused one changes nothing.
template <class Client, bool Client::*field>
RecursiveAttribute SetFlag(Request& request) {
    auto client = Target<Client>(request, 2);
    (*client).*field = ReadFlag(request, 1);
    return wire::List();
}

template <class Client, bool Client::*field>
RecursiveAttribute GetFlag(Request& request) {
    // Getters take the client at argument 1 and return the flag as 0 or 1.
    return wire::Int32(((*Target<Client>(request, 1)).*field) ? 1 : 0);
}

template <class Client>
RecursiveAttribute SetPolicy(Request& request) {
    auto client = Target<Client>(request, 2);
    // The policy is stored as its int code.
    client->policy = ReadPolicy(request, 1);
    return wire::List();
}

template <class Client>
RecursiveAttribute GetPolicy(Request& request) {
    return wire::Int32(Target<Client>(request, 1)->policy);
}

// Each time-out field gets its own instantiation, chosen by the pointer-to-member in the command
// table.
template <long long DHCPv4Client::*field>
RecursiveAttribute V4SetTimeout(Request& request) {
    auto client = Target<DHCPv4Client>(request, 2);
    (*client).*field = ReadTimeout(request, 1);
    return wire::List();
}

template <long long DHCPv4Client::*field>
RecursiveAttribute V4GetTimeout(Request& request) {
    return wire::Int64((*Target<DHCPv4Client>(request, 1)).*field);
}

// Same pattern for the retry counts, which accept 0.
template <int DHCPv4Client::*field>
RecursiveAttribute V4SetRetries(Request& request) {
    auto client = Target<DHCPv4Client>(request, 2);
    (*client).*field = ReadRetries(request, 1);
    return wire::List();
}

template <int DHCPv4Client::*field>
RecursiveAttribute V4GetRetries(Request& request) {
    return wire::Int32((*Target<DHCPv4Client>(request, 1)).*field);
}

// [session information id] -> its client.
template <class Record, class Client>
std::shared_ptr<Client> ClientOfRecord(Request& request) {
    // The session information record is resolved first, then its client is looked up under the
    // record's owner id.
    auto record = Target<Record>(request, 1);
    return request.state.objects.get<Client>(record->owner());
}

template <class Record, class Client>
RecursiveAttribute CurrentStats(Request& request) {
    return StatisticsReply(ClientOfRecord<Record, Client>(request)->statistics);
}

RecursiveAttribute V4TransactionID(Request& request) {
    return wire::Int32(ClientOfRecord<DHCPv4SessionRecord, DHCPv4Client>(request)->transactionId);
}

RecursiveAttribute V4LeaseTime(Request& request) {
    return wire::Int64(ClientOfRecord<DHCPv4SessionRecord, DHCPv4Client>(request)->leaseTime);
}

RecursiveAttribute V4ServerAddr(Request& request) {
    auto client = ClientOfRecord<DHCPv4SessionRecord, DHCPv4Client>(request);
    return wire::Text(client->address == 0 ? std::string() : DhcpIPv4Text(client->serverAddress));
}

// No relay agent and no boot server on the simulated link.
RecursiveAttribute V4UnsetAddr(Request& request) {
    // Called only so that an unknown record fails the same way as in the other queries; the client
    // itself is not used.
    ClientOfRecord<DHCPv4SessionRecord, DHCPv4Client>(request);
    return wire::Text("0.0.0.0");
}

// Subnet mask (1), router (3), lease time in seconds (51) and server
// identifier (54) of the lease; none without one.
RecursiveAttribute V4Options(Request& request) {
    auto client = ClientOfRecord<DHCPv4SessionRecord, DHCPv4Client>(request);
    std::vector<long long> numbers;
    std::vector<std::string> values;
    // Without a lease both lists stay empty and the reply is [[], []].
    if (client->address != 0) {
        numbers = {1, 3, 51, 54};
        // The lease time goes back to seconds, 3600000000000 / 1000000000 = "3600". Router and
        // server identifier are both the server address.
        values = {DhcpIPv4Text(kDhcpNetmask), DhcpIPv4Text(client->serverAddress),
                  std::to_string(client->leaseTime / kNanosecondsPerSecond), DhcpIPv4Text(client->serverAddress)};
    }
    return wire::List({RecursiveAttribute(std::move(numbers)), wire::Texts(std::move(values))});
}

// ---- DHCPv6 --------------------------------------------------------------------

// RFC 3315 section 5.5 defaults, nanoseconds.
DHCPv6Client::Timing DefaultTiming(const std::string& exchange) {
    // Fields are initial time-out, maximum time-out, maximum retries and maximum duration, all in
    // nanoseconds except the retry count.
    const long long s = kNanosecondsPerSecond;
    if (exchange == "Solicit") return {1 * s, 120 * s, 0, 0};
    if (exchange == "Request") return {1 * s, 30 * s, 10, 0};
    if (exchange == "Confirm") return {1 * s, 4 * s, 0, 10 * s};
    if (exchange == "Renew") return {10 * s, 600 * s, 0, 0};
    // Any exchange name not matched above gets these values.
    return {1 * s, 120 * s, 0, 0};  // Inform
}

DHCPv6Client::Timing& TimingOf(DHCPv6Client& client, const std::string& exchange) {
    auto it = client.timing.find(exchange);
    // Defaults are inserted on first access, so even a getter creates the entry. Later setters
    // change this stored copy, not the defaults.
    if (it == client.timing.end()) it = client.timing.emplace(exchange, DefaultTiming(exchange)).first;
    return it->second;
}

RecursiveAttribute V6Perform(Request& request) {
    auto client = Target<DHCPv6Client>(request, 1);
    DHCPServerState& server = request.state.areas.get<DHCPServerState>();
    const long long now = ServerState::Now();
    // Silence is checked before the lease, so even a client that already holds an address fails
    // while the server is silent.
    if (request.state.dhcpSilent) {
        // Solicit's default of 0 retries gives 1 Solicit; setting 2 gives 3, which the message
        // reports.
        const int solicits = TimingOf(*client, "Solicit").MaxRetries + 1;
        for (int i = 0; i < solicits; ++i) Sent(client->statistics, "Solicit", now);
        Raise<Errors::DHCPFailed>("no advertise after " + std::to_string(solicits) + " solicit messages");
    }
    if (client->address.empty()) {
        Sent(client->statistics, "Solicit", now);
        Received(client->statistics, "Advertise", now);
        char text[32];
        // The offset is printed in hex: offsets 0, 1 and 2 give ::100, ::101 and ::102.
        std::snprintf(text, sizeof text, "2001:db8:20::%x", 0x100 + server.nextV6++);
        client->address = text;
    }
    // A held address skips Solicit/Advertise, so a repeat Perform adds only one Tx and one Rx.
    Sent(client->statistics, "Request", now);
    Received(client->statistics, "Reply", now);
    return wire::List();
}

RecursiveAttribute V6Release(Request& request) {
    auto client = Target<DHCPv6Client>(request, 1);
    // Without an address nothing is sent.
    if (client->address.empty()) return wire::List();
    Sent(client->statistics, "Release", ServerState::Now());
    // Only the client's address is cleared; nextV6 is not rolled back.
    client->address.clear();
    return wire::List();
}

// Expands to a Set/Get pair for each exchange and parameter. #Exchange is the key into
// client.timing, and Read##Parameter and Wire##Parameter pick the check and the reply type, which
// is why the helpers below carry exactly those names. Type is not used here.
#define KESTRIX_DHCPV6_TIMING_HANDLERS(Exchange, Parameter, Type)                       \
    RecursiveAttribute V6Set##Exchange##Parameter(Request& request) {                   \
        auto client = Target<DHCPv6Client>(request, 2);                                 \
        TimingOf(*client, #Exchange).Parameter = Read##Parameter(request, 1);           \
        return wire::List();                                                            \
    }                                                                                   \
    RecursiveAttribute V6Get##Exchange##Parameter(Request& request) {                   \
        return Wire##Parameter(TimingOf(*Target<DHCPv6Client>(request, 1), #Exchange).Parameter); \
    }

// Both time-outs must be positive; retries and maximum duration may be 0.
long long ReadInitialTimeout(Request& request, std::size_t i) { return ReadTimeout(request, i); }
long long ReadMaxTimeout(Request& request, std::size_t i) { return ReadTimeout(request, i); }
int ReadMaxRetries(Request& request, std::size_t i) { return ReadRetries(request, i); }
long long ReadMaxDuration(Request& request, std::size_t i) { return ReadDuration(request, i); }
RecursiveAttribute WireInitialTimeout(long long value) { return wire::Int64(value); }
RecursiveAttribute WireMaxTimeout(long long value) { return wire::Int64(value); }
// Retries travel as int32, the other three parameters as int64.
RecursiveAttribute WireMaxRetries(int value) { return wire::Int32(value); }
RecursiveAttribute WireMaxDuration(long long value) { return wire::Int64(value); }

// Defines the handlers for every exchange and parameter in the list. The command table below and
// the test expand the same list.
KESTRIX_DHCPV6_TIMINGS(KESTRIX_DHCPV6_TIMING_HANDLERS)
#undef KESTRIX_DHCPV6_TIMING_HANDLERS

#define KESTRIX_DHCPV6_TIMING_ENTRIES(Exchange, Parameter, Type)       \
    {"DHCPv6.Set" #Exchange #Parameter, V6Set##Exchange##Parameter}, \
        {"DHCPv6.Get" #Exchange #Parameter, V6Get##Exchange##Parameter},

const CommandEntry kDhcpCommands[] = {
    {"DHCPv4.Perform", V4Perform},
    {"DHCPv4.Release", V4Release},
    {"DHCPv4.SetBroadcastFlag", SetFlag<DHCPv4Client, &DHCPv4Client::broadcastFlag>},
    {"DHCPv4.GetBroadcastFlag", GetFlag<DHCPv4Client, &DHCPv4Client::broadcastFlag>},
    {"DHCPv4.SetReleaseEnabled", SetFlag<DHCPv4Client, &DHCPv4Client::releaseEnabled>},
    {"DHCPv4.GetReleaseEnabled", GetFlag<DHCPv4Client, &DHCPv4Client::releaseEnabled>},
    {"DHCPv4.SetRetransmissionPolicy", SetPolicy<DHCPv4Client>},
    {"DHCPv4.GetRetransmissionPolicy", GetPolicy<DHCPv4Client>},
    {"DHCPv4.SetInitialDiscoverTimeout", V4SetTimeout<&DHCPv4Client::discoverInitialTimeout>},
    {"DHCPv4.GetInitialDiscoverTimeout", V4GetTimeout<&DHCPv4Client::discoverInitialTimeout>},
    {"DHCPv4.SetMaximumDiscoverRetries", V4SetRetries<&DHCPv4Client::discoverMaxRetries>},
    {"DHCPv4.GetMaximumDiscoverRetries", V4GetRetries<&DHCPv4Client::discoverMaxRetries>},
    {"DHCPv4.SetInitialRequestTimeout", V4SetTimeout<&DHCPv4Client::requestInitialTimeout>},
    {"DHCPv4.GetInitialRequestTimeout", V4GetTimeout<&DHCPv4Client::requestInitialTimeout>},
    {"DHCPv4.SetMaximumRequestRetries", V4SetRetries<&DHCPv4Client::requestMaxRetries>},
    {"DHCPv4.GetMaximumRequestRetries", V4GetRetries<&DHCPv4Client::requestMaxRetries>},
    {"DHCPv4.SessionInfo.CreateSessionInfo", CreateOn<DHCPv4SessionRecord, DHCPv4Client>},
    {"DHCPv4.SessionInfo.GetCurrentStats", CurrentStats<DHCPv4SessionRecord, DHCPv4Client>},
    {"DHCPv4.SessionInfo.GetTransactionID", V4TransactionID},
    {"DHCPv4.SessionInfo.GetLeaseTime", V4LeaseTime},
    {"DHCPv4.SessionInfo.GetSiAddr", V4UnsetAddr},
    {"DHCPv4.SessionInfo.GetGiAddr", V4UnsetAddr},
    {"DHCPv4.SessionInfo.GetDHCPServerAddr", V4ServerAddr},
    {"DHCPv4.SessionInfo.GetDHCPOptions", V4Options},
    {"DHCPv6.Perform", V6Perform},
    {"DHCPv6.Release", V6Release},
    {"DHCPv6.SetReleaseEnabled", SetFlag<DHCPv6Client, &DHCPv6Client::releaseEnabled>},
    {"DHCPv6.GetReleaseEnabled", GetFlag<DHCPv6Client, &DHCPv6Client::releaseEnabled>},
    {"DHCPv6.SetRetransmissionPolicy", SetPolicy<DHCPv6Client>},
    {"DHCPv6.GetRetransmissionPolicy", GetPolicy<DHCPv6Client>},
    KESTRIX_DHCPV6_TIMINGS(KESTRIX_DHCPV6_TIMING_ENTRIES)
    {"DHCPv6.SessionInfo.CreateSessionInfo", CreateOn<DHCPv6SessionRecord, DHCPv6Client>},
    {"DHCPv6.SessionInfo.GetCurrentStats", CurrentStats<DHCPv6SessionRecord, DHCPv6Client>},
};
#undef KESTRIX_DHCPV6_TIMING_ENTRIES

}  // namespace

// Registers every entry of kDhcpCommands with the server under its command name.
KESTRIX_TESTSERVER_AREA(dhcp) { server.registerCommands(kDhcpCommands); }

}  // namespace testserver
}  // namespace kestrix
