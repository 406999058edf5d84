// The ICMP echo entry points of one port: ICMPProtocol under the port's
// IPv4 configuration, ICMPv6Protocol under its IPv6 configuration.
//
// A protocol object has no server-side object: it sends nothing when it is
// created, initialised or finalised. It creates, lists and destroys the
// port's echo sessions and owns them; each new session gets the next
// identifier of its IP version's process-wide counter (EchoIdentifier.h)
// unless the caller gives one. Finalize releases the sessions in creation
// order. One thread at a time; SessionAdd waits on the network.
#pragma once

#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "rpc/Client.h"

namespace API {

class ICMPEchoSession;
class ICMPv6EchoSession;
class IPv4Configuration;
class IPv6Configuration;
class KestrixPort;
class KestrixServer;

class ICMPProtocol : public AbstractObject, public proxy::Proxiable<ICMPProtocol> {
public:
    // Sends nothing.
    explicit ICMPProtocol(IPv4Configuration& configuration);
    ~ICMPProtocol() override;

    bool Initialize() override;
    // Releases every session in creation order (each sends its own destroy
    // command), then the private state; sends nothing itself.
    bool Finalize() override;

    // Draws the next identifier (used up even when the creation fails),
    // sends "ICMPv4.CreateSession" with the port's id and the identifier,
    // waits, then builds and initialises the session. A failure leaves the
    // list unchanged. The session is owned by this object.
    ICMPEchoSession* SessionAdd();
    // The same with the given identifier, sent unchanged; the counter is
    // not touched.
    ICMPEchoSession* SessionAdd(int identifier);
    // The sessions in creation order; borrowed pointers.
    std::vector<ICMPEchoSession*> SessionGet();
    // Finalises and deletes that session; one this object does not hold is
    // ignored.
    void SessionDestroy(ICMPEchoSession& session);

    KestrixServer* ServerGet();
    KestrixPort* PortGet();
    IPv4Configuration& ConfigurationGet() const;
    // The port's connection, through which the sessions talk.
    const Orvanta::RPC::Client& getClient() const;

private:
    class Impl;
    ICMPEchoSession* Create(int identifier);
    Impl& impl() const { return impl_.Get(); }
    PrivateImpl<ICMPProtocol, Impl> impl_;
};

class ICMPv6Protocol : public AbstractObject, public proxy::Proxiable<ICMPv6Protocol> {
public:
    // Sends nothing.
    explicit ICMPv6Protocol(IPv6Configuration& configuration);
    ~ICMPv6Protocol() override;

    bool Initialize() override;
    // As ICMPProtocol::Finalize.
    bool Finalize() override;

    // As ICMPProtocol::SessionAdd with the IPv6 counter; the session's
    // constructor sends "ICMPv6.CreateSession".
    ICMPv6EchoSession* SessionAdd();
    ICMPv6EchoSession* SessionAdd(int identifier);
    virtual std::vector<ICMPv6EchoSession*> SessionGet();
    void SessionDestroy(ICMPv6EchoSession& session);

    KestrixPort* PortGet();
    IPv6Configuration& ConfigurationGet() const;
    // The port's connection, on which the sessions are created.
    const Orvanta::RPC::Client& getClient() const;

private:
    class Impl;
    ICMPv6EchoSession* Create(int identifier);
    Impl& impl() const { return impl_.Get(); }
    PrivateImpl<ICMPv6Protocol, Impl> impl_;
};

}  // namespace API
