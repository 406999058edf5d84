/*
 * Answers the service-information queries of one traffic-server connection. Host, port and
 * resolved address are fixed in the constructor; the identity texts come from commands sent
 * through the owning server's client. Type and series are fetched together, by two commands when
 * the server has both or by splitting the single "Server.GetType" reply, and are kept in Impl.
 * Machine and service ids fall back to local values when the server lacks the command. Finalize
 * releases Impl, so no getter may run after it.
 */
#include "api/server/KestrixServerServiceInfo.h"

#include <tuple>

#include "api/server/KestrixServer.h"
#include "communication/ServerCommands.h"
#include "rpc/Logger.h"

namespace API {

namespace ServerCommands = Orvanta::Communication::Server;

namespace {

// Sends a command without arguments and blocks until the reply, which is returned as text.
template <class Cmd>
std::string AskText(const Orvanta::RPC::Client& client) {
    return client.do_send<Cmd>(std::tuple<>());
}

}  // namespace

struct KestrixServerServiceInfo::Impl {
    // Borrowed: the server creates this object and outlives it.
    KestrixServer* server;
    std::string host;
    int port;
    // Result of ResolveHostname(host), computed once in the constructor and never refreshed.
    std::string address;
    // Filled together, by one query or two (an empty text counts as unknown).
    mutable std::string type;
    mutable std::string series;

    const Orvanta::RPC::Client& client() const { return server->getClient(); }

    // Type and series for `field`: newer servers answer two commands, older
    // ones one text holding both.
    const std::string& TypeOrSeries(std::string Impl::*field) const {
        // A non-empty cached field ends the call. An empty reply is stored as empty and is
        // therefore asked for again on every later call.
        if (!(this->*field).empty()) return this->*field;
        // Both commands must exist. With only one of them the compatibility path runs.
        if (client().hasCommand<ServerCommands::GetServiceType>() && client().hasCommand<ServerCommands::GetSeries>()) {
            type = AskText<ServerCommands::GetServiceType>(client());
            series = AskText<ServerCommands::GetSeries>(client());
        } else {
            // Fills both fields from one reply, whichever field was asked for.
            InitializeTypeAndSeriesCompat();
        }
        return this->*field;
    }

    // "Server.GetType": the type, blanks, the series.
    void InitializeTypeAndSeriesCompat() const {
        // Example: "AB  CD" has its blank at 2, so type is "AB". The next non-blank is at 4, so
        // series is "CD".
        const std::string text = AskText<ServerCommands::GetType>(client());
        const std::string::size_type blank = text.find(' ');
        // No blank at all: type and series both get the whole text.
        if (blank == std::string::npos) {
            ORVANTA_LOG(WARNING) << "Unable to parse Server type and series '" << text << "'";
            type = text;
            series = text;
            return;
        }
        type = text.substr(0, blank);
        const std::string::size_type start = text.find_first_not_of(' ', blank);
        // Only blanks after the type, as in "AB  ": type is "AB" and series is "UNKNOWN".
        if (start == std::string::npos) {
            ORVANTA_LOG(WARNING) << "Server series unavailable in type string '" << text << "'";
            series = "UNKNOWN";
            return;
        }
        series = text.substr(start);
    }
};

KestrixServerServiceInfo::KestrixServerServiceInfo(KestrixServer& server, std::string host, int port)
    : ServiceInfo(server, "KestrixServerServiceInfo") {
    const std::string address = ResolveHostname(host);
    // Type and series start empty, meaning not yet asked.
    impl_.reset(new Impl{&server, std::move(host), port, address, {}, {}});
}

KestrixServerServiceInfo::~KestrixServerServiceInfo() = default;

bool KestrixServerServiceInfo::Initialize() {
    // Attributes are registered only when the base initialised. A false result leaves none
    // registered.
    const bool initialized = ServiceInfo::Initialize();
    if (initialized) {
        RegisterAttribute("Management.IPAddress", &KestrixServerServiceInfo::ManagementIPAddressGet);
        RegisterAttribute("Connection.Host", &KestrixServerServiceInfo::ConnectionHostGet);
        RegisterAttribute("Connection.IPAddress", &KestrixServerServiceInfo::ConnectionIPAddressGet);
        RegisterAttribute("Connection.PortNumber", &KestrixServerServiceInfo::ConnectionPortNumberGet);
    }
    return initialized;
}

bool KestrixServerServiceInfo::Finalize() {
    // Impl goes first. Any getter called afterwards dereferences a null pointer.
    impl_.reset();
    return ServiceInfo::Finalize();
}

std::string KestrixServerServiceInfo::ConnectionHostGet() const { return impl_->host; }

std::string KestrixServerServiceInfo::ConnectionIPAddressGet() const { return impl_->address; }

int KestrixServerServiceInfo::ConnectionPortNumberGet() const { return impl_->port; }

std::vector<std::string> KestrixServerServiceInfo::ManagementIPAddressGet() const {
    return {ConnectionIPAddressGet()};
}

Orvanta::RPC::Client& KestrixServerServiceInfo::getClient() { return impl_->server->getClient(); }

const Orvanta::RPC::Client& KestrixServerServiceInfo::getClient() const { return impl_->client(); }

std::string KestrixServerServiceInfo::TypeGetImpl() const { return impl_->TypeOrSeries(&Impl::type); }

std::string KestrixServerServiceInfo::SeriesGetImpl() const { return impl_->TypeOrSeries(&Impl::series); }

std::string KestrixServerServiceInfo::VersionGetImpl() const {
    return AskText<ServerCommands::GetVersion>(impl_->client());
}

std::string KestrixServerServiceInfo::MachineIDGetImpl() const {
    // Without the command, the resolved address serves as machine id, and nothing is sent.
    if (!impl_->client().hasCommand<ServerCommands::GetMachineId>()) return impl_->address;
    return AskText<ServerCommands::GetMachineId>(impl_->client());
}

std::string KestrixServerServiceInfo::ServiceIDGetImpl() const {
    // Fallback: type, a colon, then the resolved address, as in "AB:<address>". TypeGet may itself
    // send the type queries.
    if (!impl_->client().hasCommand<ServerCommands::GetServiceID>()) return TypeGet() + ":" + impl_->address;
    return AskText<ServerCommands::GetServiceID>(impl_->client());
}

}  // namespace API
