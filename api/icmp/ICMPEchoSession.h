// One ICMP echo (ping) session that the server runs on a port's layer 3:
// ICMPEchoSession on IPv4, ICMPv6EchoSession on IPv6.
//
// Made and owned by the port's protocol object (ICMPProtocol.h). Each
// setter sends one command, waits, and caches the value only once the
// server accepted it; the getters and the description answer from that
// cache and never ask the server. Initialize pushes the data size, the loop
// count, the loop interval and the TTL (IPv6: the hop limit); the remote
// address and the type of service (traffic class) go out only through
// their setters. Address texts are checked before anything is sent
// (BadIPAddress). The statistics object is made on the first
// SessionInfoGet and owned by the session.
//
// Destroying: the IPv4 session sends "ICMPv4.DestroySession" without
// waiting; the IPv6 session sends "ICMPv6.DestroySession", waits, and a
// failure leaves Finalize (its owner's handle logs it). One thread at a
// time; every setter and action waits on the network.
#pragma once

#include <cstdint>
#include <string>

#include "api/core/RemoteObject.h"

namespace API {

class ICMPEchoSessionImpl;
class ICMPEchoSessionInfo;
class ICMPProtocol;
class ICMPv6EchoSessionImpl;
class ICMPv6EchoSessionInfo;
class ICMPv6Protocol;

class ICMPEchoSession : public RemoteObject<ICMPEchoSession, ICMPProtocol, AbstractObject, ICMPEchoSessionImpl> {
public:
    static constexpr int kDefaultDataSize = 56;
    static constexpr std::int64_t kDefaultLoopInterval = 1000000000;  // ns
    static constexpr std::int64_t kDefaultLoopCount = INT64_MAX;      // endless
    static constexpr int kDefaultTtl = 255;

    // For the session the server made under `id` ("ICMPv4.CreateSession");
    // sends nothing.
    ICMPEchoSession(ICMPProtocol& protocol, const Orvanta::RPC::RemoteId& id, int identifier);
    ~ICMPEchoSession() override;

    // Pushes the cached data size, loop count, loop interval and TTL, in
    // that order, then registers "PacketSize" and "DestinationIP". The first
    // refusal ends it.
    bool Initialize() override;
    // Releases the statistics object, then sends "ICMPv4.DestroySession"
    // without waiting.
    bool Finalize() override;

    // A dotted IPv4 address, else BadIPAddress before sending.
    void RemoteAddressSet(const std::string& address);
    // The text last accepted; "" before.
    std::string RemoteAddressGet() const;
    void TtlSet(int ttl);
    int TtlGet() const;
    // Const, as its Python row declares it; the cache still follows.
    void TypeOfServiceSet(int typeOfService) const;
    int TypeOfServiceGet() const;
    void DataSizeSet(int dataSize);
    int DataSizeGet() const;
    void EchoLoopIntervalSet(std::int64_t intervalNs);
    std::int64_t EchoLoopIntervalGet() const;
    void EchoLoopCountSet(std::int64_t count);
    std::int64_t EchoLoopCountGet() const;
    int IdentifierGet() const;

    // Returns once the server has taken the command, not when a reply
    // arrives.
    void EchoRequestSend();
    void EchoLoopStart();
    void EchoLoopStop();
    // The server resets the session's counters.
    void EchoStatsClear();

    // Made (and read once) on the first call; owned by the session.
    ICMPEchoSessionInfo* SessionInfoGet();
    ICMPProtocol* GetICMPProtocol() const;

    using Impl = ICMPEchoSessionImpl;
};

class ICMPv6EchoSession
    : public RemoteObject<ICMPv6EchoSession, ICMPv6Protocol, AbstractObject, ICMPv6EchoSessionImpl> {
public:
    static constexpr int kDefaultDataSize = 56;
    static constexpr std::int64_t kDefaultLoopInterval = 1000000000;  // ns
    static constexpr std::int64_t kDefaultLoopCount = INT64_MAX;      // endless
    static constexpr int kDefaultHopLimit = 128;

    // Sends "ICMPv6.CreateSession" with the port's id and the identifier
    // and waits; a refusal leaves the constructor.
    ICMPv6EchoSession(ICMPv6Protocol& protocol, int identifier);
    ~ICMPv6EchoSession() override;

    // Pushes data size, loop count, loop interval and hop limit, then
    // registers "PacketSize" and "Remote Address".
    bool Initialize() override;
    // Releases the statistics object, then sends "ICMPv6.DestroySession"
    // and waits; a failure propagates.
    bool Finalize() override;

    // An IPv6 address, else BadIPAddress before sending.
    void RemoteAddressSet(const std::string& address);
    std::string RemoteAddressGet() const;
    void DataSizeSet(int dataSize);
    int DataSizeGet() const;
    void HopLimitSet(int hopLimit);
    int HopLimitGet() const;
    void TrafficClassSet(int trafficClass);
    int TrafficClassGet() const;
    void EchoLoopIntervalSet(std::int64_t intervalNs);
    std::int64_t EchoLoopIntervalGet() const;
    void EchoLoopCountSet(std::int64_t count);
    std::int64_t EchoLoopCountGet() const;
    int IdentifierGet() const;

    void EchoRequestSend();
    void EchoLoopStart();
    void EchoLoopStop();
    void EchoStatisticsClear();

    ICMPv6EchoSessionInfo* SessionInfoGet();
    const ICMPv6Protocol* GetICMPv6Protocol() const;
    ICMPv6Protocol* GetICMPv6Protocol();

    void RefreshImpl() override;

    using Impl = ICMPv6EchoSessionImpl;
};

}  // namespace API
