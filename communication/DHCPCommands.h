// Commands of a port's DHCP clients and their session information. The
// client's remote id is the first argument of each; the session
// information's own id that of its statistics and lease commands.
//
// Times are nanoseconds (INT64), retry counts INT32, flags INT32 0 or 1.
// The policy travels as its wire code (RetransmissionPolicy below).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "rpc/Command.h"
#include "rpc/RemoteId.h"

// The DHCPv6 retransmission settings, one line per exchange and parameter:
// X(exchange, parameter, value type). Commands, client methods, description
// attributes, the simulated server's handlers and the script rows are all
// generated from it.
#define KESTRIX_DHCPV6_TIMING_PARAMETERS(X, Exchange) \
    X(Exchange, InitialTimeout, long long)            \
    X(Exchange, MaxTimeout, long long)                \
    X(Exchange, MaxRetries, int)                      \
    X(Exchange, MaxDuration, long long)
#define KESTRIX_DHCPV6_TIMINGS(X)                  \
    KESTRIX_DHCPV6_TIMING_PARAMETERS(X, Solicit)   \
    KESTRIX_DHCPV6_TIMING_PARAMETERS(X, Request)   \
    KESTRIX_DHCPV6_TIMING_PARAMETERS(X, Confirm)   \
    KESTRIX_DHCPV6_TIMING_PARAMETERS(X, Renew)     \
    KESTRIX_DHCPV6_TIMING_PARAMETERS(X, Inform)

namespace Orvanta {
namespace Communication {

namespace DHCPv4 {

// Codes of the retransmission policy on the wire.
enum RetransmissionPolicy : std::int32_t { RfcSuggested = 110, FixedTiming = 120 };

// Both answer when the exchange has ended; a failed one is DHCPFailed.
ORVANTA_COMMAND(Perform, void(RPC::RemoteId));
ORVANTA_COMMAND(Release, void(RPC::RemoteId));
ORVANTA_COMMAND(SetBroadcastFlag, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(GetBroadcastFlag, bool(RPC::RemoteId));
ORVANTA_COMMAND(SetReleaseEnabled, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(GetReleaseEnabled, bool(RPC::RemoteId));
ORVANTA_COMMAND(SetRetransmissionPolicy, void(RPC::RemoteId, RetransmissionPolicy));
// Any code may come back; only the two above have a meaning.
ORVANTA_COMMAND(GetRetransmissionPolicy, int(RPC::RemoteId));
ORVANTA_COMMAND(SetInitialDiscoverTimeout, void(RPC::RemoteId, long long));
ORVANTA_COMMAND(GetInitialDiscoverTimeout, long long(RPC::RemoteId));
ORVANTA_COMMAND(SetMaximumDiscoverRetries, void(RPC::RemoteId, int));
ORVANTA_COMMAND(GetMaximumDiscoverRetries, int(RPC::RemoteId));
ORVANTA_COMMAND(SetInitialRequestTimeout, void(RPC::RemoteId, long long));
ORVANTA_COMMAND(GetInitialRequestTimeout, long long(RPC::RemoteId));
ORVANTA_COMMAND(SetMaximumRequestRetries, void(RPC::RemoteId, int));
ORVANTA_COMMAND(GetMaximumRequestRetries, int(RPC::RemoteId));

namespace SessionInfo {
// Argument: the DHCPv4 client's id; answers the session information's id.
ORVANTA_COMMAND(CreateSessionInfo, RPC::RemoteId(RPC::RemoteId));
// [time stamp, statistics by name]
ORVANTA_COMMAND(GetCurrentStats, std::tuple<long long, std::map<std::string, long long>>(RPC::RemoteId));
ORVANTA_COMMAND(GetTransactionID, int(RPC::RemoteId));
ORVANTA_COMMAND(GetLeaseTime, long long(RPC::RemoteId));
ORVANTA_COMMAND(GetSiAddr, std::string(RPC::RemoteId));
ORVANTA_COMMAND(GetGiAddr, std::string(RPC::RemoteId));
ORVANTA_COMMAND(GetDHCPServerAddr, std::string(RPC::RemoteId));
// Option number to value text.
ORVANTA_COMMAND(GetDHCPOptions, std::map<std::int64_t, std::string>(RPC::RemoteId));
}  // namespace SessionInfo

}  // namespace DHCPv4

namespace DHCPv6 {

enum RetransmissionPolicy : std::int32_t { RfcSuggested = 110, FixedTiming = 120 };

ORVANTA_COMMAND(Perform, void(RPC::RemoteId));
ORVANTA_COMMAND(Release, void(RPC::RemoteId));
ORVANTA_COMMAND(SetReleaseEnabled, void(RPC::RemoteId, bool));
ORVANTA_COMMAND(GetReleaseEnabled, bool(RPC::RemoteId));
ORVANTA_COMMAND(SetRetransmissionPolicy, void(RPC::RemoteId, RetransmissionPolicy));
ORVANTA_COMMAND(GetRetransmissionPolicy, int(RPC::RemoteId));

// Set<Exchange><Parameter> [id, value] and Get<Exchange><Parameter> [id].
#define KESTRIX_DHCPV6_TIMING_COMMANDS(Exchange, Parameter, Type)                 \
    ORVANTA_COMMAND(Set##Exchange##Parameter, void(RPC::RemoteId, Type)); \
    ORVANTA_COMMAND(Get##Exchange##Parameter, Type(RPC::RemoteId));
KESTRIX_DHCPV6_TIMINGS(KESTRIX_DHCPV6_TIMING_COMMANDS)
#undef KESTRIX_DHCPV6_TIMING_COMMANDS

namespace SessionInfo {
ORVANTA_COMMAND(CreateSessionInfo, RPC::RemoteId(RPC::RemoteId));
ORVANTA_COMMAND(GetCurrentStats, std::tuple<long long, std::map<std::string, long long>>(RPC::RemoteId));
}  // namespace SessionInfo

}  // namespace DHCPv6

}  // namespace Communication
}  // namespace Orvanta
