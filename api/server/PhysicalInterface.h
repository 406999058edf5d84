// One physical interface of a traffic server: a server port ("nontrunk"),
// a switch behind one server port ("trunk") or a USB interface ("usb").
//
// Created by KestrixServer::Update from a descriptor it has not seen before
// and refreshed from later ones (updateDescriptor replaces the stored
// descriptor only: name, id and logical interfaces stay). Owns its logical
// interfaces: one (index 0) for a non-trunk or USB interface, one per
// interface id (index 1, 2, ...) for a trunk. Sends no command of its own.
// One thread at a time; no locks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/core/RemoteObject.h"
#include "api/server/LinkStatus.h"
#include "communication/ServerTypes.h"

namespace API {

class KestrixInterface;
class KestrixServer;
struct PhysicalInterfaceImpl;

class PhysicalInterface
    : public RemoteObject<PhysicalInterface, KestrixServer, AbstractObject, PhysicalInterfaceImpl> {
public:
    using Descriptor = Orvanta::Communication::Server::PhysicalInterfaceDescriptor;

    // The id is the server's physical-interface count at this moment.
    PhysicalInterface(KestrixServer& server, const Descriptor& descriptor, const std::string& name);
    ~PhysicalInterface() override;

    // Registers the attributes and creates the logical interfaces. A
    // non-trunk or USB descriptor without interface ids throws
    // std::out_of_range.
    bool Initialize() override;
    // Releases the logical interfaces (and everything on them).
    bool Finalize() override;

    int32_t IdGet() const;
    std::string NameGet() const;
    // Parsed from the stored type text, any case.
    PhysicalInterfaceType TypeGet() const;
    const std::string& MacAddressGet() const;
    const std::string& VendorNameGet() const;
    const std::string& ProductNameGet() const;
    LinkStatus LinkStatusGet() const;
    // Exact comparison of the type text: "trunk" and "nontrunk" Ethernet,
    // "usb" USB; ParseEnumException "Invalid InterfaceType: <text>" otherwise.
    LinkType LinkTypeGet() const;
    uint32_t KestrixInterfaceCountGet() const;
    std::vector<KestrixInterface*> KestrixInterfaceGet();
    KestrixServer* GetKestrixServer();

    void updateDescriptor(const Descriptor& descriptor);
};

}  // namespace API
