/*
 * Represents one logical interface of a physical interface on a traffic server. The constructor
 * fixes its name and index and installs a KestrixInterfaceImpl holding them with three empty child
 * lists, which Finalize and the destructor clear in opposite orders. The switch-id and speed
 * queries send a command only when the server's client lists it, and otherwise return a fixed
 * default.
 */
#include "api/server/KestrixInterface.h"

#include "api/server/KestrixInterfaceImpl.h"
#include "api/server/PhysicalInterface.h"
#include "communication/ServerCommands.h"

namespace API {

namespace InterfaceCommands = Orvanta::Communication::Interface;

namespace {

// Index 0 keeps the bare physical name; a trunk's interfaces get a suffix, so physical "trunk-1"
// with index 2 gives "trunk-1-2".
std::string InterfaceName(const PhysicalInterface& physical, int index) {
    std::string name = physical.NameGet();
    if (index > 0) name += "-" + std::to_string(index);
    return name;
}

// The command's answer when the server lists it, else `fallback`.
template <class Cmd>
long long OptionalQuery(const KestrixInterface& interface, long long fallback) {
    const Orvanta::RPC::Client& client = interface.getClient();
    // The command is looked up by its type name in the client's command list, so a server that
    // lacks it gets the fallback and no request is sent.
    if (!client.hasCommandImpl(Orvanta::Communication::GetTypeName(Orvanta::RPC::Identity<Cmd>()))) return fallback;
    return client.do_send<Cmd>(std::make_tuple(interface.getRemoteId()));
}

}  // namespace

KestrixInterface::KestrixInterface(PhysicalInterface& physical, const Orvanta::RPC::RemoteId& id, int index)
    : RemoteObject(physical, "KestrixInterface", id) {
    // The three child lists start empty; children enter them only through the Create methods.
    ImplReset(new KestrixInterfaceImpl{physical, index, InterfaceName(physical, index), {}, {}, {}});
}

KestrixInterface::~KestrixInterface() {
    if (KestrixInterfaceImpl* state = ImplGetIfSet()) {
        // Reverse of the declaration order: monitors, packet dumps, ports.
        state->monitors.Clear();
        state->packetDumps.Clear();
        state->ports.Clear();
    }
}

bool KestrixInterface::Initialize() {
    // The attribute reads through NameGet, so it reports the name fixed at construction.
    RegisterAttribute("Name", &KestrixInterface::NameGet);
    return RemoteObject::Initialize();
}

bool KestrixInterface::Finalize() {
    if (KestrixInterfaceImpl* state = ImplGetIfSet()) {
        state->ports.Clear();
        state->packetDumps.Clear();
        state->monitors.Clear();
    }
    return RemoteObject::Finalize();
}

const std::string& KestrixInterface::NameGet() const { return impl().name; }

PhysicalInterface* KestrixInterface::GetPhysicalInterface() { return &impl().physical; }

int KestrixInterface::PortIdGet() const { return impl().index; }

uint32_t KestrixInterface::PortCountGet() const { return static_cast<uint32_t>(impl().ports.size()); }

// Each child's area defines its creation: PortCreate in api/port/,
// PacketDumpCreate (and PacketDumpDestroy) in api/capture/,
// InterfaceMonitorCreate in api/monitor/.
std::vector<KestrixPort*> KestrixInterface::PortGet() { return impl().ports.Objects(); }

void KestrixInterface::PortDestroy(KestrixPort& port) { impl().ports.Remove(&port); }

void KestrixInterface::InterfaceMonitorDestroy(InterfaceMonitor& monitor) { impl().monitors.Remove(&monitor); }

long long KestrixInterface::SwitchIdGet() const {
    // The answer is cut to its low 32 bits and read as signed: 4294967295 becomes -1, while the
    // fallback 1 stays 1.
    const long long value = OptionalQuery<InterfaceCommands::GetSwitchId>(*this, 1);
    // The switch id is a 32-bit value on the server.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
}

long long KestrixInterface::SpeedGet() const { return OptionalQuery<InterfaceCommands::GetSpeed>(*this, 1000000000LL); }

}  // namespace API
