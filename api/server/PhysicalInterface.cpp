/*
 * Wraps one descriptor from the server's inventory. Type, MAC address, vendor, product and link
 * status are read from the stored descriptor on each call, so updateDescriptor changes them at
 * once. The name, the id and the logical interfaces made in Initialize stay as they are. Finalize
 * clears the logical interfaces before the base finalises.
 */
#include "api/server/PhysicalInterface.h"

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixServer.h"
#include "rpc/Logger.h"

namespace API {

struct PhysicalInterfaceImpl {
    int32_t id;
    PhysicalInterface::Descriptor descriptor;
    std::string name;
    ChildObjects<KestrixInterface> interfaces;
};

PhysicalInterface::PhysicalInterface(KestrixServer& server, const Descriptor& descriptor, const std::string& name)
    : RemoteObject(server, "PhysicalInterface", descriptor.getPhysicalInterfaceId()) {
    // Example: with three physical interfaces already listed by the server, this one gets id 3.
    const auto id = static_cast<int32_t>(server.PhysicalInterfacesGet().size());
    ImplReset(new PhysicalInterfaceImpl{id, descriptor, name, {}});
    ORVANTA_LOG(TRACE) << "Created PhysicalInterface: " << static_cast<const void*>(this);
}

PhysicalInterface::~PhysicalInterface() = default;

bool PhysicalInterface::Initialize() {
    RegisterAttribute("Name", &PhysicalInterface::NameGet);
    RegisterAttribute("Type", [this] { return ConvertPhysicalInterfaceTypeToString(TypeGet()); });
    RegisterAttribute("NumberOfInterfaces", &PhysicalInterface::KestrixInterfaceCountGet);
    RegisterAttribute("LinkStatus", [this] { return ConvertLinkStatusToString(LinkStatusGet()); });

    const std::vector<Orvanta::RPC::RemoteId> ids = impl().descriptor.getInterfaceIds();
    // The type is parsed here, so an unknown type text makes Initialize throw ParseEnumException.
    if (TypeGet() == PhysicalInterfaceType::Trunk) {
        int index = 0;
        // Pre-increment makes the indexes 1, 2, ... in descriptor order. A trunk without ids gets
        // no logical interface.
        for (const Orvanta::RPC::RemoteId& id : ids) impl().interfaces.Add(new KestrixInterface(*this, id, ++index));
    } else {
        // at(0) throws std::out_of_range when the list is empty. Any further ids are ignored.
        impl().interfaces.Add(new KestrixInterface(*this, ids.at(0), 0));
    }
    return RemoteObject::Initialize();
}

bool PhysicalInterface::Finalize() {
    // Skips the clearing when no state was ever set.
    if (PhysicalInterfaceImpl* state = ImplGetIfSet()) state->interfaces.Clear();
    return RemoteObject::Finalize();
}

int32_t PhysicalInterface::IdGet() const { return impl().id; }

std::string PhysicalInterface::NameGet() const { return impl().name; }

PhysicalInterfaceType PhysicalInterface::TypeGet() const {
    // Parsed on every call, ignoring case.
    return ParsePhysicalInterfaceType(impl().descriptor.getInterfaceType());
}

const std::string& PhysicalInterface::MacAddressGet() const { return impl().descriptor.getMACAddress(); }

const std::string& PhysicalInterface::VendorNameGet() const { return impl().descriptor.getVendorName(); }

const std::string& PhysicalInterface::ProductNameGet() const { return impl().descriptor.getProductName(); }

LinkStatus PhysicalInterface::LinkStatusGet() const { return ParseLinkStatus(impl().descriptor.getLinkStatus()); }

LinkType PhysicalInterface::LinkTypeGet() const {
    const std::string& type = impl().descriptor.getInterfaceType();
    // Exact comparison, so "Trunk" passes TypeGet but throws here.
    if (type == "trunk" || type == "nontrunk") return LinkType::Ethernet;
    if (type == "usb") return LinkType::USB;
    throw PrivateExceptions::ParseEnumException("Invalid InterfaceType: " + type);
}

uint32_t PhysicalInterface::KestrixInterfaceCountGet() const {
    return static_cast<uint32_t>(impl().interfaces.size());
}

std::vector<KestrixInterface*> PhysicalInterface::KestrixInterfaceGet() { return impl().interfaces.Objects(); }

KestrixServer* PhysicalInterface::GetKestrixServer() { return &OwnerGet(); }

// The new descriptor may carry other interface ids, but the logical interfaces made from the old
// ones stay.
void PhysicalInterface::updateDescriptor(const Descriptor& descriptor) { impl().descriptor = descriptor; }

}  // namespace API
