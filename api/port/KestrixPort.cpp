#include "api/port/KestrixPort.h"

#include <tuple>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/core/Helpers.h"
#include "api/http/HTTPClient.h"
#include "api/http/HTTPServer.h"
#include "api/l3/IPv4Configuration.h"
#include "api/l3/IPv6Configuration.h"
#include "api/port/EthernetConfiguration.h"
#include "api/port/Layer2Configuration.h"
#include "api/port/Layer3Configuration.h"
#include "api/port/PortCapabilities.h"
#include "api/port/VLANTag.h"
#include "api/port/results/KestrixPortResultHistory.h"
#include "api/port/results/KestrixPortResultSnapshot.h"
#include "api/pppoe/PPPoEClient.h"
#include "api/server/Capability.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixServer.h"
#include "api/server/KestrixServerServiceInfo.h"
#include "api/server/PhysicalInterface.h"
#include "communication/PortCommands.h"
#include "communication/PortCounterTypes.h"

namespace API {

namespace Commands = Orvanta::Communication::Port;

// Members are released in reverse order of declaration. The counter
// results and the child lists of streams, receivers and sessions join here
// with their own classes.
class KestrixPort::Impl {
public:
    Impl(KestrixPort* owner, KestrixInterface* interface) : port(owner), interface(interface) {}

    // Fills `capabilities` unless already built; see CapabilityListGet.
    void initializeCapabilities();

    KestrixPort* port;
    KestrixInterface* interface;
    ChildObject<KestrixPortResultSnapshot> snapshot;
    ChildObject<KestrixPortResultHistory> history;
    ChildObject<Layer2Configuration> layer2;
    ChildObjects<VLANTag> vlanTags;
    ChildObjects<PPPoEClient> pppoeClients;
    ChildObject<Layer3Configuration> layer3;
    ChildObjects<HTTPServer> httpServers;
    ChildObjects<HTTPClient> httpClients;
    Orvanta::Communication::CapabilityList capabilityRecords;
    ChildObjects<Capability> capabilities;
};

void KestrixPort::Impl::initializeCapabilities() {
    if (!capabilities.empty()) return;
    KestrixServer* server = port->ServerGet();
    const Detail::ServerVersion version = Detail::ParseServerVersion(server->ServiceInfoGet()->VersionGet());

    Orvanta::Communication::CapabilityList records = capabilityRecords;
    const Orvanta::RPC::Client& client = port->getClient();
    if (client.hasCommandImpl("Port.CapabilitiesGet")) {
        records = client.do_send<Commands::CapabilitiesGet>(std::make_tuple(port->getRemoteId()));
    }
    const std::string series = server->ServiceInfoGet()->SeriesGet();
    Detail::AddDefaultCapabilities(records, version, series, interface->GetPhysicalInterface()->TypeGet());
    capabilityRecords = std::move(records);

    for (const auto& record : capabilityRecords.getBooleanCapabilities()) capabilities.Add(new Capability(port, record));
    for (const auto& record : capabilityRecords.getIntegerCapabilities()) capabilities.Add(new Capability(port, record));
    for (const auto& record : capabilityRecords.getStringCapabilities()) capabilities.Add(new Capability(port, record));
}

KestrixPort::KestrixPort(KestrixInterface& interface)
    : AbstractObject(interface, "KestrixPort"),
      Orvanta::RPC::ClientObject<KestrixPort>(
          interface.getClient(),
          interface.getClient().do_send<Commands::Create>(std::make_tuple(interface.getRemoteId(), IdentifyUser()))),
      impl_(new Impl(this, &interface)) {}

KestrixPort::~KestrixPort() {
    delete impl_;
    impl_ = nullptr;
}

KestrixPort::Impl& KestrixPort::impl() const {
    if (!impl_) throw std::logic_error("KestrixPort: used after Finalize");
    return *impl_;
}

bool KestrixPort::Initialize() {
    RegisterAttribute("Name", [this]() -> const std::string& { return InterfaceNameGet(); });
    RegisterAttribute("MDL", &KestrixPort::MDLGet);
    RegisterAttribute("Maximum MDL", &KestrixPort::MDLMaximumGet);
    return AbstractObject::Initialize();
}

bool KestrixPort::Finalize() {
    Impl* state = impl_;
    impl_ = nullptr;
    delete state;
    getClient().send_no_return<Commands::Destroy>(getRemoteId());
    return AbstractObject::Finalize();
}

const std::string& KestrixPort::InterfaceNameGet() const { return impl().interface->NameGet(); }

KestrixInterface* KestrixPort::GetKestrixInterface() { return impl().interface; }

KestrixServer* KestrixPort::ServerGet() { return impl().interface->GetPhysicalInterface()->GetKestrixServer(); }

long long KestrixPort::InterfaceSpeedGet() const { return impl().interface->SpeedGet(); }

long long KestrixPort::InterfaceSwitchIdGet() const { return impl().interface->SwitchIdGet(); }

void KestrixPort::MDLSet(u_int32 mdl) {
    getClient().do_send<Commands::SetMDL>(std::make_tuple(getRemoteId(), static_cast<int>(mdl)));
}

u_int32 KestrixPort::MDLGet() const {
    return static_cast<u_int32>(getClient().do_send<Commands::GetMDL>(std::make_tuple(getRemoteId())));
}

u_int32 KestrixPort::MDLMaximumGet() const {
    return static_cast<u_int32>(getClient().do_send<Commands::GetMaximumMDL>(std::make_tuple(getRemoteId())));
}

EthernetConfiguration* KestrixPort::Layer2EthIISet() {
    Impl& state = impl();
    if (state.layer2) throw PrivateExceptions::Layer2AlreadySet();
    ChildObject<Layer2Configuration> handle(new EthernetConfiguration(this));
    handle->Initialize();
    state.layer2 = handle;
    return static_cast<EthernetConfiguration*>(state.layer2.Get());
}

EthernetConfiguration* KestrixPort::Layer2EthIIGet() {
    Impl& state = impl();
    if (!state.layer2) throw PrivateExceptions::Layer2NotSet();
    auto* ethernet = dynamic_cast<EthernetConfiguration*>(state.layer2.Get());
    if (!ethernet) throw PrivateExceptions::Layer2EthIINotSet();
    return ethernet;
}

namespace {

template <class T>
T* SetLayer3(KestrixPort& port, ChildObject<Layer2Configuration>& layer2, ChildObject<Layer3Configuration>& layer3) {
    if (!layer2) throw PrivateExceptions::Layer2NotSet();
    if (layer3) throw PrivateExceptions::Layer3AlreadySet();
    ChildObject<Layer3Configuration> handle(new T(port));
    handle->Initialize();
    layer3 = handle;
    return static_cast<T*>(layer3.Get());
}

template <class T>
T* GetLayer3(ChildObject<Layer3Configuration>& layer3) {
    if (!layer3) throw PrivateExceptions::Layer3NotSet();
    return dynamic_cast<T*>(layer3.Get());
}

}  // namespace

IPv4Configuration* KestrixPort::Layer3IPv4Set() {
    Impl& state = impl();
    return SetLayer3<IPv4Configuration>(*this, state.layer2, state.layer3);
}

IPv4Configuration* KestrixPort::Layer3IPv4Get() { return GetLayer3<IPv4Configuration>(impl().layer3); }

IPv6Configuration* KestrixPort::Layer3IPv6Set() {
    Impl& state = impl();
    return SetLayer3<IPv6Configuration>(*this, state.layer2, state.layer3);
}

IPv6Configuration* KestrixPort::Layer3IPv6Get() { return GetLayer3<IPv6Configuration>(impl().layer3); }

namespace {

template <class T>
T* AddChild(KestrixPort& port, ChildObjects<T>& list) {
    return list.Add(new T(port));
}

template <class T>
T* AddLayer25(KestrixPort& port, const ChildObject<Layer2Configuration>& layer2, ChildObjects<T>& list) {
    if (!layer2) throw PrivateExceptions::Layer2NotSet();
    return AddChild(port, list);
}

}  // namespace

VLANTag* KestrixPort::Layer25VlanAdd() { return AddLayer25(*this, impl().layer2, impl().vlanTags); }
std::vector<VLANTag*> KestrixPort::Layer25VlanGet() { return impl().vlanTags.Objects(); }
void KestrixPort::Layer25VlanRemove(VLANTag& tag) { impl().vlanTags.Remove(&tag); }

PPPoEClient* KestrixPort::Layer25PPPoEAdd() { return AddLayer25(*this, impl().layer2, impl().pppoeClients); }
std::vector<PPPoEClient*> KestrixPort::Layer25PPPoEGet() { return impl().pppoeClients.Objects(); }
void KestrixPort::Layer25PPPoERemove(PPPoEClient& client) { impl().pppoeClients.Remove(&client); }

HTTPServer* KestrixPort::ProtocolHttpServerAdd() { return AddChild(*this, impl().httpServers); }
std::vector<HTTPServer*> KestrixPort::ProtocolHttpServerGet() { return impl().httpServers.Objects(); }
void KestrixPort::ProtocolHttpServerRemove(HTTPServer& server) { impl().httpServers.Remove(&server); }

HTTPClient* KestrixPort::ProtocolHttpClientAdd() { return AddChild(*this, impl().httpClients); }
std::vector<HTTPClient*> KestrixPort::ProtocolHttpClientGet() { return impl().httpClients.Objects(); }
void KestrixPort::ProtocolHttpClientRemove(HTTPClient& client) { impl().httpClients.Remove(&client); }

void KestrixPort::Start() { getClient().do_send<Commands::Start>(std::make_tuple(getRemoteId())); }

void KestrixPort::Stop() { getClient().do_send<Commands::Stop>(std::make_tuple(getRemoteId())); }

std::vector<Capability*> KestrixPort::CapabilityListGet() const {
    Impl& state = impl();
    state.initializeCapabilities();
    return state.capabilities.Objects();
}

Capability* KestrixPort::CapabilityGetByName(const std::string& name) const {
    Impl& state = impl();
    state.initializeCapabilities();
    for (const ChildObject<Capability>& handle : state.capabilities) {
        if (handle->NameGet() == name) return handle.Get();
    }
    throw PrivateExceptions::UnsupportedConfig("Capability " + name + " is not available!");
}

bool KestrixPort::CapabilityIsSupported(const std::string& name) const {
    Capability* capability = nullptr;
    try {
        capability = CapabilityGetByName(name);
    } catch (const PrivateExceptions::UnsupportedConfig&) {
        return false;
    }
    const CapabilityValue* value = capability->ValueGet();
    switch (value->TypeGet()) {
        case CapabilityValue::BOOLEAN:
            return value->BooleanGet();
        case CapabilityValue::INTEGER:
            return value->IntegerGet() > 0;
        case CapabilityValue::STRING:
            return !value->StringGet().empty();
    }
    return false;
}

KestrixPortResultSnapshot* KestrixPort::ResultGet() {
    Impl& state = impl();
    if (!state.snapshot) {
        ChildObject<KestrixPortResultSnapshot> handle(new KestrixPortResultSnapshot(*this));
        handle->Initialize();
        state.snapshot = std::move(handle);
    }
    return state.snapshot.Get();
}

KestrixPortResultHistory* KestrixPort::ResultHistoryGet() {
    Impl& state = impl();
    if (!state.history) {
        ChildObject<KestrixPortResultHistory> handle(new KestrixPortResultHistory(*this));
        handle->Initialize();
        state.history = std::move(handle);
    }
    return state.history.Get();
}

void KestrixPort::ResultClear() {
    Impl& state = impl();
    if (state.history) state.history->Clear();
    if (state.snapshot) state.snapshot->Clear();
    getClient().do_send<Orvanta::Communication::Port::ResetCounters>(std::make_tuple(getRemoteId()));
}

}  // namespace API
