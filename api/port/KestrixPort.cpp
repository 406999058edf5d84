/*
 * Implements the traffic port's server calls, plus starting and stopping ports in batches per
 * server and across servers. Each call sends one command through the port's RPC client, addressed
 * by the port's remote id, and waits for the reply. Capabilities are built lazily. The first query
 * merges the server's own list, when it offers one, with defaults, and turns every record into a
 * Capability object kept in the port's state. Batch calls collect every port id before sending, so
 * one null or foreign port aborts the whole batch before any command goes out.
 */
#include "api/port/KestrixPort.h"

#include <tuple>

#include <memory>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/core/Helpers.h"
#include "api/port/KestrixPortImpl.h"
#include "api/port/PortCapabilities.h"
#include "api/server/Capability.h"
#include "api/server/KestrixImpl.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixInterfaceImpl.h"
#include "api/server/KestrixServer.h"
#include "api/server/KestrixServerServiceInfo.h"
#include "api/server/PhysicalInterface.h"
#include "communication/PortCommands.h"
#include "communication/PortCounterTypes.h"
#include "communication/ServerCommands.h"

namespace API {

namespace PortCommands = Orvanta::Communication::Port;

// Work is done on a copy of the stored records. A throw from the version parse or from the RPC
// therefore leaves the records and the objects as they were, and the next query tries again. Once
// objects exist, the empty check makes every later call return at once.
void KestrixPortImpl::initializeCapabilities() {
    if (!capabilities.empty()) return;
    KestrixServer* server = port->ServerGet();
    const Detail::ServerVersion version = Detail::ParseServerVersion(server->ServiceInfoGet()->VersionGet());

    Orvanta::Communication::CapabilityList records = capabilityRecords;
    const Orvanta::RPC::Client& client = port->getClient();
    // A server without this command keeps the stored records as the base. The defaults below fill
    // in the rest either way.
    if (client.hasCommandImpl("Port.CapabilitiesGet")) {
        records = client.do_send<PortCommands::CapabilitiesGet>(std::make_tuple(port->getRemoteId()));
    }
    const std::string series = server->ServiceInfoGet()->SeriesGet();
    // Defaults only add types absent from the records, so a value the server reported always wins.
    // The interface type matters only for the VLAN stacking depth of a known series.
    Detail::AddDefaultCapabilities(records, version, series, interface->GetPhysicalInterface()->TypeGet());
    capabilityRecords = std::move(records);

    // Objects are created booleans first, then integers, then strings, each in record order, and
    // CapabilityListGet returns them in that order.
    for (const auto& record : capabilityRecords.getBooleanCapabilities()) capabilities.Add(new Capability(port, record));
    for (const auto& record : capabilityRecords.getIntegerCapabilities()) capabilities.Add(new Capability(port, record));
    for (const auto& record : capabilityRecords.getStringCapabilities()) capabilities.Add(new Capability(port, record));
}

// The creation lambda captures the interface by reference. The port's state is attached only after
// the base is built, and it keeps raw pointers to this port and to the interface.
KestrixPort::KestrixPort(KestrixInterface& interface)
    : RemoteObject(interface, "KestrixPort",
                   [&interface] {
                       return interface.getClient().do_send<PortCommands::Create>(
                           std::make_tuple(interface.getRemoteId(), IdentifyUser()));
                   },
                   &SendDestroy<PortCommands::Destroy>) {
    ImplReset(new KestrixPortImpl(*this, interface));
}

KestrixPort::~KestrixPort() = default;

// The MDL attributes read through MDLGet and MDLMaximumGet, so each read of them is a server round
// trip.
bool KestrixPort::Initialize() {
    RegisterAttribute("Name", [this]() -> const std::string& { return InterfaceNameGet(); });
    RegisterAttribute("MDL", &KestrixPort::MDLGet);
    RegisterAttribute("Maximum MDL", &KestrixPort::MDLMaximumGet);
    return RemoteObject::Initialize();
}

bool KestrixPort::Finalize() {
    // The port reads as finalised while its children go, in the reverse
    // order of the state's members (KestrixPortImpl.h).
    ImplTake().reset();
    return RemoteObject::Finalize();
}

const std::string& KestrixPort::InterfaceNameGet() const { return impl().interface->NameGet(); }

KestrixInterface* KestrixPort::GetKestrixInterface() { return impl().interface; }

// Walks from the interface to the physical interface to the server on every call. Nothing is
// cached here.
KestrixServer* KestrixPort::ServerGet() { return impl().interface->GetPhysicalInterface()->GetKestrixServer(); }

long long KestrixPort::InterfaceSpeedGet() const { return impl().interface->SpeedGet(); }

long long KestrixPort::InterfaceSwitchIdGet() const { return impl().interface->SwitchIdGet(); }

void KestrixPort::MDLSet(u_int32 mdl) {
    getClient().do_send<PortCommands::SetMDL>(std::make_tuple(getRemoteId(), static_cast<int>(mdl)));
}

u_int32 KestrixPort::MDLGet() const {
    return static_cast<u_int32>(getClient().do_send<PortCommands::GetMDL>(std::make_tuple(getRemoteId())));
}

u_int32 KestrixPort::MDLMaximumGet() const {
    return static_cast<u_int32>(getClient().do_send<PortCommands::GetMaximumMDL>(std::make_tuple(getRemoteId())));
}

void KestrixPort::Start() { getClient().do_send<PortCommands::Start>(std::make_tuple(getRemoteId())); }

void KestrixPort::Stop() { getClient().do_send<PortCommands::Stop>(std::make_tuple(getRemoteId())); }

// Builds the capabilities on first use. The returned pointers stay owned by the port's state.
std::vector<Capability*> KestrixPort::CapabilityListGet() const {
    Impl& state = impl();
    state.initializeCapabilities();
    return state.capabilities.Objects();
}

Capability* KestrixPort::CapabilityGetByName(const std::string& name) const {
    impl().initializeCapabilities();
    return Detail::CapabilityNamed(impl().capabilities, name);
}

bool KestrixPort::CapabilityIsSupported(const std::string& name) const {
    impl().initializeCapabilities();
    return Detail::CapabilityTrue(impl().capabilities, name);
}

// ---- The ports of an interface, a server and the root ----------------------

KestrixPort* KestrixInterface::PortCreate() { return impl().ports.Add(new KestrixPort(*this)); }

namespace {

// The ports' ids, in order. A port of another connection, or a null entry,
// is refused before anything is sent: a shared server must not start or
// stop someone else's port.
std::vector<Orvanta::RPC::RemoteId> OwnPortIds(KestrixServer& server, const std::vector<KestrixPort*>& ports,
                                               const char* method) {
    std::vector<Orvanta::RPC::RemoteId> ids;
    ids.reserve(ports.size());
    for (KestrixPort* port : ports) {
        if (!port) throw PrivateExceptions::NullPointerException("KestrixPort");
        if (port->ServerGet() != &server) {
            throw ConfigError(std::string("KestrixServer::") + method + ": port " + port->getRemoteId().toString() +
                              " on interface " + port->InterfaceNameGet() + " belongs to another server connection");
        }
        ids.push_back(port->getRemoteId());
    }
    return ids;
}

}  // namespace

// An empty vector still sends StartPorts with no ids. One null or foreign port throws before
// anything is sent, so no port of the batch is started.
void KestrixServer::PortsStart(const std::vector<KestrixPort*>& ports) {
    getClient().do_send<Orvanta::Communication::Server::StartPorts>(
        std::make_tuple(OwnPortIds(*this, ports, "PortsStart")));
}

void KestrixServer::PortsStop(const std::vector<KestrixPort*>& ports) {
    getClient().do_send<Orvanta::Communication::Server::StopPorts>(
        std::make_tuple(OwnPortIds(*this, ports, "PortsStop")));
}

std::vector<KestrixPort*> KestrixServer::PortGet() { return GetChildrenByType<KestrixPort>(); }

KestrixPort* KestrixServer::PortCreate(KestrixInterface& interface) { return interface.PortCreate(); }

KestrixPort* KestrixServer::PortCreate(const std::string& interfaceName) {
    return InterfaceGetByName(interfaceName)->PortCreate();
}

// Trunk interfaces name their logical interfaces with an index suffix, so physical "eth1" with
// index 2 becomes "eth1-2". Any other type ignores the index and uses the physical name as it is.
KestrixPort* KestrixServer::PortCreate(PhysicalInterface& physical, int index) {
    std::string name = physical.NameGet();
    if (physical.TypeGet() == PhysicalInterfaceType::Trunk) name += "-" + std::to_string(index);
    return PortCreate(name);
}

// The interface, not the server, owns the port, so removal goes through it.
void KestrixServer::PortDestroy(KestrixPort& port) { port.GetKestrixInterface()->PortDestroy(port); }

void Kestrix::PortsStart(const std::vector<KestrixPort*>& ports) {
    Detail::RequireAll(ports, "KestrixPort");
    // One StartPorts is sent per server, one group after another. A failure on a later server
    // leaves the ports of earlier servers already started. Each group passes the ownership check
    // again inside the server's PortsStart.
    for (auto& group : Detail::GroupByServer(ports, [](KestrixPort& port) { return port.ServerGet(); })) {
        group.first->PortsStart(group.second);
    }
}

void Kestrix::PortsStop(const std::vector<KestrixPort*>& ports) {
    Detail::RequireAll(ports, "KestrixPort");
    for (auto& group : Detail::GroupByServer(ports, [](KestrixPort& port) { return port.ServerGet(); })) {
        group.first->PortsStop(group.second);
    }
}

}  // namespace API
