/*
 * Keeps a TCP tunnel's settings in a private Impl and turns Start into a TCPTunnelServer, which
 * owns the listener and the tunnel thread; Stop takes that forwarder back and stops it. Every
 * setter and Start first call releaseEndedForwarder, so a forwarder whose thread ended by itself
 * is dropped and a running one blocks any change. The attributes read the Impl directly and show
 * the last accepted values. The port functions at the end pass adding, listing and removing
 * tunnels to the port's tunnel collection.
 */
#include "api/tunnel/TCPTunnel.h"

#include <boost/system/system_error.hpp>

#include <exception>
#include <optional>
#include <utility>

#include "api/core/Exception.h"
#include "api/port/KestrixPortImpl.h"
#include "api/tunnel/TCPTunnelServer.h"

namespace API {

class TCPTunnel::Impl {
public:
    explicit Impl(KestrixPort& owner) : port(owner) {}

    KestrixPort& port;
    // The optionals stay empty until a setter passes CheckedPort; an empty remoteAddress counts as
    // unset when Start checks the settings.
    std::optional<int32_t> remotePort;
    std::optional<int32_t> localPort;
    std::string remoteAddress;
    std::unique_ptr<TCPTunnelServer> forwarder;
};

namespace {

// The text of an optional port: empty while never set.
std::string PortText(const std::optional<int32_t>& port) { return port ? std::to_string(*port) : std::string(); }

// Accepts 1 to 65535 inclusive: 0 and 65536 throw, 8080 comes back unchanged. Start's cast to
// uint16_t relies on this bound.
int32_t CheckedPort(int32_t port) {
    if (port < 1 || port > 65535) throw PrivateExceptions::InvalidPortNumber(port);
    return port;
}

}  // namespace

TCPTunnel::TCPTunnel(KestrixPort& port) : AbstractObject(port, "TCPTunnel"), impl_(new Impl(port)) {}

TCPTunnel::~TCPTunnel() = default;

bool TCPTunnel::Initialize() {
    RegisterAttribute("LocalPort", [this] { return PortText(impl_->localPort); });
    RegisterAttribute("RemotePort", [this] { return PortText(impl_->remotePort); });
    RegisterAttribute("RemoteAddress", [this] { return impl_->remoteAddress; });
    RegisterAttribute("Status", [this] { return std::string(started() ? "Started" : "Stopped"); });
    return AbstractObject::Initialize();
}

bool TCPTunnel::Finalize() {
    // A second Finalize finds impl_ already reset here and skips Stop.
    if (impl_) Stop();
    impl_.reset();
    return AbstractObject::Finalize();
}

void TCPTunnel::RefreshImpl() {}

KestrixPort& TCPTunnel::PortGet() const { return impl_->port; }

bool TCPTunnel::started() const { return impl_->forwarder && !impl_->forwarder->ended(); }

void TCPTunnel::releaseEndedForwarder() {
    // Stop clears a forwarder whose thread has ended, so only a live forwarder reaches the throw
    // below.
    if (impl_->forwarder && impl_->forwarder->ended()) Stop();
    if (impl_->forwarder) throw PrivateExceptions::ConfigAttemptedDuringRun("AlreadyStarted");
}

void TCPTunnel::LocalPortSet(int32_t port) {
    releaseEndedForwarder();
    impl_->localPort = CheckedPort(port);
}

void TCPTunnel::RemotePortSet(int32_t port) {
    releaseEndedForwarder();
    impl_->remotePort = CheckedPort(port);
}

void TCPTunnel::RemoteAddressSet(const std::string& address) {
    releaseEndedForwarder();
    impl_->remoteAddress = address;
}

void TCPTunnel::Start() {
    releaseEndedForwarder();
    if (!impl_->localPort) throw PrivateExceptions::IncompleteConfig("LocalPort");
    if (!impl_->remotePort) throw PrivateExceptions::IncompleteConfig("RemotePort");
    if (impl_->remoteAddress.empty()) throw PrivateExceptions::IncompleteConfig("RemoteAddress");
    try {
        // When the constructor throws, reset is never reached, so forwarder stays null and the
        // tunnel stays stopped.
        impl_->forwarder.reset(new TCPTunnelServer(impl_->port, *impl_->remotePort, impl_->remoteAddress,
                                                   static_cast<uint16_t>(*impl_->localPort)));
    } catch (const boost::system::system_error& e) {
        throw PrivateExceptions::SystemError(std::string(e.what()));
    } catch (const std::exception& e) {
        throw TechnicalError(std::string(e.what()));
    } catch (...) {
        throw TechnicalError(std::string("Failed to activate port mapping for unknown reason."));
    }
}

void TCPTunnel::Stop() {
    // Moved out first, so impl_->forwarder is already null while stop() joins the thread; the
    // forwarder is destroyed at the end of this scope.
    std::unique_ptr<TCPTunnelServer> forwarder = std::move(impl_->forwarder);
    if (forwarder) forwarder->stop();
}

TCPTunnel* KestrixPort::TunnelTcpAdd() { return impl().add(impl().tunnels); }
std::vector<TCPTunnel*> KestrixPort::TunnelTcpGet() { return impl().tunnels.Objects(); }
void KestrixPort::TunnelTcpRemove(TCPTunnel& tunnel) { impl().tunnels.Remove(&tunnel); }

}  // namespace API
