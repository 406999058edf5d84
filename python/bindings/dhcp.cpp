// api/dhcp: the DHCP clients of a port's layer 3 and their session
// informations. Every object is borrowed: the layer-3 configuration owns
// its client, the client its session information.
#include "api/dhcp/DHCPv4Protocol.h"
#include "api/dhcp/DHCPv4SessionInfo.h"
#include "api/dhcp/DHCPv6Protocol.h"
#include "api/dhcp/DHCPv6SessionInfo.h"
#include "api/l3/IPv4Configuration.h"
#include "api/l3/IPv6Configuration.h"
#include "python/runtime/ResultRows.h"

using namespace kestrix::py;

namespace {
// The clients declare their times as long long, named 'int64_t' to scripts.
using DHCPTime = Declared<long long, names::kInt64>;
}  // namespace

// Each class is registered under its script name with API::AbstractObject as its base, the same
// way core.cpp lists a base for its exception classes. This links the clients and session
// informations to the object base's Refresh and DescriptionGet rows. The KX_RESULT_REFRESHED_ROWS
// below and the "from the last refresh" getters depend on that Refresh having been called. Without
// one, those kLocal getters answer from whatever the object last held.
KX_CLASS(DHCPv4Protocol, API::DHCPv4Protocol, API::AbstractObject)
KX_CLASS(DHCPv6Protocol, API::DHCPv6Protocol, API::AbstractObject)
KX_CLASS(DHCPv4SessionInfo, API::DHCPv4SessionInfo, API::AbstractObject)
KX_CLASS(DHCPv6SessionInfo, API::DHCPv6SessionInfo, API::AbstractObject)

// DHCPv4 client
KX_METHOD(DHCPv4Protocol, DHCPv4SessionInfoGet, kWait,
          KX_DOC("The statistics and lease of this client; the same object on every call.", "DHCPv4SessionInfo"))
KX_TYPED(DHCPv4Protocol, RequestMaxRetriesSet, kWait,
         "\n\nSets how many times a request is resent (default 5).\n\n:param retries: the count\n:type retries: int\n",
         void(Int))
KX_METHOD(DHCPv4Protocol, RequestMaxRetriesGet, kWait, KX_DOC("How many times a request is resent.", "int"))
KX_TYPED(DHCPv4Protocol, RequestInitialTimeoutSet, kWait,
         "\n\nSets the first time-out of a request.\n\n:param timeout: nanoseconds\n:type timeout: int\n",
         void(DHCPTime))
KX_METHOD(DHCPv4Protocol, RequestInitialTimeoutGet, kWait,
          KX_DOC("The first time-out of a request, in nanoseconds.", "int"))
KX_TYPED(DHCPv4Protocol, DiscoverMaxRetriesSet, kWait,
         "\n\nSets how many times a discover is resent.\n\n:param retries: the count\n:type retries: int\n",
         void(Int32))
KX_METHOD(DHCPv4Protocol, DiscoverMaxRetriesGet, kWait, KX_DOC("How many times a discover is resent.", "int"))
KX_TYPED(DHCPv4Protocol, DiscoverInitialTimeoutSet, kWait,
         "\n\nSets the first time-out of a discover.\n\n:param timeout: nanoseconds\n:type timeout: int\n",
         void(DHCPTime))
KX_METHOD(DHCPv4Protocol, DiscoverInitialTimeoutGet, kWait,
          KX_DOC("The first time-out of a discover, in nanoseconds.", "int"))
KX_METHOD(DHCPv4Protocol, RetransmissionPolicySet, kWait,
          "\n\nSets how the server times retransmissions (default FixedTiming).\n\n"
          ":param policy: RetransmissionPolicy_RfcSuggested or RetransmissionPolicy_FixedTiming\n:type policy: int\n"
          ":raises ConfigError: for any other value\n")
KX_METHOD(DHCPv4Protocol, RetransmissionPolicyGet, kWait,
          KX_DOC("How the server times retransmissions: a RetransmissionPolicy_ constant.", "int"))
KX_METHOD(DHCPv4Protocol, ReleaseIsEnabled, kWait,
          KX_DOC("Whether the address is released when the port is destroyed.", "bool"))
KX_METHOD(DHCPv4Protocol, ReleaseEnable, kWait,
          "\n\nWhether to release the address when the port is destroyed (default True).\n\n"
          ":param enable: True to release\n:type enable: bool\n")
KX_METHOD(DHCPv4Protocol, BroadcastFlagIsEnabled, kWait,
          KX_DOC("Whether the client's messages ask for broadcast replies; True on servers that always did.",
                 "bool"))
KX_METHOD(DHCPv4Protocol, BroadcastFlagEnable, kWait,
          "\n\nWhether the client's messages ask for broadcast replies.\n\n:param enable: True to ask\n"
          ":type enable: bool\n:raises UnsupportedFeature: on a server without the setting\n")
KX_METHOD(DHCPv4Protocol, Release, kWait, "\n\nReleases the address now.\n")
KX_METHOD(DHCPv4Protocol, PerformAsync, kWait,
          "\n\nStarts DHCP and returns at once; does nothing while an earlier start is uncollected.\n")
KX_METHOD(DHCPv4Protocol, Perform, kWait,
          "\n\nRuns DHCP and waits for the outcome; after PerformAsync it waits for that start instead.\n\n"
          ":raises DHCPFailed: when the exchange fails\n")

// DHCPv6 client
KX_METHOD(DHCPv6Protocol, DHCPv6SessionInfoGet, kWait,
          KX_DOC("The statistics of this client; the same object on every call.", "DHCPv6SessionInfo"))
KX_METHOD(DHCPv6Protocol, RetransmissionPolicySet, kWait,
          "\n\nSets how the server times retransmissions (default RfcSuggested); other values are ignored.\n\n"
          ":param policy: RetransmissionPolicy_RfcSuggested or RetransmissionPolicy_FixedTiming\n:type policy: int\n")
KX_METHOD(DHCPv6Protocol, RetransmissionPolicyGet, kWait,
          KX_DOC("How the server times retransmissions: a RetransmissionPolicy_ constant.", "int"))
KX_METHOD(DHCPv6Protocol, ReleaseIsEnabled, kWait,
          KX_DOC("Whether the address is released when the port is destroyed.", "bool"))
KX_METHOD(DHCPv6Protocol, ReleaseEnable, kWait,
          "\n\nWhether to release the address when the port is destroyed (default True).\n\n"
          ":param enable: True to release\n:type enable: bool\n")
KX_METHOD(DHCPv6Protocol, Release, kWait, "\n\nReleases the address now.\n")
KX_METHOD(DHCPv6Protocol, Perform, kWait,
          "\n\nRuns DHCPv6 and waits for the outcome; after PerformAsync it waits for those starts instead and "
          "raises the first failure among them.\n\n:raises DHCPFailed: when an exchange fails\n")
KX_METHOD(DHCPv6Protocol, PerformAsync, kWait,
          "\n\nStarts DHCPv6 and returns at once; every call starts anew, and Perform collects them all.\n")

namespace {
// The declared parameter type of a timing setting.
template <class T>
struct DHCPv6TimingArg;
// Timing settings declared as long long take their argument as DHCPTime, so scripts see int64_t,
// the same as the DHCPv4 timeout setters above. The primary template is declared but never
// defined. A timing whose Type is neither long long nor int therefore names the member type of an
// incomplete class, and its setter row fails to compile rather than picking a default wrapper.
template <>
struct DHCPv6TimingArg<long long> {
    using type = DHCPTime;
};
// Timing settings declared as int take their argument as Int32, the wrapper DHCPv4's
// DiscoverMaxRetriesSet also uses. This keeps a 32-bit setting from being offered the 64-bit
// DHCPTime declaration.
template <>
struct DHCPv6TimingArg<int> {
    using type = Int32;
};
}  // namespace

// What each timing setting holds, in its unit: the parameter of its setter
// and the end of its getter's sentence.
#define KX_DHCPV6_VALUE_InitialTimeout "the first time-out, in nanoseconds"
// Each VALUE phrase is pasted into the setter's KX_PARAM description by token concatenation on the
// parameter's name. A parameter named in KESTRIX_DHCPV6_TIMINGS therefore needs its own VALUE and
// UNIT macro here. Otherwise the pasted name stays an undefined identifier and the row does not
// build.
#define KX_DHCPV6_VALUE_MaxTimeout "the longest time-out, in nanoseconds"
// MaxRetries is the only setting here described as a count and not a duration. This matches its
// UNIT text below, which also drops "in nanoseconds".
#define KX_DHCPV6_VALUE_MaxRetries "the largest count of retransmissions"
// MaxDuration bounds the whole exchange, not a single time-out, which is why its phrase names the
// exchange and not a request.
#define KX_DHCPV6_VALUE_MaxDuration "the longest duration of the exchange, in nanoseconds"
// Each UNIT text starts with its own punctuation because it is spliced between "exchange" and the
// closing "." of the getter's sentence. For a parameter MaxTimeout of an exchange X, the getter
// doc reads "The MaxTimeout retransmission parameter of the X exchange, in nanoseconds."
#define KX_DHCPV6_UNIT_InitialTimeout ", in nanoseconds"
// Same shape as InitialTimeout: a comma and the unit, so the pasted sentence stays grammatical.
#define KX_DHCPV6_UNIT_MaxTimeout ", in nanoseconds"
// MaxRetries uses a colon instead of a comma. For an exchange X this gives "The MaxRetries
// retransmission parameter of the X exchange: a count of retransmissions."
#define KX_DHCPV6_UNIT_MaxRetries ": a count of retransmissions"
// MaxDuration shares the nanosecond unit of the two time-outs.
#define KX_DHCPV6_UNIT_MaxDuration ", in nanoseconds"

// Emits one setter and one getter for an exchange and parameter pair, named
// Exchange##Parameter##Set and Exchange##Parameter##Get on DHCPv6Protocol. The setter's declared
// argument comes from DHCPv6TimingArg<Type>, so the C++ type chooses between DHCPTime and Int32.
// Both doc strings are built at compile time from the stringized Exchange and Parameter names plus
// the VALUE or UNIT phrase above. Only the setter documents ConfigError, raised when the server
// refuses the value.
#define KESTRIX_DHCPV6_TIMING_ROWS(Exchange, Parameter, Type)                                                   \
    KX_TYPED(DHCPv6Protocol, Exchange##Parameter##Set, kWait,                                                  \
             "\n\nSets the " #Parameter " retransmission parameter of the " #Exchange " exchange.\n\n"          \
             KX_PARAM("value", KX_DHCPV6_VALUE_##Parameter, "int")                                              \
             ":raises ConfigError: when the server refuses the value\n",                                        \
             void(DHCPv6TimingArg<Type>::type))                                                                 \
    KX_METHOD(DHCPv6Protocol, Exchange##Parameter##Get, kWait,                                                 \
              KX_DOC("The " #Parameter " retransmission parameter of the " #Exchange " exchange"                \
                     KX_DHCPV6_UNIT_##Parameter ".",                                                            \
                     "int"))
// KESTRIX_DHCPV6_TIMINGS calls the row macro once for each timing it lists. Every timing there
// must have a Type accepted by DHCPv6TimingArg and matching VALUE and UNIT macros. The row macro
// is then undefined so that no later code can expand it by accident.
KESTRIX_DHCPV6_TIMINGS(KESTRIX_DHCPV6_TIMING_ROWS)
#undef KESTRIX_DHCPV6_TIMING_ROWS

// DHCPv4 session information: statistics from the last refresh
// (AbstractObject_Refresh), lease details asked on every call.
KX_RESULT_REFRESHED_ROWS(DHCPv4SessionInfo)
KX_METHOD(DHCPv4SessionInfo, DiscoverTimestampLastGet, kLocal,
          KX_DOC("When the last Discover was sent, nanoseconds since the epoch.", "int"))
KX_METHOD(DHCPv4SessionInfo, OfferTimestampLastGet, kLocal,
          KX_DOC("When the last Offer was received, nanoseconds since the epoch.", "int"))
KX_METHOD(DHCPv4SessionInfo, RequestTimestampLastGet, kLocal,
          KX_DOC("When the last Request was sent, nanoseconds since the epoch.", "int"))
KX_METHOD(DHCPv4SessionInfo, AckTimestampLastGet, kLocal,
          KX_DOC("When the last Ack was received, nanoseconds since the epoch.", "int"))
KX_METHOD(DHCPv4SessionInfo, TxGet, kLocal, KX_DOC("DHCP messages transmitted.", "int"))
KX_METHOD(DHCPv4SessionInfo, RxGet, kLocal, KX_DOC("DHCP messages received.", "int"))
KX_METHOD(DHCPv4SessionInfo, TransactionIDGet, kWait, KX_DOC("The session's transaction id (signed).", "int"))
KX_METHOD(DHCPv4SessionInfo, LeaseTimeGet, kWait, KX_DOC("The lease time, nanoseconds.", "int"))
KX_METHOD(DHCPv4SessionInfo, DHCPServerAddrGet, kWait,
          KX_DOC("The DHCP server's address, from its server identifier option (54).", "str"))
KX_METHOD(DHCPv4SessionInfo, GiAddrGet, kWait, KX_DOC("The relay agent's address.", "str"))
KX_METHOD(DHCPv4SessionInfo, SiAddrGet, kWait, KX_DOC("The address of the next server to use in bootstrap.", "str"))
KX_METHOD(DHCPv4SessionInfo, DHCPOptionGet, kWait,
          KX_DOC("The options received: option number to value.", "Int64StringMap"))

// DHCPv6 session information, all from the last refresh.
KX_METHOD(DHCPv6SessionInfo, ReplyTimestampLastGet, kLocal,
          KX_DOC("When the last Reply was received, nanoseconds since the epoch.", "int"))
KX_METHOD(DHCPv6SessionInfo, RequestTimestampLastGet, kLocal,
          KX_DOC("When the last Request was sent, nanoseconds since the epoch.", "int"))
KX_METHOD(DHCPv6SessionInfo, AdvertiseTimestampLastGet, kLocal,
          KX_DOC("When the last Advertise was received, nanoseconds since the epoch.", "int"))
KX_METHOD(DHCPv6SessionInfo, SolicitTimestampLastGet, kLocal,
          KX_DOC("When the last Solicit was sent, nanoseconds since the epoch.", "int"))
KX_RESULT_REFRESHED_ROWS(DHCPv6SessionInfo)
KX_METHOD(DHCPv6SessionInfo, RxGet, kLocal, KX_DOC("DHCP messages received.", "int"))
KX_METHOD(DHCPv6SessionInfo, TxGet, kLocal, KX_DOC("DHCP messages transmitted.", "int"))

// The layer-3 configurations' getters of this protocol (rows of their
// classes).
KX_METHOD(IPv4Configuration, ProtocolDhcpGet, kWait, KX_DOC("The port's DHCPv4 client.", "DHCPv4Protocol"))
KX_METHOD(IPv6Configuration, ProtocolDhcpGet, kWait,
          KX_DOC("The port's DHCPv6 client; DHCPv6 itself runs when its Perform is called.", "DHCPv6Protocol"))
