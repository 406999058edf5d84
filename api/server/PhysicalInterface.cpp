#include "api/server/PhysicalInterface.h"

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixServer.h"
#include "rpc/Logger.h"

namespace API {

struct PhysicalInterface::Impl {
    KestrixServer& server;
    int32_t id;
    Descriptor descriptor;
    std::string name;
    ChildObjects<KestrixInterface> interfaces;
};

PhysicalInterface::PhysicalInterface(KestrixServer& server, const Descriptor& descriptor, const std::string& name)
    : AbstractObject(server, "PhysicalInterface"),
      Orvanta::RPC::ClientObject<PhysicalInterface>(server.getClient(), descriptor.getPhysicalInterfaceId()),
      impl_(new Impl{server, static_cast<int32_t>(server.PhysicalInterfacesGet().size()), descriptor, name, {}}) {
    ORVANTA_LOG(TRACE) << "Created PhysicalInterface: " << static_cast<const void*>(this);
}

PhysicalInterface::~PhysicalInterface() = default;

bool PhysicalInterface::Initialize() {
    RegisterAttribute("Name", &PhysicalInterface::NameGet);
    RegisterAttribute("Type", [this] { return ConvertPhysicalInterfaceTypeToString(TypeGet()); });
    RegisterAttribute("NumberOfInterfaces", &PhysicalInterface::KestrixInterfaceCountGet);
    RegisterAttribute("LinkStatus", [this] { return ConvertLinkStatusToString(LinkStatusGet()); });

    const std::vector<Orvanta::RPC::RemoteId> ids = impl_->descriptor.getInterfaceIds();
    if (TypeGet() == PhysicalInterfaceType::Trunk) {
        int index = 0;
        for (const Orvanta::RPC::RemoteId& id : ids) impl_->interfaces.Add(new KestrixInterface(*this, id, ++index));
    } else {
        impl_->interfaces.Add(new KestrixInterface(*this, ids.at(0), 0));
    }
    return AbstractObject::Initialize();
}

bool PhysicalInterface::Finalize() {
    if (impl_) {
        impl_->interfaces.Clear();
        impl_.reset();
    }
    return AbstractObject::Finalize();
}

int32_t PhysicalInterface::IdGet() const { return impl_->id; }

std::string PhysicalInterface::NameGet() const { return impl_->name; }

PhysicalInterfaceType PhysicalInterface::TypeGet() const {
    return ParsePhysicalInterfaceType(impl_->descriptor.getInterfaceType());
}

const std::string& PhysicalInterface::MacAddressGet() const { return impl_->descriptor.getMACAddress(); }

const std::string& PhysicalInterface::VendorNameGet() const { return impl_->descriptor.getVendorName(); }

const std::string& PhysicalInterface::ProductNameGet() const { return impl_->descriptor.getProductName(); }

LinkStatus PhysicalInterface::LinkStatusGet() const { return ParseLinkStatus(impl_->descriptor.getLinkStatus()); }

LinkType PhysicalInterface::LinkTypeGet() const {
    const std::string& type = impl_->descriptor.getInterfaceType();
    if (type == "trunk" || type == "nontrunk") return LinkType::Ethernet;
    if (type == "usb") return LinkType::USB;
    throw PrivateExceptions::ParseEnumException("Invalid InterfaceType: " + type);
}

uint32_t PhysicalInterface::KestrixInterfaceCountGet() const {
    return static_cast<uint32_t>(impl_->interfaces.size());
}

std::vector<KestrixInterface*> PhysicalInterface::KestrixInterfaceGet() { return impl_->interfaces.Objects(); }

KestrixServer* PhysicalInterface::GetKestrixServer() { return &impl_->server; }

void PhysicalInterface::updateDescriptor(const Descriptor& descriptor) { impl_->descriptor = descriptor; }

}  // namespace API
