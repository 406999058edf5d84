#include "communication/ServerTypes.h"

namespace Orvanta {
namespace Communication {
namespace Server {

bool operator==(const PhysicalInterfaceDescriptor& a, const PhysicalInterfaceDescriptor& b) {
    return a.fields_ == b.fields_;  // RemoteId's == also covers ids without a value
}

RPC::RecursiveAttribute Pack(const PhysicalInterfaceDescriptor& d) { return RPC::Pack(d.fields()); }

void Unpack(const RPC::RecursiveAttribute& a, PhysicalInterfaceDescriptor& d) { RPC::Unpack(a, d.fields_); }

}  // namespace Server
}  // namespace Communication
}  // namespace Orvanta
