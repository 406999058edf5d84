/*
 * Fronts a telnet client that lives on the server: every action is a command carrying the client's
 * id, and TelnetClientImpl keeps what the script set or last read, so repeated reads need no round
 * trip. Ports and the address are kept only after the server accepts them, and the byte counters
 * change only in RefreshImpl. The port functions at the end add, list and remove clients in the
 * port's collection.
 */
#include "api/tunnel/TelnetClient.h"

#include <optional>
#include <tuple>

#include "api/core/Exception.h"
#include "api/port/KestrixPortImpl.h"
#include "api/server/KestrixServer.h"
#include "communication/IPv4Address.h"
#include "communication/IPv6Address.h"
#include "communication/tunnel/TunnelCommands.h"

namespace API {

namespace TelnetCommands = Orvanta::Communication::Telnet::Client;

class TelnetClientImpl {
public:
    explicit TelnetClientImpl(bool ipv4) : ipv4(ipv4) {}

    // Fixed at construction; it chooses between the IPv4 and IPv6 checks in RemoteAddressSet.
    const bool ipv4;  // the port's IP version at creation
    std::string remoteAddress;
    std::optional<int32_t> remotePort;
    std::optional<int32_t> localPort;
    TelnetCommands::ByteCounters counters;
};

namespace {

// Sends Cmd with the client's id and the further arguments and waits.
template <class Cmd, class... Args>
typename Cmd::result_type Ask(const TelnetClient& client, Args&&... args) {
    // The client's id always goes first, before the forwarded arguments.
    return client.getClient().do_send<Cmd>(std::make_tuple(client.getRemoteId(), std::forward<Args>(args)...));
}

// The cached port, or the server's answer, kept.
template <class Cmd>
int32_t PortOf(const TelnetClient& client, std::optional<int32_t>& cached) {
    // The first read asks the server and keeps the answer; the optional's emptiness, not the
    // value, marks the cache as filled, so an answer of 0 is kept too.
    if (!cached) cached = Ask<Cmd>(client);
    return *cached;
}

// Sends a checked port and keeps it once the server has taken it.
template <class Cmd>
void SetPort(TelnetClient& client, std::optional<int32_t>& cached, int32_t port) {
    // The check runs before Ask, so when it throws, neither the server nor the cache is changed.
    const auto checked = try_instantiate<TelnetCommands::Port>(*client.PortGet()->ServerGet(), port);
    Ask<Cmd>(client, checked);
    // Kept only after Ask returns; when Ask throws, the previous cached value stays.
    cached = port;
}

}  // namespace

TelnetClient::TelnetClient(KestrixPort& port)
    : RemoteObject(port, "TelnetClient", CreateUnder<TelnetCommands::Create>(port),
                   &SendDestroy<TelnetCommands::Destroy>) {
    try {
        // A non-null IPv4 layer selects IPv4 address checks; otherwise IPv6 checks are used.
        ImplReset(new TelnetClientImpl(port.Layer3IPv4Get() != nullptr));
    } catch (...) {
        // The server made a client that no object stands for.
        getClient().send_no_return<TelnetCommands::Destroy>(getRemoteId());
        throw;
    }
}

TelnetClient::~TelnetClient() = default;

bool TelnetClient::Initialize() {
    RegisterAttribute("RemoteAddress", &TelnetClient::RemoteAddressGet);
    RegisterAttribute("RemotePort", &TelnetClient::RemotePortGet);
    RegisterAttribute("LocalPort", &TelnetClient::LocalPortGet);
    RegisterAttribute("RxBytes", &TelnetClient::RxBytesGet);
    RegisterAttribute("TxBytes", &TelnetClient::TxBytesGet);
    return RemoteObject::Initialize();
}

// Only this fetches the counters; RxBytesGet and TxBytesGet read the copy from the last refresh,
// which is default-constructed before the first one.
void TelnetClient::RefreshImpl() { impl().counters = Ask<TelnetCommands::GetByteCounters>(*this); }

void TelnetClient::RemoteAddressSet(const std::string& address) {
    // Example: on an IPv4 client, "::1" throws BadIPv4Address before anything is sent.
    if (impl().ipv4 && !Orvanta::IPv4Address::IsValidAddress(address)) {
        throw PrivateExceptions::BadIPv4Address(address);
    }
    if (!impl().ipv4 && !Orvanta::IPv6Address::IsValidAddress(address)) {
        throw PrivateExceptions::BadIPv6Address(address);
    }
    Ask<TelnetCommands::SetRemoteAddress>(*this, address);
    impl().remoteAddress = address;
}

std::string TelnetClient::RemoteAddressGet() const {
    // An empty cache means unset, so an address the server reports as empty is asked for again on
    // every read.
    if (impl().remoteAddress.empty()) impl().remoteAddress = Ask<TelnetCommands::GetRemoteAddress>(*this);
    return impl().remoteAddress;
}

void TelnetClient::RemotePortSet(int32_t port) {
    SetPort<TelnetCommands::SetRemotePort>(*this, impl().remotePort, port);
}
int32_t TelnetClient::RemotePortGet() const {
    return PortOf<TelnetCommands::GetRemotePort>(*this, impl().remotePort);
}

void TelnetClient::LocalPortSet(int32_t port) { SetPort<TelnetCommands::SetLocalPort>(*this, impl().localPort, port); }
int32_t TelnetClient::LocalPortGet() const { return PortOf<TelnetCommands::GetLocalPort>(*this, impl().localPort); }

void TelnetClient::Open() { Ask<TelnetCommands::Open>(*this); }
void TelnetClient::Send(const std::string& data) { Ask<TelnetCommands::Send>(*this, data); }
std::string TelnetClient::Receive() const { return Ask<TelnetCommands::Receive>(*this); }
// Unlike the other actions, Close does not wait for the server's answer.
void TelnetClient::Close() { getClient().send_no_return<TelnetCommands::Close>(getRemoteId()); }

TCPConnectionState TelnetClient::ConnectionStateGet() const {
    return static_cast<TCPConnectionState>(Ask<TelnetCommands::GetConnectionState>(*this));
}

long long TelnetClient::RxBytesGet() const { return impl().counters.get<TelnetCommands::RxBytes>(); }
long long TelnetClient::TxBytesGet() const { return impl().counters.get<TelnetCommands::TxBytes>(); }

TelnetClient* KestrixPort::ProtocolTelnetClientAdd() { return impl().add(impl().telnetClients); }
std::vector<TelnetClient*> KestrixPort::ProtocolTelnetClientGet() { return impl().telnetClients.Objects(); }
void KestrixPort::ProtocolTelnetClientRemove(TelnetClient& client) { impl().telnetClients.Remove(&client); }

}  // namespace API
