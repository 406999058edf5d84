// A TCP tunnel of a port: forwards the TCP connections that local programs
// open on 127.0.0.1:<local port> to <remote address>:<remote port> as the
// port's server reaches them, each through a server-side TCP socket.
//
// Made by KestrixPort::TunnelTcpAdd, which owns it; it has no server-side
// object of its own, so creating, configuring, starting and stopping it
// send nothing. Start opens the listener and starts the tunnel thread
// (TCPTunnelServer.h); Stop, Finalize and a failed relay thread end it.
// Script's thread only; it takes no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"

namespace API {

class KestrixPort;
class TCPTunnelServer;

class TCPTunnel : public AbstractObject, public proxy::Proxiable<TCPTunnel> {
public:
    // Unconfigured and stopped; sends nothing.
    explicit TCPTunnel(KestrixPort& port);
    ~TCPTunnel() override;

    // Registers "LocalPort", "RemotePort", "RemoteAddress" and "Status"
    // ("Started" while the tunnel thread runs, else "Stopped").
    bool Initialize() override;
    // Stops the tunnel as Stop does, then drops the settings.
    bool Finalize() override;
    // Nothing to refresh.
    void RefreshImpl() override;

    KestrixPort& PortGet() const;

    // While started: ConfigAttemptedDuringRun "AlreadyStarted", nothing
    // changed. A port outside 1-65535: InvalidPortNumber, nothing changed.
    void LocalPortSet(int32_t port);
    void RemotePortSet(int32_t port);
    // Any text; the server judges it when a local program connects.
    void RemoteAddressSet(const std::string& address);

    // Checks, in this order: not started (ConfigAttemptedDuringRun
    // "AlreadyStarted"), local port, remote port and remote address set
    // (IncompleteConfig naming the first missing one); then opens the
    // listener and starts the tunnel thread: SystemError "<step>: <system
    // message>" when the listener fails (a port in use: "bind: ..."),
    // TechnicalError for any other failure; a failed Start leaves the
    // tunnel stopped.
    void Start();
    // Ends the tunnel thread (within a bounded time, even while the server
    // is silent), closes the listener and resets the local connections
    // still open, each server-side socket destroyed without waiting.
    // Stopped: nothing.
    void Stop();

    class Impl;

private:
    // Stopped, or started with a live tunnel thread: a forwarder whose
    // thread ended on its own is released first.
    void releaseEndedForwarder();
    bool started() const;

    std::unique_ptr<Impl> impl_;
};

}  // namespace API
