// Description of one physical interface of a traffic server.
//
// An 8-tuple on the wire (strict tuple rule):
//   LIST[server id, physical interface id, interface ids, interface type,
//        link status, MAC address, vendor name, product name]
// The two ids are remote ids (INT64 or STRING node), the interface ids a
// list of remote ids (one INT64 or STRING node; the empty list an INT32
// node without elements), the other five STRING nodes. A LIST with fewer
// than eight children raises std::out_of_range; further children are
// ignored. The reply of "Server.GetInterfaces" is a LIST of descriptors
// (std::vector<PhysicalInterfaceDescriptor>).
#pragma once

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {
namespace Server {

class PhysicalInterfaceDescriptor {
public:
    using Fields = std::tuple<RPC::RemoteId, RPC::RemoteId, std::vector<RPC::RemoteId>, std::string, std::string,
                              std::string, std::string, std::string>;

    // Empty ids (no value), no interface ids, empty texts.
    PhysicalInterfaceDescriptor() = default;

    const RPC::RemoteId& getServerId() const { return std::get<0>(fields_); }
    const RPC::RemoteId& getPhysicalInterfaceId() const { return std::get<1>(fields_); }
    const std::vector<RPC::RemoteId>& getInterfaceIds() const { return std::get<2>(fields_); }
    // "trunk", "nontrunk" or "usb".
    const std::string& getInterfaceType() const { return std::get<3>(fields_); }
    const std::string& getLinkStatus() const { return std::get<4>(fields_); }
    const std::string& getMACAddress() const { return std::get<5>(fields_); }
    const std::string& getVendorName() const { return std::get<6>(fields_); }
    const std::string& getProductName() const { return std::get<7>(fields_); }

    void setServerId(RPC::RemoteId id) { std::get<0>(fields_) = std::move(id); }
    void setPhysicalInterfaceId(RPC::RemoteId id) { std::get<1>(fields_) = std::move(id); }
    void setInterfaceIds(std::vector<RPC::RemoteId> ids) { std::get<2>(fields_) = std::move(ids); }
    void setInterfaceType(std::string text) { std::get<3>(fields_) = std::move(text); }
    void setLinkStatus(std::string text) { std::get<4>(fields_) = std::move(text); }
    void setMACAddress(std::string text) { std::get<5>(fields_) = std::move(text); }
    void setVendorName(std::string text) { std::get<6>(fields_) = std::move(text); }
    void setProductName(std::string text) { std::get<7>(fields_) = std::move(text); }

    // The eight fields in wire order.
    const Fields& fields() const { return fields_; }

    friend bool operator==(const PhysicalInterfaceDescriptor& a, const PhysicalInterfaceDescriptor& b);
    friend bool operator!=(const PhysicalInterfaceDescriptor& a, const PhysicalInterfaceDescriptor& b) {
        return !(a == b);
    }

    friend void Unpack(const RPC::RecursiveAttribute& a, PhysicalInterfaceDescriptor& d);

private:
    Fields fields_;
};

// LIST of the eight fields in order. An id without a value cannot be packed
// (std::logic_error from RemoteId).
RPC::RecursiveAttribute Pack(const PhysicalInterfaceDescriptor& d);
// Strict 8-tuple: std::out_of_range at the first missing child, the fields
// before it already stored.
void Unpack(const RPC::RecursiveAttribute& a, PhysicalInterfaceDescriptor& d);

}  // namespace Server
}  // namespace Communication
}  // namespace Orvanta

ORVANTA_RPC_CODEC_FROM_FUNCTIONS(::Orvanta::Communication::Server::PhysicalInterfaceDescriptor,
                                 ::Orvanta::Communication::Server)
