/*
 * Answers the service-information queries of one rendezvous connection through the owning Rallex's
 * client. It keeps no cache of its own: every identity getter and the management addresses may
 * send a command on each call. The presence of the series command marks a newer server, which
 * decides how the type text is read. Finalize drops Impl, so getters must not run after it.
 */
#include "api/server/RallexServiceInfo.h"

#include <tuple>

#include "api/server/Rallex.h"
#include "rpc/Command.h"
#include "rpc/Logger.h"

namespace Orvanta {
namespace Communication {
namespace RLDaemon {
// Commands of the rendezvous server, each without arguments, with their reply types.
ORVANTA_COMMAND(GetType, std::string());
ORVANTA_COMMAND(GetSeries, std::string());
ORVANTA_COMMAND(GetVersion, std::string());
ORVANTA_COMMAND(GetMachineId, std::string());
ORVANTA_COMMAND(GetServiceID, std::string());
ORVANTA_COMMAND(GetManagementIPAddresses, std::vector<std::string>());
}  // namespace RLDaemon
}  // namespace Communication
}  // namespace Orvanta

namespace API {

namespace RLDaemonCommands = Orvanta::Communication::RLDaemon;

namespace {

// The series of a rendezvous server that cannot say.
const char* const kDefaultSeries = "4000";

}  // namespace

struct RallexServiceInfo::Impl {
    // Borrowed: the connection creates this object and outlives it.
    Rallex* connection;
    std::string host;
    int port;
    std::string address;
};

RallexServiceInfo::RallexServiceInfo(Rallex& connection, std::string host, int port)
    : ServiceInfo(connection, "RallexServiceInfo") {
    // Blocks while the host is resolved, once, before Impl exists.
    const std::string address = ResolveHostname(host);
    impl_.reset(new Impl{&connection, std::move(host), port, address});
}

RallexServiceInfo::~RallexServiceInfo() = default;

bool RallexServiceInfo::Initialize() {
    // A failed base initialisation returns false with no attributes registered.
    if (!ServiceInfo::Initialize()) return false;
    RegisterAttribute("Management.IPAddress", &RallexServiceInfo::ManagementIPAddressGet);
    RegisterAttribute("Connection.Host", &RallexServiceInfo::ConnectionHostGet);
    RegisterAttribute("Connection.IPAddress", &RallexServiceInfo::ConnectionIPAddressGet);
    RegisterAttribute("Connection.PortNumber", &RallexServiceInfo::ConnectionPortNumberGet);
    return true;
}

bool RallexServiceInfo::Finalize() {
    impl_.reset();
    return ServiceInfo::Finalize();
}

std::string RallexServiceInfo::ConnectionHostGet() const { return impl_->host; }

std::string RallexServiceInfo::ConnectionIPAddressGet() const { return impl_->address; }

int RallexServiceInfo::ConnectionPortNumberGet() const { return impl_->port; }

std::vector<std::string> RallexServiceInfo::ManagementIPAddressGet() const {
    // Asks the server on every call, unlike the traffic-server variant, which answers locally.
    return getClient().do_send<RLDaemonCommands::GetManagementIPAddresses>(std::tuple<>());
}

const Orvanta::RPC::Client& RallexServiceInfo::getClient() const {
    // The cast to const selects the const getClient overload.
    return static_cast<const Rallex*>(impl_->connection)->getClient();
}

std::string RallexServiceInfo::TypeGetImpl() const {
    // Checked before sending; on a newer server the reply is the type alone.
    const bool newer = getClient().hasCommand<RLDaemonCommands::GetSeries>();
    const std::string text = getClient().do_send<RLDaemonCommands::GetType>(std::tuple<>());
    if (newer) return text;
    // Older servers: series, blanks, type.
    const std::string::size_type blank = text.find(' ');
    // No blank: the whole text is taken as the type.
    if (blank == std::string::npos) {
        ORVANTA_LOG(WARNING) << "Unable to parse Server type and series '" << text << "'";
        return text;
    }
    const std::string::size_type start = text.find_first_not_of(' ', blank);
    // Only blanks after the series: the whole text, blanks included, is returned.
    if (start == std::string::npos) {
        ORVANTA_LOG(WARNING) << "Rallex type unavailable in type string '" << text << "'";
        return text;
    }
    return text.substr(start);
}

std::string RallexServiceInfo::SeriesGetImpl() const {
    // A server without the series command gets the fixed default series, and nothing is sent.
    if (!getClient().hasCommand<RLDaemonCommands::GetSeries>()) return kDefaultSeries;
    return getClient().do_send<RLDaemonCommands::GetSeries>(std::tuple<>());
}

std::string RallexServiceInfo::VersionGetImpl() const {
    return getClient().do_send<RLDaemonCommands::GetVersion>(std::tuple<>());
}

std::string RallexServiceInfo::MachineIDGetImpl() const {
    return getClient().do_send<RLDaemonCommands::GetMachineId>(std::tuple<>());
}

std::string RallexServiceInfo::ServiceIDGetImpl() const {
    // Fallback: type, a colon, then the resolved address. TypeGet may send "RLDaemon.GetType"
    // first.
    if (!getClient().hasCommand<RLDaemonCommands::GetServiceID>()) return TypeGet() + ":" + impl_->address;
    return getClient().do_send<RLDaemonCommands::GetServiceID>(std::tuple<>());
}

}  // namespace API
