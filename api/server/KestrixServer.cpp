/*
 * Represents the connection to one traffic server. Its Impl holds the RPC client, an error table
 * that maps the server's errors, and the lists of physical interfaces and users together with the
 * service-information child. Construction opens the client and creates the service information;
 * Initialize then lists the server's interfaces through Update, registers the Timestamp attribute
 * and installs the error table as the client's exception mapper. Update matches reported
 * interfaces to known ones by MAC address and names new ones with a per-type counter, while
 * UsersGet rebuilds the user list on every call. Finalize restores the client's default mapper and
 * releases the children before the client.
 */
#include "api/server/KestrixServer.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/core/Helpers.h"
#include "api/results/RefreshableResult.h"
#include "api/server/ErrorTable.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixServerServiceInfo.h"
#include "api/server/PhysicalInterface.h"
#include "api/server/User.h"
#include "communication/ServerCommands.h"
#include "rpc/Logger.h"

namespace API {

namespace ServerCommands = Orvanta::Communication::Server;
using Orvanta::RPC::RemoteId;

struct KestrixServer::Impl {
    // Members are built in declaration order, so the error table exists before the client is
    // constructed; the client receives the time-out converted to whole seconds by TimeoutSeconds.
    Impl(KestrixServer& owner, const std::string& host, int port, long long timeout)
        : owner(owner),
          host(host),
          errors(std::make_shared<ErrorTable<KestrixServerUnreachable>>(host)),
          client(host, ConnectionPort(host, port), TimeoutSeconds(timeout)) {}

    // Fills the error table, then makes it the client's exception mapper
    // (filled first, so the client's I/O thread never sees it change).
    void Initialize() {
        errors->Fill();
        ErrorTable<KestrixServerUnreachable>::Install(errors, client);
    }
    void translate_and_rethrow_rpc_exception(const Orvanta::RPC::Exception& error) const {
        errors->Translate(error);
    }

    // The name of a new physical interface of `type`, advancing its
    // counter; false (and two ERROR lines) for an unknown type.
    bool NextName(const PhysicalInterface::Descriptor& descriptor, std::string& name) {
        detail::InterfaceTypeEnum type;
        // Only "trunk", "nontrunk" and "usb" convert. Any other type is logged and gets no name,
        // so Update skips that interface and leaves every counter unchanged.
        if (!detail::ConvertToInterfaceTypeEnum(descriptor.getInterfaceType(), type)) {
            ORVANTA_LOG(ERROR) << "Failed to generate name for interface of type " << descriptor.getInterfaceType()
                               << ". " << "Interface address: " << descriptor.getMACAddress();
            ORVANTA_LOG(ERROR) << "Please update your client to use this interface.";
            return false;
        }
        // Each type counts separately from 1: the first trunk becomes "trunk-1" and the next
        // "trunk-2", while the first usb interface is "usb-1". The counters never go back while
        // the Impl lives, so a name is not handed out twice.
        name = detail::interfaceTypeToString(descriptor.getInterfaceType()) + "-" +
               std::to_string(++counters[type]);
        return true;
    }

    KestrixServer& owner;
    std::string host;
    // Shared with the client's exception mapper.
    std::shared_ptr<ErrorTable<KestrixServerUnreachable>> errors;
    // One counter per interface type, indexed by the type's enum value.
    uint32_t counters[3] = {0, 0, 0};  // by detail::InterfaceTypeEnum
    Orvanta::RPC::Client client;
    // Released in reverse: service information, users, physical interfaces,
    // then the client (closing the connection).
    ChildObjects<PhysicalInterface> physicalInterfaces;
    ChildObjects<User> users;
    ChildObject<KestrixServerServiceInfo> serviceInfo;
};

// ---- Life cycle ---------------------------------------------------------------

KestrixServer::KestrixServer(Kestrix& root, const std::string& host, int port, long long timeout)
    : AbstractObject(root, "KestrixServer"), impl_(std::make_unique<Impl>(*this, host, port, timeout)) {
    // The child is built in a local handle and moved in only after its Initialize returns, so the
    // service-information slot never holds an uninitialised child.
    ChildObject<KestrixServerServiceInfo> serviceInfo(new KestrixServerServiceInfo(*this, host, port));
    serviceInfo->Initialize();
    impl_->serviceInfo = std::move(serviceInfo);
    ORVANTA_LOG(TRACE) << "Created KestrixServer " << static_cast<const void*>(this);
}

KestrixServer::~KestrixServer() {
    ORVANTA_LOG(TRACE) << "Destroyed KestrixServer " << static_cast<const void*>(this);
    // After Finalize, impl_ is already null and this reset does nothing.
    impl_.reset();
}

bool KestrixServer::Initialize() {
    if (!AbstractObject::Initialize()) return false;
    // This is the first request to the server. It runs before impl_->Initialize installs the error
    // table, so its failures arrive as the client's own exceptions, which ServerAdd maps.
    Update();
    RegisterAttribute("Timestamp", &KestrixServer::TimestampGet);
    impl_->Initialize();
    return true;
}

bool KestrixServer::Finalize() {
    if (impl_) {
        // The mapper is switched back first, so errors raised while the children are released no
        // longer go through the error table.
        impl_->client.setDefaultExceptionMapper();
        // The children are released while the client still exists; the client itself goes with
        // impl_ afterwards.
        impl_->users.Clear();
        impl_->physicalInterfaces.Clear();
        impl_->serviceInfo.reset();
        impl_.reset();
    }
    return AbstractObject::Finalize();
}

Orvanta::RPC::Client& KestrixServer::getClient() { return impl_->client; }

const Orvanta::RPC::Client& KestrixServer::getClient() const { return impl_->client; }

const std::string& KestrixServer::HostGet() const { return impl_->host; }

KestrixServerServiceInfo* KestrixServer::ServiceInfoGet() { return impl_->serviceInfo.Get(); }

void KestrixServer::HandleError(Orvanta::RPC::Exception& error) { impl_->translate_and_rethrow_rpc_exception(error); }

// ---- Inventory ----------------------------------------------------------------

namespace detail {

namespace {
const std::unordered_map<std::string, InterfaceTypeEnum>& InterfaceTypes() {
    static const std::unordered_map<std::string, InterfaceTypeEnum> types = {
        {"trunk", InterfaceTypeTrunk}, {"nontrunk", InterfaceTypeNonTrunk}, {"usb", InterfaceTypeUSB}};
    return types;
}
}  // namespace

bool ConvertToInterfaceTypeEnum(const std::string& type, InterfaceTypeEnum& out) {
    // The match is exact and case-sensitive, so "Trunk" fails.
    auto found = InterfaceTypes().find(type);
    if (found == InterfaceTypes().end()) return false;
    out = found->second;
    return true;
}

std::string interfaceTypeToString(const std::string& type) {
    InterfaceTypeEnum value;
    // Any type outside the map gives "unknown"; each known type maps back to its own spelling.
    if (!ConvertToInterfaceTypeEnum(type, value)) return "unknown";
    switch (value) {
        case InterfaceTypeTrunk: return "trunk";
        case InterfaceTypeNonTrunk: return "nontrunk";
        case InterfaceTypeUSB: return "usb";
    }
    return "unknown";
}

}  // namespace detail

void KestrixServer::Update() {
    const std::vector<PhysicalInterface::Descriptor> descriptors =
        impl_->client.do_send<ServerCommands::GetInterfaces>(std::tuple<>());
    for (const PhysicalInterface::Descriptor& descriptor : descriptors) {
        PhysicalInterface* known = nullptr;
        // The search is linear, by MAC address. A match takes the new descriptor and keeps its
        // name.
        for (PhysicalInterface* physical : impl_->physicalInterfaces.Objects()) {
            if (physical->MacAddressGet() == descriptor.getMACAddress()) {
                known = physical;
                break;
            }
        }
        if (known) {
            known->updateDescriptor(descriptor);
            continue;
        }
        std::string name;
        if (!impl_->NextName(descriptor, name)) continue;
        // New interfaces are appended in the order of the reply.
        impl_->physicalInterfaces.Add(new PhysicalInterface(*this, descriptor, name));
    }
}

std::vector<PhysicalInterface*> KestrixServer::PhysicalInterfacesGet() { return impl_->physicalInterfaces.Objects(); }

std::vector<PhysicalInterface*> KestrixServer::PhysicalInterfacesGetByType(PhysicalInterfaceType type) {
    std::vector<PhysicalInterface*> found;
    for (PhysicalInterface* physical : impl_->physicalInterfaces.Objects()) {
        // The list's order is kept.
        if (physical->TypeGet() == type) found.push_back(physical);
    }
    return found;
}

std::vector<std::string> KestrixServer::InterfaceNamesGet() {
    std::vector<std::string> names;
    for (PhysicalInterface* physical : impl_->physicalInterfaces.Objects()) {
        // Logical interface names are collected across every physical interface, in list order.
        for (KestrixInterface* interface : physical->KestrixInterfaceGet()) names.push_back(interface->NameGet());
    }
    return names;
}

KestrixInterface* KestrixServer::InterfaceGetByName(const std::string& name) {
    std::vector<KestrixInterface*> found;
    GetChildrenByType<KestrixInterface>([&name](const KestrixInterface& i) { return i.NameGet() == name; }, found);
    // Zero matches raise UnknownKestrixInterface with the name, and more than one raise
    // TechnicalError, so a name must select exactly one interface.
    if (found.empty()) throw PrivateExceptions::UnknownKestrixInterface(name);
    if (found.size() > 1) throw TechnicalError("Detected interfaces with identical ids");
    return found.front();
}

// ---- Server-wide operations ---------------------------------------------------
// Those on ports, and the ports' creation, are defined in api/port/, those on
// schedules in api/schedule/; packet dumps in api/capture/, monitors in
// api/monitor/.

void KestrixServer::PortsStartAll() { PortsStart(PortGet()); }

void KestrixServer::PortsStopAll() { PortsStop(PortGet()); }

long long KestrixServer::TimestampGet() const {
    // The timestamp is asked of the server on every call; nothing is cached.
    return impl_->client.do_send<ServerCommands::GetCurrentTimestamp>(std::tuple<>());
}

void KestrixServer::ResultsRefreshAll() {
    // The constructor makes the root the parent, so the reference cast matches, and all
    // refreshable results under this server are refreshed as one batch through the root.
    Kestrix& root = dynamic_cast<Kestrix&>(*ParentGet());
    root.ResultsRefresh(GetChildrenByType<AbstractRefreshableResult>());
}

// ---- Users --------------------------------------------------------------------

std::vector<User*> KestrixServer::UsersGet() {
    // The old users are released before the request is sent, so a failed request leaves the list
    // empty.
    impl_->users.Clear();
    const auto reply = impl_->client.do_send<ServerCommands::GetUsers>(std::tuple<>());
    const std::vector<RemoteId>& keys = std::get<0>(reply);
    const std::vector<std::vector<std::string>>& names = std::get<1>(reply);
    // The reply is two parallel vectors; unequal lengths throw before any user is created.
    if (keys.size() != names.size()) {
        throw std::runtime_error("Deserialization failed for std::map: number of keys != number of values.");
    }
    // By remote id; a repeated key keeps its first names.
    std::map<RemoteId, const std::vector<std::string>*> byInterface;
    // Because the map is ordered by remote id, users are created in ascending remote-id order, not
    // in reply order.
    for (std::size_t i = 0; i < keys.size(); ++i) byInterface.emplace(keys[i], &names[i]);

    const std::vector<KestrixInterface*> interfaces = GetChildrenByType<KestrixInterface>();
    for (const auto& entry : byInterface) {
        try {
            auto match = std::find_if(interfaces.begin(), interfaces.end(), [&entry](KestrixInterface* i) {
                return i->getRemoteId() == entry.first;
            });
            // Ids that match no interface of this server are skipped silently.
            if (match == interfaces.end()) continue;
            for (const std::string& name : *entry.second) impl_->users.Add(new User(*match, name));
        } catch (const std::exception& e) {
            ORVANTA_LOG(ERROR) << "Failed to get users for " << entry.first.toString() << ". Reason: " << e.what();
        }
    }
    return impl_->users.Objects();
}

}  // namespace API
