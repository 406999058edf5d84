// The client of the DHCPv4 client that the server runs on a port's IPv4
// stack.
//
// Made by IPv4Configuration::ProtocolDhcpGet with the id "DHCPv4.Create"
// answered, owned by the configuration; built and finalised without a
// command. The settings live on the server only: every getter, and every
// description attribute, asks again; every setter waits for the server's
// acknowledgement and sends its value unchanged. The object keeps one
// start made by PerformAsync until Perform collects it, and its session
// information once asked for.
//
// Every call except the constructor waits on the network (PerformAsync
// only hands the request over). One thread at a time; no locks.
#pragma once

#include "api/core/RemoteObject.h"
#include "api/dhcp/RetransmissionPolicy.h"

namespace API {

class DHCPv4ProtocolImpl;
class DHCPv4SessionInfo;
class IPv4Configuration;

class DHCPv4Protocol : public RemoteObject<DHCPv4Protocol, IPv4Configuration, AbstractObject, DHCPv4ProtocolImpl> {
public:
    DHCPv4Protocol(IPv4Configuration& configuration, const Orvanta::RPC::RemoteId& id);
    ~DHCPv4Protocol() override;

    // Registers "RetransmissionPolicy", "InitialDiscoverTimeout",
    // "MaximumDiscoverRetries", "InitialRequestTimeout",
    // "MaximumRequestRetries", "BroadcastFlag.Enabled", "Release.Enabled".
    bool Initialize() override;
    // Releases the session information, then drops a pending start unread.
    bool Finalize() override;

    // Collects the start PerformAsync made, or sends "DHCPv4.Perform" and
    // waits; DHCPFailed when the exchange failed. Afterwards nothing is
    // pending, whatever the outcome.
    void Perform();
    // Sends "DHCPv4.Perform" without waiting, unless a start is pending
    // already (then nothing is sent). Fails at once when the connection is
    // gone, a start pending or not; a failed send leaves nothing pending.
    void PerformAsync();
    // Releases the address now; a pending start stays pending.
    void Release();

    // UnsupportedFeature "Unable to configure the Broadcast flag in DHCP.
    // Please update your server." when the server lacks the command.
    void BroadcastFlagEnable(bool enable);
    // True, without asking, when the server lacks the command.
    bool BroadcastFlagIsEnabled() const;
    void ReleaseEnable(bool enable);
    bool ReleaseIsEnabled() const;

    // InvalidArgumentException "Unknown policy cannot be set" for Unknown,
    // "Unknown policy!" for a value outside the enumeration; nothing sent.
    void RetransmissionPolicySet(RetransmissionPolicy policy);
    // Unknown for a code the server answers that means neither policy.
    RetransmissionPolicy RetransmissionPolicyGet() const;

    // Times in nanoseconds.
    void DiscoverInitialTimeoutSet(long long timeout);
    long long DiscoverInitialTimeoutGet() const;
    void DiscoverMaxRetriesSet(int retries);
    int DiscoverMaxRetriesGet() const;
    void RequestInitialTimeoutSet(long long timeout);
    long long RequestInitialTimeoutGet() const;
    void RequestMaxRetriesSet(int retries);
    int RequestMaxRetriesGet() const;

    // Made on the first call and kept, owned by this object; a failed
    // creation keeps nothing, so the next call tries again.
    DHCPv4SessionInfo* DHCPv4SessionInfoGet();

    using Impl = DHCPv4ProtocolImpl;
};

}  // namespace API
