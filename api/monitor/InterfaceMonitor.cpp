#include "api/monitor/InterfaceMonitor.h"

#include <tuple>

#include "api/core/Exception.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixInterfaceImpl.h"
#include "api/server/KestrixServer.h"
#include "rpc/Command.h"

namespace Orvanta {
namespace Communication {
namespace InterfaceMonitor {
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId));
}  // namespace InterfaceMonitor
}  // namespace Communication
}  // namespace Orvanta

namespace API {

namespace MonitorCommands = Orvanta::Communication::InterfaceMonitor;

namespace {
Orvanta::RPC::RemoteId CreateMonitor(KestrixInterface& interface) {
    const Orvanta::RPC::Client& client = interface.getClient();
    if (!client.hasCommandImpl(Orvanta::Communication::GetTypeName(Orvanta::RPC::Identity<MonitorCommands::Create>()))) {
        throw UnsupportedFeature("InterfaceMonitor");
    }
    return client.do_send<MonitorCommands::Create>(std::make_tuple(interface.getRemoteId()));
}
}  // namespace

InterfaceMonitor::InterfaceMonitor(KestrixInterface& interface)
    : RemoteObject(interface, "InterfaceMonitor", [&interface] { return CreateMonitor(interface); }) {}

InterfaceMonitor::~InterfaceMonitor() = default;

// ---- The monitors of an interface and a server ------------------------------

InterfaceMonitor* KestrixInterface::InterfaceMonitorCreate() { return impl().monitors.Add(new InterfaceMonitor(*this)); }

InterfaceMonitor* KestrixServer::InterfaceMonitorCreate(KestrixInterface& interface) {
    return interface.InterfaceMonitorCreate();
}

InterfaceMonitor* KestrixServer::InterfaceMonitorCreate(const std::string& interfaceName) {
    return InterfaceGetByName(interfaceName)->InterfaceMonitorCreate();
}

void KestrixServer::InterfaceMonitorDestroy(InterfaceMonitor& monitor) {
    monitor.GetKestrixInterface()->InterfaceMonitorDestroy(monitor);
}

}  // namespace API
