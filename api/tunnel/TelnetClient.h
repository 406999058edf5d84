// A telnet client that the traffic server runs on a port: the server holds
// the session and its TCP connection; this proxy sends one command per
// operation, checks a remote address against the port's IP version first,
// caches the configured address and ports, and keeps the byte counters as
// last refreshed.
//
// Made by KestrixPort::ProtocolTelnetClientAdd, which owns it; the
// constructor waits until the server has created the client and needs a
// layer 3 on the port (Layer3NotSet otherwise, after which the server-side
// client is destroyed again). Finalize sends "Telnet.Client.Destroy"
// without waiting. Operations that talk to the server wait for it,
// except Close. One thread at a time.
#pragma once

#include <string>

#include "api/core/RemoteObject.h"
#include "api/tcp/TCPConnectionState.h"

namespace API {

class KestrixPort;
class TelnetClientImpl;

class TelnetClient : public RemoteObject<TelnetClient, KestrixPort, AbstractObject, TelnetClientImpl> {
public:
    explicit TelnetClient(KestrixPort& port);
    ~TelnetClient() override;

    // Registers "RemoteAddress", "RemotePort", "LocalPort", "RxBytes" and
    // "TxBytes".
    bool Initialize() override;
    // Fetches the byte counters ("Telnet.Client.GetByteCounters").
    void RefreshImpl() override;

    KestrixPort* PortGet() const { return &OwnerGet(); }

    // BadIPv4Address (BadIPv6Address on an IPv6 port) for a text that is no
    // address of the port's IP version, before anything is sent.
    void RemoteAddressSet(const std::string& address);
    // Asks the server while nothing is cached.
    std::string RemoteAddressGet() const;
    // InvalidConfig for a value below 1, before anything is sent.
    void RemotePortSet(int32_t port);
    // Asks the server once while never set, then keeps its answer.
    int32_t RemotePortGet() const;
    void LocalPortSet(int32_t port);
    int32_t LocalPortGet() const;

    void Open();
    // The bytes unchanged.
    void Send(const std::string& data);
    // What arrived since the previous call.
    std::string Receive() const;
    // Sent without waiting; never fails.
    void Close();
    // The server's value, unchecked.
    TCPConnectionState ConnectionStateGet() const;

    // As last refreshed; 0 before.
    long long RxBytesGet() const;
    long long TxBytesGet() const;
};

}  // namespace API
