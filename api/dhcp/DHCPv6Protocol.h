// The client of the DHCPv6 client that the server runs on a port's IPv6
// stack.
//
// Made by IPv6Configuration::ProtocolDhcpGet with the id "DHCPv6.Create"
// answered, owned by the configuration; built and finalised without a
// command. The settings live on the server only: every getter, and every
// description attribute, asks again; every setter waits for the server's
// acknowledgement and sends its value unchanged.
//
// Each PerformAsync sends a new start and drops the one still pending; the
// next Perform reports the last start's outcome alone. A dropped start's
// failure is logged as a WARNING line when its reply is in by the next
// PerformAsync or Perform. The object keeps its session information once
// asked for.
//
// Every call except the constructor waits on the network (PerformAsync
// only hands the request over). One thread at a time; no locks.
#pragma once

#include "api/core/RemoteObject.h"
#include "api/dhcp/RetransmissionPolicy.h"
#include "communication/DHCPCommands.h"

namespace API {

class DHCPv6ProtocolImpl;
class DHCPv6SessionInfo;
class IPv6Configuration;

class DHCPv6Protocol : public RemoteObject<DHCPv6Protocol, IPv6Configuration, AbstractObject, DHCPv6ProtocolImpl> {
public:
    DHCPv6Protocol(IPv6Configuration& configuration, const Orvanta::RPC::RemoteId& id);
    ~DHCPv6Protocol() override;

    // Registers "RetransmissionPolicy" and, per exchange and parameter,
    // "<Exchange><Parameter>" (times as durations, retries in decimal).
    bool Initialize() override;
    // Releases the session information, then drops pending starts unread.
    bool Finalize() override;

    // Collects the last start PerformAsync made, or sends "DHCPv6.Perform"
    // and waits; DHCPFailed when that exchange failed. Afterwards nothing is
    // pending, whatever the outcome.
    void Perform();
    // Sends "DHCPv6.Perform" without waiting; a start still pending is
    // dropped (a failure it reports is logged, not raised). A failed send
    // (among them a connection that is gone) fails at once and leaves the
    // pending start as it was.
    void PerformAsync();
    // Releases the address now.
    void Release();

    void ReleaseEnable(bool enable);
    bool ReleaseIsEnabled() const;

    // Sends nothing for a value other than RfcSuggested and FixedTiming.
    void RetransmissionPolicySet(RetransmissionPolicy policy);
    // Unknown for a code the server answers that means neither policy.
    RetransmissionPolicy RetransmissionPolicyGet() const;

    // <Exchange><Parameter>Set and Get for Solicit, Request, Confirm, Renew
    // and Inform: InitialTimeout, MaxTimeout and MaxDuration in
    // nanoseconds, MaxRetries a count.
#define KESTRIX_DHCPV6_TIMING_METHODS(Exchange, Parameter, Type) \
    void Exchange##Parameter##Set(Type value);                   \
    Type Exchange##Parameter##Get() const;
    KESTRIX_DHCPV6_TIMINGS(KESTRIX_DHCPV6_TIMING_METHODS)
#undef KESTRIX_DHCPV6_TIMING_METHODS

    // Made on the first call and kept, owned by this object; a failed
    // creation keeps nothing, so the next call tries again.
    DHCPv6SessionInfo* DHCPv6SessionInfoGet();

    using Impl = DHCPv6ProtocolImpl;
};

}  // namespace API
